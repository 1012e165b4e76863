#pragma once

#include "metafile/Player.h"
#include "tests/metafile/MetafileBuilder.h"

#include <QImage>
#include <gtest/gtest.h>

namespace karnowex::metafile::test {

// The drawn image's pixel, as 0xAARRGGBB, for comparisons that print well.
inline QRgb pixelAt(const QImage& image, int x, int y) {
    return image.pixel(x, y);
}

inline bool isColour(const QImage& image, int x, int y, QColor expected) {
    const QColor c = image.pixelColor(x, y);
    return c.alpha() == 255 && std::abs(c.red() - expected.red()) < 8 &&
           std::abs(c.green() - expected.green()) < 8 && std::abs(c.blue() - expected.blue()) < 8;
}

inline bool isEmpty(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).alpha() == 0;
}

// Pixels that something drew on, inside `area`.
inline int inkIn(const QImage& image, QRect area) {
    int ink = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixelColor(x, y).alpha() > 0;
    return ink;
}

} // namespace karnowex::metafile::test
