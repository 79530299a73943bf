// Line counts, individual extents and tab stops of the base grid, the three
// ways a count changes, moving a line with what belongs to it, and the
// stored form of the extents.

#include "controls/GridsLx.h"

#include "platform/core/Filer.h"

#include <algorithm>
#include <cstdint>

namespace {

// Exclusive upper limit for the entries of one list. It is 64 bits wide like the sums compared
// with it, so adding a large Amount to a count cannot overflow before the test.
constexpr std::int64_t MaxExtentEntries = 0x7FFFFFE;

// An extent list keeps its entry count in element 0 and line i in element i + 1: widths 64 and 100
// are stored as 2, 64, 100. An empty list means that no individual values exist and the default
// applies to each line. Code that changes a list has to keep element 0 in step with its size.
int StoredCount(const TIntegerArray& List) { return List.empty() ? 0 : List[0]; }

}  // namespace

// ---------------------------------------------------------------- extent lists

void TCustomGridLx::ResizeExtentArray(TIntegerArray& List, int Index, int Amount, int Default) {
    // Grows or shrinks the list at its end. Growing overwrites everything from Index on with
    // Default, so later entries do not keep their values; ShiftExtentArray is the one that
    // preserves them.
    if (Amount == 0) return;
    const int n = StoredCount(List);
    if (Index < 0 || Index > n) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    const std::int64_t m = std::int64_t(n) + Amount;
    if (m < 0) InvalidGridOperationLx(STooManyDeletedLx);
    if (m >= MaxExtentEntries) InvalidGridOperationLx(SGridTooLargeLx);
    // A list with no entries goes back to the empty form, so a lone zero count is never left
    // behind.
    if (m == 0) {
        List.clear();
        return;
    }
    // The extra element is the count in front.
    List.resize(std::size_t(m) + 1);
    for (std::int64_t i = Index; i < m; ++i) List[std::size_t(i) + 1] = Default;
    List[0] = int(m);
}

void TCustomGridLx::SetExtentArrayCount(TIntegerArray& List, int NewCount, int Default) {
    const int n = StoredCount(List);
    // Passing the current count as Index means existing entries are left alone: growing appends
    // defaults and shrinking cuts the tail.
    ResizeExtentArray(List, n, NewCount - n, Default);
}

// Inserts or removes entries at Index and lets the later ones move along with their values. All
// checks come before the first change, so a refused call leaves the list untouched.
void TCustomGridLx::ShiftExtentArray(TIntegerArray& List, int Index, int Amount, int Default) {
    if (Amount == 0) return;
    const int n = StoredCount(List);
    if (Index < 0 || Index > n) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    const std::int64_t m = std::int64_t(n) + Amount;
    // For a deletion, Index - Amount is the end of the removed range. With 5 entries, Index 3 and
    // Amount -3 it is 6, which reaches past the list and is refused.
    if (m < 0 || (Amount < 0 && std::int64_t(Index) - Amount > n)) InvalidGridOperationLx(STooManyDeletedLx);
    if (m >= MaxExtentEntries) InvalidGridOperationLx(SGridTooLargeLx);
    if (m == 0) {
        List.clear();
        return;
    }
    // An empty list has no count element yet, and the insert position below lies behind it.
    if (List.empty()) List.assign(1, 0);
    if (Amount > 0) List.insert(List.begin() + 1 + Index, std::size_t(Amount), Default);
    else List.erase(List.begin() + 1 + Index, List.begin() + 1 + Index - Amount);
    List[0] = int(m);
}

void TCustomGridLx::MoveExtentArrayEntry(TIntegerArray& List, int FromIndex, int ToIndex) {
    const int n = StoredCount(List);
    if (FromIndex < 0 || FromIndex >= n || ToIndex < 0 || ToIndex >= n) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    if (FromIndex == ToIndex) return;
    // The value is taken out first and then inserted at ToIndex of the shortened list, so it ends
    // up exactly at ToIndex in either direction. Moving entry 0 to 2 turns 10, 20, 30 into 20, 30,
    // 10. The count in element 0 does not change.
    const int v = List[FromIndex + 1];
    List.erase(List.begin() + 1 + FromIndex);
    List.insert(List.begin() + 1 + ToIndex, v);
}

bool TCustomGridLx::ExtentArraysEqual(const TIntegerArray& A, const TIntegerArray& B) {
    if (A.empty() || B.empty()) return A.empty() && B.empty();
    return A == B;
}

