// The column's side of its cell editor: extra edit buttons, the drop-down
// box settings, the MRU list and the drop-down flags; the grid makes its
// cell editor here.

#include "grid/DBGridLxEditor.h"

// ---------------------------------------------------------------- drop-down box

TColumnDropDownBoxLx::TColumnDropDownBoxLx(TColumnLx* AOwner)
    : FOwner(AOwner), FSpecRow(std::make_unique<TSpecRowLx>(this)) {}

TColumnDropDownBoxLx::~TColumnDropDownBoxLx() = default;

TPersistent* TColumnDropDownBoxLx::GetOwner() { return FOwner; }

void TColumnDropDownBoxLx::SetListSource(TDataSource* v) {
    if (v == FListSource) return;
    FListSource = v;
    // The grid hears of the source's removal and clears it here.
    if (v && FOwner) FOwner->LookupGridFreeNotification(v);
}

void TColumnDropDownBoxLx::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TColumnDropDownBoxLx*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FAlign = src->FAlign;
    FAutoDrop = src->FAutoDrop;
    FAutoFitColWidths = src->FAutoFitColWidths;
    // The list grids' own parts; a list grid not made yet has default
    // columns and defaults, so there is nothing to take from it.
    TCustomDBGridLx* theirs = src->FOwner && src->FOwner->HasDropDownListGrid() ? src->FOwner->DropDownListGrid() : nullptr;
    TCustomDBGridLx* mine = FOwner && (theirs || FOwner->HasDropDownListGrid()) ? FOwner->DropDownListGrid() : nullptr;
    if (mine && mine != theirs) {
        if (theirs) mine->ColumnDefValues()->Assign(theirs->ColumnDefValues());
        if (theirs && theirs->Columns()->State() == csCustomized)
            mine->Columns()->Assign(theirs->Columns());
        else
            mine->Columns()->Clear();
    }
    SetOptions(src->Options());
    FRows = src->FRows;
    FWidth = src->FWidth;
    FSizable = src->FSizable;
    FShowTitles = src->FShowTitles;
    FUseMultiTitle = src->FUseMultiTitle;
    SetListSource(src->FListSource);
}

void DropDownBoxesSourceRemoved(TCustomDBGridLx* Grid, TComponent* AComponent) {
    TDBGridColumnsLx* columns = Grid->Columns();
    if (!columns) return;
    for (int i = 0; i < columns->Count(); ++i) {
        TColumnLx* c = columns->GetColumn(i);
        if (c->HasDropDownBox() && c->DropDownBox()->ListSource() == AComponent) c->DropDownBox()->SetListSource(nullptr);
    }
}

// ---------------------------------------------------------------- the column's editor parts

TEditButtonsLx* TColumnLx::EditButtons() {
    if (!FEditButtons) FEditButtons.reset(NewEditButtons());
    return static_cast<TEditButtonsLx*>(FEditButtons.get());
}

// Setting an owned part copies the given one into it.
void TColumnLx::SetEditButtons(TEditButtonsLx* v) { EditButtons()->Assign(v); }
void TColumnLx::SetDropDownBox(TColumnDropDownBoxLx* v) { DropDownBox()->Assign(v); }
void TColumnLx::SetMRUList(TMRUListLx* v) { MRUList()->Assign(v); }
void TColumnLx::SetDropDownSpecRow(TSpecRowLx* v) { DropDownSpecRow()->Assign(v); }

void TColumnLx::DropDown() {
    TCustomDBGridLx* g = Grid();
    TDBGridInplaceEdit* e = g ? g->CellEditor() : nullptr;
    if (e && e->Visible()) e->DropDown();
}

TColumnDropDownBoxLx* TColumnLx::DropDownBox() {
    if (!FDropDownBox) FDropDownBox = std::make_unique<TColumnDropDownBoxLx>(this);
    return static_cast<TColumnDropDownBoxLx*>(FDropDownBox.get());
}

TMRUListLx* TColumnLx::MRUList() {
    if (!FMRUList) FMRUList = std::make_unique<TMRUListLx>(this);
    return static_cast<TMRUListLx*>(FMRUList.get());
}

// The drop-down flags through their setters (the copy keeps the values it
// was given); the lookup list fields only when the source has its own.
void TColumnLx::AssignEditorParts(TColumnLx* Source) {
    SetAutoDropDown(Source->AutoDropDown());
    SetDropDownSizing(Source->DropDownSizing());
    SetDropDownShowTitles(Source->DropDownShowTitles());
    if (Source->FEditButtons) EditButtons()->Assign(Source->EditButtons());
    if (Source->FDropDownBox) DropDownBox()->Assign(Source->DropDownBox());
    if (Source->FMRUList) MRUList()->Assign(Source->MRUList());
    if (Source->IsAssigned(cvLookupDisplayFields)) SetLookupDisplayFields(Source->FLookupDisplayFields);
    OnButtonClick = Source->OnButtonClick;
    OnButtonDown = Source->OnButtonDown;
    OnHintShowPause = Source->OnHintShowPause;
    OnDataHintShow = Source->OnDataHintShow;
}

bool TColumnLx::DefaultAutoDropDown() const {
    TCustomDBGridLx* g = Grid();
    return g && g->ColumnDefValues()->AutoDropDown();
}
bool TColumnLx::AutoDropDown() const {
    return IsAssigned(cvAutoDropDown) ? FAutoDropDown : DefaultAutoDropDown();
}
void TColumnLx::SetAutoDropDown(bool v) {
    FAutoDropDown = v;
    FAssignedValues.Include(cvAutoDropDown);
}

bool TColumnLx::DefaultDropDownSizing() const {
    TCustomDBGridLx* g = Grid();
    return g && g->ColumnDefValues()->DropDownSizing();
}
bool TColumnLx::DropDownSizing() const {
    return IsAssigned(cvDropDownSizing) ? FDropDownSizing : DefaultDropDownSizing();
}
void TColumnLx::SetDropDownSizing(bool v) {
    FDropDownSizing = v;
    FAssignedValues.Include(cvDropDownSizing);
}

bool TColumnLx::DefaultDropDownShowTitles() const {
    TCustomDBGridLx* g = Grid();
    return g && g->ColumnDefValues()->DropDownShowTitles();
}
bool TColumnLx::DropDownShowTitles() const {
    return IsAssigned(cvDropDownShowTitles) ? FDropDownShowTitles : DefaultDropDownShowTitles();
}
void TColumnLx::SetDropDownShowTitles(bool v) {
    FDropDownShowTitles = v;
    FAssignedValues.Include(cvDropDownShowTitles);
}

// ---------------------------------------------------------------- the grid's editor

TInplaceEdit* TCustomDBGridLx::NewInplaceEditor() { return new TDBGridInplaceEdit(this); }

TDBGridInplaceEdit* TCustomDBGridLx::CellEditor() const { return dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor()); }
