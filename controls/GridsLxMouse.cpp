// The mouse states of the base grid: selecting by dragging (with timed
// scrolling while the mouse is outside the data), sizing a line by its edge
// and moving a line by its fixed cell.

#include "controls/GridsLx.h"

#include "controls/GridsLxDrag.h"
#include "platform/gfx/Cursors.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// One id serves the three timed states, selecting, row moving and column moving. The grid is in
// one state at a time, so they cannot compete for it. WMTimer hands a tick to the base class when
// the id differs or the grid is in another state.
constexpr UINT GridTimerId = 1;
// Milliseconds. It is the starting pace of the three timed states and also the constant part that
// ColumnMoveTimerInterval adds to its distance formula.
constexpr UINT GridTimerInterval = 60;

}  // namespace

// ---------------------------------------------------------------- press, move, release

void TCustomGridLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    MouseButtonDown(Button, Shift, X, Y);
}
void TCustomGridLx::MouseMove(TShiftState Shift, int X, int Y) {
    MousePointerMove(Shift, X, Y);
}
void TCustomGridLx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    MouseButtonUp(Button, Shift, X, Y);
}

// Decides which mouse state a press starts. The tests go from the narrowest target to the widest:
// a line's edge, then a fixed cell that can be dragged, then editing, then selecting. A state set
// here lasts until MouseButtonUp or CancelGridState ends it.
void TCustomGridLx::MouseButtonDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    HideInplaceEditor();
    if (!FComponentState.Contains(csDesigning) && (CanFocus() || !GetParentForm(this))) {
        SetFocus();
        // If the focus was refused, the press is dropped before a state is entered, and the
        // capture is given back so that later moves are not taken for a drag.
        if (!HasInputFocus()) {
            SetMouseCapture(false);
            return;
        }
    }
    bool arrowShown = false;
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        TGridLayoutLx l;
        CalcAxisLayout(l);
        // The detector writes straight into the grid's own fields, so a hit has already switched
        // FGridState to a sizing state when the call returns. Without a hit the state is gsNormal.
        DetectSizingState(X, Y, FGridState, FSizingIndex, FSizingPos, FSizingOfs, l);
        if (FGridState != gsNormal) {
            // The detector reports the edge in reading order, while the line is drawn in client
            // coordinates. In a client area 400 wide, an edge at 100 becomes 300. MouseButtonUp
            // turns it back before measuring.
            if (FGridState == gsColSizing && UseRightToLeftAlignment()) FSizingPos = ClientWidth() - FSizingPos;
            XorSizingLine(l);
            return;
        }
        const TGridCoord cell = PointToCell(X, Y, l);
        const TPoint pt(X, Y);
        // Frozen lines are the last of the fixed ones and count as data here. With 3 fixed columns
        // of which 1 is frozen, columns 0 and 1 are outside and column 2 can be selected.
        const bool outside = cell.X < FFixedCols - FFrozenColCount || cell.Y < FFixedRows - FFrozenRowCount ||
                             cell.X >= FColCount || cell.Y >= FRowCount;
        if (outside) {
            bool moving = false;
            if (FOptions.Contains(goRowMoving) && cell.X >= 0 && cell.X < FFixedCols && cell.Y >= FFixedRows &&
                cell.Y < FRowCount) {
                // Source and target start out equal, so a release without a move in between
                // changes nothing: MouseButtonUp relocates a line when the two differ.
                FMoveIndex = FMovePos = cell.Y;
                if (CanBeginRowDrag(FMoveIndex, FMovePos, pt)) {
                    FGridState = gsRowMoving;
                    moving = true;
                }
            } else if (FOptions.Contains(goColMoving) && cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= FFixedCols &&
                       cell.X < FColCount) {
                FMoveIndex = FMovePos = cell.X;
                // Source and target are the same column, so the mark starts on the target's near
                // side, the value RightSideFor gives for two equal visible columns.
                FMovePosRightSite = false;
                if (CanBeginColumnDrag(FMoveIndex, FMovePos, pt)) {
                    FGridState = gsColMoving;
                    moving = true;
                    arrowShown = true;
                }
            }
            if (moving) {
                // Pending painting is finished before the indicator appears. DrawMoveIndicator
                // picks the row mark or the column arrow by FGridState, so the state has to be set
                // before this point.
                Update();
                DrawMoveIndicator(l);
                SetTimer(GridTimerId, GridTimerInterval);
            }
        } else if (FOptions.Contains(goEditing)) {
            // With goEditing the state stays gsNormal, so dragging does not extend a selection. A
            // press on the current cell opens the editor; a press elsewhere moves the current cell
            // there first.
            if (cell == FCurrent) {
                EnterEditorMode();
            } else {
                MoveCurrentCell(cell.X, cell.Y, true, true, true);
                SyncInplaceEditor();
            }
            Click();
        } else {
            FGridState = gsSelecting;
            // The timer keeps the selection growing while the mouse rests outside the data and
            // sends no moves.
            SetTimer(GridTimerId, GridTimerInterval);
            if (Shift.Contains(ssShift))
                SetSelectionAnchor(cell, true);
            else
                MoveCurrentCell(cell.X, cell.Y, true, true, true);
        }
    }
    // Double clicks, other buttons and the presses handled above come through here, but a press
    // that began sizing has already returned and does not reach the base handler.
    try {
        TCustomControl::MouseDown(Button, Shift, X, Y);
    } catch (const Exception&) {
        // The press handler's failure must not leave an arrow on the screen;
        // the grid's own state is already consistent, so it goes no further.
        if (arrowShown) HideMoveIndicator();
    }
}

