// Canvas pixels at exact coordinates.

#include "tests/gfx/GfxTestUtil.h"
#include "platform/gfx/Gdi.h"

#include <QPainter>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

// Pins the canvas's drawing rules to exact pixels: a test typically takes a white bitmap, sets
// pen, brush or font, draws, then reads chosen pixels with Px and counts ink with InkCount. The
// count catches stray or missing pixels that the chosen ones would not show, but it sees only what
// is not white. Pen, brush and font are state of the canvas and stay set until changed, so setup
// comes before drawing and separate cases take a fresh bitmap. Further tests cover copies between
// canvases, painting through a QPainter, and text measurement.
TEST(Canvas, FillRectIsRightBottomExclusive) {
    auto b = WhiteBitmap(20, 20);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clRed);
    c->FillRect(TRect(2, 3, 12, 8));
    // Columns 2 to 11 and rows 3 to 7 are filled, which gives 10 * 5. The reads below take the
    // first and last filled pixels, then the neighbours just past the right and bottom edges.
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 20, 20)), 10 * 5);
    EXPECT_EQ(Px(*b, 2, 3), clRed);
    EXPECT_EQ(Px(*b, 11, 7), clRed);
    EXPECT_EQ(Px(*b, 12, 7), clWhite);
    EXPECT_EQ(Px(*b, 11, 8), clWhite);
    // A clear brush fills nothing, so the count stays at 50 although the whole bitmap is passed.
    // The style has to be set after the colour, because setting a colour turns a clear brush solid
    // again.
    c->Brush()->SetStyle(bsClear);
    c->FillRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 20, 20)), 50);
}

TEST(Canvas, FrameRectIsOnePixelInside) {
    auto b = WhiteBitmap(20, 20);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clBlue);
    c->FrameRect(TRect(2, 2, 8, 7));
    // The frame spans columns 2 to 7 and rows 2 to 6. Top and bottom take 6 pixels each, and the
    // sides add only rows 3 to 5, as the corners are already counted: 18 in total.
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 20, 20)), 2 * 6 + 2 * 3);
    for (TPoint p : {TPoint(2, 2), TPoint(7, 2), TPoint(2, 6), TPoint(7, 6), TPoint(5, 2), TPoint(2, 4)})
        EXPECT_EQ(Px(*b, p.X, p.Y), clBlue) << p.X << "," << p.Y;
    EXPECT_EQ(Px(*b, 3, 3), clWhite);
    EXPECT_EQ(Px(*b, 8, 6), clWhite);
    EXPECT_EQ(Px(*b, 7, 7), clWhite);
}

TEST(Canvas, LineToLeavesOutTheEndPixel) {
    struct Case { TPoint from, to; int count; };
    const Case cases[] = {
        {{2, 5}, {10, 5}, 8},   // horizontal
        {{5, 2}, {5, 12}, 10},  // vertical
        {{10, 5}, {2, 5}, 8},   // right to left
        {{2, 2}, {8, 8}, 6},    // diagonal
        {{3, 3}, {3, 3}, 0},    // a point: nothing
    };
    for (const Case& k : cases) {
        auto b = WhiteBitmap(20, 20);
        TCanvas* c = b->Canvas();
        c->Pen()->SetColor(clBlack);
        c->MoveTo(k.from.X, k.from.Y);
        c->LineTo(k.to.X, k.to.Y);
        // The expected count is the larger of the x and y distances, so the diagonal from (2, 2)
        // to (8, 8) has 6 pixels, not 7. Going right to left, the missing pixel is still the end,
        // here x 2, and not the right-hand one.
        EXPECT_EQ(InkCount(*b, TRect(0, 0, 20, 20)), k.count) << k.to.X << "," << k.to.Y;
        EXPECT_EQ(Px(*b, k.to.X, k.to.Y), clWhite);
        if (k.count) {
            EXPECT_EQ(Px(*b, k.from.X, k.from.Y), clBlack);
        }
        // The position moves onto the end point even though its pixel is not drawn. A following
        // LineTo would therefore start with that pixel and leave no gap.
        EXPECT_EQ(c->PenPos(), k.to);
    }
}

