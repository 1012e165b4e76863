#pragma once

class QTreeWidget;

namespace karnowex::app {

// Gives the contents tree the look of the book's table of contents: dotted lines and boxed
// expand buttons, the page pictures (a blue dot on the chapter chosen), the selection shown
// only while the tree has the focus, and the whole caption in a tool tip when the panel cuts
// it off, and only then.
void applyTreeLook(QTreeWidget& tree);

} // namespace karnowex::app
