// Record moving by dragging a record's indicator: a red arrow line shows
// where the records will land, the grid scrolls while the mouse is above or
// below the data, and the drop hands the move to the application or to the
// data set's features. Also the hooks through which the row panels, the
// row detail panel and the record drag take part in painting and the mouse.

#include "grid/DBGridLx.h"

#include "controls/GridsLxDrag.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxSelection.h"
#include "gridcore/DbUtilsLx.h"
#include "platform/gfx/Graphics.h"

#include <algorithm>

namespace {

// A list of one record for a move of the dragged record alone.
class TSingleBookmarkListLx : public TBMListLx {
public:
    explicit TSingleBookmarkListLx(TDataSet* D) : FDataSet(D) {}
    TDataSet* DataSet() const override { return FDataSet; }
private:
    TDataSet* FDataSet;
};

}  // namespace

// ---------------------------------------------------------------- the drag

int TCustomDBGridLx::CalcRowMovingLeftBound(int Row, TPoint Pt, int& Level) {
    // Tree levels come with a tree-shaped memory table only.
    Level = -1;
    if (!IsMemTableTreeMode() || FVisibleColumns.Count() == 0) return 0;
    const int top = TopDataOffset();
    const int row = std::clamp(Row, top, std::max(top, RowCount() - 1));
    const int firstLeft = CellBoundsRect(ColumnIndexToGridCol(FVisibleColumns[0]->Index()), row).Left;
    if (!EnterInstantReadRow(row - top)) return 0;
    // Below the dragged record the drop goes after the row: the level the
    // table gives there; elsewhere the row's own.
    Level = row > FMoveRowSour ? FIntMemTable->NodeLevelAfter() : FIntMemTable->NodeLevel();
    const int allowed = FIntMemTable->NodeLevelAfter();
    LeaveInstantReadRow();
    constexpr int LevelWidth = 18;
    int left = firstLeft + Level * LevelWidth;
    if (Pt.X > left) {
        Level = std::min((Pt.X - firstLeft) / LevelWidth, allowed + 1);
        left = firstLeft + Level * LevelWidth;
    }
    return left;
}

bool TCustomDBGridLx::TryBeginRowMoving(int X, int Y, bool TestOnly) {
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds || !FOptionsLx.Contains(dghRecordMoving)) return false;
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < 0 || cell.X >= FIndicatorOffset || cell.Y < TopDataOffset() || cell.Y >= RowCount()) return false;
    if (ds->IsEmpty()) return false;
    const int dataRow = cell.Y - TopDataOffset();
    if (!EnterInstantReadRow(dataRow)) return false;
    const TBookmark mark = ds->Bookmark();
    FMoveRowSourLevel = IsMemTableTreeMode() ? FIntMemTable->NodeLevel() : -1;
    LeaveInstantReadRow();
    if (CanSelectType(gstRecordBookmarks)) {
        if (FStartShiftState.Contains(ssShift) || FStartShiftState.Contains(ssCtrl) ||
            FStartShiftState.Contains(ssAlt))
            return false;
        if (SelectedRows()->IndexOf(mark) < 0) return false;
    }
    if (TestOnly) return true;
    FMoveRowSour = FMoveRowDest = cell.Y;
    FMoveBookmarkSour = mark;
    if (!CanBeginRowMoving(cell.Y, cell.Y, TPoint(X, Y))) return false;
    FDBGridLxState = dgsRowMoving;
    Invalidate();
    FMoveRowLeftBounds = CalcRowMovingLeftBound(cell.Y, TPoint(X, Y), FMoveRowDestLevel);
    PlaceRowMoveLine(FMoveRowLeftBounds, std::min(GridWidth(), ClientWidth()));
    StartGridTimer(60);
    return true;
}

void TCustomDBGridLx::PlaceRowMoveLine(int Left, int Right) {
    if (FDBGridLxState != dgsRowMoving || !HandleAllocated()) return;
    const TRect r = CellBoundsRect(0, std::clamp(FMoveRowDest, 0, std::max(0, RowCount() - 1)));
    const bool below = FMoveRowDest > FMoveRowSour ||
                       (FMoveRowDest == FMoveRowSour && FMoveRowDestLevel < FMoveRowSourLevel);
    const int y = below ? r.Bottom : r.Top;
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    if (FDataRowMoveVisible && line->Visible())
        line->MoveToFor(this, TPoint(Left, y));
    else
        line->StartShow(this, TPoint(Left, y), false, Right - Left);
    FDataRowMoveLeftBoundary = Left;
    FDataRowMoveRightBoundary = Right;
    FDataRowMoveVisible = true;
}

void TCustomDBGridLx::HideRowMoveLine() {
    if (FDataRowMoveVisible) GetSharedGridMoveLine()->Hide();
    FDataRowMoveVisible = false;
}

