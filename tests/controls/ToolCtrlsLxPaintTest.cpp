// The shared drawing routines, pixel by pixel.

#include "controls/ToolCtrlsLx.h"
#include "tests/controls/PictureChecks.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Checks the drawing routines shared by the controls: mixing colours, gradients, shaded and dotted
// lines, tree glyphs, centred images and clipping. Most tests draw on a small bitmap that White
// has filled, then read single pixels with Px or collect with Ink whatever is no longer white. The
// sizes are small enough to work out the expected pixels by hand, and pixels next to the drawn
// area are read as well to catch drawing beyond it. Clipping comes in pairs: what ClipCanvasToRect
// returns goes back to RestoreCanvasClip, the innermost first.
std::unique_ptr<TBitmap> White(int w, int h) {
    auto b = std::make_unique<TBitmap>(w, h);
    FillRect(b->Canvas(), TRect(0, 0, w, h), clWhite);
    return b;
}


// The inked (not white) pixels of a rectangle, as (x, y) pairs.
std::vector<TPoint> Ink(TBitmap& b, const TRect& r) {
    const QImage img = b.ToQImage();
    std::vector<TPoint> out;
    // Right and Bottom are exclusive. The mask in the comparison drops the alpha byte, without
    // which opaque white would count as ink.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) out.emplace_back(x, y);
    return out;
}

TEST(ToolCtrlsLxPaint, MixColorsRoundsTiesToEven) {
    struct TCase {
        TColor A, B;
        int Percent;
        TColor Expected;
    };
    // Percent is the share of B. A tie goes to the even neighbour, which may lie below or above:
    // 255 * 0.3 = 76.5 gives 76 (0x4C), while (192 + 255) / 2 = 223.5 gives 224 (0xE0). At 150
    // percent a channel would reach 382.5 and is held at 255.
    const TCase cases[] = {
        {clBlack, clWhite, 30, 0x4C4C4C},  // 76.5 -> 76
        {clBlack, clWhite, 0, clBlack},
        {clBlack, clWhite, 100, clWhite},
        {clBtnFace, clWhite, 50, 0xE0E0E0},  // 223.5 -> 224; the system colour resolved
        {0x0000FF, 0xFF0000, 50, 0x800080},  // 127.5 -> 128 on both channels
        {clBlack, clWhite, 150, clWhite},   // beyond 100 stays within 0..255
    };
    for (const TCase& c : cases) EXPECT_EQ(MixColors(c.A, c.B, c.Percent), c.Expected) << c.Percent;
}

TEST(ToolCtrlsLxPaint, GetRGBColorKeepsTheImageListMarkers) {
    // These two values are markers and not colours, so they are translated to the markers of the
    // image list functions; the colours below are resolved to red, green and blue.
    EXPECT_EQ(GetRGBColor(clNone), CLR_NONE);
    EXPECT_EQ(GetRGBColor(clDefault), CLR_DEFAULT);
    EXPECT_EQ(GetRGBColor(clHighlight), RGB(0, 0, 128));
    EXPECT_EQ(GetRGBColor(clRed), RGB(255, 0, 0));
}

