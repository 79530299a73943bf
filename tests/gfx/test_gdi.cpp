// Formatted text, edges, frame controls, clipping and metrics.

#include "tests/gfx/GfxTestUtil.h"
#include "platform/gfx/Gdi.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so every test starts on its own blank 200 by 100
// bitmap and leaves no ink or brush state to the next one. The bitmap owns the canvas. The canvas
// pointer is declared after it because members are initialised in declaration order.
struct TTextFixture : ::testing::Test {
    std::unique_ptr<TBitmap> b = WhiteBitmap(200, 100);
    TCanvas* c = b->Canvas();
    // Measures afresh in the canvas's current font, so the tests count lines in this unit instead
    // of a fixed pixel height.
    int LineHeight() { return c->TextHeight(QStringLiteral("Wg")); }
};

}  // namespace

using DrawTextTest = TTextFixture;

TEST_F(DrawTextTest, CalcRectSingleLine) {
    TRect r(10, 10, 20, 20);
    // With DT_CALCRECT the rectangle is both input and output. Left and Top stay as the anchor,
    // while the right and bottom edges are replaced by the text's extent, whatever the starting
    // size.
    const int h = DrawText(c, QStringLiteral("Hello world"), r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(h, LineHeight());
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 10);
    EXPECT_EQ(r.Width(), c->TextWidth(QStringLiteral("Hello world")));
    EXPECT_EQ(r.Height(), LineHeight());
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 200, 100)), 0);  // measuring draws nothing
}

TEST_F(DrawTextTest, CalcRectWordBreak) {
    const String text = QStringLiteral("один два три четыре");
    const int wordW = c->TextWidth(QStringLiteral("четыре"));
    // This width holds the longest word with two pixels to spare but not the whole phrase, so at
    // least one break must happen. The height starts at 0 because measuring fills it in.
    TRect r(0, 0, wordW + 2, 0);
    const int h = DrawText(c, text, r, DT_CALCRECT | DT_WORDBREAK);
    // The exact number of lines depends on the font, as the short words may share a line. Only the
    // lower bound of two is fixed.
    EXPECT_GE(h, 2 * LineHeight());
    // A remainder of 0 means that the lines are stacked with no extra gap between them.
    EXPECT_EQ(h % LineHeight(), 0);
    EXPECT_EQ(r.Height(), h);
    EXPECT_LE(r.Width(), wordW + 2);
    // Line breaks count as lines; "\r\n" once.
    TRect r2(0, 0, 500, 0);
    // The rectangle is 500 wide, so wrapping adds no line. Three lines are expected, where
    // counting the carriage return and the line feed apart would give four.
    EXPECT_EQ(DrawText(c, QStringLiteral("a\r\nb\nc"), r2, DT_CALCRECT), 3 * LineHeight());
    // A word longer than the line overflows and widens the rectangle...
    const int longW = c->TextWidth(QStringLiteral("Длинноеслово"));
    TRect r3(0, 0, 20, 0);
    // Without a break opportunity the word stays on one line, so the height is a single line and
    // only the width grows past the 20 pixels given.
    EXPECT_EQ(DrawText(c, QStringLiteral("Длинноеслово"), r3, DT_CALCRECT | DT_WORDBREAK), LineHeight());
    EXPECT_EQ(r3.Width(), longW);
    // ...unless DT_EDITCONTROL breaks it between characters.
    TRect r4(0, 0, 20, 0);
    EXPECT_GT(DrawText(c, QStringLiteral("Длинноеслово"), r4, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), LineHeight());
    // Empty text is one empty line.
    TRect r5(0, 0, 50, 0);
    EXPECT_EQ(DrawText(c, QString(), r5, DT_CALCRECT), LineHeight());
    // The width shrinks from 50 to 0, so the result comes from the text and not from the rectangle
    // passed in.
    EXPECT_EQ(r5.Width(), 0);
}

