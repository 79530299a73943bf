// Navigation of the base grid: keys, the wheel, range selection, scrolling
// by lines and by pixels, the scroll-bar ranges and the cell clicks.

#include "GridTestWindow.h"

#include "platform/core/SysUtils.h"

namespace {

// 10 columns of 64 and 20 rows of 24 (one fixed each way) in 300 x 200:
// columns 1..3 and rows 1..7 are fully visible from (1, 1), a page is 2
// columns or 6 rows, and the largest first cell is (7, 13).
class GridNavigate : public TGridWindowTest {
protected:
    void SetUp() override {
        MakeGrid(300, 200, 10, 20, 64, 24);
        // The Tab cases need this option; without it they would not test movement between cells.
        Grid->SetOptions(Grid->Options() + TGridOptions{goTabs});
        Focus();
    }
    // Current and Anchor are written directly, so nothing scrolls to show the cell. A case can
    // start with the current cell out of view, as Ctrl+Up does with row 1 current and row 2 on
    // top.
    void Place(TGridCoord Cur, TGridCoord TopLeft) {
        Grid->SetTopLeftCell(TopLeft.X, TopLeft.Y);
        Grid->Current() = Cur;
        Grid->Anchor() = Cur;
    }
    void Press(Word Key, TShiftState Shift = TShiftState()) {
        TestHooks::PressKeyTo(Grid, Key, Shift);
        TestHooks::ProcessEvents();
    }
};

}  // namespace

// A page moves the current row and the top row together: PgDn takes both from 1 to 7. Near the end
// both are limited, so from row 18 the result is row 19 with row 13 on top. With Ctrl, PgDn and
// PgUp go to the last and first visible row without scrolling, and the arrows scroll while the
// current row stays, though the column may follow a page to the side.
TEST_F(GridNavigate, Keys) {
    const TShiftState none, ctrl{ssCtrl}, shift{ssShift};
    struct {
        const char* name;
        TGridCoord cur, topLeft;
        Word key;
        TShiftState shift;
        TGridCoord expCur, expTopLeft;
    } cases[] = {
        {"Down", {1, 1}, {1, 1}, VK_DOWN, none, {1, 2}, {1, 1}},
        {"Down on the last row", {1, 19}, {1, 13}, VK_DOWN, none, {1, 19}, {1, 13}},
        {"Down below the view scrolls", {1, 7}, {1, 1}, VK_DOWN, none, {1, 8}, {1, 2}},
        {"Up on the first row", {1, 1}, {1, 1}, VK_UP, none, {1, 1}, {1, 1}},
        {"Left", {3, 1}, {1, 1}, VK_LEFT, none, {2, 1}, {1, 1}},
        {"Right on the last column", {9, 1}, {7, 1}, VK_RIGHT, none, {9, 1}, {7, 1}},
        {"Home", {5, 3}, {3, 1}, VK_HOME, none, {1, 3}, {1, 1}},
        {"End", {2, 3}, {1, 1}, VK_END, none, {9, 3}, {7, 1}},
        {"Ctrl+Home", {5, 8}, {3, 5}, VK_HOME, ctrl, {1, 1}, {1, 1}},
        {"Ctrl+End", {1, 1}, {1, 1}, VK_END, ctrl, {9, 19}, {7, 13}},
        {"PgDn", {1, 1}, {1, 1}, VK_NEXT, none, {1, 7}, {1, 7}},
        {"PgDn near the end", {1, 18}, {1, 13}, VK_NEXT, none, {1, 19}, {1, 13}},
        {"PgUp", {1, 10}, {1, 7}, VK_PRIOR, none, {1, 4}, {1, 1}},
        {"Ctrl+PgDn", {1, 2}, {1, 1}, VK_NEXT, ctrl, {1, 7}, {1, 1}},
        {"Ctrl+PgUp", {1, 5}, {1, 3}, VK_PRIOR, ctrl, {1, 3}, {1, 3}},
        {"Ctrl+Down scrolls, the current row stays", {1, 1}, {1, 1}, VK_DOWN, ctrl, {1, 1}, {1, 2}},
        {"Ctrl+Up", {1, 1}, {1, 2}, VK_UP, ctrl, {1, 1}, {1, 1}},
        {"Ctrl+Right pages", {1, 1}, {1, 1}, VK_RIGHT, ctrl, {3, 1}, {3, 1}},
        {"Ctrl+Left pages back", {5, 1}, {5, 1}, VK_LEFT, ctrl, {3, 1}, {3, 1}},
        {"Tab", {2, 3}, {1, 1}, VK_TAB, none, {3, 3}, {1, 1}},
        {"Tab on the last cell wraps", {9, 19}, {7, 13}, VK_TAB, none, {1, 1}, {1, 1}},
        {"Shift+Tab", {2, 3}, {1, 1}, VK_TAB, shift, {1, 3}, {1, 1}},
        {"Shift+Tab at a row's start", {1, 3}, {1, 1}, VK_TAB, shift, {9, 2}, {7, 1}},
    };
    // Each case sets its own start with Place, so the order of the cases does not matter.
    for (auto& c : cases) {
        Place(c.cur, c.topLeft);
        Press(c.key, c.shift);
        EXPECT_EQ(Grid->Current(), c.expCur) << c.name << ": " << Grid->Current().X << "," << Grid->Current().Y;
        EXPECT_EQ(Grid->TopLeft(), c.expTopLeft) << c.name << ": " << Grid->TopLeft().X << "," << Grid->TopLeft().Y;
        // None of these keys leaves a range behind, and Shift+Tab is no exception: its Shift means
        // backwards and does not extend the selection.
        EXPECT_EQ(Grid->Anchor(), Grid->Current()) << c.name;
    }
}

