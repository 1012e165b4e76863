#include "rtf/read/FieldReader.h"

#include "rtf/read/CodePages.h"
#include "rtf/read/Fields.h"
#include "rtf/read/FontTableReader.h"

#include <utility>

namespace karnowex::rtf {

void FieldReader::apply(Word word, GroupState& s, TextPosition at) {
    switch (word) {
    case Word::Field:
        fields_.emplace_back();
        s.field = static_cast<int32_t>(fields_.size()) - 1;
        break;
    case Word::Fldinst:
        s.dest = Dest::FieldInst;
        break;
    case Word::Fldrslt:
        result(s, at);
        break;
    default:
        break;
    }
}

void FieldReader::instructionBytes(const GroupState& s, std::string_view bytes) {
    if (s.field >= 0)
        decoder_.decode(bytes, s.codePage, fields_[static_cast<size_t>(s.field)].instruction);
}

void FieldReader::instructionCharacter(const GroupState& s, char32_t code) {
    if (s.field >= 0)
        fields_[static_cast<size_t>(s.field)].instruction += QString::fromUcs4(&code, 1);
}

void FieldReader::result(GroupState& s, TextPosition at) {
    if (s.field < 0)
        return;
    Field& field = fields_[static_cast<size_t>(s.field)];
    const QString instruction = std::move(field.instruction);
    field.instruction = QString();
    if (!field.resultSeen) {
        field.resultSeen = true;
        field.resultStart = at;
        field.standin = standinFor(instruction, s.codePage);
    }
    const QString href = hyperlinkTarget(instruction);
    if (href.isEmpty())
        return;
    resources_.links.push_back(href);
    s.chr.link = static_cast<int32_t>(resources_.links.size()) - 1;
}

bool FieldReader::end(const GroupState& closing, TextPosition at, const Paragraph& target,
                      Standin& standin) {
    if (closing.field < 0)
        return false;
    Field& field = fields_[static_cast<size_t>(closing.field)];
    if (!field.resultSeen) {
        // No \fldrslt at all: the instruction is all there is.
        field.resultSeen = true;
        field.resultStart = at;
        field.standin = standinFor(field.instruction, closing.codePage);
        field.instruction = QString();
    }
    standin = std::exchange(field.standin, Standin{});
    if (standin.text.isEmpty())
        return false;
    // A result of spaces alone shows nothing either.
    const TextPosition start = field.resultStart;
    return start.paragraphs == at.paragraphs && start.length <= target.text.size() &&
           QStringView(target.text).mid(start.length).trimmed().isEmpty();
}

FieldReader::Standin FieldReader::standinFor(const QString& instruction, int32_t codePage) const {
    Standin standin;
    if (const auto symbol = symbolField(instruction)) {
        if (!symbol->font.isEmpty()) {
            standin.font = fonts_.fontNamed(symbol->font);
            codePage = standin.font >= 0 ? fonts_.codePageOf(standin.font)
                                         : codePageForFontName(symbol->font, codePage);
        }
        if (symbol->points > 0)
            standin.halfPoints = symbol->points * 2;
        const bool byte = symbol->encoding == SymbolField::Encoding::Byte && symbol->code <= 0xFF;
        if (symbol->encoding == SymbolField::Encoding::ShiftJis && symbol->code <= 0xFFFF) {
            const char bytes[2] = {static_cast<char>(symbol->code >> 8),
                                   static_cast<char>(symbol->code & 0xFF)};
            decoder_.decode(
                std::string_view(bytes + (symbol->code <= 0xFF), 2 - (symbol->code <= 0xFF)), 932,
                standin.text);
        } else if (byte) {
            const char c = static_cast<char>(symbol->code);
            decoder_.decode(std::string_view(&c, 1), codePage, standin.text);
        } else {
            const char32_t code = symbolFontCharacter(symbol->code, codePage);
            standin.text = QString::fromUcs4(&code, 1);
        }
        return standin;
    }
    standin.text = equationText(instruction);
    return standin;
}

} // namespace karnowex::rtf
