// Line colours, out-boundary strips, line batching and the small defaults
// of the virtual contract.

#include "GridTestGrid.h"

#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

// Pins down how the grid resolves line colours, lays out the strips at its outer edges, batches
// lines by colour and answers its small overridable queries. Most checks run from tables whose
// names are printed on failure, so a new case is one more row. The tests that need a grid build
// their own TTestGrid, and its counter and hooks show what the grid was told. One test paints on a
// shown form and reads the pixels back, because the drawing order can only be seen where lines
// cross.
TEST(GridLineColors, DefaultsResolveToDarkAndBright) {
    TTestGrid g;
    TGridLineColorsLx* c = g.GridLineColors();
    // The stored colour stays clDefault, and only the Get form turns it into a real one. Code that
    // draws has to use the Get form.
    EXPECT_EQ(c->DarkColor(), clDefault);
    EXPECT_EQ(c->GetDarkColor(), clGray);
    EXPECT_EQ(c->GetBrightColor(), clSilver);
    // The getters are reached through member pointers, so one loop covers them all. With nothing
    // set, the fixed lines and the frozen and contra borders fall back to the dark colour, while
    // the data lines and the lines inside the frozen and contra areas fall back to the bright one.
    struct { const char* name; TColor (TGridLineColorsLx::*get)(); TColor expected; } cases[] = {
        {"fixed vert", &TGridLineColorsLx::GetFixedVertColor, clGray},
        {"fixed horz", &TGridLineColorsLx::GetFixedHorzColor, clGray},
        {"data vert", &TGridLineColorsLx::GetDataVertColor, clSilver},
        {"data horz", &TGridLineColorsLx::GetDataHorzColor, clSilver},
        {"frozen column border", &TGridLineColorsLx::GetVertAreaFrozenBorderColor, clGray},
        {"frozen row border", &TGridLineColorsLx::GetHorzAreaFrozenBorderColor, clGray},
        {"frozen columns vert", &TGridLineColorsLx::GetVertAreaFrozenVertColor, clSilver},
        {"frozen columns horz", &TGridLineColorsLx::GetVertAreaFrozenHorzColor, clSilver},
        {"frozen rows vert", &TGridLineColorsLx::GetHorzAreaFrozenVertColor, clSilver},
        {"frozen rows horz", &TGridLineColorsLx::GetHorzAreaFrozenHorzColor, clSilver},
        {"contra column border", &TGridLineColorsLx::GetVertAreaContraBorderColor, clGray},
        {"contra row border", &TGridLineColorsLx::GetHorzAreaContraBorderColor, clGray},
        {"contra columns vert", &TGridLineColorsLx::GetVertAreaContraVertColor, clSilver},
        {"contra columns horz", &TGridLineColorsLx::GetVertAreaContraHorzColor, clSilver},
        {"contra rows vert", &TGridLineColorsLx::GetHorzAreaContraVertColor, clSilver},
        {"contra rows horz", &TGridLineColorsLx::GetHorzAreaContraHorzColor, clSilver},
    };
    for (auto& k : cases) EXPECT_EQ((c->*k.get)(), k.expected) << k.name;

    // A line colour that was never set is looked up at each call, so it follows a later change of
    // the dark colour.
    c->SetDarkColor(clNavy);
    EXPECT_EQ(c->GetFixedVertColor(), clNavy);
    // Setting one direction must not leak into the other: the horizontal data lines turn red, the
    // vertical ones still show the bright default.
    c->SetDataHorzColor(clRed);
    EXPECT_EQ(c->GetDataHorzColor(), clRed);
    EXPECT_EQ(c->GetDataVertColor(), clSilver);
    // Silver lines would vanish on a silver grid, so the bright default gives way to clGray when
    // the grid itself is clSilver. The data lines follow, since they resolve through the bright
    // colour. A bright colour that is set explicitly is returned as it is.
    g.SetColor(clSilver);
    EXPECT_EQ(c->GetBrightColor(), clGray);
    EXPECT_EQ(c->GetDataVertColor(), clGray);
    c->SetBrightColor(clWhite);
    EXPECT_EQ(c->GetBrightColor(), clWhite);
}

