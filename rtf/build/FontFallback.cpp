#include "rtf/build/FontFallback.h"

#include "rtf/read/Tokenizer.h"

#include <array>

namespace karnowex::rtf {

QString baseFamily(const QString& family) {
    // The suffixes of the Windows 3.1 fonts for each script, which later Windows maps back to
    // the one font that covers them all.
    static const std::array<QLatin1String, 9> kSuffixes = {
        QLatin1String(" Cyr"),      QLatin1String(" Cyrillic"), QLatin1String(" CE"),
        QLatin1String(" Greek"),    QLatin1String(" Tur"),      QLatin1String(" Baltic"),
        QLatin1String(" (Hebrew)"), QLatin1String(" (Arabic)"), QLatin1String(" (Vietnamese)")};
    const QString name = family.trimmed();
    for (const QLatin1String& suffix : kSuffixes)
        if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
            return name.left(name.size() - suffix.size()).trimmed();
    return name;
}

QFont::StyleHint styleHint(FontClass kind) {
    switch (kind) {
    case FontClass::Serif:
        return QFont::Serif;
    case FontClass::Sans:
        return QFont::SansSerif;
    case FontClass::Monospace:
        return QFont::TypeWriter;
    case FontClass::Script:
        return QFont::Cursive;
    case FontClass::Decorative:
        return QFont::Decorative;
    case FontClass::Unknown:
    case FontClass::Symbol:
        break;
    }
    return QFont::AnyStyle;
}

FontClass panoseClass(std::string_view hexDigits) {
    // The first four of the ten bytes: family kind, serif style, weight, proportion.
    std::array<int, 4> bytes{};
    size_t n = 0;
    int high = -1;
    for (const char c : hexDigits) {
        const int v = detail::kHexDigits[static_cast<unsigned char>(c)];
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
            continue;
        }
        bytes[n++] = high * 16 + v;
        high = -1;
        if (n == bytes.size())
            break;
    }
    if (n < bytes.size())
        return FontClass::Unknown;
    switch (bytes[0]) {
    case 2: // Latin text
        if (bytes[3] == 9)
            return FontClass::Monospace;
        if (bytes[1] >= 11 && bytes[1] <= 15) // normal, obtuse, perpendicular, flared, rounded
            return FontClass::Sans;
        if (bytes[1] >= 2 && bytes[1] <= 10) // cove ... triangle: serifs of every kind
            return FontClass::Serif;
        return FontClass::Unknown;
    case 3:
        return FontClass::Script;
    case 4:
        return FontClass::Decorative;
    case 5:
        return FontClass::Symbol;
    default:
        return FontClass::Unknown;
    }
}

} // namespace karnowex::rtf
