// Axis layouts, hit testing, cell rectangles and the largest top-left cell
// of the base grid, at exact pixel values.

#include "GridTestGrid.h"

#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

namespace {

struct TAxisExpect {
    // Filled by position in the tables below, so a field added or moved here shifts every row. All
    // are pixels along the axis except LastFull, which is a cell index, and Elw, the line width in
    // effect.
    int Elw, Fixed, Frozen, Contra, DataEnd, GridBoundary, LastFull, FullVis, OuterEnd, GridExtent, FirstStart;
};

void ExpectAxis(const TGridAxisLayoutLx& a, const TAxisExpect& e, const char* what) {
    // Adds the axis name to each failure message; together with the trace of the calling loop it
    // names both case and axis.
    SCOPED_TRACE(what);
    EXPECT_EQ(a.EffectiveLineWidth, e.Elw);
    EXPECT_EQ(a.FixedBoundary, e.Fixed);
    EXPECT_EQ(a.FrozenBoundary, e.Frozen);
    EXPECT_EQ(a.ContraBoundary, e.Contra);
    EXPECT_EQ(a.DataEnd, e.DataEnd);
    EXPECT_EQ(a.GridBoundary, e.GridBoundary);
    EXPECT_EQ(a.LastFullVisibleCell, e.LastFull);
    EXPECT_EQ(a.FullVisBoundary, e.FullVis);
    EXPECT_EQ(a.OuterEnd, e.OuterEnd);
    EXPECT_EQ(a.GridExtent, e.GridExtent);
    EXPECT_EQ(a.FirstCellStart, e.FirstStart);
}

}  // namespace

TEST(GridBase, NewGridHasItsDefaults) {
    // The grid has no parent and no window here, so the values come from the constructor alone.
    TTestGrid g;
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.Width(), 320);
    EXPECT_EQ(g.Height(), 120);
    EXPECT_EQ(g.Current(), TGridCoord(1, 1));
    EXPECT_EQ(g.Anchor(), TGridCoord(1, 1));
    EXPECT_EQ(g.TopLeft(), TGridCoord(1, 1));
    EXPECT_TRUE(g.ColWidthsList().empty());
    EXPECT_TRUE(g.RowHeightsList().empty());
    EXPECT_TRUE(g.TabStopsList().empty());
    EXPECT_EQ(g.Options(), (TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect}));
    EXPECT_EQ(g.Color(), clWindow);
    EXPECT_EQ(g.FixedColor(), clBtnFace);
    EXPECT_TRUE(g.TabStop());
    EXPECT_EQ(g.BorderStyle(), bsSingle);
    EXPECT_EQ(g.ScrollBars(), ssBoth);
    EXPECT_EQ(g.FixedLineColor(), clBlack);
    EXPECT_TRUE(g.ControlStyle().Contains(csCaptureMouse));
    EXPECT_TRUE(g.ControlStyle().Contains(csOpaque));
    EXPECT_TRUE(g.ControlStyle().Contains(csDoubleClicks));
    EXPECT_TRUE(g.ControlStyle().Contains(csNeedsBorderPaint));
    EXPECT_NE(g.GridLineColors(), nullptr);
    EXPECT_EQ(g.InplaceEditor(), nullptr);
    EXPECT_FALSE(g.EditorMode());
    // The step is a twentieth of the data area: 320 - 65 = 255 across and 120 - 25 = 95 down.
    // Integer division makes these 12 and 4.
    EXPECT_EQ(g.HorzScrollLineStep(), 255 / 20);
    EXPECT_EQ(g.VertScrollLineStep(), 95 / 20);
}

TEST(GridBase, FlatSwitchesTheFixedLineColour) {
    TTestGrid g;
    g.SetFlat(true);
    EXPECT_EQ(g.FixedLineColor(), clGray);
    g.SetFlat(false);
    EXPECT_EQ(g.FixedLineColor(), clBlack);
}

