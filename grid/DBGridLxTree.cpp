// Rows read in place, a memory table shown row by row (the grid scrolls its
// own rows, the table keeps the current record), and the tree a memory
// table shows in front of the first column: its lines, its node buttons and
// what a click on them does.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxStyle.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

#include <algorithm>

namespace {

// The width of one tree level in front of the first column's value.
constexpr int TreeLevelWidthLx = 18;

}  // namespace

// ---------------------------------------------------------------- queries

bool TCustomDBGridLx::IsMemTableTreeMode() const { return FIntMemTable && FIntMemTable->TreeModeActive(); }

bool TCustomDBGridLx::UsesMemTableExtendedScrolling() {
    TDBGridLxCenter* c = Center();
    return HasIntMemTable() && c && c->UseExtendedScrollingForMemTable();
}

// Here a data row is directly a view record of the table. This does not hold under grouping, where
// rows are nodes of the group tree, so grouping is excluded; ScrollsOwnRows covers both cases.
bool TCustomDBGridLx::ScrollsMemTableRows() {
    return FIntMemTable && !IsGroupingWorks() && FDataLink->Active() && UsesMemTableExtendedScrolling();
}

bool TCustomDBGridLx::ScrollsOwnRows() {
    return FIntMemTable && FDataLink->Active() && UsesMemTableExtendedScrolling();
}

int TCustomDBGridLx::ShownRecordCount() {
    // Grouping is asked first, because its rows include group headers and leave out collapsed
    // records, so the table's own count would not fit.
    if (IsGroupingWorks()) return FDataGrouping->GroupDataTree()->FlatVisibleCount();
    if (!FDataLink->Active()) return 0;
    if (ScrollsMemTableRows()) return FIntMemTable->ViewRecordCount();
    return FDataLink->RecordCount();
}

bool TCustomDBGridLx::IsCurrentDataRow(int DataRow) {
    // While a row is read in place the link's active record is that row's;
    // the current record is the one the read will give back.
    const int linkCurrent = FInstantReadDepth > 0 ? FInstantReadSaved : FDataLink->ActiveRecord();
    if (!FIntMemTable) return FDataLink->Active() && DataRow == linkCurrent;
    if (IsGroupingWorks()) {
        TGroupDataTreeNodeLx* n = GroupNodeAtDataRow(DataRow);
        // A group header is not the current row even if its number happens to match; only record
        // nodes are compared, by their view number.
        return n && n->NodeType() == dntDataSetRecordLx && n->DataSetRecordViewNo() == MemTableCurrentRecord();
    }
    if (ScrollsMemTableRows()) return DataRow == MemTableCurrentRecord();
    return FDataLink->Active() && DataRow == linkCurrent;
}

// The innermost read is at the back of the list, so nested reads see their own node.
TGroupDataTreeNodeLx* TCustomDBGridLx::CurrentInstantReadNode() const {
    return FInstantReadDataNodes.empty() ? nullptr : FInstantReadDataNodes.back();
}

// The view number counts from 0; adding TopDataOffset gives the grid row. Without a table the
// result is -1, which matches no data row.
int TCustomDBGridLx::MemTableCurrentRecord() { return FIntMemTable ? FIntMemTable->ActiveViewRecNo() : -1; }

int TCustomDBGridLx::GetCellTreeElmentsAreaWidth() {
    if (!IsMemTableTreeMode()) return 0;
    // Measures the record being read at the moment, so a caller who wants another row must enter
    // that row first. A node at level 3 takes 3 x 18 = 54 pixels.
    return TreeLevelWidthLx * std::max(0, FIntMemTable->NodeLevel());
}

// ---------------------------------------------------------------- rows read in place

bool TCustomDBGridLx::EnterMemTableRow(int DataRow) {
    // On False nothing was entered, and the caller must not leave. Each True needs one
    // LeaveMemTableRow.
    if (!ScrollsMemTableRows() || DataRow < 0 || DataRow >= FIntMemTable->ViewRecordCount()) return false;
    FIntMemTable->InstantReadEnter(DataRow);
    ++FMemTableReads;
    return true;
}

bool TCustomDBGridLx::LeaveMemTableRow() {
    // The counter makes a leave without a matching enter harmless to the table: it is not passed
    // on.
    if (FMemTableReads <= 0 || !FIntMemTable) return false;
    --FMemTableReads;
    FIntMemTable->InstantReadLeave();
    return true;
}

