// The mouse states of the base grid: selecting with timed scrolling, sizing
// lines by their edges and moving lines by their fixed cells.

#include "GridTestWindow.h"

#include "controls/GridsLxDrag.h"

#include <QCursor>

namespace {

// Columns of 64 and rows of 24 (one fixed each way): the right edge of
// column c (c >= 1) is the grid line at 65 + 65 c - 1; row r ends at 25 r + 24.
class GridMouse : public TGridWindowTest {
protected:
    // A height of 200 holds the fixed row and exactly seven data rows of 25 pixels, and the cells
    // expected in the tests are worked out from these sizes. Changing a size here moves the cell
    // under nearly every point used below.
    void SetUp() override {
        MakeGrid(500, 200, 10, 20, 64, 24);
        Focus();
    }
    void Press(int X, int Y, TShiftState Shift = TShiftState()) {
        TestHooks::MouseDown(Grid, TPoint(X, Y), mbLeft, Shift);
    }
    // The left button is reported as held, so after Press the move counts as a drag.
    void Move(int X, int Y) { TestHooks::MouseMove(Grid, TPoint(X, Y), TShiftState{ssLeft}); }
    void Release(int X, int Y) { TestHooks::MouseUp(Grid, TPoint(X, Y)); }
    // The timer message is sent directly instead of waited for, so a test decides exactly how many
    // ticks happen.
    void Timer() { Grid->Perform(WM_TIMER, 1); }
    // Timer ticks go by the real cursor position and not by the last mouse message, so a test that
    // calls Timer has to place the cursor first. The point is given in client coordinates.
    void CursorAt(int X, int Y) {
        const TPoint s = Grid->ClientToScreen(TPoint(X, Y));
        QCursor::setPos(s.X, s.Y);
    }
};

}  // namespace

TEST_F(GridMouse, DraggingSelectsARange) {
    Press(80, 30);
    EXPECT_EQ(Grid->GridState(), gsSelecting);
    EXPECT_EQ(Grid->Current(), TGridCoord(1, 1));
    // The point lies in column 3 (220 / 65) and row 3 (80 / 25). The drag moves the anchor there
    // while the current cell stays at (1, 1), so the selection is spanned between the two.
    Move(220, 80);
    EXPECT_EQ(Grid->SelectionRect(), TGridRect(1, 1, 3, 3));
    Release(220, 80);
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(Grid->Current(), TGridCoord(1, 1));
    EXPECT_EQ(Grid->Anchor(), TGridCoord(3, 3));
    // Shift with a press extends from the current cell.
    Press(290, 130, TShiftState{ssShift});
    Release(290, 130);
    EXPECT_EQ(Grid->SelectionRect(), TGridRect(1, 1, 4, 5));
}

// Each tick with the cursor below the client area moves the anchor one row down and scrolls when
// needed to keep it visible. The current cell stays where the press put it.
TEST_F(GridMouse, TheTimerScrollsTheSelectionWhileTheMouseIsOutside) {
    Press(80, 30);
    CursorAt(80, 260);
    // The ticks below mean nothing if the platform did not put the cursor there, so the test stops
    // here in that case.
    ASSERT_EQ(Grid->ScreenToClient(GetCursorPos()), TPoint(80, 260));
    // Eight ticks take the anchor from row 1 to row 9. With row 3 on top the seven visible data
    // rows are 3 to 9, so row 9 is just fully shown.
    for (int i = 0; i < 8; ++i) Timer();
    EXPECT_EQ(Grid->Anchor(), TGridCoord(1, 9));
    EXPECT_EQ(Grid->Current(), TGridCoord(1, 1));
    EXPECT_EQ(Grid->TopRow(), 3) << "the anchor is kept in view";
    CursorAt(80, 100);
    Timer();
    EXPECT_EQ(Grid->Anchor(), TGridCoord(1, 9)) << "inside the data nothing moves";
    CursorAt(-20, 100);
    Timer();
    EXPECT_EQ(Grid->Anchor(), TGridCoord(1, 9)) << "not left of the first data column";
    // The top row is still 3, so y = 100 is the fourth line below the titles, row 6. The release
    // moves the anchor back from row 9 to it.
    Release(80, 100);
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(Grid->Anchor(), TGridCoord(1, 6)) << "the release point counts: row 6 under it";
    // After the release the timer has no selection to drive.
    CursorAt(80, 260);
    Timer();
    EXPECT_EQ(Grid->Anchor(), TGridCoord(1, 6));
}