TEST_F(GridNavigate, TabStopsAndWithoutThem) {
    Grid->SetTabStops(3, false);
    Place({2, 3}, {1, 1});
    Press(VK_TAB);
    EXPECT_EQ(Grid->Current(), TGridCoord(4, 3));
    Press(VK_TAB, TShiftState{ssShift});
    EXPECT_EQ(Grid->Current(), TGridCoord(2, 3)) << "going back skips the column too";
    // With no column left to stop at, the search must still end. From (2, 3) it passes the rest of
    // row 3, goes on in row 4 and stops on coming back to column 2.
    for (int i = 0; i < 10; ++i) Grid->SetTabStops(i, false);
    Press(VK_TAB);
    EXPECT_EQ(Grid->Current(), TGridCoord(2, 4)) << "all columns passed once: the same column a row down";
}

// With the keyboard the current cell moves and the anchor stays, the opposite of a drag with the
// mouse. A key without Shift brings both together again.
TEST_F(GridNavigate, ShiftExtendsARangeSelection) {
    Place({1, 1}, {1, 1});
    Press(VK_DOWN, TShiftState{ssShift});
    Press(VK_RIGHT, TShiftState{ssShift});
    EXPECT_EQ(Grid->Current(), TGridCoord(2, 2));
    EXPECT_EQ(Grid->Anchor(), TGridCoord(1, 1));
    EXPECT_EQ(Grid->SelectionRect(), TGridRect(1, 1, 2, 2));
    Press(VK_DOWN);
    EXPECT_EQ(Grid->SelectionRect(), TGridRect(2, 3, 2, 3));

    // Without range selection the anchor always follows.
    Grid->SetOptions(Grid->Options() - TGridOptions{goRangeSelect});
    Press(VK_DOWN, TShiftState{ssShift});
    EXPECT_EQ(Grid->SelectionRect(), TGridRect(2, 4, 2, 4));

    // Selecting from the anchor's side: the anchor moves, the current cell stays.
    Grid->SetOptions(Grid->Options() + TGridOptions{goRangeSelect});
    Grid->SetSelectionAnchor(TGridCoord(4, 6), true);
    EXPECT_EQ(Grid->Current(), TGridCoord(2, 4));
    EXPECT_EQ(Grid->SelectionRect(), TGridRect(2, 4, 4, 6));
}

TEST_F(GridNavigate, RowSelectArrowsScrollByPixels) {
    // The whole set is replaced, which also drops goTabs and leaves goRowSelect deciding how the
    // horizontal arrows behave.
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    Place({1, 2}, {1, 1});
    Grid->Current() = TGridCoord(1, 2);
    const int step = Grid->HorzScrollLineStep();
    // A step is a twentieth of the width beside the fixed column: 235 / 20, cut down to 11 pixels.
    EXPECT_EQ(step, (300 - 65) / 20);
    Press(VK_RIGHT);
    EXPECT_EQ(Grid->LeftColOffset(), step);
    EXPECT_EQ(Grid->Current(), TGridCoord(1, 2));
    Press(VK_LEFT);
    // The first press takes the offset from 11 back to 0. The second has nothing left to undo and
    // must not make it negative or change the first column.
    Press(VK_LEFT);
    EXPECT_EQ(Grid->LeftColOffset(), 0);
    EXPECT_EQ(Grid->LeftCol(), 1);
}

