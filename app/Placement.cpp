#include "app/Placement.h"

#include <QRect>
#include <QSize>
#include <algorithm>

namespace karnowex::app {

QPoint desktopCentre(const QRect& desktop, const QSize& size) {
    return {std::max(0, desktop.x() + (desktop.width() - size.width()) / 2),
            std::max(0, desktop.y() + (desktop.height() - size.height()) / 2)};
}

} // namespace karnowex::app
