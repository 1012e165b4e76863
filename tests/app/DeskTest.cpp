#include "app/Desk.h"

#include "app/TForm1.h"
#include "contents/Viewer.h"
#include "find/ElidedLabel.h"
#include "find/FindBar.h"
#include "find/FindTarget.h"
#include "find/MatchList.h"
#include "platform/Environment.h"
#include "print/PrintJob.h"
#include "print/Printing.h"
#include "translations/Translations.h"

#include "tests/support/TestFiles.h"
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace karnowex;
namespace fs = std::filesystem;

namespace {

// 28 chapters of plain text; the first has the word the find tests look for four times.
struct DeskBook {
    DeskBook() {
        for (int n = 1; n <= 28; ++n) {
            names[n - 1] = "DOC_" + std::to_string(n);
            texts[n - 1] = "Chapter " + names[n - 1];
        }
        texts[0] = "first marker, then a second marker, a third marker and a last marker.";
        for (int n = 0; n < 28; ++n)
            table.push_back(
                {names[n], "FILE", std::as_bytes(std::span(texts[n].data(), texts[n].size()))});
    }
    std::array<std::string, 28> names, texts;
    std::vector<platform::Resource> table;
};
const DeskBook& book() {
    static const DeskBook b;
    return b;
}

class Desk : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = karnowex::test::freshTestFolder("desk");
        env_.driveRoot = root_;
        env_.resources = book().table;
    }
    void TearDown() override {
        form_.reset();
        fs::remove_all(root_);
    }

    TForm1& form() {
        if (!form_) {
            form_ = std::make_unique<TForm1>(env_);
            app::furnish(*form_, env_);
        }
        return *form_;
    }
    void showForm() {
        form().show();
        form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    }
    template <typename W> W& child(const char* name) {
        W* widget = form().findChild<W*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    QTreeWidget& tree() { return child<QTreeWidget>("TreeView1"); }
    contents::Viewer& viewer() { return child<contents::Viewer>("RichEdit1"); }
    QWidget& toolButton(const char* action) {
        return *child<QToolBar>("ToolBar1").widgetForAction(&child<QAction>(action));
    }
    void choose(int index) {
        QTreeWidgetItemIterator it(&tree());
        for (int i = 0; i < index; ++i)
            ++it;
        tree().setCurrentItem(*it);
    }
    print::Printing& printing() { return *form().findChild<print::Printing*>(); }

    fs::path root_;
    platform::Environment env_;
    std::unique_ptr<TForm1> form_;
};

QAccessibleInterface* accessible(QObject& object) {
    return QAccessible::queryAccessibleInterface(&object);
}

// The colour that most of a rectangle of the viewer's screen has: a match's highlight, around
// the letters.
QRgb mostOf(const QImage& image, QRect rect) {
    std::map<QRgb, int> counts;
    rect &= image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int seen = 0;
    for (const auto& [colour, count] : counts)
        if (count > seen)
            std::tie(most, seen) = std::tie(colour, count);
    return most;
}

} // namespace