// ---------------------------------------------------------------- extents and tab stops

int TCustomGridLx::GetColWidths(int Index) const {
    // Reading never fails: an index out of range, or one the list does not cover, yields the
    // default width.
    if (!FColWidths.empty() && Index >= 0 && Index < TotalColCount() && Index < FColWidths[0])
        return FColWidths[Index + 1];
    return FDefaultColWidth;
}

int TCustomGridLx::GetRowHeights(int Index) const {
    if (!FRowHeights.empty() && Index >= 0 && Index < TotalRowCount() && Index < FRowHeights[0])
        return FRowHeights[Index + 1];
    return FDefaultRowHeight;
}

void TCustomGridLx::SetColWidths(int Index, int Value) {
    // The index is checked before the list is made, so that a refused
    // assignment changes nothing.
    if (Index < 0 || Index >= TotalColCount()) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    // The first assignment creates the full list, contra columns included, even when the value
    // equals the default. From then on the list is kept in step with the counts.
    if (FColWidths.empty()) SetExtentArrayCount(FColWidths, TotalColCount(), FDefaultColWidth);
    const int old = FColWidths[Index + 1];
    if (Value == old) return;
    // This runs while the list still holds the old width and receives both values;
    // ColWidthsUpdated follows once the new one is stored.
    ApplyColWidthDelta(Index, old, Value);
    FColWidths[Index + 1] = Value;
    ColWidthsUpdated();
}

void TCustomGridLx::SetRowHeights(int Index, int Value) {
    // Works like SetColWidths: check the index, create the list on demand, apply the difference,
    // store, then notify.
    if (Index < 0 || Index >= TotalRowCount()) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    if (FRowHeights.empty()) SetExtentArrayCount(FRowHeights, TotalRowCount(), FDefaultRowHeight);
    const int old = FRowHeights[Index + 1];
    if (Value == old) return;
    ApplyRowHeightDelta(Index, old, Value);
    FRowHeights[Index + 1] = Value;
    RowHeightsUpdated();
}

bool TCustomGridLx::GetTabStops(int Index) const {
    if (Index < 0 || Index >= TotalColCount()) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    // Columns without a stored entry are tab stops. An index outside the grid is refused, unlike
    // in GetColWidths, which answers with the default.
    if (FTabStops.empty() || Index >= FTabStops[0]) return true;
    return FTabStops[Index + 1] != 0;
}

void TCustomGridLx::SetTabStops(int Index, bool Value) {
    if (Index < 0 || Index >= TotalColCount()) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    // The new list is filled with 1, so the other columns stay tab stops when the first one is
    // switched off.
    if (FTabStops.empty()) SetExtentArrayCount(FTabStops, TotalColCount(), 1);
    FTabStops[Index + 1] = Value ? 1 : 0;
}

void TCustomGridLx::SetDefaultRowHeight(int v) {
    // A new default discards every individual height, so all rows take it, including those that
    // had been sized on their own.
    FRowHeights.clear();
    FDefaultRowHeight = v;
    RowHeightsUpdated();
    InvalidateWholeGrid();
}

// ---------------------------------------------------------------- count setters

void TCustomGridLx::SetColCount(int v) {
    if (v == FColCount) return;
    // At least one column always remains, so a count of zero or less becomes 1.
    if (v <= 0) v = 1;
    // The fixed columns are reduced first, while FColCount still has its old value, so that one
    // column that is not fixed is left after the change.
    if (FFixedCols >= v) SetFixedCols(v - 1);
    // Contra columns sit behind the data in the same lists, so the change has to happen at the end
    // of the data and not at the end of the list. Going from 5 to 8 inserts 3 at index 5; going
    // from 8 to 5 deletes 3 at index 5. Without contra columns the two ends coincide and
    // ApplyGridSize suffices.
    if (FContraColCount > 0) ChangeLineCount(std::min(FColCount, v), v - FColCount, false);
    else ApplyGridSize(v, FRowCount);
    if (FOptions.Contains(goRowSelect)) {
        // With row selection the anchor is kept in the last column, which has just changed.
        FAnchor.X = FColCount - 1;
        InvalidateWholeGrid();
    }
    RecalcHorzDataExtent();
    RecalcScrollBars();
}

