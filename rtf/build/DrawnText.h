#pragma once

// Text that Qt's layout cannot show as it stands, drawn by an inline object of our own: a cell's
// paragraph turned a quarter round (\cltxbtlr reads upwards, \cltxtbrl downwards), as names
// stand in a narrow header column, and a small text box's text inside a line, in its outline.
// The characters stay in the document, where find, copy and the index read them, unseen and
// spread across the drawing's width; the object beside them takes the rest of its width and
// draws the text over them. A match or a selection among the characters tints the drawing where
// they lie: across a box, about under the letters it holds; across a turned name, a band of its
// width as wide as the share of its letters.

#include "rtf/Model.h"

#include <QColor>
#include <QObject>
#include <QTextObjectInterface>

class QTextCursor;

namespace karnowex::rtf {

// Longer text is left as it is: a turned line is never broken, and one of these is already
// taller than any screen.
inline constexpr qsizetype kMaxDrawnLetters = 200;

// The outline a boxed text is drawn in, and the box's width at least, in pixels.
struct TextOutline {
    QColor colour;
    double width = 0; // of the line
    double boxWidth = 0;
};

// Draws the text of the cursor's block from `from` to the cursor, just inserted there, turned
// (`flow` upwards or downwards) or across in `outline`; the cursor stays after it. Nothing
// changes when the text is empty or longer than kMaxDrawnLetters.
void drawText(QTextCursor& cursor, int from, TextFlow flow, const TextOutline& outline = {});

class DrawnTextObject final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

} // namespace karnowex::rtf
