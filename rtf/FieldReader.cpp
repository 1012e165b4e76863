#include "rtf/FieldReader.h"

#include "rtf/CodePages.h"
#include "rtf/Fields.h"

#include <utility>

namespace karnowex::rtf {

void FieldReader::apply(Word word, GroupState& s) {
    switch (word) {
    case Word::Field:
        fields_.emplace_back();
        s.field = static_cast<int32_t>(fields_.size()) - 1;
        break;
    case Word::Fldinst:
        s.dest = Dest::FieldInst;
        break;
    case Word::Fldrslt:
        result(s);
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

void FieldReader::result(GroupState& s) {
    if (s.field < 0)
        return;
    Field& field = fields_[static_cast<size_t>(s.field)];
    const QString instruction = std::move(field.instruction);
    field.instruction = QString();
    const QString href = hyperlinkTarget(instruction);
    if (href.isEmpty())
        return;
    resources_.links.push_back(href);
    s.chr.link = static_cast<int32_t>(resources_.links.size()) - 1;
}

} // namespace karnowex::rtf
