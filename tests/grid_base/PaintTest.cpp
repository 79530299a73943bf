// Painting of the base grid at exact pixels: lines, fixed cells with their
// 3-D frames, the current cell, the focus frame, the empty room after the
// last line, the order of the areas and the clipping of scrolled lines.

#include "GridTestWindow.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

#include <QCursor>

#include <functional>

namespace {

TColor Rgb(TColor c) {
    return TColor(ColorToRGB(c));
}

// The colour expected at a pixel, and what stands there.
struct TPixelCase {
    const char* what;
    int x, y;
    TColor color;
};

// 4 x 4 cells of 30 x 20 with one fixed line each way in 150 x 100:
// columns at 0, 31, 62, 93 (lines at 30, 61, 92, 123), rows at 0, 21, 42,
// 63 (lines at 20, 41, 62, 83); the rest is empty room.
class GridPaint : public TGridWindowTest {
protected:
    void SetUp() override { MakeGrid(150, 100, 4, 4, 30, 20); }
};

}  // namespace

TEST_F(GridPaint, PixelsOfLinesCellsAndFrames) {
    const QImage img = Picture();
    const TPixelCase cases[] = {
        {"corner fill", 15, 10, clBtnFace},
        {"corner frame, top-left light", 0, 10, clBtnHighlight},
        {"corner frame, top edge light", 15, 0, clBtnHighlight},
        {"corner frame, right shadow", 29, 10, clBtnShadow},
        {"corner frame, bottom shadow", 15, 19, clBtnShadow},
        {"fixed vertical line", 30, 10, clGray},
        {"fixed horizontal line under the titles", 75, 20, clGray},
        {"fixed vertical line of the indicator", 30, 50, clGray},
        {"data vertical line", 61, 50, clSilver},
        {"data horizontal line", 75, 41, clSilver},
        {"data cell", 75, 50, clWindow},
        {"current cell, grid not focused: highlighted", 45, 30, clHighlight},
        {"room right of the last column", 140, 50, clWindow},
        {"room under the last row", 75, 95, clWindow},
        {"room under the indicator", 10, 95, clWindow},
    };
    for (auto& c : cases) EXPECT_EQ(At(img, c.x, c.y), Rgb(c.color)) << c.what;
}

TEST_F(GridPaint, FlatFixedCellsKeepOnlyTheLightEdges) {
    Grid->SetFlat(true);
    const QImage img = Picture();
    EXPECT_EQ(At(img, 0, 10), Rgb(clBtnHighlight));
    EXPECT_EQ(At(img, 15, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(At(img, 29, 10), Rgb(clBtnFace));
    EXPECT_EQ(At(img, 15, 19), Rgb(clBtnFace));
}

TEST_F(GridPaint, WithoutVerticalLinesTheFillCoversTheLine) {
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goHorzLine});
    Grid->RecordPaint = true;
    const QImage img = Picture();
    EXPECT_EQ(At(img, 61, 50), Rgb(clWindow));
    EXPECT_EQ(At(img, 75, 41), Rgb(clSilver));
    // Every cell, fixed or data, is one pixel wider: no right border anywhere.
    for (const TPaintedCell& p : Grid->Painted) EXPECT_EQ(p.Rect.Width(), 31) << p.Col << "," << p.Row;
}

TEST_F(GridPaint, FocusedCurrentCellGetsTheAreaColourAndAFocusFrame) {
    Focus();
    ASSERT_TRUE(Grid->HasInputFocus());
    QImage img = Picture();
    EXPECT_EQ(At(img, 45, 30), Rgb(clWindow)) << "focused and selected, goDrawFocusSelected off";
    bool dotted = false;
    for (int x = 31; x < 61; ++x) dotted = dotted || At(img, x, 21) != Rgb(clWindow);
    EXPECT_TRUE(dotted) << "the focus frame runs along the cell's top";
    Grid->SetOptions(Grid->Options() + TGridOptions{goDrawFocusSelected});
    img = Picture();
    EXPECT_EQ(At(img, 45, 30), Rgb(clHighlight));
}

