#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace karnowex::rtf {

// What a HYPERLINK field's instruction points at: `HYPERLINK "url"` gives the URL,
// `HYPERLINK \l "bookmark"` gives "#bookmark", switches such as \o "tip" are passed over. Any other
// field gives an empty string: only hyperlinks change how a field's result is shown.
QString hyperlinkTarget(const QString& instruction);

// The character a SYMBOL field draws: `SYMBOL 183 \f "Symbol" \s 10` is byte 183 of the Symbol
// font at 10 points. The number is decimal or 0x-hex; \u makes it a Unicode character, \j a
// Shift-JIS code, and otherwise (\a) it is a byte of the named font, or of the document's code
// page when no font is named.
struct SymbolField {
    enum class Encoding : uint8_t { Byte, Unicode, ShiftJis };
    uint32_t code = 0;
    Encoding encoding = Encoding::Byte;
    QString font;       // \f, empty when none is named
    int32_t points = 0; // \s, 0 when the text's own size stays
};
std::optional<SymbolField> symbolField(const QString& instruction);

// The text an EQ field's formula shows, for a field that was saved without a result (Word keeps
// only the instruction of many of them): \f(1,2) reads "1/2", \r(3,x) "3√x", \b(x) "(x)",
// \i\su(i=1,n,x) "∑(i=1…n)x"; super- and subscripts, boxes, lists and overstrikes show their
// text in order. Empty for any other field.
QString equationText(const QString& instruction);

} // namespace karnowex::rtf
