// Text that other writers and older Words put where a simple reader loses it: DOS and Macintosh
// code pages, text boxes and their fallbacks, frames, fields saved without a result, list
// overrides, unmarked destinations. Each row is a few lines of RTF and the document's plain text.
#include "RtfTestSupport.h"

#include "rtf/build/PlainText.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

namespace karnowex::rtf::test {
namespace {

struct KeptCase {
    const char* name;
    const char* rtf;
    const char* text; // UTF-8
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderKeepsText : public testing::TestWithParam<KeptCase> {};

TEST_P(ReaderKeepsText, ShowsText) {
    EXPECT_EQ(textOf(GetParam().rtf), QString::fromUtf8(GetParam().text));
    const std::string_view rtf = GetParam().rtf;
    EXPECT_EQ(toPlainText(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size()))),
              QString::fromUtf8(GetParam().text));
}

// Two minimal list definitions: list 7 numbers "1.", list 8 is the same list written out again.
#define KARNOWEX_LIST_TABLE                                                                        \
    R"({\*\listtable{\list{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}}\listid7}})"

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderKeepsText,
    testing::Values(
        // Code pages.
        KeptCase{"dos_437", R"({\rtf1\pc \'80\'a4\'c9\'cd\'bb})", "Çñ╔═╗"},
        KeptCase{"dos_850", R"({\rtf1\pca{\fonttbl{\f0 Courier;}}\f0 \'d5\'80})", "ıÇ"},
        KeptCase{"mac_roman", R"({\rtf1\mac \'8e\'d0\'d2\'d3})", "é–“”"},
        KeptCase{"mac_cyrillic_by_ansicpg",
                 R"({\rtf1\ansi\ansicpg10007 \'8f\'f0\'e8\'e2\'e5\'f2 \'df})", "Привет я"},
        KeptCase{"mac_charsets",
                 R"({\rtf1\ansi{\fonttbl{\f0\fcharset89 R;}{\f1\fcharset88 E;}{\f2\fcharset85 G;})"
                 R"({\f3\fcharset83 H;}{\f4\fcharset84 A;}{\f5\fcharset77 M;}})"
                 R"(\f0 \'e0\f1 \'88\f2 \'e1\f3 \'e0\f4 \'c7\f5 \'a5})",
                 "аąαאا•"},
        KeptCase{"mac_central_european_by_cpg", R"({\rtf1{\fonttbl{\f0\cpg10029 E;}}\f0 \'88\'a2})",
                 "ąĘ"},
        KeptCase{"mac_japanese", R"({\rtf1\ansi{\fonttbl{\f0\fcharset78 J;}}\f0 \'82\'a0})", "あ"},
        KeptCase{"dos_charsets",
                 R"({\rtf1\ansi{\fonttbl{\f0\fcharset254 PC;}{\f1\fcharset255 Terminal;}})"
                 R"(\f0 \'c9\'cd\f1 \'8f\'e0})",
                 "╔═Пр"},
        KeptCase{
            "symbol_declared_western",
            R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset0 Symbol;}}\f1 \'b7\'61\u-3913 ?\f0 a})",
            "•α•a"},
        // Text boxes, drawing objects and fallbacks: shown once, before their anchor paragraph.
        KeptCase{
            "text_box_once",
            R"({\rtf1 Before {\shp{\*\shpinst\shpleft0{\sp{\sn shapeType}{\sv 202}}{\sp{\sn fLine}{\sv 0}})"
            R"({\shptxt \pard Boxed \b text\par}}{\shprslt{\*\do\dobxcolumn\dptxbx)"
            R"({\dptxbxtext\pard Boxed text\par}}}}after.\par})",
            "Boxed text\nBefore after."},
        KeptCase{"text_box_without_paragraph_mark", R"({\rtf1 a{\shp{\*\shpinst{\shptxt Box}}}b})",
                 "Box\nab"},
        KeptCase{"group_shape_text_once",
                 R"({\rtf1 a{\shpgrp{\*\shpinst{\shp{\*\shpinst{\shptxt One\par}}})"
                 R"({\shp{\*\shpinst{\shptxt Two\par}}}}{\shprslt{\*\do\dptxbx{\dptxbxtext)"
                 R"( One\par}}}}b})",
                 "One\nTwo\nab"},
        KeptCase{"shape_result_when_the_shape_shows_nothing",
                 R"({\rtf1 a{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 1}}}{\shprslt old}}b})",
                 "aoldb"},
        KeptCase{"shape_picture_once",
                 R"({\rtf1 a{\shp{\*\shpinst{\sp{\sn pib}{\sv {\pict\emfblip 00}}}})"
                 R"({\shprslt{\pict\wmetafile8 00}}}b})",
                 "a\xef\xbf\xbc"
                 "b"},
        // A picture shape's text box that holds the same picture again, as an object's result.
        KeptCase{"picture_shape_with_its_picture_in_its_text_box",
                 R"({\rtf1 a{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 75}})"
                 R"({\sp{\sn pib}{\sv {\pict\emfblip 0102}}}{\shptxt\pard{\object\objemb)"
                 R"({\*\objdata 00}{\result{\pict\emfblip 0102}}}\par}}}b})",
                 "\na\xef\xbf\xbc"
                 "b"},
        // The same drawing again as the object's result, its header written anew (its size
        // and longest record differ); a different drawing there is shown.
        KeptCase{"picture_shape_with_its_drawing_under_another_header_in_its_text_box",
                 R"({\rtf1 a{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 75}})"
                 R"({\sp{\sn pib}{\sv {\pict\wmetafile8 0100090000030c000000000003000000000003)"
                 R"(0000000000}}}{\shptxt\pard{\object\objemb{\*\objdata 00}{\result{\pict)"
                 R"(\wmetafile8 0100090000030d0000000000050000000000030000000000}}}\par}}}b})",
                 "\na\xef\xbf\xbc"
                 "b"},
        KeptCase{"picture_shape_with_another_drawing_in_its_text_box",
                 R"({\rtf1 a{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 75}})"
                 R"({\sp{\sn pib}{\sv {\pict\wmetafile8 0100090000030c000000000003000000000003)"
                 R"(0000000000}}}{\shptxt\pard{\object\objemb{\*\objdata 00}{\result{\pict)"
                 R"(\wmetafile8 0100090000030c0000000000030000000000030000000100}}}\par}}}b})",
                 "\xef\xbf\xbc\na\xef\xbf\xbc"
                 "b"},
        // The same with the picture in the box as \shppict, its older form after it.
        KeptCase{"picture_shape_with_its_picture_and_its_fallback_in_its_text_box",
                 R"({\rtf1 a{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 75}})"
                 R"({\sp{\sn pib}{\sv {\pict\emfblip 0102}}}{\shptxt\pard{\*\shppict)"
                 R"({\pict\emfblip 0102}}{\nonshppict{\pict\wmetafile8 0304}}\par}}}b})",
                 "\na\xef\xbf\xbc"
                 "b"},
        KeptCase{
            "drawing_object_text",
            R"({\rtf1 a{\*\do\dobxcolumn\dobypara\dpx0\dptxbx\dplinehollow{\dptxbxtext\pard Old box\par}}b})",
            "Old box\nab"},
        KeptCase{"nonshppict_alone_shown", R"({\rtf1 a{\nonshppict{\pict\wmetafile8 00}}b})",
                 "a\xef\xbf\xbc"
                 "b"},
        KeptCase{"text_box_in_hidden_text_ends_its_paragraph",
                 R"({\rtf1 a{\v{\shp{\*\shpinst{\shptxt\v0 Box}}}}b})", "Box\nab"},
        KeptCase{"cut_short_inside_text_box", R"({\rtf1 a{\shp{\*\shpinst{\shptxt Box)", "Box\na"},
        KeptCase{"positioned_frame",
                 R"({\rtf1\pard\pvpara\phmrg\posx1440\posy-720\absw2880\absh-720\dxfrtext180)"
                 R"(\dfrmtxtx180\dfrmtxty0\wraparound Framed\par\pard Body\par})",
                 "Framed\nBody"},
        // Fields that Word saves with no result, and page numbers.
        KeptCase{"page_number", R"({\rtf1 Page \chpgn\par\page Page \chpgn})", "Page 1\n\nPage 2"},
        KeptCase{"equation_without_result",
                 R"({\rtf1 x{\field{\*\fldinst { EQ \\f(1,2)}}{\fldrslt }}y)"
                 R"({\field{\*\fldinst EQ \\r(2)}}z})",
                 "x1/2y√2z"},
        KeptCase{"equation_result_shown_once",
                 R"({\rtf1 x{\field{\*\fldinst EQ \\f(1,2)}{\fldrslt \u189?}}y})", "x½y"},
        KeptCase{"symbol_fields",
                 R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset2 Symbol;}}\f0 a)"
                 R"({\field{\*\fldinst SYMBOL 183 \\f "Symbol" \\s 10}{\fldrslt }}b)"
                 R"({\field{\*\fldinst SYMBOL 216 \\f "Wingdings"}{\fldrslt }}c)"
                 R"({\field{\*\fldinst SYMBOL 169}}d{\field{\*\fldinst SYMBOL 8364 \\u}}e)"
                 R"({\field{\*\fldinst SYMBOL 61623 \\f "Symbol"}}f})",
                 "a•b➢c©d€e•f"},
        KeptCase{"symbol_field_result_shown_once",
                 R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset2 Symbol;}}\f0 a)"
                 R"({\field{\*\fldinst SYMBOL 183 \\f "Symbol"}{\fldrslt {\f1 \'b7}}}b})",
                 "a•b"},
        // Destinations written without \*.
        KeptCase{"known_destinations_without_star",
                 R"({\rtf1{\generator Writer 10.0.19041}{\xmlnstbl {\xmlns1 http://x}})"
                 R"({\bkmkstart mark}Text{\bkmkend mark}{\themedata 0102})"
                 R"({\latentstyles\lsdstimax376 {\lsdlockedexcept Normal;}}{\*\panose 0202}.})",
                 "Text."},
        // List overrides.
        KeptCase{
            "list_override_start_and_level",
            R"({\rtf1{\fonttbl{\f0 Times;}{\f3\fcharset2 Symbol;}})" KARNOWEX_LIST_TABLE
            R"({\*\listoverridetable{\listoverride\listid7\listoverridecount1{\lfolevel)"
            R"(\listoverridestartat\levelstartat5}\ls1}{\listoverride\listid7\listoverridecount1)"
            R"({\lfolevel\listoverrideformat{\listlevel\levelnfc23{\leveltext\'01\'b7;}\f3}}\ls2})"
            R"({\listoverride\listid7\ls3}})"
            R"(\pard\ls1 five\par\pard\ls1 six\par\pard\ls2 dot\par\pard\ls3 one\par})",
            "5.\tfive\n6.\tsix\n•\tdot\n1.\tone"},
        // Labels whose length, number and end are \u characters, as some writers save them.
        KeptCase{
            "list_labels_in_unicode_escapes",
            R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0\levelstartat1)"
            R"({\leveltext\u2 ?\u0 ?.\u59 ?}}{\listlevel\levelnfc23{\leveltext\u1 ?\u8226 ?;}})"
            R"(\listid7}}{\*\listoverridetable{\listoverride\listid7\ls1}})"
            R"(\pard\ls1 one\par\pard\ls1\ilvl1 dot\par\pard\ls1 two\par})",
            "1.\tone\n•\tdot\n2.\ttwo"},
        KeptCase{"text_box_in_list_item",
                 R"({\rtf1)" KARNOWEX_LIST_TABLE
                 R"({\*\listoverridetable{\listoverride\listid7\ls1}}{\listtext 1.\tab}\pard\ls1)"
                 R"( Item{\shp{\*\shpinst{\shptxt\pard Box\par}}} end\par\pard\ls1 next\par})",
                 "Box\n1.\tItem end\n2.\tnext"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderKeepsText, TextBoxStaysInItsTableCell) {
    const auto document =
        build(R"({\rtf1\trowd\cellx2000\cellx4000\pard\intbl A{\shp{\*\shpinst)"
              R"({\shptxt\pard Box\par}}}\cell\pard\intbl B\cell\row\pard after\par})");
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0]->columns(), 2);
    const QTextTableCell first = tables[0]->cellAt(0, 0);
    QTextCursor cursor = first.firstCursorPosition();
    cursor.setPosition(first.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    EXPECT_EQ(cursor.selectedText(), QStringLiteral("Box\u2029A"));
    EXPECT_TRUE(document->toPlainText().endsWith(QStringLiteral("B\nafter")));
}