TEST(ToolCtrlsLxPaint, GradientRowByRow) {
    auto b = White(4, 8);
    // Black on a white ground, so that even a single drawn row would show as ink.
    FillGradientRect(b->Canvas(), TRect(0, 0, 4, 1), clBlack, clBlack);
    EXPECT_TRUE(Ink(*b, TRect(0, 0, 4, 8)).empty()) << "one row draws nothing";

    // Two rows take the two end colours unmixed.
    FillGradientRect(b->Canvas(), TRect(0, 0, 4, 2), clRed, clBlue);
    EXPECT_EQ(Px(*b, 0, 0), clRed);
    EXPECT_EQ(Px(*b, 3, 0), clRed);
    EXPECT_EQ(Px(*b, 3, 1), clBlue);

    // Five rows make four steps of 255 / 4 = 63.75, so row i holds i * 63.75 rounded: 64 (0x40),
    // 128 (0x80), 191 (0xBF). Only columns 1 and 2 belong to the rectangle; 0 and 3 must stay
    // white.
    FillGradientRect(b->Canvas(), TRect(1, 2, 3, 7), clBlack, clWhite);
    const TColor rows[] = {0x000000, 0x404040, 0x808080, 0xBFBFBF, 0xFFFFFF};  // 63.75, 127.5, 191.25
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Px(*b, 1, 2 + i), rows[i]) << i;
        EXPECT_EQ(Px(*b, 2, 2 + i), rows[i]) << i;
    }
    EXPECT_EQ(Px(*b, 0, 3), clWhite);
    EXPECT_EQ(Px(*b, 3, 3), clWhite);
}

TEST(ToolCtrlsLxPaint, ShadedPolylineFromFirstToLast) {
    auto b = White(10, 4);
    // Taken in pairs, the points give three horizontal lines, shifted by the origin (2, 1). The
    // first covers x 2 to 6 on row 1 in black, the second lies halfway between the colours, and
    // the third is white.
    const std::vector<TPoint> pts{{0, 0}, {5, 0}, {0, 1}, {5, 1}, {0, 2}, {5, 2}};
    DrawShadedPolyline(b->Canvas(), TPoint(2, 1), pts, clWhite, clBlack);
    EXPECT_EQ(Px(*b, 2, 1), clBlack);
    EXPECT_EQ(Px(*b, 6, 1), clBlack);
    EXPECT_EQ(Px(*b, 7, 1), clWhite) << "the end pixel is left out";
    EXPECT_EQ(Px(*b, 2, 2), 0x808080);  // 127.5 -> 128
    EXPECT_EQ(Px(*b, 2, 3), clWhite);
}

TEST(ToolCtrlsLxPaint, DottedLineCountsAndPhase) {
    struct TCase {
        TPoint Start;
        int Length;
        bool Phase, Horizontal;
        std::vector<int> Along;  // x (or y) of each dot
    };
    // With the phase set, a start at 0 moves on to 1 and loses a pixel of length: the 9 pixels
    // from 1 to 9 hold five dots. A start at 1 already fits and keeps its 10 pixels, 1 to 10,
    // which also hold five. Without the phase the dots begin at the start itself.
    const TCase cases[] = {
        {{0, 0}, 10, false, true, {0, 2, 4, 6, 8}},
        {{0, 0}, 11, false, true, {0, 2, 4, 6, 8, 10}},
        {{0, 0}, 10, true, true, {1, 3, 5, 7, 9}},       // shifted: 9 pixels, odd, 4 + 1 dots
        {{1, 0}, 10, true, true, {1, 3, 5, 7, 9}},       // already on the phase
        {{0, 0}, 10, false, false, {0, 2, 4, 6, 8}},
        {{0, 0}, 0, false, true, {}},
    };
    for (const TCase& c : cases) {
        auto b = White(16, 16);
        b->Canvas()->Pen()->SetColor(clBlack);
        DrawDottedLine(b->Canvas(), c.Start, c.Length, c.Phase, c.Horizontal);
        std::vector<int> along;
        for (const TPoint& p : Ink(*b, TRect(0, 0, 16, 16))) along.push_back(c.Horizontal ? p.X : p.Y);
        if (!c.Horizontal) std::sort(along.begin(), along.end());
        EXPECT_EQ(along, c.Along) << c.Length << " phase " << c.Phase;
    }
}

