// Leaving the grid with a pending edit, and copying the previous record's
// value into the current cell.

#include "grid/DBGridLx.h"

#include "grid/DBGridLxEditor.h"

void TCustomDBGridLx::DoExit() {
    if (FDataLink->Active()) {
        TDataSet* ds = DataSet();
        try {
            if (FOptions.Contains(dgCancelOnExit) && ds && ds->State() == dsInsert && !ds->Modified() &&
                !FDataLink->Modified()) {
                // The empty new record disappears.
                ds->Cancel();
            } else {
                FDataLink->UpdateData();
            }
        } catch (...) {
            if (CanFocus()) SetFocus();
            throw;
        }
    }
    // Leaving the grid and its editor ends a Ctrl marking of sort columns,
    // as the grid's own focus loss does: the markers never show a sort that
    // was not made.
    EndSortMarking();
    TCustomGridLx::DoExit();
}

void TCustomDBGridLx::SetValueFromPrevRecord() {
    if (!FDataLink->Active()) return;
    // The row above in what the grid shows: a memory table's rows are its
    // view records, not the link's buffer.
    const int current = ScrollsMemTableRows() ? MemTableCurrentRecord() : FDataLink->ActiveRecord();
    const int i = SelectedIndex();
    if (current <= 0 || i < 0) return;
    TColumnLx* c = FColumns->GetColumn(i);
    TField* f = c->Field();
    if (!f || !c->CanModify(true)) return;
    Variant value;
    String text;
    if (!EnterInstantReadRow(current - 1)) return;
    try {
        value = f->FieldKind() == fkLookup ? f->DataSet()->FieldValues(f->KeyFields()) : f->Value();
        text = f->Text();
    } catch (...) {
        LeaveInstantReadRow();
        throw;
    }
    LeaveInstantReadRow();
    ClearSelection();
    c->UpdateDataValues(text, value, false);
    EnterEditorMode();
    if (TInplaceEdit* e = InplaceEditor(); e && e->Visible()) e->SelectAll();
}
