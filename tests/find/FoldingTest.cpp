/*
 * Checks text search in two stages: text and query are folded to a common form, then findAll
 * returns match starts as positions in the folded text. The table-driven tests map those positions
 * back through FoldedText::origin and compare the slices of original text, so a wrong mapping
 * fails just as a missed match does. One table covers plain searches, the other the match-case and
 * whole-word options. The closing tests cover text folded in pieces and a very long query.
 */
#include "find/Folding.h"
#include "find/Matcher.h"

#include <QString>
#include <gtest/gtest.h>

using namespace karnowex::find;

namespace {

struct MatchCase {
    // Becomes part of the test's name, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    const char* text;               // UTF-8
    const char* query;              // UTF-8
    std::vector<const char*> found; // the original text of each match, in order
};

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, FindsWhatAReaderMeans) {
    const QString text = QString::fromUtf8(GetParam().text);
    const FoldedText folded = fold(text);
    const QString query = foldQuery(QString::fromUtf8(GetParam().query));
    std::vector<QString> found;
    for (const qint32 start : findAll(folded.text, query)) {
        const qint32 from = folded.origin[static_cast<size_t>(start)];
        // The end comes from the origin of the last matched character plus one, which keeps
        // skipped characters inside the match. For "бухгалтер" with two soft hyphens, start 0 and
        // 9 query characters give folded index 8, origin 10 and end 11: all 11 original
        // characters.
        const qint32 to = folded.origin[static_cast<size_t>(start + query.size() - 1)] + 1;
        found.push_back(text.mid(from, to - from));
    }
    std::vector<QString> expected;
    for (const char* match : GetParam().found)
        expected.push_back(QString::fromUtf8(match));
    EXPECT_EQ(found, expected);
}

