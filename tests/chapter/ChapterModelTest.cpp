#include "chapter/ChapterModel.h"

#include "rtf/Loader.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace karnowex::chapter {
namespace {

QByteArray chapterFile(int n) {
    QFile file(QStringLiteral(KARNOWEX_BOOK_FILES_DIR "/DOC_%1.rtf").arg(n));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Paragraphs of growing length, a note among them: cut every few hundred bytes.
QByteArray paragraphs(int n) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 0; i < n; ++i) {
        rtf += "\\pard\\sa120 paragraph " + QByteArray::number(i) + ' ' +
               QByteArray(i % 7 * 40, 'w') + "\\par\n";
        if (i == n / 2)
            rtf += "\\pard noted{\\super\\chftn{\\footnote\\pard{\\super\\chftn} a note}}\\par\n";
    }
    return rtf + "}";
}

TEST(ChapterModel, TheLargestChapterIsCutIntoSegmentsThatCoverItInOrder) {
    const ChapterModel model(chapterFile(3));
    ASSERT_TRUE(model.isRtf());
    ASSERT_GE(model.count(), 40);
    EXPECT_TRUE(model.isNotes(model.count() - 1));
    EXPECT_EQ(model.start(0), 0);
    for (int i = 1; i < model.count() - 1; ++i)
        EXPECT_EQ(model.start(i), model.end(i - 1));
    // Each but the last body segment is the spacing long, or holds the letters a segment may.
    for (int i = 0; i < model.count() - 2; ++i) {
        SCOPED_TRACE(i);
        if (model.end(i) - model.start(i) < kSegmentBytes) {
            QTextDocument segment;
            model.build(i, segment);
            EXPECT_GE(segment.characterCount(), kSegmentLetters);
        }
    }
    EXPECT_EQ(model.end(model.count() - 2), model.bytes().size());
    // A segment from the middle holds what the reader puts there, notes not among it.
    QTextDocument middle;
    model.build(model.count() / 2, middle);
    EXPECT_GT(middle.characterCount(), 10'000);
    EXPECT_FALSE(middle.toPlainText().contains(u"footnote"));
}

TEST(ChapterModel, MeasuredHeightsCalibrateTheEstimatesOfTheRest) {
    ChapterModel model(paragraphs(60), 400);
    ASSERT_GE(model.count(), 6);
    std::vector<double> guesses;
    for (int i = 0; i < model.count(); ++i)
        guesses.push_back(model.height(i));
    EXPECT_DOUBLE_EQ(model.totalHeight(), std::accumulate(guesses.begin(), guesses.end(), 0.0));

    // Laid out, segments come out twice as tall as first guessed: the others follow.
    model.measure(0, guesses[0] * 2);
    model.measure(1, guesses[1] * 2);
    EXPECT_TRUE(model.isMeasured(1));
    EXPECT_FALSE(model.isMeasured(2));
    for (int i = 2; i < model.count(); ++i)
        EXPECT_NEAR(model.height(i), guesses[static_cast<size_t>(i)] * 2, 1e-6) << i;
    model.measure(0, 1); // measured once: a second measure is the same layout's
    EXPECT_DOUBLE_EQ(model.height(0), guesses[0] * 2);

    // A place by height and back.
    for (int i = 0; i < model.count(); ++i) {
        const auto [segment, into] = model.segmentAt(model.top(i) + model.height(i) / 3);
        EXPECT_EQ(segment, i);
        EXPECT_NEAR(into, model.height(i) / 3, 1e-6);
    }
    EXPECT_EQ(model.segmentAt(-5).first, 0);
    EXPECT_EQ(model.segmentAt(model.totalHeight() + 5).first, model.count() - 1);

    // A new width forgets the measures, not what they taught.
    model.forgetMeasures();
    EXPECT_FALSE(model.isMeasured(0));
    EXPECT_NEAR(model.height(0), guesses[0] * 2, 1e-6);
}

TEST(ChapterModel, SegmentsAreBuiltAloneAndTrackedAsBuilt) {
    ChapterModel model(paragraphs(60), 400);
    const int last = model.count() - 1;
    ASSERT_TRUE(model.isNotes(last));
    QTextDocument notes;
    model.build(last, notes);
    EXPECT_TRUE(notes.toPlainText().contains(u"1 a note")) << notes.toPlainText().toStdString();
    QTextDocument second;
    model.build(1, second);
    EXPECT_FALSE(second.toPlainText().contains(u"a note"));
    EXPECT_FALSE(second.toPlainText().contains(u"paragraph 0 "));

    model.setBuilt(1, true);
    model.setBuilt(last, true);
    EXPECT_EQ(model.builtSegments(), (std::vector<int>{1, last}));
    model.setBuilt(1, false);
    EXPECT_EQ(model.builtSegments(), (std::vector<int>{last}));
}

TEST(ChapterModel, PlainTextIsOneSegment) {
    const QByteArray text = "not RTF\r\nsecond line";
    const ChapterModel model(text);
    EXPECT_FALSE(model.isRtf());
    ASSERT_EQ(model.count(), 1);
    EXPECT_FALSE(model.isNotes(0));
    QTextDocument built, whole;
    model.build(0, built);
    rtf::load(text, whole);
    EXPECT_EQ(built.toPlainText(), whole.toPlainText());
    EXPECT_GT(model.height(0), 0);
}

} // namespace
} // namespace karnowex::chapter
