// Button faces, check boxes, their cache and the measures fixed at start.

#include "controls/ToolCtrlsLx.h"
#include "tests/controls/PictureChecks.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A bitmap of one known colour, so that any other colour found later was painted by the code under
// test.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor c) {
    auto b = std::make_unique<TBitmap>(w, h);
    FillRect(b->Canvas(), TRect(0, 0, w, h), c);
    return b;
}

// Turns a system colour into the RGB value that a painted pixel holds; the two could not be
// compared directly.
TColor Sys(TColor c) { return static_cast<TColor>(ColorToRGB(c)); }

// Right and bottom are not included, so adjoining rectangles share no pixel. The comparison adds 1
// for each match.
int Count(TBitmap& b, const TRect& r, TColor c) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) n += Px(b, x, y) == c;
    return n;
}

// Themes switched for one test and back.
struct TThemeScope {
    // The member is initialised before the constructor's body runs, so it holds the state from
    // before the switch.
    bool Saved = StyleServices()->Enabled();
    // The cache is emptied on both changes, as a face painted under one setting would otherwise be
    // reused under the other.
    explicit TThemeScope(bool on) { StyleServices()->SetEnabled(on); FlushButtonBitmapCache(); }
    ~TThemeScope() { StyleServices()->SetEnabled(Saved); FlushButtonBitmapCache(); }
};

TEST(ToolCtrlsLxButtons, MeasuresFixedAtStart) {
    // One and a half times the height, halves rounded to the even number: 17 gives 25.5 and so 26.
    // With false the height comes back unchanged.
    EXPECT_EQ(EditButtonHeightFor(17, true), 26);
    EXPECT_EQ(EditButtonHeightFor(15, true), 22);  // 22.5 to the even 22
    EXPECT_EQ(EditButtonHeightFor(15, false), 15);
    EXPECT_EQ(CalcFlatButtonWidthFor(16, true), 12);
    EXPECT_EQ(CalcFlatButtonWidthFor(16, false), 11);
    EXPECT_EQ(CalcFlatButtonWidthFor(40, false), 17) << "never wider than a scroll bar";
    EXPECT_EQ(DefaultCheckBoxWidth(), 13);
    EXPECT_EQ(DefaultCheckBoxHeight(), 13);
    EXPECT_GT(FlatButtonWidth(), 0);
    EXPECT_EQ(FlatButtonWidth() % 2, 1) << "odd without visual styles";
    // Measured from the screen's default (system) font, whose cell is 16.
    EXPECT_EQ(FlatButtonWidth(), 11);
    // The bitmap is there only for its canvas, through which the font is measured.
    TBitmap screen(1, 1);
    TFont system;
    GetStockFont(SYSTEM_FONT, system);
    screen.Canvas()->SetFont(&system);
    TTextMetric tm;
    GetTextMetrics(screen.Canvas(), tm);
    EXPECT_EQ(tm.tmHeight, 16);
}

TEST(ToolCtrlsLxButtons, CheckBoxRectInACell) {
    struct TCase {
        TRect Cell;
        TAlignment Alignment;
        TTextLayout Layout;
        TRect Expected;
    };
    // The box is 13 x 13. Centred in a cell of 40 x 20 it has 27 spare columns, 14 at the left and
    // 13 at the right, and 7 spare rows, 4 above and 3 below. A cell smaller than the box cuts the
    // box to its own size.
    const TCase cases[] = {
        {TRect(10, 20, 50, 40), taCenter, tlCenter, TRect(24, 24, 37, 37)},
        {TRect(10, 20, 50, 40), taCenter, tlBottom, TRect(24, 27, 37, 40)},
        {TRect(10, 20, 50, 40), taLeftJustify, tlTop, TRect(10, 20, 23, 33)},
        {TRect(10, 20, 50, 40), taRightJustify, tlCenter, TRect(37, 24, 50, 37)},
        {TRect(0, 0, 8, 10), taCenter, tlCenter, TRect(0, 0, 8, 10)},  // smaller than the box
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CheckBoxRect(c.Cell, c.Alignment, c.Layout), c.Expected) << c.Alignment << "/" << c.Layout;
}

