#pragma once

// The list table (\listtable, \listoverridetable) and the numbering of list paragraphs: a
// paragraph that carries no \listtext of its own gets the label its list's definition makes.

#include "rtf/read/ControlWords.h"
#include "rtf/read/ListNumbering.h"
#include "rtf/read/ReaderState.h"

namespace karnowex::rtf {

class TextDecoder;
class FontTableReader;

class ListTableReader {
public:
    ListTableReader(TextDecoder& decoder, const FontTableReader& fonts)
        : decoder_(decoder), fonts_(fonts) {}

    // The list table's words, \ls, and \listtext (which says the paragraph has its own label).
    void apply(Word word, int32_t value, GroupState& s);
    // Bytes and \u characters of a \leveltext.
    void levelBytes(std::string_view bytes);
    void levelCharacter(char32_t code) { levelUnit(true, code); }
    // A group closes inside the list table.
    void endGroup(const GroupState& closing, const GroupState& outer);

    // Counts the paragraph in its list, and gives it its label if it has none of its own.
    void numberParagraph(Paragraph& p, const ParaProps& props, const CharProps& chr);
    // A paragraph that is not shown: its \listtext, if any, is not the next one's.
    void skipParagraph() { listTextSeen_ = false; }

    // Whether the paragraph being read has had its \listtext: a text box's paragraphs, which
    // come between a list paragraph's label and its end, put it aside and back.
    bool listTextSeen() const { return listTextSeen_; }
    void setListTextSeen(bool seen) { listTextSeen_ = seen; }
    const ListNumbering& numbering() const { return lists_; }
    ListNumbering& numbering() { return lists_; }

private:
    void levelUnit(bool unicode, char32_t value);
    void forgetOverrideLevel();
    void endLevel(const GroupState& closing);

    TextDecoder& decoder_;
    const FontTableReader& fonts_;
    ListNumbering lists_;
    ListLevel* level_ = nullptr;                            // the \listlevel being read
    ListNumbering::OverrideLevel* overrideLevel_ = nullptr; // the \lfolevel being read
    bool levelInOverride_ = false;                          // level_ is overrideLevel_'s
    bool overrideOpen_ = false;
    int32_t overrideList_ = 0;
    bool listTextSeen_ = false; // the paragraph being read has its own \listtext
};

} // namespace karnowex::rtf
