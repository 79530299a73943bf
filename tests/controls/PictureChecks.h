#pragma once
// What a picture of a window shows: the colour at a point, and how many
// points of a rectangle have a colour of the palette.

#include "platform/core/Types.h"
#include "platform/gfx/Colors.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"

#include <QImage>
#include <QWidget>

// The colour at a point of a bitmap a control painted into.
inline TColor Px(TBitmap& b, int x, int y) { return b.Canvas()->Pixels(x, y); }

inline TColor PictureColor(const QImage& Picture, int X, int Y) {
    return QColorToColor(Picture.pixelColor(X, Y));
}

inline bool ShowsColor(const QImage& Picture, int X, int Y, TColor Color) {
    return PictureColor(Picture, X, Y) == static_cast<TColor>(ColorToRGB(Color));
}

inline int CountColor(const QImage& Picture, const TRect& R, TColor Color) {
    int n = 0;
    for (int y = std::max(0, R.Top); y < std::min(R.Bottom, Picture.height()); ++y)
        for (int x = std::max(0, R.Left); x < std::min(R.Right, Picture.width()); ++x)
            n += ShowsColor(Picture, x, y, Color) ? 1 : 0;
    return n;
}

// Points of R that do not show the background colour (text, glyphs).
inline int CountInk(const QImage& Picture, const TRect& R, TColor Background) {
    return std::max(0, std::min(R.Right, Picture.width()) - std::max(0, R.Left)) *
               std::max(0, std::min(R.Bottom, Picture.height()) - std::max(0, R.Top)) -
           CountColor(Picture, R, Background);
}

// Where a point of Control (client coordinates) stands in
// TestHooks::WindowPicture(Window).
inline TPoint PicturePoint(TWinControl* Window, TControl* Control, TPoint P) {
    const TPoint s = Control->ClientToScreen(P);
    const QPoint origin = Window->Handle()->mapToGlobal(QPoint(0, 0));
    TPoint r(s.X - origin.x(), s.Y - origin.y());
    if (auto* f = dynamic_cast<TCustomForm*>(Window); f && f->BorderStyle() != bsNone) {
        r.X += f->OuterFrame().Left;
        r.Y += f->OuterFrame().Top;
    }
    return r;
}