// Three measurements separate the cases: a prefix mark takes no width, the same mark under
// DT_NOPREFIX is an ordinary character, and a doubled mark yields one literal ampersand.
TEST_F(DrawTextTest, PrefixUnderlinesAndDoubleAmpersand) {
    TRect a(0, 0, 0, 0), b2(0, 0, 0, 0), n(0, 0, 0, 0);
    DrawText(c, QStringLiteral("&Файл"), a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c, QStringLiteral("Файл"), b2, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c, QStringLiteral("&Файл"), n, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(a.Width(), b2.Width());
    EXPECT_EQ(n.Width(), c->TextWidth(QStringLiteral("&Файл")));
    TRect d(0, 0, 0, 0);
    DrawText(c, QStringLiteral("A&&B"), d, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(d.Width(), c->TextWidth(QStringLiteral("A&B")));
    // The underline is a row under the prefixed character only.
    c->Brush()->SetStyle(bsClear);
    // The brush is clear on both canvases, so no background box is painted and the ink counted is
    // only glyphs and underline.
    TRect r(0, 0, 200, 40);
    DrawText(c, QStringLiteral("&Ф"), r, DT_SINGLELINE);
    auto plain = WhiteBitmap(200, 100);
    plain->Canvas()->Brush()->SetStyle(bsClear);
    TRect r2(0, 0, 200, 40);
    DrawText(plain->Canvas(), QStringLiteral("Ф"), r2, DT_SINGLELINE);
    QFontMetrics fm(c->Font()->ToQFont());
    // The text starts at y = 0, so a row counted from the ascent is also a bitmap row. With an
    // ascent of 11 the underline is expected in row 12.
    const int underlineRow = fm.ascent() + 1;
    // The counts are compared, not tested against zero, because the letter's own descender may
    // already put ink in this row.
    EXPECT_GT(InkCount(*b, TRect(0, underlineRow, 200, underlineRow + 1)),
              InkCount(*plain, TRect(0, underlineRow, 200, underlineRow + 1)));
    // Equal ink above the underline shows that the prefix neither draws a glyph nor alters the
    // letter.
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 200, underlineRow)), InkCount(*plain, TRect(0, 0, 200, underlineRow)));
}

