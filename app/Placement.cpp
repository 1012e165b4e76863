/*
 * Places a window from rectangles alone: it is centred on the whole desktop, and that spot gives
 * way only when the free area is not empty and does not hold it.
 */
#include "app/Placement.h"

#include <QSize>
#include <algorithm>

namespace karnowex::app {

QPoint desktopCentre(const QRect& desktop, const QSize& size) {
    return {std::max(0, desktop.x() + (desktop.width() - size.width()) / 2),
            std::max(0, desktop.y() + (desktop.height() - size.height()) / 2)};
}

QRect placeOnScreen(const QRect& desktop, const QRect& available, const QSize& size) {
    QRect outer(desktopCentre(desktop, size), size);
    if (available.isEmpty() || available.contains(outer))
        return outer;
    outer.setSize(size.boundedTo(available.size()));
    // Left and top win over right and bottom: the title bar and its buttons stay reachable.
    outer.moveLeft(std::max(available.left(), std::min(outer.left(), available.right() -
                                                                         outer.width() + 1)));
    // bottom() is the last row inside, hence the + 1: with free rows 0 to 999 and a height of 400,
    // the lowest top is 600.
    outer.moveTop(std::max(available.top(), std::min(outer.top(), available.bottom() -
                                                                      outer.height() + 1)));
    return outer;
}

} // namespace karnowex::app
