#include "rtf/read/StyleSheetReader.h"

#include "rtf/Model.h"

#include <algorithm>

namespace karnowex::rtf {

void StyleSheetReader::beginEntry() {
    styles_.emplace_back();
    current_ = static_cast<int32_t>(styles_.size()) - 1;
    numbered_ = false;
}

void StyleSheetReader::endEntry() {
    if (current_ >= 0 && !numbered_)
        index_.emplace(0, current_);
    current_ = -1;
}

bool StyleSheetReader::record(const ControlWord& word, int32_t value) {
    if (current_ < 0)
        return false;
    StyleDef& style = styles_[static_cast<size_t>(current_)];
    switch (word.word) {
    case Word::S:
    case Word::Cs:
    case Word::Ds:
        style.number = value;
        index_[value] = current_;
        numbered_ = true;
        return true;
    case Word::Sbasedon:
        style.basedOn = value;
        return true;
    default:
        break;
    }
    if (isStyleProperty(word) && style.words.size() < static_cast<size_t>(kMaxStyleWords))
        style.words.emplace_back(&word, value);
    return true;
}

// Only character and paragraph properties belong to a style; structure never does.
bool StyleSheetReader::isStyleProperty(const ControlWord& word) {
    if (word.kind != WordKind::Toggle && word.kind != WordKind::Value &&
        word.kind != WordKind::Flag)
        return false;
    switch (word.word) {
    case Word::Par:
    case Word::Sect:
    case Word::Page:
    case Word::Cell:
    case Word::Row:
    case Word::Nestcell:
    case Word::Nestrow:
    case Word::Trowd:
    case Word::Cellx:
    case Word::Intbl:
    case Word::Itap:
    case Word::Chftn:
    case Word::Pard:
    case Word::Plain:
    case Word::Ansicpg:
    case Word::Deff:
    case Word::Fcharset:
    case Word::Cpg:
    case Word::Red:
    case Word::Green:
    case Word::Blue:
        return false;
    default:
        return true;
    }
}

int StyleSheetReader::chain(int32_t number, const StyleDef* (&chain)[kMaxChain]) const {
    int32_t seen[kMaxChain];
    int n = 0;
    for (int32_t at = number; n < kMaxChain;) {
        const auto it = index_.find(at);
        if (it == index_.end())
            break;
        if (std::find(seen, seen + n, it->second) != seen + n)
            break;
        seen[n++] = it->second;
        const int32_t next = styles_[static_cast<size_t>(it->second)].basedOn;
        if (next < 0 || next == at)
            break;
        at = next;
    }
    for (int i = 0; i < n; ++i)
        chain[i] = &styles_[static_cast<size_t>(seen[n - 1 - i])];
    return n;
}

} // namespace karnowex::rtf