// ---------------------------------------------------------------- row layout

void TCustomDBGridLx::SyncFixedRowsWithTopDataOffset() {
    const int top = TopDataOffset();
    if (top < FixedRows()) {
        // Rows go from the bottom up, so that a deletion does not shift the rows still to be
        // deleted.
        for (int r = FixedRows() - 1; r >= top; --r) DeleteRowAt(r);
    } else {
        for (int r = FixedRows(); r < top; ++r) {
            // The new row is added at the end and then moved up to its place among the fixed rows,
            // which pushes the data rows down without mixing them.
            SetRowCount(RowCount() + 1);
            RelocateRow(RowCount() - 1, r);
        }
    }
    SetFixedRows(top);
}

void TCustomDBGridLx::SetRowCountKeepingCurrent(int Value) {
    // The current cell is moved up before the rows below it disappear; with 10 rows cut to 6, row
    // 8 becomes row 5.
    if (Row() >= Value && Value > 0) MoveCurrentCell(Col(), Value - 1, true, false, false);
    SetRowCount(Value);
}

void TCustomDBGridLx::SetFooterRowHeights() {
    // Footer rows are numbered after the ordinary ones: with 10 rows and 2 footers they are rows
    // 10 and 11.
    for (int r = RowCount(); r < RowCount() + FFooterRowCount; ++r) SetRowHeights(r, FStdDefaultRowHeight);
}

void TCustomDBGridLx::MoveToMemTableRecord(bool Show) {
    const int top = TopDataOffset();
    const int record = MemTableCurrentRecord();
    // Record 4 below 2 title rows is grid row 6. Without a current record, or when the grid has no
    // row for it yet, the first data row is taken.
    const int target = record < 0 || record + top >= RowCount() ? FixedRows() : record + top;
    if (target == Row()) return;
    const int old = Row();
    const int col = std::clamp(Col(), FixedCols() - FrozenColCount(), std::max(0, ColCount() - 1));
    // ClickTreeNodeButton sets the lock so that the view stays put while a node opens or closes.
    const bool scroll = Show && !FLockAutoShowCurCell && !RowPanelActive();
    MoveCurrentCell(col, target, true, false, scroll);
    InvalidateGridRow(this, old);
    InvalidateGridRow(this, target);
}

// Rebuilds the rows from the outside in: fixed rows, their heights, the footer, then one row per
// record. Scrolling and fetching come last because they need the final row count.
void TCustomDBGridLx::UpdateRowLayout() {
    if (!FDataLink) return;
    TFlagScope inLayout(FRowHeightChanging);
    const int top = TopDataOffset();
    // 1.
    if (top >= RowCount()) SetRowCountKeepingCurrent(top + 1);
    // 2.
    SyncFixedRowsWithTopDataOffset();
    // 3.
    if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
    if (STFilterRowCount() > 0) SetRowHeights(top - 1, FStdDefaultRowHeight);
    // 4.
    SetContraRowCount(FFooterRowCount);
    if (FFooterRowCount > 0) SetFooterRowHeights();
    // 5. One row per record of the table.
    if (DefaultRowHeight() != FStdDefaultRowHeight) SetDefaultRowHeight(FStdDefaultRowHeight);
    // Set a second time, so that the title keeps its own height after the default height has
    // changed.
    if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
    const int records = FDataLink->Active() && FIntMemTable ? FIntMemTable->ViewRecordCount() : 0;
    // An empty or closed table still gets one data row: with 2 rows on top, no records give 3 rows
    // and 5 records give 7.
    SetRowCountKeepingCurrent(top + std::max(1, records));
    // 6.
    if (!HandleAllocated()) return;
    ClampTopRow();
    if (FIntMemTable && FDataLink->Active()) {
        // Measuring all rows is costly, so it is done only after column widths have changed, and
        // the flag is cleared to avoid a repeat.
        if (FColWidthsChanged && FOptionsLx.Contains(dghAutoFitRowHeight)) {
            UpdateAllDataRowHeights();
            FColWidthsChanged = false;
        }
        MoveToMemTableRecord(true);
    }
    FetchRecordsToFillView();
    Invalidate();
}