TEST(Canvas, PolylineDrawsSharedVerticesOnce) {
    auto b = WhiteBitmap(20, 20);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clWhite);
    // White XOR white gives black, which counts as ink; a second white XOR on the same pixel gives
    // white again and would lower the count.
    c->Pen()->SetMode(pmXor);  // a vertex drawn twice would vanish
    c->Brush()->SetColor(clBlack);
    const TPoint pts[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    c->Polyline(pts, 4);
    // Three segments of 8 pixels each: every one draws its start and leaves its end to the next. A
    // corner drawn twice or skipped would give less than 24.
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 20, 20)), 24);
    EXPECT_NE(Px(*b, 10, 2), clWhite);
    EXPECT_NE(Px(*b, 10, 10), clWhite);
    EXPECT_EQ(Px(*b, 2, 10), clWhite);  // the last end pixel is left out
}

TEST(Canvas, DottedPenPattern) {
    auto b = WhiteBitmap(20, 4);
    TCanvas* c = b->Canvas();
    c->Pen()->SetStyle(psDot);
    c->MoveTo(0, 1);
    c->LineTo(12, 1);
    // The pattern is three pixels on and three off, counted from the start of the line. Gaps are
    // checked only as not black, so their colour is left open here.
    const char* expected = "###...###...";
    for (int x = 0; x < 12; ++x) EXPECT_EQ(Px(*b, x, 1) == clBlack, expected[x] == '#') << x;
}

TEST(Canvas, RectangleOutlineInsideAndFill) {
    auto b = WhiteBitmap(20, 20);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clRed);
    c->Rectangle(2, 2, 8, 6);
    for (TPoint p : {TPoint(2, 2), TPoint(7, 2), TPoint(2, 5), TPoint(7, 5)}) EXPECT_EQ(Px(*b, p.X, p.Y), clBlack);
    EXPECT_EQ(Px(*b, 3, 3), clRed);
    EXPECT_EQ(Px(*b, 6, 4), clRed);
    EXPECT_EQ(Px(*b, 8, 5), clWhite);
    EXPECT_EQ(Px(*b, 7, 6), clWhite);
    // The 6 * 4 box is counted whole: 16 black outline pixels around a red inside of 4 * 2.
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 20, 20)), 6 * 4);

    // With no pen the fill stops one pixel short on the right and bottom.
    auto d = WhiteBitmap(20, 20);
    d->Canvas()->Pen()->SetStyle(psClear);
    d->Canvas()->Brush()->SetColor(clRed);
    d->Canvas()->Rectangle(2, 2, 8, 6);
    // Without a pen only columns 2 to 6 and rows 2 to 4 are filled, so 15 pixels instead of 24.
    EXPECT_EQ(InkCount(*d, TRect(0, 0, 20, 20)), 5 * 3);

    // A wide pen stays inside.
    auto w = WhiteBitmap(20, 20);
    w->Canvas()->Pen()->SetWidth(2);
    w->Canvas()->Brush()->SetStyle(bsClear);
    w->Canvas()->Rectangle(2, 2, 10, 10);
    // The box is 8 * 8, and a frame two pixels thick leaves a 4 * 4 hole in columns and rows 4 to
    // 7. The clear brush keeps that hole white, so 48 pixels are ink.
    EXPECT_EQ(InkCount(*w, TRect(0, 0, 20, 20)), 64 - 16);
    EXPECT_EQ(Px(*w, 9, 9), clBlack);
    EXPECT_EQ(Px(*w, 10, 9), clWhite);
}

