#include "find/Folding.h"
#include "find/Matcher.h"

#include <QString>
#include <gtest/gtest.h>

using namespace karnowex::find;

namespace {

struct MatchCase {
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
        const qint32 to = folded.origin[static_cast<size_t>(start + query.size() - 1)] + 1;
        found.push_back(text.mid(from, to - from));
    }
    std::vector<QString> expected;
    for (const char* match : GetParam().found)
        expected.push_back(QString::fromUtf8(match));
    EXPECT_EQ(found, expected);
}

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

TEST(Folding, GrowingTextFoldsAsInOneGo) {
    const QString whole = QString::fromUtf8("Один  \u00A0два\nТри");
    FoldedText pieces;
    Folder folder(pieces);
    folder.add(QStringView(whole).first(5), 0); // "Один "
    Folder(pieces).add(QStringView(whole).sliced(5), 5);
    EXPECT_EQ(pieces.text, fold(whole).text);
    EXPECT_EQ(pieces.origin, fold(whole).origin);
}

TEST(Folding, LongQueryOfPatternCharactersIsLiteral) {
    const QString query = QString(".*[](){}\\|^$?+").repeated(700); // nearly 10,000 characters
    const QString text = "x" + query + "y";
    EXPECT_EQ(findAll(fold(text).text, foldQuery(query)), std::vector<qint32>{1});
    EXPECT_TRUE(findAll(fold(text.left(100)).text, foldQuery(query)).empty());
}

} // namespace
