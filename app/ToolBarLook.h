#pragma once

class QToolBar;

namespace karnowex::app {

// Gives the toolbar its measures: buttons 39 x 38 that touch each other, separators 8 wide,
// 2 pixels around them (42 high in all), pictures only and no tool tips.
void applyToolBarLook(QToolBar& bar);

} // namespace karnowex::app