TEST(GridLineColors, CellAndBorderColoursByArea) {
    TTestGrid g;
    g.SetRowCount(10);
    // Frozen columns are the last ones of the fixed block: with two fixed and one frozen, column 0
    // is plainly fixed and column 1 is frozen.
    g.SetFixedCols(2);
    g.SetFrozenColCount(1);
    // The contra lines come after the normal ones. The five default columns are 0 to 4, so the
    // contra column is 5, and with ten rows the contra row is 10.
    g.SetContraColCount(1);
    g.SetContraRowCount(1);
    TGridLineColorsLx* c = g.GridLineColors();
    // Each of these five gets a colour of its own, so a result tells which property the lookup
    // used. Properties left alone can only show up as gray or silver.
    c->SetVertAreaFrozenBorderColor(clBlue);
    c->SetVertAreaContraVertColor(clLime);
    c->SetHorzAreaContraHorzColor(clFuchsia);
    c->SetVertAreaContraBorderColor(clMaroon);
    c->SetHorzAreaContraBorderColor(clOlive);
    // The colours are read while the table is being built, so every setter has to run before it.
    // At (5, 10) the contra row and the contra column meet, and the result is the lime of the row,
    // not the fuchsia of the column.
    struct { const char* name; TColor got; TColor expected; } cases[] = {
        {"fixed, not frozen", c->GetCellColor(0, 5), clGray},
        {"frozen column", c->GetCellColor(1, 5), clSilver},
        {"data", c->GetCellColor(3, 5), clSilver},
        {"contra row", c->GetCellColor(3, 10), clLime},
        {"contra column", c->GetCellColor(5, 3), clFuchsia},
        {"both contra", c->GetCellColor(5, 10), clLime},
        {"fixed row", c->GetCellColor(3, 0), clGray},
        {"right border of the last fixed column", c->GetRightBorderCellColor(1, 5), clBlue},
        {"right border elsewhere", c->GetRightBorderCellColor(0, 5), clSilver},
        {"left border of the first contra column", c->GetLeftBorderCellColor(5, 3), clMaroon},
        {"left border elsewhere", c->GetLeftBorderCellColor(4, 3), clSilver},
        {"top border of the first contra row", c->GetTopBorderCellColor(3, 10), clOlive},
        {"top border elsewhere", c->GetTopBorderCellColor(3, 9), clSilver},
        {"down border without frozen rows", c->GetDownBorderCellColor(3, 0), clSilver},
    };
    for (auto& k : cases) EXPECT_EQ(k.got, k.expected) << k.name;
    // Row 1 is now the frozen row and the last fixed one, so its lower edge gets the frozen border
    // colour. Row 0 lies above that edge and keeps the ordinary silver. Before this change there
    // were no frozen rows, and the same call for row 0 gave silver too.
    g.SetFixedRows(2);
    g.FrozenRows() = 1;
    EXPECT_EQ(c->GetDownBorderCellColor(3, 1), clGray);
    EXPECT_EQ(c->GetDownBorderCellColor(3, 0), clSilver);
}