void TCustomGridLx::SetRowCount(int v) {
    if (v == FRowCount) return;
    if (v <= 0) v = 1;
    // The steps follow SetColCount: fixed rows first, then the path that depends on whether contra
    // rows lie behind the data.
    if (FFixedRows >= v) SetFixedRows(v - 1);
    if (FContraRowCount > 0) ChangeLineCount(std::min(FRowCount, v), v - FRowCount, true);
    else ApplyGridSize(FColCount, v);
    RecalcVertDataExtent();
    RecalcScrollBars();
}

void TCustomGridLx::SetFixedCols(int v) {
    if (v == FFixedCols) return;
    if (v < 0) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    // At least one column must not be fixed, so FFixedCols stays below FColCount.
    if (v >= FColCount) InvalidGridOperationLx(SFixedColTooBigLx);
    FFixedCols = v;
    // The data extent depends on the fixed part, so it is recalculated before the scroll bars and
    // before the current cell is reset.
    RecalcHorzDataExtent();
    RecalcScrollBars();
    ResetToFirstDataCell();
    InvalidateWholeGrid();
}

void TCustomGridLx::SetFixedRows(int v) {
    if (v == FFixedRows) return;
    if (v < 0) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    // As for columns, at least one row has to remain outside the fixed part.
    if (v >= FRowCount) InvalidGridOperationLx(SFixedRowTooBigLx);
    FFixedRows = v;
    RecalcVertDataExtent();
    RecalcScrollBars();
    ResetToFirstDataCell();
    InvalidateWholeGrid();
}

void TCustomGridLx::SetContraColCount(int v) {
    if (v == FContraColCount) return;
    if (v < 0) InvalidGridOperationLx(SContraColNegativeLx);
    // The other axis is passed with its present value, since ChangeContraCounts always sets both
    // counts.
    ChangeContraCounts(v, FContraRowCount);
    RecalcHorzDataExtent();
    RecalcScrollBars();
}

void TCustomGridLx::SetContraRowCount(int v) {
    if (v == FContraRowCount) return;
    if (v < 0) InvalidGridOperationLx(SContraRowNegativeLx);
    ChangeContraCounts(FContraColCount, v);
    RecalcVertDataExtent();
    RecalcScrollBars();
}

// ---------------------------------------------------------------- the three count changes

void TCustomGridLx::ChangeContraCounts(int AColCount, int ARowCount) {
    const int oldCols = FContraColCount, oldRows = FContraRowCount;
    // The lists are kept too: a half-done change must not leave a list out
    // of step with the counts.
    const TIntegerArray oldWidths = FColWidths, oldTabs = FTabStops, oldHeights = FRowHeights;
    // The counts are set before the lists are resized because TotalColCount and TotalRowCount
    // supply the new list lengths.
    FContraColCount = AColCount;
    FContraRowCount = ARowCount;
    try {
        // Only lists that exist are resized. Contra lines are the last entries, so changing the
        // tail affects them alone.
        if (!FColWidths.empty()) SetExtentArrayCount(FColWidths, TotalColCount(), FDefaultColWidth);
        if (!FTabStops.empty()) SetExtentArrayCount(FTabStops, TotalColCount(), 1);
        if (!FRowHeights.empty()) SetExtentArrayCount(FRowHeights, TotalRowCount(), FDefaultRowHeight);
    } catch (const Exception&) {
        // A refused contra count leaves the grid as it was, without a message.
        FContraColCount = oldCols;
        FContraRowCount = oldRows;
        FColWidths = oldWidths;
        FTabStops = oldTabs;
        FRowHeights = oldHeights;
    }
    InvalidateWholeGrid();
    RecalcScrollBars();
}

// Brings the lists and the current cell into line with counts that are already set. ApplyGridSize
// calls it after a change and again when it has to go back to the old counts.
void TCustomGridLx::ClampCurrentAfterSizeChange() {
    if (!FColWidths.empty()) SetExtentArrayCount(FColWidths, TotalColCount(), FDefaultColWidth);
    if (!FTabStops.empty()) SetExtentArrayCount(FTabStops, TotalColCount(), 1);
    if (!FRowHeights.empty()) SetExtentArrayCount(FRowHeights, TotalRowCount(), FDefaultRowHeight);
    // Only the upper bound is enforced: with 4 columns left, a current column of 6 becomes 3, and
    // a cell still inside the grid stays where it is.
    TGridCoord c(std::min(FCurrent.X, FColCount - 1), std::min(FCurrent.Y, FRowCount - 1));
    if (c != FCurrent) MoveCurrentCell(c.X, c.Y, true, true, true);
    if (FAnchor != c) SetSelectionAnchor(c, true);
}