TEST(Canvas, XorTwiceErases) {
    auto b = WhiteBitmap(30, 30);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, 15, 30));
    const QImage before = b->ToQImage();
    c->Pen()->SetMode(pmXor);
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetStyle(psDot);
    // Both passes must draw the same lines from the same starts, or the dots would not fall on
    // each other. The lines cross at (7, 12), where both have a dot, so that pixel is inverted
    // twice within one pass and is still restored at the end.
    for (int pass = 0; pass < 2; ++pass) {
        c->MoveTo(7, 0);
        c->LineTo(7, 30);
        c->MoveTo(0, 12);
        c->LineTo(30, 12);
        if (pass == 0) {
            // Both probes must lie on a dot. (7, 0) is the first pixel of its line, and for x 20
            // the six-pixel pattern gives 20 % 6 = 2, the last of the three pixels that are on.
            // The face colour 0xC0C0C0 XOR 0xFFFFFF is 0x3F3F3F.
            EXPECT_EQ(Px(*b, 7, 0), 0x3F3F3F);  // face colour inverted
            EXPECT_EQ(Px(*b, 20, 12), clBlack);   // white inverted
        }
    }
    EXPECT_EQ(b->ToQImage(), before);
    // The focus rectangle is its own inverse too, and marks only every other pixel.
    c->DrawFocusRect(TRect(2, 2, 12, 9));
    EXPECT_NE(b->ToQImage(), before);
    EXPECT_EQ(Px(*b, 2, 2), 0x3F3F3F);
    EXPECT_EQ(Px(*b, 3, 2), 0xC0C0C0);
    c->DrawFocusRect(TRect(2, 2, 12, 9));
    EXPECT_EQ(b->ToQImage(), before);
}

TEST(Canvas, TextOutPutsTheTopOfTheTextAtY) {
    for (int y : {0, 5, 17}) {
        auto b = WhiteBitmap(80, 40);
        TCanvas* c = b->Canvas();
        // With a solid brush the text cell would be painted too and FirstInkRow would find the
        // cell's top. A clear brush leaves only the glyphs as ink.
        c->Brush()->SetStyle(bsClear);
        c->TextOut(2, y, QStringLiteral("ЁЙH"));
        const int first = FirstInkRow(*b);
        // The marks above the first two letters reach high into the cell, so the first ink may lie
        // at most three rows below y. Text placed by its baseline would put ink above y.
        EXPECT_GE(first, y);
        EXPECT_LE(first, y + 3);
        // TextOut advances the position by the text's width and leaves y at the top of the text.
        EXPECT_EQ(c->PenPos(), TPoint(2 + c->TextWidth(QStringLiteral("ЁЙH")), y));
    }
}

TEST(Canvas, TextOutFillsTheCellWithASolidBrush) {
    auto b = WhiteBitmap(80, 30);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clYellow);
    c->Font()->SetColor(clBlue);
    c->TextOut(3, 4, QStringLiteral("Ab"));
    const TSize e = c->TextExtent(QStringLiteral("Ab"));
    EXPECT_EQ(Px(*b, 3, 4), clYellow);
    // The cell is right and bottom exclusive like a rectangle: its last pixel is at the extent
    // minus one, and the next column and row stay white. These corner reads rely on no glyph
    // touching the corners.
    EXPECT_EQ(Px(*b, 3 + e.cx - 1, 4 + e.cy - 1), clYellow);
    EXPECT_EQ(Px(*b, 3 + e.cx, 4), clWhite);
    EXPECT_EQ(Px(*b, 3, 4 + e.cy), clWhite);
    EXPECT_EQ(c->TextHeight(QStringLiteral("x")), e.cy);
    EXPECT_GT(e.cx, 0);
}

