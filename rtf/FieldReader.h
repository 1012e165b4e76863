#pragma once

// Fields (\field, \fldinst, \fldrslt): the instruction is read, and the result is shown as the
// body's text; a hyperlink's result becomes a link.

#include "rtf/ControlWords.h"
#include "rtf/ReaderState.h"

#include <QString>
#include <string_view>
#include <vector>

namespace karnowex::rtf {

class TextDecoder;

class FieldReader {
public:
    FieldReader(Resources& resources, TextDecoder& decoder)
        : resources_(resources), decoder_(decoder) {}

    // \field, \fldinst, \fldrslt.
    void apply(Word word, GroupState& s);
    // Bytes and \u characters of an instruction, in the group's code page.
    void instructionBytes(const GroupState& s, std::string_view bytes);
    void instructionCharacter(const GroupState& s, char32_t code);

private:
    void result(GroupState& s);

    struct Field {
        QString instruction;
    };

    Resources& resources_;
    TextDecoder& decoder_;
    std::vector<Field> fields_;
};

} // namespace karnowex::rtf