TEST_F(GridPaint, DrawStatesOfCells) {
    Grid->RecordPaint = true;
    Grid->SetOptions(Grid->Options() + TGridOptions{goRangeSelect});
    Grid->Anchor() = TGridCoord(2, 2);
    Picture();
    auto stateOf = [&](int c, int r) {
        for (const TPaintedCell& p : Grid->Painted)
            if (p.Col == c && p.Row == r) return p.State;
        ADD_FAILURE() << "cell " << c << "," << r << " not painted";
        return TGridDrawState();
    };
    EXPECT_EQ(stateOf(0, 0), (TGridDrawState{gdFixed}));
    EXPECT_EQ(stateOf(2, 0), (TGridDrawState{gdFixed}));
    EXPECT_EQ(stateOf(1, 1), (TGridDrawState{gdCurrent, gdSelected}));
    EXPECT_EQ(stateOf(2, 2), (TGridDrawState{gdSelected}));
    EXPECT_EQ(stateOf(3, 3), TGridDrawState());

    // Whole rows: the current row is current from the first selectable column.
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    Grid->Painted.clear();
    Picture();
    EXPECT_TRUE(stateOf(3, 1).Contains(gdCurrent));
    EXPECT_TRUE(stateOf(3, 1).Contains(gdSelected));
    EXPECT_FALSE(stateOf(0, 1).Contains(gdCurrent));
}

TEST_F(GridPaint, RowSelectDrawsOneFocusFrameAroundTheSelection) {
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    Focus();
    const QImage img = Picture();
    // Selected whole row, highlighted; the frame runs around all three cells
    // and not around each one.
    EXPECT_EQ(At(img, 45, 30), Rgb(clHighlight));
    int framed = 0;
    for (int x : {61, 92}) framed += At(img, x, 22) != Rgb(clSilver) ? 0 : 1;
    EXPECT_EQ(framed, 2) << "no frame edges between the cells of the row";
    bool left = false, right = false;
    for (int y = 21; y < 41; ++y) {
        left = left || At(img, 31, y) != Rgb(clHighlight);
        right = right || At(img, 122, y) != Rgb(clHighlight);
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

TEST_F(GridPaint, AreasArePaintedInTheirOrder) {
    Form->SetBounds(100, 100, 240, 190);
    Grid->SetBounds(0, 0, 200, 150);
    Grid->SetColCount(5);
    Grid->SetRowCount(5);
    Grid->SetFixedCols(2);
    Grid->SetFixedRows(2);
    Grid->SetFrozenColCount(1);
    Grid->FrozenRows() = 1;
    for (int i = 0; i < 5; ++i) {
        Grid->SetColWidths(i, 30);
        Grid->SetRowHeights(i, 20);
    }
    Grid->RecordPaint = true;
    Picture();
    std::vector<TGridCoord> order;
    for (const TPaintedCell& p : Grid->Painted) order.push_back(TGridCoord(p.Col, p.Row));
    std::vector<TGridCoord> expected = {
        {0, 0}, {1, 0},          // fixed and frozen columns x fixed rows
        {0, 1},                  // fixed columns x frozen rows
        {1, 1},                  // frozen x frozen
        {2, 0}, {3, 0}, {4, 0},  // titles
        {2, 1}, {3, 1}, {4, 1},  // frozen rows
        {0, 2}, {0, 3}, {0, 4},  // indicator
        {1, 2}, {1, 3}, {1, 4},  // frozen columns
    };
    for (int r = 2; r < 5; ++r)
        for (int c = 2; c < 5; ++c) expected.push_back({c, r});
    ASSERT_EQ(order.size(), expected.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], expected[i]) << "call " << i << ": " << order[i].X << "," << order[i].Y;
    // Frozen cells look like data; the others of the fixed part like fixed.
    EXPECT_FALSE(Grid->Painted[3].State.Contains(gdFixed));
    EXPECT_TRUE(Grid->Painted[2].State.Contains(gdFixed));
}

TEST_F(GridPaint, ContraLinesArePaintedAfterTheMainPart) {
    Grid->SetContraColCount(1);
    Grid->SetColWidths(4, 20);
    Grid->RecordPaint = true;
    const QImage img = Picture();
    ASSERT_FALSE(Grid->Painted.empty());
    // The contra column sits at the far edge: its left line at 150 - 20 - 1
    // - 1 = 128, the cell from 129.
    std::vector<int> contraRows;
    size_t firstContra = Grid->Painted.size();
    for (size_t i = 0; i < Grid->Painted.size(); ++i)
        if (Grid->Painted[i].Col == 4) {
            firstContra = std::min(firstContra, i);
            contraRows.push_back(Grid->Painted[i].Row);
            EXPECT_EQ(Grid->Painted[i].Rect.Left, 129);
            EXPECT_FALSE(Grid->Painted[i].State.Contains(gdSelected));
        }
    EXPECT_EQ(contraRows, (std::vector<int>{0, 1, 2, 3}));
    for (size_t i = firstContra; i < Grid->Painted.size(); ++i) EXPECT_EQ(Grid->Painted[i].Col, 4);
    EXPECT_EQ(At(img, 126, 10), Rgb(clWindow)) << "room between the data and the contra column";
    EXPECT_EQ(At(img, 128, 10), Rgb(clGray)) << "the separator left of the contra column";
    EXPECT_EQ(At(img, 140, 50), Rgb(clWindow));
}

TEST_F(GridPaint, PixelOffsetNeverPaintsOverTheFixedColumns) {
    Grid->SetColCount(10);
    for (int i = 0; i < 10; ++i) Grid->SetColWidths(i, 30);
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    Grid->ScrollDataPixels(10, 0);
    ASSERT_EQ(Grid->LeftColOffset(), 10);
    const QImage img = Picture();
    EXPECT_EQ(At(img, 25, 30), Rgb(clBtnFace)) << "the first scrolled column starts under the indicator";
    EXPECT_EQ(At(img, 30, 30), Rgb(clGray));
    EXPECT_EQ(At(img, 45, 30), Rgb(clHighlight));
    EXPECT_EQ(At(img, 51, 30), Rgb(clSilver)) << "its right line moved 10 pixels to the left";
}

TEST_F(GridPaint, ALockedGridPaintsNothing) {
    Picture();
    const int before = Grid->PaintCalls;
    ASSERT_GT(before, 0);
    Grid->LockPainting();
    Picture();
    EXPECT_EQ(Grid->PaintCalls, before);
    Grid->UnlockPainting();
    Picture();
    EXPECT_GT(Grid->PaintCalls, before);
}

TEST_F(GridPaint, ExtendedVerticalLinesFadeOutBelowTheLastRow) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goExtendVertLines});
    const QImage img = Picture();
    // Starting at the grid's end (84) in the line colour, towards the
    // window colour at the bottom.
    EXPECT_EQ(At(img, 30, 84), Rgb(clGray));
    EXPECT_EQ(At(img, 61, 84), Rgb(clSilver));
    EXPECT_NE(At(img, 61, 84), At(img, 61, 99));
    EXPECT_EQ(At(img, 45, 90), Rgb(clWindow));
}

