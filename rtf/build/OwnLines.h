#pragma once

// A floating picture or drawing without wrap (one behind or in front of the text, or with text
// only above and below it) is shown on a line of its own where it is anchored: a continuous view
// has no page to place it on, and in the line it would push the text aside.

#include "rtf/Model.h"

#include <vector>

namespace karnowex::rtf {

// True when the paragraph has such a picture beside other text.
bool hasOwnLines(const Paragraph& paragraph);

// The paragraph cut before and after each such picture: the text before it, the picture alone
// (at the left edge of the text, without the paragraph's first-line indent or line spacing), the
// text after it. The space before the paragraph stays with its first piece, the space after with
// its last.
std::vector<Paragraph> splitOwnLines(const Paragraph& paragraph);

} // namespace karnowex::rtf