void TCustomDBGridLx::CalcRowMovingTarget() {
    TDataSet* ds = DataSet();
    if (FDBGridLxState != dgsRowMoving || !ds || !FDataLink->Active()) return;
    const TPoint pt = FMoveMousePos;
    const TRect area = DataRect();
    const int first = TopDataOffset();
    const int last = first + std::max(1, FDataLink->RecordCount()) - 1;
    const TGridCoord cell = MouseCoord(std::clamp(pt.X, 0, std::max(0, ClientWidth() - 1)), pt.Y);
    int level = -1;
    const int left = CalcRowMovingLeftBound(cell.Y, pt, level);
    int target;
    if (IsMemTableTreeMode() && ScrollsMemTableRows()) {
        // The table's rows scroll under the drop line one row per tick.
        TGridLayoutLx l;
        CalcAxisLayout(l);
        if (pt.Y < area.Top) {
            if (TopRow() > FixedRows()) SafeMoveTop(TopRow() - 1, false);
            target = TopRow();
        } else if (pt.Y >= area.Bottom) {
            SafeMoveTop(TopRow() + 1, false);
            CalcAxisLayout(l);
            target = l.Vert.LastFullVisibleCell;
        } else if (cell.Y < first || cell.Y >= RowCount()) {
            target = FMoveRowDest;
        } else {
            target = cell.Y;
        }
        if (left == FMoveRowLeftBounds && target == FMoveRowDest) return;
    } else if (pt.Y >= area.Bottom || cell.Y > last) {
        HideRowMoveLine();
        ds->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord());
        ds->MoveBy(1);
        target = first + std::max(1, FDataLink->RecordCount()) - 1;
        Invalidate();
    } else if (pt.Y < area.Top || cell.Y < first) {
        HideRowMoveLine();
        ds->MoveBy(-FDataLink->ActiveRecord());
        ds->MoveBy(-1);
        target = first;
        Invalidate();
    } else {
        if (cell.Y == FMoveRowDest) return;
        target = cell.Y;
    }
    if (!MoveRowsTo(target - first, level, true)) {
        if (!FDataRowMoveVisible) PlaceRowMoveLine(FDataRowMoveLeftBoundary, FDataRowMoveRightBoundary);
        return;
    }
    FMoveRowDest = target;
    FMoveRowDestLevel = level;
    PlaceRowMoveLine(left, std::min(GridWidth(), ClientWidth()));
    FMoveRowLeftBounds = left;
}

void TCustomDBGridLx::EndRowMoving(int X, int Y, bool Accept) {
    StopGridTimer();
    HideRowMoveLine();
    const bool was = FDBGridLxState == dgsRowMoving;
    FDBGridLxState = dgsNormal;
    Invalidate();
    if (!was || !Accept) return;
    // The drop is the base grid's to confirm first, as a row drop is.
    if (!ConfirmRowDrop(FMoveRowSour, FMoveRowDest, TPoint(X, Y))) return;
    if (FMoveRowDest != FMoveRowSour || FMoveRowDestLevel != FMoveRowSourLevel)
        MoveRowsTo(FMoveRowDest - TopDataOffset(), FMoveRowDestLevel, false);
}

bool TCustomDBGridLx::MoveRowsTo(int DataRow, int TreeLevel, bool CheckOnly) {
    TBookmarkListLx* rows = SelectedRows();
    if (rows->Count() > 0) return FireMoveRecords(rows, DataRow, TreeLevel, CheckOnly);
    TSingleBookmarkListLx one(DataSet());
    one.InsertItem(0, FMoveBookmarkSour);
    return FireMoveRecords(&one, DataRow, TreeLevel, CheckOnly);
}

bool TCustomDBGridLx::FireMoveRecords(TBMListLx* BookmarkList, int DataRow, int TreeLevel, bool CheckOnly) {
    const int toRecNo = DataRowToRecNo(DataRow);
    if (OnMoveRecords) return OnMoveRecords(this, BookmarkList, toRecNo, TreeLevel, CheckOnly);
    return DefaultMoveDataRows(BookmarkList, toRecNo, TreeLevel, CheckOnly);
}

bool TCustomDBGridLx::DefaultMoveDataRows(TBMListLx* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) {
    if (FIntMemTable) {
        std::vector<TBookmark> marks;
        for (int i = 0; i < BookmarkList->Count(); ++i) marks.push_back(BookmarkList->Items(i));
        return FIntMemTable->MoveRecords(marks, ToRecNo - 1, TreeLevel, CheckOnly);
    }
    TDataSet* ds = DataSet();
    if (!ds) return false;
    // The centre decides (a centre of the program's own may move records its
    // way); the plain one asks the data set's features.
    TDBGridLxCenter* c = Center();
    if (!c) return false;
    if (CheckOnly) return c->MoveRecords(this, BookmarkList, ToRecNo, true);
    // The window shows the same slice afterwards: the record in its middle
    // is found again by number.
    const int count = FDataLink->RecordCount();
    const int distance = FDataLink->ActiveRecord() - count / 2 + (count + 1) % 2;
    const int centre = DataRowToRecNo(std::clamp(FDataLink->ActiveRecord() - distance, 0, std::max(0, count - 1)));
    const bool moved = c->MoveRecords(this, BookmarkList, ToRecNo, false);
    if (moved && centre > 0) {
        ds->SetRecNo(std::min(centre, ds->RecordCount()));
        ds->MoveBy(distance);
    }
    return moved;
}

