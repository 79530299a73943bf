// The base grid: creation, properties and the default answers of its
// virtual contract.

#include "controls/GridsLx.h"

#include "controls/GridsLxDrag.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"

#include <algorithm>

const char* const SGridIndexOutOfRangeLx = "Grid index out of range";
const char* const STooManyDeletedLx = "Too many rows or columns deleted";
const char* const SGridTooLargeLx = "Grid too large for operation";
const char* const SFixedColTooBigLx = "Fixed column count must be less than column count";
const char* const SFixedRowTooBigLx = "Fixed row count must be less than row count";
const char* const SContraColNegativeLx = "FContraColCount can not be negative.";
const char* const SContraRowNegativeLx = "FContraRowCount can not be negative.";

// Does not return: callers such as MoveCurrentCell rely on the throw to stop before they change
// any state.
void InvalidGridOperationLx(const String& Message) { throw EInvalidGridOperationLx(Message); }

// ---------------------------------------------------------------- creation

TCustomGridLx::TCustomGridLx(TComponent* AOwner) : TCustomControl(AOwner) {
    // The style set is replaced as a whole here, so anything the base constructor put in it is
    // gone; csNeedsBorderPaint is then added to the new set.
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
    FControlStyle.Include(csNeedsBorderPaint);
    FGridLinesCache = new TGridLinesCacheLx();
    FColor = clWindow;
    FParentColor = false;
    FTabStop = true;
    // The starting size is the default cell size times the counts, without room for grid lines.
    SetBounds(Left(), Top(), FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
    // Has to come before the two extent calculations below, because they measure the scroll
    // position from FTopLeft.
    ResetToFirstDataCell();
    FFixedLineColor = clBlack;
    // The line colours come from the factory, which a descendant overrides;
    // a virtual call made here would reach only this class, so they are
    // made on first use (GridLineColors).
    FOutBoundaryData = new TGridOutBoundaryDataLx(this);
    // (-1, -1) stands for "no cell" here and in FHotTrackCell, since (0, 0) is a real cell.
    FMouseDownCell = TGridCoord(-1, -1);
    RecalcHorzDataExtent();
    RecalcVertDataExtent();
    FHotTrackCell = TGridCoord(-1, -1);
    FHotTrackInCellPos = TPoint(-1, -1);
}

// The grid owns the in-place editor, the out-boundary data, the line colours and the line cache,
// and frees them in that order. Each pointer is cleared as its object goes, so that a late call
// finds null rather than a freed object.
TCustomGridLx::~TCustomGridLx() {
    // Nothing may call back into the grid's companions while it goes.
    Destroying();
    // The editor goes first: its last messages must find a whole grid.
    if (TInplaceEdit* e = FInplaceEdit) {
        // Cleared before the delete, unlike the companions below: messages sent while the editor
        // is being destroyed can come back to the grid and must not reach the half-destroyed
        // editor through this field.
        FInplaceEdit = nullptr;
        delete e;
    }
    delete FOutBoundaryData;
    FOutBoundaryData = nullptr;
    // May still be null when nothing ever asked for the colours; deleting null does nothing.
    delete FGridLineColors;
    FGridLineColors = nullptr;
    delete FGridLinesCache;
    FGridLinesCache = nullptr;
}

// Creates the colours on the first call and keeps them until the destructor. By then the object is
// fully constructed, so a descendant's NewGridLineColors is the one that runs.
TGridLineColorsLx* TCustomGridLx::GridLineColors() {
    if (!FGridLineColors) FGridLineColors = NewGridLineColors();
    return FGridLineColors;
}

// ---------------------------------------------------------------- properties

void TCustomGridLx::SetCol(int v) {
    // Goes through ActivateCell, so a change also collapses the selection onto the new cell,
    // scrolls it into view, syncs the editor and fires Click. An index out of range throws from
    // MoveCurrentCell; the present column is ignored without any of this.
    if (v != FCurrent.X) ActivateCell(v, FCurrent.Y, true);
}

void TCustomGridLx::SetRow(int v) {
    if (v != FCurrent.Y) ActivateCell(FCurrent.X, v, true);
}

void TCustomGridLx::SetLeftCol(int v) {
    if (v != FTopLeft.X) SetTopLeftCell(v, FTopLeft.Y);
}

void TCustomGridLx::SetTopRow(int v) {
    if (v != FTopLeft.Y) SetTopLeftCell(FTopLeft.X, v);
}

void TCustomGridLx::SetBorderStyle(TBorderStyle v) {
    if (FBorderStyle == v) return;
    FBorderStyle = v;
    // The border is part of the window's creation style, so the window has to be made again for
    // the change to show.
    RecreateWnd();
}

void TCustomGridLx::SetScrollBars(TScrollStyle v) {
    if (FScrollBars == v) return;
    FScrollBars = v;
    RecreateWnd();
}

void TCustomGridLx::SetFixedColor(TColor v) {
    if (FFixedColor == v) return;
    FFixedColor = v;
    InvalidateWholeGrid();
}

void TCustomGridLx::SetFlat(bool v) {
    if (FFlat == v) return;
    FFlat = v;
    // The line colour is derived from FFlat, so it is refreshed before the AfterFlatChanged hook
    // runs and before the repaint.
    UpdateFixedLineColor();
    AfterFlatChanged();
    InvalidateWholeGrid();
}

void TCustomGridLx::SetFrozenColCount(int v) {
    FFrozenColCount = v;
    InvalidateWholeGrid();
}

void TCustomGridLx::SetOptions(TGridOptions v) {
    if (v == FOptions) return;
    // A row-selecting grid never shows the editor (see IsEditorShowAllowed), so the option that
    // keeps it open is dropped. The equality test above sees the set as passed in, before this
    // removal.
    if (v.Contains(goRowSelect)) v.Exclude(goAlwaysShowEditor);
    FOptions = v;
    if (!FEditorMode) {
        if (FOptions.Contains(goAlwaysShowEditor)) EnterEditorMode();
        else LeaveEditorMode();
    }
    if (FOptions.Contains(goRowSelect)) {
        // Moving to the same cell re-seats the current cell and anchor at the two ends of the row,
        // so that the selection covers it whole. It does not scroll.
        MoveCurrentCell(FCurrent.X, FCurrent.Y, true, false, false);
        // Row selection switches horizontal scrolling to pixels (IsHorzPixelScroll), and
        // ApplyColWidthDelta skips the extents while that is off, so they may be stale and are
        // measured afresh.
        RecalcHorzDataExtent();
        RecalcVertDataExtent();
    }
    RecalcScrollBars();
    InvalidateWholeGrid();
}

// Both corners are inclusive, and the anchor may lie on any side of the current cell: current (4,
// 2) with anchor (1, 5) gives left 1, top 2, right 4, bottom 5.
TGridRect TCustomGridLx::SelectionRect() const {
    return TGridRect(std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y), std::max(FCurrent.X, FAnchor.X),
                     std::max(FCurrent.Y, FAnchor.Y));
}

