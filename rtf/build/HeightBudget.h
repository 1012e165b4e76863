#pragma once

#include <QtGlobal>

namespace karnowex::rtf {

// What a document may add to its laid-out height beyond its lines of text: pictures, the lines
// that a picture makes as tall as itself, space around paragraphs and rows, tall line spacing,
// huge letters.
// Qt's layout works in fixed point and stops making progress once a tall line crosses 8,388,607
// pixels; each of these is capped on its own (20,000 px a picture, 22 inches a space), but
// thousands of them add up, so their sum is bounded here, well below that limit at the largest
// zoom (4x). What comes after the budget is spent is shown at the height of a line of text.
//
// Lengths are pixels at 96 dpi, at zoom 1.
class HeightBudget {
public:
    static constexpr double kTotal = 500'000;
    // A paragraph's space around it, a row's height and a line's spacing up to this much cost
    // nothing: they grow with the text like its own lines, which Qt lays out at any length.
    static constexpr double kFree = 48;
    // What a picture shrinks to at most once the budget is spent: about a line of text.
    static constexpr double kSpentPicture = 16;

    // The height a picture `height` tall may take when `lines` lines of text may each be as
    // tall as it: Qt gives every line that it breaks out of the word before a picture the
    // picture's height.
    double picture(double height, qsizetype lines);
    // The space (margins, the padding that makes up a row's height) `height` may take.
    double space(double height);
    // The line spacing `height` a paragraph of `characters` may keep.
    double lineHeight(double height, qsizetype characters);
    // The height of a line of the paragraph's largest letters that a paragraph of `characters`
    // may keep: letters that tall stand one to a line in a narrow cell.
    double tallLetters(double height, qsizetype characters);

    // Whether a table whose text may be `height` tall at most still fits in what tables' text
    // may add to the height; it is counted when it does. A table's columns have fixed widths,
    // so its lines are as many at any window width and only grow with the zoom; the lines of
    // the body's text follow the window's width, and are bounded by how much text the viewer
    // lays out in one document.
    bool tableText(double height);
    static constexpr double kTableText = 500'000;
    // What one paragraph may be tall at most with a letter on each line, as in the narrowest
    // window at the largest zoom. What the viewer lays out at once holds at most as much.
    static constexpr double kParagraph = 800'000;

    double spent() const { return spent_; }

private:
    // Spends what `height` costs on each of `lines`, above `floor`; returns the height allowed.
    double take(double height, double lines, double floor);

    double spent_ = 0;
    double tableTextSpent_ = 0;
};

} // namespace karnowex::rtf
