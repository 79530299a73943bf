// Text location in the grid's data set and incremental search by typing.

#include "grid/DBGridLxCenter.h"
#include "gridext/DbUtilsLx.h"
#include "platform/db/DB.h"
#include "platform/ui/ExtCtrls.h"

// The features registry or, without registered features, the grid's own
// column search.
bool TCustomDBGridLx::LocateText(const String& FieldName, const String& Text, int AOptions, int Direction,
                                 int Matching) {
    auto dir = static_cast<TLocateTextDirectionLx>(Direction);
    auto match = static_cast<TLocateTextMatchingLx>(Matching);
    if (TDatasetFeaturesLx* f = TDBGridLxCenter::FeaturesOf(this))
        return f->LocateText(this, FieldName, Text, AOptions, dir, match, lttrAllLx);
    return LocateTextInGridColumn(this, FieldName, Text, AOptions, dir, match, lttrAllLx);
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
            found = LocateText(String(), newText, ltoCaseInsensitiveLx | ltoMatchFormatLx | ltoStopOnEscape,
                               Direction, ltmFromBegingLx);
            // The typed text takes the letter case of the value found.
            if (found) newText = c->DisplayText().left(newText.size());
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
}

void TCustomDBGridLx::KeyPress(WideChar& Key) {
    TDataSet* ds = DataSet();
    const bool browse = DataLink()->Active() && ds && ds->State() == dsBrowse;
    TColumnLx* c = SelectedIndex() >= 0 && SelectedIndex() < Columns()->Count() ? (*Columns())[SelectedIndex()]
                                                                                   : nullptr;
    const bool wanted =
        FInplaceSearching || (OptionsLx().Contains(dghIncSearch) && c && !c->CanModify(false)) ||
        (OptionsLx().Contains(dghPreferIncSearch) && !Options().Contains(dgAlwaysShowEditor) && !EditorMode());
    if (browse && wanted && Key.unicode() >= 32) {
        StartInplaceSearch(String(Key), FInplaceSearching ? FInplaceSearchTimeOut : GridIncSearchTimeOut, ltdAllLx);
        Key = QChar(0);
        return;
    }
    TCustomGridLx::KeyPress(Key);
}
