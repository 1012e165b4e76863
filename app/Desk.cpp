#include "app/Desk.h"

#include "app/AccessibleNames.h"
#include "app/Application.h"
#include "app/Keyboard.h"
#include "app/ViewerLook.h"
#include "contents/Viewer.h"
#include "print/Printing.h"

#include <QFrame>
#include <QMainWindow>
#include <algorithm>

namespace karnowex::app {

namespace {

// The contents panel starts at its stored width, and can be dragged down to this: on a small
// or magnified screen (1024 x 600 at scale 2 is 512 pixels across) the chapter needs the room
// more than the captions do, which the tree then cuts short and shows whole in a tool tip.
constexpr int kLeastPanelWidth = 120;

} // namespace

void furnish(QMainWindow& window, const platform::Environment& env) {
    nameControls(window);
    reachByKeyboard(window);
    if (auto* viewer = window.findChild<contents::Viewer*>(QStringLiteral("RichEdit1")))
        showSelectionUnfocused(*viewer);
    if (auto* panel = window.findChild<QFrame*>(QStringLiteral("Panel1")))
        panel->setMinimumWidth(std::min(panel->minimumWidth(), kLeastPanelWidth));
    new print::Printing(window, env,
                        [](const std::function<void()>& body) { Application::guard(body); });
}

} // namespace karnowex::app
