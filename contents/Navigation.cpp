#include "contents/Navigation.h"

#include "contents/ContentsTable.h"
#include "contents/Viewer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>
#include <QTreeWidget>

namespace karnowex::contents {

Navigation::Navigation(QTreeWidget& tree, Viewer& viewer, QObject* parent)
    : QObject(parent), tree_(tree), viewer_(viewer) {
    // Still showing the place left: the document is swapped only after this.
    connect(&viewer_, &Viewer::replacing, this, [this] {
        if (!going_ && shownEntry_ >= 0)
            history_.leave(current());
    });
    connect(&viewer_, &Viewer::jumping, this, [this] {
        if (shownEntry_ >= 0)
            history_.leave(current());
    });
    // A choice that failed shows nothing new, and the place shown stays the one it was.
    connect(&viewer_, &Viewer::documentShown, this,
            [this] { shownEntry_ = entryIndex(tree_, tree_.currentItem()); });
}

void Navigation::bindInput(QWidget& window) {
    window_ = &window;
    const auto key = [&](QKeySequence keys, void (Navigation::*go)()) {
        auto* shortcut = new QShortcut(keys, &window);
        connect(shortcut, &QShortcut::activated, this, go);
    };
    key(QKeySequence(Qt::ALT | Qt::Key_Left), &Navigation::back);
    key(QKeySequence(Qt::ALT | Qt::Key_Right), &Navigation::forward);
    key(QKeySequence(Qt::Key_Back), &Navigation::back);
    key(QKeySequence(Qt::Key_Forward), &Navigation::forward);
    // Seen before any widget of the window: the tree would take the button's press for a
    // choice of the entry under the mouse.
    qApp->installEventFilter(this);
}

bool Navigation::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (button != Qt::BackButton && button != Qt::ForwardButton)
        return QObject::eventFilter(watched, event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!window_ || !widget || widget->window() != window_)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress)
        button == Qt::BackButton ? back() : forward();
    return true;
}

Place Navigation::current() const {
    // A heading's empty viewer has no line to keep.
    return {shownEntry_,
            entryAt(shownEntry_).kind == EntryKind::Document ? viewer_.topLine() : TopLine{}};
}

void Navigation::back() {
    if (const auto place = history_.back(current()))
        goTo(*place);
}

void Navigation::forward() {
    if (const auto place = history_.forward(current()))
        goTo(*place);
}

void Navigation::goTo(const Place& place) {
    if (place.entry != shownEntry_) {
        going_ = true;
        chooseEntry(tree_, place.entry);
        going_ = false;
        if (shownEntry_ != place.entry)
            return; // the chapter could not be shown; its error has been reported
    }
    if (entryAt(place.entry).kind == EntryKind::Document)
        viewer_.showTopLine(place.line);
}

} // namespace karnowex::contents
