#pragma once

class QPoint;
class QTextCursor;
class QTextEdit;

namespace karnowex::contents {

// The first line a view shows, as a place in its document rather than a scroll value: laid out
// again at another width or zoom, the same text is found at another height.
struct TopLine {
    int position = 0; // of a character on that line
    // How far the line's top is above the view's top edge, in heights of the line: a picture
    // taller than the view is kept at the same part of it.
    double into = 0;
    // A chapter shown in segments: the segment whose own document `position` is in. Zero for a
    // document shown whole.
    int segment = 0;

    friend bool operator==(const TopLine&, const TopLine&) = default;
};

TopLine topLineOf(const QTextEdit& view);

// The text nearest to a point of the view's viewport, as QTextEdit::cursorForPosition finds it,
// but never in a part of the document whose layout is out of date: that answers with wherever
// the layout had got to.
QTextCursor textAt(const QTextEdit& view, const QPoint& point);

// Scrolls `view` so that `line` is its first line again; as near as the scroll bar's range
// allows when the document does not reach that far down.
void scrollToTopLine(QTextEdit& view, const TopLine& line);

} // namespace karnowex::contents
