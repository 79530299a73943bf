#pragma once
// Text painted in red (a rejected reading's) within an area of a window's
// picture.

#include <QColor>
#include <QImage>
#include <QRect>

inline int RedTextPixels(const QImage& Image, const QRect& Area) {
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++n;
        }
    return n;
}
