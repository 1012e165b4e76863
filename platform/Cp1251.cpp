/*
 * Converts between Windows-1251 bytes and UTF-16 through one 256-entry table built at compile
 * time. Decoding indexes the table by byte; encoding looks units up in a hash map derived from the
 * table's upper half, so the two directions cannot disagree. Neither reports an error for odd
 * input.
 */
#include "platform/Cp1251.h"

#include <unordered_map>

namespace karnowex::platform {

namespace {

// The upper half of Windows-1251; the lower half is ASCII.
constexpr char16_t kUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

constexpr std::array<char16_t, 256> makeTable() {
    std::array<char16_t, 256> table{};
    for (int i = 0; i < 128; ++i)
        table[i] = static_cast<char16_t>(i);
    // The array names only 64 values, so this loop writes zeros from 0xC0 up and the next one must
    // run after it. There 0xE0 becomes 0x0410 + 0x20 = U+0430.
    for (int i = 0; i < 128; ++i)
        table[128 + i] = kUpperHalf[i];
    // 0xC0..0xFF are А..я in order.
    for (int i = 0xC0; i <= 0xFF; ++i)
        table[i] = static_cast<char16_t>(0x0410 + (i - 0xC0));
    return table;
}

constexpr std::array<char16_t, 256> kTable = makeTable();

} // namespace

const std::array<char16_t, 256>& cp1251Table() {
    return kTable;
}

QString fromCp1251(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    // Unsigned, because a plain char may be negative from 0x80 up and would index before the
    // table.
    for (unsigned char byte : bytes)
        *out++ = QChar(kTable[byte]);
    return text;
}

std::string toCp1251(QStringView text) {
    static const std::unordered_map<char16_t, char> reverse = [] {
        std::unordered_map<char16_t, char> map;
        for (int i = 128; i < 256; ++i)
            map.emplace(kTable[i], static_cast<char>(i));
        return map;
    }();
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        // Works on single UTF-16 units, so a character stored as a surrogate pair, such as
        // U+1F600, comes out as two question marks.
        const char16_t unit = ch.unicode();
        if (unit < 0x80) {
            bytes.push_back(static_cast<char>(unit));
        } else if (auto it = reverse.find(unit); it != reverse.end()) {
            bytes.push_back(it->second);
        } else {
            bytes.push_back('?');
        }
    }
    return bytes;
}

} // namespace karnowex::platform
