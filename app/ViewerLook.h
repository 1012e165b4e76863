#pragma once

class QWidget;

namespace karnowex::app {

// Paints the viewer's selection in the same colours whether or not the viewer has the focus.
// The find shows its current match as the selection while the focus stays in the find field,
// and some styles (Windows') paint an unfocused selection a pale grey, fainter than the other
// matches' highlight.
void showSelectionUnfocused(QWidget& viewer);

} // namespace karnowex::app
