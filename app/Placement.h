#pragma once

#include <QPoint>

class QRect;
class QSize;

namespace karnowex::app {

// Where a window of `size` goes to sit in the middle of `desktop` (all screens together); a
// coordinate that would come out negative is 0, so the title bar can always be reached.
QPoint desktopCentre(const QRect& desktop, const QSize& size);

} // namespace karnowex::app
