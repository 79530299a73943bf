// Text location in the grid's data set and incremental search by typing.

#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxSelection.h"
#include "gridcore/DbUtilsLx.h"
#include "platform/db/DB.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/ExtCtrls.h"
#include "grid/DBGridLxStyle.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyQueue.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// The hourglass while a search runs; the cursor comes back however the
// search ends.
struct THourglass {
    THourglass() { PushWaitCursor(); }
    ~THourglass() { PopWaitCursor(); }
};

}  // namespace

void (*ExecuteDBGridLxFindDialogProc)(TCustomDBGridLx* AGrid, const String& Text, const String& ColumnFieldName,
                                      const TColumnFieldsArrLx& ColumnFields, bool Modal) = nullptr;

bool LocateTextInGridColumn(TCustomDBGridLx* AGrid, const String& FieldName, const String& Text, int AOptions,
                            TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                            TLocateTextTreeFindRangeLx) {
    if (!AGrid || !AGrid->DataSource() || !AGrid->DataSet() || !AGrid->DataSet()->Active()) return false;
    TDataSet* ds = AGrid->DataSet();
    const TColumnsLxList& visible = AGrid->VisibleColumns();
    int col = -1;
    TColumnLx* start = nullptr;
    // A field the grid has no column for is an error even when no column
    // shows: the caller asked for something that is not there.
    if (!FieldName.isEmpty())
        start = AGrid->GetFieldColumns(FieldName);
    else if (!AGrid->Options().Contains(dgRowSelect) && AGrid->SelectedIndex() >= 0 &&
             AGrid->SelectedIndex() < AGrid->Columns()->Count())
        start = (*AGrid->Columns())[AGrid->SelectedIndex()];
    if (visible.Count() == 0) return false;
    for (int i = 0; i < visible.Count(); ++i)
        if (visible[i] == start) col = i;
    if (col < 0) {
        // A hidden column of a named field cannot be searched.
        if (!FieldName.isEmpty()) return false;
        col = 0;
    }
    const bool backwards = Direction == ltdUpLx;
    const bool allFields = AOptions & ltoAllFieldsLx;
    const int last = visible.Count() - 1;
    auto step = [&] {
        if (allFields) {
            if (!backwards) {
                if (col >= last) {
                    ds->Next();
                    col = 0;
                    return;
                }
                ++col;
            } else {
                if (col <= 0) {
                    ds->Prior();
                    col = last;
                    return;
                }
                --col;
            }
            return;
        }
        backwards ? ds->Prior() : ds->Next();
    };
    bool found = false;
    QElapsedTimer escapeClock;
    ds->DisableControls();
    AGrid->SaveBookmark();
    try {
        if (Direction == ltdAllLx)
            ds->First();
        else
            step();
        // Eof/Bof after a step mean the walk ran off the end; after First
        // on an empty set both hold.
        while (!(backwards ? ds->Bof() : ds->Eof())) {
            TColumnLx* c = visible[col];
            TField* f = c->Field();
            String cell;
            if (f) cell = (AOptions & ltoMatchFormatLx) ? c->DisplayText() : f->AsString();
            if (LocateTextMatchesLx(cell, Text, AOptions, Matching)) {
                found = true;
                break;
            }
            // Esc waiting for the grid stops the walk (it reaches the grid
            // afterwards); looked for at the start and then now and again,
            // so that a long walk does not pay for it on every record.
            if ((AOptions & ltoStopOnEscape) && (!escapeClock.isValid() || escapeClock.elapsed() >= 25)) {
                escapeClock.start();
                if (PeekKeyDown(AGrid, VK_ESCAPE)) break;
            }
            step();
        }
        // Bof stays set on the first record after a Prior there; the first
        // record was examined before that step.
        if (!found) AGrid->RestoreBookmark();
    } catch (...) {
        AGrid->RestoreBookmark();
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    if (found) AGrid->SetSelectedIndex(visible[col]->Index());
    return found;
}

// ---------------------------------------------------------------- what the features ask

std::vector<TSortMarkedFieldLx> TCustomDBGridLx::SiteSortFields() {
    std::vector<TSortMarkedFieldLx> r;
    for (TColumnLx* c : SortMarkedColumns())
        r.push_back(c ? TSortMarkedFieldLx{c->FieldName(), c->Title()->SortMarker() == smUpLx} : TSortMarkedFieldLx{});
    return r;
}

bool TCustomDBGridLx::SiteLocateText(const String& FieldName, const String& Text, int AOptions,
                                     TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                                     TLocateTextTreeFindRangeLx TreeFindRange) {
    return LocateTextInGridColumn(this, FieldName, Text, AOptions, Direction, Matching, TreeFindRange);
}

void TCustomDBGridLx::SiteFillSTFilterListDataValues(TColumnLx* Column, TStrings* Items) {
    if (TDBGridLxCenter* c = Center()) c->StandardFillSTFilterListDataValues(this, Column, Items);
}

void TCustomDBGridLx::SiteExecuteFindDialog(const String& Text, bool Modal) {
    if (ExecuteDBGridLxFindDialogProc) ExecuteDBGridLxFindDialogProc(this, Text, String(), TColumnFieldsArrLx(), Modal);
}

TBMListLx* TCustomDBGridLx::SiteSelectedRows() { return SelectedRows(); }

// The centre's search (its event, the features' or the grid's own column
// search); without a centre the features' or the column search.
bool TCustomDBGridLx::LocateText(const String& FieldName, const String& Text, int AOptions, int Direction,
                                 int Matching, int TreeFindRange) {
    auto dir = static_cast<TLocateTextDirectionLx>(Direction);
    auto match = static_cast<TLocateTextMatchingLx>(Matching);
    auto range = static_cast<TLocateTextTreeFindRangeLx>(TreeFindRange);
    THourglass hourglass;
    if (TDBGridLxCenter* c = Center()) return c->LocateText(this, FieldName, Text, AOptions, dir, match, range);
    if (TDatasetFeaturesLx* f = TDBGridLxCenter::FeaturesOf(this))
        return f->LocateText(this, FieldName, Text, AOptions, dir, match, range);
    return LocateTextInGridColumn(this, FieldName, Text, AOptions, dir, match, range);
}

void TCustomDBGridLx::ExecuteFindDialog(const String& Text, bool Modal) { ExecuteFindDialog(Text, String(), Modal); }

void TCustomDBGridLx::ExecuteFindDialog(const String& Text, const String& FieldName, bool Modal) {
    if (TDBGridLxCenter* c = Center())
        c->ExecuteFindDialog(this, Text, Modal, FieldName);
    else if (ExecuteDBGridLxFindDialogProc)
        ExecuteDBGridLxFindDialogProc(this, Text, String(), TColumnFieldsArrLx(), Modal);
}

void TCustomDBGridLx::StartInplaceSearch(const String& ss, int TimeOut, int Direction) {
    if (!DataLink()->Active()) return;
    String newText = FInplaceSearchText + ss;
    const String oldText = FInplaceSearchText;
    bool found = false;
    if (!newText.isEmpty()) {
        TColumnLx* c = nullptr;
        if (Options().Contains(dgRowSelect))
            c = VisibleColumns().Count() > 0 ? VisibleColumns()[0] : nullptr;
        else if (SelectedIndex() >= 0 && SelectedIndex() < Columns()->Count())
            c = (*Columns())[SelectedIndex()];
        if (c) {
            // Numbers may be matched as they are edited (no thousands
            // separators) instead of as the cell shows them.
            TDBGridLxCenter* centre = Center();
            const bool editText =
                dynamic_cast<TNumericField*>(c->Field()) && centre && centre->PreferEditFormatForNumberFields();
            int options = ltoCaseInsensitiveLx | ltoStopOnEscape;
            if (!editText) options |= ltoMatchFormatLx;
            found = LocateText(String(), newText, options, Direction, ltmFromBegingLx);
            // The typed text takes the letter case of the value found, read
            // as it was matched: a number's own text, not its formatted one,
            // or the next typed digit would never match again.
            if (found) {
                TField* f = c->Field();
                newText = (editText ? (f ? f->AsString() : String()) : c->DisplayText()).left(newText.size());
                // Rows the grid scrolls itself: the match stands in the
                // middle of the view.
                if (ScrollsOwnRows()) SafeMoveTop(Row() - VisibleDataRowsCount() / 2, false);
            }
        }
    }
    if (EditorMode()) LeaveEditorMode();
    FInplaceSearching = true;
    FInplaceSearchText = found ? newText : oldText;
    InvalidateRowAt(Row());
    FInplaceSearchTimeOut = TimeOut;
    if (!FInplaceSearchTimer) {
        FInplaceSearchTimer = new TTimer(this);
        FInplaceSearchTimer->SetEnabled(false);
        FInplaceSearchTimer->OnTimer = [this](TObject*) { StopInplaceSearch(); };
    }
    FInplaceSearchTimer->SetEnabled(false);
    if (TimeOut >= 0) {
        FInplaceSearchTimer->SetInterval(static_cast<Cardinal>(TimeOut));
        FInplaceSearchTimer->SetEnabled(true);
    }
}

void TCustomDBGridLx::StopInplaceSearch() {
    if (!FInplaceSearching) return;
    if (FInplaceSearchTimer) FInplaceSearchTimer->SetEnabled(false);
    FInplaceSearching = false;
    FInplaceSearchText.clear();
    InvalidateRowAt(Row());
    // The search hid an always-shown editor: it comes back.
    if (FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode && !ComponentState().Contains(csDestroying))
        EnterEditorMode();
}

bool TCustomDBGridLx::HandleInplaceSearchKeyDown(Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift), alt = Shift.Contains(ssAlt);
    const bool searchKey = IsShortCutOf(GridIncSearchShortCut, Key, Shift);
    const bool findKey = IsShortCutOf(GridFindDialogShortCut, Key, Shift);
    if (searchKey || findKey) {
        // A second Ctrl+F while typing a search opens the find window
        // (when both commands share the key); the window starts empty.
        const bool search = searchKey && OptionsLx().Contains(dghIncSearch);
        const bool find = findKey && OptionsLx().Contains(dghDialogFind);
        if (!search && !find) return false;
        Key = 0;
        if (search && !(FInplaceSearching && OptionsLx().Contains(dghDialogFind) &&
                        GridFindDialogShortCut == GridIncSearchShortCut)) {
            StartInplaceSearch(String(), -1, ltdAllLx);
        } else {
            StopInplaceSearch();
            ExecuteFindDialog(String(), String(), IsFindDialogShowAsModal());
        }
        return true;
    }
    if (!FInplaceSearching) return false;
    if (IsShortCutOf(GridIncSearchNextShortCut, Key, Shift) || IsShortCutOf(GridIncSearchPriorShortCut, Key, Shift)) {
        StartInplaceSearch(String(), FInplaceSearchTimeOut,
                           IsShortCutOf(GridIncSearchPriorShortCut, Key, Shift) ? ltdUpLx : ltdDownLx);
    } else if ((Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2) && !ctrl && !shift && !alt) {
        StopInplaceSearch();
    } else if (Key == 'V' && ctrl && !shift && !alt) {
        // The clipboard's text goes on the search text as if typed.
        const String text = Clipboard()->AsText();
        if (!text.isEmpty()) StartInplaceSearch(text, FInplaceSearchTimeOut, ltdAllLx);
    } else if (Key == VK_BACK && !ctrl && !shift && !alt) {
        int n = 1;
        if (FInplaceSearchText.size() >= 2 && FInplaceSearchText.back().isLowSurrogate()) n = 2;
        FInplaceSearchText.chop(std::min<int>(n, FInplaceSearchText.size()));
        InvalidateRowAt(Row());
        if (FInplaceSearchTimer && FInplaceSearchTimeOut >= 0) {
            FInplaceSearchTimer->SetEnabled(false);
            FInplaceSearchTimer->SetEnabled(true);
        }
    } else {
        return false;
    }
    Key = 0;
    return true;
}
