#include "FixtureBook.h"

#include "app/TForm1.h"
#include "contents/Viewer.h"
#include "find/BookSearch.h"
#include "find/ChapterText.h"
#include "find/FindBar.h"
#include "find/FindTarget.h"
#include "find/MatchList.h"
#include "find/ShownText.h"
#include "rtf/Loader.h"
#include "tests/support/TestFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace karnowex;
using namespace karnowex::find;
using karnowex::find::test::fixtureBook;
namespace fs = std::filesystem;

namespace {

class FindInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = karnowex::test::freshTestFolder("find");
        env_.driveRoot = root_;
        env_.resources = fixtureBook().table;
        form_ = std::make_unique<TForm1>(env_);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override {
        form_.reset();
        fs::remove_all(root_);
    }

    QTreeWidget& tree() { return *form_->findChild<QTreeWidget*>("TreeView1"); }
    contents::Viewer& viewer() { return *form_->findChild<contents::Viewer*>("RichEdit1"); }
    FindBar& bar() { return *form_->findChild<FindBar*>("FindBar"); }
    QLineEdit& field() { return *form_->findChild<QLineEdit*>("FindField"); }
    QString status() { return form_->findChild<QLabel*>("FindStatus")->text(); }
    int currentEntry() {
        int index = 0;
        for (QTreeWidgetItemIterator it(&tree()); *it; ++it, ++index)
            if (*it == tree().currentItem())
                return index;
        return -1;
    }
    QTreeWidgetItem* entry(int index) {
        QTreeWidgetItemIterator it(&tree());
        for (int i = 0; i < index; ++i)
            ++it;
        return *it;
    }
    QString selected() { return viewer().textCursor().selectedText(); }
    std::string workingFile() { return karnowex::test::readBytes(root_ / "Karnowex" / "r.rtf"); }

    // Types a query as a user would and waits until the whole book has answered.
    void type(const QString& query) {
        QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
        field().setText(query);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !status().contains("searching"); }, 5000))
            << status().toStdString();
    }
    // A key to whatever has the focus, and the step it makes finished.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
    }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !status().contains("searching"); }, 10'000));
    }

    fs::path root_;
    platform::Environment env_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(FindInWindow, NothingShowsAtStartAndCtrlFOpensTheBarFocused) {
    EXPECT_TRUE(bar().isHidden());
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &field());

    field().setText("елка");
    key(Qt::Key_Escape);
    EXPECT_TRUE(bar().isHidden());
    EXPECT_TRUE(viewer().extraSelections().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), &viewer());

    // F3 with the bar hidden shows it again, the last query selected, ready to be typed over.
    QTest::keyClick(&viewer(), Qt::Key_F3);
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(field().selectedText(), QString::fromUtf8("елка"));
}

struct FindCase {
    const char* name;
    const char* query;
    int entry;            // where Enter from the start goes
    const char* selected; // what it selects there
    const char* status;   // and what the bar says then
};

class FindCases : public FindInWindow, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindCases, EnterFromTheStartSelectsTheFirstMatchOfTheBook) {
    const FindCase& c = GetParam();
    type(QString::fromUtf8(c.query));
    if (c.entry < 0) {
        EXPECT_EQ(status(), "Not found");
        const int before = currentEntry();
        key(Qt::Key_Return);
        EXPECT_EQ(currentEntry(), before);
        EXPECT_EQ(viewer().document()->toPlainText(), "");
        return;
    }
    key(Qt::Key_Return);
    ASSERT_EQ(currentEntry(), c.entry);
    EXPECT_EQ(selected(), QString::fromUtf8(c.selected));
    // The first in the chapter: nothing like it before.
    EXPECT_EQ(viewer().textCursor().selectionStart(),
              viewer().document()->toPlainText().indexOf(QString::fromUtf8(c.selected)
                                                             .replace(QChar::LineSeparator, u'\n')
                                                             .replace(QChar::Nbsp, u' ')));
    EXPECT_EQ(status(), QString::fromUtf8(c.status));
}