void TCustomGridLx::SetCurrentCell(int ACol, int ARow, bool MoveAnchor, bool ScrollHorz, bool ScrollVert) {
    MoveCurrentCell(ACol, ARow, MoveAnchor, ScrollHorz, ScrollVert);
}

// The workstation has no form designer; there is nobody to tell.
void TCustomGridLx::NotifyDesignerModified() {}

bool TCustomGridLx::HasInputFocus() {
    // With a parent form its active control decides, whether or not the form itself has the focus.
    // Without one, the parent chain of the focused window is walked, so a focused child such as
    // the editor counts as the grid.
    if (TCustomForm* f = GetParentForm(this)) return f->ActiveControl() == this;
    for (TWinControl* w = FindFocusedControl(); w; w = w->Parent())
        if (w == this) return true;
    return false;
}

// ---------------------------------------------------------------- drawing helpers

// The canvas mirrors a right-to-left grid's lines pixel for pixel, as it
// does its fills: a line is drawn where the layout puts it, never moved.
void TCustomGridLx::DrawGridPolyline(const TPoint* Points, int Count) {
    if (Count <= 0) return;
    Polyline(Canvas(), Points, Count);
}

void TCustomGridLx::DrawGridPolyPolyline(const TPoint* Points, const int* Counts, int PointCount) {
    // Each stroke is a separate two-point line, so 6 points make 3 strokes and an odd last point
    // is ignored. Counts must hold at least that many entries.
    const int strokes = PointCount / 2;
    if (strokes <= 0) return;
    PolyPolyline(Canvas(), Points, Counts, strokes);
}

