#pragma once

// Shapes (\shp, \shpgrp, and Word 95's drawing objects \do): a shape's properties are read for
// their control words only, its picture comes through \pict, and a text box's text (\shptxt,
// \dptxbxtext) is shown as paragraphs of its own. Each fallback (\shprslt for a shape,
// \nonshppict for a \shppict picture) is shown only where what it stands in for showed nothing,
// so nothing is lost and nothing is shown twice.

#include "rtf/read/ControlWords.h"
#include "rtf/read/ReaderState.h"

#include <cstddef>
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
            return true;
        default:
            return false;
        }
    }

    // One of the words `handles` says yes to. False when the group is a fallback for something
    // already shown, and is to be skipped.
    bool apply(Word word, GroupState& s, const Resources& resources, const Paragraph& target);
    // A picture, the last of `resources`, joined the document inside the shape. False when the
    // shape or one it sits in already shows the same picture (a picture shape whose text box
    // holds it again): it is then to be taken out.
    bool pictureShown(int32_t shape, const Resources& resources);

private:
    void markShown(int32_t shape);

    struct Shape {
        int32_t parent = -1;  // the group shape or drawing object it sits in
        bool shown = false;   // its text or picture is in the document
        int32_t picture = -1; // the first picture shown in it, in Resources::pictures
    };
    std::vector<Shape> shapes_;
    // How many pictures the document had when the last \shppict began, until its \nonshppict.
    size_t shppictStart_ = kNoShppict;
    static constexpr size_t kNoShppict = static_cast<size_t>(-1);
    bool repeatDropped_ = false; // a picture since the last \shppict was left out as a repeat
};

} // namespace karnowex::rtf
