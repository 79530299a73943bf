// The lookup drop-down of the data grid: the column's side (its special
// row, list fields, list data set and list grid) and the cell editor's
// (opening the list, following it, writing the chosen key).

#include "grid/DBGridLxEditor.h"


// Links a column's lookup list to the cell editor that shows it. The column makes its list grid on
// first demand through this pointer and keeps it; the editor only borrows it. UseDataList attaches
// the list, DataListDropDown hands it the column's settings and the current key, DataListChosen
// reads the result back, and DataListAccept writes key and text to the record. The attaching has
// to come first, since DataListDropDown gives up without FDataListIntf and FLookupSource.
TCustomDBGridLx* (*NewColumnDataListLx)(TColumnLx* Column) = nullptr;

// Two blank keys count as equal and a blank one never equals a filled one: Null against an empty
// string gives true, Null against 5 gives false. VariantsEqual is left with filled values.
bool SameKeyValueLx(const Variant& A, const Variant& B) {
    if (A.IsNullOrEmpty() || B.IsNullOrEmpty()) return A.IsNullOrEmpty() && B.IsNullOrEmpty();
    return VariantsEqual(A, B);
}

// ---------------------------------------------------------------- the column's side

TSpecRowLx* TColumnLx::DropDownSpecRow() {
    if (!FDropDownSpecRow) {
        auto row = std::make_unique<TSpecRowLx>(this);
        row->OnChanged = [this](TObject*) { DropDownSpecRowChanged(); };
        FDropDownSpecRow = std::move(row);
    }
    return static_cast<TSpecRowLx*>(FDropDownSpecRow.get());
}

// A list that exists takes the new settings at once.
void TColumnLx::DropDownSpecRowChanged() {
    ColumnChanged(false);
    // FDataList is read directly, not through DropDownListGrid(), so changing the row does not
    // create a list. A list made later gets the row from the set-up in DataListDropDown.
    if (auto* list = dynamic_cast<IDataListLx*>(FDataList.get())) list->ListSpecRow()->Assign(FDropDownSpecRow.get());
}

String TColumnLx::DefaultLookupDisplayFields() {
    TField* f = Field();
    return f && f->FieldKind() == fkLookup ? f->LookupResultField() : String();
}

String TColumnLx::LookupDisplayFields() {
    return IsAssigned(cvLookupDisplayFields) ? FLookupDisplayFields : DefaultLookupDisplayFields();
}

void TColumnLx::SetLookupDisplayFields(const String& v) {
    // A value equal to the default is not recorded, so the column goes on following the field's
    // LookupResultField. Once a value has been assigned, even the default text is stored as the
    // column's own.
    if (IsAssigned(cvLookupDisplayFields) || v != DefaultLookupDisplayFields()) {
        FLookupDisplayFields = v;
        FAssignedValues.Include(cvLookupDisplayFields);
    }
    ColumnChanged(false);
}

TDataSet* TColumnLx::DropDownListDataSet() {
    // The drop-down box's own list source wins over the lookup data set of the field. A plain
    // field without such a source gives null, and the list then does not open.
    if (HasDropDownBox() && DropDownBox()->ListSource() && DropDownBox()->ListSource()->DataSet())
        return DropDownBox()->ListSource()->DataSet();
    TField* f = Field();
    return f && f->FieldKind() == fkLookup ? f->LookupDataSet() : nullptr;
}

TCustomDBGridLx* TColumnLx::DropDownListGrid() {
    // The list is made once and owned by the column. If the factory returns null, it is asked
    // again at the next call.
    if (!FDataList && NewColumnDataListLx) FDataList.reset(NewColumnDataListLx(this));
    return FDataList.get();
}

TCollection* TColumnDropDownBoxLx::Columns() const {
    TCustomDBGridLx* g = FOwner ? FOwner->DropDownListGrid() : nullptr;
    return g ? g->Columns() : nullptr;
}

TPersistent* TColumnDropDownBoxLx::ColumnDefValues() const {
    TCustomDBGridLx* g = FOwner ? FOwner->DropDownListGrid() : nullptr;
    return g ? g->ColumnDefValues() : nullptr;
}

