#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace karnowex::bench {

struct FloorCounts {
    int64_t tokens = 0;
    // Characters outside destinations: text bytes, \'hh, and one for each \par, \cell, \tab ...
    int64_t textCharacters = 0;
    int64_t pictureBytes = 0;
};

// The least any RTF reader must do: one pass over the bytes in plain C style, recognising
// groups, control words with their parameters and \'hh escapes, skipping the destinations a
// viewer never shows, and decoding picture hex into bytes. No state per group beyond a depth,
// no text decoding, no document. Its time is the floor the real reader is measured against.
FloorCounts floorTokenize(std::string_view rtf, std::vector<uint8_t>& pictureBytes);

} // namespace karnowex::bench