TEST_F(GridNavigate, WheelMovesTheRowOrScrollsByPixels) {
    Place({2, 1}, {1, 1});
    // A negative delta turns the wheel towards the user, which moves one row down.
    TestHooks::Wheel(Grid, TPoint(100, 100), -WHEEL_DELTA);
    EXPECT_EQ(Grid->Row(), 2);
    TestHooks::Wheel(Grid, TPoint(100, 100), WHEEL_DELTA);
    // One turn more than is needed to get back to row 1, so that the second meets the limit.
    TestHooks::Wheel(Grid, TPoint(100, 100), WHEEL_DELTA);
    EXPECT_EQ(Grid->Row(), 1) << "not above the first data row";

    // A handler that takes the wheel leaves the grid alone.
    Grid->OnMouseWheelDown = [](TObject*, TShiftState, TPoint, bool& Handled) { Handled = true; };
    TestHooks::Wheel(Grid, TPoint(100, 100), -WHEEL_DELTA);
    EXPECT_EQ(Grid->Row(), 1);
    // The handler is removed because the pixel part below needs the grid to act on the wheel
    // itself.
    Grid->OnMouseWheelDown = nullptr;

    // In this mode the wheel scrolls the view by one pixel step and leaves the current row where
    // it is.
    Grid->VertPixels = true;
    TestHooks::Wheel(Grid, TPoint(100, 100), -WHEEL_DELTA);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->TopRowOffset(), Grid->VertScrollLineStep());
}

TEST_F(GridNavigate, MovingOutsideTheGridRaisesAndChangesNothing) {
    Place({2, 2}, {1, 1});
    // Each target is wrong in one direction only. Indexes start at 0, so 10 and 20, the counts of
    // columns and rows, are the first ones past the end.
    for (TGridCoord c : {TGridCoord(-1, 2), TGridCoord(2, -1), TGridCoord(10, 2), TGridCoord(2, 20)}) {
        try {
            Grid->MoveCurrentCell(c.X, c.Y, true, true, true);
            // Reached only if the call did not raise. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << c.X << "," << c.Y;
        } catch (const EInvalidGridOperationLx& e) {
            EXPECT_EQ(e.Message(), "Grid index out of range");
        }
        // The check is made before any change, so after the exception the current cell is still
        // the one set by Place.
        EXPECT_EQ(Grid->Current(), TGridCoord(2, 2));
    }
}

// Thumb positions run from 0 to 127 and the top row from 1 to 13. Position 64 gives 1 + 64 * 12 /
// 127, about 7, and 127 gives 13. A page is 6 rows, so page up from 10 ends at 4.
TEST_F(GridNavigate, ScrollBarActionsByLines) {
    struct {
        const char* name;
        int start, code, pos;
        // Whether goThumbTracking is on. Without it SB_THUMBTRACK changes nothing and only the
        // release, SB_THUMBPOSITION, scrolls.
        bool tracking;
        int expected;
    } cases[] = {
        {"line down", 1, SB_LINEDOWN, 0, false, 2},
        {"line up", 2, SB_LINEUP, 0, false, 1},
        {"line up at the top", 1, SB_LINEUP, 0, false, 1},
        {"page down", 1, SB_PAGEDOWN, 0, false, 7},
        {"page up", 10, SB_PAGEUP, 0, false, 4},
        {"bottom", 1, SB_BOTTOM, 0, false, 13},
        {"top", 5, SB_TOP, 0, false, 1},
        {"line down at the bottom", 13, SB_LINEDOWN, 0, false, 13},
        {"thumb tracking without the option", 1, SB_THUMBTRACK, 64, false, 1},
        {"thumb tracking halfway", 1, SB_THUMBTRACK, 64, true, 7},
        {"thumb released at the end", 1, SB_THUMBPOSITION, 127, false, 13},
    };
    for (auto& c : cases) {
        // The option is taken out as well as put in, because it would otherwise stay on for the
        // cases that follow.
        Grid->SetOptions(c.tracking ? Grid->Options() + TGridOptions{goThumbTracking}
                                    : Grid->Options() - TGridOptions{goThumbTracking});
        Grid->SetTopLeftCell(1, c.start);
        Grid->ApplyScrollBarAction(SB_VERT, c.code, c.pos, true);
        EXPECT_EQ(Grid->TopRow(), c.expected) << c.name;
    }
    // A hidden row is stepped over.
    Grid->SetTopLeftCell(1, 1);
    Grid->SetRowHeights(2, 0);
    Grid->ApplyScrollBarAction(SB_VERT, SB_LINEDOWN, 0, true);
    EXPECT_EQ(Grid->TopRow(), 3);
    // Columns the same way.
    Grid->ApplyScrollBarAction(SB_HORZ, SB_PAGEDOWN, 0, true);
    EXPECT_EQ(Grid->LeftCol(), 3);
}

