#include "rtf/read/ListTableReader.h"

#include "rtf/read/CodePages.h"
#include "rtf/read/FontTableReader.h"

#include <algorithm>

namespace karnowex::rtf {

void ListTableReader::apply(Word word, int32_t value, GroupState& s) {
    switch (word) {
    case Word::Listtext:
    case Word::Pntext:
        listTextSeen_ = true;
        break;
    case Word::Listtable:
    case Word::Listoverridetable:
        s.dest = Dest::Lists;
        break;
    case Word::List:
        if (s.dest == Dest::Lists && !overrideOpen_) {
            lists_.beginList();
            level_ = nullptr;
        }
        break;
    case Word::Listlevel:
        if (s.dest != Dest::Lists)
            break;
        if (s.lfoLevel && overrideLevel_) {
            // An override's level written out whole stands in for the list's own.
            overrideLevel_->whole = true;
            overrideLevel_->level = ListLevel{};
            level_ = &overrideLevel_->level;
            levelInOverride_ = true;
        } else {
            level_ = overrideOpen_ ? nullptr : lists_.beginLevel();
            levelInOverride_ = false;
        }
        s.listLevel = level_ != nullptr;
        break;
    case Word::Lfolevel:
        if (s.dest == Dest::Lists && overrideOpen_) {
            forgetOverrideLevel();
            overrideLevel_ = lists_.beginOverrideLevel();
            s.lfoLevel = overrideLevel_ != nullptr;
        }
        break;
    case Word::Leveltext:
        if (s.dest == Dest::Lists)
            s.dest = Dest::LevelText;
        break;
    case Word::Listid:
        if (s.dest == Dest::Lists) {
            if (overrideOpen_)
                overrideList_ = value;
            else
                lists_.setListId(value);
        }
        break;
    case Word::Listoverride:
        if (s.dest == Dest::Lists) {
            overrideOpen_ = true;
            overrideList_ = 0;
            s.listOverride = true;
            forgetOverrideLevel();
            lists_.beginOverride();
        }
        break;
    case Word::Levelnfc:
    case Word::Levelnfcn:
        if (level_ && s.listLevel)
            level_->format = value;
        break;
    case Word::Levelstartat:
        if (level_ && s.listLevel) {
            level_->start = value;
        } else if (overrideLevel_ && s.lfoLevel) {
            overrideLevel_->level.start = value;
            overrideLevel_->start = true;
        }
        break;
    case Word::Ls:
        if (s.dest == Dest::Lists) {
            if (overrideOpen_) {
                forgetOverrideLevel();
                lists_.addOverride(value, overrideList_);
            }
        } else {
            s.para.list = value;
        }
        break;
    default:
        break;
    }
}

// The override's levels move or go when the next override or level begins, and when the
// override is filed under its \ls; nothing may point into them after that.
void ListTableReader::forgetOverrideLevel() {
    overrideLevel_ = nullptr;
    if (levelInOverride_)
        level_ = nullptr;
    levelInOverride_ = false;
}

void ListTableReader::levelBytes(std::string_view bytes) {
    for (const char c : bytes)
        levelUnit(false, static_cast<unsigned char>(c));
}

void ListTableReader::levelUnit(bool unicode, char32_t value) {
    if (level_ && level_->written.size() < 64)
        level_->written.emplace_back(unicode, value);
}

void ListTableReader::endGroup(const GroupState& closing, const GroupState& outer) {
    if (closing.listLevel && !outer.listLevel)
        endLevel(closing);
    if (closing.lfoLevel && !outer.lfoLevel)
        overrideLevel_ = nullptr;
    if (closing.listOverride && !outer.listOverride)
        overrideOpen_ = false;
}

// The label's bytes are in the level's own font (a bullet in Symbol), set anywhere in the
// \listlevel group, so they are decoded when it closes.
void ListTableReader::endLevel(const GroupState& closing) {
    if (!level_)
        return;
    ListLevel& level = *level_;
    level_ = nullptr;
    const int32_t codePage = fonts_.codePageOf(closing.chr.font);
    // A label starts with its length and ends with ';', as plain bytes or as \u characters; a
    // character below kListLevels stands for a level's number either way. Without its length a
    // label goes to its ';'.
    const auto& written = level.written;
    size_t first = 0, end = written.size();
    if (!written.empty() && (!written.front().first || written.front().second < 64)) {
        first = 1;
        end = std::min<size_t>(end, 1 + written.front().second);
    }
    for (size_t i = first; i < end; ++i) {
        const auto [unicode, value] = written[i];
        if (value == ';' && (first == 0 || i + 1 == written.size()))
            break;
        if (value < static_cast<char32_t>(kListLevels)) {
            level.label += QChar(static_cast<char16_t>(value));
        } else if (unicode) {
            char32_t code = value > 0x10FFFF ? 0xFFFD : value;
            code = symbolFontCharacter(code, codePage);
            level.label += QString::fromUcs4(&code, 1);
        } else {
            const char byte = static_cast<char>(value);
            decoder_.decode(std::string_view(&byte, 1), codePage, level.label);
        }
    }
    level.written = {};
}

// Word writes each number into the paragraph's \listtext as well; a paragraph that comes without
// one gets the label made here, as word processors show it.
void ListTableReader::numberParagraph(Paragraph& p, const ParaProps& props, const CharProps& chr) {
    const bool written = listTextSeen_;
    listTextSeen_ = false;
    if (props.list <= 0)
        return;
    QString label = lists_.next(props.list, props.listLevel);
    if (written || label.isEmpty())
        return;
    // Nine levels of long numbers could make a label far longer than the "\par" it stands
    // for; no real label comes near this.
    constexpr qsizetype kMaxLabel = 32;
    label.truncate(kMaxLabel);
    label += u'\t';
    p.text.prepend(label);
    for (Span& span : p.spans)
        span.start += label.size();
    p.spans.insert(p.spans.begin(), Span{0, p.spans.empty() ? chr : p.spans.front().props, -1});
}

} // namespace karnowex::rtf
