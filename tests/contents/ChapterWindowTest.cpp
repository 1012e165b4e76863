/*
 * Drives a viewer that keeps only some segments of a long chapter in its document, and checks that
 * scrolling, paging, selecting, jumping and zooming behave as if the chapter were there whole.
 * Paragraphs carry their own index as text, so a test acts through the chapter's bar or the
 * keyboard, lets the events run, and reads back from the viewport which line has come to the top.
 * Reading without that pause could see the view before it has caught up. Where the result is text,
 * it is compared with the same RTF loaded into one plain document.
 */
#include "contents/Viewer.h"
#include "contents/Zoom.h"
#include "rtf/Loader.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

using namespace karnowex;
using namespace karnowex::contents;

namespace {

// A chapter of numbered lines, long enough to be cut into many segments; a table now and then,
// which a cut never splits.
QByteArray longChapter(int lines) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int i = 0; i < lines; ++i) {
        // The paragraph must stay exactly "Line n": the patterns below match it whole, and the
        // selection test takes the number from the sixth character on.
        rtf += "\\pard\\sa60 Line " + QByteArray::number(i) + "\\par\n";
        if (i % 997 == 500)
            rtf += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl cell " + QByteArray::number(i) +
                   "\\cell\\pard\\intbl beside\\cell\\row\n";
    }
    // The closing brace has to be the last byte, as a later test inserts a group just before it.
    return rtf + "\\pard The last line.\\par}";
}

// The reference text: the RTF read in one go into a document of its own, with no window involved.
QString wholeText(const QByteArray& rtf) {
    QTextDocument document;
    rtf::load(rtf, document);
    return document.toPlainText();
}

class ChapterWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer_.resize(600, 400);
        viewer_.show();
        viewer_.activateWindow();
        // A fatal failure in here keeps the test body from running, so the tests can use
        // chapterWindow() without checking it first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
        viewer_.setFocus();
        viewer_.showChapter(std::make_shared<chapter::ChapterModel>(chapter_));
        QApplication::processEvents();
        ASSERT_TRUE(viewer_.chapterWindow());
        ASSERT_GT(viewer_.chapterWindow()->model().count(), 8);
    }
    // The number of the line shown first, or -1 for another line.
    int topLine() {
        static const QRegularExpression number(QStringLiteral("^Line (\\d+)$"));
        // The whole paragraph's text is taken, so the number is found even when the top of the
        // view shows a wrapped part of it.
        const QString text = textAt(viewer_, QPoint(0, 1)).block().text();
        const QRegularExpressionMatch match = number.match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    // The first numbered line shown, looking down the view.
    int firstNumberedLine() {
        static const QRegularExpression number(QStringLiteral("^Line (\\d+)$"));
        // Steps of 4 pixels are finer than a line of this 10 point text, so no line is stepped
        // over. The search is needed where a table stands at the top and topLine() would give -1.
        for (int y = 1; y < viewer_.viewport()->height(); y += 4) {
            const QString text = textAt(viewer_, QPoint(0, y)).block().text();
            const QRegularExpressionMatch match = number.match(text);
            if (match.hasMatch())
                return match.captured(1).toInt();
        }
        return -1;
    }
    void settle() {
        // Handling one event may post others; further rounds give those a chance to run too.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QScrollBar& bar() { return *viewer_.chapterBar(); }

    static constexpr int kLines = 60000;
    // Declared before viewer_, so it is built first and destroyed after it.
    const QByteArray chapter_ = longChapter(kLines);
    Viewer viewer_;
};

} // namespace

