#include "find/FindInBook.h"

#include "contents/Viewer.h"
#include "find/BookSearch.h"
#include "find/FindBar.h"
#include "find/ViewerFind.h"
#include "contents/Zoom.h"

#include <QBoxLayout>
#include <QShortcut>
#include <QTreeWidget>

namespace karnowex::find {

FindInBook::FindInBook(QWidget& window, const platform::Environment& env, QTreeWidget& tree,
                       contents::Viewer& viewer, QBoxLayout& page)
    : search_(std::make_unique<BookSearch>(env)),
      target_(std::make_unique<ViewerFind>(*search_, tree, viewer, &viewer)),
      bar_(new FindBar(*target_, &viewer, page.parentWidget())), zoom_(new contents::Zoom(viewer, this)) {
    page.addWidget(bar_);
    const auto key = [&](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { bar_->open(target_->selectionToFind()); });
    key(QKeySequence(Qt::Key_F3), [this] { bar_->step(true); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { bar_->step(false); });
}

// The bar goes first: it refers to the target.
FindInBook::~FindInBook() {
    delete bar_;
}

} // namespace karnowex::find
