#include "FixtureBook.h"

#include "app/TForm1.h"
#include "contents/TopLine.h"
#include "contents/Viewer.h"
#include "find/BookSearch.h"
#include "find/ChapterText.h"
#include "find/ElidedLabel.h"
#include "find/FindBar.h"
#include "find/FindTarget.h"
#include "find/MatchList.h"
#include "find/MatchMarks.h"
#include "find/ShownText.h"
#include "find/ViewerFind.h"
#include "rtf/Loader.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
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
    ElidedLabel& place() { return *form_->findChild<ElidedLabel*>("FindPlace"); }
    // Where the last step went, as the bar shows it after the counts.
    QString placeShown() { return place().text(); }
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

TEST_F(FindInWindow, WithTheBarOpenTheChapterShownIsFoldedBeforeTheFirstKeystroke) {
    const ViewerFind& find = *viewer().findChild<ViewerFind*>();
    const auto folded = [&] {
        return find.shown().document() == viewer().document() && find.shown().complete();
    };
    const auto foldedInOneGo = [&] {
        ShownText whole;
        whole.catchUp(viewer().document(), true);
        return whole.folded().text;
    };
    // Closed: nothing is folded, however long the chapter is read.
    tree().setCurrentItem(entry(1));
    QTest::qWait(50);
    EXPECT_TRUE(find.shown().folded().text.isEmpty());
    // Opened: folded from the event loop, and the first keystroke finds what it always did.
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor(folded, 5000));
    EXPECT_EQ(find.shown().folded().text, foldedInOneGo());
    type(QString::fromUtf8("е"));
    EXPECT_EQ(selected(), QString::fromUtf8("е"));
    EXPECT_GT(viewer().extraSelections().size(), 3);
    // Another chapter with the bar open, the long one built from the event loop: folded as it
    // is built, to its end.
    field().clear();
    tree().setCurrentItem(entry(21));
    EXPECT_TRUE(viewer().isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer().isLoading() && folded(); }, 10'000));
    EXPECT_EQ(find.shown().folded().text, foldedInOneGo());
    type(QString::fromUtf8("последний абзац"));
    EXPECT_EQ(selected().toLower(), QString::fromUtf8("последний абзац"));
    EXPECT_EQ(status(), "1 of 1 in this chapter · 1 in 1 chapter");
    // Closed again: the next chapter shown is not folded.
    key(Qt::Key_Escape);
    tree().setCurrentItem(entry(1));
    QTest::qWait(50);
    EXPECT_TRUE(find.shown().folded().text.isEmpty());
}

// The long chapter (entry 21), built to its end, with the view in its middle.
void showLongChapterAtItsMiddle(QTreeWidgetItem* item, contents::Viewer& viewer) {
    item->treeWidget()->setCurrentItem(item);
    viewer.finishLoading();
    QCoreApplication::processEvents();
    viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->maximum() / 2);
}

TEST_F(FindInWindow, AMatchIsShownAThirdDownTheViewWhicheverWayTheStepGoes) {
    showLongChapterAtItsMiddle(entry(21), viewer());
    type(QString::fromUtf8("длинной главы"));
    const int third = viewer().viewport()->height() / 3;
    int last = viewer().textCursor().selectionStart();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int direction;
    } steps[] = {{Qt::Key_Return, Qt::NoModifier, 1},
                 {Qt::Key_F3, Qt::NoModifier, 1},
                 {Qt::Key_F3, Qt::ShiftModifier, -1},
                 {Qt::Key_Return, Qt::ShiftModifier, -1}};
    for (const auto& step : steps) {
        key(step.key, step.modifiers);
        const QTextCursor cursor = viewer().textCursor();
        EXPECT_EQ(selected(), QString::fromUtf8("длинной главы"));
        EXPECT_EQ((cursor.selectionStart() > last ? 1 : -1), step.direction);
        last = cursor.selectionStart();
        QTextCursor start(cursor);
        start.setPosition(cursor.selectionStart());
        const QRect line = viewer().cursorRect(start);
        EXPECT_LE(std::abs(line.top() - third), line.height())
            << "line at " << line.top() << " of " << viewer().viewport()->height();
    }
}

