#pragma once
// Shared helpers of the drawing tests: a white bitmap to draw on and pixel reads.

#include "platform/gfx/Graphics.h"

#include <QImage>
#include <memory>

inline std::unique_ptr<TBitmap> WhiteBitmap(int w, int h) {
    auto b = std::make_unique<TBitmap>(w, h);
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(TRect(0, 0, w, h));
    return b;
}

// The pixel as a TColor (0x00BBGGRR).
inline TColor Px(TBitmap& b, int x, int y) { return b.Canvas()->Pixels(x, y); }

// Number of pixels that are not white in a rectangle.
inline int InkCount(TBitmap& b, const TRect& r) {
    const QImage img = b.ToQImage();
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

// First row (from the top) with a non-white pixel, or -1.
inline int FirstInkRow(TBitmap& b) {
    const QImage img = b.ToQImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return y;
    return -1;
}
