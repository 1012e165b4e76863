#include "app/ViewerLook.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace karnowex::app {

namespace {

void copyActiveSelection(QWidget& viewer) {
    QPalette palette = viewer.palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        const QBrush active = palette.brush(QPalette::Active, role);
        if (palette.brush(QPalette::Inactive, role) != active)
            palette.setBrush(QPalette::Inactive, role, active);
    }
    if (palette != viewer.palette())
        viewer.setPalette(palette);
}

// Keeps it so when the desktop's colours change.
class PaletteWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            copyActiveSelection(*static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void showSelectionUnfocused(QWidget& viewer) {
    copyActiveSelection(viewer);
    viewer.installEventFilter(new PaletteWatch(&viewer));
}

} // namespace karnowex::app