TEST(Canvas, TextRectClipsToTheRectangle) {
    auto b = WhiteBitmap(80, 30);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clAqua);
    c->TextRect(TRect(10, 5, 30, 20), 12, 6, QStringLiteral("WWWWWWWWWWWW"));
    // The text is far wider than the rectangle, so without clipping it would run past x 30. The
    // fill covers the rectangle from its own corner (10, 5), not from the text's start at (12, 6).
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 10, 30)), 0);
    EXPECT_EQ(InkCount(*b, TRect(30, 0, 80, 30)), 0);
    EXPECT_EQ(Px(*b, 10, 5), clAqua);
    EXPECT_EQ(Px(*b, 29, 19), clAqua);
}

TEST(Canvas, PixelsReadAndWrite) {
    auto b = WhiteBitmap(5, 5);
    TCanvas* c = b->Canvas();
    c->SetPixels(1, 2, clPurple);
    EXPECT_EQ(c->Pixels(1, 2), clPurple);
    // Reads outside the bitmap return CLR_INVALID instead of failing; x 5 is the first column past
    // a width of 5. A canvas without a device reads the same way, while drawing on it throws.
    EXPECT_EQ(c->Pixels(-1, 0), static_cast<TColor>(CLR_INVALID));
    EXPECT_EQ(c->Pixels(5, 0), static_cast<TColor>(CLR_INVALID));
    TCanvas free;  // nothing to draw on
    EXPECT_EQ(free.Pixels(0, 0), static_cast<TColor>(CLR_INVALID));
    EXPECT_THROW(free.FillRect(TRect(0, 0, 1, 1)), EInvalidOperation);
    EXPECT_GT(free.TextWidth(QStringLiteral("abc")), 0);  // measuring needs no device
}

TEST(Canvas, PaintsThroughAForeignPainterAndRestoresIt) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(5, 5);  // a client origin
    {
        TCanvas c;
        c.BeginPaint(&p);
        c.Brush()->SetColor(clRed);
        c.FillRect(TRect(0, 0, 2, 2));
        EXPECT_EQ(c.Pixels(0, 0), clRed);
        // The clip is given in the canvas's coordinates: the 20 * 20 image shifted by the origin
        // (5, 5) runs from -5 to 15.
        EXPECT_EQ(c.ClipRect(), TRect(-5, -5, 15, 15));
        c.SetWindowOrg(TPoint(1, 1));
        // The window origin is subtracted and the painter's own shift is then added: (1, 4)
        // becomes (0, 3), then (5, 8) on the image.
        c.FillRect(TRect(1, 4, 2, 5));  // device (5+0, 5+3)
        c.EndPaint();
    }
    // EndPaint has to undo the window origin but keep the shift the painter came with, since the
    // painter belongs to the caller.
    EXPECT_EQ(p.worldTransform().dx(), 5);
    p.end();
    // QImage pixels hold red in the high byte, so red is 0xFF0000 here, whereas the TColor clRed
    // has it in the low byte.
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(6, 6) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(5, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(7, 7) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Canvas, EllipseAndPolygonStayInsideTheirBounds) {
    auto b = WhiteBitmap(30, 30);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clGreen);
    c->Ellipse(5, 5, 15, 15);
    EXPECT_EQ(InkCount(*b, TRect(15, 0, 30, 30)), 0);
    EXPECT_EQ(InkCount(*b, TRect(0, 15, 30, 30)), 0);
    EXPECT_EQ(Px(*b, 10, 10), clGreen);
    auto d = WhiteBitmap(30, 30);
    const TPoint tri[] = {{2, 2}, {20, 2}, {2, 20}};
    d->Canvas()->Brush()->SetColor(clGreen);
    d->Canvas()->Polygon(tri, 3);
    EXPECT_EQ(Px(*d, 5, 5), clGreen);
    EXPECT_EQ(Px(*d, 2, 2), clBlack);
    // A polygon's outline closes and includes its corners, unlike a line, which leaves out its
    // end. (18, 18) lies beyond the slanted side, where x + y is 22.
    EXPECT_EQ(Px(*d, 20, 2), clBlack);
    EXPECT_EQ(Px(*d, 18, 18), clWhite);
}

