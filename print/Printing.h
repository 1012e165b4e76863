#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPrinter;
class QTreeWidget;
class QWidget;

namespace karnowex::contents {
class Viewer;
}
namespace karnowex::platform {
struct Environment;
}

namespace karnowex::print {

class PrintJob;

// Printing, added to a main window: Ctrl+P, and "Print…" and "Print preview" in the viewer's
// context menu. What is printed is the selection when there is one, otherwise the chapter
// chosen in the tree, built again for the page rather than taken from the screen. A long print
// shows its progress with Cancel; the window repaints meanwhile. The menus stay as they are.
class Printing : public QObject {
    Q_OBJECT

public:
    // Runs a command's work, showing whatever it throws (the application object's guard).
    using Guard = std::function<void(const std::function<void()>&)>;

    // Finds the tree and the viewer in `window` by their names, TreeView1 and RichEdit1.
    Printing(QWidget& window, const platform::Environment& env, Guard guard);
    ~Printing() override;

    // Whether there is anything to print: a selection, or a chapter chosen in the tree.
    bool canPrint() const;

    // The print of what is selected (when `selection` and there is a selection) or of the
    // chapter chosen; null when there is nothing to print.
    std::unique_ptr<PrintJob> makeJob(bool selection) const;

    QAction& printAction() const { return *print_; }
    QAction& previewAction() const { return *preview_; }

public slots:
    // The system's print dialog, then the print with its progress.
    void print();
    // The preview of the pages, after their preparation with its progress.
    void preview();

private:
    void addToMenu(QMenu* menu);
    // Steps `job` from the event loop until it stops, with a progress dialog that can cancel
    // it. False when it was cancelled.
    bool run(PrintJob& job, const QString& label);

    QWidget& window_;
    const platform::Environment& env_;
    Guard guard_;
    QTreeWidget* tree_ = nullptr;
    contents::Viewer* viewer_ = nullptr;
    QAction* print_ = nullptr;
    QAction* preview_ = nullptr;
    bool busy_ = false;
};

} // namespace karnowex::print