// ---------------------------------------------------------------- current cell and selection

void TCustomGridLx::MoveCurrentCell(int ACol, int ARow, bool MoveAnchor, bool ScrollHorz, bool ScrollVert) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
        InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    if (!IsCellSelectable(ACol, ARow)) return;
    const TGridRect oldSel = SelectionRect();
    const TGridCoord oldCur = FCurrent;
    FCurrent = TGridCoord(ACol, ARow);
    if (!FOptions.Contains(goAlwaysShowEditor)) LeaveEditorMode();
    // Without goRangeSelect the anchor always follows, so the selection stays one cell, or one row
    // with goRowSelect.
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
    }
    // With the anchor in the last column, the current cell at the first data column makes
    // SelectionRect span the row. With 1 fixed column out of 6, a move to column 3 gives current X
    // 1 and anchor X 5.
    if (FOptions.Contains(goRowSelect)) FCurrent.X = FFixedCols;
    // A row selection already covers every data column, so only its vertical position is worth
    // scrolling to.
    if (ScrollHorz || ScrollVert)
        ScrollCellIntoView(FCurrent, ScrollHorz && !FOptions.Contains(goRowSelect), ScrollVert);
    InvalidateSelectionChange(oldSel);
    InvalidateCellAt(oldCur.X, oldCur.Y);
    InvalidateCellAt(FCurrent.X, FCurrent.Y);
}

void TCustomGridLx::SetSelectionAnchor(const TGridCoord& Cell, bool Show) {
    // Extending a range needs goRangeSelect and no goEditing. Otherwise the request becomes an
    // ordinary move, taking current cell and anchor together.
    if (!(FOptions.Contains(goRangeSelect) && !FOptions.Contains(goEditing))) {
        MoveCurrentCell(Cell.X, Cell.Y, true, Show, Show);
        return;
    }
    // From here on FCurrent stays put and only the anchor moves. This path does not check the
    // range of Cell, so the caller must pass a valid one, as AutoScrollSelection does by stopping
    // at the edges.
    const TGridRect oldSel = SelectionRect();
    FAnchor = Cell;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
    ScrollCellIntoView(Cell, true, true);
    InvalidateSelectionChange(oldSel);
}

void TCustomGridLx::ResetToFirstDataCell() {
    FTopLeft = TGridCoord(FFixedCols, FFixedRows);
    FCurrent = FTopLeft;
    FAnchor = FCurrent;
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
}

void TCustomGridLx::SetTopLeftCell(int ALeft, int ATop) {
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
    // Pending painting is done while the old position still holds, before the fields that painting
    // depends on change.
    Update();
    const TGridCoord oldTopLeft = FTopLeft;
    const TSize oldOffset = FDataOffset;
    FTopLeft = TGridCoord(ALeft, ATop);
    // The pixel offset belongs to the old first cell, so it is cleared only on the axis that
    // moves; a vertical scroll keeps a partly scrolled column as it is.
    if (FTopLeft.X != oldTopLeft.X) FDataOffset.cx = 0;
    if (FTopLeft.Y != oldTopLeft.Y) FDataOffset.cy = 0;
    ApplyTopLeftChange(oldTopLeft, oldOffset);
}

// ---------------------------------------------------------------- data extents

