#include "rtf/read/ControlWords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace karnowex::rtf {

namespace {

// A plain array: deducing a std::array's size from this many entries exceeds clang's limit on
// fold expressions.
constexpr ControlWord kWords[] = {
#define KARNOWEX_RTF_ENTRY(id, name, kind, def)                                                    \
    ControlWord{name, Word::id, WordKind::kind, static_cast<int32_t>(def)},
    KARNOWEX_RTF_CONTROL_WORDS(KARNOWEX_RTF_ENTRY)
#undef KARNOWEX_RTF_ENTRY
};

// A chapter holds close to a million control words, so the lookup is one hash and, nearly
// always, one comparison: an open-addressing table at most a quarter full, laid out by the
// compiler from the list above.
constexpr size_t kSlots = 2048; // 2 to the 11th: hashName keeps 11 bits
static_assert(std::size(kWords) * 4 <= kSlots, "the control-word table needs more slots");
constexpr uint16_t kEmpty = 0xFFFF;

// Length and three letters, mixed by one multiplication: no loop over the name, and the
// compiler checks below that no word of the list is more than a few slots from its own.
constexpr uint32_t hashName(std::string_view name) {
    if (name.empty())
        return 0;
    const auto letter = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<uint8_t>(name[i]));
    };
    const uint32_t key = static_cast<uint32_t>(name.size()) | letter(0) << 8 |
                         letter(name.size() / 2) << 16 | letter(name.size() - 1) << 24;
    return (key * 2654435769u) >> 21; // the top bits, as many as kSlots needs
}

constexpr std::array<uint16_t, kSlots> makeSlots() {
    std::array<uint16_t, kSlots> slots{};
    for (auto& slot : slots)
        slot = kEmpty;
    for (size_t i = 0; i < std::size(kWords); ++i) {
        size_t at = hashName(kWords[i].name) & (kSlots - 1);
        while (slots[at] != kEmpty)
            at = (at + 1) & (kSlots - 1);
        slots[at] = static_cast<uint16_t>(i);
    }
    return slots;
}

constexpr auto kSlotTable = makeSlots();

constexpr const ControlWord* lookup(std::string_view name) {
    for (size_t at = hashName(name) & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
        const uint16_t index = kSlotTable[at];
        if (index == kEmpty)
            return nullptr;
        if (kWords[index].name == name)
            return &kWords[index];
    }
}

constexpr bool everyWordFindsItself() {
    for (const ControlWord& word : kWords)
        if (lookup(word.name) != &word)
            return false;
    return true;
}
static_assert(everyWordFindsItself(), "a control word is listed twice");

constexpr size_t longestProbe() {
    size_t longest = 0;
    for (const ControlWord& word : kWords) {
        size_t steps = 0;
        for (size_t at = hashName(word.name) & (kSlots - 1);
             kWords[kSlotTable[at]].name != word.name; at = (at + 1) & (kSlots - 1))
            ++steps;
        longest = steps > longest ? steps : longest;
    }
    return longest;
}
static_assert(longestProbe() <= 4, "the control-word hash clusters: change its mix");

} // namespace

const ControlWord* findControlWord(std::string_view name) {
    return lookup(name);
}

} // namespace karnowex::rtf
