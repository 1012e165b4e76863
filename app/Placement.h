#pragma once

#include <QPoint>
#include <QRect>

class QSize;

namespace karnowex::app {

// Where a window of `size` goes to sit in the middle of `desktop` (all screens together); a
// coordinate that would come out negative is 0, so the title bar can always be reached.
QPoint desktopCentre(const QRect& desktop, const QSize& size);

// The outer rectangle, frame included, of a window meant to be `size`: centred on `desktop` as
// desktopCentre() places it where `available` (the screens' area that panels leave free) holds
// it; otherwise no larger than `available` and moved inside it, its title bar on screen.
QRect placeOnScreen(const QRect& desktop, const QRect& available, const QSize& size);

} // namespace karnowex::app