void TCustomGridLx::RecalcHorzDataExtent() {
    int size = 0, smooth = 0;
    for (int i = FFixedCols; i < FColCount; ++i) {
        const int step = GetColWidths(i) + FGridLineWidth;
        size += step;
        if (i < FTopLeft.X) smooth += step;
    }
    FGridDataSize.cx = size;
    FSmoothPos.X = (FTopLeft.X > FFixedCols ? smooth : 0) + FDataOffset.cx;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    FDataPageSize.cx = std::max(0, l.Horz.DataEnd - l.Horz.FixedBoundary);
    // Right-to-left positions count from the other end: a size of 650, position 130 and page 300
    // give 220. This needs the page size, so it comes last.
    if (UseRightToLeftAlignment()) FSmoothPos.X = FGridDataSize.cx - FSmoothPos.X - FDataPageSize.cx;
}

void TCustomGridLx::RecalcVertDataExtent() {
    int size = 0, smooth = 0;
    for (int i = FFixedRows; i < FRowCount; ++i) {
        const int step = GetRowHeights(i) + FGridLineWidth;
        size += step;
        if (i < FTopLeft.Y) smooth += step;
    }
    FGridDataSize.cy = size;
    FSmoothPos.Y = (FTopLeft.Y > FFixedRows ? smooth : 0) + FDataOffset.cy;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    FDataPageSize.cy = std::max(0, l.Vert.DataEnd - l.Vert.FixedBoundary);
}

// Keeps the extents current without walking all columns again. A data column changes the total
// size, so 64 to 80 adds 16; a fixed column leaves the total alone but moves the boundary where
// data begins, so the page is measured instead.
void TCustomGridLx::ApplyColWidthDelta(int Index, int OldWidth, int NewWidth) {
    InvalidateWholeGrid();
    if (!IsHorzPixelScroll()) return;
    if (Index >= FFixedCols && Index < FColCount) {
        FGridDataSize.cx += NewWidth - OldWidth;
    } else {
        TGridLayoutLx l;
        CalcAxisLayout(l);
        FDataPageSize.cx = std::max(0, l.Horz.DataEnd - l.Horz.FixedBoundary);
    }
}

void TCustomGridLx::ApplyRowHeightDelta(int Index, int OldHeight, int NewHeight) {
    InvalidateWholeGrid();
    if (!IsVertPixelScroll()) return;
    if (Index >= FFixedRows && Index < FRowCount) {
        FGridDataSize.cy += NewHeight - OldHeight;
    } else {
        TGridLayoutLx l;
        CalcAxisLayout(l);
        FDataPageSize.cy = std::max(0, l.Vert.DataEnd - l.Vert.FixedBoundary);
    }
}

// ---------------------------------------------------------------- the virtual contract


bool TCustomGridLx::CanBeginColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGridLx::CanBeginRowDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGridLx::IsEditCharAccepted(WideChar) { return true; }
bool TCustomGridLx::IsEditModifyAllowed() { return FCanEditModify; }

// The editor needs goEditing, no row selection, editor mode, run time and a window handle.
// goAlwaysShowEditor waives only the last condition, the input focus.
bool TCustomGridLx::IsEditorShowAllowed() {
    return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode &&
           !FComponentState.Contains(csDesigning) && HandleAllocated() &&
           (FOptions.Contains(goAlwaysShowEditor) || HasInputFocus());
}

bool TCustomGridLx::IsGridKeyAccepted(Word, TShiftState) { return true; }
TRect TCustomGridLx::CellDisplayRect(int ACol, int ARow) { return CellBoundsRect(ACol, ARow); }

bool TCustomGridLx::IsCellClickMessage(const TWMMouse& Message) {
    return FGridState == gsNormal && Message.XPos() >= 0 && Message.YPos() >= 0;
}

bool TCustomGridLx::CanDragColumnTo(int&, int&, const TPoint&) { return true; }
bool TCustomGridLx::AllowsCellDoubleClick(const TGridCoord&, TMouseButton, TShiftState, const TPoint&, const TPoint&) {
    return true;
}
bool TCustomGridLx::CanDragRowTo(int&, int&, const TPoint&) { return true; }
TGridLineColorsLx* TCustomGridLx::NewGridLineColors() { return new TGridLineColorsLx(this); }

