#include "chapter/ChapterModel.h"

#include "rtf/Loader.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <set>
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

    // A new width or zoom forgets the measures and what they taught, which held at the old one
    // only: the next measure teaches anew.
    model.forgetMeasures();
    EXPECT_FALSE(model.isMeasured(0));
    EXPECT_NEAR(model.height(0), guesses[0], 1e-6);
    model.measure(1, guesses[1] * 3);
    EXPECT_NEAR(model.height(0), guesses[0] * 3, 1e-6);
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

// Notes every few paragraphs, one referred to from a table cell, and a bookmark.
QByteArray notedParagraphs(int n) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 0; i < n; ++i) {
        rtf +=
            "\\pard\\sa120 paragraph " + QByteArray::number(i) + ' ' + QByteArray(i % 7 * 40, 'w');
        if (i % 9 == 4)
            rtf += "{\\super\\chftn{\\footnote\\pard{\\super\\chftn} note " +
                   QByteArray::number(i) + "}}";
        if (i == 20)
            rtf += "{\\*\\bkmkstart kept}marked{\\*\\bkmkend kept}";
        rtf += "\\par\n";
        if (i == 30)
            rtf += "\\trowd\\cellx3000\\pard\\intbl in a "
                   "cell{\\super\\chftn{\\footnote\\pard{\\super\\chftn} "
                   "the cell's note}}\\cell\\row\n";
    }
    return rtf + "}";
}

// Each anchor's name in the segments built alone, with the first segment that holds it.
std::map<QString, int> builtAnchors(const ChapterModel& model) {
    std::map<QString, int> anchors;
    for (int s = 0; s < model.count(); ++s) {
        QTextDocument document;
        model.build(s, document);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                for (const QString& name : it.fragment().charFormat().anchorNames())
                    anchors.emplace(name, s);
    }
    return anchors;
}

TEST(ChapterModel, AnAnchorsSegmentIsTheOneItsBuildHoldsItIn) {
    const ChapterModel noted(notedParagraphs(60), 400);
    const ChapterModel largest(chapterFile(3));
    for (const ChapterModel* model : {&noted, &largest}) {
        const std::map<QString, int> anchors = builtAnchors(*model);
        std::set<int> segments;
        for (const auto& [name, segment] : anchors) {
            EXPECT_EQ(model->segmentOfAnchor(name), segment) << name.toStdString();
            segments.insert(segment);
        }
        // References in several body segments, and every note in the notes.
        EXPECT_GE(segments.size(), 4u);
        EXPECT_EQ(*segments.rbegin(), model->count() - 1);
        EXPECT_EQ(model->segmentOfAnchor(QStringLiteral("footnote-ref-9999")), -1);
    }
    const std::map<QString, int> anchors = builtAnchors(noted);
    EXPECT_EQ(noted.segmentOfAnchor(QStringLiteral("footnote-7")), noted.count() - 1);
    // The note referred to from the cell, the fourth.
    int cell = -1;
    for (int s = 0; s < noted.count() && cell < 0; ++s) {
        QTextDocument document;
        noted.build(s, document);
        if (document.toPlainText().contains(u"in a cell"))
            cell = s;
    }
    EXPECT_EQ(noted.segmentOfAnchor(QStringLiteral("footnote-ref-4")), cell);
    // A bookmark is no anchor of the viewer's document, so no segment holds it.
    EXPECT_FALSE(anchors.count(QStringLiteral("kept")));
    EXPECT_EQ(noted.segmentOfAnchor(QStringLiteral("kept")), -1);
}

TEST(ChapterModel, ARangeOfSegmentsIsBuiltInOneDocument) {
    const ChapterModel model(notedParagraphs(60), 400);
    ASSERT_GE(model.count(), 6);
    const int notes = model.count() - 1;
    ASSERT_TRUE(model.isNotes(notes));
    for (const auto& [first, last] :
         std::vector<std::pair<int, int>>{{0, 2}, {2, notes}, {notes, notes}}) {
        QTextDocument range;
        const std::vector<int> starts = model.build(first, last, range);
        ASSERT_EQ(starts.size(), static_cast<size_t>(last - first + 2));
        EXPECT_EQ(starts.back(), range.characterCount());
        for (int s = first; s <= last; ++s) {
            QTextDocument alone;
            model.build(s, alone);
            QTextCursor piece(&range);
            piece.setPosition(starts[static_cast<size_t>(s - first)]);
            piece.setPosition(starts[static_cast<size_t>(s - first + 1)] - 1,
                              QTextCursor::KeepAnchor);
            EXPECT_EQ(piece.selection().toPlainText(), alone.toPlainText()) << first << ".." << s;
        }
    }
    // Clamped to the chapter.
    QTextDocument all;
    EXPECT_EQ(model.build(-3, notes + 5, all).size(), static_cast<size_t>(notes + 2));
}

TEST(ChapterModel, AChapterCutAtItsStartShowsItsFirstSegmentBeforeTheRestIsCut) {
    const QByteArray bytes = chapterFile(3);
    // The viewer's pass at the start, then the whole pass it runs on a thread of Qt's pool
    // (which the window tests run, with the application that pool's threads need).
    rtf::Cuts first = ChapterModel::cut(bytes, 1);
    rtf::Cuts all = ChapterModel::cut(bytes);
    const ChapterModel start(bytes, std::move(first));
    EXPECT_FALSE(start.isComplete());
    ASSERT_EQ(start.count(), 1);
    EXPECT_FALSE(start.isNotes(0));
    const ChapterModel model(bytes, std::move(all));
    const ChapterModel here(bytes);
    EXPECT_TRUE(model.isComplete());
    ASSERT_EQ(model.count(), here.count());
    for (int i = 0; i < model.count(); ++i) {
        EXPECT_EQ(model.start(i), here.start(i));
        EXPECT_EQ(model.end(i), here.end(i));
        EXPECT_DOUBLE_EQ(model.height(i), here.height(i));
    }
    EXPECT_EQ(start.end(0), model.end(0));
    QTextDocument early, late;
    start.build(0, early);
    model.build(0, late);
    EXPECT_EQ(early.toPlainText(), late.toPlainText());
    // A stopped pass that found nothing is cut whole; plain text has no cuts.
    rtf::Cuts none;
    none.complete = false;
    EXPECT_EQ(ChapterModel(bytes, none).count(), model.count());
    EXPECT_EQ(ChapterModel::cut("plain text").points.size(), 0u);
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
    QTextDocument range;
    const std::vector<int> starts = model.build(0, 0, range);
    EXPECT_EQ(starts, (std::vector<int>{0, range.characterCount()}));
    EXPECT_EQ(range.toPlainText(), whole.toPlainText());
    EXPECT_GT(model.height(0), 0);
}

} // namespace
} // namespace karnowex::chapter
