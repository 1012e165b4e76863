#pragma once

// The style sheet (\stylesheet): each style's control words, kept to be replayed wherever the
// body applies the style with \s or \cs.

#include "rtf/read/ControlWords.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace karnowex::rtf {

struct StyleDef {
    int32_t number = 0;
    int32_t basedOn = -1;
    // The style's own control words, replayed onto the state where the style is applied.
    std::vector<std::pair<const ControlWord*, int32_t>> words;
};

class StyleSheetReader {
public:
    // A chain of \sbasedon longer than this is a loop, and is cut.
    static constexpr int kMaxChain = 16;

    // A group opens inside the style sheet: one style's definition.
    void beginEntry();
    // Word writes its Normal style without \s0: an entry that gives no number is style 0.
    void endEntry();
    // Inside a style's definition the style's words are kept for replay; false when no
    // definition is open, and the word is then the caller's.
    bool record(const ControlWord& word, int32_t value);

    // The styles that style `number` is made of, the base first, into `chain`; returns how many.
    int chain(int32_t number, const StyleDef* (&chain)[kMaxChain]) const;

private:
    static bool isStyleProperty(const ControlWord& word);

    std::vector<StyleDef> styles_;
    std::unordered_map<int32_t, int32_t> index_;
    int32_t current_ = -1;
    bool numbered_ = false; // the entry being read gave its number
};

} // namespace karnowex::rtf
