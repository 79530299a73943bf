#pragma once
// What a selection holds, read back for the tests.

#include "grid/DBGridLxSelection.h"

#include <vector>

// The "id" of every selected record, in the list's (data set's) order; the
// current record stays where it was.
inline std::vector<int> SelectedRecordIds(TCustomDBGridLx* Grid, TDataSet* Data) {
    std::vector<int> ids;
    TBookmarkListLx* rows = Grid->SelectedRows();
    const TBookmark keep = Data->Bookmark();
    for (int i = 0; i < rows->Count(); ++i) {
        Data->GotoBookmark(rows->Items(i));
        ids.push_back(Data->FieldByName("id")->AsInteger());
    }
    Data->GotoBookmark(keep);
    return ids;
}