TEST_F(ChapterWindowTest, TheBarSpansTheChapterAndAnyPlaceOfItShowsThere) {
    EXPECT_EQ(&bar(), viewer_.findChild<QScrollBar*>(QStringLiteral("ChapterBar")));
    EXPECT_TRUE(bar().isVisible());
    EXPECT_FALSE(viewer_.verticalScrollBar()->isVisible());
    const int width = viewer_.viewport()->width();
    int before = -1;
    // The shares must rise, since each line found has to lie past the one before. For 0.5 the line
    // may be 27000 to 33000, which is 5 percent of 60000 either way.
    for (const double share : {0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) {
        const int value = static_cast<int>(share * bar().maximum());
        bar().setValue(value);
        settle();
        const int line = firstNumberedLine();
        // Within a few percent of where the bar stands for: heights are estimated off screen.
        EXPECT_NEAR(line, share * kLines, 0.05 * kLines) << share;
        EXPECT_GT(line, before) << share;
        before = line;
        // Corrected as the heights around it are measured, but hardly.
        EXPECT_NEAR(bar().value(), value, 0.005 * bar().maximum()) << share;
        // Both ends are inclusive, hence the 1 added.
        EXPECT_LE(viewer_.chapterWindow()->last() - viewer_.chapterWindow()->first() + 1,
                  Viewer::kMostWindowSegments);
    }
    // The text wraps as wide as with the text control's own bar.
    EXPECT_EQ(viewer_.viewport()->width(), width);
}

TEST_F(ChapterWindowTest, PagingReadsOnAcrossEveryJoinWithoutALineLost) {
    // From a tenth of the way down, through several segments.
    bar().setValue(bar().maximum() / 10);
    settle();
    int line = firstNumberedLine();
    ASSERT_GT(line, 0);
    const int firstSegment = viewer_.chapterWindow()->first();
    // Only an upper bound, from the widget's own font, with two lines of slack: if 25 fit, a page
    // may move on by 1 to 27 lines. More would mean that text was skipped.
    const int perPage = viewer_.viewport()->height() / viewer_.fontMetrics().height();
    for (int page = 0; page < 400; ++page) {
        QTest::keyClick(&viewer_, Qt::Key_PageDown);
        settle();
        const int next = firstNumberedLine();
        ASSERT_GT(next, line) << "page " << page;
        ASSERT_LE(next - line, perPage + 2) << "page " << page;
        line = next;
    }
    // Without this the loop could pass inside one window and prove nothing about joins.
    EXPECT_GT(viewer_.chapterWindow()->first(), firstSegment);
    // And back up again, just as far.
    for (int page = 0; page < 400; ++page) {
        QTest::keyClick(&viewer_, Qt::Key_PageUp);
        settle();
        const int next = firstNumberedLine();
        ASSERT_LT(next, line) << "page " << page;
        ASSERT_LE(line - next, perPage + 2) << "page " << page;
        line = next;
    }
}

TEST_F(ChapterWindowTest, CtrlEndAndCtrlHomeGoStraightToTheEnds) {
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(viewer_.chapterWindow()->holdsEnd());
    EXPECT_EQ(viewer_.textCursor().block().text(), QStringLiteral("The last line."));
    // The caret's line at the bottom, as in a document shown whole.
    EXPECT_NEAR(bar().value(), bar().maximum(), viewer_.fontMetrics().height());
    // The two bars have different ranges, so their distances from the end are compared: if the
    // inner bar stops 4 short of its maximum, the chapter's must as well.
    EXPECT_EQ(bar().value() - bar().maximum(),
              viewer_.verticalScrollBar()->value() - viewer_.verticalScrollBar()->maximum());
    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(viewer_.chapterWindow()->holdsStart());
    EXPECT_EQ(topLine(), 0);
    EXPECT_EQ(bar().value(), 0);
}

TEST_F(ChapterWindowTest, TheFirstLineShownStaysThroughResizesAndComesBackThroughTopLine) {
    bar().setValue(bar().maximum() * 2 / 3);
    settle();
    const int line = topLine();
    ASSERT_GT(line, 0);
    // Taken before the resizes and used after the view has gone to the chapter's start, so it must
    // still name the place once the window holds other text.
    const TopLine place = viewer_.topLine();
    // The last size is the one from SetUp, so the place is later restored at the width it was
    // taken at.
    for (const QSize size : {QSize(300, 400), QSize(900, 300), QSize(600, 400)}) {
        viewer_.resize(size);
        settle();
        EXPECT_EQ(topLine(), line) << size.width() << "x" << size.height();
    }
    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    settle();
    // Makes sure the view has really left, or the restoring below would pass without doing
    // anything.
    ASSERT_NE(topLine(), line);
    viewer_.showTopLine(place);
    settle();
    EXPECT_EQ(topLine(), line);
}

TEST_F(ChapterWindowTest, ASelectionAcrossJoinsCopiesAllItHolds) {
    bar().setValue(bar().maximum() / 4);
    settle();
    QTest::mouseClick(viewer_.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    const int from = viewer_.textCursor().block().text().mid(5).toInt();
    const int firstSegment = viewer_.chapterWindow()->first();
    for (int page = 0; page < 600; ++page) {
        QTest::keyClick(&viewer_, Qt::Key_PageDown, Qt::ShiftModifier);
        settle();
    }
    settle();
    // The window has let go of the segment it began with, so the selection now reaches over text
    // that came and went.
    ASSERT_GT(viewer_.chapterWindow()->first(), firstSegment);
    const int to = viewer_.textCursor().block().text().mid(5).toInt();
    ASSERT_GT(to, from + 1000);
    viewer_.copy();
    const QString copied = QApplication::clipboard()->text();
    const QStringList lines = copied.split(u'\n');
    // Counts up by one for each numbered line, so a line lost or doubled at a join fails right
    // there.
    int expected = from;
    for (const QString& text : lines) {
        if (!text.startsWith(QStringLiteral("Line ")))
            continue; // a table's row
        ASSERT_EQ(text.mid(5).toInt(), expected);
        ++expected;
    }
    // A caret before the first letter of line `to` leaves to - 1 as the last line copied, and by
    // then expected has been raised to `to`.
    EXPECT_GE(expected, to);

    // All of it, though the document holds a window.
    QTest::keyClick(&viewer_, Qt::Key_A, Qt::ControlModifier);
    viewer_.copy();
    // A table's row is a line of the copy, its cells apart by a tab.
    QString whole = wholeText(chapter_);
    whole.replace(QRegularExpression(QStringLiteral("\n\ncell (\\d+)\nbeside\n")),
                  QStringLiteral("\ncell \\1\tbeside\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), whole);
}

TEST_F(ChapterWindowTest, AFootnoteFarBelowIsShownFromItsMarkAndTheMarkFromIt) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\pard The text"
                     "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} The note far below.}"
                     " goes on.\\par\n";
    for (int i = 0; i < kLines; ++i)
        rtf += "\\pard Line " + QByteArray::number(i) + "\\par\n";
    viewer_.showChapter(std::make_shared<chapter::ChapterModel>(rtf + "}"));
    settle();
    // Held as a reference through both jumps below, so it relies on the viewer keeping this same
    // window object while it moves.
    const ChapterWindow& window = *viewer_.chapterWindow();
    ASSERT_FALSE(window.holdsEnd());

    // Its tip shows the note, which the window does not hold.
    QTextCursor mark(viewer_.document());
    // Position 8, right before the mark; the 3 pixels added next put the pointer on the mark
    // itself.
    mark.setPosition(QStringLiteral("The text").size());
    const QPoint at = viewer_.cursorRect(mark).center() + QPoint(3, 0);
    // Sent straight to the viewport, so the test needs no hovering or waiting for the tip.
    QHelpEvent help(QEvent::ToolTip, at, viewer_.viewport()->mapToGlobal(at));
    QApplication::sendEvent(viewer_.viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("The note far below.")))
        << QToolTip::text().toStdString();
    QToolTip::hideText();

    ASSERT_TRUE(viewer_.goToAnchor(QStringLiteral("footnote-1")));
    settle();
    EXPECT_TRUE(window.holdsEnd());
    EXPECT_TRUE(
        viewer_.textCursor().block().text().contains(QStringLiteral("The note far below.")));
    ASSERT_TRUE(viewer_.goToAnchor(QStringLiteral("footnote-ref-1")));
    settle();
    EXPECT_TRUE(window.holdsStart());
    EXPECT_TRUE(viewer_.textCursor().block().text().startsWith(QStringLiteral("The text")));
    // The chapter has a single note, and a jump to an unknown anchor must report failure.
    EXPECT_FALSE(viewer_.goToAnchor(QStringLiteral("footnote-2")));
}

TEST_F(ChapterWindowTest, TheFirstLineShownStaysThroughZoomStepsAndBack) {
    Zoom zoom(viewer_);
    bar().setValue(bar().maximum() * 3 / 5);
    settle();
    const int line = topLine();
    ASSERT_GT(line, 0);
    // The steps add up to 1, 3, 2, 0, 3 and 0, so the line is checked on both sides of a return to
    // the starting size.
    for (const int steps : {1, 2, -1, -2, 3, -3}) {
        zoom.zoomBy(steps);
        settle();
        EXPECT_EQ(topLine(), line) << "zoom " << zoom.factor();
    }
    // Paging on reads on from there.
    QTest::keyClick(&viewer_, Qt::Key_PageDown);
    settle();
    EXPECT_GT(firstNumberedLine(), line);
}

TEST_F(ChapterWindowTest, AChapterItsWholeCutLeavesUncutIsShownWholeFromThePlaceShown) {
    // Its header's tables come again near its end: no cut holds for the whole chapter, which a
    // pass stopped at its start cannot know.
    QByteArray rtf = chapter_;
    // Goes in before the closing brace, so the group is still inside the document.
    rtf.insert(rtf.size() - 1, "{\\fonttbl{\\f1 Courier;}}");
    auto start = std::make_shared<chapter::ChapterModel>(
        rtf, chapter::ChapterModel::cut(rtf, Viewer::kMostWindowSegments));
    ASSERT_FALSE(start->isComplete());
    // No event runs before the whole cut is asked for, which would take it from its thread.
    viewer_.showChapter(start);
    ASSERT_TRUE(viewer_.chapterWindow());
    const QTextCursor at = viewer_.document()->find(QStringLiteral("Line 1000"));
    ASSERT_FALSE(at.isNull());
    viewer_.showTopLine({at.block().position(), 0, 0});
    const int line = topLine();
    ASSERT_EQ(line, 1000);
    // False means that the whole cut could not be used; the viewer then gives up its window and
    // goes over to one document.
    EXPECT_FALSE(viewer_.completeChapter());
    EXPECT_FALSE(viewer_.chapterWindow());
    // Reads in the rest at once; the place shown must survive this change, and the text must then
    // equal the whole chapter's.
    viewer_.finishLoading();
    settle();
    EXPECT_EQ(topLine(), line);
    EXPECT_EQ(viewer_.document()->toPlainText(), wholeText(rtf));
}
