#pragma once

class QMainWindow;

namespace karnowex::app {

// Gives the main window's controls the names a screen reader speaks, in the reader's language
// where the control has no caption of its own: the contents tree, the toolbar and its buttons
// (named as the menu items they stand for), the page's tab, and the chapter's text, named after
// the chapter shown. Their roles are Qt's own for their kinds.
void nameControls(QMainWindow& window);

// Has a screen reader take the toolbar's separators, which are buttons of their own, for
// separators rather than buttons without a name. Before the first window is made: Qt keeps
// what it has told a screen reader of each control.
void showSeparatorsAsSeparators();

} // namespace karnowex::app