// Typing moves the view only to bring a match into it, and never creeps, not even when the top
// line is cut off (setting the caret there would bring that line in by a few pixels a letter).
TEST_F(FindInWindow, TypingMovesTheViewOnlyToBringAMatchIn) {
    const struct {
        const char* query;
        bool matchBelow; // the first letter's match is below the view, brought in once
    } cases[] = {
        {"рабочий план", false},   // matches in another chapter only
        {"последний абзац", true}, // "п" first matches on the chapter's last line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        showLongChapterAtItsMiddle(entry(21), viewer());
        QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
        field().clear();
        QScrollBar& bar = *viewer().verticalScrollBar();
        // The top line half cut off.
        const QRect line = viewer().cursorRect(contents::textAt(viewer(), QPoint(0, 0)));
        bar.setValue(bar.value() + line.top() + line.height() / 2);
        ASSERT_LT(viewer().cursorRect(contents::textAt(viewer(), QPoint(0, 0))).top(), -2);
        int before = bar.value();
        const QString query = QString::fromUtf8(c.query);
        for (qsizetype i = 0; i < query.size(); ++i) {
            // A letter as a keyboard of any layout sends it.
            QTest::sendKeyEvent(QTest::Click, &field(), Qt::Key_unknown, QString(query[i]),
                                Qt::NoModifier);
            QCoreApplication::processEvents();
            if (i == 0 && c.matchBelow) {
                EXPECT_NE(bar.value(), before);
                before = bar.value();
            } else {
                EXPECT_EQ(bar.value(), before) << "after " << (i + 1) << " letters";
            }
        }
        settle();
        EXPECT_EQ(field().text(), query);
        EXPECT_EQ(bar.value(), before);
        EXPECT_EQ(selected(), c.matchBelow ? QString::fromUtf8("Последний абзац") : QString());
        QTest::keyClick(&field(), Qt::Key_Escape);
    }
}

// Typed at once after a chapter is chosen, while its layout is still being made: found from the
// chapter's top, not from wherever the layout had got to.
TEST_F(FindInWindow, TypingJustAfterAChoiceFindsFromTheTop) {
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
    const QString query = QString::fromUtf8("длинной главы");
    for (const int chosen : {21, 23, 21}) {
        SCOPED_TRACE(chosen);
        tree().setCurrentItem(entry(chosen));
        field().setText(query);
        EXPECT_EQ(selected(), query);
        EXPECT_EQ(viewer().textCursor().selectionStart(),
                  viewer().document()->toPlainText().indexOf(query));
        field().clear();
        tree().setCurrentItem(entry(2));
    }
}

// A match already clear of the view's edges is selected where it is, as typed; one against an
// edge is brought a third down.
TEST_F(FindInWindow, TypingSelectsAMatchWhereItIsWhenItIsClearOfTheEdges) {
    showLongChapterAtItsMiddle(entry(21), viewer());
    const int height = viewer().viewport()->height();
    QScrollBar& bar = *viewer().verticalScrollBar();
    for (const double at : {0.6, 0.98}) {
        SCOPED_TRACE(at);
        const QTextCursor there = contents::textAt(viewer(), QPoint(0, int(height * at)));
        // "Абзац 1234 длинной": its number alone would be found on lines above.
        const QString query = there.block().text().section(u' ', 0, 2);
        const int before = bar.value();
        type(query);
        ASSERT_EQ(selected(), query);
        QTextCursor start(viewer().document());
        start.setPosition(viewer().textCursor().selectionStart());
        const QRect line = viewer().cursorRect(start);
        if (at < 0.9) {
            EXPECT_EQ(bar.value(), before);
        } else {
            EXPECT_LE(std::abs(line.top() - height / 3), line.height())
                << "line at " << line.top() << " of " << height;
        }
        QTest::keyClick(&field(), Qt::Key_Escape);
    }
}