// The new width is the old one plus the distance dragged, not the distance from the column's start
// to the pointer. The edge of column 1 is at 129, so pressing at 126 and releasing at 150 gives 64
// + 24 = 88. Pressing at 133 gives 64 + 17 = 81.
TEST_F(GridMouse, SizingAColumnByItsEdge) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing});
    struct {
        const char* name;
        int pressX, releaseX;
        // False where the press is too far from the edge to take hold of it; the drag must then
        // leave the width alone.
        bool sizes;
        int width;
    } cases[] = {
        {"3 pixels left of the edge", 126, 150, true, 88},
        {"4 pixels right of it", 133, 150, true, 81},
        {"5 pixels left is inside the cell", 124, 150, false, 64},
        {"dragged to one pixel: unchanged", 126, 63, true, 64},
    };
    for (auto& c : cases) {
        // Every case needs the edge back at 129, since the case before may have moved it.
        Grid->SetColWidths(1, 64);
        Press(c.pressX, 10);
        EXPECT_EQ(Grid->GridState(), c.sizes ? gsColSizing : gsNormal) << c.name;
        // In the last case the drag is 63 pixels to the left, which would leave a width of 1. Such
        // a result is not applied and the column keeps its 64.
        Move(c.releaseX, 10);
        Release(c.releaseX, 10);
        EXPECT_EQ(Grid->GetColWidths(1), c.width) << c.name;
        EXPECT_EQ(Grid->GridState(), gsNormal) << c.name;
        EXPECT_FALSE(Grid->SizingLineShown()) << c.name;
    }
    // Not on data rows: the edge of a column is found only among the titles.
    Press(126, 60);
    EXPECT_EQ(Grid->GridState(), gsSelecting);
    Release(126, 60);
}

TEST_F(GridMouse, TheSizingLineIsShownWhileDragging) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing});
    Press(127, 10);
    EXPECT_TRUE(Grid->SizingLineShown());
    // The press was 2 pixels left of the edge, and the line keeps that distance: it starts on the
    // edge at 129 and stands at 162 when the pointer is at 160.
    EXPECT_EQ(Grid->SizingPos(), 129);
    Move(160, 10);
    EXPECT_EQ(Grid->SizingPos(), 162);
    QImage img = Picture();
    int marked = 0;
    // Counts the pixels along the line that differ from the window colour. One of the 30 is the
    // row line at y = 74, so more than 5 needs the sizing line, and fewer than 30 shows that it is
    // not solid.
    for (int y = 60; y < 90; ++y) marked += At(img, 162, y) != TColor(ColorToRGB(clWindow)) ? 1 : 0;
    EXPECT_GT(marked, 5) << "a dotted line across the data";
    EXPECT_LT(marked, 30);
    Release(160, 10);
    EXPECT_FALSE(Grid->SizingLineShown());
    img = Picture();
    // The width is now 64 + 33 = 97, which puts the column's line at 65 + 97 = 162, where the
    // sizing line stood. Two neighbouring pixels are checked because a dotted line would not
    // colour both alike.
    EXPECT_EQ(At(img, 162, 70), TColor(ColorToRGB(clSilver))) << "now the column's own right line";
    EXPECT_EQ(At(img, 162, 71), TColor(ColorToRGB(clSilver)));
}

