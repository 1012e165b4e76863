#pragma once

// What stands in for a document's font where it is not installed: the same font without the
// script suffix that old Windows fonts carried, and Qt's choice of a face of the same kind.

#include "rtf/Model.h"

#include <QFont>
#include <QString>
#include <string_view>

namespace karnowex::rtf {

// The family without its script suffix: "Times New Roman Cyr", "Arial CYR" and
// "Times New Roman CE" are Times New Roman, Arial and Times New Roman, as Windows' font
// substitutes make them.
QString baseFamily(const QString& family);

// The hint that lets Qt pick a face of the font's kind when the family is missing.
QFont::StyleHint styleHint(FontClass kind);

// The kind of face a \panose classification (ten bytes as twenty hex digits) describes, for a
// font table that gives no family class.
FontClass panoseClass(std::string_view hexDigits);

} // namespace karnowex::rtf
