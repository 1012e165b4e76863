#include "app/AccessibleNames.h"

#include "contents/ContentsTable.h"
#include "contents/Viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace karnowex::app {

namespace {

// The chapter shown, or what the pane is when it shows none.
QString chapterName(const QTreeWidget& tree) {
    const QTreeWidgetItem* item = tree.currentItem();
    if (item &&
        contents::entryAt(contents::entryIndex(tree, item)).kind == contents::EntryKind::Document)
        return item->text(0);
    return QCoreApplication::translate("AccessibleNames", "Chapter");
}

} // namespace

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