// A right-to-left grid sizes a column as the mirror of a left-to-right one,
// a scrolled column and a frozen one alike: the line stands where the
// dragged edge is shown, as far from the pointer as the press was from the
// edge, and the column gets the width the same drag gives from left to right.
TEST_F(GridMouse, AColumnIsSizedAlikeInBothReadingDirections) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing});
    const int w = Grid->ClientWidth();
    struct TCase {
        bool Rtl, Frozen;
        int Inside;  // pixels from the edge into the column at the press
    };
    std::vector<TCase> cases;
    // The left-to-right cases come first because the loop only ever switches the grid to
    // right-to-left and never back.
    for (bool rtl : {false, true})
        for (bool frozen : {false, true})
            for (int inside : {0, 2}) cases.push_back({rtl, frozen, inside});
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Rtl ? "right to left" : "left to right") << (c.Frozen ? ", frozen" : "")
                                        << ", " << c.Inside << " pixels inside");
        if (c.Rtl && !Grid->UseRightToLeftAlignment()) Grid->MakeRightToLeft();
        // Column 1 frozen: fixed, and sized by its edge as the scrolled ones.
        Grid->SetFixedCols(c.Frozen ? 2 : 1);
        // Frozen columns are counted among the fixed ones. With two fixed and one frozen, column 0
        // stays an ordinary fixed column and column 1 is the frozen one.
        Grid->SetFrozenColCount(c.Frozen ? 1 : 0);
        ASSERT_EQ(Grid->FrozenColCount(), c.Frozen ? 1 : 0);
        Grid->SetColWidths(1, 64);
        // Column 1 ends at 129 as it reads; a right-to-left grid shows that
        // edge at 500 - 129 and sizes it leftwards.
        const int edge = c.Rtl ? w - 129 : 129, out = c.Rtl ? -30 : 30;
        // Inside the column means left of the edge when reading from left to right and right of it
        // in the mirrored grid. For 2 pixels that is 127 or, with a client width of 500, 373.
        const int press = c.Rtl ? edge + c.Inside : edge - c.Inside;
        const QImage before = Picture();
        ASSERT_TRUE(TestHooks::PressScreen(Grid->ClientToScreen(TPoint(press, 10))));
        ASSERT_EQ(Grid->GridState(), gsColSizing);
        TestHooks::DragScreen(Grid->ClientToScreen(TPoint(press + out, 10)));
        const QImage during = Picture();
        int changed = 0;
        // Comparing with the picture taken before the press leaves out the row lines, which are
        // the same in both. What differs at this x is the sizing line, 30 pixels outward from the
        // old edge.
        for (int y = 30; y < 190; ++y) changed += At(during, edge + out, y) != At(before, edge + out, y) ? 1 : 0;
        EXPECT_GT(changed, 40) << "a dotted line down the data where the edge goes";
        TestHooks::ReleaseScreen(Grid->ClientToScreen(TPoint(press + out, 10)));
        // 64 + 30 in each case: neither the 2 pixels of the press nor the reading direction may
        // change the result.
        EXPECT_EQ(Grid->GetColWidths(1), 94);
        EXPECT_EQ(Grid->GridState(), gsNormal);
    }
}

// Row 1 ends with its line at 49, so y = 47 is within reach of the edge. The same press is made
// without and then with goRowSizing, and the drag from 47 to 60 adds 13.
TEST_F(GridMouse, SizingARowInTheIndicatorColumn) {
    Press(10, 47);
    EXPECT_EQ(Grid->GridState(), gsNormal) << "without the option nothing sizes";
    Release(10, 47);
    Grid->SetOptions(Grid->Options() + TGridOptions{goRowSizing});
    Press(10, 47);
    EXPECT_EQ(Grid->GridState(), gsRowSizing);
    Move(10, 60);
    Release(10, 60);
    EXPECT_EQ(Grid->GetRowHeights(1), 24 + 13);
}

// The contra column has index 10, after the ten main columns, and stands at the right end of the
// client area. Its left line is at 300 - 40 - 2 = 258, and that is the edge that sizes it.
// Dragging 20 pixels to the left therefore adds 20 to its width.
TEST_F(GridMouse, DraggingTheContraEdgeLeftWidensTheContraColumn) {
    Grid->SetBounds(0, 0, 300, 200);
    Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing});
    Grid->SetContraColCount(1);
    Grid->SetColWidths(10, 40);
    TGridLayoutLx l;
    Grid->CalcAxisLayout(l);
    ASSERT_EQ(l.Horz.ContraBoundary, 258);
    Press(260, 10);
    ASSERT_EQ(Grid->GridState(), gsColSizing);
    Move(240, 10);
    Release(240, 10);
    EXPECT_EQ(Grid->GetColWidths(10), 60);
}

