// The mirrored mapping of right-to-left painting: shapes land mirrored, text
// lands at its mirrored place and stays readable.

#include "tests/gfx/GfxTestUtil.h"
#include "platform/gfx/Gdi.h"

#include <gtest/gtest.h>

namespace {

constexpr int W = 120, H = 30;

void Mirror(TCanvas* c) {
    SetMapMode(c, MM_ANISOTROPIC);
    SetWindowOrgEx(c, W, 0, nullptr);
    SetViewportExtEx(c, W, H, nullptr);
    SetWindowExtEx(c, -W, H, nullptr);
}

}  // namespace

TEST(MirroredCanvas, FillsLandMirrored) {
    auto b = WhiteBitmap(W, H);
    TCanvas* c = b->Canvas();
    Mirror(c);
    EXPECT_TRUE(c->Mirrored());
    EXPECT_EQ(GetMapMode(c), MM_ANISOTROPIC);
    c->Brush()->SetColor(clRed);
    c->FillRect(TRect(10, 5, 30, 15));
    const QImage img = b->ToQImage();
    // Logical [10, 30) is device [W - 30, W - 10).
    EXPECT_EQ(img.pixel(W - 30, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(W - 11, 14) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(W - 10, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(W - 31, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(10, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(c->LogicalToDevice(TPoint(10, 7)), TPoint(W - 10, 7));
    // MM_TEXT puts the plain mapping back.
    SetMapMode(c, MM_TEXT);
    SetWindowOrgEx(c, 0, 0, nullptr);
    EXPECT_FALSE(c->Mirrored());
    c->Brush()->SetColor(clBlue);
    c->FillRect(TRect(0, 20, 5, 25));
    EXPECT_EQ(b->ToQImage().pixel(0, 20) & 0xFFFFFF, 0x0000FFu);
}

TEST(MirroredCanvas, TextIsPlacedMirroredButReadsLeftToRight) {
    // The same text once in a mirrored canvas at logical x, once in a plain
    // canvas at the mirrored device place: the pictures must be equal (a
    // mirrored glyph picture would differ).
    const String text = QStringLiteral("Abc 12");
    auto plain = WhiteBitmap(W, H);
    const int w = plain->Canvas()->TextWidth(text);
    plain->Canvas()->TextOut(W - 10 - w, 4, text);
    auto mirrored = WhiteBitmap(W, H);
    Mirror(mirrored->Canvas());
    mirrored->Canvas()->TextOut(10, 4, text);
    EXPECT_GT(InkCount(*plain, TRect(0, 0, W, H)), 20);
    EXPECT_EQ(plain->ToQImage(), mirrored->ToQImage());

    // DrawText left-justified in a logical rectangle ends at the mirrored
    // rectangle's right side.
    auto viaDrawText = WhiteBitmap(W, H);
    Mirror(viaDrawText->Canvas());
    TRect r(10, 4, 100, 24);
    viaDrawText->Canvas()->Brush()->SetStyle(bsClear);
    DrawText(viaDrawText->Canvas(), text, -1, r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(plain->ToQImage(), viaDrawText->ToQImage());
}

TEST(MirroredCanvas, SaveAndRestoreKeepTheMapping) {
    auto b = WhiteBitmap(W, H);
    TCanvas* c = b->Canvas();
    const int level = SaveDC(c);
    Mirror(c);
    EXPECT_TRUE(c->Mirrored());
    RestoreDC(c, level);
    EXPECT_FALSE(c->Mirrored());
    EXPECT_EQ(c->WindowOrg(), TPoint(0, 0));
    EXPECT_FALSE(SetWindowExtEx(c, 0, 5, nullptr));
}

// Lines of every kind land where their mirror is, pixel for pixel, as fills
// do: a right-to-left window shows the lines of its left-to-right picture.
TEST(MirroredCanvas, LinesLandMirroredPixelForPixel) {
    struct TCase {
        const char* What;
        TPenStyle Style;
        int Width;
        TPoint From, To;
    };
    const TCase cases[] = {
        {"solid vertical", psSolid, 1, TPoint(20, 2), TPoint(20, 25)},
        {"solid horizontal", psSolid, 1, TPoint(5, 7), TPoint(60, 7)},
        {"dotted vertical", psDot, 1, TPoint(10, 2), TPoint(10, 25)},
        {"dotted horizontal", psDot, 1, TPoint(15, 20), TPoint(70, 20)},
        {"diagonal", psSolid, 1, TPoint(30, 2), TPoint(45, 14)},
        {"two pixels wide", psSolid, 2, TPoint(50, 2), TPoint(50, 25)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto plain = WhiteBitmap(W, H), mirrored = WhiteBitmap(W, H);
        Mirror(mirrored->Canvas());
        for (TCanvas* canvas : {plain->Canvas(), mirrored->Canvas()}) {
            canvas->Pen()->SetColor(clRed);
            canvas->Pen()->SetStyle(c.Style);
            canvas->Pen()->SetWidth(c.Width);
            canvas->MoveTo(c.From.X, c.From.Y);
            canvas->LineTo(c.To.X, c.To.Y);
        }
        EXPECT_GT(InkCount(*plain, TRect(0, 0, W, H)), 5);
        EXPECT_EQ(plain->ToQImage().mirrored(true, false), mirrored->ToQImage());
    }
}

// A clip rectangle given in logical coordinates clips where the canvas
// draws them, mirrored or not.
TEST(MirroredCanvas, ClipRectanglesLandMirrored) {
    auto plain = WhiteBitmap(W, H), mirrored = WhiteBitmap(W, H);
    Mirror(mirrored->Canvas());
    for (TCanvas* canvas : {plain->Canvas(), mirrored->Canvas()}) {
        const int level = SaveDC(canvas);
        IntersectClipRect(canvas, 10, 5, 60, 25);
        ExcludeClipRect(canvas, 20, 10, 30, 15);
        canvas->Brush()->SetColor(clBlue);
        canvas->FillRect(TRect(0, 0, W, H));
        RestoreDC(canvas, level);
    }
    EXPECT_EQ(InkCount(*plain, TRect(0, 0, W, H)), 50 * 20 - 10 * 5);
    EXPECT_EQ(plain->ToQImage().mirrored(true, false), mirrored->ToQImage());
}