TEST_F(DrawTextTest, EndEllipsisFitsTheRectangle) {
    const String text = QStringLiteral("Очень длинный текст, который не помещается");
    const int width = 80;
    c->Brush()->SetStyle(bsClear);
    // The rectangle spans x from 10 up to but not including 90, so the check of the strip from 90
    // to 200 catches a single column of overflow.
    TRect r(10, 10, 10 + width, 30);
    DrawText(c, text, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    EXPECT_GT(InkCount(*b, TRect(10, 10, 10 + width, 30)), 0);
    EXPECT_EQ(InkCount(*b, TRect(10 + width, 0, 200, 100)), 0);
    // The dots are there: the last inked column is near the right edge and
    // the result is not just the text cut off.
    auto cut = WhiteBitmap(200, 100);
    cut->Canvas()->Brush()->SetStyle(bsClear);
    TRect r2(10, 10, 10 + width, 30);
    // The same text without the ellipsis flag is simply clipped at the edge. If the flag did
    // nothing, both pictures would be equal.
    DrawText(cut->Canvas(), text, r2, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_NE(b->ToQImage(), cut->ToQImage());
    // Text that fits is unchanged.
    auto fit1 = WhiteBitmap(200, 100), fit2 = WhiteBitmap(200, 100);
    TRect f1(0, 0, 200, 20), f2(0, 0, 200, 20);
    // "Да" is far narrower than 200 pixels, so the ellipsis code must leave such a text alone down
    // to the pixel.
    DrawText(fit1->Canvas(), QStringLiteral("Да"), f1, DT_SINGLELINE | DT_END_ELLIPSIS);
    DrawText(fit2->Canvas(), QStringLiteral("Да"), f2, DT_SINGLELINE);
    EXPECT_EQ(fit1->ToQImage(), fit2->ToQImage());
}

TEST_F(DrawTextTest, PathEllipsisKeepsTheFileName) {
    // Measure by drawing into a narrow rectangle with DT_CALCRECT off and
    // comparing against the file name drawn alone at the right edge.
    c->Brush()->SetStyle(bsClear);
    const String path = QStringLiteral("/home/user/documents/very/deep/folder/report.txt");
    // There is room for the dots and the last path component plus 10 spare pixels, which forces
    // the folders in the middle to be dropped.
    const int w = c->TextWidth(QStringLiteral("...") + QStringLiteral("/report.txt")) + 10;
    TRect r(0, 0, w, 20);
    DrawText(c, path, r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_RIGHT);
    auto name = WhiteBitmap(200, 100);
    name->Canvas()->Brush()->SetStyle(bsClear);
    TRect r2(0, 0, w, 20);
    DrawText(name->Canvas(), QStringLiteral("/report.txt"), r2, DT_SINGLELINE | DT_RIGHT);
    const int nameW = c->TextWidth(QStringLiteral("/report.txt"));
    // The file name stands at the right edge (glyph positions may differ by
    // a fraction of a pixel, so compare the amount of ink), and dots precede it.
    const int tailInk = InkCount(*b, TRect(w - nameW, 0, w, 20));
    const int nameInk = InkCount(*name, TRect(w - nameW, 0, w, 20));
    // The tolerance is a fifth of the reference, by integer division: 100 inked pixels in the
    // reference allow 80 to 120.
    EXPECT_NEAR(tailInk, nameInk, nameInk / 5);
    // Whatever stands left of the name must be the shortened front of the path, so this strip may
    // not be empty.
    EXPECT_GT(InkCount(*b, TRect(0, 0, w - nameW, 20)), 0);
    EXPECT_EQ(InkCount(*b, TRect(w, 0, 200, 100)), 0);
}

TEST_F(DrawTextTest, AlignmentAndReturnValue) {
    c->Brush()->SetStyle(bsClear);
    // minX and maxX bound the columns that may hold ink. They are limits, not exact positions.
    struct Case { UINT flags; int minX, maxX; };
    const int tw = c->TextWidth(QStringLiteral("I"));
    // The limits leave a pixel or two for side bearings and smoothing. For a letter 4 wide in the
    // 100-pixel rectangle, right alignment allows columns 94 to 100 and centring 46 to 54.
    const Case cases[] = {
        {DT_LEFT, 0, tw + 1},
        {DT_RIGHT, 100 - tw - 2, 100},
        {DT_CENTER, 50 - tw, 50 + tw},
    };
    for (const Case& k : cases) {
        auto bm = WhiteBitmap(100, 40);
        TRect r(0, 0, 100, 40);
        DrawText(bm->Canvas(), QStringLiteral("I"), r, DT_SINGLELINE | k.flags);
        const QImage img = bm->ToQImage();
        int minX = 1000, maxX = -1;
        // Scans the whole bitmap for the leftmost and rightmost pixel that is not white. The mask
        // drops the alpha byte, so only the colour is compared.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) { minX = std::min(minX, x); maxX = std::max(maxX, x); }
        EXPECT_GE(minX, k.minX) << k.flags;
        EXPECT_LE(maxX, k.maxX) << k.flags;
    }
    TRect r(0, 0, 100, 40);
    const int h = DrawText(c, QStringLiteral("I"), r, DT_SINGLELINE | DT_VCENTER);
    // With DT_VCENTER the result is the distance from the rectangle's top to the bottom of the
    // text, not the text height. For a 14-pixel line that is (40 - 14) / 2 + 14 = 27.
    EXPECT_EQ(h, (40 - LineHeight()) / 2 + LineHeight());
    TRect rb(0, 0, 100, 40);
    // Bottom-aligned text ends on the rectangle's lower edge, so the same distance is the full 40.
    EXPECT_EQ(DrawText(c, QStringLiteral("I"), rb, DT_SINGLELINE | DT_BOTTOM), 40);
}

TEST_F(DrawTextTest, OpaqueBackgroundAndNoClip) {
    c->Brush()->SetColor(clYellow);
    TRect r(5, 5, 100, 40);
    DrawText(c, QStringLiteral("Ab"), r, DT_SINGLELINE);
    // The corner pixel belongs to the text's background box, which is filled with the brush
    // colour.
    EXPECT_EQ(Px(*b, 5, 5), clYellow);
    // The first column after the text is still white although the rectangle reaches x = 100. Only
    // the area behind the text is filled, not the rectangle.
    EXPECT_EQ(Px(*b, 5 + c->TextWidth(QStringLiteral("Ab")), 5), clWhite);
    // Clipped to R unless DT_NOCLIP.
    auto k = WhiteBitmap(200, 100);
    k->Canvas()->Brush()->SetColor(clYellow);
    // A 3 by 3 rectangle is smaller than the text, so both the glyphs and their yellow background
    // would spill over without the clip.
    TRect small(5, 5, 8, 8);
    DrawText(k->Canvas(), QStringLiteral("Ab"), small, DT_SINGLELINE);
    EXPECT_EQ(InkCount(*k, TRect(8, 0, 200, 100)), 0);
    TRect small2(5, 5, 8, 8);
    // The bitmap is reused on purpose: the clipped call has left the columns from 8 on without
    // ink, so anything found there now comes from this call.
    DrawText(k->Canvas(), QStringLiteral("Ab"), small2, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkCount(*k, TRect(8, 0, 200, 100)), 0);
}

// A text of one line is laid out once and drawn without a clip when it fits;
// its pixels are those of the same line drawn by the general routine (here
// the first line of a two-line text), for each alignment and margin.
TEST_F(DrawTextTest, OneLineDrawsAsTheFirstLineOfALongerText) {
    struct Case { UINT flags; int left, right; };
    const Case cases[] = {{DT_LEFT, 0, 0}, {DT_RIGHT, 0, 0}, {DT_CENTER, 0, 0}, {DT_LEFT, 7, 3}, {DT_RIGHT, 2, 9}};
    for (const Case& k : cases) {
        // Both calls get the same parameters, so a difference in the pictures can come only from
        // the second line of the text.
        TDrawTextParams p;
        p.iLeftMargin = k.left;
        p.iRightMargin = k.right;
        auto one = WhiteBitmap(200, 60);
        auto two = WhiteBitmap(200, 60);
        TRect r1(3, 4, 190, 56), r2(3, 4, 190, 56);
        // DT_SINGLELINE is left out, so both texts count as multi-line input. The length of -1
        // means the whole string.
        const int h1 = DrawTextEx(one->Canvas(), QStringLiteral("Ток, мА: 12,5"), -1, r1, k.flags | DT_WORDBREAK, &p);
        DrawTextEx(two->Canvas(), QStringLiteral("Ток, мА: 12,5\nx"), -1, r2, k.flags | DT_WORDBREAK, &p);
        EXPECT_EQ(h1, LineHeight()) << k.flags;
        // Two blank pictures would also compare equal, so this check keeps the comparison below
        // meaningful.
        EXPECT_GT(InkCount(*one, TRect(0, 0, 200, 60)), 0) << k.flags;
        // The crop ends where the first line ends: with the top at 4 and a 14-pixel line, rows 0
        // to 17 are kept. The "x" of the second line lies below them.
        const QImage a = one->ToQImage().copy(0, 0, 200, 4 + LineHeight());
        const QImage b2 = two->ToQImage().copy(0, 0, 200, 4 + LineHeight());
        EXPECT_TRUE(a == b2) << k.flags;
    }
}

TEST_F(DrawTextTest, MarginsAndTabs) {
    TDrawTextParams p;
    p.iLeftMargin = 3;
    p.iRightMargin = 4;
    TRect r(0, 0, 0, 0);
    // The parameter block works in both directions: the margins are read from it, and the number
    // of characters handled is written back to it.
    DrawTextEx(c, QStringLiteral("abc"), -1, r, DT_CALCRECT | DT_SINGLELINE, &p);
    // The margins are part of the measured width, so the text's own width grows by 3 + 4 = 7.
    EXPECT_EQ(r.Width(), 3 + c->TextWidth(QStringLiteral("abc")) + 4);
    EXPECT_EQ(p.uiLengthDrawn, 3u);
    TRect t(0, 0, 0, 0);
    DrawText(c, QStringLiteral("a\tb"), t, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    TTextMetric tm;
    // Stops the test on failure, because the expected tab position below is computed from these
    // metrics.
    ASSERT_TRUE(GetTextMetrics(c, tm));
    // The default tab stops are eight average characters apart. "a" ends before the first stop, so
    // "b" starts exactly on it: with an average width of 6 that is x = 48.
    EXPECT_EQ(t.Width(), 8 * tm.tmAveCharWidth + c->TextWidth(QStringLiteral("b")));
    TRect l(0, 0, 0, 0);
    // The explicit length cuts the text to its first three characters, so the rest must not affect
    // the width.
    DrawText(c, QStringLiteral("abcdef"), 3, l, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(l.Width(), c->TextWidth(QStringLiteral("abc")));
}

TEST(TextMetrics, HeightIsAscentPlusDescent) {
    auto b = WhiteBitmap(10, 10);
    TTextMetric tm;
    ASSERT_TRUE(GetTextMetrics(b->Canvas(), tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // The metrics and the canvas's own measuring must agree, as callers lay out lines with either.
    EXPECT_EQ(tm.tmHeight, b->Canvas()->TextHeight(QStringLiteral("Wg")));
    // A negative font height gives the character height without internal leading. A 14-pixel cell
    // would thus carry 3 pixels of leading.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);  // the em of Height -11
    EXPECT_GT(tm.tmAveCharWidth, 0);
    b->Canvas()->Font()->SetStyle({fsBold});
    // The metrics are read again after the style change, so they have to follow the canvas's
    // current font. Bold is weight 700.
    ASSERT_TRUE(GetTextMetrics(b->Canvas(), tm));
    EXPECT_EQ(tm.tmWeight, 700);
}

TEST(ExtTextOut, OpaqueAndClipped) {
    auto b = WhiteBitmap(100, 30);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clLime);
    const TRect r(10, 5, 30, 25);
    // ETO_OPAQUE fills the rectangle with the brush colour and ETO_CLIPPED confines the glyphs to
    // it. Only 18 pixels remain from x = 12 to the right edge, too few for eight wide letters.
    ExtTextOut(c, 12, 6, ETO_OPAQUE | ETO_CLIPPED, &r, QStringLiteral("WWWWWWWW"));
    EXPECT_EQ(Px(*b, 10, 5), clLime);
    // The right and bottom edges are exclusive, so (29, 24) is the last pixel of the fill.
    EXPECT_EQ(Px(*b, 29, 24), clLime);
    EXPECT_EQ(InkCount(*b, TRect(30, 0, 100, 30)), 0);
}

// ---------------------------------------------------------------- edges

TEST(DrawEdge, RingColoursOfTheEdges) {
    // An edge is two rings of one pixel each, and each ring has one colour for its top and left
    // lines and one for its bottom and right lines.
    struct Case { UINT edge, flags; TColor outerTL, outerBR, innerTL, innerBR; };
    // The modifiers change the pattern: BF_SOFT swaps the two light colours at the top left, while
    // BF_FLAT and BF_MONO use a single colour for a whole ring.
    const Case cases[] = {
        {EDGE_RAISED, BF_RECT, cl3DLight, cl3DDkShadow, clBtnHighlight, clBtnShadow},
        {EDGE_SUNKEN, BF_RECT, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight},
        {EDGE_ETCHED, BF_RECT, clBtnShadow, clBtnHighlight, clBtnHighlight, clBtnShadow},
        {EDGE_BUMP, BF_RECT, cl3DLight, cl3DDkShadow, cl3DDkShadow, cl3DLight},
        {EDGE_RAISED, BF_RECT | BF_SOFT, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow},
        {EDGE_RAISED, BF_RECT | BF_FLAT, clBtnShadow, clBtnShadow, clBtnFace, clBtnFace},
        {EDGE_SUNKEN, BF_RECT | BF_MONO, clWindowFrame, clWindowFrame, clWindow, clWindow},
    };
    for (const Case& k : cases) {
        auto b = WhiteBitmap(12, 12);
        // Red is none of the edge colours in the table, so a pixel that was not drawn can be told
        // from one that was.
        b->Canvas()->Brush()->SetColor(clRed);
        b->Canvas()->FillRect(TRect(0, 0, 12, 12));
        // The rectangle is inset by one pixel, which puts the outer ring on 1 and 10 and the inner
        // ring on 2 and 9, with a border outside to check for spills.
        TRect r(1, 1, 11, 11);
        ASSERT_TRUE(DrawEdge(b->Canvas(), r, k.edge, k.flags | BF_ADJUST));
        // BF_ADJUST shrinks the rectangle by both rings on each side, from 1..11 to 3..9, leaving
        // the free interior.
        EXPECT_EQ(r, TRect(3, 3, 9, 9));
        // System colours are symbolic values, so they must be resolved to RGB before they can
        // equal a pixel.
        auto rgb = [](TColor c) { return static_cast<TColor>(ColorToRGB(c)); };
        EXPECT_EQ(Px(*b, 5, 1), rgb(k.outerTL)) << k.edge << "/" << k.flags;
        EXPECT_EQ(Px(*b, 1, 5), rgb(k.outerTL));
        EXPECT_EQ(Px(*b, 5, 10), rgb(k.outerBR));
        EXPECT_EQ(Px(*b, 10, 5), rgb(k.outerBR));
        EXPECT_EQ(Px(*b, 1, 10), rgb(k.outerBR));  // bottom-left corner belongs to the bottom line
        EXPECT_EQ(Px(*b, 10, 1), rgb(k.outerBR));  // top-right corner belongs to the right line
        EXPECT_EQ(Px(*b, 5, 2), rgb(k.innerTL));
        EXPECT_EQ(Px(*b, 5, 9), rgb(k.innerBR));
        EXPECT_EQ(Px(*b, 9, 5), rgb(k.innerBR));
        EXPECT_EQ(Px(*b, 5, 5), clRed);   // no BF_MIDDLE: inside untouched
        EXPECT_EQ(Px(*b, 0, 0), clRed);   // outside untouched
        EXPECT_EQ(Px(*b, 11, 11), clRed);
    }
}

TEST(DrawEdge, SidesMiddleAndSingleRing) {
    auto b = WhiteBitmap(12, 12);
    TRect r(0, 0, 12, 12);
    DrawEdge(b->Canvas(), r, BDR_SUNKENOUTER, BF_TOP | BF_LEFT | BF_MIDDLE | BF_ADJUST);
    // One ring on two sides moves only the left and top by 1. The sides that were not drawn stay
    // at 12.
    EXPECT_EQ(r, TRect(1, 1, 12, 12));
    EXPECT_EQ(Px(*b, 5, 0), static_cast<TColor>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(Px(*b, 5, 11), static_cast<TColor>(ColorToRGB(clBtnFace)));  // middle filled, no bottom line
    EXPECT_EQ(Px(*b, 11, 5), static_cast<TColor>(ColorToRGB(clBtnFace)));
    auto d = WhiteBitmap(6, 6);
    TRect r2(0, 0, 6, 6);
    DrawEdge(d->Canvas(), r2, BDR_RAISEDINNER, BF_RECT);  // an inner ring alone sits on the border
    EXPECT_EQ(Px(*d, 2, 0), clWhite);
    // The line lies in the last row, 5. It is not moved inwards to leave room for an outer ring.
    EXPECT_EQ(Px(*d, 2, 5), static_cast<TColor>(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(r2, TRect(0, 0, 6, 6));  // no BF_ADJUST
}

// ---------------------------------------------------------------- frame controls

TEST(DrawFrameControl, CheckBoxIs13By13) {
    // tickColour matters only where tick is set. In the other rows the tick positions must show
    // the inside colour.
    struct Case { UINT state; TColor inside; bool tick; TColor tickColour; };
    const Case cases[] = {
        {DFCS_BUTTONCHECK, clWindow, false, clBlack},
        {DFCS_BUTTONCHECK | DFCS_CHECKED, clWindow, true, clWindowText},
        {DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, clBtnFace, true, clBtnShadow},
        {DFCS_BUTTONCHECK | DFCS_PUSHED, clBtnFace, false, clBlack},
        {DFCS_BUTTON3STATE | DFCS_CHECKED, clBtnFace, true, clBtnShadow},
    };
    for (const Case& k : cases) {
        auto b = WhiteBitmap(20, 20);
        b->Canvas()->Brush()->SetColor(clRed);
        b->Canvas()->FillRect(TRect(0, 0, 20, 20));
        ASSERT_TRUE(DrawFrameControl(b->Canvas(), TRect(3, 4, 16, 17), DFC_BUTTON, k.state));
        // Exactly the 13 x 13 square is painted.
        int painted = 0;
        // The red fill marks pixels the control left alone, so everything that is no longer red
        // was painted: 13 * 13 = 169.
        const QImage img = b->ToQImage();
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFF0000) ++painted;
        EXPECT_EQ(painted, 169) << k.state;
        auto rgb = [](TColor c) { return static_cast<TColor>(ColorToRGB(c)); };
        EXPECT_EQ(Px(*b, 3, 4), rgb(clBtnShadow));          // sunken edge, outer top-left
        EXPECT_EQ(Px(*b, 4, 5), rgb(cl3DDkShadow));         // inner top-left
        EXPECT_EQ(Px(*b, 15, 16), rgb(clBtnHighlight));     // outer bottom-right
        EXPECT_EQ(Px(*b, 5, 6), rgb(k.inside));             // inside corner, never under the tick
        // The coordinates are the box origin (3, 4) plus an offset within the box. The left arm is
        // at offset (3, 5), thus (6, 9), and the top right at (9, 3), thus (12, 7).
        EXPECT_EQ(Px(*b, 3 + 3, 4 + 3 + 2), k.tick ? rgb(k.tickColour) : rgb(k.inside));  // tick's left arm
        EXPECT_EQ(Px(*b, 3 + 3 + 6, 4 + 3), k.tick ? rgb(k.tickColour) : rgb(k.inside));  // its top right
    }
    EXPECT_EQ(GetSystemMetrics(SM_CXMENUCHECK), 13);
    TBitmap strip;
    ASSERT_TRUE(LoadOEMBitmap(strip, OBM_CHECKBOXES));
    // The strip holds four boxes across and three down, so its cells must match the size drawn
    // above.
    EXPECT_EQ(strip.Width() / 4, 13);
    EXPECT_EQ(strip.Height() / 3, 13);
}

TEST(DrawFrameControl, PushButtonAndScrollArrows) {
    auto b = WhiteBitmap(40, 20);
    auto rgb = [](TColor c) { return static_cast<TColor>(ColorToRGB(c)); };
    DrawFrameControl(b->Canvas(), TRect(0, 0, 17, 17), DFC_SCROLL, DFCS_SCROLLDOWN);
    EXPECT_EQ(Px(*b, 16, 16), rgb(cl3DDkShadow));
    EXPECT_EQ(Px(*b, 1, 1), rgb(clBtnHighlight));
    EXPECT_EQ(Px(*b, 8, 8), rgb(clBtnText));   // the arrow's middle
    EXPECT_EQ(Px(*b, 3, 3), rgb(clBtnFace));
    // Down arrow: its widest row is on top.
    int topRow = -1, widest = 0;
    // Only the inside of the two-pixel edge is scanned. The strict comparison keeps the first row
    // of the greatest width.
    for (int y = 2; y < 15; ++y) {
        int w = 0;
        for (int x = 2; x < 15; ++x) if (Px(*b, x, y) == rgb(clBtnText)) ++w;
        if (w > widest) { widest = w; topRow = y; }
    }
    // The arrow narrows by two pixels per row: 7, 5, 3, 1. Three rows below the widest one only
    // the tip at x = 8 is left, and x = 5 is face again.
    EXPECT_EQ(widest, 7);
    EXPECT_EQ(Px(*b, 8, topRow + 3), rgb(clBtnText));
    EXPECT_NE(Px(*b, 5, topRow + 3), rgb(clBtnText));
    // Pushed: the glyph moves by one pixel.
    auto p = WhiteBitmap(20, 20);
    // The combo box button carries the same down arrow, so topRow from the first bitmap serves as
    // the position before the shift.
    DrawFrameControl(p->Canvas(), TRect(0, 0, 17, 17), DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_PUSHED);
    EXPECT_EQ(Px(*p, 9, topRow + 1), rgb(clBtnText));
    // This pixel belonged to the arrow's top row before the shift and must now be bare face.
    EXPECT_EQ(Px(*p, 8, topRow), rgb(clBtnFace));
    // Inactive: embossed, no black.
    auto i = WhiteBitmap(20, 20);
    DrawFrameControl(i->Canvas(), TRect(0, 0, 17, 17), DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE);
    EXPECT_EQ(InkCount(*i, TRect(2, 2, 15, 15)) > 0, true);
    // The two outer pixels on each side hold the edge and are left out, so only the face and the
    // glyph are tested for black.
    for (int y = 2; y < 15; ++y)
        for (int x = 2; x < 15; ++x) EXPECT_NE(Px(*i, x, y), clBlack);
    // A push button: raised, soft (white outside at the top left).
    auto pb = WhiteBitmap(40, 20);
    DrawFrameControl(pb->Canvas(), TRect(0, 0, 40, 20), DFC_BUTTON, DFCS_BUTTONPUSH);
    EXPECT_EQ(Px(*pb, 5, 0), rgb(clBtnHighlight));
    EXPECT_EQ(Px(*pb, 5, 19), rgb(cl3DDkShadow));
    EXPECT_EQ(Px(*pb, 20, 10), rgb(clBtnFace));
    // Drawn over the raised button without clearing, so the pushed state has to repaint the edge
    // completely.
    DrawFrameControl(pb->Canvas(), TRect(0, 0, 40, 20), DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    EXPECT_EQ(Px(*pb, 5, 0), rgb(cl3DDkShadow));
    EXPECT_EQ(Px(*pb, 5, 1), rgb(clBtnShadow));
}

// The scroll arrow grows with its face and keeps at least three rows on the
// small faces of an up-down pair.
TEST(DrawFrameControl, ScrollArrowRowsFollowTheFace) {
    auto rgb = [](TColor c) { return static_cast<TColor>(ColorToRGB(c)); };
    // Rows is the number of arrow rows that can be counted inside the edge. A height of 5 leaves
    // only row 2 and a height of 6 only rows 2 and 3, hence 1 and 2. A width of 7 leaves three
    // columns.
    const struct {
        int W, H, Rows;
    } cases[] = {{15, 5, 1}, {15, 6, 2}, {15, 8, 3}, {15, 10, 3}, {15, 13, 3}, {17, 17, 4}, {21, 21, 5}, {7, 15, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        auto b = WhiteBitmap(c.W, c.H);
        DrawFrameControl(b->Canvas(), TRect(0, 0, c.W, c.H), DFC_SCROLL, DFCS_SCROLLUP);
        std::vector<int> rows;
        for (int y = 0; y < c.H; ++y) {
            int n = 0;
            // Columns and rows belonging to the edge are skipped, as an edge colour equal to the
            // text colour would otherwise be counted as arrow.
            for (int x = 2; x < c.W - 2; ++x) n += Px(*b, x, y) == rgb(clBtnText) ? 1 : 0;
            if (n > 0 && y > 1 && y < c.H - 2) rows.push_back(n);
        }
        // Must stop the test on a mismatch, because the loop below indexes rows up to c.Rows.
        ASSERT_EQ(int(rows.size()), c.Rows);
        // An up arrow widens by two from its tip: the 17 by 17 face gives 1, 3, 5, 7.
        for (int i = 0; i < c.Rows; ++i) EXPECT_EQ(rows[std::size_t(i)], 2 * i + 1);
    }
}

// ---------------------------------------------------------------- clipping

TEST(Clip, IntersectSaveAndRestore) {
    auto b = WhiteBitmap(20, 20);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clRed);
    // GetClipRgn copies into an existing region, so an empty one is created first. It returns 0
    // when no clip is set and 1 when one was copied.
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c, saved), 0);  // nothing clips yet
    EXPECT_EQ(IntersectClipRect(c, 5, 5, 10, 10), SIMPLEREGION);
    EXPECT_EQ(c->ClipRect(), TRect(5, 5, 10, 10));
    c->FillRect(TRect(0, 0, 20, 20));
    // The fill covers the whole bitmap, but only the 5 by 5 clip lets it through: 25 pixels.
    EXPECT_EQ(InkCount(*b, TRect(0, 0, 20, 20)), 25);
    EXPECT_EQ(GetClipRgn(c, saved), 1);
    // A null region removes the clip, so the next fill can reach the corner outside the saved
    // rectangle.
    SelectClipRgn(c, nullptr);
    c->Brush()->SetColor(clBlue);
    c->FillRect(TRect(0, 0, 2, 2));
    EXPECT_EQ(Px(*b, 0, 0), clBlue);
    // Selecting the saved copy restores the old limit: (7, 7) turns blue while (12, 12) stays
    // white.
    SelectClipRgn(c, saved);
    c->FillRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(Px(*b, 1, 1), clBlue);
    EXPECT_EQ(Px(*b, 7, 7), clBlue);
    EXPECT_EQ(Px(*b, 12, 12), clWhite);
    // SaveDC/RestoreDC bring back clip and tools.
    SelectClipRgn(c, nullptr);
    // The return value is the depth of the save stack, 1 for the first save. The clip is removed
    // beforehand so that the saved state has none.
    const int level = SaveDC(c);
    EXPECT_EQ(level, 1);
    // Cuts columns 0 to 9 out of the drawable area, which is why column 9 stays white and column
    // 10 turns green.
    ExcludeClipRect(c, 0, 0, 10, 20);
    c->Brush()->SetColor(clGreen);
    c->FillRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(Px(*b, 9, 15), clWhite);
    EXPECT_EQ(Px(*b, 10, 15), clGreen);
    // -1 names the most recent save. The brush must return to blue, its colour when SaveDC was
    // called.
    ASSERT_TRUE(RestoreDC(c, -1));
    EXPECT_EQ(c->Brush()->Color(), clBlue);
    // This area lies in the excluded columns, so it turns blue only if the clip was restored as
    // well.
    c->FillRect(TRect(0, 15, 2, 17));
    EXPECT_EQ(Px(*b, 0, 15), clBlue);
    EXPECT_FALSE(RestoreDC(c, -1));  // nothing left to restore
}

TEST(Clip, RegionsCombine) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    // The overlap of 0..10 and 5..15 is 5..10 on both axes, a single rectangle. The destination
    // must already exist, and its former contents are replaced.
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
    TRect box;
    GetRgnBox(d, box);
    EXPECT_EQ(box, TRect(5, 5, 10, 10));
    // The union of two offset squares is no rectangle. (14, 0) lies in its bounding box but in
    // neither square, so the hit test must use the real shape.
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(d, 14, 14));
    EXPECT_FALSE(PtInRegion(d, 14, 0));
    const TPoint tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    // The slanted side runs along x + y = 10, so (2, 2) is inside with a sum of 4 and (8, 8)
    // outside with 16.
    EXPECT_TRUE(PtInRegion(t, 2, 2));
    EXPECT_FALSE(PtInRegion(t, 8, 8));
    // Deleting also resets the caller's handle, so it tests false afterwards.
    DeleteObject(t);
    EXPECT_FALSE(t);
}

TEST(Blit, BitBltCopiesAndInverts) {
    auto src = WhiteBitmap(4, 4);
    src->Canvas()->SetPixels(1, 1, clRed);
    auto dst = WhiteBitmap(10, 10);
    // The source's red pixel at (1, 1) lands at (3 + 1, 3 + 1) = (4, 4).
    ASSERT_TRUE(BitBlt(dst->Canvas(), 3, 3, 4, 4, src->Canvas(), 0, 0, SRCCOPY));
    EXPECT_EQ(Px(*dst, 4, 4), clRed);
    // SRCINVERT combines source and destination by exclusive or, so repeating the same picture
    // over itself gives black everywhere in the block.
    ASSERT_TRUE(BitBlt(dst->Canvas(), 3, 3, 4, 4, src->Canvas(), 0, 0, SRCINVERT));
    EXPECT_EQ(Px(*dst, 4, 4), clBlack);   // red xor red
    EXPECT_EQ(Px(*dst, 3, 3), clBlack);   // white xor white
    // DSTINVERT uses no pattern: the black block becomes white and the untouched white around it
    // black.
    ASSERT_TRUE(PatBlt(dst->Canvas(), 0, 0, 10, 10, DSTINVERT));
    EXPECT_EQ(Px(*dst, 4, 4), clWhite);
    EXPECT_EQ(Px(*dst, 0, 0), clBlack);
    // A canvas with nothing to draw on is refused as a source with a false result.
    TCanvas nothing;
    EXPECT_FALSE(BitBlt(dst->Canvas(), 0, 0, 1, 1, &nothing, 0, 0, SRCCOPY));
}

TEST(Metrics, ProfileValuesAndReplacement) {
    struct Case { int index, value; };
    // The last row is an unknown index, which must give 0.
    const Case cases[] = {
        {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CXBORDER, 1}, {SM_CYBORDER, 1}, {SM_CXEDGE, 2},
        {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4}, {SM_CXSMICON, 16}, {SM_CXICON, 32}, {12345, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(GetSystemMetrics(k.index), k.value) << k.index;
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    // The profile is shared by everything that asks for metrics. It is copied first and put back
    // at the end, or later tests would see a scroll bar of 20.
    const TMetricsProfile saved = MetricsProfile();
    TMetricsProfile p = saved;
    p.ScrollBarSize = 20;
    SetMetricsProfile(p);
    // The replacement takes effect at once, and SM_CXVSCROLL follows ScrollBarSize.
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20);
    SetMetricsProfile(saved);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
}
