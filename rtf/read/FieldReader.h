#pragma once

// Fields (\field, \fldinst, \fldrslt): the instruction is read, and the result is shown as the
// body's text; a hyperlink's result becomes a link. A SYMBOL or EQ field whose result came out
// empty (Word saves many of them so) shows the character or formula its instruction names.

#include "rtf/read/ControlWords.h"
#include "rtf/read/ReaderState.h"

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace karnowex::rtf {

class TextDecoder;
class FontTableReader;

// Where the reader is in the body's text: how many paragraphs have ended, and how long the
// current one is.
struct TextPosition {
    uint64_t paragraphs = 0;
    qsizetype length = 0;
    bool operator==(const TextPosition&) const = default;
};

class FieldReader {
public:
    FieldReader(Resources& resources, TextDecoder& decoder, const FontTableReader& fonts)
        : resources_(resources), decoder_(decoder), fonts_(fonts) {}

    // \field, \fldinst, \fldrslt; `at` is where the result would begin.
    void apply(Word word, GroupState& s, TextPosition at);
    // Bytes and \u characters of an instruction, in the group's code page.
    void instructionBytes(const GroupState& s, std::string_view bytes);
    void instructionCharacter(const GroupState& s, char32_t code);

    // What stands in for a field's empty result.
    struct Standin {
        QString text;
        int32_t font = -1;      // the font the text is in, or -1 for the text's own
        int32_t halfPoints = 0; // its size, or 0 for the text's own
    };
    // The field's group closes with the body at `at`, whose paragraph is `target`. True, with
    // `standin` set, when the field showed no result and its instruction names text to show.
    bool end(const GroupState& closing, TextPosition at, const Paragraph& target, Standin& standin);

private:
    void result(GroupState& s, TextPosition at);
    Standin standinFor(const QString& instruction, int32_t codePage) const;

    struct Field {
        QString instruction;
        bool resultSeen = false;
        TextPosition resultStart;
        Standin standin;
    };

    Resources& resources_;
    TextDecoder& decoder_;
    const FontTableReader& fonts_;
    std::vector<Field> fields_;
};

} // namespace karnowex::rtf
