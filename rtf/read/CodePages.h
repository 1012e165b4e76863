#pragma once

#include <QString>
#include <array>
#include <string_view>

namespace karnowex::rtf {

// Windows' number for the Symbol font's encoding (CP_SYMBOL).
inline constexpr int kSymbolCodePage = 42;
// Our own number for Wingdings, the other symbol font of list bullets (no Windows code page).
inline constexpr int kWingdingsCodePage = -2;

// The code page a font's \fcharsetN stands for, or 0 when the charset says "use the document's"
// (DEFAULT_CHARSET and anything unknown).
int codePageForCharset(int charset);

// Decodes byte runs in one code page at a time. Single-byte pages (Windows, DOS 437, 850 and 866,
// the Macintosh's 100xx) use our own tables; the double-byte ones (932, 936, 949, 950 and their
// Mac siblings) go through the platform's converters (Qt's, or the system's on Windows), and bytes of a page nobody
// knows are read as Windows-1252 rather than lost.
class TextDecoder {
public:
    TextDecoder();
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Appends the decoded bytes to out. NUL bytes are dropped: no word processor shows them.
    void decode(std::string_view bytes, int codePage, QString& out);

    static bool isDoubleByte(int codePage);
};

// The single-byte table of a code page, or nullptr if it is not one of ours.
const std::array<char16_t, 256>* singleByteTable(int codePage);

} // namespace karnowex::rtf
