// The fixed classic palette and colour conversions.

#include "platform/gfx/Colors.h"

#include <QColor>

namespace {

// "Windows Standard" classic scheme, indexed by COLOR_*; see Colors.h.
constexpr TColorRef kPalette[] = {
    RGB(192, 192, 192),  // 0 scroll bar
    RGB(0, 128, 128),    // 1 desktop
    RGB(0, 0, 128),      // 2 active caption
    RGB(128, 128, 128),  // 3 inactive caption
    RGB(192, 192, 192),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(0, 0, 0),        // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(255, 255, 255),  // 9 caption text
    RGB(192, 192, 192),  // 10 active border
    RGB(192, 192, 192),  // 11 inactive border
    RGB(128, 128, 128),  // 12 app workspace
    RGB(0, 0, 128),      // 13 highlight
    RGB(255, 255, 255),  // 14 highlight text
    RGB(192, 192, 192),  // 15 button face
    RGB(128, 128, 128),  // 16 button shadow
    RGB(128, 128, 128),  // 17 gray text
    RGB(0, 0, 0),        // 18 button text
    RGB(192, 192, 192),  // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(0, 0, 0),        // 21 3-D dark shadow
    RGB(192, 192, 192),  // 22 3-D light
    RGB(0, 0, 0),        // 23 info text
    RGB(255, 255, 225),  // 24 info background
    RGB(192, 192, 192),  // 25 (unused index)
    RGB(0, 0, 255),      // 26 hot light
    RGB(16, 132, 208),   // 27 gradient active caption
    RGB(192, 192, 192),  // 28 gradient inactive caption
    RGB(0, 0, 128),      // 29 menu highlight
    RGB(192, 192, 192),  // 30 menu bar
};

}  // namespace

TColorRef GetSysColor(int index) {
    if (index < 0 || index >= static_cast<int>(sizeof(kPalette) / sizeof(kPalette[0]))) return 0;
    return kPalette[index];
}

bool IsSystemColor(TColor color) { return color < 0; }

TColorRef ColorToRGB(TColor color) {
    if (color < 0) return GetSysColor(color & 0xFF);
    return static_cast<TColorRef>(color);
}

QColor ColorToQColor(TColor color) {
    const TColorRef c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor QColorToColor(const QColor& color) {
    return static_cast<TColor>(RGB(color.red(), color.green(), color.blue()));
}
