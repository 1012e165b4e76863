#include "app/AccessibleNames.h"

#include "contents/ContentsTable.h"
#include "contents/Viewer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace karnowex::app {

namespace {

// The toolbar's separators are buttons of their own, which a screen reader would announce as
// buttons without a name: they are separators to it too.
QAccessibleInterface* separatorsAsSeparators(const QString& className, QObject* object) {
    if (className != QLatin1String("QToolButton"))
        return nullptr;
    auto* button = static_cast<QToolButton*>(object);
    if (!button->defaultAction() || !button->defaultAction()->isSeparator())
        return nullptr;
    return new QAccessibleWidget(button, QAccessible::Separator);
}

// The chapter shown, or what the pane is when it shows none.
QString chapterName(const QTreeWidget& tree) {
    const QTreeWidgetItem* item = tree.currentItem();
    if (item &&
        contents::entryAt(contents::entryIndex(tree, item)).kind == contents::EntryKind::Document)
        return item->text(0);
    return QCoreApplication::translate("AccessibleNames", "Chapter");
}

} // namespace

void showSeparatorsAsSeparators() {
    static const bool installed = [] {
        QAccessible::installFactory(separatorsAsSeparators);
        return true;
    }();
    (void)installed;
}

void nameControls(QMainWindow& window) {
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    auto* viewer = window.findChild<contents::Viewer*>(QStringLiteral("RichEdit1"));
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    if (tree)
        tree->setAccessibleName(QCoreApplication::translate("AccessibleNames", "Contents"));
    if (pages) {
        // The page and its one tab, whose caption is empty, hold the chapter.
        const QString chapter = QCoreApplication::translate("AccessibleNames", "Chapter");
        pages->setAccessibleName(chapter);
        pages->tabBar()->setAccessibleName(chapter);
        pages->tabBar()->setAccessibleTabName(0, chapter);
    }
    if (toolBar) {
        showSeparatorsAsSeparators();
        // What was told of the separators before they became separators is told again.
        for (QAction* action : toolBar->actions()) {
            QWidget* shown = toolBar->widgetForAction(action);
            if (!action->isSeparator() || !shown)
                continue;
            if (QAccessibleInterface* told = QAccessible::queryAccessibleInterface(shown);
                told && told->role() != QAccessible::Separator)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(told));
        }
        toolBar->setAccessibleName(QCoreApplication::translate("AccessibleNames", "Toolbar"));
        // A button is named as the menu item that does the same: the words the reader hears
        // in the menus.
        const struct {
            const char* button;
            const char* item;
        } twins[] = {{"ToolButton5", "SendtoWord1"}, {"ToolButton7", "About1"}};
        for (const auto& twin : twins) {
            auto* button = window.findChild<QAction*>(QLatin1String(twin.button));
            auto* item = window.findChild<QAction*>(QLatin1String(twin.item));
            if (!button || !item)
                continue;
            if (QWidget* shown = toolBar->widgetForAction(button))
                shown->setAccessibleName(item->text());
        }
    }
    if (tree && viewer) {
        viewer->setAccessibleName(chapterName(*tree));
        QObject::connect(viewer, &contents::Viewer::documentShown, viewer,
                         [tree, viewer] { viewer->setAccessibleName(chapterName(*tree)); });
    }
}

} // namespace karnowex::app
