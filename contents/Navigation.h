#pragma once

#include "contents/History.h"

#include <QObject>

class QTreeWidget;
class QWidget;

namespace karnowex::contents {

class Viewer;

// Back and Forward through the places read. Every chapter the viewer shows in place of another
// (chosen in the tree, by a find step, from the match list, or by Back and Forward themselves)
// and every jump within a chapter records the place left. A place in another chapter is gone
// back to by selecting its entry in the tree, so the selection rule writes the working file
// and shows it as for any choice; then its first line is shown again.
class Navigation : public QObject {
    Q_OBJECT

public:
    Navigation(QTreeWidget& tree, Viewer& viewer, QObject* parent = nullptr);

    // Alt+Left and Alt+Right, the keyboard's own Back and Forward keys and the mouse's back and
    // forward buttons anywhere in `window`. The keys are the window's, not a menu's.
    void bindInput(QWidget& window);

    void back();
    void forward();
    const History& history() const { return history_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Place current() const;
    void goTo(const Place& place);

    QTreeWidget& tree_;
    Viewer& viewer_;
    History history_;
    int shownEntry_ = -1; // the entry whose choice the viewer shows
    bool going_ = false;  // Back or Forward is choosing the entry
    QWidget* window_ = nullptr;
};

} // namespace karnowex::contents
