#include "rtf/read/Fields.h"

#include <gtest/gtest.h>

namespace karnowex::rtf {
namespace {

TEST(HyperlinkTarget, ReadsWhatWordWrites) {
    const std::pair<const char*, const char*> cases[] = {
        {R"( HYPERLINK "http://example.com/a b" )", "http://example.com/a b"},
        {R"(HYPERLINK http://example.com)", "http://example.com"},
        {R"(hyperlink "x" \o "tip" \t "_blank")", "x"},
        {R"(HYPERLINK \l "_Toc123")", "#_Toc123"},
        {R"(HYPERLINK "doc.rtf" \l "part")", "doc.rtf#part"},
        {R"(HYPERLINK "unclosed)", "unclosed"},
        {"HYPERLINK", "#"},
        {"PAGE", ""},
        {R"( TOC \o "1-3" \h )", ""},
    };
    for (const auto& [instruction, target] : cases)
        EXPECT_EQ(hyperlinkTarget(QString::fromUtf8(instruction)), QString::fromUtf8(target))
            << instruction;
}

TEST(SymbolField, ReadsCharacterFontAndSize) {
    using Encoding = SymbolField::Encoding;
    const struct {
        const char* instruction;
        uint32_t code;
        Encoding encoding;
        const char* font;
        int points;
    } cases[] = {
        {R"( SYMBOL 183 \f "Symbol" \s 10 )", 183, Encoding::Byte, "Symbol", 10},
        {R"(SYMBOL 0xF0B7 \f "Symbol" \h)", 0xF0B7, Encoding::Byte, "Symbol", 0},
        {R"(symbol 8364 \u)", 8364, Encoding::Unicode, "", 0},
        {R"(SYMBOL 33440 \j \f "MS Mincho")", 33440, Encoding::ShiftJis, "MS Mincho", 0},
        {R"(SYMBOL 216 \f "Wingdings 2" \a \s)", 216, Encoding::Byte, "Wingdings 2", 0},
    };
    for (const auto& c : cases) {
        const auto field = symbolField(QString::fromUtf8(c.instruction));
        ASSERT_TRUE(field) << c.instruction;
        EXPECT_EQ(field->code, c.code) << c.instruction;
        EXPECT_EQ(field->encoding, c.encoding) << c.instruction;
        EXPECT_EQ(field->font, QString::fromUtf8(c.font)) << c.instruction;
        EXPECT_EQ(field->points, c.points) << c.instruction;
    }
    for (const char* notSymbol :
         {"SYMBOL", "SYMBOL x", R"(SYMBOL "183")", "SYMBOL 99999999", "SYMBOLS 1", "PAGE"})
        EXPECT_FALSE(symbolField(QString::fromUtf8(notSymbol))) << notSymbol;
}

TEST(EquationText, ShowsTheFormulaAsText) {
    const std::pair<const char*, const char*> cases[] = {
        {R"( EQ \f(1,2) )", "1/2"},
        {R"(EQ \f(a+b;c))", "a+b/c"},
        {R"(EQ \r(3,x))", "3√x"},
        {R"(EQ \r(x))", "√x"},
        {R"(EQ \b(x))", "(x)"},
        {R"(EQ \b \bc\{ (x,y))", "{x,y}"},
        {R"(EQ \b\lc\[\rc\)(0,1))", "[0,1)"},
        {R"(EQ \i\su(i=1,n,x))", "∑(i=1…n)x"},
        {R"(EQ \i(,,f))", "∫f"},
        {R"(EQ x\s\up8(2)+y\s\do8(i))", "x2+yi"},
        {R"(EQ \o(\s\up 3(\f(1,2)),\s\do 2()) )", "1/2"},
        {R"(EQ \l(a,b,c) \a\al\co2(1,2,3,4))", "a,b,c 1 2 3 4"},
        {R"(EQ \o(=,/) \x\to\bo(z) \d\fo10())", "=/ z"},
        {R"(EQ \f(\r(2),2) \, \( \))", "√2/2 , ( )"},
        {R"(EQ \f(1,2)", "1/2"},
        {R"(EQ \f)", ""},
        {"EQUATION 1", ""},
        {"PAGE", ""},
    };
    for (const auto& [instruction, text] : cases)
        EXPECT_EQ(equationText(QString::fromUtf8(instruction)), QString::fromUtf8(text))
            << instruction;
    // Nesting far beyond any formula costs no more than reading it once.
    QString deep = QStringLiteral("EQ ");
    for (int i = 0; i < 100'000; ++i)
        deep += QLatin1String("\\f(");
    EXPECT_LE(equationText(deep).size(), deep.size());
}

} // namespace
} // namespace karnowex::rtf