bool TCustomGridLx::ConfirmColumnDrop(int& Origin, int& Destination, const TPoint&) {
    // Taking the column out shifts those behind it one place left. Dragging column 2 to 5
    // therefore ends at 4, unless FMovePosRightSite says the drop was on the right side of the
    // target. A move to the left needs no correction.
    if (Origin < Destination && !FMovePosRightSite) --Destination;
    return true;
}

bool TCustomGridLx::ConfirmRowDrop(int&, int&, const TPoint&) { return true; }
int TCustomGridLx::GetEditorMaxLength() { return 0; }
String TCustomGridLx::GetCellEditMask(int, int) { return String(); }
int TCustomGridLx::ReservedEditorQuery() { return 0; }
String TCustomGridLx::GetCellEditText(int, int) { return String(); }
// One twentieth of the visible page, so 400 pixels scroll by 20; the minimum of 1 keeps a page
// under 20 pixels, or an empty one, from giving a step of 0.
int TCustomGridLx::HorzScrollLineStep() { return std::max(1, FDataPageSize.cx / 20); }
int TCustomGridLx::VertScrollLineStep() { return std::max(1, FDataPageSize.cy / 20); }
bool TCustomGridLx::IsHorzPixelScroll() { return FOptions.Contains(goRowSelect); }
bool TCustomGridLx::IsVertPixelScroll() { return false; }
bool TCustomGridLx::IsCellHotTracked(int, int) { return false; }
bool TCustomGridLx::IsCellSelectable(int, int) { return true; }

void TCustomGridLx::DispatchCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                                           int Y) {
    // An assigned handler replaces the default action rather than adding to it.
    if (OnCellMouseClick) OnCellMouseClick(this, Cell, Button, Shift, X, Y);
    else DefaultCellMouseClick(Cell, Button, Shift, X, Y);
}

void TCustomGridLx::QueryCellBorder(int, int, TGridCellBorderTypeLx BorderType, bool& IsDraw, TColor&,
                                    bool& IsExtent) {
    // Left and right borders are vertical lines, so goVertLine decides whether they are drawn and
    // goHorzLine whether they extend; top and bottom swap the two. With goVertLine alone, a right
    // border is drawn but not extended. The colour is left as the caller set it.
    if (BorderType == cbtLeftLx || BorderType == cbtRightLx) {
        IsDraw = FOptions.Contains(goVertLine);
        IsExtent = FOptions.Contains(goHorzLine);
    } else {
        IsDraw = FOptions.Contains(goHorzLine);
        IsExtent = FOptions.Contains(goVertLine);
    }
}

void TCustomGridLx::ColumnRelocated(int, int) {}

void TCustomGridLx::ColWidthsUpdated() {
    RecalcScrollBars();
    SyncInplaceEditor();
}

void TCustomGridLx::DeleteColumnAt(int ACol) {
    // The column is moved to the end first, so that the others close up in their old order before
    // the count shrinks.
    RelocateColumn(ACol, TotalColCount() - 1);
    SetColCount(FColCount - 1);
}

void TCustomGridLx::DeleteRowAt(int ARow) {
    // Keeps the intermediate states, with the row moved but not yet dropped, off the screen. Each
    // way out, including an exception, must release the lock exactly once.
    LockPainting();
    try {
        // The current cell steps up before its row goes. SetRow passes through ActivateCell, so
        // this also fires Click.
        if (ARow == FCurrent.Y && ARow > 0) SetRow(ARow - 1);
        RelocateRow(ARow, TotalRowCount() - 1);
        SetRowCount(FRowCount - 1);
    } catch (...) {
        UnlockPainting();
        throw;
    }
    UnlockPainting();
}

void TCustomGridLx::PaintTopOutBoundary(const TRect& ARect) {
    Canvas()->Brush()->SetColor(FFixedColor);
    Canvas()->FillRect(ARect);
}
void TCustomGridLx::PaintLeftOutBoundary(const TRect& ARect) {
    Canvas()->Brush()->SetColor(FFixedColor);
    Canvas()->FillRect(ARect);
}
void TCustomGridLx::PaintBottomOutBoundary(const TRect& ARect) {
    Canvas()->Brush()->SetColor(FFixedColor);
    Canvas()->FillRect(ARect);
}
void TCustomGridLx::PaintRightOutBoundary(const TRect& ARect) {
    Canvas()->Brush()->SetColor(FFixedColor);
    Canvas()->FillRect(ARect);
}