TEST(GridOutBoundary, StripRectangles) {
    // The four priorities say which strip owns each corner, and has is the expected return value.
    // The rect counts only when has is true.
    struct TCase {
        const char* name;
        TCornerDrawPriorityLx lt, rt, lb, rb;
        TGridCellBorderTypeLx side;
        bool has;
        TRect rect;
    };
    const auto H = crpHorizontalDataPriorityLx, V = crpVerticalDataPriorityLx;
    // The grid is 200 by 100 with a left indent of 10 and a top indent of 20. If the left-top
    // corner is horizontal, the top strip spans 0 to 200 and the left strip starts below it at y =
    // 20. If it is vertical, the left strip starts at y = 0 and the top strip begins beside it at
    // x = 10.
    const TCase cases[] = {
        {"top, corners horizontal", H, H, H, H, cbtTopLx, true, {0, 0, 200, 20}},
        {"left, corners horizontal", H, H, H, H, cbtLeftLx, true, {0, 20, 10, 100}},
        {"right without width", H, H, H, H, cbtRightLx, false, {}},
        {"bottom without width", H, H, H, H, cbtBottomLx, false, {}},
        {"top, left-top vertical", V, H, H, H, cbtTopLx, true, {10, 0, 200, 20}},
        {"left, left-top vertical", V, H, H, H, cbtLeftLx, true, {0, 0, 10, 100}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestGrid g;
        g.SetBounds(0, 0, 200, 100);
        TGridOutBoundaryDataLx* d = g.OutBoundaryData();
        d->SetLeftIndent(10);
        d->SetTopIndent(20);
        d->SetLeftTopDrawPriority(c.lt);
        d->SetRightTopDrawPriority(c.rt);
        d->SetLeftBottomDrawPriority(c.lb);
        d->SetRightBottomDrawPriority(c.rb);
        // An impossible rectangle goes in, so a side without an indent is seen both to return
        // false and to leave the caller's rectangle untouched.
        TRect r(-1, -1, -1, -1);
        EXPECT_EQ(d->GetOutBoundaryRect(r, c.side), c.has);
        EXPECT_EQ(r, c.has ? c.rect : TRect(-1, -1, -1, -1));
    }
    TTestGrid g;
    g.SetBounds(0, 0, 200, 100);
    TGridOutBoundaryDataLx* d = g.OutBoundaryData();
    // Now the far sides: the right strip starts at 200 - 5 = 195 and the bottom strip at 100 - 8 =
    // 92. Both right corners are vertical, so the right strip runs the full height despite the top
    // indent, and the bottom strip stops at 195.
    d->SetRightIndent(5);
    d->SetBottomIndent(8);
    d->SetTopIndent(20);
    d->SetRightTopDrawPriority(crpVerticalDataPriorityLx);
    d->SetRightBottomDrawPriority(crpVerticalDataPriorityLx);
    TRect r;
    ASSERT_TRUE(d->GetOutBoundaryRect(r, cbtRightLx));
    EXPECT_EQ(r, TRect(195, 0, 200, 100));
    ASSERT_TRUE(d->GetOutBoundaryRect(r, cbtBottomLx));
    EXPECT_EQ(r, TRect(0, 92, 195, 100));
}

TEST(GridOutBoundary, ChangesTellTheGrid) {
    TTestGrid g;
    TGridOutBoundaryDataLx* d = g.OutBoundaryData();
    d->SetTopIndent(12);
    EXPECT_EQ(g.OutBoundaryChanges, 1);
    d->SetTopIndent(12);  // same value: nothing
    EXPECT_EQ(g.OutBoundaryChanges, 1);
    d->SetLeftBottomDrawPriority(crpVerticalDataPriorityLx);  // stored only
    EXPECT_EQ(g.OutBoundaryChanges, 1);
    EXPECT_EQ(d->LeftBottomDrawPriority(), crpVerticalDataPriorityLx);
    // Six more real changes, three indents and three corners, tell the grid once each, which takes
    // the counter from 1 to 7.
    d->SetLeftIndent(3);
    d->SetRightIndent(3);
    d->SetBottomIndent(3);
    d->SetLeftTopDrawPriority(crpVerticalDataPriorityLx);
    d->SetRightTopDrawPriority(crpVerticalDataPriorityLx);
    d->SetRightBottomDrawPriority(crpVerticalDataPriorityLx);
    EXPECT_EQ(g.OutBoundaryChanges, 7);
}

TEST(GridLinesCache, GroupsByColourInOrderOfAppearance) {
    TGridLinesCacheLx cache;
    // AddLine hands back the group of its colour and creates that group on first use. The second
    // red line therefore returns the same pointer, and the cache holds two groups for three lines.
    TGridLinesLx* a = cache.AddLine(clRed, 0, 0, 10, 0);
    TGridLinesLx* b = cache.AddLine(clBlue, 1, 1, 1, 9);
    EXPECT_EQ(cache.AddLine(clRed, 0, 5, 10, 5), a);
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Get(0), a);
    EXPECT_EQ(cache.Get(1), b);
    // Every line adds its start and its end to the group, so two red lines make four points and
    // index 2 is the start of the second line.
    EXPECT_EQ(a->Points.size(), 4u);
    EXPECT_EQ(b->Points.size(), 2u);
    EXPECT_EQ(a->Points[2], TPoint(0, 5));
    EXPECT_EQ(cache.GetGridLines(clBlue), b);
    EXPECT_THROW(cache.Get(2), EListError);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

TEST(GridLinesCache, DrawsEachColourOnceInListOrder) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 120, 80);
    auto* g = new TTestGrid(&form);
    g->SetParent(&form);
    // No frame and no bars: widget pixels are client pixels.
    g->SetBorderStyle(bsNone);
    g->SetScrollBars(ssNone);
    g->SetBounds(0, 0, 100, 60);
    // The cache is filled afresh on each paint, so a repaint, such as the one grab() causes, draws
    // the same lines again instead of piling them up.
    g->OnPaintHook = [g] {
        TCanvas* c = g->Canvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, g->ClientWidth(), g->ClientHeight()));
        TGridLinesCacheLx cache;
        cache.AddLine(clRed, 10, 20, 60, 20);
        cache.AddLine(clBlue, 30, 5, 30, 40);
        // Added after the blue line, drawn before it with its colour group.
        cache.AddLine(clRed, 30, 5, 30, 40);
        cache.Draw(g, c);
    };
    form.Show();
    TestHooks::ProcessEvents();
    const QImage img = g->Handle()->grab().toImage();
    // TColor keeps red in the lowest byte and blue in the third, the reverse of QRgb, so the
    // channels are put together again. Pure blue becomes 255 << 16.
    auto colorAt = [&](int x, int y) {
        QRgb p = img.pixel(x, y);
        return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    };
    EXPECT_EQ(colorAt(15, 20), clRed);
    // The second red line and the blue line cover the same pixels. Blue shows because the whole
    // red group is drawn first, although that red line was added last.
    EXPECT_EQ(colorAt(30, 10), clBlue);
    EXPECT_EQ(colorAt(30, 20), clBlue);
    EXPECT_EQ(colorAt(30, 40), clWhite);  // the end pixel is left out
    EXPECT_EQ(colorAt(60, 20), clWhite);
    TestHooks::SaveWindowPicture(g, SnapshotFolder(), "grid_lines_cache");
}

