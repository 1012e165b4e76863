#pragma once

// The font table (\fonttbl), the colour table (\colortbl) and the document's code page
// (\ansicpg, \mac, \pc, \pca, \deff): what decides the code page each run of text is read in.

#include "rtf/read/ControlWords.h"
#include "rtf/read/ReaderState.h"

#include <QColor>
#include <string>
#include <string_view>
#include <unordered_map>

namespace karnowex::rtf {

class TextDecoder;

class FontTableReader {
public:
    FontTableReader(Resources& resources, TextDecoder& decoder)
        : resources_(resources), decoder_(decoder) {}

    // \fonttbl, a word inside it, or one of the document's code-page words.
    void apply(Word word, int32_t value, GroupState& s);
    // Text and \'hh bytes inside the table: font names up to their ';'.
    void text(std::string_view bytes);
    void hexBytes(std::string_view bytes);
    // A \u character inside a font's name.
    void character(char32_t code);
    // A font's group, or the table, closes.
    void endFont();

    // \panose's hex digits.
    void panose(std::string_view bytes);

    // The index in Resources::fonts of font \fN, or -1.
    int32_t fontIndex(int32_t number) const;
    // The index of the font of that family name, or -1.
    int32_t fontNamed(const QString& family) const;
    // The font the body starts in (\deff), as an index.
    int32_t defaultFont() const { return fontIndex(defaultFont_); }
    // The code page of a run in the font at that index.
    int32_t codePageOf(int32_t font) const;
    int32_t ansiCodePage() const { return ansiCodePage_; }

private:
    void beginFont(int32_t number);
    void flushFontName();
    void setDocumentCodePage(int32_t codePage, GroupState& s);

    Resources& resources_;
    TextDecoder& decoder_;
    int32_t ansiCodePage_ = 1252;
    int32_t defaultFont_ = 0;
    std::unordered_map<int32_t, int32_t> fontIndex_;
    bool fontOpen_ = false;
    int32_t fontNumber_ = 0;
    int32_t fontCodePage_ = 0;
    std::string fontName_; // the name's bytes not yet decoded
    QString fontFamily_;
    FontClass fontClass_ = FontClass::Unknown;
    std::string panose_; // \panose's hex digits
};

// The code page of a font known only by its name (a SYMBOL field's \f "Symbol"): the symbol
// fonts' own, else `otherwise`.
int32_t codePageForFontName(const QString& family, int32_t otherwise);

class ColourTableReader {
public:
    explicit ColourTableReader(Resources& resources) : resources_(resources) {}

    // \colortbl, \red, \green, \blue.
    void apply(Word word, int32_t value, GroupState& s);
    // Each ';' ends one colour.
    void text(std::string_view bytes);
    // The table closes.
    void end();

private:
    Resources& resources_;
    QColor colour_{0, 0, 0};
    bool colourSeen_ = false;
};

} // namespace karnowex::rtf
