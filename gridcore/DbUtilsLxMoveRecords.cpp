// Record moving for any data set: the records are written again at their new
// place and the old ones removed. The move is all or nothing: on the
// system's file it runs in one transaction; on an in-memory data set the
// copies are written before the originals go, and a failure removes the
// copies again, so no record is ever lost. A data set whose records carry
// values that cannot be written back (numbered keys, read-only fields) is
// refused: its moved records would come back under other keys.

#include "gridcore/DbUtilsLx.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/db/SqliteDataSet.h"

#include <algorithm>

namespace {

struct TControlsOff {
    explicit TControlsOff(TDataSet* d) : D(d) { D->DisableControls(); }
    ~TControlsOff() { D->EnableControls(); }
    TDataSet* D;
};

struct TMovedRecord {
    TBookmark Original;
    TBookmark Copy;
    std::vector<Variant> Values;
    bool Selected = false;
    bool OriginalGone = false;
};

// Every stored field can be written back as it was.
bool KeysCanBeKept(TDataSet* DataSet) {
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* f = DataSet->Fields()->Fields(i);
        if (f->FieldKind() != fkData) continue;
        if (f->DataType() == ftAutoInc || f->ReadOnly()) return false;
    }
    return true;
}

std::vector<TField*> StoredFields(TDataSet* DataSet) {
    std::vector<TField*> r;
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        if (DataSet->Fields()->Fields(i)->FieldKind() == fkData) r.push_back(DataSet->Fields()->Fields(i));
    return r;
}

}  // namespace

bool TDatasetFeaturesLx::MoveRecords(TObject* Sender, TBMListLx* BookmarkList, int ToRecNo, bool CheckOnly) {
    IDBGridLxFeaturesSite* grid = FeaturesSiteOfLx(Sender);
    TDataSet* ds = grid ? grid->SiteDataSet() : nullptr;
    if (!ds || !ds->Active() || !ds->CanModify() || !BookmarkList || BookmarkList->Count() == 0) return false;
    if (!KeysCanBeKept(ds)) return false;
    if (CheckOnly) return true;
    ds->CheckBrowseMode();

    const std::vector<TField*> fields = StoredFields(ds);
    TControlsOff controlsOff(ds);
    TBMListLx* selected = grid->SiteSelectedRows();

    // The records in the data set's order, read before anything changes.
    std::vector<TMovedRecord> moved;
    int lastMovedRecNo = 0;
    for (int i = 0; i < BookmarkList->Count(); ++i) {
        const TBookmark& b = BookmarkList->Items(i);
        if (!ds->BookmarkValid(b)) return false;
        ds->GotoBookmark(b);
        TMovedRecord m;
        m.Original = b;
        for (TField* f : fields) m.Values.push_back(f->AsVariant());
        m.Selected = selected->IndexOf(b) >= 0;
        lastMovedRecNo = std::max(lastMovedRecNo, ds->RecNo());
        moved.push_back(std::move(m));
    }
    std::sort(moved.begin(), moved.end(), [ds](const TMovedRecord& a, const TMovedRecord& b) {
        return ds->CompareBookmarks(a.Original, b.Original) < 0;
    });
    auto isMoved = [&](const TBookmark& b) {
        return std::any_of(moved.begin(), moved.end(),
                           [&](const TMovedRecord& m) { return ds->CompareBookmarks(m.Original, b) == 0; });
    };

    // The block lands before the first record that stays, counted from the
    // drop record (after it when every moved record lies above it).
    TBookmark anchor;
    if (ToRecNo < ds->RecordCount()) {
        const int from = lastMovedRecNo < ToRecNo ? ToRecNo + 1 : ToRecNo;
        ds->SetRecNo(std::max(1, from));
        if (ds->RecNo() == std::max(1, from))
            for (; !ds->Eof(); ds->Next())
                if (!isMoved(ds->Bookmark())) {
                    anchor = ds->Bookmark();
                    break;
                }
    }

    auto writeCopies = [&]() {
        for (TMovedRecord& m : moved) {
            if (anchor) {
                ds->GotoBookmark(anchor);
                ds->Insert();
            } else {
                ds->Append();
            }
            try {
                for (std::size_t k = 0; k < fields.size(); ++k) fields[k]->SetAsVariant(m.Values[k]);
                ds->Post();
            } catch (...) {
                ds->Cancel();
                throw;
            }
            m.Copy = ds->Bookmark();
        }
    };
    auto removeOriginals = [&]() {
        for (TMovedRecord& m : moved) {
            if (m.Selected) {
                const int at = selected->IndexOf(m.Original);
                if (at >= 0) selected->DeleteItem(at);
            }
            ds->GotoBookmark(m.Original);
            ds->Delete();
            m.OriginalGone = true;
        }
    };

    auto reselectOriginals = [&]() {
        for (TMovedRecord& m : moved)
            if (m.Selected && ds->BookmarkValid(m.Original) && selected->IndexOf(m.Original) < 0) {
                ds->GotoBookmark(m.Original);
                selected->SetCurrentRowSelected(true);
            }
    };

    auto* query = dynamic_cast<TSqliteQuery*>(ds);
    TSqliteConnection* conn = query ? query->Connection() : nullptr;
    const bool transaction = conn && conn->Connected() && !conn->InTransaction();
    if (transaction) {
        // On the file the keys must be free before the copies take them.
        conn->BeginTrans();
        try {
            removeOriginals();
            writeCopies();
            conn->CommitTrans();
        } catch (...) {
            conn->RollbackTrans();
            reselectOriginals();
            throw;
        }
    } else {
        try {
            writeCopies();
            removeOriginals();
        } catch (...) {
            // Whatever stands twice loses its copy; an original already
            // removed keeps its copy in the new place.
            for (TMovedRecord& m : moved) {
                if (!m.Copy || m.OriginalGone) continue;
                try {
                    ds->GotoBookmark(m.Copy);
                    ds->Delete();
                } catch (...) {
                }
            }
            reselectOriginals();
            throw;
        }
    }
    for (TMovedRecord& m : moved)
        if (m.Selected && m.Copy && ds->BookmarkValid(m.Copy)) {
            ds->GotoBookmark(m.Copy);
            selected->SetCurrentRowSelected(true);
        }
    if (!moved.empty() && moved.front().Copy && ds->BookmarkValid(moved.front().Copy))
        ds->GotoBookmark(moved.front().Copy);
    return true;
}
