#pragma once

// Shapes (\shp, \shpgrp, and Word 95's drawing objects \do): a shape's properties are read for
// what the viewer draws of them (its size, kind, fill and line), its picture comes through
// \pict, and a text box's text (\shptxt, \dptxbxtext) is shown as paragraphs of its own, in the
// shape's outline. A drawing shape (a rectangle, an ellipse, a line) is drawn as a picture of
// its own at its anchor. Each fallback (\shprslt for a shape, \nonshppict for a \shppict
// picture) is shown only where what it stands in for showed nothing, so nothing is lost and
// nothing is shown twice.

#include "rtf/pictures/ShapeDrawing.h"
#include "rtf/read/ControlWords.h"
#include "rtf/read/ReaderState.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace karnowex::rtf {

class ShapeReader {
public:
    // Asked of every control word, so it is inline.
    static bool handles(Word word) {
        switch (word) {
        case Word::Shp:
        case Word::Shpgrp:
        case Word::Do:
        case Word::Shpinst:
        case Word::Shptxt:
        case Word::Dptxbxtext:
        case Word::Shprslt:
        case Word::Shppict:
        case Word::Nonshppict:
        case Word::Sn:
        case Word::Sv:
        case Word::Shpleft:
        case Word::Shptop:
        case Word::Shpright:
        case Word::Shpbottom:
        case Word::Shpwr:
        case Word::Shpwrk:
        case Word::Shpfblwtxt:
        case Word::Dprect:
        case Word::Dproundr:
        case Word::Dpellipse:
        case Word::Dpline:
        case Word::Dptxbx:
        case Word::Dpxsize:
        case Word::Dpysize:
        case Word::Dplinew:
        case Word::Dplinecor:
        case Word::Dplinecog:
        case Word::Dplinecob:
        case Word::Dplinehollow:
        case Word::Dpfillfgcr:
        case Word::Dpfillfgcg:
        case Word::Dpfillfgcb:
        case Word::Dpfillpat:
        case Word::Dpptx:
        case Word::Dppty:
            return true;
        default:
            return false;
        }
    }

    // One of the words `handles` says yes to. False when the group is a fallback for something
    // already shown, and is to be skipped.
    bool apply(Word word, int32_t value, GroupState& s, const Resources& resources,
               const Paragraph& target);
    // The text of a shape property's name or value (\sn, \sv).
    void propertyText(std::string_view bytes);
    // A \sn or \sv group closes.
    void endProperty(int32_t shape);
    // A picture, the last of `resources`, joined the document inside the shape. False when the
    // shape or one it sits in already shows the same drawing (a picture shape whose text box
    // holds it again, its header written anew): it is then to be taken out.
    bool pictureShown(int32_t shape, const Resources& resources);
    // The size the shape gives a picture inside it that gives none of its own, in twips.
    std::optional<std::pair<int32_t, int32_t>> size(int32_t shape) const;
    // The shape's group closes: what to draw of it, if it is a drawing shape.
    std::optional<DrawnShape> end(int32_t shape);
    // The outline a text box's paragraphs are shown in, if its shape has one.
    struct Outline {
        uint32_t colour = 0; // a COLORREF
        int32_t width = 0;   // twips
    };
    std::optional<Outline> outline(int32_t shape) const;
    // Where the shape's picture or drawing goes, as the shape (or the group it is in) floats:
    // on a line of its own without wrap, behind or in front of the text, or with text above and
    // below only (Word 95's drawing objects always float so); beside the text with wrap, at the
    // right when the text keeps to its left (\shpwrk1), else at the left; in the line when the
    // shape says nothing of floating.
    Floating floating(int32_t shape) const;

private:
    void markShown(int32_t shape);
    void setProperty(int32_t shape, std::string_view name, int32_t value);

    struct Shape {
        int32_t parent = -1;   // the group shape or drawing object it sits in
        bool shown = false;    // its text or picture is in the document
        int32_t picture = -1;  // the first picture shown in it, in Resources::pictures
        bool oldStyle = false; // a \do
        bool hasText = false;  // \shptxt \dptxbxtext
        int32_t type = -1;     // shapeType, or the \do's kind as one
        int32_t left = 0, top = 0, right = 0, bottom = 0; // \shpleft ... or \dpx ... twips
        bool sized = false;
        DrawnShape drawn;   // fill and line
        int32_t points = 0; // \dpptx \dppty pairs seen
        int32_t firstX = 0, firstY = 0, lastX = 0, lastY = 0;
        uint8_t fillPattern = 1; // \dpfillpat; 0 is none
        int32_t wrap = -1;       // \shpwr
        int32_t wrapSide = 0;    // \shpwrk
        bool behind = false;     // \shpfblwtxt1, fBehindDocument
    };
    // What is drawn of a shape: a drawing shape of a size, with no text or picture of its own.
    static std::optional<DrawnShape> drawing(const Shape& shape);

    std::vector<Shape> shapes_;
    // The property being read: its name, then its value when it is one the viewer draws with.
    std::string name_, value_;
    enum class Reading : uint8_t { None, Name, Value } reading_ = Reading::None;
    // How many pictures the document had when the last \shppict began, until its \nonshppict.
    size_t shppictStart_ = kNoShppict;
    static constexpr size_t kNoShppict = static_cast<size_t>(-1);
    bool repeatDropped_ = false; // a picture since the last \shppict was left out as a repeat
};

} // namespace karnowex::rtf