void TCustomDBGridLx::ClampTopRow() {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    const int maxTop = CalcMaxTopLeft(TGridCoord(ColCount() - 1, RowCount() - 1), l).Y;
    // Only moves the view up, as needed when fewer rows are left than the old top row assumed; a
    // top row within the limit stays.
    if (maxTop < TopRow()) SetTopRow(std::max(FixedRows(), maxTop));
}

// The new place is taken from the table's current record and not from Distance, so it is right
// after a jump as well as after a single step.
void TCustomDBGridLx::HandleDataSetScrolled(int Distance) {
    // Any move ends a search by typing; a search's own move starts it again
    // once the record is found.
    StopInplaceSearch();
    if (!FDataLink) return;
    if (FIntMemTable && FDataLink->Active()) {
        InvalidateGridRow(this, Row());
        if (HandleAllocated() && !ComponentState().Contains(csLoading)) {
            const int oldTop = TopRow();
            // The editor is hidden before the current cell moves and reloaded afterwards, so that
            // it does not keep the old record's text.
            if (MemTableCurrentRecord() + TopDataOffset() != Row()) {
                if (!FOptions.Contains(dgAlwaysShowEditor)) HideInplaceEditor();
                MoveToMemTableRecord(true);
                ReloadInplaceEditor();
            } else if (EditorMode() && InplaceEditor() && SelectedField() &&
                       InplaceEditor()->Text() != SelectedField()->Text()) {
                ReloadInplaceEditor();
            }
            if (TopRow() != oldTop)
                for (TColumnLx* c : FVisibleColumns)
                    if (c->HideDuplicates()) {
                        // Both the old and the new top row are repainted when some column hides
                        // duplicates. Whole rows are invalidated, so the first such column is
                        // enough.
                        InvalidateGridRow(this, oldTop);
                        InvalidateGridRow(this, TopRow());
                        break;
                    }
        }
    }
    (void)Distance;
    InvalidateFooter();
    UpdateVertScrollBarInfo();
}

int TCustomDBGridLx::FetchMoreRecords(int Count) { return FIntMemTable ? FIntMemTable->FetchMoreRecords(Count) : 0; }

void TCustomDBGridLx::FetchRecordsToFillView() {
    // The flag stops a second fetch from starting inside this one, should new records lead back
    // here through the row layout.
    if (FFetching || !FIntMemTable || !HandleAllocated()) return;
    TFlagScope guard(FFetching);
    TGridLayoutLx l;
    CalcAxisLayout(l);
    // At least 1, because it is a divisor below. With 60 pixels free and rows of 20, 60 / 20 + 1 =
    // 4 records are requested.
    const int std = std::max(1, FStdDefaultRowHeight);
    // The drawn rows end above the client area's bottom: enough records to
    // fill it; the last row just fits: one more.
    if (l.Vert.GridBoundary < ClientHeight())
        FetchMoreRecords((ClientHeight() - l.Vert.GridBoundary) / std + 1);
    else if (l.Vert.LastFullVisibleCell == RowCount() - 1)
        FetchMoreRecords(1);
}

// Brings ATop into the allowed range, scrolls there and returns the row used; with CheckOnly it
// just returns it. With one fixed row and a limit of 81, a wish for 95 gives 81 and one for -3
// gives 1.
int TCustomDBGridLx::SafeMoveTop(int ATop, bool CheckOnly) {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    const int maxTop = CalcMaxTopLeft(TGridCoord(ColCount() - 1, RowCount() - 1), l).Y;
    int top = std::clamp(ATop, FixedRows(), std::max(FixedRows(), RowCount() - 1));
    top = std::max(FixedRows(), std::min(top, maxTop));
    if (CheckOnly || top == TopRow()) return top;
    const int old = TopRow();
    SetTopRow(top);
    UpdateRowScrollBar();
    for (TColumnLx* c : FVisibleColumns)
        if (c->HideDuplicates()) {
            InvalidateGridRow(this, top);
            InvalidateGridRow(this, old);
            break;
        }
    return top;
}

