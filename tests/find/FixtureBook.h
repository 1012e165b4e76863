#pragma once

#include "platform/Environment.h"

#include <array>
#include <string>
#include <vector>

namespace karnowex::find::test {

// A book of 28 short RTF chapters with the cases a find must get right: letter case, ё, a soft
// hyphen, white space of every kind, a table cell, a footnote, pattern characters, and one word
// in chapters on both sides of the contents' out-of-order entry (DOC_21, then DOC_28); DOC_20 is
// long, so the viewer builds it past its first screen from the event loop.
struct FixtureBook {
    FixtureBook();
    const std::string& chapter(int number) const { return chapters[number - 1]; }

    std::array<std::string, 28> names, chapters;
    std::vector<platform::Resource> table;
};

const FixtureBook& fixtureBook();

} // namespace karnowex::find::test