TEST(Canvas, CopyRectAndDrawWithTransparency) {
    auto src = WhiteBitmap(4, 4);
    src->Canvas()->Brush()->SetColor(clFuchsia);
    src->Canvas()->FillRect(TRect(0, 0, 4, 4));
    src->Canvas()->SetPixels(1, 1, clNavy);
    auto dst = WhiteBitmap(10, 10);
    dst->Canvas()->CopyRect(TRect(2, 2, 6, 6), src->Canvas(), TRect(0, 0, 4, 4));
    EXPECT_EQ(Px(*dst, 2, 2), clFuchsia);
    EXPECT_EQ(Px(*dst, 3, 3), clNavy);
    src->SetTransparent(true);  // the bottom-left pixel (fuchsia) is the key
    EXPECT_EQ(src->TransparentColor(), clFuchsia);
    auto dst2 = WhiteBitmap(10, 10);
    dst2->Canvas()->Draw(5, 5, src.get());
    // The fuchsia pixel is skipped and the white below it stays; source pixel (1, 1) lands on (6,
    // 6).
    EXPECT_EQ(Px(*dst2, 5, 5), clWhite);
    EXPECT_EQ(Px(*dst2, 6, 6), clNavy);
    dst2->Canvas()->StretchDraw(TRect(0, 0, 8, 8), src.get());
    // Stretching 4 * 4 to 8 * 8 doubles each pixel, so the navy one covers columns and rows 2 and
    // 3.
    EXPECT_EQ(Px(*dst2, 2, 2), clNavy);
    EXPECT_EQ(Px(*dst2, 3, 3), clNavy);
}

TEST(Canvas, BlitsReadAPictureStillBeingDrawn) {
    // The source's canvas is still drawing when the copies read it.
    auto src = WhiteBitmap(8, 8);
    TCanvas* s = src->Canvas();
    s->Brush()->SetColor(clNavy);
    s->FillRect(TRect(0, 0, 4, 4));
    auto blended = WhiteBitmap(8, 8);
    auto copied = WhiteBitmap(8, 8);
    // An alpha of 255 takes the source fully, so both calls must yield the same picture.
    ASSERT_TRUE(AlphaBlend(blended->Canvas(), 0, 0, 8, 8, s, 0, 0, 8, 8, 255));
    ASSERT_TRUE(BitBlt(copied->Canvas(), 0, 0, 8, 8, s, 0, 0, cmSrcCopy));
    // Drawing on the source afterwards leaves the copies as they were made.
    s->Brush()->SetColor(clRed);
    s->FillRect(TRect(0, 0, 8, 8));
    for (TBitmap* b : {blended.get(), copied.get()}) {
        EXPECT_EQ(Px(*b, 1, 1), clNavy);
        EXPECT_EQ(Px(*b, 6, 6), clWhite);
    }
    // A canvas copying onto itself, shifted over the area it reads, reads
    // the picture as it was before the copy.
    s->SetPixels(0, 0, clLime);
    ASSERT_TRUE(BitBlt(s, 1, 0, 7, 1, s, 0, 0, cmSrcCopy));
    EXPECT_EQ(Px(*src, 1, 0), clLime);
    // Pixel 2 gets the old pixel 1, which was red. Copying pixel by pixel from the left would have
    // carried the lime on.
    EXPECT_EQ(Px(*src, 2, 0), clRed);
    // This step builds on the shift before it: row 0 now starts lime, lime, red, and its pixels
    // from x 1 on go to row 1 from x 0.
    ASSERT_TRUE(AlphaBlend(s, 0, 1, 7, 1, s, 1, 0, 7, 1, 255));
    EXPECT_EQ(Px(*src, 0, 1), clLime);
    EXPECT_EQ(Px(*src, 1, 1), clRed);
}

