#include "rtf/FontTableReader.h"

#include "rtf/CodePages.h"

#include <algorithm>
#include <utility>

namespace karnowex::rtf {

void FontTableReader::apply(Word word, int32_t value, GroupState& s) {
    switch (word) {
    case Word::Fonttbl:
        s.dest = Dest::FontTable;
        break;
    case Word::F:
        beginFont(value);
        break;
    case Word::Fcharset:
        if (s.dest == Dest::FontTable && fontOpen_)
            fontCodePage_ = codePageForCharset(value);
        break;
    case Word::Cpg:
        if (s.dest == Dest::FontTable && fontOpen_)
            fontCodePage_ = value;
        break;
    case Word::Ansicpg:
        ansiCodePage_ = value;
        if (s.chr.font < 0)
            s.codePage = value;
        break;
    case Word::Mac:
        ansiCodePage_ = 10000;
        s.codePage = 10000;
        break;
    case Word::Pc:
        ansiCodePage_ = 437;
        break;
    case Word::Pca:
        ansiCodePage_ = 850;
        break;
    case Word::Deff:
        defaultFont_ = value;
        break;
    default:
        break;
    }
}

void FontTableReader::beginFont(int32_t number) {
    endFont();
    fontOpen_ = true;
    fontNumber_ = number;
    fontCodePage_ = 0;
    fontName_.clear();
    fontFamily_.clear();
}

void FontTableReader::text(std::string_view bytes) {
    if (!fontOpen_)
        return;
    const size_t semicolon = bytes.find(';');
    fontName_.append(bytes.substr(0, semicolon));
    if (semicolon != std::string_view::npos)
        endFont();
}

void FontTableReader::hexBytes(std::string_view bytes) {
    if (fontOpen_)
        fontName_.append(bytes);
}

void FontTableReader::character(char32_t code) {
    if (!fontOpen_)
        return;
    flushFontName();
    fontFamily_ += QString::fromUcs4(&code, 1);
}

// A name's bytes are in the font's own code page, except that a symbol font's name is letters;
// \u characters may come between them.
void FontTableReader::flushFontName() {
    if (fontName_.empty())
        return;
    const bool symbol = fontCodePage_ == 0 || fontCodePage_ == kSymbolCodePage;
    decoder_.decode(fontName_, symbol ? ansiCodePage_ : fontCodePage_, fontFamily_);
    fontName_.clear();
}

void FontTableReader::endFont() {
    if (!fontOpen_)
        return;
    fontOpen_ = false;
    Font font;
    font.codePage = fontCodePage_;
    flushFontName();
    font.family = fontFamily_.trimmed();
    // Old writers name the Symbol font without saying its charset; Wingdings says charset 2
    // but has an encoding of its own.
    if (font.codePage == 0 &&
        font.family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        font.codePage = kSymbolCodePage;
    if ((font.codePage == 0 || font.codePage == kSymbolCodePage) &&
        font.family.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive))
        font.codePage = kWingdingsCodePage;
    const auto [it, added] =
        fontIndex_.emplace(fontNumber_, static_cast<int32_t>(resources_.fonts.size()));
    if (added)
        resources_.fonts.push_back(std::move(font));
    else
        resources_.fonts[static_cast<size_t>(it->second)] = std::move(font);
}

int32_t FontTableReader::fontIndex(int32_t number) const {
    const auto it = fontIndex_.find(number);
    return it == fontIndex_.end() ? -1 : it->second;
}

int32_t FontTableReader::codePageOf(int32_t font) const {
    if (font >= 0) {
        const int32_t cp = resources_.fonts[static_cast<size_t>(font)].codePage;
        if (cp != 0)
            return cp;
    }
    return ansiCodePage_;
}

void ColourTableReader::apply(Word word, int32_t value, GroupState& s) {
    switch (word) {
    case Word::Colortbl:
        s.dest = Dest::ColourTable;
        resources_.colours.clear();
        colourSeen_ = false;
        break;
    case Word::Red:
        colour_.setRed(std::clamp(value, 0, 255));
        colourSeen_ = true;
        break;
    case Word::Green:
        colour_.setGreen(std::clamp(value, 0, 255));
        colourSeen_ = true;
        break;
    case Word::Blue:
        colour_.setBlue(std::clamp(value, 0, 255));
        colourSeen_ = true;
        break;
    default:
        break;
    }
}

void ColourTableReader::text(std::string_view bytes) {
    for (const char c : bytes) {
        if (c != ';')
            continue;
        resources_.colours.push_back(colourSeen_ ? colour_ : QColor());
        colour_ = QColor(0, 0, 0);
        colourSeen_ = false;
    }
}

void ColourTableReader::end() {
    if (resources_.colours.empty())
        resources_.colours.emplace_back();
}

} // namespace karnowex::rtf
