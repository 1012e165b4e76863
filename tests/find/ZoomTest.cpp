#include "find/Zoom.h"

#include "contents/Viewer.h"
#include "rtf/Loader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTest>
#include <QTextDocument>
#include <QWheelEvent>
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
    double width() {
        // The widest line: the document is laid out at the viewer's width, so its ideal width
        // is what grows with the text.
        return viewer_.document()->idealWidth();
    }

    contents::Viewer viewer_;
    find::Zoom zoom_{viewer_};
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

} // namespace