// Hostile nesting of what this file keeps degrades the output, never the process; the suite's
// time limit is the check for hangs.
TEST(ReaderKeepsText, HostileBoxesAndFormulasEndQuickly) {
    const auto repeat = [](std::string_view piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const std::string cases[] = {
        // Text boxes inside text boxes, never closed.
        "{\\rtf1 a" + repeat("{\\shp{\\*\\shpinst{\\shptxt x\\par ", 20000) + " tail",
        // Shapes by the thousand, each with its fallback.
        "{\\rtf1 " + repeat("{\\shp{\\*\\shpinst{\\shptxt b}}{\\shprslt b}}", 20000) + " tail}",
        // A formula nested far beyond any real one, and a field per character.
        "{\\rtf1 {\\field{\\*\\fldinst EQ " + repeat("\\\\f(", 50000) + "}} tail}",
        "{\\rtf1 " + repeat("{\\field{\\*\\fldinst SYMBOL 183 \\\\f Symbol}}", 20000) + " tail}",
        // List overrides with more levels than a list has.
        "{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid1" +
            repeat("{\\lfolevel\\levelstartat5{\\listlevel\\levelnfc0}}", 5000) + "\\ls1}} tail}",
        // An override begun, or filed, inside one of its own levels.
        "{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid1{\\lfolevel{\\listlevel"
        "{\\listoverride\\listid2\\ls2}\\ls3{\\leveltext\\'01x;}}}\\ls1}} tail}",
    };
    for (const std::string& rtf : cases) {
        const auto document = build(rtf);
        EXPECT_TRUE(document->toPlainText().contains(QLatin1String("tail")));
    }
}

TEST(ReaderKeepsStyles, StyleWithoutNumberIsNormal) {
    // Word writes its Normal style as the style sheet's first entry without \s0.
    const auto document = build(R"({\rtf1{\stylesheet{\fs40\b Normal;}{\s1\fs20 Small;}})"
                                R"(\pard\s1 small\par\pard\plain\s0 big\par})");
    EXPECT_EQ(charFormatAt(*document, QStringLiteral("small")).fontPointSize(), 10);
    EXPECT_EQ(charFormatAt(*document, QStringLiteral("big")).fontPointSize(), 20);
    EXPECT_EQ(charFormatAt(*document, QStringLiteral("big")).fontWeight(), QFont::Bold);
}

TEST(ReaderKeepsText, SymbolFieldTakesItsSize) {
    const auto document =
        build(R"({\rtf1{\fonttbl{\f0 Times;}{\f1\fcharset2 Symbol;}}\f0\fs24 a)"
              R"({\field{\*\fldinst SYMBOL 183 \\f "Symbol" \\s 16}{\fldrslt }}b})");
    EXPECT_EQ(charFormatAt(*document, QStringLiteral("•")).fontPointSize(), 16);
    EXPECT_EQ(charFormatAt(*document, QStringLiteral("b")).fontPointSize(), 12);
}

} // namespace
} // namespace karnowex::rtf::test
