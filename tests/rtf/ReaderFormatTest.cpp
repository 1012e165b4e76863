// Character and paragraph formats as the built document carries them, and styles.
#include "RtfTestSupport.h"

#include "rtf/build/BulletFont.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace karnowex::rtf::test {
namespace {

constexpr const char* kTables =
    R"({\fonttbl{\f0\froman\fcharset204 Times New Roman;}{\f1\fswiss\fcharset204 Arial;}})"
    R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;\red255\green255\blue0;})";

std::string doc(const std::string& body) {
    return std::string(R"({\rtf1\ansi\ansicpg1251\deff0)") + kTables + body + "}";
}

struct CharCase {
    const char* name;
    const char* body; // the word "X" carries the format under test
    std::function<bool(const QTextCharFormat&)> holds;
};

void PrintTo(const CharCase& c, std::ostream* os) {
    *os << c.name;
}

class CharFormats : public testing::TestWithParam<CharCase> {};

TEST_P(CharFormats, Apply) {
    const auto document = build(doc(std::string("plain ") + GetParam().body + " plain"));
    EXPECT_TRUE(GetParam().holds(charFormatAt(*document, "X")));
    // The format ends where its group or its off-switch says.
    const QTextCharFormat after = charFormatAt(*document, "plain");
    EXPECT_FALSE(after.fontWeight() == QFont::Bold || after.fontItalic() || after.fontUnderline() ||
                 after.fontStrikeOut() ||
                 after.verticalAlignment() != QTextCharFormat::AlignNormal ||
                 after.baselineOffset() != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CharFormats,
    testing::Values(
        CharCase{"bold", R"({\b X})", [](auto& f) { return f.fontWeight() == QFont::Bold; }},
        CharCase{"bold_off", R"(\b X\b0)", [](auto& f) { return f.fontWeight() == QFont::Bold; }},
        CharCase{"italic", R"({\i X})", [](auto& f) { return f.fontItalic(); }},
        CharCase{"underline", R"({\ul X})", [](auto& f) { return f.fontUnderline(); }},
        CharCase{"underline_none", R"(\ul X\ulnone)", [](auto& f) { return f.fontUnderline(); }},
        CharCase{"double_underline", R"({\uldb X})", [](auto& f) { return f.fontUnderline(); }},
        CharCase{"strike", R"({\strike X})", [](auto& f) { return f.fontStrikeOut(); }},
        CharCase{
            "superscript", R"({\super X})",
            [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        CharCase{"subscript", R"({\sub X}\nosupersub)",
                 [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        // Raised or lowered by half-points, at the text's own size: no superscript.
        CharCase{"raised", R"({\fs24\up8 X})",
                 [](auto& f) {
                     return f.verticalAlignment() == QTextCharFormat::AlignNormal &&
                            std::abs(f.baselineOffset() - 100.0 * 8 / 24) < 1e-9 &&
                            f.fontPointSize() == 12;
                 }},
        CharCase{"lowered", R"({\fs20\dn4 X})",
                 [](auto& f) { return std::abs(f.baselineOffset() + 20) < 1e-9; }},
        CharCase{"equation_subscript", R"({\*\mmath{\*\moMath{\msSub{\me{\mr a}}{\msub{\mr X}}}}})",
                 [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        CharCase{"font", R"({\f1 X})",
                 [](auto& f) { return f.fontFamilies().toStringList() == QStringList{"Arial"}; }},
        CharCase{"size", R"({\fs40 X})", [](auto& f) { return f.fontPointSize() == 20; }},
        // No size at all is no size Word could show: the text keeps the size it had.
        CharCase{"size_zero", R"({\fs28{\fs0 X}})",
                 [](auto& f) { return f.fontPointSize() == 14; }},
        CharCase{"colour", R"({\cf1 X})",
                 [](auto& f) { return f.foreground().color() == QColor(255, 0, 0); }},
        CharCase{"highlight", R"({\highlight3 X})",
                 [](auto& f) { return f.background().color() == QColor(255, 255, 0); }},
        CharCase{"plain_resets", R"({\b\i\plain X})",
                 [](auto& f) { return f.fontWeight() != QFont::Bold && !f.fontItalic(); }},
        CharCase{"hyperlink",
                 R"({\field{\*\fldinst HYPERLINK "http://example.com/a"}{\fldrslt {\ul X}}})",
                 [](auto& f) { return f.isAnchor() && f.anchorHref() == "http://example.com/a"; }},
        CharCase{"hyperlink_to_bookmark",
                 R"({\field{\*\fldinst HYPERLINK \\l "part2"}{\fldrslt X}})",
                 [](auto& f) { return f.isAnchor() && f.anchorHref() == "#part2"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharFormats, FontNamesInTheirCodePageAndUnicode) {
    const auto document =
        build(R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset204 \'d2\'e0\'e9\'ec;})"
              R"({\f1\fcharset128 MS \u26126?\u26397? x;}}\f0 A\f1 B})");
    EXPECT_EQ(charFormatAt(*document, "A").fontFamilies().toStringList(),
              QStringList{QString::fromUtf8("Тайм")});
    EXPECT_EQ(charFormatAt(*document, "B").fontFamilies().toStringList(),
              QStringList{QString::fromUtf8("MS 明朝 x")});
}

TEST(CharFormats, SymbolFontCharactersShowInATextFont) {
    // Word's bullets: Symbol's byte 0xB7, with or without its charset, and Wingdings' U+F0A7.
    const auto document =
        build(R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman;})"
              R"({\f1\fnil\fcharset2 Symbol;}{\f2\fnil Symbol;}{\f3\fnil\fcharset2 Wingdings;}})"
              R"({\f1 \'b7}A {\f2 \'b7}B {\f3 \u61607?}C})");
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("•A •B ▪C"));
    for (const char* next : {"A", "B", "C"}) {
        const int at = static_cast<int>(document->toPlainText().indexOf(QLatin1String(next))) - 1;
        QTextCursor cursor(document.get());
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        // The bullet font draws the bullets; the text font everything else.
        EXPECT_EQ(cursor.charFormat().fontFamilies().toStringList(),
                  (QStringList{bulletFontFamily(), "Times New Roman"}))
            << "before " << next;
    }
}

TEST(CharFormats, DefaultFontAndSize) {
    const auto document = build(doc("X"));
    const QTextCharFormat f = charFormatAt(*document, "X");
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(f.fontPointSize(), 12);
}

struct BlockCase {
    const char* name;
    const char* props;
    std::function<bool(const QTextBlockFormat&)> holds;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockFormats : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockFormats, Apply) {
    const auto document =
        build(doc(std::string(R"(\pard)") + GetParam().props + R"( X\par\pard Y\par)"));
    EXPECT_TRUE(GetParam().holds(blockFormatAt(*document, "X")));
    const QTextBlockFormat reset = blockFormatAt(*document, "Y");
    EXPECT_EQ(reset.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(reset.leftMargin(), 0);
    EXPECT_FALSE(reset.hasProperty(QTextFormat::BackgroundBrush));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BlockFormats,
    testing::Values(
        BlockCase{"right", R"(\qr)", [](auto& f) { return f.alignment() & Qt::AlignRight; }},
        BlockCase{"centre", R"(\qc)", [](auto& f) { return f.alignment() & Qt::AlignHCenter; }},
        BlockCase{"justify", R"(\qj)", [](auto& f) { return f.alignment() & Qt::AlignJustify; }},
        BlockCase{"indents", R"(\li720\ri360\fi-360)",
                  [](auto& f) {
                      return f.leftMargin() == 48 && f.rightMargin() == 24 && f.textIndent() == -24;
                  }},
        BlockCase{"spacing", R"(\sb240\sa120)",
                  [](auto& f) { return f.topMargin() == 16 && f.bottomMargin() == 8; }},
        BlockCase{"shading", R"(\cbpat3)",
                  [](auto& f) { return f.background().color() == QColor(255, 255, 0); }},
        BlockCase{"shading_percent", R"(\shading2500\cfpat1)",
                  [](auto& f) { return f.background().color().rgb() == qRgb(255, 191, 191); }},
        BlockCase{"line_multiple", R"(\sl360\slmult1)",
                  [](auto& f) {
                      return f.lineHeightType() == QTextBlockFormat::ProportionalHeight &&
                             f.lineHeight() == 150;
                  }},
        BlockCase{"line_exact", R"(\sl-300\slmult0)",
                  [](auto& f) {
                      return f.lineHeightType() == QTextBlockFormat::FixedHeight &&
                             f.lineHeight() == 20;
                  }},
        BlockCase{"line_at_least", R"(\sl300\slmult0)",
                  [](auto& f) {
                      return f.lineHeightType() == QTextBlockFormat::MinimumHeight &&
                             f.lineHeight() == 20;
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Styles, AppliedWithTheirBasedOnChain) {
    const auto document = build(std::string(R"({\rtf1\ansi)") + kTables +
                                R"({\stylesheet{\s0 Normal;}{\s1\sbasedon0\b\fs32 Heading;})"
                                R"({\s2\sbasedon1\qc\i Title;}{\*\cs10\additive\ul Link;}})"
                                R"(\pard\plain\s2 X\par\pard\plain Y {\cs10 Z}\par})");
    const QTextCharFormat x = charFormatAt(*document, "X");
    EXPECT_EQ(x.fontWeight(), QFont::Bold);
    EXPECT_TRUE(x.fontItalic());
    EXPECT_EQ(x.fontPointSize(), 16);
    EXPECT_TRUE(blockFormatAt(*document, "X").alignment() & Qt::AlignHCenter);
    EXPECT_NE(charFormatAt(*document, "Y").fontWeight(), QFont::Bold);
    EXPECT_TRUE(charFormatAt(*document, "Z").fontUnderline());
}

TEST(Styles, LoopsAreCut) {
    const auto document =
        build(std::string(R"({\rtf1\ansi)") +
              R"({\stylesheet{\s1\sbasedon2\b A;}{\s2\sbasedon1\i B;}{\s3\sbasedon3\ul C;}})"
              R"(\pard\plain\s1 X\par\pard\plain\s3 Y\par})");
    EXPECT_EQ(charFormatAt(*document, "X").fontWeight(), QFont::Bold);
    EXPECT_TRUE(charFormatAt(*document, "X").fontItalic());
    EXPECT_TRUE(charFormatAt(*document, "Y").fontUnderline());
}

// The space Qt's layout leaves between the last line of `above` and the first of `below`.
double gapBetween(QTextDocument& document, const QString& above, const QString& below) {
    document.setTextWidth(600);
    (void)document.documentLayout()->documentSize();
    const auto lineTop = [&](const QString& word, bool last) {
        const QTextBlock block = document.find(word).block();
        const QTextLayout* layout = block.layout();
        const QTextLine line = layout->lineAt(last ? layout->lineCount() - 1 : 0);
        return layout->position().y() + line.y() + (last ? line.height() : 0);
    };
    return lineTop(below, false) - lineTop(above, true);
}

struct SpacingCase {
    const char* name;
    const char* rtf; // paragraphs A and B, in that order
    double gap;      // pixels between them
};

void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << c.name;
}

class Spacing : public testing::TestWithParam<SpacingCase> {};

TEST_P(Spacing, BetweenTwoParagraphs) {
    const auto document = build(doc(GetParam().rtf));
    EXPECT_NEAR(gapBetween(*document, "A", "B"), GetParam().gap, 0.1); // Qt rounds to 1/64 px
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Spacing,
    testing::Values(
        // Word adds the space after one paragraph to the space before the next.
        SpacingCase{"after_and_before_add_up", R"(\pard\sa300 A\par\pard\sb150 B\par)", 30},
        SpacingCase{"contextual_same_style",
                    R"(\pard\s1\sa300\contextualspace A\par\pard\s1\sb150\contextualspace B\par)",
                    0},
        SpacingCase{"contextual_other_style",
                    R"(\pard\s1\sa300\contextualspace A\par\pard\s2\sb150\contextualspace B\par)",
                    30},
        // Only the paragraph that asks for it loses its own space.
        SpacingCase{"contextual_on_the_first_only",
                    R"(\pard\s1\sa300\contextualspace A\par\pard\s1\sb150 B\par)", 10},
        SpacingCase{"auto_space", R"(\pard\sa300\saauto1 A\par\pard\sb150\sbauto1 B\par)",
                    280.0 * 2 / 15},
        // A hidden paragraph mark joins its paragraph to the next; hidden paragraphs take no
        // line at all.
        SpacingCase{"hidden_paragraph_takes_no_line",
                    R"(\pard A\par{\v\pard hidden\par}{\v\pard\par}\pard B\par)", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty paragraph takes a line after a table or a bordered paragraph as after any other
// paragraph, with its own space before.
TEST(Spacing, EmptyParagraphAfterATableTakesItsLine) {
    const std::string empty = R"(\pard\sb120\par)", next = R"(\pard B\par)";
    // What the empty paragraph adds between A and B.
    const auto added = [&](const std::string& before) {
        const auto with = build(doc(before + empty + next));
        const auto without = build(doc(before + next));
        EXPECT_EQ(with->toPlainText().count(u'\n'), without->toPlainText().count(u'\n') + 1);
        return gapBetween(*with, "A", "B") - gapBetween(*without, "A", "B");
    };
    const double line = added(R"(\pard A\par)");
    EXPECT_GT(line, 16);
    for (const std::string before :
         {R"(\trowd\cellx1000\pard\intbl A\cell\row)", R"(\pard\box\brdrs A\par)"})
        EXPECT_NEAR(added(before), line, 0.5) << before;
}

TEST(Spacing, HiddenParagraphMarkJoinsTheNextParagraph) {
    EXPECT_EQ(textOf(doc(R"(\pard A {\v\par}B\par\pard C\par)")).trimmed(), "A B\nC");
}

// The format of the n-th tab character of the document.
QTextCharFormat tabFormat(const QTextDocument& document, int n) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    for (int i = 0; i <= n; ++i)
        cursor = document.find(QStringLiteral("\t"), cursor);
    return cursor.charFormat();
}

// Leaders of tabs that Qt's own tab stops place: the tab carries the leader as its underline,
// and a tab before a stop without a leader stays plain, as does the text.
TEST(Tabs, LeadersFollowTheirStops) {
    const struct {
        const char* leader;
        QTextCharFormat::UnderlineStyle style;
    } cases[] = {{R"(\tldot)", QTextCharFormat::DotLine},
                 {R"(\tlmdot)", QTextCharFormat::DotLine},
                 {R"(\tlhyph)", QTextCharFormat::DashUnderline},
                 {R"(\tlul)", QTextCharFormat::SingleUnderline},
                 {R"(\tlth)", QTextCharFormat::SingleUnderline},
                 {R"(\tleq)", QTextCharFormat::SingleUnderline}};
    for (const auto& c : cases) {
        const auto document = build(
            doc(std::string(R"(\pard\tx1000)") + c.leader + R"(\tx5000 No\tab Item\tab Page\par)"));
        EXPECT_EQ(tabFormat(*document, 0).underlineStyle(), QTextCharFormat::NoUnderline);
        EXPECT_EQ(tabFormat(*document, 1).underlineStyle(), c.style) << c.leader;
        EXPECT_FALSE(charFormatAt(*document, "Page").fontUnderline());
    }
}

// Where the last character of `word` ends on its line, and how many lines its paragraph takes.
std::pair<double, int> endOf(QTextDocument& document, const QString& word, double width) {
    document.setTextWidth(width);
    (void)document.documentLayout()->documentSize();
    const QTextCursor found = document.find(word);
    const QTextBlock block = found.block();
    const QTextLine line = block.layout()->lineForTextPosition(found.position() - block.position());
    return {line.cursorToX(found.position() - block.position()), block.layout()->lineCount()};
}

// A signature line: the name at a right stop near the page's right margin stays on the line,
// at the stop when the viewer is wider than the page and at the right edge when it is not.
TEST(Tabs, RightStopsKeepTheLineWhole) {
    const auto document = build(doc(R"(\pard\tqr\tldot\tx9000 Director\tab I. I. Ivanov\par)"));
    const auto [wide, wideLines] = endOf(*document, "Ivanov", 900);
    EXPECT_EQ(wideLines, 1);
    EXPECT_NEAR(wide, 600, 3); // 9000 twips
    const auto [narrow, narrowLines] = endOf(*document, "Ivanov", 400);
    EXPECT_EQ(narrowLines, 1);
    EXPECT_NEAR(narrow, 400 - 2 * document->documentMargin(), 4);
    // The tab stays a tab in the document's text, which is what a copy of it carries.
    EXPECT_TRUE(document->toPlainText().startsWith("Director\t"));
    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    EXPECT_TRUE(QTextDocumentFragment(all).toPlainText().startsWith("Director\t"));
}

// Where `word` starts on its line, laid out wider than any stop.
double startOf(QTextDocument& document, const QString& word) {
    document.setTextWidth(2000);
    (void)document.documentLayout()->documentSize();
    const QTextCursor found = document.find(word);
    const QTextBlock block = found.block();
    const int at = found.selectionStart() - block.position();
    return block.layout()->lineForTextPosition(at).cursorToX(at);
}

// Tabs past a paragraph's own stops go to the next multiple of the document's \deftab, 720
// twips when it has none.
TEST(Tabs, DefaultStopsEveryDeftab) {
    const struct {
        const char* rtf;
        double x; // where Z starts, pixels
    } cases[] = {
        {R"(\pard a\tab Z\par)", 48},
        {R"(\deftab708\pard a\tab Z\par)", 47.2},
        {R"(\deftab1134\pard a\tab b\tab Z\par)", 151.2},
        // The paragraph's own stop at 20 px, then the next default stop past "b".
        {R"(\deftab708\pard\tx300 a\tab b\tab Z\par)", 47.2},
    };
    for (const auto& c : cases) {
        const auto document = build(doc(c.rtf));
        EXPECT_NEAR(startOf(*document, "Z"), c.x, 0.6) << c.rtf;
    }
}

// Building makes no layout, which would lay every block out as it is inserted; the layout made
// when the viewer first asks for one draws the right tabs all the same.
TEST(Tabs, BuildingLaysNothingOut) {
    const auto document = build(doc(R"(\pard\tqr\tldot\tx9000 Director\tab I. I. Ivanov\par)"
                                    R"(\trowd\cellx2000\pard\intbl\tqr\tx1500 a\tab b\cell\row)"
                                    R"(\pard\tqr\tx9000 Chief\tab P. Petrov\par)"));
    EXPECT_EQ(document->findChild<QAbstractTextDocumentLayout*>(), nullptr);
    const auto [end, lines] = endOf(*document, "Petrov", 900);
    EXPECT_EQ(lines, 1);
    EXPECT_NEAR(end, 600, 3);
}

} // namespace
} // namespace karnowex::rtf::test