void TCustomDBGridLx::ScrollRowsByMessage(TWMScroll& Message) {
    if (!FDataLink->Active()) return;
    const int code = Message.ScrollCode();
    // Codes above SB_BOTTOM, such as the end of scrolling, ask for no movement; the bar is only
    // brought back in line with the top row.
    if (code > SB_BOTTOM) {
        UpdateRowScrollBar();
        return;
    }
    TGridLayoutLx l;
    CalcAxisLayout(l);
    int top = TopRow();
    bool move = true;
    switch (code) {
        case SB_LINEUP: top = TopRow() - 1; break;
        case SB_LINEDOWN: top = TopRow() + 1; break;
        case SB_PAGEUP: {
            // The rows that fit above when the present top row becomes the
            // last one shown.
            const int room = l.Vert.GridBoundary - l.Vert.FixedBoundary;
            // With room for 100 pixels, rows of 20 and lines of 1, the sum runs 20, 41, 62, 83;
            // the next would be 104, so the page is 3 rows.
            int used = GetRowHeights(TopRow()), r = TopRow();
            while (r - 1 >= FixedRows() && used + GetRowHeights(r - 1) + l.Vert.EffectiveLineWidth <= room) {
                --r;
                used += GetRowHeights(r) + l.Vert.EffectiveLineWidth;
            }
            top = TopRow() - std::max(1, TopRow() - r);
            break;
        }
        // The last fully shown row becomes the new top row, and at least one row is scrolled even
        // if a tall row fills the view.
        case SB_PAGEDOWN: top = TopRow() + std::max(1, l.Vert.LastFullVisibleCell - TopRow()); break;
        case SB_TOP: top = FixedRows(); break;
        // Lies beyond the last row on purpose; SafeMoveTop brings it back to the lowest possible
        // top.
        case SB_BOTTOM: top = RowCount(); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            if (code == SB_THUMBTRACK && !FVertScrollBar->Tracking()) {
                move = false;
                break;
            }
            TScrollInfo si;
            si.fMask = SIF_TRACKPOS | SIF_POS;
            FVertScrollBar->GetScrollInfo(si);
            // Bar positions start at 1 for the first data row, the same counting
            // UpdateRowScrollBar uses for nPos.
            top = FixedRows() + si.nTrackPos - 1;
            break;
        }
        default: move = false; break;
    }
    if (move) SafeMoveTop(top, false);
    // Needed even after a move request, since SafeMoveTop leaves the bar alone when the top row
    // stays the same.
    UpdateRowScrollBar();
}

// Shift moves the current record, Ctrl scrolls the view by a page, and both together move the
// record by a page. Without keys only the view scrolls. A positive Direction goes down.
void TCustomDBGridLx::WheelScrollRows(TShiftState Shift, int Direction) {
    const bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    const int page = VisibleDataRowsCount();
    if (shift && ctrl) {
        MoveBy(Direction * page);
    } else if (shift) {
        if (TDataSet* ds = DataSet()) Direction > 0 ? ds->Next() : ds->Prior();
    } else if (ctrl) {
        if (Direction > 0) {
            // Rows the page down would show that the table has not read yet.
            TGridLayoutLx l;
            CalcAxisLayout(l);
            const int below = RowCount() - 1 - l.Vert.LastFullVisibleCell;
            // With 4 rows below the view and a page of 10, the missing 6 are requested first;
            // otherwise SafeMoveTop would stop at the old last row.
            if (below < page) FetchMoreRecords(page - below);
        }
        SafeMoveTop(TopRow() + Direction * page, false);
    } else if (IsVertPixelScroll()) {
        ScrollDataPixels(0, Direction * VertScrollLineStep());
    } else {
        SafeMoveTop(TopRow() + Direction, false);
    }
}

void TCustomDBGridLx::UpdateRowScrollBar() {
    if (!HandleAllocated() || FVertScrollBar->SmoothStep()) return;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    si.nMin = 1;
    if (FOptionsLx.Contains(dghAutoFitRowHeight)) {
        // With rows of differing height no fixed page size fits, so the page is 0 and the range
        // counts the possible top rows: a limit of 81 with one fixed row gives 1 to 81.
        si.nPage = 0;
        si.nMax = CalcMaxTopLeft(TGridCoord(ColCount() - 1, RowCount() - 1), l).Y - FixedRows() + 1;
    } else {
        // With equal rows the range counts all data rows and the page those fully shown: 100 rows
        // with one fixed give a range up to 99.
        si.nPage = std::max(0, l.Vert.LastFullVisibleCell - TopRow() + 1);
        si.nMax = RowCount() - FixedRows();
    }
    si.nPos = TopRow() - FixedRows() + 1;
    ApplyVertScrollInfo(si);
}

// ---------------------------------------------------------------- the tree area

