#pragma once

#include <QObject>
#include <memory>

class QBoxLayout;
class QTreeWidget;
class QWidget;

namespace karnowex::contents {
class Viewer;
class Zoom;
}
namespace karnowex::platform {
struct Environment;
}

namespace karnowex::find {

class BookSearch;
class FindBar;
class ViewerFind;

// Finding in the book, added to a main window: the bar (hidden until asked for) under the
// viewer in `page`, the book's index, and the keys. Ctrl+F opens the bar from anywhere in the
// window, F3 and Shift+F3 step (opening it first when hidden). The keys are the window's own,
// not a menu's: the menus stay as they are. The viewer zooms with Ctrl+wheel, Ctrl++, Ctrl+-
// and Ctrl+0. The target is the viewer's child, to be found from it, but is deleted here.
class FindInBook : public QObject {
    Q_OBJECT

public:
    FindInBook(QWidget& window, const platform::Environment& env, QTreeWidget& tree,
               contents::Viewer& viewer, QBoxLayout& page);
    ~FindInBook() override;

    BookSearch& search() { return *search_; }
    ViewerFind& target() { return *target_; }
    FindBar& bar() { return *bar_; }
    contents::Zoom& zoom() { return *zoom_; }

private:
    std::unique_ptr<BookSearch> search_;
    std::unique_ptr<ViewerFind> target_;
    FindBar* bar_;
    contents::Zoom* zoom_;
};

} // namespace karnowex::find
