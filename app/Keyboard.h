#pragma once

class QMainWindow;

namespace karnowex::app {

// Every command from the keyboard: F10 puts it on the menu bar, its first menu open (the arrows
// then go through the menus and Enter chooses), and Tab reaches the toolbar's buttons after the
// chapter. The menus' captions keep no mnemonics, so Alt and a letter stay the system's.
void reachByKeyboard(QMainWindow& window);

} // namespace karnowex::app
