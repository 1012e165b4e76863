// The book's index knows the viewer's segments: the folded text of each segment built alone, as
// the viewer folds its document, is the index's text between that segment's start and the next,
// so a match's segment and its ordinal among that segment's matches are the same in both.
#include "chapter/ChapterModel.h"
#include "find/ChapterText.h"
#include "find/Matcher.h"
#include "find/ShownText.h"

#include <QFile>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace karnowex::find {
namespace {

QByteArray chapterFile(int n) {
    QFile file(QStringLiteral(KARNOWEX_BOOK_FILES_DIR "/DOC_%1.rtf").arg(n));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A segment's text without the white space at its edges: a segment built alone begins with a
// space where its first line is white (an empty paragraph, a page break's or the notes' rule),
// and the index ends each segment but the last with the space its join folds to.
QStringView inner(QStringView text) {
    if (text.startsWith(u' '))
        text = text.sliced(1);
    if (text.endsWith(u' '))
        text.chop(1);
    return text;
}

TEST(SegmentStarts, EachSegmentOfTheIndexIsTheViewersSegmentFolded) {
    const QStringList queries = {QStringLiteral("статья"), QStringLiteral("руб"),
                                 QStringLiteral("счет"), QStringLiteral("1"), QStringLiteral("а")};
    int segments = 0;
    for (int n = 1; n <= 28; ++n) {
        SCOPED_TRACE(n);
        const QByteArray bytes = chapterFile(n);
        ASSERT_FALSE(bytes.isEmpty());
        const ChapterText text = makeChapterText(n, bytes);
        const chapter::ChapterModel model(bytes);
        const std::vector<qint32>& starts = text.segmentStarts;
        ASSERT_EQ(starts.size(), static_cast<size_t>(model.count()));
        ASSERT_TRUE(std::is_sorted(starts.begin(), starts.end()));
        EXPECT_EQ(starts.front(), 0);
        const auto endOf = [&](size_t s) {
            return s + 1 < starts.size() ? starts[s + 1]
                                         : static_cast<qint32>(text.folded.text.size());
        };
        std::vector<std::vector<qint32>> matches;
        for (const QString& query : queries)
            matches.push_back(findAll(text.folded.text, foldQuery(query)));
        for (size_t s = 0; s < starts.size(); ++s) {
            SCOPED_TRACE(s);
            ++segments;
            QTextDocument document;
            model.build(static_cast<int>(s), document);
            ShownText shown;
            shown.catchUp(&document, true);
            const QString& alone = shown.folded().text;
            const QStringView indexed =
                QStringView(text.folded.text).sliced(starts[s], endOf(s) - starts[s]);
            // The index's segment never begins with white space; all but the last end with it.
            EXPECT_FALSE(indexed.startsWith(u' '));
            if (s + 1 < starts.size()) {
                EXPECT_TRUE(indexed.endsWith(u' '));
            }
            ASSERT_TRUE(inner(alone) == inner(indexed))
                << alone.size() << " folded characters built alone, " << indexed.size()
                << " in the index";
            // The k-th match in the index's segment is the k-th in the segment's document.
            const qint32 lead = alone.startsWith(u' ') ? 1 : 0;
            for (qsizetype q = 0; q < queries.size(); ++q) {
                std::vector<qint32> inIndex;
                for (const qint32 m : matches[static_cast<size_t>(q)])
                    if (m >= starts[s] && m < endOf(s))
                        inIndex.push_back(m - starts[s] + lead);
                EXPECT_EQ(findAll(alone, foldQuery(queries[q])), inIndex)
                    << queries[q].toStdString();
            }
        }
    }
    EXPECT_GE(segments, 150);
}

TEST(SegmentStarts, TheIndexsCutsAreTheChapterModels) {
    const QByteArray bytes = chapterFile(3);
    const ChapterText text = makeChapterText(3, bytes);
    const chapter::ChapterModel own(bytes), taken(bytes, text.cuts);
    ASSERT_EQ(taken.count(), own.count());
    for (int i = 0; i < own.count(); ++i) {
        EXPECT_EQ(taken.start(i), own.start(i));
        EXPECT_EQ(taken.end(i), own.end(i));
    }
    // Plain text is one segment.
    EXPECT_EQ(makeChapterText(1, "not RTF\r\nat all").segmentStarts, std::vector<qint32>{0});
}

} // namespace
} // namespace karnowex::find
