/*
 * Runs a real TForm1 on a scratch folder in place of the drive and a made-up book, then checks the
 * tree, the viewer, the message boxes and the working file r.rtf. The Window fixture builds the
 * form on the first call of form(), so a test prepares files and env_ before that call. A choice
 * in the tree makes the form extract a chapter to r.rtf and load it into the viewer, and the tests
 * look at both ends. Entry indexes count headings and chapters together in pre-order, 0 to 30,
 * with the headings at 0, 5 and 24.
 */
#include "app/TForm1.h"

#include "about/TAboutBox.h"

#include "Modals.h"
#include "contents/Viewer.h"
#include "platform/Environment.h"

#include "tests/support/TestFiles.h"
#include <QAction>
#include <QHelpEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <array>
#include <filesystem>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace karnowex;
namespace fs = std::filesystem;

namespace {

// A book of 28 one-line chapters that are no RTF, so every reader shows them as they stand.
struct TestBook {
    TestBook() {
        for (int n = 1; n <= 28; ++n) {
            names[n - 1] = "DOC_" + std::to_string(n);
            texts[n - 1] = "Chapter " + names[n - 1];
        }
        // A second loop, because the spans made here point into the strings of texts: each string
        // must have its final value first. Assigning to it later could leave its span pointing at
        // freed characters.
        for (int n = 0; n < 28; ++n)
            table.push_back(
                {names[n], "FILE", std::as_bytes(std::span(texts[n].data(), texts[n].size()))});
    }
    std::array<std::string, 28> names, texts;
    std::vector<platform::Resource> table;
};
// Built on the first call and kept until the program ends, and handed out by reference. A copy of
// a TestBook would be wrong to use alone, as the spans were made from the strings of the original.
const TestBook& book() {
    static const TestBook b;
    return b;
}
std::string chapterText(std::string_view name) {
    return "Chapter " + std::string(name);
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = karnowex::test::freshTestFolder("window");
        env_.driveRoot = root_;
        env_.resources = book().table;
    }
    void TearDown() override {
        // The form goes first, while its folder and env_ still exist; only then is the folder
        // deleted.
        form_.reset();
        fs::remove_all(root_);
    }

    // Start-up work happens in the constructor, so building late lets a test plant a stale file,
    // change env_ or wrap the first call in boxesShownBy to catch boxes from start-up itself.
    TForm1& form() {
        if (!form_)
            form_ = std::make_unique<TForm1>(env_);
        return *form_;
    }
    QTreeWidget& tree() { return *form().findChild<QTreeWidget*>("TreeView1"); }
    contents::Viewer& viewer() { return *form().findChild<contents::Viewer*>("RichEdit1"); }
    QString shown() { return viewer().document()->toPlainText(); }
    // Walks the tree in pre-order, counting collapsed entries too: entry(0) is the first heading,
    // entry(5) the second, entry(7) the second chapter under it. An index past the last entry
    // gives null.
    QTreeWidgetItem* entry(int index) {
        QTreeWidgetItemIterator it(&tree());
        for (int i = 0; i < index; ++i)
            ++it;
        return *it;
    }
    // Chooses an entry as the tree does, answering any error box; returns what the boxes said.
    std::vector<QString> choose(int index) {
        std::vector<QString> texts;
        // Making an entry current that is current already changes nothing in Qt, so a test that
        // wants the same chapter again must choose another entry in between.
        for (const ShownBox& box : boxesShownBy([&] { tree().setCurrentItem(entry(index)); }))
            texts.push_back(box.text);
        return texts;
    }

    fs::path folder() const { return root_ / "Karnowex"; }
    fs::path workingFile() const { return folder() / "r.rtf"; }
    static std::string bytesOf(const fs::path& path) { return karnowex::test::readBytes(path); }
    static void put(const fs::path& path, const std::string& bytes) {
        karnowex::test::writeBytes(path, bytes);
    }