TEST(Bitmap, SizeAssignAndMonochrome) {
    TBitmap b(3, 2);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Canvas()->Pixels(2, 1), clWhite);
    b.Canvas()->SetPixels(0, 0, clRed);
    b.SetWidth(5);  // keeps the picture, new pixels white
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(b.Canvas()->Pixels(4, 1), clWhite);
    TBitmap c;
    c.Assign(&b);
    b.Canvas()->SetPixels(0, 0, clLime);
    // Assign gives an independent picture: the lime pixel set in b afterwards does not reach c.
    EXPECT_EQ(c.Canvas()->Pixels(0, 0), clRed);
    c.SetMonochrome(true);
    // In the change to one bit, red turns black and white stays white.
    EXPECT_EQ(c.Canvas()->Pixels(0, 0), clBlack);
    EXPECT_EQ(c.Canvas()->Pixels(4, 1), clWhite);
    EXPECT_EQ(c.PixelFormat(), pf1bit);
    c.Assign(nullptr);
    EXPECT_TRUE(c.Empty());
    EXPECT_THROW(c.LoadFromResourceName(QStringLiteral("NO_SUCH_BITMAP")), EResNotFound);
    EXPECT_THROW(c.LoadFromFile(QStringLiteral("/nonexistent/x.bmp")), EInvalidGraphic);
}

TEST(Canvas, VerticalTextRunsUpFromTheStartPoint) {
    auto b = WhiteBitmap(40, 100);
    TCanvas* c = b->Canvas();
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetOrientation(900);
    const TSize e = c->TextExtent(QStringLiteral("Текст"));
    c->TextOut(10, 80, QStringLiteral("Текст"));
    const int total = InkCount(*b, TRect(0, 0, 40, 100));
    EXPECT_GT(total, 0);
    // The orientation is in tenths of a degree, and the extent is still that of unturned text. Its
    // width therefore runs upwards from y 80 and its height to the right from x 10; finding all
    // the ink in that box proves the direction.
    EXPECT_EQ(InkCount(*b, TRect(10, 80 - e.cx, 10 + e.cy, 80)), total);
}

TEST(Canvas, PolyPolylineLeavesOutEachGroupsEnd) {
    auto b = WhiteBitmap(20, 20);
    const TPoint pts[] = {{0, 0}, {5, 0}, {0, 2}, {0, 6}, {3, 3}};
    // The counts split the one point array in order, so they must add up to its length: 2 + 2 + 1
    // = 5. No line joins one group to the next.
    const int counts[] = {2, 2, 1};  // a one-point group draws nothing
    ASSERT_TRUE(PolyPolyline(b->Canvas(), pts, counts, 3));
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 20, 20)), 5 + 4);
    EXPECT_EQ(Px(*b, 5, 0), clWhite);
    EXPECT_EQ(Px(*b, 0, 6), clWhite);
    EXPECT_EQ(Px(*b, 3, 3), clWhite);
}