void TCustomGridLx::AfterFlatChanged() {}

void TCustomGridLx::ActivateCell(int ACol, int ARow, bool MoveAnchor) {
    // The move may throw or be refused. After a refusal the editor is still synced and Click still
    // fires, for the unchanged cell.
    MoveCurrentCell(ACol, ARow, MoveAnchor, true, true);
    SyncInplaceEditor();
    Click();
}

void TCustomGridLx::LeaveEditorMode() {
    FEditorMode = false;
    HideInplaceEditor();
}

void TCustomGridLx::OutBoundaryChanged() { InvalidateWholeGrid(); }

void TCustomGridLx::RowHeightsUpdated() {
    RecalcScrollBars();
    SyncInplaceEditor();
}

void TCustomGridLx::RowRelocated(int, int) {}

void TCustomGridLx::ScrollDataBy(int DX, int DY) {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    ScrollDataArea(DX, DY, l);
}

void TCustomGridLx::AcceptCellEditText(int, int, const String&) {}

void TCustomGridLx::EnterEditorMode() {
    // Set before the sync, because IsEditorShowAllowed refuses the editor while the flag is off.
    FEditorMode = true;
    SyncInplaceEditor();
}

void TCustomGridLx::GridSizeChanged(int, int) {}

void TCustomGridLx::AutoScrollSelection(TGridScrollDirectionsLx Directions) {
    // Works on a copy, each step stopping at the fixed cells or the last cell. At an edge the copy
    // equals the anchor and nothing is scrolled or repainted.
    TGridCoord a = FAnchor;
    if (Directions.Contains(sdLeftLx) && a.X > FFixedCols) --a.X;
    if (Directions.Contains(sdRightLx) && a.X < FColCount - 1) ++a.X;
    if (Directions.Contains(sdUpLx) && a.Y > FFixedRows) --a.Y;
    if (Directions.Contains(sdDownLx) && a.Y < FRowCount - 1) ++a.Y;
    if (a != FAnchor) SetSelectionAnchor(a, true);
}

void TCustomGridLx::UpdateFixedLineColor() { FFixedLineColor = FFlat ? clGray : clBlack; }

void TCustomGridLx::UpdateHotTrackCell(int X, int Y) {
    if (FComponentState.Contains(csDesigning)) return;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    const TGridCoord cell = PointToCell(X, Y, l);
    const bool real = cell.X >= 0 && cell.Y >= 0;
    // Only cells accepted by IsCellHotTracked become hot. The base class accepts none, so without
    // an override the tracked cell stays (-1, -1).
    if (real && IsCellHotTracked(cell.X, cell.Y)) {
        // Repaints only when the pointer enters another cell: the old one to lose its highlight,
        // the new one to gain it.
        if (cell != FHotTrackCell) {
            if (FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0) InvalidateCellAt(FHotTrackCell.X, FHotTrackCell.Y);
            InvalidateCellAt(cell.X, cell.Y);
            FHotTrackCell = cell;
        }
    } else if (FHotTrackCell != TGridCoord(-1, -1)) {
        if (FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0) InvalidateCellAt(FHotTrackCell.X, FHotTrackCell.Y);
        FHotTrackCell = TGridCoord(-1, -1);
    }
    if (FHotTrackCell != TGridCoord(-1, -1)) {
        // Refreshed on each call, even within the same cell. Once no cell is hot the last position
        // remains, so it means something only while FHotTrackCell is a real cell.
        const TRect r = CellBoundsRect(FHotTrackCell.X, FHotTrackCell.Y);
        FHotTrackInCellPos = TPoint(X - r.Left, Y - r.Top);
    }
}

void TCustomGridLx::DefaultCellMouseClick(const TGridCoord&, TMouseButton, TShiftState, int, int) {}
