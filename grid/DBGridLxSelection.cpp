// The grid's selection of records, cell rectangles, columns or everything,
// and the grid's side of it: the permission test, clearing, the answer to
// "is this cell selected" for painting.

#include "grid/DBGridLxSelection.h"

#include "gridcore/DBGridLxGrouping.h"

#include <algorithm>

namespace {

// Walking the buffered rows moves the link's active record; each walk puts
// back the record it found, also inside another walk or a painted row
// (one saved slot shared by nested walks would hand back the wrong one).
class TActiveRecordScope {
public:
    // Holds a raw pointer, so the link must outlive the scope. The record goes back in the
    // destructor, which also covers a Bookmark() call that throws in the middle of a walk.
    explicit TActiveRecordScope(TDataLink* Link) : FLink(Link), FSaved(Link->ActiveRecord()) {}
    ~TActiveRecordScope() { FLink->SetActiveRecord(FSaved); }
    // A copy would set the saved record a second time, possibly after a later walk had moved it.
    TActiveRecordScope(const TActiveRecordScope&) = delete;
    TActiveRecordScope& operator=(const TActiveRecordScope&) = delete;
private:
    TDataLink* FLink;
    int FSaved;
};

// The bookmarks of the buffered rows, top to bottom.
std::vector<TBookmark> BufferBookmarks(TCustomDBGridLx* Grid) {
    std::vector<TBookmark> marks;
    TGridDataLinkLx* link = Grid->DataLink();
    // An inactive link or a missing data set gives an empty list, which callers treat as "no rows
    // to show".
    if (!link->Active() || !Grid->DataSet()) return marks;
    TActiveRecordScope keep(link);
    // The position in the result is the buffer row; callers add TopDataOffset() to turn it into a
    // grid row.
    for (int r = 0; r < link->RecordCount(); ++r) {
        link->SetActiveRecord(r);
        marks.push_back(Grid->DataSet()->Bookmark());
    }
    return marks;
}

// Where a memory table's records are the grid's own rows: the record's
// index among them (found in the data set's order), or where it would
// stand when the table does not show it.
int MemTableRowOf(TCustomDBGridLx* Grid, const TBookmark& Bookmark) {
    // The table is used without a test: the caller must have checked HasIntMemTable() first, as
    // RowsOf does.
    IMemTableLx* table = Grid->IntMemTable();
    TDataSet* ds = Grid->DataSet();
    // Binary search over the half-open range [lo, hi) for the first record not before Bookmark.
    // With records 10, 20, 30, 40 a search for 25 reads 30 (hi = 2), then 20 (lo = 2) and returns
    // 2. A bookmark after the last record returns 4, one past the end. It relies on the table's
    // view standing in CompareBookmarks order.
    int lo = 0, hi = table->ViewRecordCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        // Between Enter and Leave the data set reads record mid. Both the normal and the throwing
        // path must leave, or the data set would stay on the probed record.
        table->InstantReadEnter(mid);
        TBookmark at;
        try {
            at = ds->Bookmark();
        } catch (...) {
            table->InstantReadLeave();
            throw;
        }
        table->InstantReadLeave();
        if (ds->CompareBookmarks(at, Bookmark) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Is a point inside the rectangle, its edges included?
bool Covers(const TRect& R, const TPoint& P) {
    // The edges have to count: RepaintChange asks about corner points taken from the rectangles'
    // own Right and Bottom, which a strict test would reject.
    return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom;
}

}  // namespace

// ---------------------------------------------------------------- the grid's side

TDBGridLxSelection* TCustomDBGridLx::Selection() {
    // Created on first use. Code that only wants to look, such as IsDataCellSelected, reads
    // FSelection directly and creates nothing.
    if (!FSelection) FSelection = std::make_unique<TDBGridLxSelection>(this);
    return FSelection.get();
}

TBookmarkListLx* TCustomDBGridLx::SelectedRows() {
    if (!FBookmarks) {
        FBookmarks = std::make_unique<TBookmarkListLx>(this);
        // A list created after the link opened has missed the LinkActive notice, so it is told
        // here.
        if (FDataLink && FDataLink->Active()) FBookmarks->SetLinkActive(true);
    }
    return FBookmarks.get();
}

void TCustomDBGridLx::ClearSelection() {
    if (FOptions.Contains(dgMultiSelect)) SelectedRows()->Clear();
    FSelecting = false;
    if (Selection()->SelectionType() != gstNon) {
        Selection()->Clear();
        Invalidate();
        ReloadInplaceEditor();
    }
}

void TCustomDBGridLx::ClearSelectionIfOption() {
    if (FOptionsLx.Contains(dghClearSelection)) ClearSelection();
    // A running selection by the mouse or keyboard ends even when the option keeps the selected
    // cells.
    FSelecting = false;
}

void TCustomDBGridLx::SelectAll() {
    if (CanSelectType(gstAll)) Selection()->SelectAll();
}

bool TCustomDBGridLx::IsDataCellSelected(int AreaCol, const TBookmark& Bookmark) {
    // Called for painting, so a grid without a selection object answers at once.
    if (!FSelection || FSelection->SelectionType() == gstNon) return false;
    return FSelection->DataCellSelected(AreaCol, Bookmark);
}

// ---------------------------------------------------------------- bookmark list

TDataSet* TBookmarkListLx::DataSet() const { return FGrid->DataSet(); }

void TBookmarkListLx::RepaintOwner() {
    // A grid being destroyed must not be asked to repaint; the other list notifications test the
    // same state.
    if (!FGrid->ComponentState().Contains(csDestroying)) FGrid->Invalidate();
}

// A record selected or deselected where the person is repaints that row
// alone; an empty data set has no current record to select.
void TBookmarkListLx::SetCurrentRowSelected(bool Value) {
    TDataSet* ds = DataSet();
    // Only selecting is refused here; deselecting still goes through to the base class.
    if (Value && (!ds || ds->IsEmpty())) return;
    TBMListLx::SetCurrentRowSelected(Value);
    if (!FGrid->ComponentState().Contains(csDestroying)) InvalidateGridRow(FGrid, FGrid->Row());
}

// The selection follows the list: the first listed record makes it a record
// selection, the last one gone makes it none.
void TBookmarkListLx::BookmarkItemChanged(const TBookmark& Item) {
    TBMListLx::BookmarkItemChanged(Item);
    if (FGrid->ComponentState().Contains(csDestroying)) return;
    TDBGridLxSelection* sel = FGrid->Selection();
    // The type test also protects the list: with the type already gstRecordBookmarks, Clear()
    // would go on to Rows()->Clear() and empty the list that has just received its record.
    if (sel->SelectionType() != gstRecordBookmarks && Count() > 0) {
        sel->Clear();
        sel->SetTypeQuietly(gstRecordBookmarks);
    }
    // With no records left this turns the type to gstNon. It reports nothing itself, so
    // SelectionChanged() has to follow.
    sel->UpdateState();
    sel->SelectionChanged();
}

// The shown rows that hold listed records, from the first to the last of
// them across the whole grid; (-1, -1, -1, -1) when none is on the screen.
TGridRect TBookmarkListLx::SelectionToGridRect() {
    const TGridRect none(-1, -1, -1, -1);
    if (!FGrid->DataLink()->Active()) return none;
    int top = -1, bottom = -1;
    const std::vector<TBookmark> marks = BufferBookmarks(FGrid);
    for (int r = 0; r < int(marks.size()); ++r) {
        int index = 0;
        // Rows without a bookmark are passed over. With rows 1 and 4 listed and a TopDataOffset()
        // of 1 the result spans grid rows 2 to 5, the unlisted rows between them included.
        if (marks[r] && Find(marks[r], index)) {
            if (top < 0) top = r;
            bottom = r;
        }
    }
    if (top < 0) return none;
    return TGridRect(0, top + FGrid->TopDataOffset(), FGrid->TotalColCount() - 1, bottom + FGrid->TopDataOffset());
}

void TBookmarkListLx::SelectionStateChanged() {
    // FSelection is tested directly because Selection() would create the object just to update an
    // empty state.
    if (FGrid->ComponentState().Contains(csDestroying) || !FGrid->FSelection) return;
    FGrid->FSelection->UpdateState();
}

// ---------------------------------------------------------------- selection

TDBGridLxSelection::TDBGridLxSelection(TCustomDBGridLx* AGrid)
    : FColumns(std::make_unique<TDBGridLxSelectionCols>(AGrid)),
      FGrid(AGrid),
      FRect(std::make_unique<TDBGridLxSelectionRect>(AGrid)) {}

TDBGridLxSelection::~TDBGridLxSelection() = default;

TBookmarkListLx* TDBGridLxSelection::Rows() const { return FGrid->SelectedRows(); }

void TDBGridLxSelection::SelectionChanged() {
    if (FGrid) FGrid->FireSelectionChanged();
}

void TDBGridLxSelection::Clear() {
    const TDBGridLxSelectionType was = FSelectionType;
    // The type goes to none before the parts are cleared, because they look at it: the column list
    // then only reports the change instead of calling ChangeSelectionType, and calls coming back
    // in see no selection.
    FSelectionType = gstNon;
    // The editor a held selection kept away is shown again, whatever the
    // clearing did.
    struct TReshow {
        // Its destructor runs after the switch below, and also when one of the clearing calls
        // throws.
        TCustomDBGridLx* G;
        ~TReshow() {
            if (G->IsAlwaysShowEditorActive() && !G->ComponentState().Contains(csDestroying) && G->HandleAllocated())
                G->EnterEditorMode();
        }
    } reshow{FGrid};
    switch (was) {
        case gstRecordBookmarks: Rows()->Clear(); break;
        case gstRectangle: FRect->Clear(); break;
        case gstColumns: FColumns->Clear(); break;
        // "Everything" has no part object that could report and repaint, so both are done here.
        case gstAll:
            FGrid->FireSelectionChanged();
            FGrid->Invalidate();
            break;
        case gstNon: break;
    }
}

void TDBGridLxSelection::SelectAll() {
    // Selecting everything twice fires no second event.
    if (FSelectionType == gstAll) return;
    // The old part drops its own contents first. Listeners may therefore hear of the clearing and
    // then of the new selection.
    if (FSelectionType != gstNon) Clear();
    FSelectionType = gstAll;
    FGrid->Invalidate();
    FGrid->FireSelectionChanged();
}

void TDBGridLxSelection::UpdateState() {
    // A record or column selection cannot stand on an empty list. Rectangle and "all" have no list
    // and are left as they are. No event is fired; that is the caller's task.
    if ((FSelectionType == gstRecordBookmarks && Rows()->Count() == 0) ||
        (FSelectionType == gstColumns && FColumns->Count() == 0)) {
        FSelectionType = gstNon;
        FGrid->Invalidate();
    }
}

void TDBGridLxSelection::Refresh() {
    if (FSelectionType == gstRecordBookmarks) {
        // The record list refreshes itself; a column selection is only checked for having run
        // empty.
        Rows()->Refresh();
    } else if (FSelectionType == gstColumns && FColumns->Count() == 0) {
        FSelectionType = gstNon;
        FGrid->Invalidate();
    }
}

bool TDBGridLxSelection::DataCellSelected(int DataCol, const TBookmark& Bookmark) const {
    switch (FSelectionType) {
        case gstRecordBookmarks: {
            int index = 0;
            return Bookmark && Rows()->Find(Bookmark, index);
        }
        // IsDataActive() has to come first: FRect->DataCellSelected throws without active data,
        // and painting must get a plain false instead.
        case gstRectangle: return DataCol >= 0 && FRect->IsDataActive() && FRect->DataCellSelected(DataCol, Bookmark);
        case gstColumns:
            // The range test keeps GetColumn from being called with an index outside the column
            // list.
            return DataCol >= 0 && DataCol < FGrid->Columns()->Count() &&
                   FColumns->IndexOf(FGrid->Columns()->GetColumn(DataCol)) >= 0;
        // True for any input, a null bookmark or a negative column included.
        case gstAll: return true;
        case gstNon: return false;
    }
    return false;
}

// The extents are clamped to the last column and row: the counts themselves
// lie one past the grid and would fail any per-index lookup.
TGridRect TDBGridLxSelection::SelectionToGridRect() const {
    const TGridRect none(-1, -1, -1, -1);
    switch (FSelectionType) {
        case gstRecordBookmarks: return Rows()->SelectionToGridRect();
        case gstRectangle: return FRect->SelectionToGridRect();
        case gstColumns: return FColumns->SelectionToGridRect();
        // With 5 columns and 10 rows this gives (0, 0, 4, 9); the max keeps the corner at 0 when a
        // count is 0.
        case gstAll: return TGridRect(0, 0, std::max(0, FGrid->TotalColCount() - 1), std::max(0, FGrid->TotalRowCount() - 1));
        case gstNon: return none;
    }
    return none;
}

void TDBGridLxSelection::ChangeSelectionType(TDBGridLxSelectionType Value) {
    // An unchanged type fires no event, so callers that change only the contents must call
    // SelectionChanged() themselves.
    if (Value == FSelectionType) return;
    FSelectionType = Value;
    FGrid->FireSelectionChanged();
    FGrid->ReloadInplaceEditor();
}

// The selection is dropped both when the link opens and when it closes; the row list learns of the
// new state before it is cleared.
void TDBGridLxSelection::LinkActive(bool Value) {
    FGrid->SelectedRows()->SetLinkActive(Value);
    Clear();
}

// ---------------------------------------------------------------- columns

void TDBGridLxSelectionCols::Clear() {
    // Taken before the list is emptied, to know later whether anything changed.
    const bool had = Count() > 0;
    // The columns must be repainted while the list still names them.
    for (TColumnLx* c : *this) FGrid->InvalidateColumnAt(FGrid->ColumnIndexToGridCol(c->Index()));
    ClearList();
    // Without an anchor the next SelectShift starts over through Select, which also resets
    // FShiftCol and FShiftSelectedCols.
    FAnchor = nullptr;
    TDBGridLxSelection* sel = FGrid->Selection();
    // The type is already none when TDBGridLxSelection::Clear called this, so only a real change
    // is reported. On a direct call ChangeSelectionType sets the type and reports.
    if (sel->SelectionType() == gstNon) {
        if (had) sel->SelectionChanged();
    } else {
        sel->ChangeSelectionType(gstNon);
    }
}

// Keeps the list sorted by column index: adding column 3 to columns 1 and 4 gives 1, 3, 4. It does
// not look for duplicates, so callers must test IndexOf first.
void TDBGridLxSelectionCols::AddColumnInOrder(TColumnLx* ACol) {
    // The list is rebuilt from this copy, since ClearList() empties the original.
    std::vector<TColumnLx*> items(begin(), end());
    auto at = std::find_if(items.begin(), items.end(), [&](TColumnLx* c) { return c->Index() > ACol->Index(); });
    items.insert(at, ACol);
    ClearList();
    for (TColumnLx* c : items) Add(c);
    FGrid->Selection()->SelectionChanged();
}

void TDBGridLxSelectionCols::Select(TColumnLx* ACol, bool AddSel) {
    TDBGridLxSelection* sel = FGrid->Selection();
    // Another kind of selection is dropped first, as only one kind is held at a time.
    if (sel->SelectionType() != gstColumns) sel->Clear();
    if (!AddSel) {
        for (TColumnLx* c : *this) FGrid->InvalidateColumnAt(FGrid->ColumnIndexToGridCol(c->Index()));
        ClearList();
    }
    if (IndexOf(ACol) < 0) AddColumnInOrder(ACol);
    FGrid->InvalidateColumnAt(FGrid->ColumnIndexToGridCol(ACol->Index()));
    // Anchor and shift end start together, and the record of earlier shift changes is emptied, so
    // a following SelectShift measures from this column alone.
    FAnchor = FShiftCol = ACol;
    FShiftSelectedCols.Clear();
    sel->ChangeSelectionType(gstColumns);
}

void TDBGridLxSelectionCols::InvertSelect(TColumnLx* ACol) {
    TDBGridLxSelection* sel = FGrid->Selection();
    if (sel->SelectionType() != gstColumns) sel->Clear();
    if (IndexOf(ACol) >= 0)
        Remove(ACol);
    else
        AddColumnInOrder(ACol);
    FGrid->InvalidateColumnAt(FGrid->ColumnIndexToGridCol(ACol->Index()));
    // The anchor may now be a column that was just taken out. SelectShift then works the other way
    // round and deselects the stretch it passes over.
    FAnchor = FShiftCol = ACol;
    FShiftSelectedCols.Clear();
    // Removing the last column ends the column selection.
    sel->ChangeSelectionType(Count() > 0 ? gstColumns : gstNon);
}

void TDBGridLxSelectionCols::SelectShift(TColumnLx* ACol) {
    TDBGridLxSelection* sel = FGrid->Selection();
    if (sel->SelectionType() != gstColumns) sel->Clear();
    if (!FAnchor) {
        Select(ACol, true);
        FAnchor = ACol;
    } else {
        // A is the anchor, S the previous end of the stretch and C the new one. Only the columns
        // between S and C change, so the walk starts at S, or at A when S equals A.
        const int A = FAnchor->Index(), S = FShiftCol ? FShiftCol->Index() : A, C = ACol->Index();
        int from = A, to = C, dir = C < A ? -1 : 1, toggle = -1;
        bool adding = true;
        if (A < S) {
            // Moving further away from the anchor: with A = 2, S = 4, C = 6 the walk adds columns
            // 4 to 6.
            if (C >= S) {
                from = S; to = C; dir = 1;
            } else {
                from = S; dir = -1; adding = false;
                // Moving back. With A = 2, S = 6, C = 4 the walk undoes 6 and 5 and stops at C +
                // 1, since C stays in the stretch. With C = 0 it undoes 6 to 3, turns to adding at
                // the anchor and adds 1 and 0.
                if (C < A) { toggle = A; to = C; } else { to = C + 1; }
            }
        } else if (S < A) {
            // The mirror of the case above, for a stretch that lies left of the anchor.
            if (C <= S) {
                from = S; to = C; dir = -1;
            } else {
                from = S; dir = 1; adding = false;
                if (C > A) { toggle = A; to = C; } else { to = C - 1; }
            }
        }
        // Read once before the walk: a listed anchor makes the stretch select columns, an unlisted
        // one makes it deselect them.
        const bool anchorSelected = IndexOf(FAnchor) >= 0;
        TDBGridColumnsLx* cols = FGrid->Columns();
        for (int i = from;; i += dir) {
            if (i == toggle) adding = !adding;
            if (i >= 0 && i < cols->Count()) {
                TColumnLx* k = cols->GetColumn(i);
                const bool listed = IndexOf(k) >= 0;
                const int gc = FGrid->ColumnIndexToGridCol(i);
                if (adding && anchorSelected) {
                    if (!listed && k->Visible()) {
                        AddColumnInOrder(k);
                        FGrid->InvalidateColumnAt(gc);
                        // Remembers which columns this stretch put in, so that moving back takes
                        // out just those.
                        FShiftSelectedCols.Add(k);
                        sel->SelectionChanged();
                    }
                } else if (adding) {
                    // With an unlisted anchor "adding" to the stretch means taking columns out;
                    // they are remembered so that moving back restores them.
                    if (listed && i != A) {
                        Remove(k);
                        FGrid->InvalidateColumnAt(gc);
                        FShiftSelectedCols.Add(k);
                        sel->SelectionChanged();
                    }
                } else if (anchorSelected) {
                    if (listed && i != A) {
                        // Columns listed before the stretch passed over them stay. With 2 and 4
                        // listed and the anchor at 2, a shift to 5 adds 3 and 5; shifting back to
                        // 2 removes 5 and 3 but keeps 4.
                        if (FShiftSelectedCols.IndexOf(k) >= 0) {
                            Remove(k);
                            FShiftSelectedCols.Remove(k);
                        }
                        FGrid->InvalidateColumnAt(gc);
                        sel->SelectionChanged();
                    }
                } else if (!listed && k->Visible()) {
                    // Only columns the stretch itself took out are put back.
                    if (FShiftSelectedCols.IndexOf(k) >= 0) {
                        AddColumnInOrder(k);
                        FShiftSelectedCols.Remove(k);
                    }
                    FGrid->InvalidateColumnAt(gc);
                    sel->SelectionChanged();
                }
            }
            // Tested at the end so that the column at "to" is handled too, also when the walk is a
            // single column long.
            if (i == to) break;
        }
    }
    // Only the moving end follows; the anchor stays for the next shift.
    FShiftCol = ACol;
    sel->ChangeSelectionType(Count() > 0 ? gstColumns : gstNon);
}

void TDBGridLxSelectionCols::Refresh() {
    TDBGridColumnsLx* cols = FGrid->Columns();
    std::vector<TColumnLx*> keep;
    for (TColumnLx* c : *this) {
        bool present = false;
        // Only the pointers are compared, so a listed column that has left the grid is not read;
        // Index() below is called on the kept ones alone.
        for (int i = 0; i < cols->Count() && !present; ++i) present = cols->GetColumn(i) == c;
        if (present) keep.push_back(c);
    }
    // The columns may have been moved, so the index order has to be made anew.
    std::sort(keep.begin(), keep.end(), [](TColumnLx* a, TColumnLx* b) { return a->Index() < b->Index(); });
    ClearList();
    for (TColumnLx* c : keep) Add(c);
    // The anchor is settled first because the shift end falls back to it. An anchor that is not
    // listed is dropped as well.
    if (FAnchor && IndexOf(FAnchor) < 0) FAnchor = nullptr;
    if (FShiftCol && IndexOf(FShiftCol) < 0) FShiftCol = FAnchor;
    FShiftSelectedCols.Clear();
}

void TDBGridLxSelectionCols::ColumnDestroying(TColumnLx* ACol) {
    // The three shift references are cleaned before the early return below, because a column can
    // be the anchor without being listed.
    FShiftSelectedCols.Remove(ACol);
    if (FAnchor == ACol) FAnchor = nullptr;
    if (FShiftCol == ACol) FShiftCol = FAnchor;
    if (IndexOf(ACol) < 0) return;
    Remove(ACol);
    // The pointer is out of the list by now; a grid being destroyed gets no events.
    if (FGrid->ComponentState().Contains(csDestroying)) return;
    TDBGridLxSelection* sel = FGrid->Selection();
    if (sel->SelectionType() == gstColumns && Count() == 0)
        sel->ChangeSelectionType(gstNon);
    else
        sel->SelectionChanged();
}

TGridRect TDBGridLxSelectionCols::SelectionToGridRect() const {
    if (Count() == 0) {
        const int gc = FGrid->DataToGridColumn(-1);
        return TGridRect(gc, 0, gc, std::max(0, FGrid->TotalRowCount() - 1));
    }
    // The span runs from the lowest to the highest listed index; columns 1 and 4 give 1 to 4, with
    // the unlisted ones between.
    int lo = Items(0)->Index(), hi = lo;
    for (TColumnLx* c : *this) {
        lo = std::min(lo, c->Index());
        hi = std::max(hi, c->Index());
    }
    return TGridRect(FGrid->DataToGridColumn(lo), 0, FGrid->DataToGridColumn(hi),
                     std::max(0, FGrid->TotalRowCount() - 1));
}

// ---------------------------------------------------------------- rectangle

bool TDBGridLxSelectionRect::IsDataActive() const {
    return FGrid->DataSource() && FGrid->DataSource()->DataSet() && FGrid->DataLink()->Active();
}

int TDBGridLxSelectionRect::Compare(const TBookmark& A, const TBookmark& B) const {
    TDataSet* ds = FGrid->DataSet();
    // Without a data set all bookmarks count as equal.
    return ds ? ds->CompareBookmarks(A, B) : 0;
}

void TDBGridLxSelectionRect::Clear() {
    FAnchor = TDBCell();
    FShiftCell = TDBCell();
    // The corners are already reset here, so a listener asking for the selection sees the empty
    // one.
    if (FGrid) {
        FGrid->Invalidate();
        FGrid->Selection()->SelectionChanged();
    }
}

TBookmark TDBGridLxSelectionRect::TopRow() const {
    if (!IsDataActive()) throw EInvalidGridOperationLx(QStringLiteral("Error in TDBGridLxSelectionRect.GetTopRow"));
    return Compare(FAnchor.Row, FShiftCell.Row) <= 0 ? FAnchor.Row : FShiftCell.Row;
}

TBookmark TDBGridLxSelectionRect::BottomRow() const {
    if (!IsDataActive()) throw EInvalidGridOperationLx(QStringLiteral("Error in TDBGridLxSelectionRect.GetBottomRow"));
    // The strict test pairs with the <= in TopRow: when both corners are on the same record, both
    // methods return the anchor's.
    return Compare(FAnchor.Row, FShiftCell.Row) < 0 ? FShiftCell.Row : FAnchor.Row;
}

int TDBGridLxSelectionRect::LeftCol() const {
    if (!IsDataActive()) throw EInvalidGridOperationLx(QStringLiteral("Error in TDBGridLxSelectionRect.GetLeftCol"));
    return std::min(FAnchor.Col, FShiftCell.Col);
}

int TDBGridLxSelectionRect::RightCol() const {
    if (!IsDataActive()) throw EInvalidGridOperationLx(QStringLiteral("Error in TDBGridLxSelectionRect.GetRightCol"));
    return std::max(FAnchor.Col, FShiftCell.Col);
}

bool TDBGridLxSelectionRect::DataCellSelected(int DataCol, const TBookmark& Bookmark) const {
    if (!IsDataActive())
        throw EInvalidGridOperationLx(QStringLiteral("Error in function TDBGridLxSelectionRect.CellSelected"));
    // A row without a bookmark is not part of a rectangle, and it must not reach Compare.
    if (!Bookmark) return false;
    return Compare(Bookmark, TopRow()) >= 0 && Compare(Bookmark, BottomRow()) <= 0 && DataCol >= LeftCol() &&
           DataCol <= RightCol();
}

void TDBGridLxSelectionRect::Select(int ACol, const TBookmark& ABookmark, bool AddSel) {
    TDBGridLxSelection* sel = FGrid->Selection();
    // Clear() on type none leaves the corners alone, and a single cell keeps that type. So
    // Select(2, r5, false) just sets the anchor, and Select(4, r7, true) then makes a rectangle of
    // columns 2 to 4 and records r5 to r7.
    if (sel->SelectionType() != gstRectangle) sel->Clear();
    const TDBCell oldAnchor = FAnchor, oldShift = FShiftCell;
    // A column of -1 means there is no anchor yet, so even an extending call starts a new one.
    if (FAnchor.Col == -1 || !AddSel) FAnchor = TDBCell{ACol, ABookmark};
    FShiftCell = TDBCell{ACol, ABookmark};
    // One cell alone is not a rectangle: the corners are kept but the type becomes or stays none.
    const bool single = FAnchor.Col == FShiftCell.Col && Compare(FAnchor.Row, FShiftCell.Row) == 0;
    // A new kind of selection is reported (and the cell editor follows it:
    // it shows over no rectangle a move would clear); a moved corner is
    // reported below.
    if (single) {
        if (sel->SelectionType() == gstRectangle) sel->ChangeSelectionType(gstNon);
    } else {
        sel->ChangeSelectionType(gstRectangle);
    }
    if (FGrid->HandleAllocated()) RepaintChange(oldAnchor, oldShift);
    // Whether a row is null is compared separately, because Compare answers 0 for everything when
    // there is no data set.
    const bool changed = oldAnchor.Col != FAnchor.Col || oldShift.Col != FShiftCell.Col ||
                         Compare(oldAnchor.Row, FAnchor.Row) != 0 || Compare(oldShift.Row, FShiftCell.Row) != 0 ||
                         !oldAnchor.Row != !FAnchor.Row || !oldShift.Row != !FShiftCell.Row;
    if (changed) sel->SelectionChanged();
}

// Only what changed is repainted: both rectangles when they are apart,
// else the strips of their union outside their common part.
void TDBGridLxSelectionRect::RepaintChange(const TDBCell& OldAnchor, const TDBCell& OldShift) {
    TDBCell oldA = OldAnchor, oldS = OldShift;
    // A single cell that became a stretch of columns in its row, or the
    // reverse: the whole row repaints.
    if (oldA.Col >= 0 && oldA.Row && oldS.Row && FAnchor.Row && FShiftCell.Row &&
        Compare(oldA.Row, oldS.Row) == 0 && Compare(FAnchor.Row, FShiftCell.Row) == 0) {
        const bool oldSingle = oldA.Col == oldS.Col, newSingle = FAnchor.Col == FShiftCell.Col;
        if (oldSingle != newSingle) {
            oldA.Col = 0;
            oldS.Col = FGrid->ColCount();
        }
    }
    const TRect n = CornersToPixels(FAnchor, FShiftCell);
    // A negative column means there was no earlier corner, so only the new rectangle is repainted.
    const TRect o = oldA.Col >= 0 ? CornersToPixels(oldA, oldS) : TRect();
    auto repaint = [this](const TRect& R) {
        if (!R.IsEmpty()) FGrid->InvalidateRect(&R, false);
    };
    if (o.IsEmpty() || n.IsEmpty()) {
        repaint(o);
        repaint(n);
        return;
    }
    TRect i;
    if (!IntersectRect(i, o, n)) {
        repaint(o);
        repaint(n);
        return;
    }
    TRect u;
    UnionRect(u, o, n);
    // A union corner may lie in neither rectangle; such corners are left out of the strips.
    auto covered = [&](const TPoint& P) { return Covers(o, P) || Covers(n, P); };
    // Each strip runs from its corner point C towards P1 or P2 and then
    // reaches over to the common part with one side.
    enum TSide { sRight, sBottom, sLeft, sTop };
    // Growing (0, 0, 100, 50) to (0, 0, 150, 80) leaves the left and top strips empty. The right
    // one becomes (100, 0, 150, 80) and the bottom one (0, 50, 100, 80), which together form the
    // added L shape.
    auto strip = [&](const TPoint& C, const TPoint& P1, const TPoint& P2, TSide Side, int To) {
        TPoint from, to;
        if (covered(C)) {
            from = C;
            to = covered(P2) ? P2 : P1;
        } else if (covered(P1)) {
            // The union corner C is bare, so the strip begins at P1, level with the common part.
            from = P1;
            to = P2;
        } else {
            return;
        }
        TRect r(std::min(from.X, to.X), std::min(from.Y, to.Y), std::max(from.X, to.X), std::max(from.Y, to.Y));
        switch (Side) {
            case sRight: r.Right = To; break;
            case sBottom: r.Bottom = To; break;
            case sLeft: r.Left = To; break;
            case sTop: r.Top = To; break;
        }
        repaint(r);
    };
    // The four strips go round the common part as left, top, right and bottom. Each takes in one
    // corner of the union, so no corner is painted twice.
    strip(TPoint(u.Left, u.Top), TPoint(u.Left, i.Top), TPoint(u.Left, i.Bottom), sRight, i.Left);
    strip(TPoint(i.Left, u.Top), TPoint(i.Right, u.Top), TPoint(u.Right, u.Top), sBottom, i.Top);
    strip(TPoint(u.Right, i.Top), TPoint(u.Right, i.Bottom), TPoint(u.Right, u.Bottom), sLeft, i.Right);
    strip(TPoint(u.Left, u.Bottom), TPoint(i.Left, u.Bottom), TPoint(i.Right, u.Bottom), sTop, i.Bottom);
}

// The grid rows of the upper and the lower record of a rectangle, counted
// from the first data row; false when there are none to show.
bool TDBGridLxSelectionRect::RowsOf(const TBookmark& Up, const TBookmark& Down, int& Top, int& Bottom,
                                    bool ClampToBuffer) const {
    TCustomDBGridLx* g = FGrid;
    if (g->IsGroupingWorks()) {
        // The group tree orders the records its own way: every row may
        // hold one of the rectangle's records.
        Top = 0;
        // An empty grid still gives row 0, not -1.
        Bottom = std::max(0, g->ShownRecordCount() - 1);
        return true;
    }
    if (g->HasIntMemTable() && g->DataLink()->Active() && g->UsesMemTableExtendedScrolling()) {
        // The memory table's records are the rows themselves.
        Top = MemTableRowOf(g, Up);
        // A record the table does not show gives its insertion place, which can be one past the
        // last row; CornersToPixels clamps that.
        Bottom = MemTableRowOf(g, Down);
        return true;
    }
    const std::vector<TBookmark> marks = BufferBookmarks(g);
    if (marks.empty()) return false;
    // The exact answer for rows on the screen: with buffered records 10, 20, 30, 40 a rectangle
    // from 15 to 35 gives rows 1 and 2. One from 22 to 28 gives 2 and 1, which is turned down as
    // holding no row.
    if (!ClampToBuffer) {
        Top = Bottom = -1;
        for (int r = 0; r < int(marks.size()); ++r) {
            if (Top < 0 && Compare(marks[r], Up) >= 0) Top = r;
            if (Compare(marks[r], Down) <= 0) Bottom = r;
        }
        return Top >= 0 && Bottom >= 0 && Bottom >= Top;
    }
    // Past the last row unless something better is found: 0 when Up lies before the buffer, or the
    // row whose record equals Up.
    Top = int(marks.size());
    if (Compare(Up, marks.front()) < 0) {
        Top = 0;
    } else {
        for (int r = 0; r < int(marks.size()); ++r)
            if (Compare(Up, marks[r]) == 0) { Top = r; break; }
    }
    // A lower record beyond the buffer keeps this value, so the area runs to the end of the
    // visible rows.
    Bottom = g->VisibleDataRowsCount();
    if (Compare(Down, marks.back()) <= 0) {
        for (int r = 0; r < int(marks.size()); ++r)
            if (Compare(Down, marks[r]) == 0) { Bottom = r; break; }
    }
    return true;
}

// The pixel rectangle of a corner pair: rows outside the buffered records
// run to the edge of the data rows.
TRect TDBGridLxSelectionRect::CornersToPixels(const TDBCell& A, const TDBCell& B) const {
    TCustomDBGridLx* g = FGrid;
    if (!IsDataActive() || !A.Row || !B.Row) return TRect();
    int left = std::min(A.Col, B.Col), right = std::max(A.Col, B.Col);
    TBookmark up = A.Row, down = B.Row;
    // RowsOf expects the earlier record first, while the corners come in the order they were set.
    if (Compare(up, down) > 0) std::swap(up, down);
    int top = 0, bottom = 0;
    if (!RowsOf(up, down, top, bottom, true)) return TRect();
    const int off = g->TopDataOffset();
    left = std::max(0, left);
    // std::clamp needs an upper bound not below the lower one; the inner max ensures that when the
    // grid has no columns or left lies past the last one.
    right = std::clamp(right, left, std::max(left, g->Columns()->Count() - 1));
    // Bring the past-the-end rows that RowsOf may return, and columns beyond the grid, back to the
    // last real cell.
    const int lastRow = std::max(0, g->TotalRowCount() - 1), lastCol = std::max(0, g->TotalColCount() - 1);
    return g->CellRangeRect(std::min(g->DataToGridColumn(left), lastCol), std::min(top + off, lastRow),
                            std::min(g->DataToGridColumn(right), lastCol), std::min(bottom + off, lastRow));
}

TGridRect TDBGridLxSelectionRect::SelectionToGridRect() const {
    const TGridRect none(-1, -1, -1, -1);
    TCustomDBGridLx* g = FGrid;
    // Must come before TopRow() and the other corner methods, which throw without active data.
    if (!IsDataActive() || FAnchor.Col < 0) return none;
    int top = -1, bottom = -1;
    // Unlike the repainting, this asks for no clamping, so in the buffered case a rectangle
    // scrolled wholly out of view gives none.
    if (!RowsOf(TopRow(), BottomRow(), top, bottom, false)) return none;
    return TGridRect(g->DataToGridColumn(LeftCol()), top + g->TopDataOffset(), g->DataToGridColumn(RightCol()),
                     bottom + g->TopDataOffset());
}
