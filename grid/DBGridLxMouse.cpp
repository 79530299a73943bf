// The grid's mouse: what a press means from where it lands, what dragging
// extends or sizes, what a release finishes and clicks; the grid timer that
// scrolls while a selection is dragged beyond the data; the sizing zones of
// frozen columns and the cursor over the grid.

#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxResources.h"
#include "controls/ToolCtrlsLx.h"

#include "platform/gfx/Cursors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT GridTimerIdLx = 1;
// A pressed title button becomes a drag beyond this many pixels.
constexpr int DragThreshold = 3;
// The column-select zone: the lowest pixels of a title cell.
constexpr int ColumnSelectZone = 7;

// A client rectangle of a right-to-left grid as it reads: from the grid's
// right edge leftwards.
TRect InReadingOrder(const TRect& R, int ClientWidth, bool RightToLeft) {
    if (!RightToLeft) return R;
    return TRect(ClientWidth - R.Right, R.Top, ClientWidth - R.Left, R.Bottom);
}

TRect ScreenRectOf(TControl* C) {
    const TPoint p = C->ClientToScreen(TPoint(0, 0));
    return TRect(p.X, p.Y, p.X + C->Width(), p.Y + C->Height());
}

struct TUpdateLock {
    TCustomDBGridLx* G;
    explicit TUpdateLock(TCustomDBGridLx* g) : G(g) { G->LockUpdates(); }
    ~TUpdateLock() { Release(); }
    void Release() {
        if (G) G->UnlockUpdates();
        G = nullptr;
    }
};

}  // namespace

// ---------------------------------------------------------------- geometry

bool TCustomDBGridLx::IsColumnSelectZone(int X, int Y) {
    if (!FOptions.Contains(dgTitles) || FOptions.Contains(dgRowSelect) || !CanSelectType(gstColumns) ||
        !FDataLink->Active())
        return false;
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.Y != 0 || GridColToColumnIndex(cell.X) < 0) return false;
    const TRect r = CellBoundsRect(cell.X, 0);
    return r.Bottom - r.Top < ColumnSelectZone || Y >= r.Bottom - ColumnSelectZone;
}

// A multi-level title is the column's own only in its leaf band at the
// bottom; the merged bands above it belong to the group of columns.
bool TCustomDBGridLx::IsOnLeafTitle(TGridCoord Cell, int Y) {
    if (!IsUseMultiTitle() || !FOptions.Contains(dgTitles) || Cell.Y != 0) return true;
    const int dataCol = GridColToColumnIndex(Cell.X);
    if (dataCol < 0 || dataCol >= static_cast<int>(FLeafFieldArr.size()) || !FLeafFieldArr[dataCol].FLeaf) return true;
    const TRect r = CellBoundsRect(Cell.X, Cell.Y);
    return Y >= r.Bottom - FLeafFieldArr[dataCol].FLeaf->Height + 1;
}

// ---------------------------------------------------------------- press

void TCustomDBGridLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FGroupDataMovingIndex = -1;  // no grouping-panel level moves from a new press
    FStartShiftState = Shift;
    FPressedCell = TGridCoord(-1, -1);
    FPressedDataCol = -1;
    FDownMousePos = TPoint(X, Y);
    FMoveMousePos = FDownMousePos;
    FPressButton = Button;
    FPressPanelColBefore = FInRowPanelCol;
    // The right button is held by the grid as the left one is: its drag and
    // release come here too.
    if (Button == mbRight) SetMouseCapture(true);
    if (!TryTakeFocus()) return;
    if (GroupingMouseDown(Button, Shift, X, Y)) return;  // grouping hook
    const TGridCoord cell = MouseCoord(X, Y);
    FPressedCell = cell;
    const int dataCol = GridColToColumnIndex(cell.X);
    const int top = TopDataOffset();

    // A record panel's title has presses of its own, none of them the
    // grid's: a double click on a cell border fits the cell, elsewhere each
    // press of it presses the title again (a title button clicks twice).
    const bool panelTitle =
        RowPanelActive() && cell.X >= FIndicatorOffset && cell.Y >= 0 && cell.Y < TitleRowCount();
    if (Button == mbLeft && Shift.Contains(ssDouble) && panelTitle) {
        TGridState st = gsNormal;
        int index = -1, pos = 0, ofs = 0;
        DetectRowPanelCellSizing(X, Y, st, index, pos, ofs);
        if (st != gsNormal) {
            FPressedCell = TGridCoord(-1, -1);
            if (st == gsColSizing && index >= 0 && index < FColumns->Count())
                FitRowPanelCellWidth(FColumns->GetColumn(index));
            return;
        }
    }
    if (Button == mbLeft && Shift.Contains(ssDouble) && !panelTitle) {
        FPressedCell = TGridCoord(-1, -1);  // a double click toggles no check box on release
        TGridLayoutLx l;
        CalcAxisLayout(l);
        TGridState st = gsNormal;
        int index = -1, pos = 0, ofs = 0;
        DetectSizingState(X, Y, st, index, pos, ofs, l);
        if (st == gsColSizing && FOptionsLx.Contains(dghDblClickOptimizeColWidth)) {
            // The column left of the line, with the selected ones.
            const int c = GridColToColumnIndex(index);
            OptimizeSelectedColsWidth(c >= 0 ? FColumns->GetColumn(c) : nullptr);
            // No double click is reported; the press itself is.
            TCustomControl::MouseDown(Button, Shift, X, Y);
            return;
        }
        if (dataCol >= 0 && cell.Y >= top && FDataLink->Active()) {
            TColumnLx* col = FColumns->GetColumn(dataCol);
            const TColumnLxType t = col->GetColumnType();
            if ((t == ctKeyImageList || t == ctCheckboxes) && col->DblClickNextVal())
                StepCheckBoxColumn(col, Shift.Contains(ssShift));
        }
        DblClick();
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }

    // A press on a filter cell edits its condition, also on the column's
    // sizing edge.
    if (cell.Y == top - 1 && MouseFilterRowPress(Button, X, Y, cell)) return;

    // Column and row borders.
    if (Button == mbLeft && IsFrozenColSizingPoint(X, Y)) {
        FDataLink->UpdateData();
        TDBGridLxState st = dgsNormal;
        DetectFrozenColSizing(X, Y, FSizingOfs, FSizingPos, FSizingIndex, st);
        FDBGridLxState = st;
        // While it is dragged the line stands where it is shown.
        if (UseRightToLeftAlignment()) FSizingPos = ClientWidth() - FSizingPos;
        if (!FOptionsLx.Contains(dghTraceColSizing)) XorFrozenSizingLine();
        return;
    }
    if (IsSizingPoint(X, Y)) {
        FDataLink->UpdateData();
        if (FOptionsLx.Contains(dghTraceColSizing) && Button == mbLeft) {
            TGridLayoutLx l;
            CalcAxisLayout(l);
            DetectSizingState(X, Y, FGridState, FSizingIndex, FSizingPos, FSizingOfs, l);
            if (FGridState == gsColSizing) {
                if (UseRightToLeftAlignment()) FSizingPos = ClientWidth() - FSizingPos;
                return;
            }
            FGridState = gsNormal;
        }
        TCustomGridLx::MouseDown(Button, Shift, X, Y);
        return;
    }

    if (cell.X < 0 || cell.Y < 0) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }

    // Whole columns from the lowest strip of their titles.
    if (IsColumnSelectZone(X, Y)) {
        TColumnLx* col = FColumns->GetColumn(dataCol);
        InvalidateColumnAt(cell.X);
        FDBGridLxState = dgsColSelecting;
        StartGridTimer(60);
        TDBGridLxSelectionCols* cols = Selection()->Columns();
        if (Shift.Contains(ssShift)) {
            cols->SelectShift(col);
        } else if (Shift.Contains(ssCtrl)) {
            cols->InvertSelect(col);
        } else {
            Invalidate();
            cols->Select(col, false);
        }
        return;
    }

    if (MouseDownPanels(Button, Shift, X, Y, cell)) return;
    if (cell.Y < top) {
        if (cell.X < FIndicatorOffset && cell.Y == 0) {
            // The indicator title: its menu, or all records selected or
            // cleared; the base grid's press follows.
            const TRect r = CellBoundsRect(cell.X, cell.Y);
            IndicatorTitleMouseDown(Button, Shift, X - r.Left, Y - r.Top);
            ReloadInplaceEditor();
        }
        bool done = false;
        if (IsOnLeafTitle(cell, Y)) MouseTitlePress(Button, Shift, X, Y, cell, done);
        if (done) return;
        FDataLink->UpdateData();
        Canvas()->Pen()->SetColor(TColor(0xC0C0C0));  // what the base grid's press draws with
        TCustomGridLx::MouseDown(FSwapButtons ? mbLeft : Button, Shift, X, Y);
        return;
    }
    if (cell.Y < RowCount()) {
        MouseDataPress(Button, Shift, X, Y, cell);
        return;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomDBGridLx::MouseTitlePress(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell,
                                      bool& Done) {
    const int dataCol = GridColToColumnIndex(Cell.X);
    if (dataCol < 0 || ComponentState().Contains(csDesigning)) return;
    // A record panel's titles answer the left button only (the right one
    // comes here when it moves no columns).
    if (RowPanelActive() && Button != mbLeft) return;
    {
        // The filter button inside the title, whichever button presses it:
        // shown pressed while the mouse stays on it; it neither clicks the
        // title nor moves the column.
        TRect button, cellRect;
        TColumnLx* filtered = nullptr;
        if (TitleFilterButtonHit(Cell, TPoint(X, Y), button, filtered, cellRect) == 8) {
            FTrackingStateRect = button;
            FTracking = true;
            FPressedCol = Cell.X;
            FPressedDataCol = dataCol;
            FDBGridLxState = dgsTitleFilterButtonDown;
            UpdatePressedTitle(X, Y);
            InTitleFilterButtonPressed(filtered);
            Done = true;
            return;
        }
    }
    if (Button == mbRight && FOptionsLx.Contains(dghColumnMove)) {
        Button = mbLeft;
        FSwapButtons = true;
    }
    if (Button != mbLeft) return;
    TColumnLx* col = FColumns->GetColumn(dataCol);
    bool button = col->Title()->TitleButton();
    FireCheckButton(dataCol, col, button);
    if (!button) return;
    // The button is pressed only while the grid holds the mouse: otherwise
    // no release would come to let it go.
    if (MouseCapture()) {
        FTracking = true;
        FPressedCol = Cell.X;
        FPressedDataCol = dataCol;
        FDBGridLxState = dgsNormal;
        UpdatePressedTitle(X, Y);
    }
    Done = true;
}

void TCustomDBGridLx::MouseDataPress(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell) {
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    const bool left = Button == mbLeft, shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    const bool multi = FOptions.Contains(dgMultiSelect), rowSelect = FOptions.Contains(dgRowSelect);
    const bool indicator = Cell.X < FIndicatorOffset;
    const bool rectAllowed = CanSelectType(gstRectangle);
    const int dataCol = GridColToColumnIndex(Cell.X);
    if (FFilterEditMode) StopFilterEdit();
    struct {
        int Col, Row, DataCol;
        TBookmark Mark;
    } saved;
    bool dragStart = false;
    bool resendToEditor = false;
    TUpdateLock lock(this);
    {
        FDataLink->UpdateData();
        if (EditorMode()) LeaveEditorMode();
        HideInplaceEditor();
        saved = {Col(), Row(), SelectedIndex(), ds->Bookmark()};
        FLockAutoShowCurCell = true;
        const bool selectionMoves = shift && multi && (rowSelect || indicator);
        try {
            if (Cell.Y != Row() && !selectionMoves) MoveBy(Cell.Y - Row());
        } catch (...) {
            FLockAutoShowCurCell = false;
            throw;
        }
        FLockAutoShowCurCell = false;
        if (dataCol >= 0) SelectDataColumn(dataCol, 0, false);

        // The grid lost the mouse meanwhile (a handler of the move took it):
        // nothing is tracked, since no release would come to end it.
        if (!MouseCapture()) {
            lock.Release();
            if (!IsUpdateLocked() && HandleAllocated()) Update();
            return;
        }

        // A press on a selected cell of a grid that drags on its own: the
        // first move starts the drag, and the selection stays as it is.
        if (DragMode() == dmAutomatic && left && !shift && dataCol >= 0 &&
            Selection()->DataCellSelected(dataCol, ds->Bookmark())) {
            FSelectedCellPressed = true;
            dragStart = true;
        }
    }
    if (!dragStart) {
        const int oldCol = saved.Col, oldRow = saved.Row, oldDataCol = saved.DataCol;
        const TBookmark oldMark = saved.Mark;

        // Cells followed by the mouse; a rectangle from the press on.
        const TRect area = DataRect();
        const bool inData = X >= area.Left && X < area.Right && Y >= area.Top && Y < area.Bottom;
        if (inData && !(multi && rowSelect)) {
            FTracking = FDataTracking = true;
            if (!ctrl && !shift && FOptionsLx.Contains(dghClearSelection)) {
                if (left || !(dataCol >= 0 && Selection()->DataCellSelected(dataCol, ds->Bookmark())))
                    ClearSelectionIfOption();
            }
            if (dataCol >= 0 && rectAllowed && left && !(ds->Bof() && ds->Eof())) {
                TDBGridLxSelectionRect* rect = Selection()->Rect();
                if (shift) {
                    if (Selection()->SelectionType() == gstRectangle) {
                        rect->Select(dataCol, ds->Bookmark(), true);
                    } else {
                        rect->Select(std::max(0, oldDataCol), oldMark, false);
                        rect->Select(dataCol, ds->Bookmark(), true);
                    }
                } else {
                    // Ctrl adds no cell to a rectangle: the press starts anew.
                    ClearSelectionIfOption();
                }
                FDBGridLxState = dgsRectSelecting;
            }
        }

        // Whole records from the indicator or in row-select mode.
        const bool checkBoxes = FIndicatorOptions.Contains(gioShowRowselCheckboxesLx);
        if (RowPanelActive() && !indicator) {
            // A press in a record's panel selects that record alone, or
            // with Ctrl adds it to the selection or takes it out.
            if (left && multi && rowSelect) {
                FSelecting = false;
                TBookmarkListLx* rows = SelectedRows();
                if (ctrl) {
                    rows->SetCurrentRowSelected(!rows->CurrentRowSelected());
                } else {
                    rows->Clear();
                    rows->SetCurrentRowSelected(true);
                }
            }
        } else if (CanSelectType(gstRecordBookmarks) &&
            ((rowSelect && !checkBoxes) || indicator || (!rectAllowed && !checkBoxes))) {
            FSelecting = false;
            TBookmarkListLx* rows = SelectedRows();
            const TRect box = checkBoxes && indicator ? RowselCheckboxRect(CellBoundsRect(Cell.X, Cell.Y)) : TRect();
            if (checkBoxes) {
                // Only the box itself selects: Shift spans from the current
                // record (to itself on its own box, which changes nothing),
                // a plain press toggles the pressed record.
                if (X >= box.Left && X < box.Right && Y >= box.Top && Y < box.Bottom) {
                    if (shift) {
                        FSelecting = FAntiSelection = true;
                        SelectionMoveBy(true, Cell.Y - Row(), true, false);
                    } else {
                        rows->SetCurrentRowSelected(!rows->CurrentRowSelected());
                    }
                    FSelectionAnchor = ds->Bookmark();
                    FSelectionAnchorSelected = !rows->CurrentRowSelected();
                }
            } else if (shift && Cell.Y != Row()) {
                if (!FSelectionAnchor) {
                    FSelectionAnchor = ds->Bookmark();
                    FSelectionAnchorSelected = false;
                    rows->SetCurrentRowSelected(true);
                }
                FSelecting = FAntiSelection = true;
                SelectionMoveBy(true, Cell.Y - Row(), true, false);
            } else if (left && (ctrl || !FOptionsLx.Contains(dghClearSelection))) {
                rows->SetCurrentRowSelected(!rows->CurrentRowSelected());
            } else if (left) {
                ClearSelectionIfOption();
                rows->SetCurrentRowSelected(true);
            }
            if (!checkBoxes && (rowSelect || !rectAllowed || indicator)) {
                FIndicatorPressed = true;
                FTracking = FSelecting = true;
                FSelectionAnchor = ds->Bookmark();
                FSelectionAnchorSelected = !rows->CurrentRowSelected();
                FAntiSelection = ctrl || !FOptionsLx.Contains(dghClearSelection);
                FDBGridLxState = dgsRowSelecting;
            }
        }

        // An editor always shown comes back over the record pressed, also
        // from its indicator.
        if (left && indicator && IsAlwaysShowEditorActive()) EnterEditorMode();
        if (!left || indicator) {
            ReloadInplaceEditor();
        } else if (dataCol >= 0) {
            // The strip of the cell's edit buttons (its edges count): a press
            // there opens the editor and reaches its button in the same press.
            TColumnLx* col = FColumns->GetColumn(dataCol);
            const TRect cr = CellBoundsRect(Cell.X, Cell.Y);
            const int bw = col->EditButtonsWidth();
            const bool onStrip = bw > 0 && (UseRightToLeftAlignment() ? X >= cr.Left && X <= cr.Left + bw
                                                                      : X >= cr.Right - bw && X <= cr.Right);
            const TColumnLxType t = col->GetColumnType();
            // In a record's panel the cell is the panel's, not the grid's.
            const bool sameCell =
                Col() == oldCol && Row() == oldRow && (!RowPanelActive() || FPressPanelColBefore == dataCol);
            if ((FOptions.Contains(dgAlwaysShowEditor) || onStrip || sameCell) &&
                t != ctKeyImageList && t != ctCheckboxes)
                EnterEditorMode();
            TInplaceEdit* e = InplaceEditor();
            resendToEditor = onStrip && EditorMode() && e && e->Visible();
        }
        if (dataCol >= 0) {
            const TColumnLxType t = FColumns->GetColumn(dataCol)->GetColumnType();
            FPressedCell = (t == ctKeyImageList || t == ctCheckboxes) ? TGridCoord(Cell.X, Row()) : TGridCoord(-1, -1);
        }
    }
    lock.Release();
    if (!IsUpdateLocked() && HandleAllocated()) Update();
    // The press belongs to the drag its first move starts: it is no press of
    // the grid's own to report.
    if (dragStart) return;
    if (resendToEditor) {
        // The editor now covers the point: its button gets this very press.
        TInplaceEdit* e = InplaceEditor();
        const TPoint screen = ClientToScreen(TPoint(X, Y));
        CancelMouseTracking();
        ReleaseMouseGrab();
        if (e->HandleAllocated() && ScreenRectOf(e).Contains(screen)) PassMouseDown(e, screen, mbLeft);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- move

// The sized column follows the pointer (a column anchored at the right
// from the pointer to its right edge). Columns that share the client width
// keep a pixel and a line each right of the sized one: beyond that the
// width stays as it is. The line, the limit and the column's edges are all
// taken in reading order, so a right-to-left grid sizes as a mirror of a
// left-to-right one.
void TCustomDBGridLx::LiveColumnSizing(int X, int Limit) {
    const bool rtl = UseRightToLeftAlignment();
    FSizingPos = SizingLineAt(X, 0);
    if (rtl) FSizingPos = ClientWidth() - FSizingPos;
    if (FAutoFitColWidths && !ComponentState().Contains(csDesigning)) {
        int right = 0;
        for (int c = FSizingIndex + 1; c < TotalColCount(); ++c) right += c >= FIndicatorOffset ? 1 : 0;
        if (FSizingPos >= Limit - right * (1 + GridLineWidth())) return;
    }
    const TRect r = InReadingOrder(CellBoundsRect(FSizingIndex, 0), ClientWidth(), rtl);
    const int width = FSizingIndex >= ColCount() ? r.Right - FSizingPos : FSizingPos - r.Left;
    SetColWidths(FSizingIndex, std::max(1, width));
    NotifyDesignerModified();
}

// The far end live sizing may reach, in reading order: the grid's own title
// sizing to the last shown column's end; the base grid's sizing to the
// right-fixed columns, or without them to the last shown column's end.
int TCustomDBGridLx::LiveSizingLimit(bool OwnSizing) {
    const bool rtl = UseRightToLeftAlignment();
    const int w = ClientWidth();
    if (!OwnSizing && ContraColCount() > 0) return InReadingOrder(CellBoundsRect(ColCount(), 0), w, rtl).Left;
    for (int c = TotalColCount() - 1; c >= FIndicatorOffset; --c)
        if (GetColWidths(c) > 0) return InReadingOrder(CellBoundsRect(c, 0), w, rtl).Right;
    return w;
}

void TCustomDBGridLx::MouseMove(TShiftState Shift, int X, int Y) {
    const TPoint old = FMoveMousePos;
    FMoveMousePos = TPoint(X, Y);
    if (GroupingMouseMove(Shift, X, Y)) return;  // grouping hook
    if (MouseMovePanels(Shift, X, Y)) return;
    {
        // A title filter button lights up while the mouse is over it.
        TRect button, cellRect;
        TColumnLx* col = nullptr;
        const TGridCoord cell = MouseCoord(X, Y);
        const int hot = TitleFilterButtonHit(cell, TPoint(X, Y), button, col, cellRect) == 8 ? cell.X : -1;
        if (hot != FHotTitleFilterButtonCol) {
            FHotTitleFilterButtonCol = hot;
            InvalidateRowAt(0);
        }
    }
    if (FSelectedCellPressed) {
        // The press on a selected cell drags the selection to another place.
        FSelectedCellPressed = false;
        BeginDrag(true);
        return;
    }
    if (FTracking && FPressedCol != -1) {
        // The pressed look follows the mouse: off the title it is released.
        UpdatePressedTitle(X, Y);
        if (FDBGridLxState != dgsTitleDown && FDBGridLxState != dgsTitleFilterButtonDown &&
            FOptionsLx.Contains(dghColumnMove) &&
            (std::abs(X - FDownMousePos.X) > DragThreshold || std::abs(Y - FDownMousePos.Y) > DragThreshold)) {
            // The pressed title turns into a moved column.
            UpdatePressedTitle(-1, -1);
            FTracking = false;
            FPressedCol = -1;
            Canvas()->Pen()->SetColor(TColor(0xC0C0C0));
            TCustomGridLx::MouseDown(mbLeft, FStartShiftState, FDownMousePos.X, FDownMousePos.Y);
        }
    }
    const bool leftHeld = Shift.Contains(ssLeft) || FPressButton == mbLeft;
    if (FIndicatorPressed || FDataTracking || FDBGridLxState == dgsRectSelecting) {
        // Into the grid: a right-to-left grid stands at the client's right end.
        const int cx = UseRightToLeftAlignment()
                           ? std::clamp(X, std::min(ClientWidth() - 1, ClientWidth() - GridWidth() + 1), ClientWidth() - 1)
                           : std::clamp(X, 0, std::max(0, GridWidth() - 1));
        const int cy = std::clamp(Y, 0, std::max(0, GridHeight() - 1));
        const TGridCoord cell = MouseCoord(cx, cy);
        const bool moved = old != FMoveMousePos;
        const TRect area = DataRect();
        if (Y > area.Top && Y < area.Bottom && cell.Y >= TopDataOffset() && cell.Y != Row())
            SelectionMoveBy(leftHeld && moved, cell.Y - Row(), FDBGridLxState != dgsRectSelecting, false);
        if (FDataTracking && X > area.Left && X < area.Right && cell.X != Col()) {
            const int dc = GridColToColumnIndex(cell.X);
            if (dc >= 0) {
                SelectDataColumn(dc, cell.X > Col() ? 1 : -1, CanSelectType(gstRectangle));
                if (FDBGridLxState == dgsRectSelecting && DataSet())
                    Selection()->Rect()->Select(dc, DataSet()->Bookmark(), moved);
            }
        }
        FDownMousePos = TPoint(X, Y);
        FMouseShift = Shift;
        AutoScrollWhileSelecting();
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    if (FDBGridLxState == dgsColSelecting) {
        const TRect area = DataRect();
        const int dc = GridColToColumnIndex(MouseCoord(X, std::max(0, Y)).X);
        if (X > area.Left && X < area.Right && dc >= 0)
            Selection()->Columns()->SelectShift(FColumns->GetColumn(dc));
        else
            AutoScrollWhileSelecting();
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    const bool live = FOptionsLx.Contains(dghTraceColSizing);
    if (FDBGridLxState == dgsColSizing) {
        if (live) {
            LiveColumnSizing(X, LiveSizingLimit(true));
        } else {
            XorFrozenSizingLine();
            FSizingPos = SizingLineAt(X, Y);
            XorFrozenSizingLine();
        }
    } else if (live && FGridState == gsColSizing) {
        LiveColumnSizing(X, LiveSizingLimit(false));
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    TCustomGridLx::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------- release

void TCustomDBGridLx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The grid took the mouse at a right press (the left button's is taken
    // for it): its release gives it back, whatever the release does.
    struct TRightRelease {
        TCustomDBGridLx* G;
        bool Right;
        ~TRightRelease() {
            if (Right && G->MouseCapture()) G->SetMouseCapture(false);
        }
    } rightRelease{this, Button == mbRight};
    if (GroupingMouseUp(Button, Shift, X, Y)) return;  // grouping hook
    if (MouseUpPanels(Button, Shift, X, Y)) return;
    if (FinishRowPanelCellSizing(Shift, X, Y)) return;
    const TGridCoord cell = MouseCoord(X, Y);
    const bool live = FOptionsLx.Contains(dghTraceColSizing);
    if (FDBGridLxState == dgsColSizing && !live) {
        XorFrozenSizingLine();
        // The line stood where it was shown; the widths before it count in
        // reading order.
        if (UseRightToLeftAlignment()) FSizingPos = ClientWidth() - FSizingPos;
        int left = 0;
        const int lw = GridLineWidth();
        for (int i = 0; i < FSizingIndex; ++i) left += GetColWidths(i) + lw;
        const int width = FSizingPos - left;
        if (width > 1) {
            SetColWidths(FSizingIndex, width);
            NotifyDesignerModified();
        }
    }
    if (FSelectedCellPressed) {
        FSelectedCellPressed = false;
        if (Shift.Contains(ssCtrl) && FOptions.Contains(dgRowSelect))
            SelectedRows()->SetCurrentRowSelected(!SelectedRows()->CurrentRowSelected());
        else
            ClearSelectionIfOption();
        return;
    }
    if (live && FGridState == gsColSizing) {
        FGridState = gsNormal;
        FDBGridLxState = dgsNormal;
        TCustomControl::MouseUp(Button, Shift, X, Y);
        return;
    }
    // A title click counts only where the title is shown pressed at the
    // release: on its own cell (its own band of a multi-level title).
    const bool titleTracked = FTracking && FPressedCol >= 0;
    if (titleTracked) UpdatePressedTitle(X, Y);
    const bool releasedOnTitle = titleTracked && FTitlePressed;
    const TDBGridLxState wasState = FDBGridLxState;
    FDBGridLxState = dgsNormal;
    const TGridState baseState = FGridState;
    FSelecting = false;
    // A row border let go: the rows' height is the user's now.
    if (baseState == gsRowSizing) FDefaultRowChanged = true;
    if (titleTracked) {
        const bool counts = releasedOnTitle && wasState != dgsTitleFilterButtonDown;
        const int pressed = FPressedCol;
        UpdatePressedTitle(-1, -1);
        FTracking = false;
        FPressedCol = -1;
        const int dataCol = GridColToColumnIndex(pressed);
        if (counts && dataCol >= 0) {
            TColumnLx* col = FColumns->GetColumn(dataCol);
            TitleButtonClick(col, Shift.Contains(ssCtrl));
        }
    } else if (FSwapButtons) {
        FSwapButtons = false;
        Button = mbLeft;
    }
    if (FIndicatorPressed || FDataTracking) {
        FTracking = false;
        FIndicatorPressed = false;
        FDataTracking = false;
    }
    if (wasState != dgsNormal) StopGridTimer();
    TCustomGridLx::MouseUp(Button, Shift, X, Y);
    if (baseState == gsRowSizing || baseState == gsColSizing) {
        FPressedCell = TGridCoord(-1, -1);
        return;
    }
    // A release over the cell editor (the press on the current cell showed
    // it there) belongs to the editor: it clicks no cell.
    if (TInplaceEdit* editor = InplaceEditor();
        editor && editor->Visible() && PtInRect(editor->BoundsRect(), TPoint(X, Y))) {
        FPressedCell = TGridCoord(-1, -1);
        return;
    }
    const int dataCol = GridColToColumnIndex(cell.X);
    int areaCol = 0, areaRow = 0;
    const TCellTypeLx area =
        cell.X >= 0 && cell.Y >= 0 ? GetCellType(cell.X, cell.Y, areaCol, areaRow) : TCellTypeLx();
    // A footer shows sums, not a record: a click there is no cell's.
    if (Button == mbLeft && dataCol >= 0 && cell.Y >= 0 && area.Vert != gctFooterLx) {
        TColumnLx* col = FColumns->GetColumn(dataCol);
        if (cell.Y < TopDataOffset()) {
            if (OnTitleClick) OnTitleClick(col);
        } else if (ClickTreeNodeButton(X, Y, true)) {
            // The node's button had the press: the click is its own.
            FDefaultRowChanged = false;
            FPressedCell = TGridCoord(-1, -1);
            return;
        } else if (OnCellClick) {
            OnCellClick(col);
        }
    }
    FDefaultRowChanged = false;
    // A check box changes on the release over the cell it was pressed on
    // (in a record's panel, which is one grid cell, over the box's own cell
    // of the panel), unless the release is on the row's detail button, which
    // the press already worked.
    const auto onPressedPanelCell = [&] {
        if (!RowPanelActive()) return true;
        const TPoint in = RowPanelPointAt(CellBoundsRect(cell.X, cell.Y), TPoint(X, Y));
        TColumnLx* at = GetColumnInRowPanelAtPos(in, false);
        return at && at->Index() == dataCol;
    };
    if (FPressedCell.X >= 0 && cell.X == FPressedCell.X && cell.Y == FPressedCell.Y && dataCol >= 0 &&
        cell.Y >= TopDataOffset() && !IsMouseOnRowDetailButton(Button, Shift, X, Y) && onPressedPanelCell()) {
        TColumnLx* col = FColumns->GetColumn(dataCol);
        const TColumnLxType t = col->GetColumnType();
        if ((t == ctKeyImageList || t == ctCheckboxes) && !col->DblClickNextVal() && !Shift.Contains(ssDouble) &&
            col->CanModify(true))
            StepCheckBoxColumn(col, Shift.Contains(ssShift));
    }
    FPressedCell = TGridCoord(-1, -1);
}

// ---------------------------------------------------------------- grid timer

// The interval is taken as asked, only 0 ms is not: a timer that fires at
// every turn of the event loop would run ahead of the painting, so it runs
// at 10 ms, the shortest a window timer runs at.
void TCustomDBGridLx::StartGridTimer(int Interval) {
    const int run = Interval <= 0 ? 10 : Interval;
    if (!FTimerActive || Interval != FTimerInterval) {
        if (FTimerActive) KillTimer(GridTimerIdLx);
        SetTimer(GridTimerIdLx, UINT(run));
        FTimerInterval = Interval;
    }
    FTimerRunInterval = run;
    FTimerActive = true;
}

void TCustomDBGridLx::StopGridTimer() {
    if (!FTimerActive) return;
    KillTimer(GridTimerIdLx);
    FTimerActive = false;
    FTimerInterval = -1;
}

void TCustomDBGridLx::WMTimer(TWMTimer& Message) {
    if (Message.TimerID() == GridTimerIdLx && FDBGridLxState == dgsRowMoving) {
        CalcRowMovingTarget();
        return;
    }
    if (Message.TimerID() == GridTimerIdLx && FRowPanelColMoving) {
        TrackColumnMove(FMouseShift, FMoveMousePos.X, FMoveMousePos.Y);
        return;
    }
    if (Message.TimerID() == GridTimerIdLx &&
        (FIndicatorPressed || FDataTracking || FDBGridLxState == dgsColSelecting)) {
        AutoScrollWhileSelecting();
        return;
    }
    TCustomGridLx::WMTimer(Message);
}

void TCustomDBGridLx::AutoScrollWhileSelecting() {
    const TRect R = DataRect();
    if (FDBGridLxState == dgsColSelecting) {
        const TPoint P = ScreenToClient(GetCursorPos());
        TDBGridLxSelectionCols* cols = Selection()->Columns();
        TGridLayoutLx l;
        CalcAxisLayout(l);
        const int lastVisible = std::min(l.Horz.LastFullVisibleCell, ColCount() - 1);
        auto extendTo = [&](int GridCol) {
            const int dc = GridColToColumnIndex(GridCol);
            if (dc >= 0) cols->SelectShift(FColumns->GetColumn(dc));
        };
        if (P.X >= R.Right) {
            if (lastVisible < ColCount() - 1) {
                SetLeftCol(LeftCol() + 1);
                extendTo(lastVisible + 1);
            } else {
                extendTo(lastVisible);
            }
            StartGridTimer(std::max(0, 200 - 10 * (P.X - R.Right)));
        } else if (P.X < R.Left) {
            if (LeftCol() > FixedCols()) {
                SetLeftCol(LeftCol() - 1);
                extendTo(LeftCol() > FixedCols() ? LeftCol() - 1 : LeftCol());
            } else {
                extendTo(LeftCol());
            }
            StartGridTimer(std::max(0, 200 - 10 * (R.Left - P.X)));
        }
        return;
    }
    const TPoint P = FDownMousePos;
    int DY = 0, DX = 0, dy = 0, dx = 0;
    if (P.Y < R.Top) {
        DY = -1;
        dy = R.Top - P.Y;
    } else if (P.Y >= R.Bottom) {
        DY = 1;
        dy = P.Y - R.Bottom + 1;
    }
    if (P.X < R.Left) {
        DX = -1;
        dx = R.Left - P.X;
    } else if (P.X >= R.Right) {
        DX = 1;
        dx = P.X - R.Right;
    }
    if (UseRightToLeftAlignment()) DX = -DX;
    const int D = std::max(dx, dy);
    if (DY == 0 && DX == 0) {
        StopGridTimer();
        return;
    }
    const int records = DY * std::min(D / 6, 8);
    {
        TUpdateLock lock(this);
        const bool leftHeld = FMouseShift.Contains(ssLeft) || FPressButton == mbLeft;
        if (DY != 0 && FDBGridLxState != dgsRectSelecting && records != 0) SelectionMoveBy(leftHeld, records, true, false);
        if (DX != 0 && FDataTracking) {
            TGridLayoutLx l;
            CalcAxisLayout(l);
            if (DX < 0 && LeftCol() > FixedCols())
                SetLeftCol(LeftCol() - 1);
            else if (DX > 0 && l.Horz.LastFullVisibleCell < ColCount() - 1)
                SetLeftCol(LeftCol() + 1);
        }
        if (FDBGridLxState == dgsRectSelecting && DataSet() && Selection()->SelectionType() != gstRectangle &&
            Selection()->Rect()->Anchor().Col < 0)
            Selection()->Rect()->Select(std::max(0, SelectedIndex()), DataSet()->Bookmark(), false);
        if (FDBGridLxState != dgsRowSelecting && DX != 0 && SelectedIndex() >= 0)
            SelectDataColumn(SelectedIndex() + DX, DX <= 0 ? -1 : 1, false);
        if (FDBGridLxState == dgsRectSelecting && DataSet()) {
            if (records != 0) MoveBy(records);
            const int col = DX < 0 && LeftCol() <= FixedCols() ? 0 : std::max(0, SelectedIndex());
            Selection()->Rect()->Select(col, DataSet()->Bookmark(), true);
        }
    }
    if (!IsUpdateLocked() && HandleAllocated()) Update();
    StartGridTimer(std::max(0, 200 - 15 * D));
}

// ---------------------------------------------------------------- cancelling

void TCustomDBGridLx::CancelGridState() {
    CancelPanelsState();
    const bool boxDrag = FGridState == gsColMoving && FGroupDataMovingIndex >= 0;
    TCustomGridLx::CancelGridState();
    if (boxDrag) {
        // A box drag given up: the level keeps its column hidden.
        FGroupDataMovingIndex = -1;
        if (FGroupDragShownColumnID >= 0)
            if (auto* c = static_cast<TColumnLx*>(FColumns->FindItemID(FGroupDragShownColumnID))) c->SetVisible(false);
        FGroupDragShownColumnID = -1;
    }
    FTracking = false;
    FDataTracking = false;
    FIndicatorPressed = false;
    UpdatePressedTitle(-1, -1);
    FPressedCol = -1;
    if (FDBGridLxState == dgsColSizing) {
        if (FFrozenSizingLineShown) XorFrozenSizingLine();
    } else if (FDBGridLxState == dgsGroupPanelTitleMoving) {
        // Given up over the grouping panel: its move line goes, nothing moves.
        EndGroupPanelTitleMoving(TShiftState(), 0, false, 0);
    } else if (FDBGridLxState != dgsNormal) {
        StopGridTimer();
    }
    FDBGridLxState = dgsNormal;
}

void TCustomDBGridLx::WMKillFocus(TWMKillFocus& Message) {
    // The focus going to the grid's own cell editor leaves a Ctrl marking
    // of sort columns open: the sort waits for Ctrl to be let go.
    TInplaceEdit* e = InplaceEditor();
    if (!(e && e->HandleAllocated() && Message.FocusedWnd() == e->Handle())) EndSortMarking();
    if (FOptions.Contains(dgRowSelect)) Invalidate();
    TCustomGridLx::WMKillFocus(Message);
    RepaintFocusState();
    HideInTitleFilterList(false);
}

void TCustomDBGridLx::RepaintFocusState() {
    if (IsGridOrEditorFocused() == FSelectionActive) return;
    RepaintSelection();
    const TEditButtonsShowOptionsLx o = FEditButtonsShowOptions;
    if (o.Contains(sebShowOnlyWhenGridActiveLx) && !o.Contains(sebShowOnlyForCurCellLx) &&
        !o.Contains(sebShowOnlyForCurRowLx))
        Invalidate();
}

// ---------------------------------------------------------------- window messages

// The grid paints every pixel itself.
void TCustomDBGridLx::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// A tracking bar moves the columns with the thumb.
void TCustomDBGridLx::WMHScroll(TWMScroll& Message) {
    if (HorzScrollBar() && HorzScrollBar()->ExtScrollBar()) {
        // The window has no bar of its own to ask for the thumb.
        const int code = Message.ScrollCode();
        if (code == SB_THUMBTRACK && !HorzScrollBar()->Tracking()) return;
        if (code == SB_ENDSCROLL) return;
        const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
        int ownCode = thumb ? SB_THUMBPOSITION : code, pos = HorzScrollBar()->ExtScrollBar()->TrackPosition();
        ExtBarScrollAsOwn(HorzScrollBar()->ExtScrollBar(), ownCode, pos);
        ApplyScrollBarAction(SB_HORZ, ownCode, pos, true);
        UpdateHorzScrollBarInfo();
        return;
    }
    if (Message.ScrollCode() == SB_THUMBTRACK && HorzScrollBar() && HorzScrollBar()->Tracking()) {
        Perform(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, Word(Message.Pos())), Message.LParam);
        return;
    }
    TCustomGridLx::WMHScroll(Message);
    UpdateHorzScrollBarInfo();
}

void TCustomDBGridLx::WMSetFocus(TWMSetFocus& Message) {
    if (FOptions.Contains(dgRowSelect) && FSelection && FSelection->SelectionType() == gstRecordBookmarks)
        Invalidate();
    TCustomGridLx::WMSetFocus(Message);
    // Coming back to a grid whose filter row is being edited (by Tab, or
    // the window being activated) is coming back to the condition typed.
    if (FFilterEditMode && FFilterEdit && FFilterEdit->Visible() && FFilterEdit->HandleAllocated() &&
        Message.FocusedWnd() != FFilterEdit->Handle() && FFilterEdit->CanFocus())
        FFilterEdit->SetFocus();
    RepaintFocusState();
}

void TCustomDBGridLx::WMCommand(TWMCommand& Message) {
    TInplaceEdit* e = InplaceEditor();
    const bool fromEditor = e && e->HandleAllocated() && Message.Ctl() == e->Handle();
    TCustomGridLx::WMCommand(Message);
    if (Message.NotifyCode() == EN_CHANGE && fromEditor)
        if (auto* de = dynamic_cast<TDBGridInplaceEdit*>(e)) de->HandleUserTextChange();
}

void TCustomDBGridLx::WMMouseWheel(TWMMouseWheel& Message) {
    TDBGridInplaceEdit* e = CellEditor();
    if (e && e->Visible() && (e->ListVisible() || e->DroppedDown())) {
        Message.Result = 1;
        return;
    }
    if (FFilterEditMode && FFilterEdit && FFilterEdit->HandleAllocated() && FFilterEdit->Visible()) {
        Message.Result = FFilterEdit->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    if (InTitleFilterListboxVisible()) {
        Message.Result = InTitleFilterListbox()->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    TCustomGridLx::WMMouseWheel(Message);
}

void TCustomDBGridLx::CMMouseLeave(TMessage& Message) {
    TCustomGridLx::CMMouseLeave(Message);
    if (FOptionsLx.Contains(dghHotTrack) && FHotTrackCell.Y > 0) {
        const int row = FHotTrackCell.Y;
        FHotTrackCell = TGridCoord(-1, -1);
        InvalidateRowAt(row);
    }
}

void TCustomDBGridLx::CMSysColorChange(TMessage& Message) {
    TCustomGridLx::CMSysColorChange(Message);
    FlushButtonBitmapCache();
}

bool TCustomDBGridLx::TryTakeFocus() {
    const auto filterFocused = [this] {
        return FFilterEdit && FFilterEdit->HandleAllocated() && GetFocus() == FFilterEdit->Handle();
    };
    if (IsGridOrEditorFocused() || filterFocused()) return true;
    bool taken = true;
    if (FAcquireFocus) {
        taken = false;
        if (CanFocus() && !ComponentState().Contains(csDesigning)) {
            SetFocus();
            taken = IsGridOrEditorFocused();
            // An MDI parent form may keep the focus from its own controls:
            // the grid's window takes it directly there.
            TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
            if (!taken && active && active->FormStyle() == fsMDIForm && HandleAllocated()) {
                ::SetFocus(Handle());
                taken = IsGridOrEditorFocused();
            }
        }
    }
    return taken || filterFocused();
}

void TCustomDBGridLx::WMGetDlgCode(TMessage& Message) {
    TCustomGridLx::WMGetDlgCode(Message);
    if (FOptionsLx.Contains(dghPreferIncSearch)) Message.Result |= DLGC_WANTCHARS;
}

void TCustomDBGridLx::CMParentFontChanged(TMessage& Message) {
    TCustomGridLx::CMParentFontChanged(Message);
    if (!ParentFont()) return;
    FSelfChangingTitleFont = true;
    FSelfChangingFooterFont = true;
    try {
        FTitleFont->Assign(Font());
        FFooterFont->Assign(Font());
    } catch (...) {
        FSelfChangingTitleFont = false;
        FSelfChangingFooterFont = false;
        throw;
    }
    FSelfChangingTitleFont = false;
    FSelfChangingFooterFont = false;
    RequestRelayout();
}

void TCustomDBGridLx::CMParentColorChanged(TMessage& Message) {
    TCustomGridLx::CMParentColorChanged(Message);
    if (!ParentColor()) return;
    FFooterColor = Color();
    Invalidate();
}

// ---------------------------------------------------------------- sizing zones

void TCustomDBGridLx::DetectSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                        int& SizingOfs, const TGridLayoutLx& Layout) {
    if (RowPanelActive() && (RowPanelCellSizingAllowed(true) || RowPanelCellSizingAllowed(false)) &&
        X >= CellBoundsRect(FIndicatorOffset, 0).Left && Y < CellBoundsRect(FIndicatorOffset, 0).Bottom) {
        State = gsNormal;
        DetectRowPanelCellSizing(X, Y, State, Index, SizingPos, SizingOfs);
        return;
    }
    TCustomGridLx::DetectSizingState(X, Y, State, Index, SizingPos, SizingOfs, Layout);
    if (State == gsRowSizing) {
        // Row heights are dragged at the indicator only, never in a panel;
        // the indicator stands at the right of a right-to-left grid.
        int indicatorEnd = 0;
        for (int i = 0; i < FIndicatorOffset; ++i) indicatorEnd += GetColWidths(i) + GridLineWidth();
        const int x = UseRightToLeftAlignment() ? ClientWidth() - X : X;
        if (RowPanelActive() || !(FIndicatorOffset > 0 && x < indicatorEnd)) State = gsNormal;
    } else if (State == gsColSizing) {
        // The sized column is one whose border can be seen.
        const TGridAxisLayoutLx& h = Layout.Horz;
        if (Index >= h.GridCellCount) {
            Index = h.GridCellCount - 1;
        } else if (h.ContraCellCount == 0 && h.Grid && h.ExtentFunc && h.FirstGridCell == h.LastFullVisibleCell &&
                   h.GetExtent(h.FirstGridCell) > h.GridBoundary - h.FixedBoundary && Index > h.FirstGridCell) {
            Index = h.FirstGridCell;
        }
    }
}

void TCustomDBGridLx::DetectFrozenColSizing(int X, int Y, int& SizingOfs, int& SizingPos, int& Index,
                                            TDBGridLxState& State) {
    State = dgsNormal;
    Index = -1;
    TGridOptions opts = TCustomGridLx::Options();
    if (ComponentState().Contains(csDesigning)) opts = opts + DesignOptionsBoost;
    if (!opts.Contains(goColSizing)) return;
    if (UseRightToLeftAlignment()) X = ClientWidth() - X;
    const int lw = GridLineWidth();
    // The titles stand under the grouping panel when it shows.
    int titleEnd = OutBoundaryData() ? OutBoundaryData()->TopIndent() : 0;
    for (int r = 0; r < TopDataOffset(); ++r) titleEnd += GetRowHeights(r) + lw;
    if (Y >= titleEnd) return;
    const int E = lw > 6 ? 0 : (7 - lw) / 2;
    const int W = lw > 6 ? lw : 7;
    int border = 0;
    for (int i = 0; i < FIndicatorOffset; ++i) border += GetColWidths(i) + lw;
    const int gw = GridWidth();
    for (int i = FIndicatorOffset; i < FixedCols(); ++i) {
        const int w = GetColWidths(i);
        if (w <= 0) continue;
        border += w;
        if (gw < border) {
            Index = i;
            break;
        }
        if (X >= border - E && X <= border + W - E) {
            State = dgsColSizing;
            SizingPos = border;
            SizingOfs = border - X;
            Index = i;
            return;
        }
        border += lw;
    }
    if (border > gw && gw == ClientWidth() && X >= ClientWidth() - E && X <= ClientWidth()) {
        State = dgsColSizing;
        SizingPos = ClientWidth();
        SizingOfs = ClientWidth() - X;
    }
}

bool TCustomDBGridLx::IsFrozenColSizingPoint(int X, int Y) {
    if (FDBGridLxState != dgsNormal) return true;
    TDBGridLxState st = dgsNormal;
    int ofs = 0, pos = 0, index = -1;
    DetectFrozenColSizing(X, Y, ofs, pos, index, st);
    return st == dgsColSizing;
}

// The line is an overlay of the next paint: shown twice, it is gone.
void TCustomDBGridLx::XorFrozenSizingLine() {
    FFrozenSizingLineShown = !FFrozenSizingLineShown;
    FSizingLineShown = FFrozenSizingLineShown;
    if (!HandleAllocated()) return;
    const TRect r(FSizingPos - 1, 0, FSizingPos + 2, ClientHeight());
    InvalidateRect(&r, false);
}

// ---------------------------------------------------------------- cursor

// The cursors are loaded by the grid unit's start-up.
TCursor TCustomDBGridLx::ColumnSelectCursor() { return crColumnSelectLx; }

TCursor TCustomDBGridLx::RowSelectCursor(bool RightToLeft) { return RightToLeft ? crRowSelectRtlLx : crRowSelectLx; }

void TCustomDBGridLx::WMSetCursor(TWMSetCursor& Message) {
    constexpr int ClientArea = 1;
    // A press at the point would start a record drag (with the keys held
    // now): the grid's own cursor shows there, not the one that selects.
    auto startsRecordMove = [this](int X, int Y) {
        if (!FOptionsLx.Contains(dghRecordMoving)) return false;
        const TShiftState pressed = FStartShiftState;
        FStartShiftState = ShiftStateFromKeyboard();
        struct TRestore {
            TShiftState& Field;
            TShiftState Value;
            ~TRestore() { Field = Value; }
        } restore{FStartShiftState, pressed};
        return TryBeginRowMoving(X, Y, true);
    };
    if (Message.HitTest() == ClientArea) {
        const int X = FHitTest.X, Y = FHitTest.Y;
        TCursor want = crDefault;
        bool special = false;
        const bool normal = FGridState == gsNormal && FDBGridLxState == dgsNormal;
        if (FDBGridLxState == dgsColSizing || (normal && IsFrozenColSizingPoint(X, Y))) {
            want = crHSplit;
            special = true;
        } else if (normal && !ComponentState().Contains(csDesigning) && FDataLink->Active() &&
                   FOptions.Contains(dgMultiSelect) && !IsSizingPoint(X, Y) && !startsRecordMove(X, Y)) {
            const TGridCoord cell = MouseCoord(X, Y);
            TDataSet* ds = DataSet();
            if (IsColumnSelectZone(X, Y)) {
                want = ColumnSelectCursor();
                special = true;
            } else if (cell.X >= 0 && cell.X < FIndicatorOffset && cell.Y >= TopDataOffset() && ds &&
                       !ds->IsEmpty() && CanSelectType(gstRecordBookmarks) &&
                       !FIndicatorOptions.Contains(gioShowRowselCheckboxesLx)) {
                want = RowSelectCursor(UseRightToLeftAlignment());
                special = true;
            }
        }
        if (special) {
            if (!FSplitCursorOn) {
                FCursorBeforeSplit = Cursor();
                FSplitCursorOn = true;
            }
            SetCursor(want);
            Message.Result = 1;
            return;
        }
    }
    TCustomGridLx::WMSetCursor(Message);
}