INSTANTIATE_TEST_SUITE_P(
    Book, FindCases,
    ::testing::Values(
        FindCase{"cyrillic_case", "приказ", 1, "ПРИКАЗ", "1 of 1 in this chapter · 1 in 1 chapter"},
        FindCase{"yo_matches_e", "ЕЛКА", 1, "Ёлка", "1 of 2 in this chapter · 2 in 1 chapter"},
        FindCase{"soft_hyphen", "бухгалтер", 1, "бух\u00ADгалтер",
                 "1 of 1 in this chapter · 1 in 1 chapter"},
        FindCase{"table_cell", "счет 90", 2, "Счет 90", "1 of 1 in this chapter · 1 in 1 chapter"},
        FindCase{"footnote", "сноска о резерве", 3, "Сноска о резерве",
                 "1 of 1 in this chapter · 1 in 1 chapter"},
        FindCase{"body_and_footnote", "резерв", 3, "Резерв",
                 "1 of 2 in this chapter · 2 in 1 chapter"},
        FindCase{"pattern_characters", "(a+b)*[c] и .*{}\\|^$?+", 4, "(a+b)*[c] и .*{}\\|^$?+",
                 "1 of 1 in this chapter · 1 in 1 chapter"},
        FindCase{"spaces_across_a_line_break", "счета 62", 6, "счета\u202862",
                 "1 of 1 in this chapter · 1 in 1 chapter"},
        FindCase{"tab", "на конец", 6, "на\tконец", "1 of 1 in this chapter · 1 in 1 chapter"},
        FindCase{"no_break_space", "100 000", 6, "100\u00A0000",
                 "1 of 1 in this chapter · 1 in 1 chapter"},
        FindCase{"many_chapters", "глава", 7, "Глава",
                 "1 of 1 in this chapter · 19 in 19 chapters"},
        FindCase{"in_no_chapter",
                 "очень длинный запрос, длиннее любой главы книги "
                 "и всех её сносок, таблиц и списков вместе взятых",
                 -1, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a step lands: the contents entry, its chapter, and what the bar says there.
struct Step {
    int entry, chapter;
    const char* status;
};

// Entry 22 is DOC_21 (two matches), 23 is DOC_28, 25 is DOC_22; headings are skipped.
TEST_F(FindInWindow, NextCrossesChaptersInContentsOrderThroughTheTreeAndWraps) {
    type(QString::fromUtf8("стандарт"));
    EXPECT_EQ(status(), "4 in 3 chapters");
    const Step steps[] = {
        {22, 21, "1 of 2 in this chapter · 4 in 3 chapters"},
        {22, 21, "2 of 2 in this chapter · 4 in 3 chapters"},
        {23, 28, "1 of 1 in this chapter · 4 in 3 chapters"},
        {25, 22, "1 of 1 in this chapter · 4 in 3 chapters"},
        {22, 21, "1 of 2 in this chapter · 4 in 3 chapters"},
    };
    for (const auto& step : steps) {
        key(Qt::Key_Return);
        ASSERT_EQ(currentEntry(), step.entry) << step.status;
        EXPECT_TRUE(entry(step.entry)->parent()->isExpanded());
        // Shown through the selection rule: the working file holds the chapter.
        EXPECT_EQ(workingFile(), fixtureBook().chapter(step.chapter));
        EXPECT_EQ(selected().toLower(), QString::fromUtf8("стандарт"));
        EXPECT_EQ(status(), QString::fromUtf8(step.status));
    }
}

TEST_F(FindInWindow, PreviousMirrorsNext) {
    type(QString::fromUtf8("стандарт"));
    key(Qt::Key_Return); // entry 22, first match
    const Step steps[] = {
        {25, 22, "1 of 1 in this chapter · 4 in 3 chapters"},
        {23, 28, "1 of 1 in this chapter · 4 in 3 chapters"},
        {22, 21, "2 of 2 in this chapter · 4 in 3 chapters"},
        {22, 21, "1 of 2 in this chapter · 4 in 3 chapters"},
    };
    for (const auto& step : steps) {
        key(Qt::Key_Return, Qt::ShiftModifier);
        ASSERT_EQ(currentEntry(), step.entry) << step.status;
        EXPECT_EQ(workingFile(), fixtureBook().chapter(step.chapter));
        EXPECT_EQ(status(), QString::fromUtf8(step.status));
    }
    // Shift+F3 from anywhere in the window steps back too.
    QTest::keyClick(&viewer(), Qt::Key_F3, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(currentEntry(), 25);
}

TEST_F(FindInWindow, TheBarStaysWhileReadingAndNextStartsFromTheChosenChapter) {
    type(QString::fromUtf8("стандарт"));
    tree().setCurrentItem(entry(23)); // DOC_28, chosen in the tree
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(field().text(), QString::fromUtf8("стандарт"));
    EXPECT_EQ(workingFile(), fixtureBook().chapter(28));
    EXPECT_EQ(status(), "1 in this chapter · 4 in 3 chapters");
    key(Qt::Key_Return);
    EXPECT_EQ(currentEntry(), 23);
    EXPECT_EQ(status(), "1 of 1 in this chapter · 4 in 3 chapters");

    // A heading shows nothing; next starts after it.
    tree().setCurrentItem(entry(24));
    EXPECT_EQ(status(), "4 in 3 chapters");
    key(Qt::Key_Return);
    EXPECT_EQ(currentEntry(), 25);
}

TEST_F(FindInWindow, TypingSelectsTheFirstMatchOnScreenAndHighlightsThem) {
    tree().setCurrentItem(entry(1));
    type(QString::fromUtf8("е"));
    EXPECT_EQ(currentEntry(), 1); // typing stays in the chapter shown
    EXPECT_EQ(selected(), QString::fromUtf8("е"));
    EXPECT_GT(viewer().extraSelections().size(), 3);
    field().clear(); // an empty field clears everything
    EXPECT_TRUE(viewer().extraSelections().isEmpty());
    EXPECT_EQ(status(), "");
}

TEST_F(FindInWindow, TheListShowsTheChaptersWithMatchesAndGoesToOne) {
    type(QString::fromUtf8("стандарт"));
    key(Qt::Key_Down);
    auto* list = form_->findChild<MatchList*>("FindMatchList");
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_EQ(list->list().count(), 3);
    QStringList rows;
    for (int row = 0; row < 3; ++row)
        rows << qobject_cast<QLabel*>(list->list().itemWidget(list->list().item(row)))->text();
    EXPECT_TRUE(rows[0].startsWith(entry(22)->text(0).toHtmlEscaped())) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains("(2)"));
    EXPECT_TRUE(rows[0].contains(QString::fromUtf8("<b>Стандарт</b> один")))
        << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(entry(23)->text(0).toHtmlEscaped()));
    EXPECT_TRUE(rows[2].contains(QString::fromUtf8("Пояснения к <b>стандарт</b>у")));

    list->list().setCurrentRow(1);
    QTest::keyClick(&list->list(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(currentEntry(), 23);
    EXPECT_EQ(workingFile(), fixtureBook().chapter(28));
    EXPECT_EQ(selected(), QString::fromUtf8("стандарт"));
}

TEST_F(FindInWindow, AMatchNotBuiltYetIsReachedWhileTheWindowAnswers) {
    type(QString::fromUtf8("конец длинной"));
    QTest::keyClick(&field(), Qt::Key_Return);
    QTest::keyClick(&field(), Qt::Key_Return); // asked for while the first is on its way
    EXPECT_EQ(currentEntry(), 21);
    EXPECT_TRUE(viewer().isLoading());
    EXPECT_TRUE(status().contains("searching"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentEntry() == 23; }, 10'000));
    settle();
    EXPECT_EQ(workingFile(), fixtureBook().chapter(28));
    EXPECT_EQ(status(), "1 of 1 in this chapter · 2 in 2 chapters");

    key(Qt::Key_Return, Qt::ShiftModifier); // back to the long chapter's last match
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status().contains("searching"); }, 10'000));
    EXPECT_EQ(currentEntry(), 21);
    EXPECT_EQ(selected(), QString::fromUtf8("конец длинной"));
    EXPECT_EQ(status(), "1 of 1 in this chapter · 2 in 2 chapters");
}

TEST(FindStatusText, SaysWhereTheMatchesAre) {
    FindStatus status;
    status.active = true;
    status.chapterShown = true;
    status.current = 3;
    status.inChapter = 17;
    status.inBook = 240;
    status.chapters = 9;
    EXPECT_EQ(FindBar::statusText(status), "3 of 17 in this chapter · 240 in 9 chapters");
    status.inChapter = 25'000;
    status.inBook = 1'000'000;
    EXPECT_EQ(FindBar::statusText(status),
              "3 of more than 10,000 in this chapter · more than 10,000 in 9 chapters");
    status.complete = false;
    EXPECT_TRUE(FindBar::statusText(status).endsWith(", searching…"));
    status = {};
    status.active = true;
    EXPECT_EQ(FindBar::statusText(status), "Not found");
}

// What is searched for a chapter not on display is what the viewer shows once it is.
TEST(SearchableText, TheIndexFoldsAsTheViewerShows) {
    const auto& book = fixtureBook();
    for (int n = 1; n <= 28; ++n) {
        const std::string& bytes = book.chapter(n);
        QTextDocument document;
        ASSERT_TRUE(rtf::load(QByteArrayView(bytes.data(), bytes.size()), document));
        ShownText shown;
        shown.catchUp(&document, true);
        EXPECT_EQ(shown.folded().text,
                  fold(viewerText(QByteArrayView(bytes.data(), bytes.size()))).text)
            << n;
    }
}

} // namespace