TEST_F(Desk, EveryControlHasANameAndARoleThroughQtsAccessibility) {
    showForm();
    choose(1);
    QTest::keyClick(&form(), Qt::Key_F, Qt::ControlModifier);
    auto* bar = form().findChild<find::FindBar*>(QStringLiteral("FindBar"));
    ASSERT_NE(bar, nullptr);
    const struct {
        QObject* object;
        QString name;
        QAccessible::Role role;
    } controls[] = {
        {&tree(), "Contents", QAccessible::Tree},
        {&viewer(), tree().currentItem()->text(0), QAccessible::EditableText},
        {&child<QToolBar>("ToolBar1"), "Toolbar", QAccessible::ToolBar},
        {&toolButton("ToolButton5"), "Send to Word", QAccessible::Button},
        {&toolButton("ToolButton7"), "About", QAccessible::Button},
        {&toolButton("ToolButton4"), "", QAccessible::Separator},
        {&child<QTabWidget>("PageControl1"), "Chapter", QAccessible::Client},
        {&child<QLineEdit>("FindField"), "Find in the book", QAccessible::EditableText},
        {&child<QToolButton>("FindMatchCase"), "Match case", QAccessible::CheckBox},
        {&child<QToolButton>("FindWholeWords"), "Whole words", QAccessible::CheckBox},
        {bar, "Find", QAccessible::Client},
    };
    for (const auto& control : controls) {
        QAccessibleInterface* face = accessible(*control.object);
        ASSERT_NE(face, nullptr) << control.object->objectName().toStdString();
        EXPECT_EQ(face->text(QAccessible::Name), control.name)
            << control.object->objectName().toStdString();
        EXPECT_EQ(face->role(), control.role) << control.object->objectName().toStdString();
    }
    // The page's one tab, whose caption is empty.
    QAccessibleInterface* tabs = accessible(*child<QTabWidget>("PageControl1").tabBar());
    ASSERT_GT(tabs->childCount(), 0);
    EXPECT_EQ(tabs->child(0)->text(QAccessible::Name), "Chapter");
    EXPECT_EQ(tabs->child(0)->role(), QAccessible::PageTab);
    // Every button of the find bar says what it does.
    for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(accessible(*button)->text(QAccessible::Name).isEmpty())
            << button->toolTip().toStdString();
    // The chapter's text reads through the text interface, and the name follows the chapter.
    QAccessibleTextInterface* text = accessible(viewer())->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, 5), "first");
    choose(0);
    EXPECT_EQ(accessible(viewer())->text(QAccessible::Name), "Chapter");
}

// The events that carry a change to a screen reader need the system's accessibility bridge,
// which the offscreen platform lacks: tests/e2e/accessibility.py hears them over AT-SPI.
TEST_F(Desk, TheFindStatusIsTheFieldsDescription) {
    showForm();
    choose(1);
    QTest::keyClick(&form(), Qt::Key_F, Qt::ControlModifier);
    auto& field = child<QLineEdit>("FindField");
    auto& status = child<QLabel>("FindStatus");
    field.setText(QStringLiteral("marker"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.text().startsWith("1 of 4"); }, 5000))
        << status.text().toStdString();
    EXPECT_EQ(accessible(field)->text(QAccessible::Description), status.text());
    EXPECT_EQ(accessible(status)->text(QAccessible::Name), status.text());
    field.setText(QStringLiteral("nowhere"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.text() == "Not found"; }, 5000));
    EXPECT_EQ(accessible(field)->text(QAccessible::Description), "Not found");
}

TEST_F(Desk, TheCurrentMatchShowsAsTheSelectionWithTheFocusInTheField) {
    // An unfocused selection as Windows' style paints it: pale grey, fainter than the others.
    const QPalette appPalette = QApplication::palette();
    QPalette pale = appPalette;
    pale.setColor(QPalette::Inactive, QPalette::Highlight, QColor(240, 240, 240));
    QApplication::setPalette(pale);
    showForm();
    choose(1);
    QTest::keyClick(&form(), Qt::Key_F, Qt::ControlModifier);
    auto& field = child<QLineEdit>("FindField");
    field.setText(QStringLiteral("marker"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return child<QLabel>("FindStatus").text().startsWith("1 of 4"); }, 5000));
    QTest::keyClick(&field, Qt::Key_Return); // the second marker is current
    ASSERT_EQ(QApplication::focusWidget(), &field);
    QTest::qWait(50);
    const QImage shot = viewer().viewport()->grab().toImage();
    const QString text = viewer().document()->toPlainText();
    const auto matchRect = [&](int nth) {
        int at = -1;
        for (int i = 0; i <= nth; ++i)
            at = text.indexOf(QStringLiteral("marker"), at + 1);
        QTextCursor cursor(viewer().document());
        cursor.setPosition(at);
        const QRect start = viewer().cursorRect(cursor);
        cursor.setPosition(at + 6);
        const QRect end = viewer().cursorRect(cursor);
        const qreal ratio = shot.devicePixelRatio();
        return QRect(QPoint(start.right() + 1, start.top()) * ratio,
                     QPoint(end.left() - 1, end.bottom()) * ratio);
    };
    const QRgb current = mostOf(shot, matchRect(1));
    const QRgb other = mostOf(shot, matchRect(2));
    QApplication::setPalette(appPalette);
    EXPECT_EQ(QColor(current), pale.color(QPalette::Active, QPalette::Highlight));
    EXPECT_NE(current, other);
}

