#include "app/Keyboard.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

namespace karnowex::app {

void reachByKeyboard(QMainWindow& window) {
    // Qt leaves F10 to the system, which on neither system opens a Qt window's menu bar.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, &window, [&window] {
        QMenuBar* bar = window.menuBar();
        const QList<QAction*> menus = bar->actions();
        if (!menus.isEmpty())
            bar->setActiveAction(menus.first());
    });
    // A toolbar's buttons take no focus at all by default. Tab now stops at them on its way
    // round, and Space presses the one it is on; a click still leaves the focus where it was.
    if (auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"))) {
        for (QAction* action : toolBar->actions()) {
            auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
            if (button && !action->isSeparator())
                button->setFocusPolicy(Qt::TabFocus);
        }
    }
}

} // namespace karnowex::app