void TCustomGridLx::ApplyGridSize(int NewColCount, int NewRowCount) {
    TGridLayoutLx oldLayout;
    const bool withWindow = HandleAllocated();
    // The old layout must be taken before the counts change, because it is compared with the new
    // one when choosing what to repaint.
    if (withWindow) CalcAxisLayout(oldLayout);
    const int oldCols = FColCount, oldRows = FRowCount;
    const int oldFixedCols = FFixedCols, oldFixedRows = FFixedRows;
    const TGridCoord oldTopLeft = FTopLeft;
    FColCount = NewColCount;
    FRowCount = NewRowCount;
    if (FColCount < FFixedCols) FFixedCols = FColCount - 1;
    if (FRowCount < FFixedRows) FFixedRows = FRowCount - 1;
    const TSize oldDataSize = FGridDataSize;
    try {
        // Resizing the lists or moving the current cell can throw. The handler then puts the saved
        // counts back, fits lists and cell to them again and passes the exception on, so the
        // caller still learns of the failure.
        ClampCurrentAfterSizeChange();
    } catch (...) {
        FGridDataSize = oldDataSize;
        FColCount = oldCols;
        FRowCount = oldRows;
        FFixedCols = oldFixedCols;
        FFixedRows = oldFixedRows;
        ClampCurrentAfterSizeChange();
        InvalidateWholeGrid();
        throw;
    }
    // If the view scrolled, every cell may have moved, so a partial repaint is not enough.
    if (VirtualView || FTopLeft != oldTopLeft) {
        InvalidateWholeGrid();
    } else if (withWindow) {
        TGridLayoutLx l;
        CalcAxisLayout(l);
        const int col = std::min(oldLayout.Horz.LastFullVisibleCell, l.Horz.LastFullVisibleCell);
        const int row = std::min(oldLayout.Vert.LastFullVisibleCell, l.Vert.LastFullVisibleCell);
        const TRect cols(LineStart(l.Horz, col), 0, Width(), Height());
        const TRect rows(0, LineStart(l.Vert, row), Width(), Height());
        InvalidateRect(&cols, false);
        InvalidateRect(&rows, false);
    }
    RecalcScrollBars();
    // The hook receives the old counts; the new ones are already in the fields.
    GridSizeChanged(oldCols, oldRows);
}

// Inserts (Amount > 0) or deletes (Amount < 0) lines at Index on one axis. The order is lists,
// count, screen, then current cell, so the later steps work with the new geometry.
void TCustomGridLx::ChangeLineCount(int Index, int Amount, bool IsRows) {
    if (Amount == 0) return;
    const int oldCols = FColCount, oldRows = FRowCount;
    TGridRect range(FFixedCols, FFixedRows, FColCount - 1, FRowCount - 1);
    // This is a reference, so the addition to count further down changes FRowCount or FColCount
    // itself.
    int& count = IsRows ? FRowCount : FColCount;
    if (Index < 0) InvalidGridOperationLx(SGridIndexOutOfRangeLx);
    // For a deletion this means that the removed lines must all exist: with 10 lines and Amount
    // -3, Index may be at most 7.
    if (Index > count + Amount) InvalidGridOperationLx(STooManyDeletedLx);

    TIntegerArray& extents = IsRows ? FRowHeights : FColWidths;
    const int def = IsRows ? FDefaultRowHeight : FDefaultColWidth;
    // Pixels by which the following lines move. Inserted lines have the default extent; deleted
    // ones count with their own, so removing lines of 100 and 50 gives -150.
    int shift = Amount * def;
    if (Amount < 0 && !extents.empty()) {
        shift = 0;
        for (int i = Index; i < Index - Amount && i < StoredCount(extents); ++i) shift -= extents[i + 1];
    }
    // The lines after the change keep their own extents (the contra lines
    // at the far edge among them), so the lists are shifted, not refilled.
    // Both lists are checked before either changes.
    TIntegerArray newTabs = FTabStops, newExtents = extents;
    if (!IsRows && !newTabs.empty()) ShiftExtentArray(newTabs, Index, Amount, 1);
    if (!newExtents.empty()) ShiftExtentArray(newExtents, Index, Amount, def);
    // The finished copies are swapped in only after both shifts succeeded. Tab stops exist for
    // columns alone, so a row change leaves them out.
    if (!IsRows) FTabStops.swap(newTabs);
    extents.swap(newExtents);
    count += Amount;

    TGridCoord cur = FCurrent;
    int& line = IsRows ? cur.Y : cur.X;
    if (Amount > 0) {
        if (line >= Index) line += Amount;
    } else if (line >= Index - Amount) {
        line += Amount;
    } else if (line >= Index) {
        line = Index;
    }
    // When the last lines were deleted, Index lies one past the end, so the result is limited to
    // the lines that exist.
    line = std::max(0, std::min(line, count - 1));

    const int first = IsRows ? FTopLeft.Y : FTopLeft.X;
    int& rangeStart = IsRows ? range.Top : range.Left;
    int& rangeEnd = IsRows ? range.Bottom : range.Right;
    rangeStart = Index;
    if (first >= Index + std::abs(Amount)) rangeEnd = first - 1;
    if (HandleAllocated()) {
        const TRect r = CellRangeToClientRect(range, true);
        if (!r.IsEmpty()) {
            // The pixels already on screen are moved and only the uncovered part is invalidated;
            // Update then paints it at once.
            ScrollWindowEx(IsRows ? 0 : shift, IsRows ? shift : 0, &r, &r, SW_INVALIDATE);
            Update();
        }
    }
    // Contra lines are drawn apart from the scrolled range, so with them the whole grid is
    // repainted.
    if (FContraColCount > 0 || FContraRowCount > 0) InvalidateWholeGrid();
    GridSizeChanged(oldCols, oldRows);
    if (cur != FCurrent) MoveCurrentCell(cur.X, cur.Y, true, true, true);
    RecalcScrollBars();
}