TEST_F(FindInWindow, TypingReachesAMatchNotBuiltYetWithoutLeavingTheChapter) {
    tree().setCurrentItem(entry(21));
    ASSERT_TRUE(viewer().isLoading());
    ASSERT_FALSE(viewer().document()->toPlainText().contains(QString::fromUtf8("конец длинной")));
    type(QString::fromUtf8("конец длинной"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selected().isEmpty(); }, 10'000));
    EXPECT_EQ(selected(), QString::fromUtf8("конец длинной"));
    EXPECT_EQ(currentEntry(), 21);
    const QRect caret = viewer().cursorRect();
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), viewer().viewport()->height());

    // A query the chapter does not hold builds it to its end and stays in it.
    tree().setCurrentItem(entry(1));
    tree().setCurrentItem(entry(21));
    ASSERT_TRUE(viewer().isLoading());
    type(QString::fromUtf8("конец короткой"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer().isLoading(); }, 10'000));
    QApplication::processEvents();
    EXPECT_EQ(currentEntry(), 21);
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(FindInWindow, AMatchNotBuiltYetIsShownAThirdDownToo) {
    // Built from the event loop up to the match: more is built after it, for the view to come
    // down that far.
    tree().setCurrentItem(entry(21));
    // Built up to just past the match, as a step that builds up to a match leaves it.
    while (viewer().isLoading() &&
           !viewer().document()->toPlainText().contains(QString::fromUtf8("Абзац 1501 ")))
        viewer().loadMore(512);
    ASSERT_TRUE(viewer().isLoading());
    type(QString::fromUtf8("абзац 1500 длинной"));
    ASSERT_EQ(selected(), QString::fromUtf8("Абзац 1500 длинной"));
    QTextCursor start(viewer().document());
    start.setPosition(viewer().textCursor().selectionStart());
    const QRect line = viewer().cursorRect(start);
    EXPECT_LE(std::abs(line.top() - viewer().viewport()->height() / 3), line.height())
        << "line at " << line.top() << " of " << viewer().viewport()->height();
}

TEST_F(FindInWindow, AStepAfterEscapeGoesOnFromTheMatchTheBarClosedOn) {
    showLongChapterAtItsMiddle(entry(21), viewer());
    type(QString::fromUtf8("длинной главы"));
    key(Qt::Key_Return);
    const int first = viewer().textCursor().selectionStart();
    key(Qt::Key_Return);
    const int second = viewer().textCursor().selectionStart();
    key(Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(viewer().textCursor().selectionStart(), first);
    const QString atFirst = status();

    key(Qt::Key_Escape);
    ASSERT_TRUE(bar().isHidden());
    QTest::keyClick(&viewer(), Qt::Key_F3);
    settle();
    EXPECT_TRUE(bar().isVisible());
    EXPECT_EQ(viewer().textCursor().selectionStart(), second);
    EXPECT_EQ(selected(), QString::fromUtf8("длинной главы"));

    key(Qt::Key_Escape);
    QTest::keyClick(&viewer(), Qt::Key_F3, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(viewer().textCursor().selectionStart(), first);
    EXPECT_EQ(status(), atFirst);
}

TEST_F(FindInWindow, AStepNamesTheChapterItEntersAndSaysWhenItGoesRoundTheBook) {
    type(QString::fromUtf8("стандарт"));
    const QString round = QString::fromUtf8(" · from the start of the book");
    const QString back = QString::fromUtf8(" · from the end of the book");
    const struct {
        bool forward;
        int entry;
        bool named;           // the step entered the entry's chapter
        const char* wrapNote; // "start", "end" or nothing
    } steps[] = {
        {true, 22, true, ""},  {true, 22, false, ""},     {true, 23, true, ""},
        {true, 25, true, ""},  {true, 22, true, "start"}, {false, 25, true, "end"},
        {false, 23, true, ""}, {false, 22, true, ""},     {false, 22, false, ""},
    };
    for (const auto& step : steps) {
        key(Qt::Key_Return, step.forward ? Qt::NoModifier : Qt::ShiftModifier);
        ASSERT_EQ(currentEntry(), step.entry);
        QString expected;
        if (step.named)
            expected = QString::fromUtf8("· ") + entry(step.entry)->text(0);
        if (std::string(step.wrapNote) == "start")
            expected += round;
        if (std::string(step.wrapNote) == "end")
            expected += back;
        if (!step.named && !expected.isEmpty())
            expected = expected.mid(1);
        EXPECT_EQ(placeShown().toStdString(), expected.toStdString()) << step.entry;
    }

    // The only chapter with the word, before the one shown: round again within it says so,
    // and names no chapter.
    type(QString::fromUtf8("приказ"));
    key(Qt::Key_Return);
    EXPECT_EQ(placeShown(), QString::fromUtf8("· ") + entry(1)->text(0) + round);
    key(Qt::Key_Return);
    EXPECT_EQ(placeShown(), QString::fromUtf8("· from the start of the book"));
    // A choice in the tree is no step: nothing is said of one.
    tree().setCurrentItem(entry(2));
    EXPECT_EQ(placeShown(), "");
}

TEST_F(FindInWindow, ANarrowStatusIsCutShortWithTheWholeOfItInATip) {
    type(QString::fromUtf8("стандарт"));
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Return); // into entry 23, named after the counts
    const QString whole = place().text();
    ASSERT_TRUE(whole.contains(entry(23)->text(0)));
    form_->resize(1400, form_->height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(place().elided()) << form_->width() << " " << place().width();
    form_->resize(form_->minimumSizeHint().width(), form_->height());
    QCoreApplication::processEvents();
    ASSERT_TRUE(place().elided());
    EXPECT_EQ(place().text(), whole); // the text stays whole; only its painting is cut
    const QPoint inside = place().rect().center();
    QHelpEvent help(QEvent::ToolTip, inside, place().mapToGlobal(inside));
    QApplication::sendEvent(&place(), &help);
    EXPECT_EQ(QToolTip::text(), whole);
    QToolTip::hideText();
}

TEST_F(FindInWindow, MatchCaseAndWholeWordsFromTheirKeys) {
    type(QString::fromUtf8("стандарт"));
    auto& matchCase = *form_->findChild<QToolButton*>("FindMatchCase");
    auto& wholeWords = *form_->findChild<QToolButton*>("FindWholeWords");
    // "Стандарт один", "и ещё стандарт" (DOC_21), "Новый стандарт" (DOC_28), "Пояснения к
    // стандарту" (DOC_22).
    const struct {
        Qt::Key key;
        bool matchCase, wholeWords;
        const char* status;
    } presses[] = {
        {Qt::Key_C, true, false, "3 in 3 chapters"},
        {Qt::Key_W, true, true, "2 in 2 chapters"},
        {Qt::Key_C, false, true, "3 in 2 chapters"},
        {Qt::Key_W, false, false, "4 in 3 chapters"},
    };
    for (const auto& press : presses) {
        QTest::keyClick(&field(), press.key, Qt::AltModifier);
        settle();
        EXPECT_EQ(matchCase.isChecked(), press.matchCase);
        EXPECT_EQ(wholeWords.isChecked(), press.wholeWords);
        EXPECT_EQ(status(), press.status);
    }
    // And in the chapter shown, as the viewer has it.
    QTest::keyClick(&field(), Qt::Key_C, Qt::AltModifier);
    settle();
    key(Qt::Key_Return);
    EXPECT_EQ(currentEntry(), 22);
    EXPECT_EQ(selected(), QString::fromUtf8("стандарт"));
    EXPECT_EQ(status(), "1 of 1 in this chapter · 3 in 3 chapters");
}

TEST_F(FindInWindow, CtrlFTakesASelectedLineAsTheQuery) {
    tree().setCurrentItem(entry(1));
    const QString text = viewer().document()->toPlainText();
    QTextCursor cursor(viewer().document());
    cursor.setPosition(text.indexOf(QString::fromUtf8("елка")));
    cursor.setPosition(cursor.position() + 4, QTextCursor::KeepAnchor);
    viewer().setTextCursor(cursor);
    const int at = cursor.selectionStart();
    QTest::keyClick(&viewer(), Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_EQ(field().text(), QString::fromUtf8("елка"));
    // Found where the selection was, not at the first match on screen ("Ёлка").
    EXPECT_EQ(viewer().textCursor().selectionStart(), at);
    EXPECT_EQ(status(), "2 of 2 in this chapter · 2 in 1 chapter");

    // A selection over two paragraphs is no query: the field keeps its text.
    key(Qt::Key_Escape);
    viewer().selectAll();
    QTest::keyClick(&viewer(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(field().text(), QString::fromUtf8("елка"));
}

TEST_F(FindInWindow, TheScrollBarMarksWhereTheChaptersMatchesAre) {
    showLongChapterAtItsMiddle(entry(21), viewer());
    auto& marks = *viewer().findChild<MatchMarks*>();
    QScrollBar& bar = *viewer().verticalScrollBar();
    const auto marked = [&] {
        const QImage image = bar.grab().toImage();
        int pixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels += image.pixelColor(x, y) == QColor(220, 160, 0) ||
                                  image.pixelColor(x, y) == QColor(230, 90, 0)
                              ? 1
                              : 0;
        return pixels;
    };
    EXPECT_EQ(marked(), 0);
    // The last paragraph's words: a single mark, near the bar's end.
    type(QString::fromUtf8("последний абзац"));
    ASSERT_EQ(marks.rows().size(), 1u);
    const int single = marks.rows().front();
    EXPECT_GT(single, bar.height() * 3 / 4);
    EXPECT_GT(marked(), 0);
    // A match in every paragraph: a mark on most rows, in order, the current one among them.
    key(Qt::Key_Escape);
    type(QString::fromUtf8("длинной главы"));
    const std::vector<int>& rows = marks.rows();
    EXPECT_GT(static_cast<int>(rows.size()), bar.height() / 2);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), marks.currentRow()), rows.end());
    key(Qt::Key_Escape);
    EXPECT_TRUE(marks.rows().empty());
    EXPECT_EQ(marked(), 0);
}

TEST_F(FindInWindow, TheBarFitsAsTheWindowNarrows) {
    type(QString::fromUtf8("стандарт"));
    key(Qt::Key_Return);
    std::vector<FindBar::Shape> shapes;
    for (int width = 1400; width >= 300; width -= 20) {
        form_->resize(width, form_->height());
        QCoreApplication::processEvents();
        if (shapes.empty() || shapes.back() != bar().shape())
            shapes.push_back(bar().shape());
        // Every part of the bar on it and clear of the others, and the viewer's bar in the
        // window.
        std::vector<QRect> parts;
        for (QWidget* child : bar().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow())
                parts.push_back(child->geometry());
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(bar().rect().contains(parts[i])) << width;
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].intersects(parts[j])) << width;
        }
        const QScrollBar& scroll = *viewer().verticalScrollBar();
        const QRect inWindow(scroll.mapTo(form_.get(), QPoint(0, 0)), scroll.size());
        EXPECT_TRUE(form_->rect().contains(inWindow)) << width;
    }
    EXPECT_LE(form_->width(), 512); // a 1024-wide screen at scale 2
    EXPECT_EQ(shapes, (std::vector{FindBar::Shape::Wide, FindBar::Shape::Compact,
                                   FindBar::Shape::TwoRows}));
    // Wide again with a short status: the room left over stays after it, the field its size.
    type(QString::fromUtf8("нет такого слова"));
    form_->resize(1400, form_->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(bar().shape(), FindBar::Shape::Wide);
    EXPECT_LE(field().width(), field().sizeHint().width() * 3 / 2);
}

TEST_F(FindInWindow, UpAndDownGoThroughTheListFromTheField) {
    type(QString::fromUtf8("стандарт"));
    auto* list = form_->findChild<MatchList*>("FindMatchList");
    key(Qt::Key_Up); // from the end
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->list().currentRow(), 2);
    key(Qt::Key_Up);
    EXPECT_EQ(list->list().currentRow(), 1);
    QTest::keyClick(&list->list(), Qt::Key_Shift); // on its own, it leaves the list open
    EXPECT_TRUE(list->isVisible());
    // Typing goes on in the field, and the list of the query before goes.
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(field().text(), QString::fromUtf8("стандартx"));
    EXPECT_EQ(QApplication::focusWidget(), &field());

    field().setText(QString::fromUtf8("счет 90"));
    settle();
    QTest::keyClick(&field(), Qt::Key_Down);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->list().currentRow(), 0);
    // The cells of a row apart.
    const QString row =
        qobject_cast<QLabel*>(list->list().itemWidget(list->list().item(0)))->text();
    EXPECT_TRUE(row.contains(QString::fromUtf8("<b>Счет 90</b> · Продажи"))) << row.toStdString();
    QTest::keyClick(&list->list(), Qt::Key_Up); // from the first row, back to the field
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form_->focusWidget(), &field());
}

