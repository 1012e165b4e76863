#include "rtf/read/CodePages.h"

#include "platform/Cp1251.h"
#include "platform/DoubleByte.h"
#include "rtf/read/CodePageTables.h"

#include <optional>

namespace karnowex::rtf {

int codePageForCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return kSymbolCodePage;
    // The Macintosh charsets, which Word writes for fonts of documents made on a Mac.
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 79:
        return 10003;
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 83:
        return 10005;
    case 84:
        return 10004;
    case 85:
        return 10006;
    case 86:
        return 10081;
    case 88:
        return 10029;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    // PC437, and OEM: the DOS code page of fonts such as Terminal, which on the Russian Windows
    // the book is made for is 866.
    case 254:
        return 437;
    case 255:
        return 866;
    default:
        return 0;
    }
}

const std::array<char16_t, 256>* singleByteTable(int codePage) {
    switch (codePage) {
    case 437:
        return &tables::cp437;
    case 850:
        return &tables::cp850;
    case 866:
        return &tables::cp866;
    case 874:
        return &tables::cp874;
    case 1250:
        return &tables::cp1250;
    case 1251:
        return &platform::cp1251Table();
    case 1252:
        return &tables::cp1252;
    case 1253:
        return &tables::cp1253;
    case 1254:
        return &tables::cp1254;
    case 1255:
        return &tables::cp1255;
    case 1256:
        return &tables::cp1256;
    case 1257:
        return &tables::cp1257;
    case 1258:
        return &tables::cp1258;
    case 10000:
        return &tables::cp10000;
    case 10004:
        return &tables::cp10004;
    case 10005:
        return &tables::cp10005;
    case 10006:
        return &tables::cp10006;
    case 10007:
        return &tables::cp10007;
    case 10010:
        return &tables::cp10010;
    case 10029:
        return &tables::cp10029;
    case 10079:
        return &tables::cp10079;
    case 10081:
        return &tables::cp10081;
    case 10082:
        return &tables::cp10082;
    case kSymbolCodePage:
        return &tables::symbol;
    case kWingdingsCodePage:
        return &tables::wingdings;
    default:
        return nullptr;
    }
}

bool TextDecoder::isDoubleByte(int codePage) {
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 10001: // Mac Japanese
    case 10002: // Mac Traditional Chinese
    case 10003: // Mac Korean
    case 10008: // Mac Simplified Chinese
        return true;
    default:
        return false;
    }
}

TextDecoder::TextDecoder() = default;
TextDecoder::~TextDecoder() = default;

// Qt has no converters of the Mac's own double-byte pages; each is its Windows sibling with a few
// symbols moved, so the sibling reads its text.
static int windowsSibling(int codePage) {
    switch (codePage) {
    case 10001:
        return 932;
    case 10002:
        return 950;
    case 10003:
        return 949;
    case 10008:
        return 936;
    default:
        return codePage;
    }
}

void TextDecoder::decode(std::string_view bytes, int codePage, QString& out) {
    const auto* table = singleByteTable(codePage);
    if (!table && isDoubleByte(codePage)) {
        if (std::optional<QString> decoded =
                platform::decodeDoubleByte(windowsSibling(codePage), bytes)) {
            decoded->remove(QChar(0));
            out += *decoded;
            return;
        }
    }
    if (!table)
        table = &tables::cp1252;
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(bytes.size()));
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
    char16_t* const first = dst;
    for (const char c : bytes) {
        const char16_t u = (*table)[static_cast<unsigned char>(c)];
        *dst = u;
        dst += u != 0;
    }
    out.resize(start + (dst - first));
}

} // namespace karnowex::rtf