TEST_F(Desk, F10PutsTheKeyboardOnTheMenuBar) {
    showForm();
    tree().setFocus();
    QMenuBar& bar = *form().menuBar();
    QTest::keyClick(&tree(), Qt::Key_F10);
    ASSERT_EQ(bar.activeAction(), bar.actions().value(0));
    QMenu* file = bar.actions()[0]->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000));
    // The arrows go through the menus, and Enter chooses.
    QTest::keyClick(file, Qt::Key_Right);
    EXPECT_EQ(bar.activeAction(), bar.actions().value(1));
    QMenu* tools = bar.actions()[1]->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tools->isVisible(); }, 2000));
    QTest::keyClick(tools, Qt::Key_Right);
    QMenu* help = bar.actions()[2]->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 2000));
    bool asked = false;
    QObject::connect(&child<QAction>("About1"), &QAction::triggered, [&] { asked = true; });
    // The About box is modal: it is closed as soon as it shows.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    QTest::keyClick(help, Qt::Key_Down);
    QTest::keyClick(help, Qt::Key_Return);
    EXPECT_TRUE(asked);
    // The captions keep no mnemonics.
    for (QAction* menu : bar.actions())
        EXPECT_FALSE(menu->text().contains(QLatin1Char('&')));
}

TEST_F(Desk, TabGoesThroughTheTreeTheChapterAndTheToolbar) {
    showForm();
    choose(1);
    tree().setFocus();
    QWidget* const order[] = {&viewer(), &toolButton("ToolButton5"), &toolButton("ToolButton7"),
                              &tree()};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    QTest::keyClick(&tree(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &toolButton("ToolButton7"));
}

TEST_F(Desk, TheProgramsWordsAreRussianUnderARussianLocaleAndTheCaptionsStay) {
    for (const char* name : {"ru_RU", "en_US"}) {
        SCOPED_TRACE(name);
        const bool russian = std::string(name) == "ru_RU";
        QTranslator* translator = translations::installProgramTranslations(QLocale(name));
        EXPECT_EQ(translator != nullptr, russian);
        form_.reset();
        showForm();
        EXPECT_EQ(find::FindBar::tr("Not found"), russian ? "Не найдено" : "Not found");
        EXPECT_EQ(child<QLineEdit>("FindField").placeholderText(),
                  russian ? "Найти в книге" : "Find in the book");
        EXPECT_EQ(accessible(tree())->text(QAccessible::Name), russian ? "Содержание" : "Contents");
        EXPECT_EQ(printing().printAction().text(), russian ? "Печать…" : "Print…");
        // The window's captions are the same in every language.
        EXPECT_EQ(form().windowTitle(), "Karnowex");
        QStringList captions;
        for (QAction* menu : form().menuBar()->actions()) {
            captions << menu->text();
            for (QAction* item : menu->menu()->actions())
                captions << item->text();
        }
        EXPECT_EQ(captions,
                  QStringList({"File", "Exit", "Tools", "Send to Word", "Help", "About"}));
        EXPECT_EQ(accessible(toolButton("ToolButton5"))->text(QAccessible::Name), "Send to Word");
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        form_.reset();
    }
}

TEST_F(Desk, PrintIsCtrlPAndInTheViewersMenuAndPrintsTheChapterChosen) {
    showForm();
    QAction& print = printing().printAction();
    EXPECT_EQ(print.shortcut(), QKeySequence(QKeySequence::Print));
    EXPECT_TRUE(form().actions().contains(&print));
    EXPECT_FALSE(printing().canPrint()); // nothing chosen yet
    EXPECT_EQ(printing().makeJob(false), nullptr);
    choose(1);
    EXPECT_TRUE(printing().canPrint());

    // The context menu gets both commands.
    QStringList entries;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                entries << action->text();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(20, 20),
                            viewer().viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewer().viewport(), &event);
    EXPECT_TRUE(entries.contains("Print…")) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains("Print preview"));

    // The chapter, or the selection when there is one.
    auto whole = printing().makeJob(false);
    ASSERT_NE(whole, nullptr);
    whole->finish();
    EXPECT_EQ(whole->document().toPlainText(), viewer().document()->toPlainText());
    viewer().selectAll();
    QTextCursor part = viewer().textCursor();
    part.setPosition(6);
    part.setPosition(12, QTextCursor::KeepAnchor);
    viewer().setTextCursor(part);
    EXPECT_EQ(printing().makeJob(true)->document().toPlainText(), "marker");
    auto chapter = printing().makeJob(false); // as the print dialog's "All" asks
    chapter->finish();
    EXPECT_EQ(chapter->document().toPlainText(), viewer().document()->toPlainText());
}