TEST(ToolCtrlsLxButtons, UpDownPairSharesTheOddRow) {
    TThemeScope classic(false);
    auto b = Filled(15, 21, clWhite);
    // After the rectangle come the background colour, check state, enabled, active, flat, the
    // number of the pressed part (0 for none) and the kind. The height of 21 splits into 10 + 1 +
    // 10 rows.
    PaintEditButton(b->Canvas(), TRect(0, 0, 15, 21), clRed, cbUnchecked, true, false, false, 0, bcsUpDownLx);
    EXPECT_EQ(Count(*b, TRect(0, 10, 15, 11), clRed), 15) << "the middle row is the background";
    EXPECT_EQ(Count(*b, TRect(0, 0, 15, 10), clRed), 0);
    EXPECT_EQ(Count(*b, TRect(0, 11, 15, 21), clRed), 0);
    // Each half is a raised face of 10 rows: light top-left, dark bottom-right.
    EXPECT_EQ(Px(*b, 0, 0), Sys(cl3DLight));
    // The last column and row of the upper half, as 15 and 10 are its exclusive edges.
    EXPECT_EQ(Px(*b, 14, 9), Sys(cl3DDkShadow));
    EXPECT_EQ(Px(*b, 0, 11), Sys(cl3DLight));
    EXPECT_EQ(Px(*b, 14, 20), Sys(cl3DDkShadow));
}

TEST(ToolCtrlsLxButtons, EllipsisDotsAtTheirPlaces) {
    TThemeScope classic(false);
    struct TCase {
        TRect R;
        bool Pressed;
        std::vector<TRect> Dots;
    };
    // 16 x 20: content (2, 2, 14, 18), 12 wide: dots of 2 with gaps of 2.
    // 10 x 12: content (2, 2, 8, 10), 6 wide: dots of 1 with gaps of 1.
    const TCase cases[] = {
        {TRect(0, 0, 16, 20), false, {Bounds(3, 9, 2, 2), Bounds(7, 9, 2, 2), Bounds(11, 9, 2, 2)}},
        {TRect(0, 0, 16, 20), true, {Bounds(4, 10, 2, 2), Bounds(8, 10, 2, 2), Bounds(12, 10, 2, 2)}},
        {TRect(0, 0, 10, 12), false, {Bounds(3, 6, 1, 1), Bounds(5, 6, 1, 1), Bounds(7, 6, 1, 1)}},
    };
    for (const TCase& c : cases) {
        auto b = Filled(c.R.Width(), c.R.Height(), clWhite);
        DrawButtonControl(b->Canvas(), bcsEllipsisLx, c.R, false, c.Pressed, false, false, true);
        // The frame is left out of the count, so its own dark edges cannot be taken for dots.
        const TRect content(2, 2, c.R.Right - 2, c.R.Bottom - 2);
        int inDots = 0;
        for (const TRect& d : c.Dots) inDots += Count(*b, d, clBlack);
        int dotArea = 0;
        for (const TRect& d : c.Dots) dotArea += d.Width() * d.Height();
        // Equal to the area only if each dot is filled completely; the next check then rules out
        // black between and around them.
        EXPECT_EQ(inDots, dotArea) << c.R.Width();
        EXPECT_EQ(Count(*b, content, clBlack), dotArea) << "nothing else is black";
    }
}

