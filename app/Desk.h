#pragma once

class QMainWindow;

namespace karnowex::platform {
struct Environment;
}

namespace karnowex::app {

// What the main window gets beside its stored layout for reading at a desk: printing, names
// for a screen reader, every command from the keyboard, a selection that shows while the focus
// is elsewhere, and a contents panel that gives way on a small screen. `env` must outlive the
// window.
void furnish(QMainWindow& window, const platform::Environment& env);

} // namespace karnowex::app