// ---------------------------------------------------------------- moving lines

namespace {

// Where an index goes when the line at From moves to To.
int FollowMove(int I, int From, int To) {
    // The lines between the two positions close up by one. Moving 1 to 4 sends 2 to 1 and 4 to 3,
    // and leaves 0 and 5 alone; moving 4 to 1 sends 1 to 2 and 3 to 4.
    if (I == From) return To;
    if (To < From && I >= To && I < From) return I + 1;
    if (To > From && I > From && I <= To) return I - 1;
    return I;
}

}  // namespace

// Moves the column's stored values and every index that refers to a column, so that the current
// cell, the anchor and the inplace editor stay with their content.
void TCustomGridLx::RelocateColumn(int FromIndex, int ToIndex) {
    if (FromIndex == ToIndex) return;
    const bool widths = !FColWidths.empty();
    if (widths) MoveExtentArrayEntry(FColWidths, FromIndex, ToIndex);
    // Tab stops belong to their column whether or not widths are stored.
    if (!FTabStops.empty()) MoveExtentArrayEntry(FTabStops, FromIndex, ToIndex);
    // The fields are set directly and not through MoveCurrentCell, because the same cell stays
    // current and only its index changes.
    FCurrent.X = FollowMove(FCurrent.X, FromIndex, ToIndex);
    FAnchor.X = FollowMove(FAnchor.X, FromIndex, ToIndex);
    // A negative value means that no column is recorded for the editor, and it must stay negative.
    if (FInplaceCol >= 0) FInplaceCol = FollowMove(FInplaceCol, FromIndex, ToIndex);
    if (HandleAllocated()) {
        TGridLayoutLx l;
        CalcAxisLayout(l);
        // All columns between the two positions shift, so the whole span is repainted. The range
        // names row 0 only to get the horizontal bounds; top and bottom are then set to the full
        // height of the layout.
        TRect r = CellRangeToClientRect(
            TGridRect(std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex), 0), true);
        if (r.Right > r.Left) {
            r.Top = 0;
            r.Bottom = l.Vert.OuterEnd;
            InvalidateRect(&r, false);
        }
    }
    ColumnRelocated(FromIndex, ToIndex);
    if (widths) ColWidthsUpdated();
    // The editor is placed last, when widths and indexes have their final values.
    SyncInplaceEditor();
}