// Follows the pointer in the current state. MouseButtonUp also calls it while selecting, so the
// base MouseMove at the end runs for that last point too.
void TCustomGridLx::MousePointerMove(TShiftState Shift, int X, int Y) {
    // The layer sends no hit test or cursor query: the hit point and the
    // cursor follow the mouse moves instead.
    FHitTest = TPoint(X, Y);
    // The message is built by hand: 1 is the client area hit code that WMSetCursor tests for.
    // FHitTest must be stored first, because WMSetCursor looks for a line edge at that point.
    if (HandleAllocated()) Perform(WM_SETCURSOR, 0, MakeLParam(1, Word(WM_MOUSEMOVE)));
    TGridLayoutLx l;
    CalcAxisLayout(l);
    switch (FGridState) {
        case gsRowSizing:
        case gsColSizing:
            // Toggled off at the old place, moved, toggled on at the new one. Changing FSizingPos
            // before the first toggle would leave the old strip unpainted.
            XorSizingLine(l);
            FSizingPos = SizingLineAt(X, Y);
            XorSizingLine(l);
            break;
        case gsNormal:
            UpdateHotTrackCell(X, Y);
            break;
        case gsSelecting:
        case gsRowMoving:
        case gsColMoving: {
            const TGridCoord cell = PointToCell(X, Y, l);
            // A cell counts up to one past the last fully visible one, so a partly shown cell can
            // still be reached: with 7 as the last full column of 20, column 8 counts and 9 does
            // not. Beyond that the timer takes over and scrolls. In the designer the limits do not
            // apply.
            const bool counts = FComponentState.Contains(csDesigning) ||
                                (cell.X >= FFixedCols - FFrozenColCount &&
                                 cell.X <= std::min(l.Horz.LastFullVisibleCell + 1, FColCount - 1) &&
                                 cell.Y >= FFixedRows - FFrozenRowCount &&
                                 cell.Y <= std::min(l.Vert.LastFullVisibleCell + 1, FRowCount - 1));
            if (!counts) break;
            if (FGridState == gsSelecting) {
                // Moves within the same cell are skipped, so the selection is updated once per
                // cell entered.
                if (cell != FAnchor) SetSelectionAnchor(cell, true);
            } else if (FGridState == gsRowMoving) {
                TrackMoveTarget(Y, cell.Y, TPoint(X, Y), true, l);
            } else {
                TrackMoveTarget(X, cell.X, TPoint(X, Y), false, l);
            }
            break;
        }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

// The offset between the pointer and the line is taken in reading order: on a
// right-to-left grid it points the other way on the screen.
int TCustomGridLx::SizingLineAt(int X, int Y) const {
    // FSizingOfs is the edge minus the press point, which keeps the line from jumping to the
    // pointer. Pressed at 98 beside an edge at 100, the offset is 2, and a pointer at 150 puts the
    // line at 152. Rows are not mirrored, so they need no second case.
    if (FGridState == gsRowSizing) return Y + FSizingOfs;
    return UseRightToLeftAlignment() ? X - FSizingOfs : X + FSizingOfs;
}

// Works out the new size of line FSizingIndex as the distance from its unmoved side to FSizingPos.
// FSizingPos must be in reading order here, which MouseButtonUp sees to.
int TCustomGridLx::SizingExtentAtRelease(const TGridAxisLayoutLx& A) {
    const int elw = A.EffectiveLineWidth;
    const int index = FSizingIndex;
    // Lines at the far end are sized by their near edge, so their far side stays put and the size
    // is measured back from it. With ContraBoundary 300, a line width of 1 and an extent of 40,
    // the far side is 299 + 41 = 340; a release at 290 gives 50.
    if (index >= A.GridCellCount) {
        int end = A.ContraBoundary - elw;
        for (int i = A.GridCellCount; i <= index; ++i) end += A.GetExtent(i) + elw;
        return end - FSizingPos;
    }
    int start;
    if (index < A.FixedCellCount) {
        start = A.FrozenBoundary;
        for (int i = A.FixedCellCount - A.FrozenCellCount; i < index; ++i) start += A.GetExtent(i) + elw;
        // A line that is fixed but not frozen lies before FrozenBoundary, so the sum starts again
        // from the near indent.
        if (index < A.FixedCellCount - A.FrozenCellCount) {
            start = A.NearIndent;
            for (int i = 0; i < index; ++i) start += A.GetExtent(i) + elw;
        }
    } else {
        start = A.FirstCellStart;
        for (int i = A.FirstGridCell; i < index; ++i) start += A.GetExtent(i) + elw;
    }
    return FSizingPos - start;
}

// Completes the state that MouseButtonDown began. When a step throws, the state and both drawing
// flags are reset before the exception goes on, so the grid does not stay in a drag.
void TCustomGridLx::MouseButtonUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TPoint pt(X, Y);
    try {
        switch (FGridState) {
            case gsSelecting:
                // The release point is taken as one more move, so the selection reaches the cell
                // under the pointer even if no move was sent for it.
                MousePointerMove(Shift, X, Y);
                KillTimer(GridTimerId);
                SyncInplaceEditor();
                Click();
                break;
            case gsRowSizing:
            case gsColSizing: {
                TGridLayoutLx l;
                CalcAxisLayout(l);
                // Hidden while FSizingPos is still a client coordinate. After the conversion on a
                // right-to-left grid the wrong strip would be repainted.
                XorSizingLine(l);
                if (FGridState == gsColSizing && UseRightToLeftAlignment()) FSizingPos = ClientWidth() - FSizingPos;
                const bool rows = FGridState == gsRowSizing;
                const int extent = SizingExtentAtRelease(rows ? l.Vert : l.Horz);
                // A line dragged onto or past its own near side gives 1 or less, and the old size
                // is kept. A drag therefore cannot hide a line.
                if (extent > 1) {
                    if (rows)
                        SetRowHeights(FSizingIndex, extent);
                    else
                        SetColWidths(FSizingIndex, extent);
                    NotifyDesignerModified();
                }
                break;
            }
            case gsRowMoving: {
                TGridLayoutLx l;
                CalcAxisLayout(l);
                // The state is still gsRowMoving and FMovePos still names the marked row, so this
                // second toggle removes the mark. It comes before the drop is confirmed.
                DrawMoveIndicator(l);
                KillTimer(GridTimerId);
                // The confirmation is asked even when the row was dropped where it started,
                // because it stands first in the condition. A refusal leaves the order as it was.
                if (ConfirmRowDrop(FMoveIndex, FMovePos, pt) && FMoveIndex != FMovePos) {
                    RelocateRow(FMoveIndex, FMovePos);
                    NotifyDesignerModified();
                }
                SyncInplaceEditor();
                break;
            }
            case gsColMoving:
                HideMoveIndicator();
                KillTimer(GridTimerId);
                if (ConfirmColumnDrop(FMoveIndex, FMovePos, pt) && FMoveIndex != FMovePos) {
                    RelocateColumn(FMoveIndex, FMovePos);
                    NotifyDesignerModified();
                }
                SyncInplaceEditor();
                break;
            case gsNormal:
                SyncInplaceEditor();
                break;
        }
    } catch (...) {
        FGridState = gsNormal;
        FSizingLineShown = false;
        FRowMoveMarkShown = false;
        throw;
    }
    // The grid is back to normal before the base class reports the release, so code run from there
    // does not find a drag in progress.
    FGridState = gsNormal;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- sizing

bool TCustomGridLx::DetectAxisEdge(const TGridAxisLayoutLx& A, int P, int& Index, int& EdgePos) {
    // P and the edges are in reading order along the axis. Thin lines get a wider catch zone: for
    // a line width of 1, w is 7 and d is 3, so an edge at 100 is hit from 97 to 104. Lines wider
    // than 6 pixels are hit on their own width, with no margin before them.
    const int elw = A.EffectiveLineWidth;
    int w = elw, d = 0;
    if (elw <= 6) {
        w = 7;
        d = (7 - elw) / 2;
    }
    auto hits = [&](int g) { return P >= g - d && P <= g - d + w; };
    // Frozen lines, then the scrolled ones: each by its far edge.
    int pos = A.FrozenBoundary;
    for (int i = A.FixedCellCount - A.FrozenCellCount; i < A.FixedCellCount; ++i) {
        pos += A.GetExtent(i);
        // An edge past the grid boundary is out of sight, and the following ones lie further
        // still.
        if (pos > A.GridBoundary) break;
        if (hits(pos)) {
            Index = i;
            EdgePos = pos;
            return true;
        }
        pos += elw;
    }
    pos = A.FirstCellStart;
    for (int i = A.FirstGridCell; i < A.GridCellCount; ++i) {
        pos += A.GetExtent(i);
        if (pos > A.GridBoundary) break;
        if (hits(pos)) {
            Index = i;
            EdgePos = pos;
            return true;
        }
        pos += elw;
    }
    if (A.GridBoundary == A.DataEnd && P >= A.DataEnd - d && P <= A.DataEnd) {
        Index = A.LastFullVisibleCell + (A.FullVisBoundary > A.FixedBoundary ? 1 : 0);
        Index = std::min(Index, A.GridCellCount - 1);
        EdgePos = A.DataEnd;
        return true;
    }
    if (A.ContraCellCount > 0) {
        // The first line at the far end has no neighbour of its own kind in front of it, so the
        // strip just after ContraBoundary stands for its near edge.
        if (P >= A.ContraBoundary && P <= A.ContraBoundary + d) {
            Index = A.GridCellCount;
            EdgePos = A.DataEnd;
            return true;
        }
        pos = A.ContraBoundary + elw;
        for (int i = A.GridCellCount; i < A.TotalCellCount - 1; ++i) {
            pos += A.GetExtent(i);
            if (pos > A.GridExtent) break;
            if (hits(pos)) {
                // The far edge of line i is the near edge of line i + 1, and these lines are sized
                // by their near edge. The loop stops before the last line, whose far edge is
                // therefore not offered.
                Index = i + 1;
                EdgePos = pos;
                return true;
            }
            pos += elw;
        }
    }
    return false;
}

// Looks for a line edge under a client point and changes nothing but its output arguments, so
// WMSetCursor and IsSizingPoint can probe with local variables. State and Index are reset at once;
// SizingPos and SizingOfs are written on a hit alone and must not be read otherwise.
void TCustomGridLx::DetectSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                      const TGridLayoutLx& Layout) {
    State = gsNormal;
    Index = -1;
    TGridOptions opts = FOptions;
    if (FComponentState.Contains(csDesigning)) opts = opts + DesignOptionsBoost;
    if (!opts.Contains(goRowSizing) && !opts.Contains(goColSizing)) return;
    const TGridAxisLayoutLx &H = Layout.Horz, &V = Layout.Vert;
    const bool rtl = UseRightToLeftAlignment();
    const int w = ClientWidth();
    int edge = 0;
    // Columns are sized in the heading band, between the near indent and the start of the frozen
    // rows, and past the start of the frozen columns. The band is tested on the screen side, then
    // X is mirrored: in a width of 400, X 302 becomes 98.
    if (opts.Contains(goColSizing) && (rtl ? X < w - H.FrozenBoundary : X > H.FrozenBoundary) && Y >= V.NearIndent &&
        Y < V.FrozenBoundary) {
        const int p = rtl ? w - X : X;
        if (DetectAxisEdge(H, p, Index, edge)) {
            State = gsColSizing;
            SizingPos = edge;
            SizingOfs = edge - p;
        }
        // Leaves whether or not an edge was hit: a point in the heading band is not tried for rows
        // as well.
        return;
    }
    if (opts.Contains(goRowSizing) && Y > V.FrozenBoundary && (rtl ? X > w - H.FrozenBoundary : X < H.FrozenBoundary)) {
        if (DetectAxisEdge(V, Y, Index, edge)) {
            State = gsRowSizing;
            SizingPos = edge;
            SizingOfs = edge - Y;
        }
    }
}

// WndProc uses this to answer the designer's hit test. It says no during a drag, since a second
// sizing cannot begin then.
bool TCustomGridLx::IsSizingPoint(int X, int Y) {
    if (FGridState != gsNormal) return false;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    TGridState state = gsNormal;
    int index = -1, pos = 0, ofs = 0;
    DetectSizingState(X, Y, state, index, pos, ofs, l);
    return state != gsNormal;
}

// Gives the ends of the sizing line across the axis being sized. For a row line on a right-to-left
// grid the start is larger than the end, so the caller has to put them in order.
void TCustomGridLx::GetSizingLineBounds(const TGridLayoutLx& Layout, int& StartPos, int& EndPos) {
    if (FGridState == gsColSizing) {
        StartPos = Layout.Vert.NearIndent;
        EndPos = Layout.Vert.GridExtent;
    } else if (UseRightToLeftAlignment()) {
        StartPos = Layout.Horz.OuterEnd;
        EndPos = Layout.Horz.OuterEnd - Layout.Horz.GridExtent;
    } else {
        StartPos = Layout.Horz.NearIndent;
        EndPos = Layout.Horz.GridExtent;
    }
}

// FGridState must be a sizing state and FSizingPos a client coordinate when this is called: they
// choose the strip to repaint.
void TCustomGridLx::XorSizingLine(const TGridLayoutLx& Layout) {
    // Drawn as an overlay of the next paint: toggling it twice leaves the
    // picture as it was, like a line drawn twice in XOR.
    FSizingLineShown = !FSizingLineShown;
    if (!HandleAllocated()) return;
    int from = 0, to = 0;
    GetSizingLineBounds(Layout, from, to);
    if (from > to) std::swap(from, to);
    TRect r;
    if (FGridState == gsRowSizing) {
        // The strip covers the line and a pixel on both sides: a position of 100 repaints 99, 100
        // and 101, as the far side of a rectangle is not included.
        r = TRect(from, FSizingPos - 1, to + 1, FSizingPos + 2);
    } else {
        r = TRect(FSizingPos - 1, from, FSizingPos + 2, to + 1);
    }
    InvalidateRect(&r, false);
}

void TCustomGridLx::WMSetCursor(TWMSetCursor& Message) {
    constexpr int ClientArea = 1;
    if (Message.HitTest() == ClientArea) {
        // While a line is being sized the state itself decides, so the split cursor stays even
        // when the pointer runs ahead of the edge. Otherwise the last mouse point is probed.
        TGridState state = FGridState;
        if (state == gsNormal) {
            TGridLayoutLx l;
            CalcAxisLayout(l);
            int index = -1, pos = 0, ofs = 0;
            DetectSizingState(FHitTest.X, FHitTest.Y, state, index, pos, ofs, l);
        }
        const bool split = state == gsRowSizing || state == gsColSizing;
        if (split) {
            // The former cursor is saved on entering the edge and not on repeated messages, which
            // would save the split cursor as the one to restore.
            if (!FSplitCursorOn) {
                FCursorBeforeSplit = Cursor();
                FSplitCursorOn = true;
            }
            SetCursor(state == gsRowSizing ? crVSplit : crHSplit);
            Message.Result = 1;
            return;
        }
        if (FSplitCursorOn) {
            FSplitCursorOn = false;
            SetCursor(FCursorBeforeSplit);
        }
    }
    TCustomControl::WMSetCursor(Message);
}

// ---------------------------------------------------------------- moving

void TCustomGridLx::DrawMoveIndicator(const TGridLayoutLx& Layout) {
    // The row mark is a toggle: a second call with the same FMovePos takes it away. The column
    // arrow below is not, so repeated calls just move it.
    if (FGridState == gsRowMoving) {
        const TRect r = CellBoundsRect(0, FMovePos);
        // A row moving down lands after the target, one moving up lands before it. Dragging row 2
        // to row 5 marks the bottom of row 5; dragging 5 to 2 marks the top of row 2.
        FRowMoveMarkPos = FMoveIndex < FMovePos ? r.Bottom : r.Top;
        FRowMoveMarkShown = !FRowMoveMarkShown;
        if (HandleAllocated()) {
            const TRect band(0, FRowMoveMarkPos - 3, ClientWidth(), FRowMoveMarkPos + 4);
            InvalidateRect(&band, false);
        }
        return;
    }
    const TRect r = CellBoundsRect(FMovePos, 0);
    int x;
    // The side is kept in reading order, so on a right-to-left grid the "right" side of the target
    // is its left edge on the screen.
    if (UseRightToLeftAlignment())
        x = FMovePosRightSite ? r.Left : r.Right;
    else
        x = FMovePosRightSite ? r.Right : r.Left - 1;
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    // The line object is shared, so the grid's own flag is not enough: the line must also still be
    // visible to be moved instead of started again.
    if (FMoveArrowShown && line->Visible()) {
        line->MoveToFor(this, TPoint(x, Layout.Vert.NearIndent));
    } else {
        line->StartShow(this, TPoint(x, Layout.Vert.NearIndent), true, Layout.Vert.GridExtent - Layout.Vert.NearIndent);
        FMoveArrowShown = true;
    }
}

void TCustomGridLx::HideMoveIndicator() {
    FMoveArrowShown = false;
    GetSharedGridMoveLine()->Hide();
}

namespace {

bool RightSideFor(int MoveIndex, int Target, int X, const TRect& TargetRect, const std::function<int(int)>& Width) {
    // X and TargetRect are in reading order. Suppose hidden column 3 is moved, column 4 is hidden
    // too and the target is column 5 at 100 to 180: X 120 is left of the middle, 140, and gives
    // left, while 150 gives right.
    if (Width(MoveIndex) < 1) {
        // A hidden moved column: the first visible column after it and the
        // hidden ones that follow it, pressed in its left half, means "left".
        int next = MoveIndex + 1;
        while (next < Target && Width(next) < 1) ++next;
        if (next == Target && X < (TargetRect.Left + TargetRect.Right) / 2) return false;
    }
    // For a visible column the direction alone decides: 2 to 5 is the right side; 5 to 2, and 2 to
    // 2, are the left.
    return MoveIndex < Target;
}

// A cell's place as the painters lay it out, left to right: a right-to-left
// grid shows it mirrored.
TRect LaidOutRect(const TRect& Shown, bool Mirrored, int Width) {
    // In a width of 400, a cell shown from 250 to 300 is laid out from 100 to 150.
    return Mirrored ? TRect(Width - Shown.Right, Shown.Top, Width - Shown.Left, Shown.Bottom) : Shown;
}

}  // namespace

// Begins a column move without going through MouseButtonDown. The state and the timer are set
// after CanBeginColumnDrag agrees; after a refusal FMoveIndex and FMovePos hold new values, but
// the grid stays in its former state.
void TCustomGridLx::StartColumnMoving(int Index, int X, int Y, const TGridLayoutLx& Layout) {
    FMoveIndex = Index;
    const TGridCoord cell = PointToCell(X, Y, Layout);
    // A point over a fixed column, or one that yields a smaller index, is raised to the first
    // scrolled column.
    FMovePos = std::max(cell.X, FTopLeft.X);
    const bool rtl = UseRightToLeftAlignment();
    FMovePosRightSite = RightSideFor(FMoveIndex, FMovePos, rtl ? ClientWidth() - X : X,
                                     LaidOutRect(CellBoundsRect(FMovePos, 0), rtl, ClientWidth()),
                                     [this](int i) { return GetColWidths(i); });
    if (CanBeginColumnDrag(FMoveIndex, FMovePos, TPoint(X, Y))) {
        FGridState = gsColMoving;
        Update();
        DrawMoveIndicator(Layout);
        SetTimer(GridTimerId, GridTimerInterval);
    }
}

// Moves the drop target of a dragged line to the pointer and scrolls when the pointer is outside
// the data. Mouse moves and timer ticks both come here. Layout is recalculated after a scroll, so
// the caller's copy changes too.
void TCustomGridLx::TrackMoveTarget(int Pos, int Target, const TPoint& MousePt, bool IsRows, TGridLayoutLx& Layout) {
    // From here on Pos is in reading order like the boundaries it is compared with, which is also
    // why the scroll calls below pass false for mirroring.
    if (!IsRows && UseRightToLeftAlignment()) Pos = ClientWidth() - Pos;
    const TGridAxisLayoutLx* A = IsRows ? &Layout.Vert : &Layout.Horz;
    const bool newSide = IsRows ? FMoveIndex < FMovePos
                                : RightSideFor(FMoveIndex, Target, Pos,
                                               LaidOutRect(CellBoundsRect(std::max(Target, 0), 0),
                                                           UseRightToLeftAlignment(), ClientWidth()),
                                               [this](int i) { return GetColWidths(i); });
    const int fixedCount = IsRows ? FFixedRows : FFixedCols;
    const int lastLine = (IsRows ? FRowCount : FColCount) - 1;
    if (Target == FMovePos && newSide == FMovePosRightSite) return;
    // The target is already the first line, nothing is scrolled off and the pointer is before the
    // data: there is nowhere further back to go. The next test does the same at the last line.
    if (A->DataOffset == 0 && FMovePos == fixedCount && Pos < A->FixedBoundary) return;
    if (FMovePos == lastLine && Pos > A->GridBoundary) return;
    // The row mark is toggled off while FMovePos and the scroll position still match where it was
    // drawn; the last call of the method shows it again.
    if (IsRows) DrawMoveIndicator(Layout);
    FLastMoveScrolledForward = false;
    if (Pos < A->FixedBoundary) {
        if (FMovePos > fixedCount || A->DataOffset != 0) {
            ApplyScrollBarAction(IsRows ? SB_VERT : SB_HORZ, SB_LINEUP, 0, false);
            Update();
            CalcAxisLayout(Layout);
            A = IsRows ? &Layout.Vert : &Layout.Horz;
        }
        Target = A->FirstGridCell;
    } else if (Pos >= A->FullVisBoundary) {
        // Scrolls forward after the target has reached the last fully visible line. The first step
        // past the boundary just moves the mark there, and the following ones scroll.
        if (FMovePos == A->LastFullVisibleCell && FMovePos != lastLine) {
            const int before = A->FirstGridCell, beforeOff = A->DataOffset;
            ApplyScrollBarAction(IsRows ? SB_VERT : SB_HORZ, SB_LINEDOWN, 0, false);
            Update();
            CalcAxisLayout(Layout);
            A = IsRows ? &Layout.Vert : &Layout.Horz;
            // Remembers whether the scroll really went anywhere; ColumnMoveTimerInterval slows
            // down after one that did.
            FLastMoveScrolledForward = A->FirstGridCell > before || A->DataOffset > beforeOff;
        }
        Target = A->LastFullVisibleCell;
    } else if (Target == -1) {
        Target = FMovePos;
    }
    // The queries get copies, so FMoveIndex is not exposed to them and FMovePos takes Target, not
    // dest. After a refusal the old target stays and its mark is drawn again.
    int origin = FMoveIndex, dest = Target;
    const bool ok = IsRows ? CanDragRowTo(origin, dest, MousePt) : CanDragColumnTo(origin, dest, MousePt);
    if (ok) {
        FMovePos = Target;
        FMovePosRightSite = IsRows ? FMoveIndex < FMovePos
                                   : RightSideFor(FMoveIndex, Target, Pos,
                                                  LaidOutRect(CellBoundsRect(Target, 0), UseRightToLeftAlignment(),
                                                              ClientWidth()),
                                                  [this](int i) { return GetColWidths(i); });
    }
    DrawMoveIndicator(Layout);
}

// ---------------------------------------------------------------- the timer

void TCustomGridLx::WMTimer(TWMTimer& Message) {
    if (Message.TimerID() != GridTimerId ||
        (FGridState != gsSelecting && FGridState != gsRowMoving && FGridState != gsColMoving)) {
        TCustomControl::WMTimer(Message);
        return;
    }
    // A timer message carries no mouse point, so the cursor is read from the system and converted.
    const TPoint screen = GetCursorPos();
    const TPoint p = ScreenToClient(screen);
    TGridLayoutLx l;
    CalcAxisLayout(l);
    const TGridCoord cell = PointToCell(p.X, p.Y, l);
    const TGridAxisLayoutLx &H = l.Horz, &V = l.Vert;
    switch (FGridState) {
        case gsSelecting: {
            TGridScrollDirectionsLx d;
            const int w = ClientWidth();
            // On a right-to-left grid the directions keep their reading-order meaning: a pointer
            // past the left end of the data scrolls towards higher columns.
            if (UseRightToLeftAlignment()) {
                if (p.X < w - H.FullVisBoundary) d.Include(sdRightLx);
                if (p.X > w - H.FixedBoundary) d.Include(sdLeftLx);
            } else {
                if (p.X < H.FixedBoundary) d.Include(sdLeftLx);
                if (p.X > H.FullVisBoundary) d.Include(sdRightLx);
            }
            if (p.Y < V.FixedBoundary) d.Include(sdUpLx);
            if (p.Y > V.FullVisBoundary) d.Include(sdDownLx);
            // A pointer beyond a corner gives two directions, and the selection then scrolls both
            // ways in one tick.
            if (!d.Empty()) AutoScrollSelection(d);
            break;
        }
        case gsRowMoving:
            TrackMoveTarget(p.Y, cell.Y, p, true, l);
            break;
        case gsColMoving: {
            TrackMoveTarget(p.X, cell.X, p, false, l);
            // TrackMoveTarget may have scrolled, and the interval depends on the boundaries after
            // that. The timer is then set again under the same id with the new pace.
            CalcAxisLayout(l);
            const int interval = ColumnMoveTimerInterval(screen, l);
            SetTimer(GridTimerId, UINT(interval));
            break;
        }
        default:
            break;
    }
}

// The further out the mouse, the faster the columns scroll: the timer's
// interval for a mouse at a screen point while a column moves.
int TCustomGridLx::ColumnMoveTimerInterval(const TPoint& ScreenPt, const TGridLayoutLx& Layout) {
    const TPoint p = ScreenToClient(ScreenPt);
    // S is the room outside the edge, capped at 200, and M how far out the mouse is. With S 200, M
    // 5 gives 300 + 60 = 360 ms, M 20 gives 30 + 60 = 90 and M 110 gives 3 + 60 = 63. The first 10
    // pixels share the slowest pace.
    auto formula = [](int S, int M) {
        const int div = M > 10 ? M - 10 : 1;
        return int(std::lround(double(S) / div * 1.5)) + int(GridTimerInterval);
    };
    int interval;
    if (FMovePos < FFixedCols) {
        interval = GridTimerInterval;
    } else if (p.X < Layout.Horz.FixedBoundary) {
        // Compared in screen coordinates, since the room is limited by the screen: a grid whose
        // edge is 80 pixels from the left of the screen gets S 80, not 200.
        const int edge = ClientToScreen(TPoint(Layout.Horz.FixedBoundary, 0)).X;
        const int S = std::min(edge, 200);
        interval = formula(S, std::min(edge - ScreenPt.X, S));
    } else if (p.X > Layout.Horz.DataEnd) {
        const int edge = ClientToScreen(TPoint(Layout.Horz.DataEnd, 0)).X;
        const int S = std::min(Screen->DesktopRect().Right - edge, 200);
        interval = formula(S, std::min(ScreenPt.X - edge, S));
    } else {
        interval = FLastMoveScrolledForward ? 360 : int(GridTimerInterval);
    }
    // A timer below 10 ms would starve the painting.
    return std::max(10, interval);
}

// ---------------------------------------------------------------- cancelling

void TCustomGridLx::CancelGridState() {
    switch (FGridState) {
        case gsSelecting:
            KillTimer(GridTimerId);
            break;
        case gsRowSizing:
        case gsColSizing: {
            TGridLayoutLx l;
            CalcAxisLayout(l);
            // The call is a toggle, so it is made just when the line is shown; otherwise it would
            // bring the line up.
            if (FSizingLineShown) XorSizingLine(l);
            break;
        }
        case gsRowMoving:
        case gsColMoving:
            if (FGridState == gsRowMoving && FRowMoveMarkShown) {
                TGridLayoutLx l;
                CalcAxisLayout(l);
                DrawMoveIndicator(l);
            }
            HideMoveIndicator();
            KillTimer(GridTimerId);
            break;
        case gsNormal:
            break;
    }
    FGridState = gsNormal;
}

void TCustomGridLx::WMCancelMode(TMessage& Message) {
    TCustomControl::WMCancelMode(Message);
    CancelGridState();
}