TEST_F(GridMouse, MovingColumnsRightAndLeft) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goColMoving});
    // The missing tab stop marks the column: it travels with it, so the tests below can tell at
    // which index the column ended up.
    Grid->SetTabStops(2, false);
    TGridMoveLineLx* arrow = GetSharedGridMoveLine();
    Press(140, 10);
    ASSERT_EQ(Grid->GridState(), gsColMoving);
    EXPECT_TRUE(arrow->Visible());
    // The arrow's point is 3 pixels from its left side, so adding 3 gives the grid line it marks.
    // Here that is 129, the line before column 2.
    EXPECT_EQ(arrow->BoundsRect().Left + 3, Grid->ClientToScreen(TPoint(129, 0)).X) << "left of the moved column";
    // Moves along the titles are not data cells: the timer follows the mouse.
    Move(340, 10);
    // The move message alone has not changed the target; the tick below takes it from the cursor.
    EXPECT_EQ(Grid->MovePos(), 2);
    CursorAt(340, 10);
    Timer();
    EXPECT_EQ(Grid->MovePos(), 5);
    // A target to the right of the dragged column is marked at its right edge and one to the left
    // at its left edge, as the way back below shows.
    EXPECT_TRUE(Grid->MovePosRightSite());
    EXPECT_EQ(arrow->BoundsRect().Left + 3, Grid->ClientToScreen(TPoint(389, 0)).X) << "at the right edge of column 5";
    Release(340, 10);
    EXPECT_FALSE(arrow->Visible());
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_FALSE(Grid->GetTabStops(5)) << "column 2 now at index 5";
    EXPECT_TRUE(Grid->GetTabStops(2));

    Press(350, 10);
    CursorAt(140, 10);
    Timer();
    EXPECT_EQ(Grid->MovePos(), 2);
    EXPECT_FALSE(Grid->MovePosRightSite());
    EXPECT_EQ(arrow->BoundsRect().Left + 3, Grid->ClientToScreen(TPoint(129, 0)).X) << "just left of column 2";
    Release(140, 10);
    EXPECT_FALSE(Grid->GetTabStops(2)) << "back at index 2";
    EXPECT_TRUE(Grid->GetTabStops(5));
}

TEST_F(GridMouse, MovingARowByItsIndicatorCell) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goRowMoving});
    // The height marks the row as the tab stop marks a column in the test above, and it moves with
    // the row from index 2 to index 4.
    Grid->SetRowHeights(2, 30);
    // Rows: 1 at 25, 2 at 50 (30 high), 3 at 81, 4 at 106.
    Press(10, 60);
    ASSERT_EQ(Grid->GridState(), gsRowMoving);
    CursorAt(10, 110);
    Timer();
    EXPECT_EQ(Grid->MovePos(), 4);
    Release(10, 110);
    EXPECT_EQ(Grid->GetRowHeights(4), 30);
    EXPECT_EQ(Grid->GetRowHeights(2), 24);
}

TEST_F(GridMouse, CancellingAbandonsTheState) {
    // With both options on, the place of the press decides: 127 is within reach of the edge at 129
    // and sizes, while 160 is well inside column 2 and moves it.
    Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing, goColMoving});
    Press(127, 10);
    Move(200, 10);
    Grid->Perform(WM_CANCELMODE);
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_FALSE(Grid->SizingLineShown());
    // The release still arrives after the cancel. If it were taken as the end of the drag, the
    // column would become 64 + 73 = 137 wide.
    Release(200, 10);
    EXPECT_EQ(Grid->GetColWidths(1), 64) << "nothing applied";

    Press(160, 10);
    ASSERT_EQ(Grid->GridState(), gsColMoving);
    Grid->Perform(WM_CANCELMODE);
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_FALSE(GetSharedGridMoveLine()->Visible());
    Release(160, 10);

    // The form's cancel notice does the same.
    Press(80, 30);
    ASSERT_EQ(Grid->GridState(), gsSelecting);
    Grid->Perform(CM_CANCELMODE, 0, 0);
    EXPECT_EQ(Grid->GridState(), gsNormal);
}

// An exception from the user's handler must not reach the caller of the press, nor leave the
// shared arrow on the screen with no move to end it.
TEST_F(GridMouse, AFailingPressHandlerLeavesNoArrow) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goColMoving});
    Grid->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw Exception("press failed"); };
    EXPECT_NO_THROW(Press(160, 10));
    EXPECT_FALSE(GetSharedGridMoveLine()->Visible());
    Grid->OnMouseDown = nullptr;
    Release(160, 10);
    EXPECT_EQ(Grid->GridState(), gsNormal);
}

TEST_F(GridMouse, EditingPressesMoveTheCurrentCellWithoutSelecting) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
    int clicks = 0;
    Grid->OnClick = [&](TObject*) { ++clicks; };
    // The first press only moves the current cell to (2, 2). The second finds it there already and
    // opens the editor. Both count as clicks.
    Press(150, 60);
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(Grid->Current(), TGridCoord(2, 2));
    Release(150, 60);
    Press(150, 60);
    Release(150, 60);
    EXPECT_TRUE(Grid->EditorMode()) << "a press on the current cell enters editor mode";
    EXPECT_EQ(clicks, 2);
}

