#include "rtf/read/ShapeReader.h"

namespace karnowex::rtf {

bool ShapeReader::apply(Word word, GroupState& s, const Resources& resources,
                        const Paragraph& target) {
    switch (word) {
    case Word::Shp:
    case Word::Shpgrp:
    case Word::Do:
        shapes_.push_back(Shape{s.shape, false});
        s.shape = static_cast<int32_t>(shapes_.size()) - 1;
        // A drawing object's own words are its geometry; only its text box is text.
        if (word == Word::Do && s.dest == Dest::Body)
            s.dest = Dest::Discard;
        return true;
    case Word::Shpinst:
        if (s.dest == Dest::Body)
            s.dest = Dest::Discard;
        return true;
    case Word::Shptxt:
    case Word::Dptxbxtext:
        if (s.shape < 0 || s.dest != Dest::Discard)
            return true;
        markShown(s.shape);
        s.dest = Dest::Body;
        s.boxText = true;
        return true;
    case Word::Shprslt:
        // Word writes the shape again here, as older readers would show it: a picture, or a
        // drawing object with the same text box.
        return s.shape < 0 || !shapes_[static_cast<size_t>(s.shape)].shown;
    case Word::Shppict:
        shppictStart_ = resources.pictures.size();
        repeatDropped_ = false;
        return true;
    case Word::Nonshppict: {
        // Word puts the fallback right after the picture it stands in for.
        const size_t start = shppictStart_;
        shppictStart_ = kNoShppict;
        const bool shown = start != kNoShppict && resources.pictures.size() > start &&
                           !target.spans.empty() && target.spans.back().picture >= 0 &&
                           static_cast<size_t>(target.spans.back().picture) >= start &&
                           target.text.endsWith(QChar::ObjectReplacementCharacter);
        // A picture left out as a repeat is shown already, and so is what stands in for it.
        return !shown && !(start != kNoShppict && repeatDropped_);
    }
    default:
        return true;
    }
}

bool ShapeReader::pictureShown(int32_t shape, const Resources& resources) {
    const auto index = static_cast<int32_t>(resources.pictures.size()) - 1;
    const Picture& added = resources.pictures.back();
    for (int32_t at = shape; at >= 0; at = shapes_[static_cast<size_t>(at)].parent) {
        const int32_t own = shapes_[static_cast<size_t>(at)].picture;
        if (own < 0)
            continue;
        const Picture& shown = resources.pictures[static_cast<size_t>(own)];
        if (shown.kind == added.kind && shown.data == added.data) {
            repeatDropped_ = true;
            return false;
        }
    }
    Shape& s = shapes_[static_cast<size_t>(shape)];
    if (s.picture < 0)
        s.picture = index;
    markShown(shape);
    return true;
}

void ShapeReader::markShown(int32_t shape) {
    while (shape >= 0 && !shapes_[static_cast<size_t>(shape)].shown) {
        shapes_[static_cast<size_t>(shape)].shown = true;
        shape = shapes_[static_cast<size_t>(shape)].parent;
    }
}

} // namespace karnowex::rtf