// A wide line ends and turns its corner as its pen says: an ordinary pen
// rounds both, a geometric pen may end square or flat and meet mitred or
// bevelled. Ten pixels wide: an end at x 60 and a corner at (60, 50).
TEST(Canvas, WidePensEndAndJoinAsMade) {
    struct Case {
        TPenEndCap cap;
        TPenJoin join;
        bool squareCorner;  // the square end's corner (64, 16) is ink
        bool pastEnd;       // the middle just past the end (63, 20) is ink
        bool miterCorner;   // the outer corner of the turn (64, 46) is ink
    };
    const Case cases[] = {
        {pecRound, pjRound, false, true, false},
        {pecSquare, pjMiter, true, true, true},
        {pecFlat, pjBevel, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.cap));
        auto b = WhiteBitmap(100, 100);
        TCanvas* c = b->Canvas();
        TPen probe;
        EXPECT_EQ(probe.EndCap(), pecRound);
        EXPECT_EQ(probe.Join(), pjRound);
        c->Pen()->SetColor(clBlack);
        c->Pen()->SetWidth(10);
        c->Pen()->SetEndCap(k.cap);
        c->Pen()->SetJoin(k.join);
        c->MoveTo(20, 20);
        c->LineTo(60, 20);
        c->Polyline({TPoint(20, 50), TPoint(60, 50), TPoint(60, 90)});
        EXPECT_EQ(Px(*b, 40, 20), clBlack);
        // The probe lies 4 right and 4 up of the end point, about 5.7 away. That is outside a
        // round end of radius 5 but inside a square one, which reaches 5 pixels on. The outer
        // corner probe at (64, 46) has the same offset from the turn, so a round join misses it
        // and a mitre covers it.
        EXPECT_EQ(Px(*b, 64, 16) == clBlack, k.squareCorner);
        EXPECT_EQ(Px(*b, 63, 20) == clBlack, k.pastEnd);
        EXPECT_EQ(Px(*b, 64, 46) == clBlack, k.miterCorner);
        // Inside the corner every pen has ink.
        EXPECT_EQ(Px(*b, 62, 48), clBlack);
        // A copy of the pen keeps its ends and joins.
        TPen copy;
        copy.Assign(c->Pen());
        EXPECT_EQ(copy.EndCap(), k.cap);
        EXPECT_EQ(copy.Join(), k.join);
    }
}

// A canvas measuring text in one font after another (a grid's columns, then
// the font it kept) gives what a canvas that has measured nothing before
// gives in the same font.
TEST(Canvas, MeasuresFollowEveryChangeOfFont) {
    struct TStep {
        const char* Name;
        std::function<void(TFont*)> Set;
    } steps[] = {
        {"start", [](TFont*) {}},
        {"larger", [](TFont* f) { f->SetSize(14); }},
        {"bold", [](TFont* f) { f->SetStyle(TFontStyles{fsBold}); }},
        {"fixed pitch family", [](TFont* f) { f->SetName(QStringLiteral("Courier New")); }},
        {"cell height", [](TFont* f) { f->SetHeight(22); }},
        {"back to the start", [](TFont* f) { f->Assign(std::make_unique<TFont>().get()); }},
    };
    const String texts[] = {QStringLiteral("0"), QStringLiteral("Wg"), QStringLiteral("Сопротивление Rx"),
                            QStringLiteral("a text longer than the short ones a canvas keeps the widths of")};
    auto b = WhiteBitmap(10, 10);
    TCanvas* c = b->Canvas();
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        // The steps add up on one canvas: the bold step is still at size 14, for example. Changing
        // the font in place after measuring would expose widths kept from the font before.
        s.Set(c->Font());
        TCanvas fresh;
        fresh.Font()->Assign(c->Font());
        for (const String& t : texts) {
            EXPECT_EQ(c->TextWidth(t), fresh.TextWidth(t)) << t.toStdString();
            EXPECT_EQ(c->TextExtent(t), fresh.TextExtent(t)) << t.toStdString();
        }
        // The two texts differ on purpose: the height belongs to the font, not to the characters
        // measured.
        EXPECT_EQ(c->TextHeight(QStringLiteral("x")), fresh.TextHeight(QStringLiteral("Wg")));
        TTextMetric mine{}, theirs{};
        ASSERT_TRUE(GetTextMetrics(c->Handle(), mine));
        ASSERT_TRUE(GetTextMetrics(fresh.Handle(), theirs));
        EXPECT_EQ(mine.tmHeight, theirs.tmHeight);
        EXPECT_EQ(mine.tmAscent, theirs.tmAscent);
        EXPECT_EQ(mine.tmAveCharWidth, theirs.tmAveCharWidth);
        EXPECT_EQ(mine.tmMaxCharWidth, theirs.tmMaxCharWidth);
        EXPECT_EQ(mine.tmWeight, theirs.tmWeight);
    }
}