// The status of a bar with a query, the third of 17 matches of the chapter shown selected, and
// 240 in nine chapters of the book.
FindStatus statusOfAStep() {
    FindStatus status;
    status.active = true;
    status.chapterShown = true;
    status.current = 3;
    status.inChapter = 17;
    status.inBook = 240;
    status.chapters = 9;
    return status;
}

TEST(FindStatusText, SaysWhatIsKnownAndWhereAStepWent) {
    FindStatus status = statusOfAStep();
    status.complete = false;
    status.bookCounted = false;
    EXPECT_EQ(FindBar::statusText(status), "3 of 17 in this chapter, searching…");
    status.chapterCounted = false;
    EXPECT_EQ(FindBar::statusText(status), "searching…");
    EXPECT_EQ(FindBar::placeText(status), "");
    status.entered = QString::fromUtf8("МСФО (IAS) 2 «Запасы»");
    EXPECT_EQ(FindBar::placeText(status), QString::fromUtf8("МСФО (IAS) 2 «Запасы»"));
    status.wrapped = FindStatus::Wrap::ToStart;
    EXPECT_EQ(FindBar::placeText(status),
              QString::fromUtf8("МСФО (IAS) 2 «Запасы» · from the start of the book"));
    status.entered.clear();
    status.wrapped = FindStatus::Wrap::ToEnd;
    EXPECT_EQ(FindBar::placeText(status), "from the end of the book");
}