TEST(ToolCtrlsLxPaint, TreeGlyphLastNode) {
    auto b = White(19, 19);
    PaintTreeGlyph(b->Canvas(), TRect(0, 0, 19, 19), 1, true, false, 1.0, 1.0, false);
    // A pixel holds a plain colour, so the system colour has to be resolved before the two can be
    // compared.
    const TColor shadow = static_cast<TColor>(ColorToRGB(clBtnShadow));
    // The 9 x 9 box.
    for (int i = 5; i <= 13; ++i) {
        // Nine pixels centred in 19 leave five free on either side, hence 5 to 13. Each pass reads
        // one pixel on each of the four edges.
        EXPECT_EQ(Px(*b, i, 5), shadow) << i;
        EXPECT_EQ(Px(*b, i, 13), shadow) << i;
        EXPECT_EQ(Px(*b, 5, i), shadow) << i;
        EXPECT_EQ(Px(*b, 13, i), shadow) << i;
    }
    // A minus, no plus.
    for (int x = 7; x <= 11; ++x) EXPECT_EQ(Px(*b, x, 9), clBlack) << x;
    EXPECT_EQ(Px(*b, 6, 9), clWhite);
    EXPECT_EQ(Px(*b, 12, 9), clWhite);
    // Two rows above the centre, where the upright stroke of a plus would pass.
    EXPECT_EQ(Px(*b, 9, 7), clWhite);
    // Dotted connectors: up and to the right, none down.
    EXPECT_EQ(Ink(*b, TRect(9, 0, 10, 5)).size(), 2u);  // rows 1 and 3, on the checkerboard
    EXPECT_FALSE(Ink(*b, TRect(15, 9, 19, 10)).empty());
    EXPECT_TRUE(Ink(*b, TRect(0, 14, 19, 19)).empty());
    // Nothing is drawn to the left of the box.
    EXPECT_TRUE(Ink(*b, TRect(0, 0, 5, 19)).empty());
}

TEST(ToolCtrlsLxPaint, TreeGlyphKindsTable) {
    struct TCase {
        int Kind;
        bool Up, Down, Right, Plus;
    };
    // Among these kinds, 4 and 7 have the connectors of 0 and 3 and differ from them by the plus.
    // Kind 1, in the test above, goes up and right with a minus.
    const TCase cases[] = {
        {0, true, true, true, false},  {2, false, true, true, false}, {3, false, false, false, false},
        {4, true, true, true, true},   {7, false, false, false, true},
    };
    for (const TCase& c : cases) {
        auto b = White(19, 19);
        PaintTreeGlyph(b->Canvas(), TRect(0, 0, 19, 19), c.Kind, true, false, 1.0, 1.0, false);
        // The three strips lie between the box and the edge of the glyph, so ink in them can come
        // only from a connector.
        EXPECT_EQ(!Ink(*b, TRect(9, 0, 10, 5)).empty(), c.Up) << c.Kind;
        EXPECT_EQ(!Ink(*b, TRect(9, 14, 10, 19)).empty(), c.Down) << c.Kind;
        EXPECT_EQ(!Ink(*b, TRect(14, 9, 19, 10)).empty(), c.Right) << c.Kind;
        EXPECT_EQ(Px(*b, 9, 7) == clBlack, c.Plus) << c.Kind;
    }
    // Connectors only.
    auto b = White(19, 19);
    // Without a box nothing covers the middle, so the strips reach up to the centre: the
    // connectors run down and to the right from there, and none goes up.
    PaintTreeGlyph(b->Canvas(), TRect(0, 0, 19, 19), 10, true, false, 1.0, 1.0, false);
    EXPECT_TRUE(Ink(*b, TRect(9, 0, 10, 9)).empty());
    EXPECT_FALSE(Ink(*b, TRect(9, 10, 10, 19)).empty());
    EXPECT_FALSE(Ink(*b, TRect(10, 9, 19, 10)).empty());
    EXPECT_EQ(Px(*b, 5, 5), clWhite) << "no box";
}