TEST(ToolCtrlsLxButtons, PlusAndMinusBars) {
    TThemeScope classic(false);
    // 17 x 17: content 13 x 13 at (2, 2); L = 7, T = 2; the plus evens L to 6.
    auto plus = Filled(17, 17, clWhite);
    DrawButtonControl(plus->Canvas(), bcsPlusLx, TRect(0, 0, 17, 17), false, false, false, false, true);
    // The bars cross in a square of 2 x 2 that both counts include, so the total below is 12 + 12
    // - 4 = 20.
    EXPECT_EQ(Count(*plus, Bounds(5, 7, 6, 2), clBlack), 12);
    EXPECT_EQ(Count(*plus, Bounds(7, 5, 2, 6), clBlack), 12);
    EXPECT_EQ(Count(*plus, TRect(2, 2, 15, 15), clBlack), 6 * 2 + 2 * 6 - 4);

    auto minus = Filled(17, 17, clWhite);
    DrawButtonControl(minus->Canvas(), bcsMinusLx, TRect(0, 0, 17, 17), false, false, false, false, true);
    // The minus keeps the odd length of 7, which gives 7 x 2 = 14 pixels.
    EXPECT_EQ(Count(*minus, Bounds(5, 7, 7, 2), clBlack), 14);
    EXPECT_EQ(Count(*minus, TRect(2, 2, 15, 15), clBlack), 14);

    // Disabled: embossed, highlight below-right of the shadow.
    auto off = Filled(17, 17, clWhite);
    DrawButtonControl(off->Canvas(), bcsMinusLx, TRect(0, 0, 17, 17), false, false, false, false, false);
    // The shadow bar covers columns 5 to 11 and rows 7 and 8. The highlight is the same bar moved
    // by (1, 1), so its last pixel, (12, 9), is not covered by the shadow.
    EXPECT_EQ(Px(*off, 5, 7), Sys(clBtnShadow));
    EXPECT_EQ(Px(*off, 12, 9), Sys(clBtnHighlight));
}

TEST(ToolCtrlsLxButtons, AltTrianglesPointTheirWay) {
    TThemeScope classic(false);
    // 16 x 16: base 7, 4 rows, top-left (4, 6).
    auto down = Filled(16, 16, clWhite);
    DrawButtonControl(down->Canvas(), bcsAltDropDownLx, TRect(0, 0, 16, 16), false, false, false, false, true);
    const int widths[] = {7, 5, 3, 1};
    for (int i = 0; i < 4; ++i) {
        // Each row is counted over the whole inside width, so stray black beside the triangle
        // would fail too; the next check fixes where the row begins.
        EXPECT_EQ(Count(*down, TRect(2, 6 + i, 14, 7 + i), clBlack), widths[i]) << i;
        EXPECT_EQ(Px(*down, 4 + i, 6 + i), clBlack) << i;
    }
    // The rows add up to 7 + 5 + 3 + 1 = 16, so there is no black above or below them.
    EXPECT_EQ(Count(*down, TRect(2, 2, 14, 14), clBlack), 16);

    auto up = Filled(16, 16, clWhite);
    DrawButtonControl(up->Canvas(), bcsAltUpDownLx, TRect(0, 0, 16, 16), false, true, false, false, false);
    // Pressed moves it by (1, 1); disabled is gray.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Count(*up, TRect(2, 7 + i, 14, 8 + i), Sys(clGrayText)), widths[3 - i]) << i;
    // The tip: column 4 + 3 and row 6, both moved by one for the press.
    EXPECT_EQ(Px(*up, 8, 7), Sys(clGrayText));
}

TEST(ToolCtrlsLxButtons, CheckBoxFaceIsTheFrameControl) {
    TThemeScope classic(false);
    const TCheckBoxState states[] = {cbUnchecked, cbChecked, cbGrayed};
    for (TCheckBoxState st : states) {
        auto painted = Filled(20, 13, clWhite);
        // Painted wider than the box on purpose, to show both the face and where it is placed.
        PaintEditButton(painted->Canvas(), TRect(0, 0, 20, 13), clWindow, st, true, false, false, 0, bcsCheckboxLx);
        auto direct = Filled(13, 13, clWhite);
        // Grayed sets two flags, checked and three-state, as it also differs from unchecked.
        UINT flags = DFCS_BUTTONCHECK | (st != cbUnchecked ? DFCS_CHECKED : 0u) | (st == cbGrayed ? DFCS_BUTTON3STATE : 0u);
        DrawFrameControl(direct->Canvas(), TRect(0, 0, 13, 13), DFC_BUTTON, flags);
        // Centred: 7 spare columns, 3 to the left, 4 to the right.
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) ASSERT_EQ(Px(*painted, x + 3, y), Px(*direct, x, y)) << st << " " << x << "," << y;
        // The margins keep the white they were filled with: 3 x 13 = 39 and 4 x 13 = 52 pixels.
        EXPECT_EQ(Count(*painted, TRect(0, 0, 3, 13), clWhite), 39);
        EXPECT_EQ(Count(*painted, TRect(16, 0, 20, 13), clWhite), 52);
    }
}