TEST_F(GridPaint, PictureOfAPaintedGrid) {
    Form->SetBounds(100, 100, 360, 200);
    Grid->SetBounds(0, 0, 320, 160);
    Grid->SetColCount(8);
    Grid->SetRowCount(8);
    Grid->SetFixedCols(2);
    Grid->SetFrozenColCount(1);
    Grid->SetContraRowCount(1);
    for (int i = 0; i < 8; ++i) Grid->SetColWidths(i, 48);
    Grid->SetColWidths(0, 14);
    Grid->SetOptions(Grid->Options() + TGridOptions{goExtendVertLines, goRangeSelect});
    Grid->Anchor() = TGridCoord(3, 3);
    Grid->CellPainter = [](TCanvas* c, int col, int row, const TRect& r, TGridDrawState) {
        c->Brush()->SetStyle(bsClear);
        c->TextOut(r.Left + 3, r.Top + 3, QString("%1:%2").arg(col).arg(row));
    };
    Focus();
    const QImage img = Picture();
    EXPECT_EQ(At(img, 7, 2), Rgb(clBtnFace));
    Snapshot("grid_base_painted");
}

TEST_F(GridPaint, TheHotCellIsPaintedHot) {
    Grid->HotTrackData = true;
    Grid->RecordPaint = true;
    TestHooks::MouseMove(Grid, TPoint(75, 50));
    EXPECT_EQ(Grid->HotTrackCell(), TGridCoord(2, 2));
    Picture();
    for (const TPaintedCell& p : Grid->Painted)
        EXPECT_EQ(p.State.Contains(gdHotTrack), p.Col == 2 && p.Row == 2) << p.Col << "," << p.Row;
    // Scrolling refreshes it from the mouse position: the mouse is elsewhere.
    QCursor::setPos(Grid->ClientToScreen(TPoint(5, 95)).X, Grid->ClientToScreen(TPoint(5, 95)).Y);
    Grid->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(Grid->HotTrackCell(), TGridCoord(-1, -1));
}

