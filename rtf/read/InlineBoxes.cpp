#include "rtf/read/InlineBoxes.h"

#include <algorithm>

namespace karnowex::rtf {

bool joinInline(Paragraph& anchor, const Paragraph& box, const Border& outline, int32_t width,
                Floating floating, Resources& resources) {
    const auto blank = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    };
    if (blank(anchor.text) || blank(box.text) || box.text.size() > kMaxInlineBoxLetters ||
        width <= 0 || width > kMaxInlineBoxWidth ||
        (floating != Floating::No && floating != Floating::OwnLine))
        return false;
    if (std::any_of(box.spans.begin(), box.spans.end(),
                    [](const Span& s) { return s.picture >= 0 || s.box >= 0; }))
        return false;
    int32_t index = -1;
    if (outline.width > 0 && outline.style != 0) {
        index = static_cast<int32_t>(resources.boxes.size());
        resources.boxes.push_back(InlineBox{outline, width});
    }
    const qsizetype at = anchor.text.size();
    for (Span span : box.spans) {
        span.start += at;
        span.box = index;
        anchor.spans.push_back(span);
    }
    anchor.text.append(box.text);
    return true;
}

} // namespace karnowex::rtf
