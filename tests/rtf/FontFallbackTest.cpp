// Fonts that are not installed: the name without its script suffix, and a face of the same kind
// from the font table's family class or \panose.
#include "RtfTestSupport.h"

#include "rtf/build/BulletFont.h"
#include "rtf/build/FontFallback.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QRawFont>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace karnowex::rtf::test {
namespace {

TEST(FontFallback, BaseFamilyDropsTheScriptSuffix) {
    const std::pair<const char*, const char*> cases[] = {
        {"Times New Roman Cyr", "Times New Roman"},
        {"Arial CYR", "Arial"},
        {"Times New Roman CE", "Times New Roman"},
        {"Courier New Baltic", "Courier New"},
        {"Arial Greek", "Arial"},
        {"Times New Roman TUR", "Times New Roman"},
        {"Arial (Hebrew)", "Arial"},
        {" Arial Narrow Cyr ", "Arial Narrow"},
        {"Cyr", "Cyr"},
        {"Times New Roman", "Times New Roman"},
        {"Pragmatica", "Pragmatica"},
        {"Arial Cyrillic", "Arial"},
        {"ArialCE", "ArialCE"},
    };
    for (const auto& [family, base] : cases)
        EXPECT_EQ(baseFamily(QString::fromUtf8(family)), QString::fromUtf8(base)) << family;
}

TEST(FontFallback, PanoseTellsTheKind) {
    const std::pair<const char*, FontClass> cases[] = {
        {"02020603050405020304", FontClass::Serif},     // Times New Roman
        {"020b0604020202020204", FontClass::Sans},      // Arial
        {"02070309020205020404", FontClass::Monospace}, // Courier New
        {"030f0702030302020204", FontClass::Script},    // Comic Sans MS
        {"04020705040a02060702", FontClass::Decorative},
        {"05050102010706020507", FontClass::Symbol}, // Symbol
        {"00000000000000000000", FontClass::Unknown},
        {"020b", FontClass::Unknown},
        {"zz", FontClass::Unknown},
    };
    for (const auto& [panose, kind] : cases)
        EXPECT_EQ(panoseClass(panose), kind) << panose;
}

TEST(FontFallback, DocumentAsksForTheBaseFamilyAndItsKind) {
    const auto document = build(
        R"({\rtf1{\fonttbl{\f0\froman\fcharset204 Times New Roman Cyr;}{\f1\fswiss Arial CYR;})"
        R"({\f2\fnil{\*\panose 020b0604020202020204}Unknown Grotesk;}{\f3\fmodern Courier New Cyr;})"
        R"({\f4\fscript Vivaldi;}{\f5 Plain;}{\f6\froman\fcharset2 Symbol;}})"
        R"(\f0 serif \f1 sans \f2 grotesk \f3 mono \f4 script \f5 plain \f6 \'b7})");
    const struct {
        const char* word;
        const char* family;
        QFont::StyleHint hint;
    } cases[] = {
        {"serif", "Times New Roman", QFont::Serif},
        {"sans", "Arial", QFont::SansSerif},
        {"grotesk", "Unknown Grotesk", QFont::SansSerif},
        {"mono", "Courier New", QFont::TypeWriter},
        {"script", "Vivaldi", QFont::Cursive},
        {"plain", "Plain", QFont::AnyStyle},
    };
    for (const auto& c : cases) {
        const QTextCharFormat format = charFormatAt(*document, QString::fromUtf8(c.word));
        EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{QString::fromUtf8(c.family)})
            << c.word;
        EXPECT_EQ(format.fontStyleHint(), c.hint) << c.word;
    }
    // The symbol font's bullet is Unicode now, drawn by the bullet font, the rest of the symbol
    // font's characters by the text font.
    ASSERT_FALSE(bulletFontFamily().isEmpty());
    EXPECT_EQ(charFormatAt(*document, QStringLiteral("•")).fontFamilies().toStringList(),
              (QStringList{bulletFontFamily(), QStringLiteral("Times New Roman")}));
}

TEST(FontFallback, SymbolBulletIsLetterSizedAndAddsNoHeight) {
    QFont text(QStringLiteral("Times New Roman"));
    text.setPixelSize(100);
    QFont bullet = text;
    bullet.setFamilies({bulletFontFamily(), QStringLiteral("Times New Roman")});
    const QRawFont raw = QRawFont::fromFont(bullet);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(0x2022)));
    ASSERT_EQ(glyphs.size(), 1);
    const QRectF drawn = raw.pathForGlyph(glyphs[0]).boundingRect();
    // As wide as the Symbol font's dot (0.36 of the size), sitting where it sits.
    EXPECT_NEAR(drawn.width(), 36, 2);
    EXPECT_NEAR(-drawn.center().y(), 29, 2);
    EXPECT_LE(QFontMetricsF(bullet).height(), QFontMetricsF(text).height());
}

} // namespace
} // namespace karnowex::rtf::test