TEST_F(GridPaint, ARightToLeftGridIsPaintedMirrored) {
    Grid->MakeRightToLeft();
    ASSERT_TRUE(Grid->UseRightToLeftAlignment());
    const QImage img = Picture();
    // The fixed column stands at the right edge, the data columns to its left.
    const TPixelCase cases[] = {
        {"corner fill at the right", 150 - 15, 10, clBtnFace},
        {"indicator column at the right", 150 - 15, 50, clBtnFace},
        {"data cell left of it", 150 - 75, 50, clWindow},
        {"current cell in the first data column", 150 - 45, 30, clHighlight},
        {"room at the left", 10, 50, clWindow},
        {"titles row over the data", 150 - 75, 10, clBtnFace},
    };
    for (auto& c : cases) EXPECT_EQ(At(img, c.x, c.y), Rgb(c.color)) << c.what;
    // The cells are painted where the layout puts them: hit tests agree.
    EXPECT_EQ(Grid->MouseCoord(150 - 45, 30), TGridCoord(1, 1));
    Snapshot("grid_base_right_to_left");
}

// What a person sees of a grid read from right to left is the picture of
// the same grid read from left to right, mirrored pixel for pixel: every
// line, fill and frame of every area, with nothing of the window behind it
// showing through (the form is red to show any pixel the grid leaves).
TEST_F(GridPaint, ARightToLeftGridIsTheMirrorOfItsLeftToRightPicture) {
    struct TCase {
        const char* What;
        std::function<void(TTestGrid*)> Set;
    };
    const TCase cases[] = {
        {"plain", [](TTestGrid*) {}},
        {"frozen column and fading lines",
         [](TTestGrid* g) {
             g->SetFixedCols(2);
             g->SetFrozenColCount(1);
             g->SetOptions(g->Options() + TGridOptions{goExtendVertLines});
         }},
        {"contra column and row",
         [](TTestGrid* g) {
             g->SetContraColCount(1);
             g->SetContraRowCount(1);
             g->SetColWidths(4, 20);
             g->SetRowHeights(4, 12);
             g->SetOptions(g->Options() + TGridOptions{goExtendVertLines});
         }},
        {"out-boundary strips",
         [](TTestGrid* g) {
             TGridOutBoundaryDataLx* d = g->OutBoundaryData();
             d->SetLeftIndent(7);
             d->SetTopIndent(5);
             d->SetRightIndent(3);
             d->SetBottomIndent(4);
             d->SetLeftTopDrawPriority(crpVerticalDataPriorityLx);
         }},
        {"scrolled by pixels",
         [](TTestGrid* g) {
             g->SetColCount(10);
             for (int i = 0; i < 10; ++i) g->SetColWidths(i, 30);
             g->ScrollDataPixels(10, 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        MakeGrid(150, 100, 4, 4, 30, 20);
        Form->SetColor(clRed);
        c.Set(Grid);
        auto seen = [&] {
            TestHooks::ProcessEvents();
            const TPoint o = Grid->ClientToScreen(TPoint(0, 0));
            return TestHooks::GrabScreen(TRect(o.X, o.Y, o.X + Grid->ClientWidth(), o.Y + Grid->ClientHeight()));
        };
        const QImage ltr = seen();
        Grid->MakeRightToLeft();
        ASSERT_TRUE(Grid->UseRightToLeftAlignment());
        const QImage rtl = seen();
        if (&c == &cases[0]) Snapshot("grid_base_right_to_left_lines");
        int red = 0, differ = 0;
        for (int y = 0; y < ltr.height(); ++y)
            for (int x = 0; x < ltr.width(); ++x) {
                const TColor l = At(ltr, x, y), r = At(rtl, ltr.width() - 1 - x, y);
                red += (l == Rgb(clRed)) + (r == Rgb(clRed));
                if (l != r && ++differ <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << " left to right " << std::hex << l << ", mirrored "
                                  << r;
            }
        EXPECT_EQ(red, 0) << "pixels of the window behind the grid";
        EXPECT_EQ(differ, 0);
    }
}