TEST(GridContract, SmallDefaults) {
    TTestGrid g;
    // Left and right borders are drawn if vertical lines are on, top and bottom borders if
    // horizontal lines are on. In these cases extent is true when the lines of the crossing
    // direction are on: the top border with only vertical lines is not drawn but has extent set.
    struct { const char* name; TGridOptions options; TGridCellBorderTypeLx side; bool draw, extent; } cases[] = {
        {"left with vertical lines", TGridOptions{goVertLine}, cbtLeftLx, true, false},
        {"right with both", TGridOptions{goVertLine, goHorzLine}, cbtRightLx, true, true},
        {"top with vertical lines", TGridOptions{goVertLine}, cbtTopLx, false, true},
        {"bottom with horizontal lines", TGridOptions{goHorzLine}, cbtBottomLx, true, false},
    };
    for (auto& c : cases) {
        g.SetOptions(c.options);
        // Both flags go in with the opposite of the expected value, so an implementation that
        // leaves them alone fails. The colour has to come back unchanged.
        bool draw = !c.draw, extent = !c.extent;
        TColor color = clAqua;
        g.QueryCellBorder(1, 1, c.side, draw, color, extent);
        EXPECT_EQ(draw, c.draw) << c.name;
        EXPECT_EQ(extent, c.extent) << c.name;
        EXPECT_EQ(color, clAqua) << c.name;
    }

    // The target is passed by reference and may be corrected. Dragging column 1 to 3 first gives
    // 2, because taking the column out moves everything behind it one place left. With
    // MovePosRightSite on, 3 stays 3. A move to the left needs no correction in either direction
    // of counting.
    int from = 1, to = 3;
    EXPECT_TRUE(g.ConfirmColumnDrop(from, to, TPoint()));
    EXPECT_EQ(to, 2);
    g.MovePosRightSite() = true;
    // The call before this one lowered the variable to 2, so it has to be set again.
    to = 3;
    g.ConfirmColumnDrop(from, to, TPoint());
    EXPECT_EQ(to, 3);
    from = 3;
    to = 1;
    g.MovePosRightSite() = false;
    g.ConfirmColumnDrop(from, to, TPoint());
    EXPECT_EQ(to, 1);

    TWMMouse m;
    m.Msg = WM_LBUTTONUP;
    m.LParam = MakeLParam(Word(5), Word(5));
    EXPECT_TRUE(g.IsCellClickMessage(m));
    // The low word holds x. Word(-1) is 0xFFFF, which is -1 as a signed 16-bit value, a point left
    // of the client area and so not a click on a cell.
    m.LParam = MakeLParam(Word(-1), Word(5));
    EXPECT_FALSE(g.IsCellClickMessage(m));

    // Starts outside the grid, so a handler that is not called cannot pass for a click on a real
    // cell.
    TGridCoord clicked(-1, -1);
    g.OnCellMouseClick = [&](TCustomGridLx*, TGridCoord cell, TMouseButton, TShiftState, int, int) { clicked = cell; };
    g.DispatchCellMouseClick(TGridCoord(2, 3), mbLeft, TShiftState(), 4, 4);
    EXPECT_EQ(clicked, TGridCoord(2, 3));

    // Selecting whole rows switches horizontal scrolling to pixels and leaves vertical scrolling
    // alone.
    EXPECT_FALSE(g.IsHorzPixelScroll());
    g.SetOptions(TGridOptions{goRowSelect});
    EXPECT_TRUE(g.IsHorzPixelScroll());
    EXPECT_FALSE(g.IsVertPixelScroll());
    EXPECT_TRUE(g.IsEditModifyAllowed());
    EXPECT_EQ(g.GetEditorMaxLength(), 0);
    EXPECT_TRUE(g.GetCellEditText(1, 1).isEmpty());
    EXPECT_FALSE(g.IsAlternateDrawStyle());
    // Locks are counted: after two locks, one unlock still leaves painting locked. The last of the
    // three unlocks is surplus and must leave the grid unlocked.
    g.LockPainting();
    g.LockPainting();
    g.UnlockPainting();
    EXPECT_TRUE(g.IsPaintingLocked());
    g.UnlockPainting();
    g.UnlockPainting();
    EXPECT_FALSE(g.IsPaintingLocked());
}