TEST(ToolCtrlsLxButtons, FlatCheckBoxFrames) {
    TThemeScope classic(false);
    // Flat, not active: the face shrinks by one and the ring gets the colour.
    auto b = Filled(15, 15, clWhite);
    // The rectangle leaves a margin of one pixel in the bitmap. Its outer ring is red, 13 pixels
    // along the top, and the face starts at (2, 2).
    PaintEditButton(b->Canvas(), TRect(1, 1, 14, 14), clRed, cbChecked, true, false, true, 0, bcsCheckboxLx);
    EXPECT_EQ(Count(*b, TRect(1, 1, 14, 2), clRed), 13);
    EXPECT_EQ(Px(*b, 2, 2), Sys(clBtnShadow)) << "the face's own thin frame";
    // Flat and active: a sunken outer edge instead.
    auto a = Filled(15, 15, clWhite);
    PaintEditButton(a->Canvas(), TRect(1, 1, 14, 14), clRed, cbChecked, true, true, true, 0, bcsCheckboxLx);
    EXPECT_EQ(Px(*a, 1, 1), Sys(clBtnShadow));
    EXPECT_EQ(Px(*a, 13, 13), Sys(clBtnHighlight));
    // When active the edge takes the place of the coloured ring, so the given colour appears
    // nowhere.
    EXPECT_EQ(Count(*a, TRect(0, 0, 15, 15), clRed), 0);
}

TEST(ToolCtrlsLxButtons, CacheSharesEqualFaces) {
    TThemeScope classic(false);
    TButtonsBitmapCache* cache = ButtonsBitmapCache();
    auto b = Filled(60, 20, clWhite);
    PaintEditButton(b->Canvas(), TRect(0, 0, 13, 13), clWindow, cbChecked, true, false, false, 0, bcsCheckboxLx);
    // The same face at another place: the position is not part of what the cache compares, so the
    // count stays at 1.
    PaintEditButton(b->Canvas(), TRect(20, 0, 33, 13), clWindow, cbChecked, true, false, false, 0, bcsCheckboxLx);
    EXPECT_EQ(cache->Count(), 1);
    PaintEditButton(b->Canvas(), TRect(40, 0, 53, 13), clWindow, cbGrayed, true, false, false, 0, bcsCheckboxLx);
    EXPECT_EQ(cache->Count(), 2) << "another check state";
    PaintEditButton(b->Canvas(), TRect(0, 0, 14, 14), clWindow, cbChecked, true, false, false, 0, bcsCheckboxLx);
    EXPECT_EQ(cache->Count(), 3) << "another size";
    // An even height gives two halves of equal size, so only their direction can keep them apart;
    // one button adds two entries.
    PaintEditButton(b->Canvas(), TRect(0, 0, 15, 20), clWindow, cbUnchecked, true, false, false, 0, bcsUpDownLx);
    EXPECT_EQ(cache->Count(), 5) << "upper and lower halves differ in DownDirect";
    PaintEditButton(b->Canvas(), TRect(20, 0, 35, 20), clWindow, cbUnchecked, true, false, false, 0, bcsUpDownLx);
    EXPECT_EQ(cache->Count(), 5);
    // Entries stay in the order they were painted: index 3 is the upper half and 4 the lower.
    EXPECT_TRUE(cache->Get(3)->BitmapInfo.DownDirect == false && cache->Get(4)->BitmapInfo.DownDirect);
    EXPECT_THROW(cache->Get(5), EListError);

    FlushButtonBitmapCache();
    // The cache object itself stays, so the pointer taken at the start is still used after the
    // flush.
    EXPECT_EQ(cache->Count(), 0);
    PaintEditButton(b->Canvas(), TRect(0, 0, 13, 13), clWindow, cbChecked, true, false, false, 0, bcsCheckboxLx);
    EXPECT_EQ(cache->Count(), 1) << "painted anew";

    // A negative width is brought up to 0 before the entry is stored, so both the empty bitmap and
    // the remembered size show 0.
    TButtonBitmapInfoLx odd;
    odd.Size = TPoint(-4, 5);
    TBitmap* empty = cache->GetButtonBitmap(odd);
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(cache->Get(cache->Count() - 1)->BitmapInfo.Size, TPoint(0, 5));
}

