// Break places go exactly where a word grows past kMaxUnbroken letters, however the text is cut
// into runs, and the word an object follows is counted letter for letter: most text is checked
// many characters at a time, so long words hidden among short ones, words carried over from
// the run before and the last word of a run are the cases where a shortcut would go wrong.
#include "rtf/build/WordBreaks.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <vector>

namespace karnowex::rtf::test {
namespace {

QString times(QStringView piece, qsizetype count) {
    return piece.toString().repeated(count);
}

constexpr qsizetype kMax = WordBreaks::kMaxUnbroken;
const QString kObject = QString(QChar::ObjectReplacementCharacter);

struct BreaksCase {
    const char* name;
    std::vector<QString> runs; // kObject stands for an inline object between runs
    QString expected;          // the text inserted, '|' where a break place goes
    qsizetype linesBeside;     // for an object inserted after the last run
};

TEST(WordBreaks, GoWhereAWordGrowsTooLongAndCountTheLastWord) {
    const QString words = times(u"ab ", 40);
    const QString w = QStringLiteral("w");
    const QString kanji = QString(QChar(0x6F22));
    const QString smile = QString::fromUcs4(U"\U0001F603"); // two UTF-16 units
    const BreaksCase cases[] = {
        {"short words", {"abc  def"}, "abc  def", 4 + 3},
        {"spaces after the last word", {"abc de  "}, "abc de  ", 4 + 2 + 2},
        {"a run of spaces after a word", {"ab", "   "}, "ab   ", 4 + 2 + 3},
        {"the longest word among short ones",
         {words + times(w, kMax) + " " + words},
         words + times(w, kMax) + " " + words,
         4 + 2 + 1},
        {"one letter more among short ones",
         {words + times(w, kMax + 1) + " " + words},
         words + times(w, kMax) + "|w " + words,
         4 + 2 + 1},
        {"a long word at the end of a run",
         {"ab " + times(w, 2 * kMax + 44)},
         "ab " + times(w, kMax) + "|" + times(w, kMax) + "|" + times(w, 44),
         4 + 44},
        {"a long word right after a space",
         {" " + times(w, kMax + 1)},
         " " + times(w, kMax) + "|w",
         4 + 1},
        {"a short word carried into the next run", {"ab cd", "ef"}, "ab cdef", 4 + 4},
        {"a word carried into the next run",
         {times(w, 100), times(w, 100)},
         times(w, kMax) + "|" + times(w, 72),
         4 + 72},
        {"a word that a space ends before the next run",
         {times(w, 100) + " ", times(w, 100)},
         times(w, 100) + " " + times(w, 100),
         4 + 100},
        {"an object ends a word", {times(w, 100), kObject, times(w, 100)}, "", 4 + 100},
        {"a tab and a break place end a word",
         {times(w, 100) + "\t" + times(w, 100) + QChar(0x200B) + times(w, 100)},
         times(w, 100) + "\t" + times(w, 100) + "|" + times(w, 100),
         4 + 100},
        {"a character beyond U+FFFF stays whole",
         {times(w, kMax - 1) + smile + "w"},
         times(w, kMax - 1) + smile + "|w",
         4 + 1},
        {"kanji break around themselves", {times(kanji, 300)}, times(kanji, 300), 4 + 1},
        {"letters after kanji",
         {"ab " + kanji + kanji + "cd"},
         "ab " + kanji + kanji + "cd",
         4 + 3},
        {"letters after kanji grow too long",
         {words + kanji + times(w, kMax) + words},
         words + kanji + times(w, kMax - 1) + "|" + times(w, 1) + words,
         4 + 2 + 1},
    };
    for (const BreaksCase& c : cases) {
        QTextDocument document;
        QTextCursor cursor(&document);
        WordBreaks breaks;
        QString inserted;
        for (const QString& run : c.runs) {
            if (run == kObject) {
                breaks.object();
                continue;
            }
            breaks.insert(cursor, run, {});
            inserted += run;
        }
        const QString expected = c.expected.isEmpty() ? inserted : c.expected;
        EXPECT_EQ(document.toPlainText().replace(WordBreaks::kBreak, u'|').toStdString(),
                  expected.toStdString())
            << c.name;
        EXPECT_EQ(breaks.linesBeside(), c.linesBeside) << c.name;
    }
    WordBreaks fresh;
    EXPECT_EQ(fresh.linesBeside(), 1);
}

} // namespace
} // namespace karnowex::rtf::test