// ---------------------------------------------------------------- the modes' hooks

bool TCustomDBGridLx::PaintCellPanels(int ACol, int ARow, const TRect& ARect, TGridDrawState AState,
                                      TCellTypeLx CellType, int AreaRow) {
    if (RowPanelActive() && CellType.Horz == gctDataColLx) {
        if (CellType.Vert == gctTitleLx)
            DrawRowPanelTitleCell(ACol, ARow, ARect, AState);
        else if (CellType.Vert == gctDataRowLx)
            DrawRowPanelDataCell(ACol, ARow, ARect, AState);
        else if (CellType.Vert == gctFooterLx)
            DrawRowPanelFooterCell(ACol, ARow, ARect, AState);
        else
            return false;
        return true;
    }
    if (ARow == FRowDetailGridRow && FRowDetailGridRow >= 0 && CellType.Horz == gctIndicatorLx) {
        // The record's mark stays on its own line above the open panel.
        TRect r = ARect;
        r.Bottom = std::min(r.Bottom, r.Top + CalcDataRowHeight(AreaRow));
        Canvas()->Brush()->SetColor(FixedColor());
        Canvas()->FillRect(ARect);
        DrawIndicatorCell(ACol, ARow, ACol, AreaRow, r, AState, CellType);
        return true;
    }
    return false;
}

bool TCustomDBGridLx::MouseDownPanels(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell) {
    if (RowPanelActive() && Cell.X >= FIndicatorOffset && Cell.Y >= 0 && Cell.Y < TitleRowCount())
        return RowPanelTitleMouseDown(Button, Shift, X, Y, Cell);
    const bool leftDouble = Button == mbLeft && Shift.Contains(ssDouble);
    // Outside a record's panel any button opens or closes a row's details;
    // inside it the left one does, as it picks the panel's cells.
    if (!leftDouble && (Button == mbLeft || !RowPanelActive()) && IsMouseOnRowDetailButton(Button, Shift, X, Y)) {
        // What was typed in the cell is written first and its editor goes,
        // as at a press anywhere else in the rows.
        FDataLink->UpdateData();
        if (EditorMode()) LeaveEditorMode();
        HideInplaceEditor();
        const int dataRow = Cell.Y - TopDataOffset();
        // The pressed row is counted from the current one as the rows show
        // it (the group tree's rows while grouping works).
        const int current = DetailPanelDataRow();
        if (current != dataRow) {
            if (MoveBy(dataRow - current) == 0) return true;
            FRowDetailPanel->SetVisible(true);
        } else {
            FRowDetailPanel->SetVisible(!FRowDetailPanel->Visible());
        }
        // An editor that is always shown comes back over the record.
        if (IsAlwaysShowEditorActive()) EnterEditorMode();
        return true;
    }
    if (Button != mbLeft || leftDouble) return false;
    if (Cell.X >= 0 && Cell.X < FIndicatorOffset && TryBeginRowMoving(X, Y, false)) return true;
    if (Cell.Y >= TopDataOffset() && ClickTreeNodeButton(X, Y, false)) return true;
    if (!RowPanelActive() || Cell.X < FIndicatorOffset) return false;
    const TRect r = CellBoundsRect(Cell.X, Cell.Y);
    const TPoint in = RowPanelPointAt(r, TPoint(X, Y));
    if (Cell.Y >= TopDataOffset()) {
        if (TColumnLx* col = GetColumnInRowPanelAtPos(in, false)) SetInRowPanelCol(col->Index());
    }
    return false;
}

bool TCustomDBGridLx::MouseMovePanels(TShiftState Shift, int X, int Y) {
    if (RowPanelTitleMouseMove(Shift, X, Y)) return true;
    if (FRowPanelColMoving) {
        TrackColumnMove(Shift, X, Y);
        return true;
    }
    if (FDBGridLxState != dgsRowMoving) return false;
    // Over the rows (and the one below the last shown) the drop line follows
    // the pointer at once; beyond them the timer scrolls the records.
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.Y >= TopDataOffset() && cell.Y <= TopRow() + VisibleRowCount()) CalcRowMovingTarget();
    return true;
}

bool TCustomDBGridLx::MouseUpPanels(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (RowPanelTitleMouseUp(Button, Shift, X, Y)) return true;
    if (FRowPanelColMoving) {
        FinishColumnMove(Shift, X, true, Y);
        return true;
    }
    if (FDBGridLxState == dgsRowMoving) {
        EndRowMoving(X, Y, true);
        return true;
    }
    return false;
}

void TCustomDBGridLx::CancelPanelsState() {
    FRowPanelTitleDown = false;
    if (FRowPanelColMoving) FinishColumnMove(TShiftState(), 0, false, 0);
    if (FDBGridLxState == dgsRowMoving) EndRowMoving(0, 0, false);
}
