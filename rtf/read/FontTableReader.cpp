#include "rtf/read/FontTableReader.h"

#include "rtf/build/FontFallback.h"
#include "rtf/read/CodePages.h"

#include <algorithm>
#include <utility>

namespace karnowex::rtf {

namespace {

FontClass fontClassOf(Word word) {
    switch (word) {
    case Word::Froman:
        return FontClass::Serif;
    case Word::Fswiss:
        return FontClass::Sans;
    case Word::Fmodern:
        return FontClass::Monospace;
    case Word::Fscript:
        return FontClass::Script;
    case Word::Fdecor:
        return FontClass::Decorative;
    case Word::Ftech:
        return FontClass::Symbol;
    default:
        return FontClass::Unknown;
    }
}

} // namespace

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
        setDocumentCodePage(value, s);
        break;
    // The character sets of the header, which \ansicpg may still refine.
    case Word::Mac:
        setDocumentCodePage(10000, s);
        break;
    case Word::Pc:
        setDocumentCodePage(437, s);
        break;
    case Word::Pca:
        setDocumentCodePage(850, s);
        break;
    case Word::Froman:
    case Word::Fswiss:
    case Word::Fmodern:
    case Word::Fscript:
    case Word::Fdecor:
    case Word::Ftech:
        if (s.dest == Dest::FontTable && fontOpen_)
            fontClass_ = fontClassOf(word);
        break;
    case Word::Panose:
        // Its digits are never text, wherever it is written.
        if (s.dest == Dest::FontTable && fontOpen_) {
            s.dest = Dest::Panose;
            panose_.clear();
        } else {
            s.dest = Dest::Discard;
        }
        break;
    case Word::Deff:
        defaultFont_ = value;
        break;
    default:
        break;
    }
}

void FontTableReader::setDocumentCodePage(int32_t codePage, GroupState& s) {
    ansiCodePage_ = codePage;
    if (s.chr.font < 0)
        s.codePage = codePage;
}

void FontTableReader::beginFont(int32_t number) {
    endFont();
    fontOpen_ = true;
    fontNumber_ = number;
    fontCodePage_ = 0;
    fontName_.clear();
    fontFamily_.clear();
    fontClass_ = FontClass::Unknown;
    panose_.clear();
}

void FontTableReader::panose(std::string_view bytes) {
    if (panose_.size() < 64)
        panose_.append(bytes.substr(0, 64));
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
    flushFontName();
    font.family = fontFamily_.trimmed();
    // Old writers name the Symbol font without saying its charset, or say it is Western
    // (\fcharset0); either way its bytes are the Symbol font's own, as Windows draws them.
    // Wingdings says charset 2 but has an encoding of its own.
    const bool western = fontCodePage_ == 0 || fontCodePage_ == 1252;
    font.codePage = fontCodePage_ == kSymbolCodePage || western
                        ? codePageForFontName(font.family, fontCodePage_)
                        : fontCodePage_;
    font.kind = fontClass_ != FontClass::Unknown ? fontClass_ : panoseClass(panose_);
    if (font.codePage == kSymbolCodePage || font.codePage == kWingdingsCodePage)
        font.kind = FontClass::Symbol;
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

int32_t FontTableReader::fontNamed(const QString& family) const {
    const auto& fonts = resources_.fonts;
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].family.compare(family, Qt::CaseInsensitive) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t codePageForFontName(const QString& family, int32_t otherwise) {
    if (family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return kSymbolCodePage;
    if (family.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive))
        return kWingdingsCodePage;
    return otherwise;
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