// A position is a first column and the pixels of it that are scrolled away, with 65 pixels to a
// column. From offset 10, another 70 make 80, which is column 2 and 15. From column 2 and 15,
// going back 20 makes column 1 and 60.
TEST_F(GridNavigate, ScrollingByPixels) {
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    struct {
        const char* name;
        // At most 9 * 65 - 235 = 350 pixels can be scrolled away. That is five whole columns and
        // 25 pixels, hence column 6 with offset 25 for the last case.
        int left, offset, shift, expLeft, expOffset;
    } cases[] = {
        {"within the first column", 1, 0, 10, 1, 10},
        {"past a column", 1, 10, 70, 2, 15},
        {"back into the column before", 2, 15, -20, 1, 60},
        {"back beyond the start", 1, 10, -1000, 1, 0},
        {"forward beyond the end: the last column ends at the edge", 1, 0, 10000, 6, 25},
    };
    for (auto& c : cases) {
        Grid->SetTopLeftCell(c.left, 1);
        Grid->DataOffset().cx = c.offset;
        Grid->ScrollDataPixels(c.shift, 0);
        EXPECT_EQ(Grid->LeftCol(), c.expLeft) << c.name;
        EXPECT_EQ(Grid->LeftColOffset(), c.expOffset) << c.name;
    }
    // This looks at the state left by the last case, scrolled to the far end: the grid ends
    // exactly at the client width of 300, with no empty room after it. A case added after it would
    // change what is checked here.
    TGridLayoutLx l;
    Grid->CalcAxisLayout(l);
    EXPECT_EQ(l.Horz.GridBoundary, 300);
    EXPECT_EQ(l.Horz.FullVisBoundary, 300);

    // Rows do not scroll by pixels in the base grid.
    Grid->ScrollDataPixels(0, 10);
    EXPECT_EQ(Grid->TopRowOffset(), 0);
    // The bar's line step is a pixel step here.
    Grid->SetTopLeftCell(1, 1);
    Grid->DataOffset().cx = 0;
    Grid->ApplyScrollBarAction(SB_HORZ, SB_LINEDOWN, 0, true);
    EXPECT_EQ(Grid->LeftColOffset(), Grid->HorzScrollLineStep());
}

TEST_F(GridNavigate, ReleasingOverTheSameCellDispatchesACellClick) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
    std::vector<std::pair<TGridCoord, TPoint>> clicks;
    // The handler gets the point relative to the cell and not to the grid.
    Grid->OnCellMouseClick = [&](TCustomGridLx*, TGridCoord Cell, TMouseButton, TShiftState, int X, int Y) {
        clicks.push_back({Cell, TPoint(X, Y)});
    };
    // Cell (2, 2) starts at (130, 50).
    TestHooks::MouseDown(Grid, TPoint(140, 55));
    // The position reported is that of the release: 142 - 130 = 12 and 57 - 50 = 7.
    TestHooks::MouseUp(Grid, TPoint(142, 57));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, TGridCoord(2, 2));
    EXPECT_EQ(clicks[0].second, TPoint(12, 7));
    TestHooks::MouseDown(Grid, TPoint(140, 55));
    // x = 200 is in column 3, which starts at 195, so press and release are on different cells and
    // the count stays at 1.
    TestHooks::MouseUp(Grid, TPoint(200, 55));
    EXPECT_EQ(clicks.size(), 1u) << "released over another cell";
}

// Both double clicks reach OnMouseDown. The refused one comes without ssDouble, so a handler sees
// an ordinary press.
TEST_F(GridNavigate, ARefusedDoubleClickArrivesAsAPress) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
    std::vector<TShiftState> presses;
    Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState Shift, int, int) { presses.push_back(Shift); };
    Grid->RefuseDoubleClicks = true;
    // The message is sent directly, so the test does not depend on the system's double-click time.
    Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, PointToLParam(140, 55));
    Grid->Perform(WM_LBUTTONUP, 0, PointToLParam(140, 55));
    Grid->RefuseDoubleClicks = false;
    Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, PointToLParam(140, 55));
    Grid->Perform(WM_LBUTTONUP, 0, PointToLParam(140, 55));
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_FALSE(presses[0].Contains(ssDouble));
    EXPECT_TRUE(presses[1].Contains(ssDouble));
}