// Two rows pin down less obvious results. "аа" in "аааа" is found at 0 and 2 but not at 1, as the
// search resumes after a whole match. A single space in "a  b" yields one space, not two, because
// the run folds to one character with one origin.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    ::testing::Values(
        MatchCase{
            "cyrillic_case", "ПРИКАЗ и Приказ, приказ", "пРиКаЗ", {"ПРИКАЗ", "Приказ", "приказ"}},
        MatchCase{"latin_case", "IAS 16 and ias 16", "Ias 16", {"IAS 16", "ias 16"}},
        MatchCase{"yo_in_text", "Ёлка, ёлка, елка", "елка", {"Ёлка", "ёлка", "елка"}},
        MatchCase{"yo_in_query", "Елка и ЕЛКА", "ёлка", {"Елка", "ЕЛКА"}},
        MatchCase{
            "soft_hyphen_skipped", "бух\u00ADгал\u00ADтер", "бухгалтер", {"бух\u00ADгал\u00ADтер"}},
        MatchCase{"zero_width_skipped", "сч\u200Bет", "счет", {"сч\u200Bет"}},
        MatchCase{"space_run_is_one_space", "100 \t\u00A0 000", "100 000", {"100 \t\u00A0 000"}},
        MatchCase{"line_break_is_a_space", "счета\u202862", "счета 62", {"счета\u202862"}},
        MatchCase{"paragraph_end_is_a_space", "конец\nабзаца", "конец абзаца", {"конец\nабзаца"}},
        MatchCase{"query_spaces_collapse", "a b", "a  \t b", {"a b"}},
        MatchCase{"pattern_characters_literal",
                  "x .*[](){}\\|^$?+ y .",
                  ".*[](){}\\|^$?+",
                  {".*[](){}\\|^$?+"}},
        MatchCase{"dot_is_a_dot", "a.b axb", "a.b", {"a.b"}},
        MatchCase{"matches_do_not_overlap", "аааа", "аа", {"аа", "аа"}},
        MatchCase{"single_character", "о-о-о", "о", {"о", "о", "о"}},
        MatchCase{"single_space", "a  b\nc", " ", {" ", "\n"}},
        MatchCase{"longer_than_text", "short", "shorter", {}},
        MatchCase{"empty_query", "text", "", {}},
        MatchCase{"only_skipped_query", "text", "\u00AD", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct OptionCase {
    const char* name;
    bool matchCase, wholeWords;
    const char* text;               // UTF-8
    const char* query;              // UTF-8
    std::vector<const char*> found; // the original text of each match, in order
};

class MatchingWithOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(MatchingWithOptions, FindsWhatTheButtonsAskFor) {
    const OptionCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const FoldedText folded = fold(text);
    // The flags go in by position, match case first; both are bool, so swapping them would still
    // compile.
    const Query query = makeQuery(QString::fromUtf8(c.query), {c.matchCase, c.wholeWords});
    std::vector<QString> found;
    // Folding drops the letter case, so findAll gets this callback to look up the original
    // character behind a folded index.
    const auto original = [&](qint32 i) { return text[folded.origin[static_cast<size_t>(i)]]; };
    for (const qint32 start : findAll(folded.text, query, original)) {
        const qint32 from = folded.origin[static_cast<size_t>(start)];
        const qint32 to = folded.origin[static_cast<size_t>(start + query.folded.size() - 1)] + 1;
        found.push_back(text.mid(from, to - from));
    }
    std::vector<QString> expected;
    for (const char* match : c.found)
        expected.push_back(QString::fromUtf8(match));
    EXPECT_EQ(found, expected);
}

// Match case still treats ё as е: "Елка" finds "Ёлка" but not "ёлка". Digits count as word
// characters, so "90" is not found in "190" or "901", yet is found in "(90)". A query that begins
// and ends with brackets needs no word edge there, so "(a+b)" matches between x and y.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchingWithOptions,
    ::testing::Values(
        OptionCase{"case_as_typed", true, false, "ПРИКАЗ, Приказ, приказ", "Приказ", {"Приказ"}},
        OptionCase{"case_keeps_yo_as_e", true, false, "Ёлка, ёлка, Елка", "Елка", {"Ёлка", "Елка"}},
        OptionCase{"case_across_a_soft_hyphen",
                   true,
                   false,
                   "Бух­галтер бух­галтер",
                   "Бухгалтер",
                   {"Бух­галтер"}},
        OptionCase{
            "case_across_white_space", true, false, "Счет 90 счет 90", "Счет 90", {"Счет 90"}},
        // Turned down at the first place, the match one letter on is still found.
        OptionCase{"case_overlapping_candidates", true, false, "аАа", "Аа", {"Аа"}},
        OptionCase{"latin_case", true, false, "IAS ias Ias", "IAS", {"IAS"}},
        OptionCase{
            "whole_word", false, true, "счет, счета, подсчет; Счет", "счет", {"счет", "Счет"}},
        OptionCase{"whole_word_at_the_edges", false, true, "счет", "счет", {"счет"}},
        OptionCase{"whole_word_digits", false, true, "90 190 901 (90)", "90", {"90", "90"}},
        OptionCase{"whole_words_of_a_phrase",
                   false,
                   true,
                   "основных средств, основных средствах",
                   "основных средств",
                   {"основных средств"}},
        OptionCase{"edge_only_where_the_query_has_one", false, true, "x(a+b)y", "(a+b)", {"(a+b)"}},
        OptionCase{"whole_word_after_a_rejected_one", false, true, "аа аа", "аа", {"аа", "аа"}},
        OptionCase{"both", true, true, "Счет счет Счета Счет", "Счет", {"Счет", "Счет"}},
        OptionCase{"neither", false, false, "Счет счета", "счет", {"Счет", "счет"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Folding, GrowingTextFoldsAsInOneGo) {
    const QString whole = QString::fromUtf8("Один  \u00A0два\nТри");
    FoldedText pieces;
    Folder folder(pieces);
    // The cut falls inside a run of white space: this piece ends with its first space, and the
    // next begins with another space and a no-break space.
    folder.add(QStringView(whole).first(5), 0); // "Один "
    // A second Folder over the same FoldedText must carry on the open run from what is stored
    // there, adding no second space. The 5 is the piece's offset in the whole text; with it, the
    // "д" of "два" gets origin 7 rather than 2.
    Folder(pieces).add(QStringView(whole).sliced(5), 5);
    EXPECT_EQ(pieces.text, fold(whole).text);
    EXPECT_EQ(pieces.origin, fold(whole).origin);
}

TEST(Folding, LongQueryOfPatternCharactersIsLiteral) {
    const QString query = QString(".*[](){}\\|^$?+").repeated(700); // nearly 10,000 characters
    const QString text = "x" + query + "y";
    // The pattern has 14 characters, so the query has 9,800 and the text 9,802; the one full match
    // starts right after the "x".
    EXPECT_EQ(findAll(fold(text).text, foldQuery(query)), std::vector<qint32>{1});
    // With the text cut to 100 characters the query is far longer than what is searched, and the
    // result must be empty.
    EXPECT_TRUE(findAll(fold(text.left(100)).text, foldQuery(query)).empty());
}

} // namespace
