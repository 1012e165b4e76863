/*
 * Each helper starts a zero-interval timer before running the action, because a modal window
 * blocks the action in its own event loop; the timer fires there, records the window and closes
 * it.
 */
#include "Modals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

std::vector<ShownBox> boxesShownBy(const std::function<void()>& action) {
    std::vector<ShownBox> shown;
    // Fires only inside the box's own event loop: nothing else runs one in these tests.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Copied before the box is answered, as it may be destroyed once its loop ends.
        shown.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->done(0);
    });
    answer.start();
    action();
    answer.stop();
    return shown;
}

QWidget* modalShownBy(const std::function<void()>& action) {
    QWidget* shown = nullptr;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Later ticks still close further windows, but the first pointer is kept; callers may only
        // compare it if the action destroys its window.
        if (!shown)
            shown = modal;
        modal->close();
    });
    answer.start();
    action();
    answer.stop();
    return shown;
}