TEST(GridLayout, AxisLayoutsOfTypicalGrids) {
    struct TCase {
        const char* name;
        // Runs on a fresh grid of 5 by 5 cells, 64 by 24 pixels each, before the layout is
        // calculated.
        std::function<void(TTestGrid&)> setup;
        TAxisExpect horz, vert;
    };
    const TCase cases[] = {
        {"defaults", [](TTestGrid&) {},
         {1, 65, 65, 320, 320, 320, 3, 260, 320, 320, 65}, {1, 25, 25, 120, 120, 120, 3, 100, 120, 120, 25}},
        {"no lines",
         [](TTestGrid& g) { g.SetOptions(TGridOptions{goRangeSelect}); },
         {0, 64, 64, 320, 320, 320, 4, 320, 320, 320, 64}, {0, 24, 24, 120, 120, 120, 4, 120, 120, 120, 24}},
        {"contra lines",
         [](TTestGrid& g) {
             // A contra column sits at the far edge with one more line in front of it: 320 - 65 -
             // 1 = 254. The data must end there, so column 3, ending at 260, is no longer full.
             // For the rows it is 120 - 25 - 1 = 94.
             g.SetContraColCount(1);
             g.SetContraRowCount(1);
         },
         {1, 65, 65, 254, 254, 254, 2, 195, 320, 320, 65}, {1, 25, 25, 94, 94, 94, 2, 75, 120, 120, 25}},
        {"indents",
         [](TTestGrid& g) {
             // The near indent shifts all cells: the fixed column ends at 10 + 65 = 75 and column
             // 3 at 270. The far indent moves only the outer end, to 320 - 6 = 314, while the data
             // still runs to 320.
             g.OutBoundaryData()->SetLeftIndent(10);
             g.OutBoundaryData()->SetRightIndent(6);
             g.OutBoundaryData()->SetTopIndent(20);
         },
         {1, 75, 75, 320, 320, 320, 3, 270, 314, 320, 75}, {1, 45, 45, 120, 120, 120, 3, 120, 120, 120, 45}},
        {"frozen",
         [](TTestGrid& g) {
             // Frozen cells are counted within the fixed ones, at their inner end. Of three fixed
             // columns one is frozen, so the frozen part starts at 2 * 65 = 130 and the fixed part
             // ends at 195. With two of three rows frozen it is 25 and 75.
             g.SetFixedCols(3);
             g.SetFrozenColCount(1);
             g.SetRowCount(8);
             g.SetFixedRows(3);
             g.FrozenRows() = 2;
         },
         {1, 195, 130, 320, 320, 320, 3, 260, 320, 320, 195}, {1, 75, 25, 120, 120, 120, 3, 100, 120, 120, 75}},
        {"pixel offset",
         [](TTestGrid& g) { g.DataOffset() = TSize(10, 5); },
         {1, 65, 65, 320, 320, 315, 4, 315, 320, 315, 55}, {1, 25, 25, 120, 120, 120, 4, 120, 120, 120, 20}},
        {"line width 2",
         [](TTestGrid& g) { g.LineWidth() = 2; },
         {2, 66, 66, 320, 320, 320, 3, 264, 320, 320, 66}, {2, 26, 26, 120, 120, 120, 3, 104, 120, 120, 26}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestGrid g;
        c.setup(g);
        TGridLayoutLx l;
        // The size is passed in, so the expected numbers depend on no window, border or scroll
        // bar.
        g.CalcAxisLayoutFor(l, 320, 120);
        ExpectAxis(l.Horz, c.horz, "columns");
        ExpectAxis(l.Vert, c.vert, "rows");
    }
}

TEST(GridLayout, LayoutWithoutWindowUsesTheControlSize) {
    TTestGrid g;
    // A size other than the default, so that the layout must have taken it from the control.
    g.SetBounds(0, 0, 200, 90);
    TGridLayoutLx l;
    g.CalcAxisLayout(l);
    EXPECT_EQ(l.Horz.Extent, 200);
    EXPECT_EQ(l.Vert.Extent, 90);
    EXPECT_EQ(l.Horz.TotalCellCount, 5);
    EXPECT_EQ(l.Horz.GetExtent(2), 64);
    g.SetContraColCount(2);
    g.CalcAxisLayout(l);
    // Contra columns are counted on top of the 5 normal ones and follow them in the numbering, as
    // columns 5 and 6.
    EXPECT_EQ(l.Horz.TotalCellCount, 7);
    EXPECT_EQ(l.Horz.ContraCellCount, 2);
    // Two columns with their lines, and the extra line before them: 200 - 130 - 1 = 69.
    EXPECT_EQ(l.Horz.ContraBoundary, 200 - 2 * 65 - 1);
}

TEST(GridLayout, HitTestingAtExactPixels) {
    struct TCase {
        const char* name;
        std::function<void(TTestGrid&)> setup;
        int x, y;
        TGridCoord cell;
    };
    // A grid line belongs to the cell before it, so column 0 covers 0 to 64 and column 1 starts at
    // 65. Without lines column 1 starts at 64.
    auto none = [](TTestGrid&) {};
    auto noLines = [](TTestGrid& g) { g.SetOptions(TGridOptions{goRangeSelect}); };
    auto indents = [](TTestGrid& g) { g.OutBoundaryData()->SetLeftIndent(10); };
    // The contra column is drawn up to the outer edge, over the indent, so 316 hits column 5
    // although the indent takes the last 6 pixels.
    auto contra = [](TTestGrid& g) {
        g.SetContraColCount(1);
        g.OutBoundaryData()->SetRightIndent(6);
    };
    // Four columns end at 4 * 65 = 260, so 300 lies beyond them; the row is still found, which
    // gives (-1, 1).
    auto fourColsFar = [](TTestGrid& g) {
        g.SetColCount(4);
        g.OutBoundaryData()->SetRightIndent(30);
    };
    // Columns run from the right edge here: column 1 covers 191 to 255, so 250 hits it and 315
    // hits the fixed column.
    auto rtl = [](TTestGrid& g) { g.MakeRightToLeft(); };
    const TCase cases[] = {
        {"first pixel", none, 0, 0, {0, 0}},
        {"last pixel of fixed cell", none, 63, 23, {0, 0}},
        {"line after fixed column", none, 64, 24, {0, 0}},
        {"first data pixel", none, 65, 25, {1, 1}},
        {"line of column 1", none, 129, 49, {1, 1}},
        {"column 2 start", none, 130, 50, {2, 2}},
        {"partly visible column", none, 319, 119, {4, 4}},
        {"no lines: right edge belongs to next", noLines, 64, 24, {1, 1}},
        {"no lines: last pixel", noLines, 63, 23, {0, 0}},
        {"near indent", indents, 5, 10, {-1, 0}},
        {"after near indent", indents, 10, 10, {0, 0}},
        {"first data after indent", indents, 75, 30, {1, 1}},
        {"at contra boundary", contra, 254, 30, {3, 1}},
        {"contra column", contra, 255, 30, {5, 1}},
        {"far indent under contra column", contra, 316, 30, {5, 1}},
        {"far indent, no line there", fourColsFar, 300, 30, {-1, 1}},
        {"below the last row", none, 30, 125, {0, -1}},
        {"right-to-left fixed column", rtl, 315, 30, {0, 1}},
        {"right-to-left data column", rtl, 250, 30, {1, 1}},
        {"right-to-left outside", rtl, 330, 30, {-1, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestGrid g;
        // The five rows need 125 pixels, so a height of 130 leaves a strip below the last row in
        // which to test a miss.
        g.SetBounds(0, 0, 320, 130);
        c.setup(g);
        TGridLayoutLx l;
        g.CalcAxisLayoutFor(l, 320, 130);
        EXPECT_EQ(g.PointToCell(c.x, c.y, l), c.cell);
    }
}

TEST(GridLayout, MouseCoordNeedsBothAxes) {
    TTestGrid g;
    EXPECT_EQ(g.MouseCoord(-1, -1), TGridCoord(-1, -1));
    // Column 0 is hit but no row, and the result is a miss on both axes; PointToCell would keep
    // the column, as in (0, -1) above.
    EXPECT_EQ(g.MouseCoord(10, 130), TGridCoord(-1, -1));
    EXPECT_EQ(g.MouseCoord(70, 30), TGridCoord(1, 1));
}

TEST(GridLayout, CellRectangles) {
    struct TCase {
        const char* name;
        std::function<void(TTestGrid&)> setup;
        TGridRect range;
        // With lines the rectangle includes the line after the last cell: columns 1 to 2 then end
        // at 195, without it at 194.
        bool lines;
        TRect rect;
    };
    auto none = [](TTestGrid&) {};
    // Rectangles are cut at the visible end, so column 4 stops at 320 and not at 324. Cells that
    // are reversed, scrolled out or beyond the grid give an empty rectangle at the origin. Right
    // to left mirrors the edges at the width: 320 - 129 = 191 and 320 - 65 = 255.
    const TCase cases[] = {
        {"fixed cell", none, {0, 0, 0, 0}, false, {0, 0, 64, 24}},
        {"first data cell", none, {1, 1, 1, 1}, false, {65, 25, 129, 49}},
        {"partly visible column ends at the data end", none, {4, 1, 4, 1}, false, {260, 25, 320, 49}},
        {"range with lines", none, {1, 1, 2, 2}, true, {65, 25, 195, 75}},
        {"column over all rows", none, {1, 0, 1, 4}, false, {65, 0, 129, 120}},
        {"reversed range is empty", none, {2, 1, 1, 1}, false, {0, 0, 0, 0}},
        {"beyond the visible columns", none, {6, 1, 7, 1}, false, {0, 0, 0, 0}},
        {"scrolled out to the left",
         [](TTestGrid& g) { g.SetLeftCol(3); }, {1, 1, 1, 1}, false, {0, 0, 0, 0}},
        {"first column after scrolling",
         [](TTestGrid& g) { g.SetLeftCol(3); }, {3, 1, 3, 1}, false, {65, 25, 129, 49}},
        {"contra column", [](TTestGrid& g) { g.SetContraColCount(1); }, {5, 1, 5, 1}, false, {255, 25, 319, 49}},
        {"contra row", [](TTestGrid& g) { g.SetContraRowCount(1); }, {1, 5, 1, 5}, true, {65, 95, 130, 120}},
        {"right-to-left", [](TTestGrid& g) { g.MakeRightToLeft(); }, {1, 1, 1, 1}, false, {191, 25, 255, 49}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestGrid g;
        c.setup(g);
        EXPECT_EQ(g.CellRangeToClientRect(c.range, c.lines), c.rect);
    }
    TTestGrid g;
    EXPECT_EQ(g.CellBoundsRect(2, 3), TRect(130, 75, 194, 99));
    EXPECT_EQ(g.CellRangeRect(1, 1, 2, 1), TRect(65, 25, 194, 49));
    EXPECT_EQ(g.CellDisplayRect(2, 3), g.CellBoundsRect(2, 3));
}

TEST(GridLayout, VisibleCountsAndGridExtents) {
    TTestGrid g;
    // Only full data cells count: columns 1 to 3, neither the fixed one nor column 4, which is cut
    // off.
    EXPECT_EQ(g.VisibleColCount(), 3);
    EXPECT_EQ(g.VisibleRowCount(), 3);
    EXPECT_EQ(g.GridWidth(), 320);
    EXPECT_EQ(g.GridHeight(), 120);
    g.SetBounds(0, 0, 400, 200);
    EXPECT_EQ(g.VisibleColCount(), 4);
    // The grid is now narrower than its control, so the width is that of the cells, 5 * 65 = 325,
    // and not 400.
    EXPECT_EQ(g.GridWidth(), 325);
    EXPECT_EQ(g.GridHeight(), 125);
}

TEST(GridLayout, LargestTopLeftCell) {
    struct TCase {
        const char* name;
        // A hiddenCol of -1 hides nothing. The widths are written as the fixed column plus the
        // room left for data.
        int lineWidth, width, target, hiddenCol;
        int maxTopLeft, offset;
    };
    // The target must be wholly visible at the far end. Columns 8 and 9 need 130 pixels: with 130
    // the first one may be 8, with 129 only 9. The offset serves pixel scrolling: 129 lacks one
    // pixel, so the offset is 1; with 131 one pixel of the column before shows, so it is 65 - 1 =
    // 64. A hidden column 9 takes no room, which moves the answer to 7.
    const TCase cases[] = {
        {"two columns fit exactly", 1, 65 + 130, 9, -1, 8, 0},
        {"one pixel more", 1, 65 + 131, 9, -1, 8, 64},
        {"one pixel less", 1, 65 + 129, 9, -1, 9, 1},
        {"no lines: boundary start not counted", 0, 64 + 128, 9, -1, 9, 0},
        {"hidden target", 1, 65 + 131, 9, 9, 7, 64},
        {"fixed target", 1, 300, 0, -1, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestGrid g;
        g.SetColCount(10);
        // Setting the options without the line flags makes each column 64 wide.
        if (c.lineWidth == 0) g.SetOptions(TGridOptions{goRangeSelect});
        if (c.hiddenCol >= 0) g.SetColWidths(c.hiddenCol, 0);
        TGridLayoutLx l;
        g.CalcAxisLayoutFor(l, c.width, 120);
        // Row 1 serves only to complete the coordinate; just the column side of both results is
        // checked.
        EXPECT_EQ(g.CalcMaxTopLeft(TGridCoord(c.target, 1), l).X, c.maxTopLeft);
        EXPECT_EQ(g.CalcMaxTopLeftOffset(TGridCoord(c.target, 1), l).cx, c.offset);
    }
}

TEST(GridLayout, WithAWindowTheClientSizeCounts) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 400, 300);
    auto* g = new TTestGrid(&form);
    g->SetParent(&form);
    g->SetBounds(10, 10, 250, 90);
    form.Show();
    ASSERT_TRUE(g->HandleAllocated());
    TGridLayoutLx l;
    g->CalcAxisLayout(l);
    // Compared with the client size and not with 250 by 90, since the grid keeps its default
    // border and scroll bars here.
    EXPECT_EQ(l.Horz.Extent, g->ClientWidth());
    EXPECT_EQ(l.Vert.Extent, g->ClientHeight());
    EXPECT_EQ(g->MouseCoord(70, 30), TGridCoord(1, 1));
}

TEST(GridLayout, HotTrackingFollowsThePoint) {
    TTestGrid g;
    // Without this flag the test grid refuses every cell and nothing would be tracked.
    g.HotTrackData = true;
    g.UpdateHotTrackCell(70, 30);
    EXPECT_EQ(g.HotTrackCell(), TGridCoord(1, 1));
    // The position counts from the cell's corner: 70 - 65 = 5 and 30 - 25 = 5.
    EXPECT_EQ(g.HotTrackInCellPos(), TPoint(5, 5));
    g.UpdateHotTrackCell(140, 60);
    EXPECT_EQ(g.HotTrackCell(), TGridCoord(2, 2));
    EXPECT_EQ(g.HotTrackInCellPos(), TPoint(10, 10));
    g.UpdateHotTrackCell(10, 10);  // a fixed cell is not tracked
    EXPECT_EQ(g.HotTrackCell(), TGridCoord(-1, -1));
}

TEST(GridLayout, AutoScrollMovesTheAnchorWithinTheData) {
    struct TCase {
        const char* name;
        TGridCoord anchor;
        TGridScrollDirectionsLx dirs;
        TGridCoord expected;
    };
    const TCase cases[] = {
        {"right and down", {2, 2}, {sdRightLx, sdDownLx}, {3, 3}},
        {"left stops at the fixed columns", {1, 2}, {sdLeftLx}, {1, 2}},
        {"up", {2, 2}, {sdUpLx}, {2, 1}},
        {"down stops at the last row", {2, 4}, {sdDownLx}, {2, 4}},
    };
    for (const TCase& c : cases) {
        TTestGrid g;
        g.Anchor() = c.anchor;
        // Only the anchor moves, one cell per direction, and it stays within columns and rows 1 to
        // 4. The current cell must remain at (1, 1).
        g.AutoScrollSelection(c.dirs);
        EXPECT_EQ(g.Anchor(), c.expected) << c.name;
        EXPECT_EQ(g.Current(), TGridCoord(1, 1)) << c.name;
    }
}