TEST(ToolCtrlsLxButtons, FlatInactiveButtonShowsNoBorder) {
    TThemeScope classic(false);
    auto b = Filled(16, 18, clWhite);
    PaintEditButton(b->Canvas(), TRect(0, 0, 16, 18), clLime, cbUnchecked, true, false, true, 0, bcsEllipsisLx);
    // The outer ring is the edit's colour, the inside the face colour.
    EXPECT_EQ(Count(*b, TRect(0, 0, 16, 1), clLime), 16);
    EXPECT_EQ(Count(*b, TRect(0, 17, 16, 18), clLime), 16);
    // These two pixels are the corners just inside the ring, so the ring is exactly one pixel
    // wide.
    EXPECT_EQ(Px(*b, 1, 1), Sys(clBtnFace));
    EXPECT_EQ(Px(*b, 14, 16), Sys(clBtnFace));
    // Active: a raised thin edge on the whole rectangle.
    auto a = Filled(16, 18, clWhite);
    PaintEditButton(a->Canvas(), TRect(0, 0, 16, 18), clLime, cbUnchecked, true, true, true, 0, bcsEllipsisLx);
    EXPECT_EQ(Px(*a, 0, 0), Sys(clBtnHighlight));
    EXPECT_EQ(Px(*a, 15, 17), Sys(clBtnShadow));
    auto p = Filled(16, 18, clWhite);
    // The 1 says that the button is down, which swaps the two colours: dark at the top left, light
    // at the bottom right.
    PaintEditButton(p->Canvas(), TRect(0, 0, 16, 18), clLime, cbUnchecked, true, true, true, 1, bcsEllipsisLx);
    EXPECT_EQ(Px(*p, 0, 0), Sys(clBtnShadow));
    EXPECT_EQ(Px(*p, 15, 17), Sys(clBtnHighlight));
}

TEST(ToolCtrlsLxButtons, EditButtonFrameGivesTheContentArea) {
    TThemeScope classic(false);
    auto b = Filled(20, 20, clWhite);
    TRect r(0, 0, 20, 20);
    // The rectangle is changed in place and comes back as the area left for the content, two
    // pixels in from each side.
    PaintEditButtonFrame(b->Canvas(), r, clWindow, false, false, false, true);
    EXPECT_EQ(r, TRect(2, 2, 18, 18));
    EXPECT_EQ(Px(*b, 10, 10), Sys(clBtnFace));
    // A fresh rectangle, as the first call has already shrunk its own. This kind of frame takes
    // one pixel from each side.
    TRect f(0, 0, 20, 20);
    PaintEditButtonFrame(b->Canvas(), f, clWindow, false, true, false, true);
    EXPECT_EQ(f, TRect(1, 1, 19, 19));
}

// Saved three times enlarged, so single pixels can be judged by eye.
void SaveEnlarged(TBitmap& b, const String& name) {
    // An empty folder name means that no pictures are wanted, and nothing is drawn or written.
    if (SnapshotFolder().isEmpty()) return;
    TBitmap big(b.Width() * 3, b.Height() * 3);
    // The factor is a whole 3 both ways, so each pixel becomes a square of 3 x 3 and none is
    // blended with its neighbours.
    StretchBlt(big.Canvas(), 0, 0, big.Width(), big.Height(), b.Canvas(), 0, 0, b.Width(), b.Height(), SRCCOPY);
    big.SaveToFile(QDir(SnapshotFolder()).filePath(name));
}