// ---------------------------------------------------------------- scroll bars

namespace {

// There is no shared SetUp here: each test makes a grid of its own size and passes true as the
// last argument of MakeGrid, which the fixture above leaves out.
class GridScrollBars : public TGridWindowTest {};

}  // namespace

TEST_F(GridScrollBars, RangesInLineAndPixelMode) {
    MakeGrid(300, 200, 10, 6, 64, 24, true);
    TScrollInfo si;
    // The mask asks for range, page and position together. It is set once and the same record is
    // then used for every query.
    si.fMask = SIF_ALL;
    ASSERT_TRUE(Grid->GetScrollInfo(SB_VERT, si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 0) << "5 data rows that all fit";
    EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
    EXPECT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
    Grid->GetScrollInfo(SB_HORZ, si);
    // By lines the range is 0 to 127 however many columns there are, and the position is scaled to
    // it.
    EXPECT_EQ(si.nMax, 127);

    Grid->SetRowCount(20);
    Grid->GetScrollInfo(SB_VERT, si);
    EXPECT_EQ(si.nMax, 127);
    EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
    TGridLayoutLx l;
    Grid->CalcAxisLayout(l);
    // The value is asked for and not written as a number, because it depends on the height that
    // remains beside the horizontal bar.
    const int maxTop = Grid->CalcMaxTopLeft(TGridCoord(9, 19), l).Y;
    Grid->SetTopRow(maxTop);
    Grid->GetScrollInfo(SB_VERT, si);
    EXPECT_EQ(si.nPos, 127);
    Grid->SetTopRow(1 + (maxTop - 1) / 2);
    Grid->GetScrollInfo(SB_VERT, si);
    // The first data row is 1, so both sides count from it. If maxTop were 13, the top row would
    // be 7 and the position 6 * 127 / 12 = 63.5, which MulDiv rounds to 64.
    EXPECT_EQ(si.nPos, MulDiv((maxTop - 1) / 2, 127, maxTop - 1));

    // Whole rows: the horizontal bar counts pixels.
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    Grid->RecalcScrollBars();
    Grid->GetScrollInfo(SB_HORZ, si);
    // Nine scrollable columns of 65 pixels are 585, and the maximum is the last pixel, 584. The
    // page is the part of the client area beside the fixed column.
    EXPECT_EQ(si.nMax, 9 * 65 - 1);
    EXPECT_EQ(int(si.nPage), Grid->ClientWidth() - 65);
    Grid->ScrollDataPixels(30, 0);
    Grid->GetScrollInfo(SB_HORZ, si);
    EXPECT_EQ(si.nPos, 30);
}

TEST_F(GridScrollBars, EverythingFitsGivesEmptyRangesAndPositionZero) {
    // Three columns take 93 pixels and three rows 63, so neither direction needs a bar.
    MakeGrid(300, 200, 3, 3, 30, 20, true);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    for (int bar : {SB_HORZ, SB_VERT}) {
        Grid->GetScrollInfo(bar, si);
        EXPECT_EQ(si.nMax, 0) << bar;
        EXPECT_EQ(si.nPos, 0) << bar;
        EXPECT_FALSE(Grid->ScrollBarVisible(bar)) << bar;
    }
    // No division by an empty range when the position is brought up to date.
    Grid->SetTopLeftCell(2, 2);
    Grid->GetScrollInfo(SB_VERT, si);
    EXPECT_EQ(si.nPos, 0);
}

// The bars' window messages must have the same effect as calling ApplyScrollBarAction.
TEST_F(GridScrollBars, ScrollMessagesScrollTheGrid) {
    MakeGrid(300, 200, 10, 20, 64, 24, true);
    Grid->Perform(WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0));
    EXPECT_EQ(Grid->TopRow(), 2);
    Grid->Perform(WM_HSCROLL, MakeWParam(SB_PAGEDOWN, 0));
    // The exact column is left open, since a page depends on the client width.
    EXPECT_GT(Grid->LeftCol(), 1);
    Grid->Perform(WM_VSCROLL, MakeWParam(SB_BOTTOM, 0));
    TScrollInfo si;
    si.fMask = SIF_ALL;
    Grid->GetScrollInfo(SB_VERT, si);
    EXPECT_EQ(si.nPos, 127);
    EXPECT_TRUE(Grid->Focused()) << "scrolling takes the focus";
}