// Gives a list with one image of a single colour at index 0, the index the drawing calls below ask
// for. No mask is passed, so the whole square counts as ink, for example 4 * 4 = 16 pixels.
std::unique_ptr<TImageList> SolidImages(int size, TColor color) {
    auto list = std::make_unique<TImageList>(nullptr, size, size);
    TBitmap pic(size, size);
    FillRect(pic.Canvas(), TRect(0, 0, size, size), color);
    list->Add(&pic, nullptr);
    return list;
}

TEST(ToolCtrlsLxPaint, ImageCentredAndClippedToItsRectangle) {
    auto list = SolidImages(16, clRed);
    auto b = White(40, 40);
    // Centred on this rectangle, the 16 x 16 image would start at 10 + (10 - 16) / 2 = 7 and stick
    // out by 3 on every side; clipping leaves pixels 10 to 19.
    DrawImageCentered(b->Canvas(), TRect(10, 10, 20, 20), list.get(), false, 0);
    const auto ink = Ink(*b, TRect(0, 0, 40, 40));
    EXPECT_EQ(ink.size(), 100u) << "only the middle 10 x 10 shows";
    EXPECT_EQ(Px(*b, 10, 10), clRed);
    EXPECT_EQ(Px(*b, 19, 19), clRed);
    EXPECT_EQ(Px(*b, 9, 10), clWhite);
    // The clipping is as it was: a later fill reaches everywhere.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 0 when no clip region is set, so the one used for drawing has been
    // removed again.
    EXPECT_EQ(GetClipRgn(b->Canvas(), probe), 0);

    // A rectangle large enough draws the whole image, centred.
    auto small = SolidImages(4, clBlue);
    auto c = White(20, 20);
    // The 11 - 4 = 7 free pixels cannot be split evenly: 3 go to the left and top, 4 to the right
    // and bottom.
    DrawImageCentered(c->Canvas(), TRect(0, 0, 11, 11), small.get(), false, 0);
    EXPECT_EQ(Ink(*c, TRect(0, 0, 20, 20)).size(), 16u);
    EXPECT_EQ(Px(*c, 3, 3), clBlue);  // (0 + 11 - 4) div 2
    EXPECT_EQ(Px(*c, 2, 3), clWhite);
}

TEST(ToolCtrlsLxPaint, ClipAndRestoreNest) {
    auto b = White(20, 20);
    // The result is the clipping in force before the call, null standing for none. The caller
    // keeps it for RestoreCanvasClip.
    HRGN outer = ClipCanvasToRect(b->Canvas(), TRect(0, 0, 10, 10));
    EXPECT_EQ(outer, nullptr) << "nothing clipped before";
    // The new clip narrows the old one instead of replacing it: pixels 5 to 9 both ways remain, 5
    // * 5 = 25.
    HRGN inner = ClipCanvasToRect(b->Canvas(), TRect(5, 5, 15, 15));
    ASSERT_NE(inner, nullptr);
    FillRect(b->Canvas(), TRect(0, 0, 20, 20), clBlack);
    EXPECT_EQ(Ink(*b, TRect(0, 0, 20, 20)).size(), 25u) << "the two clips intersect";
    // Restoring goes in reverse order of clipping. The handle is set to null, so the caller is not
    // left with a region already given back.
    RestoreCanvasClip(b->Canvas(), inner);
    EXPECT_EQ(inner, nullptr);
    // The outer clip is in force again, so the fill reaches 10 * 10 pixels, among them the 25
    // already black.
    FillRect(b->Canvas(), TRect(0, 0, 20, 20), clBlack);
    EXPECT_EQ(Ink(*b, TRect(0, 0, 20, 20)).size(), 100u);
    // Restoring null takes the clipping away altogether, and the fill covers all 20 * 20 pixels.
    RestoreCanvasClip(b->Canvas(), outer);
    FillRect(b->Canvas(), TRect(0, 0, 20, 20), clBlack);
    EXPECT_EQ(Ink(*b, TRect(0, 0, 20, 20)).size(), 400u);
}

}  // namespace
