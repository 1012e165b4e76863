#include "contents/Navigation.h"

#include "contents/ContentsTable.h"
#include "contents/Selection.h"
#include "contents/Viewer.h"
#include "platform/Environment.h"

#include "tests/support/TestFiles.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace karnowex;
using namespace karnowex::contents;
namespace fs = std::filesystem;

namespace {

// A chapter of `lines` numbered lines of RTF, each saying which chapter it belongs to.
std::string chapter(const std::string& name, int lines) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < lines; ++i)
        rtf += name + " line " + std::to_string(i) + "\\par ";
    return rtf + "}";
}

const std::string doc1 = chapter("DOC_1", 600);
const std::string doc2 = chapter("DOC_2", 600);
// Long enough to be built from the event loop.
const std::string doc3 = chapter("DOC_3", 40000);

std::span<const std::byte> bytesOf(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

const platform::Resource book[] = {
    {"DOC_1", "FILE", bytesOf(doc1)},
    {"DOC_2", "FILE", bytesOf(doc2)},
    {"DOC_3", "FILE", bytesOf(doc3)},
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = karnowex::test::freshTestFolder("navigation");
        fs::create_directories(root_ / "Karnowex");
        env_.driveRoot = root_;
        env_.resources = book;
        // The three sections of the contents and their entries, as the window's tree has them.
        for (const int entries : {4, 18, 6}) {
            auto* section = new QTreeWidgetItem(&tree_, {QStringLiteral("section")});
            for (int i = 0; i < entries; ++i)
                new QTreeWidgetItem(section, {QStringLiteral("entry")});
        }
        QObject::connect(&tree_, &QTreeWidget::currentItemChanged,
                         [this] { showSelectedEntry(env_, tree_, viewer_); });
        auto* layout = new QHBoxLayout(&window_);
        layout->addWidget(&tree_);
        layout->addWidget(&viewer_);
        navigation_.bindInput(window_);
        window_.resize(800, 500);
        // Not the tree, which would choose its first entry on getting the focus.
        viewer_.setFocus();
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    void TearDown() override { fs::remove_all(root_); }

    void choose(int entry) { tree_.setCurrentItem(entryItem(tree_, entry)); }
    int chosen() { return entryIndex(tree_, tree_.currentItem()); }
    std::string workingFile() { return karnowex::test::readBytes(root_ / "Karnowex" / "r.rtf"); }
    // The line shown first, as its text.
    QString topText() { return viewer_.cursorForPosition(QPoint(0, 1)).block().text(); }
    void scrollTo(int line) {
        // A chapter shown in segments: the window is moved to the segment holding the line.
        viewer_.completeChapter();
        if (const ChapterWindow* window = viewer_.chapterWindow()) {
            const QString ending = QStringLiteral(" line %1").arg(line);
            for (int segment = 0; segment < window->model().count(); ++segment) {
                viewer_.bringIn(segment);
                for (QTextBlock b = viewer_.document()->begin(); b.isValid(); b = b.next())
                    if (b.text().endsWith(ending)) {
                        line = b.blockNumber();
                        segment = window->model().count();
                        break;
                    }
            }
        }
        QTextCursor cursor(viewer_.document()->findBlockByNumber(line));
        QScrollBar& bar = *viewer_.verticalScrollBar();
        bar.setValue(bar.value() + viewer_.cursorRect(cursor).top());
        ASSERT_EQ(topText(), viewer_.document()->findBlockByNumber(line).text());
    }
    void back() { QTest::keyClick(&viewer_, Qt::Key_Left, Qt::AltModifier); }
    void forward() { QTest::keyClick(&viewer_, Qt::Key_Right, Qt::AltModifier); }
    void mouseButton(QWidget& widget, Qt::MouseButton button) {
        QTest::mouseClick(&widget, button, {}, widget.rect().center());
    }
    void waitUntilBuilt() {
        if (viewer_.isLoading()) {
            QSignalSpy loaded(&viewer_, &Viewer::loaded);
            ASSERT_TRUE(loaded.wait(20000));
        }
    }

    fs::path root_;
    platform::Environment env_;
    QWidget window_;
    QTreeWidget tree_;
    Viewer viewer_;
    Navigation navigation_{tree_, viewer_};
};

} // namespace

TEST_F(NavigationTest, BackAndForwardReturnToChapterAndLineThroughTheTree) {
    choose(1);
    scrollTo(200);
    choose(2);
    scrollTo(50);
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ControlModifier); // a jump within DOC_2
    const QString end = topText();
    ASSERT_NE(end, QStringLiteral("DOC_2 line 50"));

    back();
    EXPECT_EQ(topText(), QStringLiteral("DOC_2 line 50"));
    back();
    EXPECT_EQ(chosen(), 1);
    EXPECT_TRUE(workingFile() == doc1); // written again by the choice, as for any other
    EXPECT_EQ(topText(), QStringLiteral("DOC_1 line 200"));
    back(); // nothing was read before
    EXPECT_EQ(chosen(), 1);

    forward();
    EXPECT_EQ(chosen(), 2);
    EXPECT_TRUE(workingFile() == doc2);
    EXPECT_EQ(topText(), QStringLiteral("DOC_2 line 50"));
    forward();
    EXPECT_EQ(topText(), end);
    EXPECT_EQ(navigation_.history().ahead(), 0u);
}

TEST_F(NavigationTest, TheMouseButtonsGoBackAndForwardWithoutChoosingUnderThePointer) {
    choose(1);
    scrollTo(300);
    choose(2);
    mouseButton(*tree_.viewport(), Qt::BackButton); // over an entry of the tree
    EXPECT_EQ(chosen(), 1);
    EXPECT_EQ(topText(), QStringLiteral("DOC_1 line 300"));
    mouseButton(*viewer_.viewport(), Qt::ForwardButton);
    EXPECT_EQ(chosen(), 2);
    mouseButton(*viewer_.viewport(), Qt::BackButton);
    EXPECT_EQ(chosen(), 1); // one button press, one step
}

TEST_F(NavigationTest, AHeadingIsAPlaceAndALongChapterShowsTheLineAgain) {
    choose(3);
    waitUntilBuilt();
    scrollTo(30000);
    choose(0); // a heading: the viewer empties, the working file stays
    EXPECT_TRUE(viewer_.document()->isEmpty());
    choose(1);

    back();
    EXPECT_EQ(chosen(), 0);
    EXPECT_TRUE(viewer_.document()->isEmpty());
    back();
    EXPECT_EQ(chosen(), 3);
    EXPECT_TRUE(workingFile() == doc3);
    // Shown in segments: the line's at once.
    ASSERT_TRUE(viewer_.chapterWindow());
    EXPECT_EQ(topText(), QStringLiteral("DOC_3 line 30000"));
}
