// What text the viewer shows: code pages, escapes, special characters, skipped destinations,
// fields, lists and footnotes. Each row is a few lines of RTF and the document's plain text.
#include "RtfTestSupport.h"

#include "rtf/build/PlainText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace karnowex::rtf::test {
namespace {

struct TextCase {
    const char* name;
    const char* rtf;
    const char* text; // UTF-8
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderText : public testing::TestWithParam<TextCase> {};

TEST_P(ReaderText, ShowsText) {
    EXPECT_EQ(textOf(GetParam().rtf), QString::fromUtf8(GetParam().text));
    // The plain-text builder, fed by the same reader, gives the same text without a document.
    const std::string_view rtf = GetParam().rtf;
    EXPECT_EQ(toPlainText(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size()))),
              QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderText,
    testing::Values(
        TextCase{"paragraphs", R"({\rtf1 one\par two\par})", "one\ntwo"},
        TextCase{"text_after_last_par", R"({\rtf1 one\par two})", "one\ntwo"},
        TextCase{"ansicpg_1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", "Привет"},
        TextCase{"font_charset_wins",
                 R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 A;}{\f1\fcharset0 B;}}
\f0 \'e0\f1 \'e0\f2 \'e0})",
                 "аàа"},
        TextCase{"font_cpg", R"({\rtf1\ansi{\fonttbl{\f0\cpg1253 G;}}\f0 \'e1})", "α"},
        TextCase{
            "charset_greek_and_east_european",
            R"({\rtf1\ansi{\fonttbl{\f0\fcharset161 G;}{\f1\fcharset238 E;}}\f0 \'e1\f1 \'b9})",
            "αą"},
        TextCase{"shift_jis", R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 J;}}\f0 \'82\'a0})", "あ"},
        TextCase{"unicode_with_fallback", R"({\rtf1 \u1055?\u1088\'f0x})", "Прx"},
        TextCase{"uc0", R"({\rtf1 \uc0\u1055 x})", "Пx"},
        TextCase{"uc2_scoped", R"({\rtf1 {\uc2\u1055 ab}\u1088 ab})", "Прb"},
        TextCase{"negative_unicode", R"({\rtf1 \u-4064 ?x})", "\xef\x80\xa0x"},
        TextCase{"surrogate_pair", R"({\rtf1 \u55357 \u56835 ?x})", "😃x"},
        TextCase{"surrogate_pair_negative", R"({\rtf1\uc1 \u-10179 ?\u-8701 ?x})", "😃x"},
        TextCase{"lone_surrogates",
                 R"({\rtf1 a\u55357 ?b\u56835 ?c\u55357 ?\u55357 ?\u56835 ?{\u55357 ?}\u55357 ?)",
                 "a\xef\xbf\xbd"
                 "b\xef\xbf\xbd"
                 "c\xef\xbf\xbd😃\xef\xbf\xbd\xef\xbf\xbd"},
        TextCase{"symbol_font", R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}\f1 \'b7 \'61})", "• α"},
        TextCase{"symbol_font_by_name", R"({\rtf1{\fonttbl{\f1 Symbol;}}\f1 \'b7})", "•"},
        TextCase{"wingdings_bullets",
                 R"({\rtf1{\fonttbl{\f1\fcharset2 Wingdings;}}\f1 \'a7\'d8\u-3929 ?})", "▪➢▪"},
        TextCase{"symbol_private_use", R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}\f1\u-3913 ?})",
                 "•"},
        TextCase{"special_characters",
                 R"({\rtf1 a\emdash b\endash c\bullet d\lquote e\rquote f\ldblquote g\rdblquote})",
                 "a—b–c•d‘e’f“g”"},
        TextCase{"tab_line_nbsp", R"({\rtf1 a\tab b\line c\~d})", "a\tb\nc d"},
        TextCase{"hyphens", R"({\rtf1 a\_b\-c})",
                 "a‑b\xc2\xad"
                 "c"},
        TextCase{"escaped_braces", R"({\rtf1 \{a\}\\})", "{a}\\"},
        TextCase{"hidden_text", R"({\rtf1 a{\v secret}b\v c\v0 d})", "abd"},
        TextCase{"info_and_headers_skipped",
                 R"({\rtf1{\info{\title T}{\author A}}{\header H}{\footerr F}body})", "body"},
        TextCase{
            "unknown_ignorable_skipped",
            R"({\rtf1 a{\*\themedata 0102}{\*\colorschememapping x}{\*\datastore y}{\*\latentstyles z}{\*\unknownthing {nested} w}b})",
            "ab"},
        TextCase{"unknown_plain_group_shown", R"({\rtf1 a{\unknownword b}c})", "abc"},
        TextCase{"bookmark_names_skipped", R"({\rtf1 a{\*\bkmkstart x}b{\*\bkmkend x}c})", "abc"},
        TextCase{"revision_table_skipped", R"({\rtf1{\*\revtbl{Unknown;}{Bob;}}a})", "a"},
        TextCase{
            "font_and_colour_tables_not_text",
            R"({\rtf1{\fonttbl{\f0\froman{\*\panose 0}Times{\*\falt T};}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}}x})",
            "x"},
        TextCase{"field_result_shown", R"({\rtf1 a{\field{\*\fldinst { PAGE }}{\fldrslt {7}}}b})",
                 "a7b"},
        TextCase{"list_labels_from_the_list_table",
                 R"({\rtf1{\fonttbl{\f0 Times;}{\f3\fcharset2 Symbol;}})"
                 R"({\*\listtable{\list{\listlevel\levelnfc0\levelstartat3{\leveltext\'02\'00.;}})"
                 R"({\listlevel\levelnfc4{\leveltext\'03\'00.\'01;}}\listid7})"
                 R"({\list{\listlevel\levelnfc23{\leveltext\'01\'b7;}\f3}\listid8}})"
                 R"({\*\listoverridetable{\listoverride\listid7\ls1}{\listoverride\listid8\ls2}})"
                 R"(\pard\ls1 one\par\pard\ls1 two\par\pard\ls1\ilvl1 sub\par)"
                 R"(\pard\ls1 {\listtext 9.\tab}written\par\pard\ls2 dot\par})",
                 "3.\tone\n4.\ttwo\n4.a\tsub\n9.\twritten\n•\tdot"},
        TextCase{"listtext_shown",
                 R"({\rtf1{\listtext 1.\tab}First\par{\pntext\f0 \'b7\tab}Second\par})",
                 "1.\tFirst\n·\tSecond"},
        TextCase{"legacy_numbering_definition_skipped", R"({\rtf1{\*\pn\pnlvlblt{\pntxtb x}}a})",
                 "a"},
        TextCase{
            "footnote_at_end",
            R"({\rtf1 Text{\super\chftn}{\footnote\pard{\super\chftn} Note one.}more\par end\par})",
            "Text1more\nend\n\n1 Note one."},
        TextCase{"page_break_keeps_text", R"({\rtf1 one\page two})", "one\n\ntwo"},
        // Only a paragraph mark that is hidden joins its text to the next paragraph.
        TextCase{"hidden_at_the_end_keeps_the_text", R"({\rtf1 visible\v})", "visible"},
        TextCase{"hidden_before_a_page_break_keeps_the_text", R"({\rtf1 one\v\page two})", "one\n"},
        TextCase{
            "fallbacks_beside_their_originals_skipped",
            R"({\rtf1 a{\*\shppict{\pict\emfblip 00}}{\nonshppict{\pict\wmetafile8 00}}{\nonesttables fallback}b})",
            "a\xef\xbf\xbc"
            "b"},
        // An equation without a picture of it shows its text; its parts' properties do not.
        TextCase{"equation_runs_limits_and_body",
                 R"({\rtf1 S: {\*\mmath{\*\moMathPara{\*\moMath{\mnary{\mnaryPr{\mchr \u8721?})"
                 R"({\mlimLoc undOvr}}{\msub{\mr i=1}}{\msup{\mr n}}{\me{\mr x}}}{\mr +}{\mf)"
                 R"({\mfPr{\mctrlPr}{\mtype skw}}{\mnum{\mr a}}{\mden{\mr b}}}{\mrad{\mradPr)"
                 R"({\mdegHide 1}}{\mdeg}{\me{\mr 2}}}}}} end.})",
                 "S: \xe2\x88\x91i=1nx+a/b\xe2\x88\x9a"
                 "2 end."},
        // Word's n-ary operator is an integral where it names none.
        TextCase{"equation_nary_without_its_character_is_an_integral",
                 R"({\rtf1 {\*\mmath{\*\moMath{\mnary{\mnaryPr{\mlimLoc subSup}})"
                 R"({\msub{\mr 0}}{\msup{\mr 1}}{\me{\mr x}}}{\mnary{\mnaryPr{\mchr \u8719?}})"
                 R"({\msub}{\msup}{\me{\mr y}}}}}})",
                 "\xe2\x88\xab"
                 "01x\xe2\x88\x8fy"},
        TextCase{"upr_reads_unicode_copy", R"({\rtf1 {\upr{ansi}{\*\ud{uni}}}})", "uni"},
        TextCase{"binary_in_unknown_group", R"({\rtf1 a{\*\x \bin3 }}}}b})", "ab"},
        TextCase{"trailing_after_document_ignored", R"({\rtf1 a}garbage)", "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// A footnote's reference in the text and the note's own number at the end are anchors that
// name each other, so that the viewer can go from one to the other.
TEST(Footnotes, ReferenceAndNoteNameEachOther) {
    const auto document = build(R"({\rtf1 A{\super\chftn}{\footnote\pard{\super\chftn} One.}b)"
                                R"( B{\super\chftn}{\footnote\pard{\super\chftn} Two.}\par})");
    std::vector<QTextCharFormat> marks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                marks.push_back(it.fragment().charFormat());
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].anchorNames(), QStringList{"footnote-ref-1"});
    EXPECT_EQ(marks[0].anchorHref(), "#footnote-1");
    EXPECT_EQ(marks[1].anchorNames(), QStringList{"footnote-ref-2"});
    EXPECT_EQ(marks[2].anchorNames(), QStringList{"footnote-1"});
    EXPECT_EQ(marks[2].anchorHref(), "#footnote-ref-1");
    EXPECT_EQ(marks[3].anchorHref(), "#footnote-ref-2");
    EXPECT_EQ(marks[0].verticalAlignment(), QTextCharFormat::AlignSuperScript);
}

} // namespace
} // namespace karnowex::rtf::test