int TCustomDBGridLx::DrawCellTreeArea(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                      TGridDrawState State, bool LinesOnly) {
    (void)ACol, (void)AreaCol;
    // Returns the width taken from the cell, 0 if there is no tree or the row cannot be read. From
    // here on the table's node queries answer for AreaRow.
    if (!IsMemTableTreeMode() || !EnterInstantReadRow(AreaRow)) return 0;
    // Ends the read on every way out, the early return for a node without width included.
    struct TLeave {
        TCustomDBGridLx* G;
        ~TLeave() { G->LeaveInstantReadRow(); }
    } leave{this};
    TCanvas* c = Canvas();
    const int level = std::max(0, FIntMemTable->NodeLevel());
    const int width = level * TreeLevelWidthLx;
    if (width <= 0) return 0;
    // The background: the grid's colour, a selected row's highlight.
    TColor back = Color();
    TDataSet* ds = DataSet();
    if (ds && FVisibleColumns.Count() > 0 && IsDataCellSelected(FVisibleColumns[0]->Index(), ds->Bookmark())) {
        // Only the fill colour is wanted here; the scratch font takes the text colour so the
        // canvas font stays untouched.
        TFont scratch;
        HighlightDataCellColor(0, AreaRow, String(), State, back, &scratch);
    }
    const bool rowLines = FOptions.Contains(dgRowLines);
    const int lw = rowLines ? GridLineWidth() : 0;
    // The next record's depth decides whether a connector runs on through
    // the row line under a strip.
    int nextLevel = -1;
    // The next row is left again at once, so that the queries further down are about this row.
    // Without a next row the depth stays -1.
    if (EnterInstantReadRow(AreaRow + 1)) {
        nextLevel = FIntMemTable->NodeLevel();
        LeaveInstantReadRow();
    }
    const bool phase = (FStdDefaultRowHeight % 2 == 1) == (TopRow() % 2 == 1);
    const bool rtl = UseRightToLeftAlignment();
    // Strip 0 is the outermost level. In a cell starting at 100, strip 2 covers 136 to 154; right
    // to left, strips count from the right edge.
    auto strip = [&](int Index) {
        // Strips from the leading edge of the cell.
        return rtl ? TRect(ARect.Right - (Index + 1) * TreeLevelWidthLx, ARect.Top, ARect.Right - Index * TreeLevelWidthLx,
                           ARect.Bottom)
                   : TRect(ARect.Left + Index * TreeLevelWidthLx, ARect.Top, ARect.Left + (Index + 1) * TreeLevelWidthLx,
                           ARect.Bottom);
    };
    // Covers the row line under a strip with the background, so that the tree does not look cut
    // between rows.
    auto overLine = [&](const TRect& S) {
        if (!rowLines) return;
        c->Brush()->SetColor(back);
        c->FillRect(TRect(S.Left, S.Bottom, S.Right, S.Bottom + lw));
    };
    c->Brush()->SetColor(back);
    c->FillRect(TRect(strip(0).Left, ARect.Top, strip(level - 1).Right, ARect.Bottom));
    c->Pen()->SetColor(clBtnShadow);
    c->Pen()->SetStyle(psSolid);
    // 1. The row line under the first strip belongs to the tree.
    if (level > 1) overLine(strip(0));
    // 2. The ancestors' connectors.
    for (int i = 1; i < level; ++i) {
        const TRect s = strip(i - 1);
        // An ancestor with a later brother needs its line carried through this row to reach that
        // brother; otherwise its strip stays empty.
        if (FIntMemTable->NodeHasNextSibling(i)) {
            const TRect tall(s.Left, s.Top, s.Right, s.Bottom + (rowLines ? lw : 0));
            PaintTreeGlyph(c, tall, 11, true, false, 1.0, 1.0, phase);
            // The connector is painted again because clearing the row line has wiped its lowest
            // part.
            if (nextLevel < 0 || nextLevel > i) overLine(s), PaintTreeGlyph(c, tall, 11, true, false, 1.0, 1.0, phase);
        }
    }
    // 3. The node's own strip.
    const TRect own = strip(level - 1);
    const bool sibling = FIntMemTable->NodeHasNextSibling(level);
    const TRect ownTall(own.Left, own.Top, own.Right, own.Bottom + (rowLines && sibling ? lw : 0));
    if (LinesOnly) {
        if (sibling) PaintTreeGlyph(c, own, 11, true, false, 1.0, 1.0, phase);
    } else if (FIntMemTable->NodeHasChildren()) {
        // The very first root has nothing above to connect to, so it takes its own shapes.
        const bool first = AreaRow == 0 && level == 1;
        const int shape = sibling ? (first ? 2 : 0) : (first ? 3 : 1);
        // Open buttons use shapes 0 to 3 and closed ones 4 to 7: a closed node that is the last of
        // its level, but not the first root, is 4 + 1 = 5.
        PaintTreeGlyph(c, ownTall, (FIntMemTable->NodeExpanded() ? 0 : 4) + shape, true, false, 1.0, 1.0, phase);
    } else {
        PaintTreeGlyph(c, ownTall, sibling ? 8 : 9, true, false, 1.0, 1.0, phase);
    }
    // 4. The area's right edge.
    if (rowLines) {
        // The edge lies on the side towards the cell's value, which is the left one when painting
        // right to left.
        const int x = rtl ? own.Left : own.Right - 1;
        c->Pen()->SetColor(TColor(0xC0C0C0));
        c->MoveTo(x, ARect.Bottom);
        c->LineTo(x, ARect.Top - 2);
    }
    return width;
}