// The row counterpart of RelocateColumn; there are no tab stops to carry along.
void TCustomGridLx::RelocateRow(int FromIndex, int ToIndex) {
    if (FromIndex == ToIndex) return;
    const bool heights = !FRowHeights.empty();
    if (heights) MoveExtentArrayEntry(FRowHeights, FromIndex, ToIndex);
    FCurrent.Y = FollowMove(FCurrent.Y, FromIndex, ToIndex);
    FAnchor.Y = FollowMove(FAnchor.Y, FromIndex, ToIndex);
    if (FInplaceRow >= 0) FInplaceRow = FollowMove(FInplaceRow, FromIndex, ToIndex);
    if (HandleAllocated()) {
        TGridLayoutLx l;
        CalcAxisLayout(l);
        TRect r = CellRangeToClientRect(
            TGridRect(0, std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex)), true);
        // An empty rectangle means that none of the moved rows is visible, so no repaint is
        // requested.
        if (r.Bottom > r.Top) {
            r.Left = 0;
            r.Right = l.Horz.OuterEnd;
            InvalidateRect(&r, false);
        }
    }
    RowRelocated(FromIndex, ToIndex);
    if (heights) RowHeightsUpdated();
    SyncInplaceEditor();
}

// ---------------------------------------------------------------- stored extents

bool TCustomGridLx::ColWidthsStored(const TCustomGridLx* Ancestor) const {
    // Without an ancestor, the existence of a list decides. With one, only a difference from its
    // widths is worth storing, and two empty lists count as equal.
    if (!FSaveCellExtents) return false;
    if (!Ancestor) return !FColWidths.empty();
    return !ExtentArraysEqual(FColWidths, Ancestor->FColWidths);
}

bool TCustomGridLx::RowHeightsStored(const TCustomGridLx* Ancestor) const {
    if (!FSaveCellExtents) return false;
    if (!Ancestor) return !FRowHeights.empty();
    return !ExtentArraysEqual(FRowHeights, Ancestor->FRowHeights);
}

std::vector<int> TCustomGridLx::WriteColWidths() const {
    std::vector<int> v;
    // Only data columns are written, not contra columns. The values come through the getter, so
    // the result has no count element in front.
    for (int i = 0; i < FColCount; ++i) v.push_back(GetColWidths(i));
    return v;
}

std::vector<int> TCustomGridLx::WriteRowHeights() const {
    std::vector<int> v;
    for (int i = 0; i < FRowCount; ++i) v.push_back(GetRowHeights(i));
    return v;
}

void TCustomGridLx::ReadColWidths(const std::vector<int>& Values) {
    // Surplus values are ignored and columns without a value keep their width. Each value passes
    // through SetColWidths, so reading also creates the list and sends its notifications.
    for (int i = 0; i < FColCount && i < int(Values.size()); ++i) SetColWidths(i, Values[i]);
}

void TCustomGridLx::ReadRowHeights(const std::vector<int>& Values) {
    // The row count must be set before this runs, since values beyond it are dropped.
    for (int i = 0; i < FRowCount && i < int(Values.size()); ++i) SetRowHeights(i, Values[i]);
}

// ---------------------------------------------------------------- streaming

void TCustomGridLx::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    // The cast gives null when there is no ancestor or it is not a grid, and the Stored functions
    // accept null.
    auto* ancestor = dynamic_cast<TCustomGridLx*>(Filer->Ancestor());
    // Get and Set are copied into the reader and writer lambdas, so these do not depend on the
    // parameters of this helper still existing.
    auto list = [Filer](const char* Name, std::function<std::vector<int>()> Get,
                        std::function<void(const std::vector<int>&)> Set, bool Stored) {
        Filer->DefineProperty(
            Name,
            [Set](TReader* R) {
                std::vector<int> v;
                R->ReadListBegin();
                while (!R->EndOfList()) v.push_back(static_cast<int>(R->ReadInteger()));
                R->ReadListEnd();
                // The values are applied only after the complete list was read, so a stream that
                // fails midway changes no widths or heights.
                Set(v);
            },
            [Get](TWriter* W) {
                W->WriteListBegin();
                for (int x : Get()) W->WriteInteger(x);
                W->WriteListEnd();
            },
            Stored);
    };
    // Whether the property is written is decided here, when it is defined, and not when the writer
    // lambda runs.
    list("ColWidths", [this] { return WriteColWidths(); }, [this](const std::vector<int>& v) { ReadColWidths(v); },
         ColWidthsStored(ancestor));
    list("RowHeights", [this] { return WriteRowHeights(); }, [this](const std::vector<int>& v) { ReadRowHeights(v); },
         RowHeightsStored(ancestor));
}
