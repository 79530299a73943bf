#pragma once
// The calculator's "C" key as a person sees it in a picture.

#include "controls/CalculatorLx.h"
#include "tests/controls/PictureChecks.h"

#include <gtest/gtest.h>

// "C" is one key two rows high: its shadow at the foot of the second row,
// its letter in its middle, and nothing but its face below the letter (no
// other key shows under it).
inline void ExpectClearKeySpansTwoRows(const QImage& Picture, TWinControl* Window, TCalculatorLx* Calc) {
    TControl* c = Calc->Button(6);
    const int w = c->Width(), h = c->Height();
    EXPECT_GE(h, 2 * Calc->Button(1)->Height());
    const TPoint o = PicturePoint(Window, c, TPoint(0, 0));
    EXPECT_FALSE(ShowsColor(Picture, o.X + w / 2, o.Y + h - 1, clBtnFace)) << "its shadow at the foot";
    EXPECT_GT(CountInk(Picture, TRect(o.X + 2, o.Y + h / 2 - 6, o.X + w - 2, o.Y + h / 2 + 6), clBtnFace), 5)
        << "its letter in the middle";
    EXPECT_EQ(CountInk(Picture, TRect(o.X + 2, o.Y + h / 2 + 8, o.X + w - 2, o.Y + h - 2), clBtnFace), 0)
        << "nothing below the letter";
}