// The list's options, kept by the list grid itself; the box keeps them only
// while no list grid can be made.
TDBLookupGridLxOptions TColumnLx::LookupGridOptions() {
    auto* list = dynamic_cast<IDataListLx*>(DropDownListGrid());
    return list ? list->ListOptions() : TDBLookupGridLxOptions();
}

void TColumnLx::SetLookupGridOptions(TDBLookupGridLxOptions Value) {
    if (auto* list = dynamic_cast<IDataListLx*>(DropDownListGrid())) list->SetListOptions(Value);
}

// The box reaches its list through the column as the list's owner.
ILookupGridOwner* TColumnDropDownBoxLx::ListOwner() const {
    void* owner = nullptr;
    // QueryInterface hands back an untyped pointer, so the cast below holds only while it names
    // the same type as the typeid here.
    if (FOwner) FOwner->QueryInterface(typeid(ILookupGridOwner), &owner);
    return static_cast<ILookupGridOwner*>(owner);
}

TDBLookupGridLxOptions TColumnDropDownBoxLx::Options() const {
    ILookupGridOwner* owner = ListOwner();
    return owner && owner->LookupGrid() ? owner->LookupGridOptions() : FOptions;
}

void TColumnDropDownBoxLx::SetOptions(TDBLookupGridLxOptions v) {
    FOptions = v;
    if (ILookupGridOwner* owner = ListOwner()) owner->SetLookupGridOptions(v);
}

bool TColumnDropDownBoxLx::SortLocal() const {
    TCustomDBGridLx* g = FOwner ? FOwner->DropDownListGrid() : nullptr;
    return g && g->SortLocal();
}

void TColumnDropDownBoxLx::SetSortLocal(bool v) {
    if (TCustomDBGridLx* g = FOwner ? FOwner->DropDownListGrid() : nullptr) g->SetSortLocal(v);
}

// ---------------------------------------------------------------- the editor's side

TDataSet* TDBGridInplaceEdit::DataListDataSet(TColumnLx* Column) const {
    return Column ? Column->DropDownListDataSet() : nullptr;
}

void TDBGridInplaceEdit::UseDataList(TColumnLx* Column) {
    TCustomDBGridLx* list = Column->DropDownListGrid();
    auto* intf = dynamic_cast<IDataListLx*>(list);
    // A grid that does not offer IDataListLx is treated as no list at all, so FDataList and
    // FDataListIntf are set or null together.
    if (!intf) list = nullptr;
    if (list != FDataList) {
        // The column keeps its list: the editor lets go of the one it had.
        if (FDataList) {
            FDataList->RemoveFreeNotification(this);
            // These handlers capture the editor; left in place, a list passed on to nobody would
            // still call into it.
            FDataListIntf->SetListCloseUp(nullptr);
            FDataListIntf->SetListColumnMoved(nullptr);
            FDataList->SetParent(nullptr);
        }
        FDataList = list;
        FDataListIntf = intf;
        if (list) {
            list->SetVisible(false);
            // The editor's child while it serves the editor, though a window
            // of its own: it reads in the editor's direction.
            list->SetParent(this);
            intf->SetListCloseUp([this](bool Accept) { CloseUp(Accept); });
            intf->SetListColumnMoved([this] { FListColumnMoved = true; });
            // The editor asks to be told when the list is destroyed, because the column, not the
            // editor, decides how long it lives.
            list->FreeNotification(this);
            list->SetDrawMemoText(DBGrid()->DrawMemoText());
        }
    }
    if (list && !FLookupSource) FLookupSource = new TDataSource(this);
    // Set outside the branch above, so the list becomes the active one even when it was attached
    // before.
    FActiveList = list;
}

