#pragma once

// Floating pictures and drawings (a shape's), in a continuous view that has no page to place
// them on. One without wrap (behind or in front of the text, or with text above and below only)
// is shown on a line of its own where it is anchored: in the line it would push the text aside.
// One with the text wrapped round it floats at the left or the right of its paragraph's text,
// in a frame of its own.

#include "rtf/Model.h"

#include <vector>

namespace karnowex::rtf {

// Pictures floating beside the text in one document, at most: Qt inserts and lays out each
// floating frame against the others, in time that grows with the square of their number. Past
// it a picture that would float goes on a line of its own.
inline constexpr int kMaxFloats = 200;

// True when the paragraph has such a picture beside other text.
bool hasFloating(const Paragraph& paragraph);

// The paragraph in pieces: first the pictures that float beside its text, each alone, then the
// text, cut before and after each picture on a line of its own (the picture alone at the left
// edge of the text, without the paragraph's first-line indent or line spacing). The space before
// the paragraph stays with its first piece, the space after with its last.
std::vector<Paragraph> splitFloating(const Paragraph& paragraph);

// The piece is a picture that floats beside the text (Floating::Left or Floating::Right).
bool floatsBeside(const Paragraph& piece);

} // namespace karnowex::rtf
