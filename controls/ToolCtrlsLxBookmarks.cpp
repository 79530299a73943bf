// The sorted bookmark list behind the grid's selected rows and the footer
// engine's counted records.

#include "controls/ToolCtrlsLx.h"

// Keeps record bookmarks ordered by CompareItems, so that both membership tests and insert
// positions come from the binary search in Find. Selecting or unselecting the current record takes
// its bookmark from the data set, looks it up and inserts or deletes at the index found. Find
// remembers its last answer, and changes to the entries drop that memory through ClearCache.
// Refresh, SelectAll and Delete switch controls or the cursor back even when an exception passes
// through.
TBMListLx::~TBMListLx() {
    Clear();
    SelectionStateChanged();
}

void TBMListLx::ClearCache() {
    FCache.reset();
    FCacheFind = false;
    FCacheIndex = -1;
}

void TBMListLx::SetItems(int Index, const TBookmark& Item) {
    // Index is used unchecked, so the caller must keep it within 0 to Count() - 1, and the new
    // entry must fit the order Find relies on.
    FList[static_cast<std::size_t>(Index)] = Item;
    ClearCache();
}

int TBMListLx::CompareItems(const TBookmark& Item1, const TBookmark& Item2) {
    return CompareByteBookmarks(DataSet(), Item1, Item2);
}

bool TBMListLx::Find(const TBookmark& Item, int& Index) {
    // The very same bookmark object as last time needs no comparison.
    if (FCacheIndex >= 0 && Item.get() == FCache.get()) {
        Index = FCacheIndex;
        return FCacheFind;
    }
    bool result = false;
    int L = 0, H = Count() - 1;
    while (L <= H) {
        const int M = (L + H) >> 1;
        const int C = CompareItems(FList[static_cast<std::size_t>(M)], Item);
        if (C < 0) {
            L = M + 1;
        } else {
            H = M - 1;
            if (C == 0) {
                result = true;
                L = M;
            }
        }
    }
    // On a miss L is the position where Item belongs: 0 for an empty list, Count() when it sorts
    // after the last entry. Misses are cached as well as hits.
    Index = L;
    FCache = Item;
    FCacheIndex = Index;
    FCacheFind = result;
    return result;
}

int TBMListLx::IndexOf(const TBookmark& Item) {
    int index = -1;
    return Find(Item, index) ? index : -1;
}

void TBMListLx::InsertItem(int Index, const TBookmark& Item) {
    // Index equal to Count() is allowed here and appends; DeleteItem refuses it.
    if (Index < 0 || Index > Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    FList.insert(FList.begin() + Index, Item);
    BookmarkItemChanged(Item);
}

void TBMListLx::DeleteItem(int Index) {
    if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    const TBookmark removed = FList[static_cast<std::size_t>(Index)];
    FList.erase(FList.begin() + Index);
    BookmarkItemChanged(removed);
}

void TBMListLx::BookmarkItemChanged(const TBookmark&) { ClearCache(); }

void TBMListLx::RaiseListError(const String& Msg) { throw Exception(Msg); }

TBookmark TBMListLx::CurrentRowBookmark() {
    if (!FLinkActive) RaiseListError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    return DataSet()->Bookmark();
}

bool TBMListLx::CurrentRowSelected() {
    int index = 0;
    return Find(CurrentRowBookmark(), index);
}

void TBMListLx::SetCurrentRowSelected(bool Value) {
    const TBookmark current = CurrentRowBookmark();
    // An empty data set has no current record to list; an empty bookmark
    // in the list would later stand for whatever record is current.
    if (!current) return;
    int index = 0;
    // Equal means the row is already in the wanted state. Otherwise index is the insert position
    // when selecting and the entry's own position when unselecting, so the order is kept.
    if (Value == Find(current, index)) return;
    if (Value) InsertItem(index, current);
    else DeleteItem(index);
}

void TBMListLx::Clear() {
    if (FList.empty()) return;
    FList.clear();
    ClearCache();
    SelectionStateChanged();
    RepaintOwner();
}

void TBMListLx::SetLinkActive(bool Value) {
    Clear();
    // Clear returns early on an empty list without notifying, so this call reports the change in
    // that case too. FLinkActive still holds its old value here.
    SelectionStateChanged();
    FLinkActive = Value;
}

bool TBMListLx::Refresh() {
    TDataSet* ds = DataSet();
    bool removed = false;
    try {
        ds->CheckBrowseMode();
        // Going from the end down keeps the indexes still to be visited valid after a deletion.
        for (int i = Count() - 1; i >= 0; --i)
            if (!ds->BookmarkValid(FList[static_cast<std::size_t>(i)])) {
                DeleteItem(i);
                removed = true;
            }
    } catch (...) {
        SelectionStateChanged();
        ds->UpdateCursorPos();
        if (removed) RepaintOwner();
        throw;
    }
    SelectionStateChanged();
    ds->UpdateCursorPos();
    if (removed) RepaintOwner();
    return removed;
}

void TBMListLx::SelectAll() {
    if (!FLinkActive) return;
    TDataSet* ds = DataSet();
    ds->DisableControls();
    const TBookmark saved = ds->Bookmark();
    try {
        ds->First();
        while (!ds->Eof()) {
            SetCurrentRowSelected(true);
            ds->Next();
        }
    } catch (...) {
        ds->GotoBookmark(saved);
        ds->EnableControls();
        throw;
    }
    ds->GotoBookmark(saved);
    ds->EnableControls();
}

void TBMListLx::Delete() {
    TDataSet* ds = DataSet();
    ds->DisableControls();
    try {
        for (int i = Count() - 1; i >= 0; --i) {
            const TBookmark& item = FList[static_cast<std::size_t>(i)];
            // Going to an empty bookmark stays where the data set is, and
            // that record was never listed.
            if (item) {
                ds->GotoBookmark(item);
                ds->Delete();
            }
            // The entry goes only after its record is deleted, so if the data set throws, this
            // entry and those before it stay listed.
            DeleteItem(i);
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    SelectionStateChanged();
}

void TBMListLx::CustomSort(TDataSet* DataSet, const TBMListSortCompare& Compare) {
    if (Count() > 1) QuickSort(DataSet, Compare, 0, Count() - 1);
    ClearCache();
}

void TBMListLx::QuickSort(TDataSet* DataSet, const TBMListSortCompare& Compare, int L, int R) {
    int I;
    do {
        I = L;
        int J = R;
        int P = (L + R) >> 1;
        do {
            while (Compare(this, DataSet, I, P) < 0) ++I;
            while (Compare(this, DataSet, J, P) > 0) --J;
            if (I <= J) {
                if (I != J) std::swap(FList[static_cast<std::size_t>(I)], FList[static_cast<std::size_t>(J)]);
                // Compare takes positions, so P must follow the pivot when a swap moves it. With L
                // = 0 and R = 4 the pivot is 2; swapping 0 and 2 makes P 0.
                if (P == I) P = J;
                else if (P == J) P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) QuickSort(DataSet, Compare, L, J);
        // Only the left part recurses; the right part is handled by the next round of this loop.
        L = I;
    } while (I < R);
}