// True means the point belongs to the tree and the click is used up. With TestOnly nothing is
// changed.
bool TCustomDBGridLx::ClickTreeNodeButton(int X, int Y, bool TestOnly) {
    if (!IsMemTableTreeMode() || FVisibleColumns.Count() == 0) return false;
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.Y < TopDataOffset() || cell.Y >= RowCount() || cell.X != ColumnIndexToGridCol(FVisibleColumns[0]->Index()))
        return false;
    const int dataRow = cell.Y - TopDataOffset();
    const TRect r = CellBoundsRect(cell.X, cell.Y);
    int area = 0;
    if (!EnterInstantReadRow(dataRow)) return false;
    // The depth is that of the clicked row, which need not be the current one, so it is read
    // inside the row.
    area = GetCellTreeElmentsAreaWidth();
    LeaveInstantReadRow();
    int x = X - r.Left;
    // Measured from the leading edge, so the comparisons below hold in both reading directions.
    if (UseRightToLeftAlignment()) x = r.Width() - 1 - x;
    if (x < 0 || x >= area) return false;
    if (TestOnly) return true;
    TDataSet* ds = DataSet();
    if (!ds) return true;
    const int oldTop = TopRow();
    // Pending input goes to the record and the record leaves edit mode before a toggle can change
    // the current record.
    FDataLink->UpdateData();
    ds->CheckBrowseMode();
    ds->DisableControls();
    try {
        // Only the last strip holds the button. At level 3 the area is 54 wide: 36 to 53 toggles,
        // 0 to 35 takes the click without effect on the node.
        if (x >= area - TreeLevelWidthLx) {
            const int before = MemTableCurrentRecord();
            LockPainting();
            // The former value is kept and put back, so an outer lock survives this one.
            const bool lock = FLockAutoShowCurCell;
            FLockAutoShowCurCell = true;
            try {
                FIntMemTable->SavePosition();
                const int go = FIntMemTable->ToggleNodeExpanded(dataRow);
                FIntMemTable->RestorePosition();
                // The toggle may name a record to go to; a negative number means none. View
                // numbers start at 0 and record numbers at 1, hence the + 1.
                if (go >= 0 && go != MemTableCurrentRecord() && go != before) ds->SetRecNo(go + 1);
            } catch (...) {
                // The lock and the painting are restored before the exception goes on; the outer
                // handler then enables the controls again.
                FLockAutoShowCurCell = lock;
                UnlockPainting();
                throw;
            }
            FLockAutoShowCurCell = lock;
            UnlockPainting();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    // Puts the view back where it was, or higher if closing the node has left too few rows below.
    SafeMoveTop(oldTop, false);
    Invalidate();
    UpdateVertScrollBarInfo();
    return true;
}

bool TCustomDBGridLx::AllowsCellDoubleClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                            const TPoint& MousePt, const TPoint& CellPt) {
    // In the tree area a double click is refused, so a quick second press is not taken as a double
    // click on the cell.
    if (ClickTreeNodeButton(MousePt.X, MousePt.Y, true)) return false;
    return TCustomGridLx::AllowsCellDoubleClick(Cell, Button, Shift, MousePt, CellPt);
}
