#pragma once

// A small text box inside a line of text (text before it in its paragraph, a short paragraph of
// its own in a narrow shape that does not float beside the text) is shown in that line, boxed,
// where it is anchored: the word processor puts it over the line there, and a text box's
// paragraphs otherwise come before the paragraph they are anchored in.

#include "rtf/Model.h"

namespace karnowex::rtf {

// A box is small up to these.
inline constexpr qsizetype kMaxInlineBoxLetters = 40;
inline constexpr int32_t kMaxInlineBoxWidth = 2880; // twips

// Joins `box`, a text box's paragraph, to the end of `anchor`, the paragraph it is anchored in
// as far as it has been read, its text marked as boxed in `outline` (none: as plain text). False,
// with nothing changed, when the box is not a small one inside a line.
bool joinInline(Paragraph& anchor, const Paragraph& box, const Border& outline, int32_t width,
                Floating floating, Resources& resources);

} // namespace karnowex::rtf