bool TDBGridInplaceEdit::DataListDropDown(TColumnLx* Column) {
    TDataSet* ds = DataListDataSet(Column);
    // A closed list has nothing to offer.
    if (!ds || !ds->Active() || !FDataListIntf || !FLookupSource) return false;
    TDataListSetupLx s;
    s.Color = Color();
    s.Font = Font();
    s.SpecRow = Column->DropDownSpecRow();
    int rows = Column->DropDownRows();
    // A list with fewer records than rows shrinks to fit: 7 rows with 3 records open as 3. An
    // empty data set keeps the 7, and a data set that is not sequenced is left alone because its
    // record count cannot be relied on.
    if (ds->Active() && ds->IsSequenced()) {
        const int n = ds->RecordCount();
        if (n >= 1 && n < rows) rows = n;
    }
    s.Rows = rows;
    s.ShowTitles = Column->DropDownShowTitles();
    FLookupSource->SetDataSet(ds);
    TField* f = Column->Field();
    s.KeyField = f && f->FieldKind() == fkLookup ? f->LookupKeyFields() : String();
    s.ListField = Column->LookupDisplayFields();
    TColumnDropDownBoxLx* box = Column->DropDownBox();
    s.UseMultiTitle = box->UseMultiTitle();
    s.AutoFitColWidths = box->AutoFitColWidths();
    s.Options = box->Options();
    s.ListSource = FLookupSource;
    s.Width = Column->DropDownWidth();
    s.MinWidth = Width();
    FDataListIntf->SetupList(s);
    // The key follows SetupList, so that it meets a list which already has its data source and key
    // field.
    FDataListIntf->SetListKeyValue(DBGrid()->EditKeyValue());
    // Cleared at each opening, so DataListChosen copies the special row's texts back only for
    // columns moved this time.
    FListColumnMoved = false;
    return true;
}

Variant TDBGridInplaceEdit::DataListChosen(TColumnLx* Column, String& Text) {
    Text = FDataListIntf->ListSelectedItem();
    const Variant key = FDataListIntf->ListKeyValue();
    // Size goes back to the column only if the person dragged the grip; a list shortened to fit
    // its few records must not shrink the column's setting.
    if (FDataListIntf->ListSizeGripResized()) {
        Column->SetDropDownRows(FDataListIntf->ListRowCount());
        Column->SetDropDownWidth(FDataList->Width());
    }
    if (FListColumnMoved) Column->DropDownSpecRow()->SetCellsText(FDataListIntf->ListSpecRow()->CellsText());
    return key;
}

void TDBGridInplaceEdit::DataListAccept(TColumnLx* Column, const Variant& Key, const String& Text) {
    TCustomDBGridLx* g = DBGrid();
    TField* f = Column->Field();
    if (!f || f->FieldKind() != fkLookup || f->KeyFields().isEmpty()) return;
    // A lookup may rest on several key fields, and the choice is written only if all of them can
    // be modified.
    const std::vector<TField*> keys = f->DataSet()->GetFieldList(f->KeyFields());
    if (!AllFieldsCanModify(keys) || !g->CanEditCurrentCell() || !Column->CanModify(true)) return;
    // Nothing new chosen (a key the list does not hold stays as it was):
    // the cell keeps its text.
    if (SameKeyValueLx(Key, g->EditKeyValue())) {
        SelectAll();
        return;
    }
    f->DataSet()->Edit();
    // Edit() may leave the data set unedited. The key and text are then not written, and the text
    // read back below is what the grid holds.
    if (g->DataLink()->Editing()) {
        g->DataLink()->Modified_();
        g->SetEditKeyValue(Key);
        g->SetEditTextValue(Text);
    }
    SetText(g->EditText());
    SelectAll();
}

bool TDBGridInplaceEdit::CompleteFromDataList(TColumnLx* Column, const String& P) {
    TField* f = Column->Field();
    TDataSet* lds = DataListDataSet(Column);
    if (!f || !lds || !lds->Active()) return false;
    TField* result = lds->FindField(f->LookupResultField());
    if (!result) return false;
    bool found = false;
    Variant key = Variant::Null();
    try {
        // The typed text is matched as a beginning, ignoring case: "ber" can find "Berlin", whose
        // full text and key then go to ShowCompletion.
        found = lds->Locate(f->LookupResultField(), Variant(P), TLocateOptions{loCaseInsensitive, loPartialKey});
        if (found) key = lds->FieldValues(f->LookupKeyFields());
    } catch (const EDatabaseError&) {
        // A list without the key fields has nothing to pick.
        return false;
    }
    // With OnNotInList assigned, an unknown text still goes on, completed by itself and with a
    // Null key.
    if (!found && !Column->OnNotInList) return false;
    if (!ShowCompletion(P, found ? result->Text() : P, true, key)) return false;
    SetDataListKeyValue(key);
    return true;
}

void TDBGridInplaceEdit::SetDataListKeyValue(const Variant& Key) {
    if (FDataListIntf && FEditStyle == esDataList) FDataListIntf->SetListKeyValue(Key);
}
