/*
 * Decodes double-byte text to a QString, with the Windows API on Windows and Qt's decoders
 * elsewhere. Code pages outside the four known ones are turned away before a converter is looked
 * for.
 */
#include "platform/DoubleByte.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QStringDecoder>
#include <map>
#endif

namespace karnowex::platform {

namespace {

bool isDoubleByte(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

#ifndef _WIN32
const char* converterName(int codePage) {
    switch (codePage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    // isDoubleByte has already let through only four code pages, so what is left here is 950.
    default:
        return "Big5";
    }
}
#endif

} // namespace

std::optional<QString> decodeDoubleByte(int codePage, std::string_view bytes) {
    if (!isDoubleByte(codePage))
        return std::nullopt;
    // Must come before the conversion: MultiByteToWideChar fails on a zero length, and empty text
    // would look like an unsupported code page.
    if (bytes.empty())
        return QString();
#ifdef _WIN32
    if (!IsValidCodePage(static_cast<UINT>(codePage)) || bytes.size() > 0x7fffffff)
        return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    // A double-byte code page never makes more UTF-16 units than it had bytes.
    QString text(length, Qt::Uninitialized);
    const int made = MultiByteToWideChar(static_cast<UINT>(codePage), 0, bytes.data(), length,
                                         reinterpret_cast<wchar_t*>(text.data()), length);
    if (made <= 0)
        return std::nullopt;
    // Cuts the unused tail: four bytes that hold two double-byte characters give made = 2.
    text.resize(made);
    return text;
#else
    // Made on first use, one for each code page and thread: most documents never need one.
    thread_local std::map<int, QStringDecoder> decoders;
    auto it = decoders.find(codePage);
    if (it == decoders.end())
        it = decoders
                 .emplace(codePage, QStringDecoder(converterName(codePage),
                                                   QStringConverter::Flag::Stateless))
                 .first;
    // A decoder that could not be set up stays in the map, so later calls on this thread fail here
    // without another attempt.
    if (!it->second.isValid())
        return std::nullopt;
    return it->second.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

} // namespace karnowex::platform
