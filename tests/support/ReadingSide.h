#pragma once
// Which way a drop-down window reads as a person sees it on the screen: on
// which side of it its texts stand, where its scroll bar stands, and for a
// month calendar where its weekend columns and its month arrows are.

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Colors.h"
#include "platform/ui/TestHooks.h"

#include <QCalendarWidget>
#include <gtest/gtest.h>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <functional>

// The window of a control as the screen shows it, and the screen rectangle
// it takes.
inline TRect ScreenRectOf(TWinControl* Window) {
    QWidget* w = Window->Handle();
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return TRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
}
inline QImage ScreenPictureOf(TWinControl* Window) {
    return TestHooks::GrabScreen(ScreenRectOf(Window)).convertToFormat(QImage::Format_RGB32);
}

// How many points of R (in the picture's coordinates) pass Test.
inline int CountPoints(const QImage& Picture, const TRect& R, const std::function<bool(QRgb)>& Test) {
    int n = 0;
    for (int y = std::max(0, R.Top); y < std::min(R.Bottom, Picture.height()); ++y)
        for (int x = std::max(0, R.Left); x < std::min(R.Right, Picture.width()); ++x) n += Test(Picture.pixel(x, y));
    return n;
}

// Text on a light ground: black, or the blue of the filter row's texts (a
// highlight's navy is no ink).
inline bool IsTextInk(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)}) < 96 || (qBlue(c) > 200 && qRed(c) < 90 && qGreen(c) < 90);
}
inline bool IsWeekendRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 90 && qBlue(c) < 90; }
inline bool IsButtonFace(QRgb c) { return (c & 0xFFFFFF) == (QRgb(ColorToRGB(clBtnFace)) & 0xFFFFFF); }

// The points passing Test in the left and the right half of R.
struct TSides {
    int Left = 0, Right = 0;
};
inline TSides SidesOf(const QImage& Picture, const TRect& R, const std::function<bool(QRgb)>& Test) {
    const int mid = (R.Left + R.Right) / 2;
    return {CountPoints(Picture, TRect(R.Left, R.Top, mid, R.Bottom), Test),
            CountPoints(Picture, TRect(mid, R.Top, R.Right, R.Bottom), Test)};
}

// How far the points passing Test in R keep from R's left and right edges
// (-1 when none passes): texts read from the left start at the left edge,
// whatever their lengths, and texts read from the right end at the right.
struct TGaps {
    int LeftGap = -1, RightGap = -1;
};
inline TGaps GapsOf(const QImage& Picture, const TRect& R, const std::function<bool(QRgb)>& Test) {
    int minX = -1, maxX = -1;
    for (int y = std::max(0, R.Top); y < std::min(R.Bottom, Picture.height()); ++y)
        for (int x = std::max(0, R.Left); x < std::min(R.Right, Picture.width()); ++x)
            if (Test(Picture.pixel(x, y))) {
                if (minX < 0 || x < minX) minX = x;
                maxX = std::max(maxX, x);
            }
    if (minX < 0) return {};
    return {minX - R.Left, R.Right - 1 - maxX};
}

// A list as it shows: a strip as wide as a scroll bar just inside its frame
// at either edge (Frame pixels in), and the texts in what lies within the
// frame beside the strip that shows a scroll bar (mostly button face).
struct TListLook {
    int BarFaceLeft = 0, BarFaceRight = 0;  // button-face points of each strip
    TGaps Text;                            // the texts beside the strips
};
inline TListLook ListLookOf(TWinControl* List, int Frame) {
    const QImage img = ScreenPictureOf(List);
    const int sb = GetSystemMetrics(SM_CXVSCROLL), w = img.width(), h = img.height();
    TListLook look;
    look.BarFaceLeft = CountPoints(img, TRect(Frame, Frame, Frame + sb, h - Frame), IsButtonFace);
    look.BarFaceRight = CountPoints(img, TRect(w - Frame - sb, Frame, w - Frame, h - Frame), IsButtonFace);
    const int strip = sb * (h - 2 * Frame) / 4;
    const bool barLeft = look.BarFaceLeft > strip && look.BarFaceLeft > 2 * look.BarFaceRight;
    const bool barRight = look.BarFaceRight > strip && look.BarFaceRight > 2 * look.BarFaceLeft;
    look.Text = GapsOf(img, TRect(Frame + (barLeft ? sb : 0), Frame, w - Frame - (barRight ? sb : 0), h - Frame),
                       IsTextInk);
    return look;
}

// A list shows its scroll bar (when Bar) and its texts on the sides a
// person reading that way expects.
inline void ExpectListReads(TWinControl* List, bool Rtl, bool Bar, int Frame) {
    const TListLook look = ListLookOf(List, Frame);
    if (Bar) {
        const int bar = Rtl ? look.BarFaceLeft : look.BarFaceRight;
        EXPECT_GT(bar, 100) << "the scroll bar's side";
        EXPECT_LT(Rtl ? look.BarFaceRight : look.BarFaceLeft, bar / 10) << "texts on white there";
    }
    const int near = Rtl ? look.Text.RightGap : look.Text.LeftGap;
    const int far = Rtl ? look.Text.LeftGap : look.Text.RightGap;
    EXPECT_GE(near, 0) << "texts shown";
    EXPECT_LE(near, 24) << "the texts start at the side they are read from";
    EXPECT_GT(far, near + 10) << "and end short of the other";
}

// A month calendar: the red of its weekend days (the two last columns of a
// week that starts on Monday) in the left and right halves of its days.
inline TSides CalendarWeekendSides(TPopupMonthCalendarLx* Calendar) {
    QWidget* view = Calendar->Calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
    if (!view) return {};
    const QImage img = ScreenPictureOf(Calendar);
    const QPoint at = view->mapTo(Calendar->Handle(), QPoint(0, 0));
    return SidesOf(img, TRect(at.x(), at.y(), at.x() + view->width(), at.y() + view->height()), IsWeekendRed);
}

// The screen place of the arrow button at one end of a month calendar's
// title: a little inside the calendar's left or right edge, halfway down the
// title.
inline TPoint CalendarTitleEndPoint(TPopupMonthCalendarLx* Calendar, bool AtLeft) {
    QWidget* bar = Calendar->Calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    const TRect r = ScreenRectOf(Calendar);
    const int y = bar ? bar->mapToGlobal(QPoint(0, bar->height() / 2)).y() : r.Top + 12;
    return TPoint(AtLeft ? r.Left + 12 : r.Right - 12, y);
}

// The month a click on the title's left or right arrow turns a calendar to,
// counted from the month it shows: -1 back, +1 on. The month shown is put
// back afterwards.
inline int CalendarMonthStepAt(TPopupMonthCalendarLx* Calendar, bool AtLeft) {
    QCalendarWidget* w = Calendar->Calendar();
    const int y0 = w->yearShown(), m0 = w->monthShown();
    if (!TestHooks::ClickScreen(CalendarTitleEndPoint(Calendar, AtLeft))) return 0;
    TestHooks::ProcessEvents();
    const int step = (w->yearShown() - y0) * 12 + w->monthShown() - m0;
    w->setCurrentPage(y0, m0);
    return step;
}