TEST_F(Desk, TheContentsPanelGivesWayOnASmallScreen) {
    showForm();
    auto& panel = child<QFrame>("Panel1");
    EXPECT_EQ(panel.width(), 225);
    auto& splitter = child<QSplitter>("Splitter1");
    splitter.setSizes({100, splitter.width() - 100});
    EXPECT_LE(panel.width(), 128); // a quarter of 1024 x 600 at scale 2
    EXPECT_GE(panel.width(), 100);
}

TEST(MatchListOnScreen, TheListStaysOnTheScreenBesideAFieldNearItsRightEdge) {
    struct NoMatches : find::FindTarget {
        void findIncremental(const QString&, find::FindOptions) override {}
        void findStep(bool) override {}
        void findAgain(const QString&, find::FindOptions, bool) override {}
        void clearFind() override {}
        std::vector<find::ChapterMatches> chaptersWithMatches() const override { return {}; }
        void showFirstMatch(int) override {}
        QString selectionToFind() const override { return {}; }
    } target;
    QWidget window;
    QLineEdit field(&window);
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen.right() - 200, screen.top() + 300, 180, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    find::MatchList list(target, &window);
    list.popUp(&field);
    // Where the list is put; the offscreen platform adds a frame that a popup does not have.
    const QRect placed(list.pos(), list.size());
    EXPECT_TRUE(screen.contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
}

TEST(ElidedLabelTail, AfterAStepRoundTheBookTheCaptionGivesWayFirst) {
    find::ElidedLabel label;
    const QString tail = QString::fromUtf8(" · from the start of the book");
    label.setText(QString::fromUtf8("· IFRS 15 Revenue from Contracts with Customers") + tail);
    label.setKeptTail(tail);
    const QFontMetrics metrics = label.fontMetrics();
    const int whole = metrics.horizontalAdvance(label.text());
    const int kept = metrics.horizontalAdvance(tail);
    const struct {
        int width;
        bool tailWhole;
    } rooms[] = {{whole + 10, true}, {kept + 60, true}, {kept + 30, true}, {kept / 2, false}};
    for (const auto& room : rooms) {
        label.resize(room.width, label.sizeHint().height());
        const QString shown = label.shownText();
        EXPECT_LE(metrics.horizontalAdvance(shown), room.width) << room.width;
        EXPECT_EQ(shown.endsWith(tail), room.tailWhole) << shown.toStdString();
        if (room.width < whole && room.tailWhole) { // the caption is cut, the notice is not
            EXPECT_TRUE(shown.contains(QString::fromUtf8("…"))) << shown.toStdString();
        }
        if (!room.tailWhole) { // too narrow even for the notice: it is cut, the caption gone
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(" · from"))) << shown.toStdString();
        }
    }
}
