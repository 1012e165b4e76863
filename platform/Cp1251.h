#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>

namespace karnowex::platform {

// Windows-1251, the code page of every caption, literal and chapter of the book.
// Byte 0x98 is unassigned; it maps to U+0098 as Windows' own conversion does.
const std::array<char16_t, 256>& cp1251Table();

QString fromCp1251(std::string_view bytes);

// Characters with no Windows-1251 byte become '?', as the single-byte Windows API does.
std::string toCp1251(QStringView text);

} // namespace karnowex::platform
