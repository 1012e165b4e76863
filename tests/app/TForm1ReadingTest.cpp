// The main window as a reader lives with it: the panel that widens, the keys' way round the
// window, a chapter wider than the viewer, links, Qt's texts in the user's language.
#include "app/Application.h"
#include "app/TForm1.h"

#include "contents/Viewer.h"
#include "platform/Environment.h"
#include "platform/Resources.h"
#include "resources/Book.h"

#include "tests/support/TestFiles.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTranslator>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace karnowex;
namespace fs = std::filesystem;

namespace {

class Reading : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = karnowex::test::freshTestFolder("reading");
        env_.driveRoot = root_;
        env_.resources = resources::book();
    }
    void TearDown() override {
        form_.reset();
        fs::remove_all(root_);
    }

    TForm1& form() {
        if (!form_) {
            form_ = std::make_unique<TForm1>(env_);
            form_->show();
            form_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        }
        return *form_;
    }
    QTreeWidget& tree() { return *form().findChild<QTreeWidget*>("TreeView1"); }
    contents::Viewer& viewer() { return *form().findChild<contents::Viewer*>("RichEdit1"); }
    QWidget& panel() { return *form().findChild<QWidget*>("Panel1"); }
    QTreeWidgetItem* entry(int index) {
        QTreeWidgetItemIterator it(&tree());
        for (int i = 0; i < index; ++i)
            ++it;
        return *it;
    }
    void choose(int index) {
        tree().setCurrentItem(entry(index));
        viewer().finishLoading();
        QApplication::processEvents();
    }
    int chosen() {
        int index = 0;
        for (QTreeWidgetItemIterator it(&tree()); *it; ++it, ++index)
            if (*it == tree().currentItem())
                return index;
        return -1;
    }
    std::string workingFile() { return karnowex::test::readBytes(root_ / "Karnowex" / "r.rtf"); }
    // Makes the program's opener a script that writes a line for each call, `line` as the shell
    // expands it ("$1" the address, "$#" how many arguments), to the file it returns.
    fs::path recordingOpener(const std::string& line) {
        const fs::path log = root_ / "opened";
        const fs::path script = root_ / "opener";
        karnowex::test::writeBytes(script, "#!/bin/sh\nprintf '%s\\n' \"" + line + "\" >> '" +
                                               log.string() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        env_.opener = {script.string()};
        return log;
    }
    // The chapter's bytes where the program finds them: on Windows in its own resources.
    std::string chapter(int number) {
        const auto bytes = platform::findResource(env_, "DOC_" + std::to_string(number), "FILE");
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // The block whose line is the first one shown, and how far that line is from the top, in
    // heights of the line.
    QTextCursor topText() { return viewer().cursorForPosition(QPoint(0, 1)); }
    double linesFromTop(const QTextCursor& at) {
        const QRect line = viewer().cursorRect(at);
        return static_cast<double>(line.top()) / line.height();
    }
    // Scrolls the chapter shown so that the paragraph starting with `text` is the first line.
    void scrollToParagraph(const QString& text) {
        const QTextCursor found = viewer().document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor start(found);
        start.setPosition(found.selectionStart());
        QScrollBar& bar = *viewer().verticalScrollBar();
        bar.setValue(bar.value() + viewer().cursorRect(start).top());
        QApplication::processEvents();
    }

    fs::path root_;
    platform::Environment env_;
    std::unique_ptr<TForm1> form_;
};

// Presses the left button on `widget` at `from`, moves to `to` with it held, and lets go.
void drag(QWidget& widget, QPoint from, QPoint to) {
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, {});
        QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace

TEST_F(Reading, ThePanelStarts225WideAndWidensForTheRunOnly) {
    auto& splitter = *form().findChild<QSplitter*>("Splitter1");
    EXPECT_EQ(panel().width(), 225);
    QWidget& handle = *splitter.handle(1);
    const QPoint grip = handle.rect().center();
    drag(handle, grip, grip + QPoint(150, 0));
    EXPECT_EQ(panel().width(), 375);
    // The window grows around the panel's width, and the panel can go back to where it was.
    form().resize(form().width() + 100, form().height());
    QApplication::processEvents();
    EXPECT_EQ(panel().width(), 375);
    drag(handle, grip, grip - QPoint(400, 0));
    EXPECT_EQ(panel().width(), 225); // never narrower than it starts

    drag(handle, grip, grip + QPoint(150, 0));
    form_.reset();
    EXPECT_EQ(panel().width(), 225); // a new window, as at every start
}

TEST_F(Reading, TabGoesFromTheTreeToTheViewerAndBack) {
    tree().setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &tree());
    QTest::keyClick(&tree(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &viewer());
    QTest::keyClick(&viewer(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &tree());
    QTest::keyClick(&tree(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &viewer());
}

TEST_F(Reading, ZoomKeysWorkFromTheTreeAsCtrlFDoes) {
    choose(1);
    tree().setFocus();
    QTreeWidgetItem* chosen = tree().currentItem();
    const auto lineHeight = [&] {
        QApplication::processEvents();
        return viewer().cursorRect(QTextCursor(viewer().document())).height();
    };
    const int plain = lineHeight();
    QTest::keyClick(&tree(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(lineHeight(), plain);
    QTest::keyClick(&tree(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(lineHeight(), plain);
    QTest::keyClick(&tree(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(lineHeight(), plain);
    EXPECT_EQ(QApplication::focusWidget(), &tree());
    EXPECT_EQ(tree().currentItem(), chosen);
}

TEST_F(Reading, PagingThroughATableWiderThanTheViewerNeverLeavesItShifted) {
    form().resize(700, form().height()); // the chart of accounts no longer fits
    choose(2);
    QScrollBar& across = *viewer().horizontalScrollBar();
    ASSERT_TRUE(across.isVisible());
    ASSERT_EQ(across.value(), 0);

    // The caret at the far end of the chart's first row, the view at the left edge.
    QTextTable* table = nullptr;
    for (QTextBlock b = viewer().document()->begin(); b.isValid() && !table; b = b.next())
        table = QTextCursor(b).currentTable();
    ASSERT_TRUE(table);
    viewer().setFocus();
    // Whether that already scrolls the view sideways depends on the fonts' widths; either way
    // the paging starts from the left edge with the caret far to the right.
    viewer().setTextCursor(table->cellAt(1, table->columns() - 1).lastCursorPosition());
    across.setValue(0);
    QScrollBar& down = *viewer().verticalScrollBar();
    int pages = 0;
    for (int last = -1; down.value() != last && pages < 1000; ++pages) {
        last = down.value();
        QTest::keyClick(&viewer(), Qt::Key_PageDown);
        ASSERT_EQ(across.value(), 0) << "page " << pages;
    }
    EXPECT_GT(down.value(), down.maximum() - viewer().viewport()->height());
    EXPECT_GT(pages, 10);

    // Wide enough again: the bar goes, and nothing is left shifted.
    across.setValue(across.maximum());
    form().resize(1200, form().height());
    QApplication::processEvents();
    EXPECT_FALSE(across.isVisible());
    EXPECT_EQ(across.value(), 0);
}

TEST_F(Reading, AWebOrMailLinkReachesTheOpenerWithExactlyItsAddress) {
#ifdef _WIN32
    GTEST_SKIP() << "the shell opens addresses on Windows";
#endif
    const fs::path log = recordingOpener("$#:$1");

    auto document = viewer().newDocument();
    QTextCursor cursor(document.get());
    const QStringList links = {"javascript:alert(1)", "file:///etc/passwd",
                               "https://example.org/a b?q='x'&r=\"y\";$(touch pwned)",
                               "mailto:someone@example.org"};
    for (const QString& href : links) {
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(href);
        cursor.insertText(QStringLiteral("link"), link);
        cursor.insertBlock();
    }
    viewer().showDocument(std::move(document));
    QApplication::processEvents();
    const auto click = [&](int block) {
        QTextCursor at(viewer().document()->findBlockByNumber(block));
        at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        QTest::mouseClick(viewer().viewport(), Qt::LeftButton, {}, viewer().cursorRect(at).center());
    };
    for (int i = 0; i < links.size(); ++i)
        click(i);
    const std::string expected = "1:" + links[2].toStdString() + "\n1:" + links[3].toStdString() +
                                 "\n";
    // Only the web and the mail address, each as one argument of its own.
    QDeadlineTimer deadline(5000);
    while (karnowex::test::readBytes(log).size() < expected.size() && !deadline.hasExpired())
        QTest::qWait(20);
    QTest::qWait(100);
    std::string got = karnowex::test::readBytes(log);
    // The two openers run side by side: their lines may come in either order.
    const std::string swapped = "1:" + links[3].toStdString() + "\n1:" + links[2].toStdString() +
                                "\n";
    EXPECT_TRUE(got == expected || got == swapped) << got;
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(Reading, QtsOwnTextsFollowTheLocaleAndTheProgramsOwnStay) {
    const QString catalogue =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (!QFile::exists(catalogue))
        GTEST_SKIP() << "Qt's translations are not installed: " << catalogue.toStdString();
    std::unique_ptr<QTranslator> russian(
        app::Application::installQtTranslations(QLocale(QLocale::Russian, QLocale::Russia)));
    ASSERT_TRUE(russian);

    // The viewer's context menu: Copy and Select All.
    QStringList texts;
    {
        std::unique_ptr<QMenu> menu(viewer().createStandardContextMenu());
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
    }
    const std::string menu = texts.join(' ').toStdString();
    EXPECT_TRUE(texts.join(' ').contains(QString::fromUtf8("Копировать"))) << menu;
    EXPECT_TRUE(texts.join(' ').contains(QString::fromUtf8("Выделить"))) << menu;

    form_.reset();
    QStringList menus;
    for (QAction* action : form().menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, QStringList({"File", "Tools", "Help"}));
    EXPECT_EQ(form().windowTitle(), "Karnowex");
}


TEST_F(Reading, TheFirstLineShownStaysThroughZoomResizingAndTheSplitter) {
    choose(4);
    // The section with a chart and a table, as a reader would have it at the top.
    scrollToParagraph(QString::fromUtf8("1.10. Документальное оформление"));
    auto& splitter = *form().findChild<QSplitter*>("Splitter1");
    QWidget& handle = *splitter.handle(1);
    const QPoint grip = handle.rect().center();
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"zoom in", [&] { QTest::keyClick(&viewer(), Qt::Key_Plus, Qt::ControlModifier); }},
        {"zoom in twice more", [&] {
             QTest::keyClick(&viewer(), Qt::Key_Plus, Qt::ControlModifier);
             QTest::keyClick(&viewer(), Qt::Key_Equal, Qt::ControlModifier);
         }},
        {"zoom out", [&] { QTest::keyClick(&viewer(), Qt::Key_Minus, Qt::ControlModifier); }},
        {"Ctrl+0", [&] { QTest::keyClick(&viewer(), Qt::Key_0, Qt::ControlModifier); }},
        {"a narrower window", [&] { form().resize(form().width() - 250, form().height()); }},
        {"a shorter and wider window", [&] {
             form().resize(form().width() + 400, form().height() - 200);
         }},
        {"the splitter dragged right", [&] { drag(handle, grip, grip + QPoint(200, 0)); }},
        {"the splitter dragged back", [&] { drag(handle, grip, grip - QPoint(200, 0)); }},
    };
    viewer().setFocus();
    for (const auto& c : cases) {
        const QTextCursor top = topText();
        ASSERT_GT(top.position(), 0) << c.name;
        c.act();
        QApplication::processEvents();
        EXPECT_LE(std::abs(linesFromTop(top)), 1.0)
            << c.name << ": " << top.block().text().left(40).toStdString();
    }

    // Page Down after a zoom reads on from the top line shown, not from the caret.
    viewer().setTextCursor(QTextCursor(viewer().document()));
    QTest::keyClick(&viewer(), Qt::Key_Plus, Qt::ControlModifier);
    const QTextCursor before = topText();
    QTest::keyClick(&viewer(), Qt::Key_PageDown);
    EXPECT_GT(topText().position(), before.position());
    EXPECT_GT(viewer().textCursor().position(), before.position());
}

TEST_F(Reading, BackReturnsToChapterAndLineAfterATreeChoiceAFindStepAndAFootnote) {
    const QString section = QString::fromUtf8("1.10. Документальное оформление");
    ASSERT_FALSE(chapter(4).empty());
    choose(4);
    scrollToParagraph(section);
    const auto atSection = [&] { return topText().block().text().startsWith(section); };
    ASSERT_TRUE(atSection());
    const auto back = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        viewer().finishLoading();
        QApplication::processEvents();
    };
    const auto forward = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
        viewer().finishLoading();
        QApplication::processEvents();
    };

    // A choice in the tree, and back.
    choose(7);
    back();
    EXPECT_EQ(chosen(), 4);
    EXPECT_TRUE(workingFile() == chapter(4)); // written again, as for any choice
    EXPECT_TRUE(atSection()) << topText().block().text().left(40).toStdString();
    forward();
    EXPECT_EQ(chosen(), 7);
    EXPECT_TRUE(workingFile() == chapter(6));
    back();
    ASSERT_TRUE(atSection());

    // A find step into the next chapter that has the word, and back.
    const int readAt = viewer().verticalScrollBar()->value();
    QTest::keyClick(&form(), Qt::Key_F, Qt::ControlModifier);
    auto& field = *form().findChild<QLineEdit*>("FindField");
    field.setText(QString::fromUtf8("МСФО")); // in the standards, not in this chapter
    QTest::keyClick(&field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen() != 4; }, 10000));
    EXPECT_EQ(chosen(), 6);
    QTest::qWait(50); // the match is selected from the event loop
    QTest::keyClick(&field, Qt::Key_Escape);
    back();
    EXPECT_EQ(chosen(), 4);
    EXPECT_TRUE(workingFile() == chapter(4));
    EXPECT_TRUE(atSection()) << topText().block().text().left(40).toStdString();
    EXPECT_EQ(viewer().verticalScrollBar()->value(), readAt);

    // A footnote's mark, and back to the line it was read on.
    viewer().setFocus();
    ASSERT_TRUE(viewer().goToAnchor(QStringLiteral("footnote-1")));
    const QTextCursor note = topText();
    ASSERT_FALSE(atSection());
    back();
    EXPECT_EQ(chosen(), 4);
    EXPECT_TRUE(atSection()) << topText().block().text().left(40).toStdString();
    forward();
    EXPECT_LE(std::abs(linesFromTop(note)), 1.0);
}

TEST_F(Reading, EnterOnALinkReachesTheOpenerAndTabGoesOnToTheTree) {
#ifdef _WIN32
    GTEST_SKIP() << "the shell opens addresses on Windows";
#endif
    const fs::path log = recordingOpener("$1");

    auto document = viewer().newDocument();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("See "));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/forms/219"));
    cursor.insertText(QStringLiteral("the form"), link);
    cursor.insertText(QStringLiteral(" for details."), QTextCharFormat());
    viewer().showDocument(std::move(document));
    QApplication::processEvents();

    viewer().setFocus();
    QTest::keyClick(&viewer(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &viewer());
    EXPECT_EQ(viewer().textCursor().selectedText(), QStringLiteral("the form"));
    QTest::keyClick(&viewer(), Qt::Key_Return);
    QDeadlineTimer deadline(5000);
    while (karnowex::test::readBytes(log).empty() && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(karnowex::test::readBytes(log), "https://example.org/forms/219\n");

    QTest::keyClick(&viewer(), Qt::Key_Tab); // the last link on screen: on to the tree
    EXPECT_EQ(QApplication::focusWidget(), &tree());
}

TEST_F(Reading, WideningAndNarrowingBackShowsTheSameScreen) {
    // Deep in the largest chapter, where Qt lays the chapter out again lazily after each new
    // width and tells the scroll bar of its size later.
    choose(3);
    viewer().setFocus();
    QTest::keyClick(&viewer(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(&viewer(), Qt::Key_PageDown);
    QApplication::processEvents();
    const int top = topText().position();
    const int value = viewer().verticalScrollBar()->value();
    const int width = form().width();
    const auto settle = [] {
        for (int i = 0; i < 10; ++i)
            QTest::qWait(20);
    };
    form().resize(1400, form().height());
    settle();
    form().resize(width, form().height());
    EXPECT_EQ(topText().position(), top);
    EXPECT_EQ(viewer().verticalScrollBar()->value(), value);
    settle();
    EXPECT_EQ(topText().position(), top);
    EXPECT_EQ(viewer().verticalScrollBar()->value(), value);
}

TEST_F(Reading, EveryChapterAtTheLargestZoomInTheNarrowestWindowIsLaidOutToItsEnd) {
    // The narrowest window the program allows, the contents panel as narrow as it goes.
    form().resize(form().minimumSizeHint());
    auto& splitter = *form().findChild<QSplitter*>("Splitter1");
    splitter.setSizes({0, form().width()});
    QApplication::processEvents();
    viewer().setFocus();
    // The zoom, as the layout has it.
    const auto zoom = [&] {
        const QPaintDevice* device = viewer().document()->documentLayout()->paintDevice();
        return device ? double(device->logicalDpiY()) / viewer().viewport()->logicalDpiY() : 1.0;
    };
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&viewer(), Qt::Key_Plus, Qt::ControlModifier);
    for (int index = 0; index < 31; ++index) {
        if (!entry(index)->parent())
            continue; // a section's heading
        choose(index);
        viewer().setFocus();
        // As far as it goes for this chapter: one before may have held it lower.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(&viewer(), Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(&viewer(), Qt::Key_End, Qt::ControlModifier);
        viewer().finishLoading();
        QApplication::processEvents();
        QTextDocument& shown = *viewer().document();
        const double height = shown.documentLayout()->blockBoundingRect(shown.lastBlock()).bottom();
        EXPECT_LT(height, 8'388'607 / 2) << "entry " << index;
        EXPECT_TRUE(viewer().textCursor().atEnd()) << "entry " << index;
        // A chapter shown whole may hold the zoom lower; one in segments never needs to.
        if (viewer().chapterWindow()) {
            EXPECT_NEAR(zoom(), 4.0, 0.05) << "entry " << index;
        }
    }
    EXPECT_LT(viewer().viewport()->width(), 300);
}
