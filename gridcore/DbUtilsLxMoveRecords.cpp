// Record moving for any data set: the records are written again at their new
// place and the old ones removed, in the order of the bookmark list, as one
// block. Every stored field is written back as it was, numbered keys and
// read-only fields included, so a moved record keeps its key and whatever
// refers to it still finds it. The move is all or nothing: on the system's
// file it runs in one transaction; on an in-memory data set the copies are
// written before the originals go, and a failure removes the copies again,
// so no record is ever lost.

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

// Fields whose read-only flag is lifted while the copies are written, so
// that a numbered key or a read-only value comes back as it was.
class TWritableFields {
public:
    explicit TWritableFields(const std::vector<TField*>& Fields) {
        for (TField* f : Fields)
            if (f->ReadOnly()) {
                f->SetReadOnly(false);
                FLifted.push_back(f);
            }
    }
    ~TWritableFields() {
        for (TField* f : FLifted) f->SetReadOnly(true);
    }
    TWritableFields(const TWritableFields&) = delete;
    TWritableFields& operator=(const TWritableFields&) = delete;

private:
    std::vector<TField*> FLifted;
};

struct TMovedRecord {
    TBookmark Original;
    TBookmark Copy;
    std::vector<Variant> Values;
    bool Selected = false;
    bool OriginalGone = false;
};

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
    if (!ds || !ds->Active()) return false;
    const bool result = ds->CanModify();
    if (CheckOnly || !result || !BookmarkList || BookmarkList->Count() == 0) return result;
    ds->CheckBrowseMode();

    const std::vector<TField*> fields = StoredFields(ds);
    TControlsOff controlsOff(ds);
    TBMListLx* selected = grid->SiteSelectedRows();

    // The records in the order of the list, read before anything changes.
    const bool appendMode = ToRecNo >= ds->RecordCount();
    std::vector<TMovedRecord> moved;
    std::vector<int> recNos;
    for (int i = 0; i < BookmarkList->Count(); ++i) {
        const TBookmark& b = BookmarkList->Items(i);
        if (!ds->BookmarkValid(b)) return false;
        ds->GotoBookmark(b);
        TMovedRecord m;
        m.Original = b;
        for (TField* f : fields) m.Values.push_back(f->AsVariant());
        m.Selected = selected->IndexOf(b) >= 0;
        recNos.push_back(ds->RecNo());
        moved.push_back(std::move(m));
    }
    // The place of the block, taken from the list's end backwards: every
    // moved record but the list's last that stands above the place moves
    // it up by one.
    for (int i = static_cast<int>(recNos.size()) - 2; i >= 0; --i)
        if (recNos[static_cast<std::size_t>(i)] < ToRecNo) --ToRecNo;
    auto isMoved = [&](const TBookmark& b) {
        return std::any_of(moved.begin(), moved.end(),
                           [&](const TMovedRecord& m) { return ds->CompareBookmarks(m.Original, b) == 0; });
    };

    // The record that stands at the place once the moved ones are gone; the
    // block goes before it. None (the place lies past the records that
    // stay): the block goes to the end.
    TBookmark anchor;
    if (!appendMode) {
        const int place = std::max(1, ToRecNo);
        int staying = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (isMoved(ds->Bookmark())) continue;
            if (++staying == place) {
                anchor = ds->Bookmark();
                break;
            }
        }
    }

    auto writeCopies = [&]() {
        const TWritableFields writable(fields);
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
