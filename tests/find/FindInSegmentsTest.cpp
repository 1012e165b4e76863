#include "app/TForm1.h"
#include "contents/Viewer.h"
#include "find/MatchMarks.h"
#include "platform/Environment.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <span>
#include <string>

using namespace karnowex;
namespace fs = std::filesystem;

namespace {

constexpr int kLines = 60000;
constexpr int kEvery = 3000; // a line with the marker every so many
constexpr int kMarkers = kLines / kEvery;

// A book whose first chapter is far too long for a window of segments: numbered lines, the
// marker word on every kEvery-th, and a word of its own near the end. The other chapters are a
// line each.
struct SegmentsBook {
    SegmentsBook() {
        std::string rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 ";
        for (int i = 0; i < kLines; ++i) {
            rtf += "\\pard Line " + std::to_string(i);
            if (i % kEvery == kEvery / 2)
                rtf += " beacon";
            if (i == kLines - 100)
                rtf += " lonely";
            rtf += "\\par\n";
        }
        chapters[0] = rtf + "}";
        for (size_t n = 1; n < chapters.size(); ++n)
            chapters[n] = "{\\rtf1 Chapter " + std::to_string(n + 1) + "\\par}";
        for (size_t n = 0; n < chapters.size(); ++n) {
            names[n] = "DOC_" + std::to_string(n + 1);
            table.push_back({names[n], "FILE",
                             std::as_bytes(std::span(chapters[n].data(), chapters[n].size()))});
        }
    }
    std::array<std::string, 28> names, chapters;
    std::vector<platform::Resource> table;
};

const SegmentsBook& book() {
    static const SegmentsBook instance;
    return instance;
}

class FindInSegments : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = karnowex::test::freshTestFolder("find-segments");
        env_.driveRoot = root_;
        env_.resources = book().table;
        form_ = std::make_unique<TForm1>(env_);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        // The long chapter: the first entry under the first heading.
        QTreeWidget& tree = *form_->findChild<QTreeWidget*>("TreeView1");
        tree.setCurrentItem(*++QTreeWidgetItemIterator(&tree));
        ASSERT_TRUE(viewer().chapterWindow());
    }
    void TearDown() override {
        form_.reset();
        fs::remove_all(root_);
    }

    contents::Viewer& viewer() { return *form_->findChild<contents::Viewer*>("RichEdit1"); }
    QLineEdit& field() { return *form_->findChild<QLineEdit*>("FindField"); }
    QString status() { return form_->findChild<QLabel*>("FindStatus")->text(); }
    QString selectedLine() { return viewer().textCursor().block().text(); }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !status().contains("searching"); }, 10'000))
            << status().toStdString();
    }
    void type(const QString& query) {
        QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
        field().setText(query);
        settle();
    }
    static QString markerLine(int k) {
        return QStringLiteral("Line %1 beacon").arg(k * kEvery + kEvery / 2);
    }

    fs::path root_;
    platform::Environment env_;
    std::unique_ptr<TForm1> form_;
};

} // namespace

TEST_F(FindInSegments, EveryMatchIsCountedAndReachedInTurnThroughTheWholeChapter) {
    type(QStringLiteral("beacon"));
    EXPECT_EQ(selectedLine(), markerLine(0));
    EXPECT_TRUE(status().startsWith(QStringLiteral("1 of %1 in this chapter").arg(kMarkers)))
        << status().toStdString();
    // The marks on the chapter's bar, as evenly spread down it as the lines down the chapter.
    auto& marks = *viewer().findChild<find::MatchMarks*>();
    const std::vector<int> rows = marks.rows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kMarkers));
    EXPECT_EQ(marks.currentRow(), rows.front());
    int narrowest = std::numeric_limits<int>::max(), widest = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        narrowest = std::min(narrowest, rows[i] - rows[i - 1]);
        widest = std::max(widest, rows[i] - rows[i - 1]);
    }
    EXPECT_GT(narrowest, 0);
    EXPECT_LE(widest - narrowest, 2);
    for (int k = 1; k < kMarkers; ++k) {
        QTest::keyClick(&field(), Qt::Key_Return);
        settle();
        ASSERT_EQ(selectedLine(), markerLine(k)) << k;
        ASSERT_TRUE(status().startsWith(QStringLiteral("%1 of %2").arg(k + 1).arg(kMarkers)))
            << status().toStdString();
        // Shown on screen, where the window moved to it.
        const QRect caret = viewer().cursorRect();
        EXPECT_GE(caret.top(), 0) << k;
        EXPECT_LT(caret.bottom(), viewer().viewport()->height()) << k;
    }
    // The only chapter with the word: round again to its first, and back to its last.
    QTest::keyClick(&field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(selectedLine(), markerLine(0));
    QTest::keyClick(&field(), Qt::Key_Return, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(selectedLine(), markerLine(kMarkers - 1));
}

TEST_F(FindInSegments, TypingFindsAMatchFarBelowWhatIsBuilt) {
    type(QStringLiteral("lonely"));
    EXPECT_EQ(selectedLine(), QStringLiteral("Line %1 lonely").arg(kLines - 100));
    EXPECT_TRUE(status().startsWith(QStringLiteral("1 of 1 in this chapter")))
        << status().toStdString();
    EXPECT_TRUE(viewer().chapterWindow()->holds(viewer().chapterWindow()->model().count() - 1));
}

TEST_F(FindInSegments, AChapterTheIndexHasReadIsCutWholeAsItIsChosen) {
    type(QStringLiteral("lonely")); // the book answered: every chapter is read
    field().clear();                // no query, which would need the whole cut at once
    QTreeWidget& tree = *form_->findChild<QTreeWidget*>("TreeView1");
    QTreeWidgetItemIterator second(&tree);
    ++second;
    ++second;
    tree.setCurrentItem(*second);
    tree.setCurrentItem(*++QTreeWidgetItemIterator(&tree));
    ASSERT_TRUE(viewer().chapterWindow());
    // No event has run since the choice: the whole cut is the index's, not a thread's.
    EXPECT_TRUE(viewer().chapterWindow()->model().isComplete());
    EXPECT_GT(viewer().chapterWindow()->model().count(), contents::Viewer::kMostWindowSegments);
}
