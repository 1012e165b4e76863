#include "contents/Zoom.h"

#include "chapter/ChapterModel.h"
#include "contents/Viewer.h"
#include "rtf/Loader.h"
#include "rtf/pictures/PictureDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace karnowex;

namespace {

class Zooming : public ::testing::Test {
protected:
    void SetUp() override {
        viewer_.resize(400, 300);
        auto document = viewer_.newDocument();
        // Sizes of its own, as every chapter has: a widget's font would not change them.
        rtf::load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Some words in twelve points.\\par}",
                  *document);
        viewer_.showDocument(std::move(document));
        viewer_.show();
        viewer_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer_));
        viewer_.setFocus();
    }
    // Paragraphs that wrap at the pane's width.
    void showParagraphs(int count) {
        QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
        for (int i = 0; i < count; ++i)
            rtf += "Paragraph " + QByteArray::number(i) +
                   " has words enough to wrap at the pane's width, and more words.\\par ";
        rtf += "}";
        auto document = viewer_.newDocument();
        rtf::load(rtf, *document);
        viewer_.showDocument(std::move(document));
    }
    double width() {
        // The widest line: the document is laid out at the viewer's width, so its ideal width
        // is what grows with the text.
        return viewer_.document()->idealWidth();
    }

    contents::Viewer viewer_;
    contents::Zoom zoom_{viewer_};
};