TEST(FindStatusText, SaysWhereTheMatchesAre) {
    FindStatus status = statusOfAStep();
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
        // Folded a few paragraphs at a time, as from the event loop: the same text, the same
        // places.
        ShownText sliced;
        int slices = 1;
        while (!sliced.catchUp(&document, true, QDeadlineTimer(0)))
            ++slices;
        EXPECT_EQ(sliced.folded().text, shown.folded().text) << n;
        EXPECT_EQ(sliced.folded().origin, shown.folded().origin) << n;
        EXPECT_TRUE(sliced.complete());
        if (n == 20) { // the long chapter
            EXPECT_GT(slices, 10);
        }
    }
}

} // namespace

namespace {

// The list's snippets: table cells, and a table's edges, apart by " · "; paragraphs and line
// breaks by a space, as the text reads on.
TEST(Snippet, SetsTableCellsApartAndRunsParagraphsOn) {
    const std::string rtf =
        R"({\rtf1\ansi first para\par second\line broken\par)"
        R"(\trowd\cellx1000\cellx2000\cellx3000\pard\intbl cell one\par its second para\cell)"
        R"( cell two\cell\cell\row\pard after\par})";
    const ChapterText chapter = makeChapterText(1, QByteArrayView(rtf.data(), rtf.size()));
    const struct {
        const char* match;
        const char* snippet;
    } cases[] = {
        {"first", "<b>first</b> para second broken · cell one its second …"},
        {"broken", "first para second <b>broken</b> · cell one its second para · cell two …"},
        {"cell two", "… second broken · cell one its second para · <b>cell two</b> · after"},
        {"para\ncell", "… para second broken · cell one its second <b>para · cell</b> two · after"},
    };
    for (const auto& c : cases) {
        const qsizetype start = chapter.plain.indexOf(QString::fromUtf8(c.match));
        ASSERT_GE(start, 0) << c.match;
        EXPECT_EQ(snippet(chapter, start, start + QString::fromUtf8(c.match).size()).toStdString(),
                  c.snippet);
    }
}

// The index reads a chapter's text as the viewer shows it, whatever it notes of its cells.
TEST(Snippet, TheIndexTextIsTheViewersText) {
    const auto& book = fixtureBook();
    for (int n = 1; n <= 28; ++n) {
        const std::string& bytes = book.chapter(n);
        const QByteArrayView view(bytes.data(), bytes.size());
        EXPECT_EQ(makeChapterText(n, view).plain, viewerText(view)) << n;
    }
}

} // namespace