    fs::path root_;
    platform::Environment env_;
    std::unique_ptr<TForm1> form_;
};

} // namespace

TEST_F(Window, StartUpRemovesOnlyTheStaleWorkingFileAndShowsNothing) {
    fs::create_directories(folder());
    put(workingFile(), "left by the last run");
    put(folder() / "Sent earlier.rtf", "the user's file");
    EXPECT_TRUE(boxesShownBy([&] { form(); }).empty());

    EXPECT_FALSE(fs::exists(workingFile()));
    EXPECT_EQ(bytesOf(folder() / "Sent earlier.rtf"), "the user's file");
    EXPECT_EQ(shown(), ""); // the stored "RichEdit1" never shows
    ASSERT_EQ(tree().topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(tree().topLevelItem(i)->isExpanded()) << i;
}

TEST_F(Window, StartUpMakesAMissingWorkingFolder) {
    form();
    EXPECT_TRUE(fs::is_directory(folder()));
}

TEST_F(Window, TheLayoutIsAsStored) {
    form().show();
    // Sizes and positions inside the window are settled only once it is on the screen, so the
    // measurements below wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    EXPECT_EQ(form().frameGeometry().size(), QSize(959, 704)); // frame included
    EXPECT_EQ(form().windowTitle(), "Karnowex");
    EXPECT_FALSE(form().windowIcon().pixmap(32, 32).isNull());

    // The menu: no accelerator characters, no shortcut keys; "Exit" is Find1.
    QStringList menus, items;
    for (QAction* menu : form().menuBar()->actions()) {
        menus << menu->text();
        for (QAction* item : menu->menu()->actions()) {
            items << item->objectName() + "=" + item->text();
            EXPECT_TRUE(item->shortcut().isEmpty());
        }
    }
    EXPECT_EQ(menus, QStringList({"File", "Tools", "Help"}));
    EXPECT_EQ(items, QStringList({"Find1=Exit", "SendtoWord1=Send to Word", "About1=About"}));

    // The toolbar: separator, "W", separator, "?", with pictures only and no tool tips.
    auto* bar = form().findChild<QToolBar*>("ToolBar1");
    QStringList layout;
    for (QAction* action : bar->actions()) {
        QWidget* widget = bar->widgetForAction(action);
        layout << action->objectName();
        if (action->isSeparator()) {
            // Separators have a widget of their own in the tool bar, so their width can be
            // measured like that of a button.
            EXPECT_EQ(widget->width(), 8);
        } else {
            EXPECT_EQ(widget->size(), QSize(39, 38)) << action->objectName().toStdString();
            EXPECT_FALSE(action->icon().pixmap(32, 32).isNull());
            EXPECT_TRUE(action->text().isEmpty());
            EXPECT_TRUE(widget->toolTip().isEmpty());
        }
    }
    EXPECT_EQ(layout, QStringList({"ToolButton4", "ToolButton5", "ToolButton6", "ToolButton7"}));
    EXPECT_FALSE(bar->isMovable());
    EXPECT_EQ(bar->height(), 42);
    // The buttons touch each other, 2 pixels in from the edges.
    EXPECT_EQ(bar->widgetForAction(bar->actions()[1])->geometry(), QRect(10, 2, 39, 38));
    // From the left: 2 of margin and 8 of separator put the first button at 10; its 39 and the
    // next separator's 8 put the second at 57. The height of 42 is 38 plus 2 above and 2 below.
    EXPECT_EQ(bar->widgetForAction(bar->actions()[3])->geometry(), QRect(57, 2, 39, 38));

    auto* panel = form().findChild<QFrame*>("Panel1");
    EXPECT_EQ(panel->width(), 225);
    EXPECT_EQ(panel->frameShape(), QFrame::Box);
    EXPECT_EQ(panel->lineWidth(), 1);
    EXPECT_EQ(tree().indentation(), 19);
    EXPECT_EQ(tree().editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(tree().rootIsDecorated());
    const QPalette palette = tree().palette();
    // With both colours equal, the selected entry has no visible bar behind it while the window is
    // inactive.
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Inactive, QPalette::Base));

    auto* pages = form().findChild<QTabWidget*>("PageControl1");
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->widget(0)->objectName(), "TabSheet1");
    EXPECT_EQ(pages->tabText(0), "");
    EXPECT_TRUE(viewer().isReadOnly());
    EXPECT_EQ(viewer().lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(viewer().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(viewer().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(viewer().verticalScrollBar()->isEnabled()); // nothing to scroll yet
}

TEST_F(Window, EntriesShowThePageAndOnlyChaptersTheDotWhileSelected) {
    // Renders an icon at the size compared here, so that two modes can be told apart by their
    // pixels.
    auto image = [](const QIcon& icon, QIcon::Mode mode) {
        return icon.pixmap(16, 16, mode).toImage();
    };
    int checked = 0;
    for (QTreeWidgetItemIterator it(&tree()); *it; ++it, ++checked) {
        const QIcon icon = (*it)->icon(0);
        ASSERT_FALSE(icon.isNull());
        const bool isChapter = (*it)->parent() != nullptr;
        // The two pictures must differ for a chapter and be the same for a heading; an entry
        // without a parent is a heading.
        EXPECT_EQ(image(icon, QIcon::Selected) != image(icon, QIcon::Normal), isChapter)
            << (*it)->text(0).toStdString();
    }
    // 3 headings and 28 chapters. Without this count an empty tree would pass, as the loop would
    // check nothing.
    EXPECT_EQ(checked, 31);
}

TEST_F(Window, EveryEntryShowsItsChapterThroughTheWorkingFileOrClears) {
    form();
    // Stays empty until a chapter has been chosen, which tells the first heading, where no working
    // file exists yet, from the later ones.
    std::string lastChapter;
    for (int index = 0; index < 31; ++index) {
        const bool heading = index == 0 || index == 5 || index == 24;
        ASSERT_TRUE(choose(index).empty()) << index;
        if (heading) {
            EXPECT_EQ(shown(), "") << index;
            // A heading leaves the working file with the chapter shown before it.
            if (lastChapter.empty())
                EXPECT_FALSE(fs::exists(workingFile())) << index;
            else
                EXPECT_EQ(bytesOf(workingFile()), chapterText(lastChapter)) << index;
            continue;
        }
        // Headings shift the numbers, and DOC_28 stands out of order at the end of the second
        // section. Index 4 gives DOC_4, 7 gives DOC_6, 22 gives DOC_21, 23 gives DOC_28, and 25 to
        // 30 give DOC_22 to DOC_27.
        const int n = index <= 4 ? index : index <= 22 ? index - 1 : index == 23 ? 28 : index - 3;
        lastChapter = "DOC_" + std::to_string(n);
        EXPECT_EQ(bytesOf(workingFile()), chapterText(lastChapter)) << index;
        EXPECT_EQ(shown().toStdString(), chapterText(lastChapter)) << index;
    }
}

TEST_F(Window, ChoosingTheSameChapterAgainExtractsAndLoadsItAgain) {
    form();
    choose(7);
    put(workingFile(), "changed behind the program's back");
    choose(5); // a heading: the file stays as it is
    EXPECT_EQ(bytesOf(workingFile()), "changed behind the program's back");
    choose(7);
    EXPECT_EQ(bytesOf(workingFile()), chapterText("DOC_6"));
    EXPECT_EQ(shown().toStdString(), chapterText("DOC_6"));
}

TEST_F(Window, MouseAndKeyboardChooseAlikeAndExpandingAloneDoesNothing) {
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    tree().setFocus();
    // An entry inside a collapsed section has no rectangle to click on, so everything is opened
    // before the mouse is used.
    tree().expandAll();
    QTreeWidgetItem* ias2 = entry(7);
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(ias2).center());
    EXPECT_EQ(tree().currentItem(), ias2);
    EXPECT_EQ(shown().toStdString(), chapterText("DOC_6"));

    QTest::keyClick(&tree(), Qt::Key_Down);
    EXPECT_EQ(shown().toStdString(), chapterText("DOC_7"));
    QTest::keyClick(&tree(), Qt::Key_Up);
    EXPECT_EQ(shown().toStdString(), chapterText("DOC_6"));

    // Collapsing and expanding the third section, the selection staying where it is.
    put(workingFile(), "untouched");
    entry(24)->setExpanded(false);
    entry(24)->setExpanded(true);
    EXPECT_EQ(bytesOf(workingFile()), "untouched");
    EXPECT_EQ(shown().toStdString(), chapterText("DOC_6"));
}

TEST_F(Window, EveryFailureIsShownAndTheViewerKeepsItsChapter) {
    std::vector<platform::Resource> withoutDoc7 = book().table;
    // Position 6 holds DOC_7, the chapter of entry 8. The others stay, so entries 7 and 9 can
    // still be extracted.
    withoutDoc7.erase(withoutDoc7.begin() + 6);
    env_.resources = withoutDoc7;
    form();
    choose(7);
    ASSERT_EQ(shown().toStdString(), chapterText("DOC_6"));
    const QString file = QString::fromStdString(workingFile().string());

    // Expects one box with exactly this message, the selection on the new entry and the old
    // chapter still in the viewer. Choosing 7 again writes r.rtf anew, so a case that needs a
    // special file there must set it up after the previous call.
    auto failsWith = [&](int index, const QString& message) {
        EXPECT_EQ(choose(index), std::vector<QString>{message});
        EXPECT_EQ(tree().currentItem(), entry(index)); // the tree shows the new entry
        EXPECT_EQ(shown().toStdString(), chapterText("DOC_6"));
        choose(5);
        choose(7); // back to the chapter that shows, for the next case
    };
    failsWith(8, "Resource DOC_7 not found.");

#ifndef _WIN32 // the devices that make these failures happen
    fs::remove(workingFile());
    // The link can be opened but takes no bytes, so the failure comes from writing and not from
    // creating the file. Entry 9 is DOC_8, which is in the table, so extraction gets as far as the
    // write.
    fs::create_symlink("/dev/full", workingFile());
    failsWith(9, "Stream write error.");

    fs::remove(workingFile());
    fs::create_symlink("/dev/null", workingFile()); // written to nowhere, then not a file to read
    // Checked without failsWith, whose return to entry 7 would go through this link and fail in
    // the same way. The link is removed by hand below.
    EXPECT_EQ(choose(9), std::vector<QString>{"Cannot open file " + file + "."});
    EXPECT_EQ(shown().toStdString(), chapterText("DOC_6"));
    fs::remove(workingFile());
#endif

    fs::remove_all(folder());
    // A regular file in the folder's place means r.rtf cannot be created inside it, on any
    // platform.
    put(folder(), "a file where the working folder was");
    EXPECT_EQ(choose(10), std::vector<QString>{"Cannot create file " + file + "."});
    EXPECT_EQ(shown().toStdString(), chapterText("DOC_6"));

    // The program goes on: once the folder is back, the next choice works.
    fs::remove(folder());
    fs::create_directories(folder());
    EXPECT_TRUE(choose(11).empty());
    EXPECT_EQ(shown().toStdString(), chapterText("DOC_10"));
}

TEST_F(Window, WithoutADriveStartUpIsSilentAndTheFirstChoiceFails) {
    fs::remove_all(root_);
    // With a file where the drive's root should be, the working folder cannot be made. Start-up
    // keeps quiet about it, and the error appears only when a chapter has to be written.
    put(root_, "drive C: is a file");
    EXPECT_TRUE(boxesShownBy([&] { form(); }).empty());
    const QString file = QString::fromStdString(workingFile().string());
    EXPECT_EQ(choose(1), std::vector<QString>{"Cannot create file " + file + "."});
    EXPECT_EQ(shown(), "");
    fs::remove(root_);
}

TEST_F(Window, ExitRemovesTheWorkingFileAndClosesTheWindow) {
    form().show();
    choose(2);
    ASSERT_TRUE(fs::exists(workingFile()));
    auto* exit = form().findChild<QAction*>("Find1");
    EXPECT_TRUE(boxesShownBy([&] { exit->trigger(); }).empty());
    EXPECT_FALSE(fs::exists(workingFile()));
    EXPECT_FALSE(form().isVisible());

    // Without a working file Exit just closes, without a word.
    form().show();
    EXPECT_TRUE(boxesShownBy([&] { exit->trigger(); }).empty());
    EXPECT_FALSE(form().isVisible());
}

TEST_F(Window, ClosingAnyOtherWayLeavesTheWorkingFile) {
    form().show();
    choose(2);
    form().close();
    EXPECT_FALSE(form().isVisible());
    // The file left here is the kind of leftover that the next start-up removes.
    EXPECT_EQ(bytesOf(workingFile()), chapterText("DOC_2"));
}

TEST_F(Window, OnlyACutOffCaptionHasItsToolTip) {
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    tree().expandAll();
    auto toolTipOver = [&](int index) {
        QToolTip::hideText();
        // A tool tip may take a moment to disappear. Waiting up to a second (100 times 10 ms)
        // keeps the tip of the previous entry from being taken for this one's.
        for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
            QTest::qWait(10);
        const QPoint at = tree().visualItemRect(entry(index)).center();
        QHelpEvent event(QEvent::ToolTip, at, tree().viewport()->mapToGlobal(at));
        // Sending the event straight to the viewport spares the test from hovering with the mouse
        // and waiting for the tip.
        QApplication::sendEvent(tree().viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(toolTipOver(28), entry(28)->text(0)); // a long guidance note's title
    EXPECT_EQ(toolTipOver(7), QString());           // "IAS 2" fits
    QToolTip::hideText();
}

TEST_F(Window, AboutAndItsButtonShowTheAboutBoxModally) {
    form().show();
    auto* about = new TAboutBox(&form());
    // The form is given a box the test knows, so comparing pointers proves that the menu item and
    // the button both open this one.
    form().setAboutBox(about);
    for (const char* name : {"About1", "ToolButton7"}) {
        QAction* action = form().findChild<QAction*>(name);
        EXPECT_EQ(modalShownBy([&] { action->trigger(); }), about) << name;
        EXPECT_FALSE(about->isVisible()) << name;
    }
}

TEST_F(Window, SendToWordAndItsButtonHandTheChapterOn) {
#ifdef _WIN32
    GTEST_SKIP() << "the shell opens the file on Windows; the Windows walkthrough records it";
#endif
    // Set before form() builds the window; the command named here ends at once with success.
    env_.opener = {"true"}; // opens nothing, and says it went well
    form();
    for (const char* name : {"SendtoWord1", "ToolButton5"}) {
        // The menu item sends entry 7 (DOC_6) and the button entry 8 (DOC_7). Different chapters
        // give different file names, so the second round cannot pass on the file left by the
        // first.
        const int index = name[0] == 'S' ? 7 : 8;
        choose(index);
        const fs::path sent = folder() / (entry(index)->text(0).toStdString() + ".rtf");
        EXPECT_TRUE(boxesShownBy([&] { form().findChild<QAction*>(name)->trigger(); }).empty());
        // The chapter ends up under the entry's caption and r.rtf is gone, so each round must
        // choose an entry again to have something to send.
        EXPECT_FALSE(fs::exists(workingFile())) << name;
        EXPECT_EQ(bytesOf(sent), chapterText(index == 7 ? "DOC_6" : "DOC_7")) << name;
    }
}