TEST_F(Zooming, KeysZoomInOutAndBack) {
    const double plain = width();
    QTest::keyClick(&viewer_, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(zoom_.factor(), 1.0);
    const double larger = width();
    EXPECT_GT(larger, plain * 1.05);
    QTest::keyClick(&viewer_, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(width(), larger);
    QTest::keyClick(&viewer_, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(zoom_.factor(), 1.0);
    EXPECT_EQ(width(), plain);
    QTest::keyClick(&viewer_, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(width(), plain);
}

TEST_F(Zooming, CtrlWheelZoomsAndAPlainWheelScrolls) {
    const QPoint centre = viewer_.viewport()->rect().center();
    const auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        QWheelEvent event(centre, viewer_.viewport()->mapToGlobal(centre), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer_.viewport(), &event);
    };
    wheel(Qt::ControlModifier, 240);
    EXPECT_NEAR(zoom_.factor(), 1.21, 0.001);
    wheel(Qt::NoModifier, 120);
    EXPECT_NEAR(zoom_.factor(), 1.21, 0.001);
    wheel(Qt::ControlModifier, -120);
    EXPECT_NEAR(zoom_.factor(), 1.1, 0.001);
}

TEST_F(Zooming, TheNextChapterShowsAtTheSameZoom) {
    zoom_.zoomBy(3);
    const double zoomed = width();
    auto document = viewer_.newDocument();
    rtf::load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Some words in twelve points.\\par}",
              *document);
    viewer_.showDocument(std::move(document));
    EXPECT_EQ(width(), zoomed);
}

TEST_F(Zooming, PicturesAreDrawnAgainAtTheZoom) {
    // Metafile charts are kept as images of their shown size: a zoom that only stretched them
    // would blur them.
    auto* pictures = qobject_cast<rtf::PictureDocument*>(viewer_.document());
    ASSERT_NE(pictures, nullptr);
    const qreal plain = pictures->pictureScale();
    zoom_.zoomBy(2);
    EXPECT_NEAR(pictures->pictureScale(), plain * zoom_.factor(), 0.001);
    zoom_.reset();
    EXPECT_NEAR(pictures->pictureScale(), plain, 0.001);
}

TEST_F(Zooming, TheFirstLineShownStaysFirst) {
    // Paragraphs that wrap, so that every zoom wraps them again, and a picture-free table.
    showParagraphs(300);
    QScrollBar& bar = *viewer_.verticalScrollBar();

    const QPoint centre = viewer_.viewport()->rect().center();
    const auto wheel = [&](int delta) {
        QWheelEvent event(centre, viewer_.viewport()->mapToGlobal(centre), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(viewer_.viewport(), &event);
    };
    const struct {
        const char* name;
        std::function<void()> zoom;
    } cases[] = {
        {"Ctrl++", [&] { QTest::keyClick(&viewer_, Qt::Key_Plus, Qt::ControlModifier); }},
        {"three Ctrl++",
         [&] {
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(&viewer_, Qt::Key_Plus, Qt::ControlModifier);
         }},
        {"Ctrl+-", [&] { QTest::keyClick(&viewer_, Qt::Key_Minus, Qt::ControlModifier); }},
        {"Ctrl+0", [&] { QTest::keyClick(&viewer_, Qt::Key_0, Qt::ControlModifier); }},
        {"Ctrl+wheel up", [&] { wheel(240); }},
        {"Ctrl+wheel down", [&] { wheel(-360); }},
    };
    for (const auto& c : cases) {
        zoom_.zoomBy(1); // Ctrl+0 then has something to undo
        bar.setValue(bar.maximum() * 2 / 5);
        const QTextCursor top = viewer_.cursorForPosition(QPoint(0, 0));
        ASSERT_GT(top.blockNumber(), 50) << c.name;
        c.zoom();
        const QRect line = viewer_.cursorRect(top);
        EXPECT_LE(std::abs(line.top()), line.height()) << c.name;
    }
}

} // namespace

TEST_F(Zooming, StepsFasterThanTheLayoutAreLaidOutOnceAtTheLast) {
    showParagraphs(2000);
    QScrollBar& bar = *viewer_.verticalScrollBar();
    bar.setValue(bar.maximum() / 2);
    const QTextCursor top = viewer_.cursorForPosition(QPoint(0, 0));
    // Any layout counts as slow here; a long chapter's takes hundreds of milliseconds.
    zoom_.setSlowLayoutMs(-1);
    const auto lineHeight = [&] { return viewer_.cursorRect(top).height(); };
    const QPoint centre = viewer_.viewport()->rect().center();
    const auto notch = [&] {
        QWheelEvent event(centre, viewer_.viewport()->mapToGlobal(centre), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(viewer_.viewport(), &event);
    };
    notch();
    const int first = lineHeight();
    notch();
    QTest::keyClick(&viewer_, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(zoom_.factor(), 1.331, 0.001);
    EXPECT_EQ(lineHeight(), first); // waiting for the event loop
    QApplication::processEvents();
    EXPECT_GE(lineHeight(), first * 1.15);
    const QRect line = viewer_.cursorRect(top);
    EXPECT_LE(std::abs(line.top()), line.height());
    // Asked for by the program, a zoom is laid out at once.
    zoom_.zoomBy(1);
    EXPECT_GE(lineHeight(), first * 1.25);
}


namespace {

// Qt's layout of a document never finishes past this height.
constexpr double kQtLimit = 8'388'607;

// A chapter of `paragraphs` paragraphs of twelve-point text, 1,000 letters each: at the largest
// zoom it stands a few letters to a line in a narrow viewer, far past Qt's limit, while a wide
// one holds it easily.
QByteArray tallChapter(int paragraphs) {
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += QByteArray("Words of a long chapter, ").repeated(40) + "\\par ";
    return rtf + "}";
}

class TallChapter : public ::testing::Test {
protected:
    void SetUp() override {
        viewer_.resize(900, 300);
        viewer_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
    }
    // Laid out to the last block, which lays out everything above it.
    double laidOutHeight() {
        QTextDocument* shown = viewer_.document();
        return shown->documentLayout()->blockBoundingRect(shown->lastBlock()).bottom();
    }
    // Within Qt's limit, and as near the safe height as the foresight allows: held below the
    // largest zoom, the zoom leaves little of it unused.
    void expectHeldNearTheLimit(const char* when) {
        const double height = laidOutHeight();
        EXPECT_LT(height, kQtLimit / 2) << when << ", zoom " << zoom_.factor();
        if (zoom_.factor() < 4.0) {
            EXPECT_GT(height, contents::Zoom::kSafeHeight / 2) << when << ", zoom " << zoom_.factor();
        }
    }

    contents::Viewer viewer_;
    contents::Zoom zoom_{viewer_};
};

TEST_F(TallChapter, NarrowingAtTheLargestZoomHoldsTheHeightWithinQtsLimit) {
    auto document = viewer_.newDocument();
    rtf::load(tallChapter(300), *document);
    viewer_.showDocument(std::move(document));
    zoom_.zoomBy(100);
    EXPECT_EQ(zoom_.factor(), 4.0); // it fits the wide viewer
    double last = zoom_.factor();
    for (const int width : {600, 300, 160, 110}) {
        viewer_.resize(width, 300);
        const std::string when = "narrowed to " + std::to_string(width);
        expectHeldNearTheLimit(when.c_str());
        EXPECT_LE(zoom_.factor(), last);
        last = zoom_.factor();
    }
    EXPECT_LT(zoom_.factor(), 4.0);
    // A step it has no room for is not taken; one back is.
    QTest::keyClick(&viewer_, Qt::Key_Plus, Qt::ControlModifier);
    expectHeldNearTheLimit("Ctrl++ in the narrowest");
    EXPECT_EQ(zoom_.factor(), last);
    QTest::keyClick(&viewer_, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(zoom_.factor(), last);
}

TEST_F(TallChapter, ZoomingInANarrowViewerStopsWhereTheChapterFits) {
    viewer_.resize(110, 300);
    auto document = viewer_.newDocument();
    rtf::load(tallChapter(300), *document);
    viewer_.showDocument(std::move(document));
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&viewer_, Qt::Key_Plus, Qt::ControlModifier);
    QApplication::processEvents();
    expectHeldNearTheLimit("twenty Ctrl++");
    EXPECT_LT(zoom_.factor(), 4.0);
}

TEST_F(TallChapter, AChapterComingInAtAHighZoomIsHeldAsItGrows) {
    // Its first part fits the zoom; the whole does not.
    viewer_.resize(110, 300);
    zoom_.zoomBy(100);
    auto document = viewer_.newDocument();
    auto loading = std::make_unique<rtf::SlicedLoad>(tallChapter(300), *document, 4096);
    viewer_.showLoading(std::move(document), std::move(loading));
    EXPECT_EQ(zoom_.factor(), 4.0);
    for (int turns = 0; viewer_.isLoading() && turns < 100'000; ++turns)
        QApplication::processEvents();
    ASSERT_FALSE(viewer_.isLoading());
    QApplication::processEvents(); // the layout again at the zoom it was held at
    expectHeldNearTheLimit("built");
    EXPECT_LT(zoom_.factor(), 4.0);
}

TEST_F(TallChapter, AChapterInSegmentsGoesToTheLargestZoomInTheNarrowestViewer) {
    // Only a window of it is laid out at a time, which is never too tall.
    viewer_.resize(110, 300);
    viewer_.showChapter(std::make_shared<chapter::ChapterModel>(tallChapter(300)));
    ASSERT_TRUE(viewer_.chapterWindow());
    zoom_.zoomBy(100);
    EXPECT_EQ(zoom_.factor(), 4.0);
    EXPECT_LT(laidOutHeight(), kQtLimit / 2);
    viewer_.setFocus();
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(viewer_.chapterWindow()->holdsEnd());
    EXPECT_LT(laidOutHeight(), kQtLimit / 2);
    viewer_.resize(900, 300);
    viewer_.resize(110, 300);
    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(viewer_.chapterWindow()->holdsStart());
    EXPECT_LT(laidOutHeight(), kQtLimit / 2);
    EXPECT_EQ(zoom_.factor(), 4.0);
}

} // namespace
