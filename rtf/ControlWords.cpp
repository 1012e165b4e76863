#include "rtf/ControlWords.h"

#include <algorithm>
#include <array>

namespace karnowex::rtf {

namespace {

constexpr std::array kWords = {
#define KARNOWEX_RTF_ENTRY(id, name, kind, def)                                                    \
    ControlWord{name, Word::id, WordKind::kind, static_cast<int32_t>(def)},
    KARNOWEX_RTF_CONTROL_WORDS(KARNOWEX_RTF_ENTRY)
#undef KARNOWEX_RTF_ENTRY
};

// Sorted by name once, then searched by halving: a handful of short comparisons per word.
const std::array<ControlWord, kWords.size()>& sortedWords() {
    static const auto sorted = [] {
        auto words = kWords;
        std::sort(words.begin(), words.end(),
                  [](const ControlWord& a, const ControlWord& b) { return a.name < b.name; });
        return words;
    }();
    return sorted;
}

} // namespace

const ControlWord* findControlWord(std::string_view name) {
    const auto& words = sortedWords();
    const auto it = std::lower_bound(
        words.begin(), words.end(), name,
        [](const ControlWord& entry, std::string_view key) { return entry.name < key; });
    if (it == words.end() || it->name != name)
        return nullptr;
    return &*it;
}

} // namespace karnowex::rtf