TEST_F(GridMouse, ColumnMovingStartedByTheDescendant) {
    TGridLayoutLx l;
    Grid->CalcAxisLayout(l);
    // A press in the right part of column 4 for column 2: the target is 4.
    Grid->StartColumnMoving(2, 320, 60, l);
    EXPECT_EQ(Grid->GridState(), gsColMoving);
    EXPECT_EQ(Grid->MovePos(), 4);
    EXPECT_TRUE(Grid->MovePosRightSite());
    EXPECT_TRUE(GetSharedGridMoveLine()->Visible());
    Release(320, 60);
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_FALSE(GetSharedGridMoveLine()->Visible());
}

TEST_F(GridMouse, SizingPointsAndTheDesignerHitTest) {
    Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing});
    struct {
        int x, y;
        bool sizing;
    } cases[] = {{129, 10, true}, {126, 10, true}, {124, 10, false}, {129, 60, false}, {30, 10, false}};
    for (auto& c : cases) {
        // The direct call and the designer's message have to agree for each point. Of the refused
        // ones, 124 is 5 pixels from the edge, (129, 60) is on a data row and 30 is in the middle
        // of a column.
        EXPECT_EQ(Grid->IsSizingPoint(c.x, c.y), c.sizing) << c.x << "," << c.y;
        EXPECT_EQ(Grid->Perform(CM_DESIGNHITTEST, 0, PointToLParam(c.x, c.y)), c.sizing ? 1 : 0);
    }
    // Over an edge the cursor is the split one, elsewhere the grid's own.
    Move(128, 10);
    EXPECT_EQ(Grid->Cursor(), crHSplit);
    Move(60, 60);
    EXPECT_EQ(Grid->Cursor(), crDefault);
}

TEST_F(GridMouse, TheColumnMovingTimerRunsFasterFurtherOut) {
    TGridLayoutLx l;
    Grid->CalcAxisLayout(l);
    const TPoint origin = Grid->ClientToScreen(TPoint(0, 0));
    const int dataEnd = origin.X + l.Horz.DataEnd;          // 500 in the client
    const int fixedEdge = origin.X + l.Horz.FixedBoundary;  // 65 in the client
    ASSERT_GE(Screen->DesktopRect().Right - dataEnd, 200) << "room on the right for the cases";
    // On the left the room is what lies between the screen's edge and the fixed columns, counted
    // up to 200 pixels. It depends on where the window stands, so the two cases on the left
    // compute their intervals from it.
    const int leftRoom = std::min(fixedEdge, 200);
    struct {
        const char* name;
        int screenX, movePos;
        bool scrolled;
        int interval;
    } cases[] = {
        {"200 pixels right of the data", dataEnd + 200, 5, false, 62},
        {"far right of the data", dataEnd + 400, 5, false, 62},
        {"just right of the data", dataEnd + 5, 5, false, 360},
        {"inside the data", dataEnd - 100, 5, false, 60},
        {"inside the data after a forward scroll", dataEnd - 100, 5, true, 360},
        {"left of the fixed edge", fixedEdge - 60, 2, false, int(std::lround(double(leftRoom) / 50 * 1.5)) + 60},
        {"just left of the fixed edge", fixedEdge - 3, 2, false, int(std::lround(leftRoom * 1.5)) + 60},
        {"the target is a fixed column", dataEnd + 5, 0, false, 60},
    };
    for (auto& c : cases) {
        // The state of a move is written directly, without a drag. The point is only an argument
        // as well, so the cursor never has to go there, even for a point beyond the desktop.
        Grid->MoveTarget() = c.movePos;
        Grid->ScrolledForward() = c.scrolled;
        // A longer interval means slower scrolling. With 200 pixels of room on the left, 60 pixels
        // out gives 4 * 1.5 + 60 = 66 and 3 pixels out gives 300 + 60 = 360. On the right, 200 and
        // 400 pixels out give the same 62.
        EXPECT_EQ(Grid->ColumnMoveTimerInterval(TPoint(c.screenX, origin.Y + 10), l), c.interval) << c.name;
    }
}