// All faces in every state on one picture, classic and themed.
std::unique_ptr<TBitmap> SaveSheet(const String& name) {
    // The order gives the rows of the sheet. SnapshotSheets finds the up-down buttons in row 2, so
    // moving them here means changing it there.
    const TDrawButtonControlStyleLx kinds[] = {bcsDropDownLx, bcsEllipsisLx, bcsUpDownLx, bcsCheckboxLx,
                                               bcsPlusLx,     bcsMinusLx,    bcsAltDropDownLx, bcsAltUpDownLx};
    struct TState {
        bool Enabled, Active, Flat;
        int Down;
        TCheckBoxState Check;
    };
    // The order gives the columns. The disabled states stand at 4 and 8, which the check in
    // SnapshotSheets leaves out by number.
    const TState states[] = {
        {true, false, false, 0, cbUnchecked}, {true, true, false, 0, cbChecked}, {true, false, false, 1, cbGrayed},
        {true, false, false, 2, cbChecked},   {false, false, false, 0, cbChecked}, {true, false, true, 0, cbUnchecked},
        {true, true, true, 0, cbChecked},     {true, true, true, 1, cbGrayed},    {false, false, true, 0, cbChecked},
    };
    const int cw = 24, ch = 26;
    // Cells of 24 x 26 with a margin of 4 make a sheet of 220 x 212; the widest button, 17 x 21,
    // leaves a gap to the next cell.
    auto sheet = Filled(cw * 9 + 4, ch * 8 + 4, Sys(clWindow));
    for (int k = 0; k < 8; ++k)
        for (int s = 0; s < 9; ++s) {
            const TState& st = states[s];
            const int w = kinds[k] == bcsCheckboxLx ? 15 : 17;
            const TRect r = Bounds(4 + s * cw, 4 + k * ch, w, 21);
            PaintEditButton(sheet->Canvas(), r, clWindow, st.Check, st.Enabled, st.Active, st.Flat, st.Down, kinds[k]);
        }
    SaveEnlarged(*sheet, name);
    // The sheet is returned at its real size, so pixels can be checked on it even when no picture
    // is saved.
    return sheet;
}

TEST(ToolCtrlsLxButtons, SnapshotSheets) {
    {
        // The inner block ends the classic setting, and flushes its faces, before the themed sheet
        // is painted.
        TThemeScope classic(false);
        auto sheet = SaveSheet("controls_buttons_classic.png");
        // The up-down row: in every enabled state each half shows its arrow
        // of three rows (1 + 3 + 5 points of ink) inside its face.
        for (int s : {0, 1, 2, 3, 5, 6, 7}) {
            SCOPED_TRACE(s);
            const int x = 4 + s * 24, y = 4 + 2 * 26;
            // The halves of a 21 row button are rows 0 to 9 and 11 to 20. Two pixels are left out
            // on each side to skip the frame, which gives rows 2 to 7 and 13 to 18.
            EXPECT_GE(Count(*sheet, TRect(x + 2, y + 2, x + 15, y + 8), Sys(clBtnText)), 9);
            EXPECT_GE(Count(*sheet, TRect(x + 2, y + 13, x + 15, y + 19), Sys(clBtnText)), 9);
        }
    }
    {
        TThemeScope themed(true);
        SaveSheet("controls_buttons_themed.png");
    }
    auto tree = Filled(19 * 12, 19, clWhite);
    for (int k = 0; k < 12; ++k)
        PaintTreeGlyph(tree->Canvas(), Bounds(19 * k, 0, 19, 19), k, true, false, 1.0, 1.0, false);
    // A box with its sign for the nodes, lines only for the connectors.
    EXPECT_GE(Count(*tree, Bounds(19 * 1 + 5, 5, 9, 9), Sys(clBtnShadow)), 32);
    EXPECT_EQ(Count(*tree, Bounds(19 * 11 + 5, 5, 9, 9), Sys(clWindowText)), 0);
    SaveEnlarged(*tree, "controls_tree_glyphs.png");
}

}  // namespace
