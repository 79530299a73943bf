// Lookup grids: the master link, the special cells, the lookup grid's
// fields, key, selection, geometry, keys, mouse and painting, and the
// drop-down window made of it.

#include "gridext/DBLookupGridsLx.h"
#include "grid/FilerFonts.h"

#include "platform/core/Clock.h"
#include "platform/core/Filer.h"
#include "platform/db/MemDataSet.h"
#include "platform/gfx/Graphics.h"

#include <algorithm>

namespace {

// Key comparison goes through one helper, so the key setter, the record match and the special row
// agree on what counts as the same key.
bool SameKey(const Variant& A, const Variant& B) { return SameKeyValueLx(A, B); }

// Splits a field list at semicolons, trims each part and drops blank ones: "Code; Name;" gives
// "Code" and "Name". An empty list gives an empty vector, which ResolveListFields later replaces
// by the key fields outside lookup mode.
std::vector<String> SplitNames(const String& Names) {
    std::vector<String> out;
    for (const String& part : Names.split(QLatin1Char(';'))) {
        const String n = part.trimmed();
        if (!n.isEmpty()) out.push_back(n);
    }
    return out;
}

// One clock for every lookup grid's type-ahead.
std::uint64_t GLastSearchTick = 0;

}  // namespace

// ---------------------------------------------------------------- master link

void TLookupGridDataLinkLx::ActiveChanged() {
    // The grid's destructor clears this back pointer before it detaches the link, so a
    // notification that arrives during teardown ends here.
    if (FDBLookupGrid) FDBLookupGrid->RebuildMasterFields();
}

void TLookupGridDataLinkLx::LayoutChanged() {
    if (FDBLookupGrid) FDBLookupGrid->RebuildMasterFields();
}

// Field tells which field changed; DataRecordChanged takes nullptr as "the whole record" and then
// reads the key again without comparing fields.
void TLookupGridDataLinkLx::RecordChanged(TField* Field) {
    if (FDBLookupGrid) FDBLookupGrid->DataRecordChanged(Field);
}

// Answers a request to focus the control of a field. The pointer is set to nullptr once the grid
// takes the focus, which marks the request as served: another link running this same code returns
// at once on a null field.
void TLookupGridDataLinkLx::FocusControl(TField** Field) {
    if (!FDBLookupGrid || !Field || !*Field || *Field != FDBLookupGrid->Field()) return;
    if (FDBLookupGrid->CanFocus()) {
        *Field = nullptr;
        FDBLookupGrid->SetFocus();
    }
}

// ---------------------------------------------------------------- special cells

TGridColumnSpecCellLx::TGridColumnSpecCellLx(TPersistent* AOwner) : FOwner(AOwner), FFont(std::make_unique<TFont>()) {
    // The default font is copied before the change handler is installed, so this first copy does
    // not count as a font set for the cell.
    TFont* d = DefaultFont();
    if (d && d != FFont.get()) FFont->Assign(d);
    FFont->OnChange = [this](TObject*) {
        if (!FFontCopying) FFontAssigned = true;
    };
}

TGridColumnSpecCellLx::~TGridColumnSpecCellLx() { FFont->OnChange = nullptr; }

// Finds the special row through the owning column and its grid. It returns nullptr when the cell
// does not belong to a lookup column inside a lookup grid, and ColumnIndex is then left untouched;
// the Default... methods fall back to the cell's own values in that case.
TSpecRowLx* TGridColumnSpecCellLx::OwnerSpecRow(int* ColumnIndex) {
    auto* column = dynamic_cast<TDBLookupGridColumnLx*>(FOwner);
    auto* grid = column ? dynamic_cast<TDBLookupGridLx*>(column->Grid()) : nullptr;
    if (!grid) return nullptr;
    if (ColumnIndex) *ColumnIndex = column->Index();
    return grid->SpecRow();
}

TColor TGridColumnSpecCellLx::DefaultColor() {
    TSpecRowLx* r = OwnerSpecRow(nullptr);
    return r ? r->Color() : FColor;
}

TFont* TGridColumnSpecCellLx::DefaultFont() {
    TSpecRowLx* r = OwnerSpecRow(nullptr);
    return r ? r->Font() : FFont.get();
}

String TGridColumnSpecCellLx::DefaultText() {
    int index = 0;
    TSpecRowLx* r = OwnerSpecRow(&index);
    return r ? r->GetCellText(index) : FText;
}

TColor TGridColumnSpecCellLx::Color() { return FColorAssigned ? FColor : DefaultColor(); }

// A value equal to the cell's own one is no setting: the cell goes on
// following its default.
void TGridColumnSpecCellLx::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    FColorAssigned = true;
}

String TGridColumnSpecCellLx::Text() { return FTextAssigned ? FText : DefaultText(); }

void TGridColumnSpecCellLx::SetText(const String& v) {
    // The same rule as for the colour: text equal to the stored one does not set the flag.
    if (v == FText) return;
    FText = v;
    FTextAssigned = true;
}

// While no font was set, each call first brings the cell's own font in line with the special
// row's. The caller gets the cell's own object, so changing it through the returned pointer runs
// OnChange and turns it into a setting.
TFont* TGridColumnSpecCellLx::Font() {
    if (!FFontAssigned) {
        TFont* d = DefaultFont();
        if (d && d != FFont.get() && !FFont->IsEqual(*d)) {
            // Following the default is not a setting of this cell.
            TFlagScope copying(FFontCopying);
            FFont->Assign(d);
        }
    }
    return FFont.get();
}

void TGridColumnSpecCellLx::SetFont(TFont* v) { FFont->Assign(v); }

// Text and colour are taken as the source shows them, so a value the source merely inherits
// becomes a setting here if it differs from the stored one. The font is copied just when the
// source has one of its own.
void TGridColumnSpecCellLx::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TGridColumnSpecCellLx*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    SetText(src->Text());
    SetColor(src->Color());
    if (src->FontAssigned()) SetFont(src->Font());
}

// Each property is written only if its assigned flag is set, so a cell that follows the special
// row stores nothing. Reading goes through the setters, and for the font through OnChange, which
// raise the flags again.
void TGridColumnSpecCellLx::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    Filer->DefineProperty(
        QStringLiteral("Text"), [this](TReader* R) { SetText(R->ReadString()); },
        [this](TWriter* W) { W->WriteString(FText); }, FTextAssigned);
    Filer->DefineProperty(
        QStringLiteral("Color"),
        [this](TReader* R) { SetColor(TColor(static_cast<std::int32_t>(R->ReadInteger()))); },
        [this](TWriter* W) { W->WriteInteger(FColor); }, FColorAssigned);
    Filer->DefineProperty(
        QStringLiteral("Font"), [this](TReader* R) { ReadFontValueLx(R, FFont.get()); },
        [this](TWriter* W) { WriteFontValueLx(W, FFont.get()); }, FFontAssigned);
}

// ---------------------------------------------------------------- column

TDBLookupGridColumnLx::TDBLookupGridColumnLx(TCollection* Collection)
    : TColumnLx(Collection), FSpecCell(std::make_unique<TGridColumnSpecCellLx>(this)) {}

TDBLookupGridColumnLx::~TDBLookupGridColumnLx() = default;

// The nested cell is streamed as an object of its own, and left out while nothing in it was set.
void TDBLookupGridColumnLx::DefineProperties(TFiler* Filer) {
    TColumnLx::DefineProperties(Filer);
    Filer->DefineProperty(
        QStringLiteral("SpecCell"), [this](TReader* R) { R->ReadObject(FSpecCell.get()); },
        [this](TWriter* W) { W->WriteObject(FSpecCell.get()); }, FSpecCell->AnyAssigned());
}

// Moves the column and keeps three things in step with it: the special row's texts, which are
// stored by position, the order of names in the list field text, and the index of the current list
// field. An inactive list, an unchanged index or a running layout takes the plain move.
void TDBLookupGridColumnLx::SetIndex(int Value) {
    auto* g = dynamic_cast<TDBLookupGridLx*>(Grid());
    const int old = Index();
    // The grid putting its default columns in the order of the list fields
    // moves them as they are.
    if (!g || Value == old || !g->ListLink()->Active() || g->LayingOut()) {
        TColumnLx::SetIndex(Value);
        return;
    }
    // The special row's texts go with their columns.
    TDBGridColumnsLx* cols = g->Columns();
    std::vector<String> texts;
    for (int i = 0; i < cols->Count(); ++i) texts.push_back(g->SpecRow()->GetCellText(i));
    if (old >= 0 && old < int(texts.size())) {
        const String moved = texts[std::size_t(old)];
        texts.erase(texts.begin() + old);
        // The target is limited after the moved text was taken out, so the end position stays
        // valid. With texts A;B;C, moving 0 to 2 leaves B;C, inserts at 2 and gives B;C;A.
        const int to = std::clamp(Value, 0, int(texts.size()));
        texts.insert(texts.begin() + to, moved);
        String joined;
        for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? QStringLiteral(";") : String()) + texts[i];
        g->SpecRow()->SetCellsText(joined);
    }
    if (!IsDefaultColumn()) {
        TColumnLx::SetIndex(Value);
        return;
    }
    // A default column shows a list field: moving it reorders the list.
    int index = g->ListFieldIndex();
    // The index must go on naming the same field after the move. With index 2, moving column 0 to
    // 2 lowers it to 1; with index 1, moving column 3 to 1 raises it to 2.
    if (index == old) {
        index = Value;
    } else {
        if (old < index) --index;
        if (index >= Value) ++index;
    }
    // FStored is raised just for the move, so that reordering default columns does not turn them
    // into customized ones, and updates stay locked until the new names are gathered. Both are
    // undone on the error path too, or the grid would stay locked.
    g->LockUpdates();
    FStored = true;
    String names;
    try {
        TColumnLx::SetIndex(Value);
        for (int i = 0; i < cols->Count(); ++i)
            names += (i ? QStringLiteral(";") : String()) + cols->GetColumn(i)->FieldName();
    } catch (...) {
        FStored = false;
        g->UnlockUpdates();
        throw;
    }
    FStored = false;
    g->UnlockUpdates();
    // The index goes first: SetListField resolves the fields anew and picks the current one by the
    // index already stored.
    g->SetListFieldIndex(index);
    g->SetListField(names);
}

// Customized columns are sized by the base alone. For a default column the FStored flag is raised
// around the call and lowered again even if the call throws.
void TDBLookupGridColumnLx::ApplyWidth(int v) {
    if (!IsDefaultColumn()) {
        TColumnLx::ApplyWidth(v);
        return;
    }
    // Sizing a default column does not make the columns the user's own.
    FStored = true;
    try {
        TColumnLx::ApplyWidth(v);
    } catch (...) {
        FStored = false;
        throw;
    }
    FStored = false;
}

// ---------------------------------------------------------------- lookup grid: creation

TDBLookupGridLx::TDBLookupGridLx(TComponent* AOwner)
    : TCustomDBGridLx(AOwner),
      FDataLink(std::make_unique<TLookupGridDataLinkLx>(this)),
      FLookupSource(std::make_unique<TDataSource>(nullptr)),
      FSpecRow(std::make_unique<TSpecRowLx>(this)) {
    // The base grid's columns are exchanged for a collection that creates lookup columns, because
    // the special cells live in those. NewColumns uses the same factory.
    ReplaceColumnsLx(new TDBGridColumnsLx(this, [](TCollection* c) -> TCollectionItem* {
        return new TDBLookupGridColumnLx(c);
    }));
    // A change of the special row, for instance showing it, alters the grid's height as well as
    // its look, so a relayout and a new height follow the repaint. During loading none of this
    // runs.
    FSpecRow->OnChanged = [this](TObject*) {
        InvalidateUnlessLoading();
        if (!ComponentState().Contains(csLoading)) {
            RequestRelayout();
            ApplyRowCount();
        }
    };
    // This set replaces the base grid's options as a whole: column lines and row selection are on,
    // titles stay off until SetShowTitles or another option change.
    SetOptions(TDBGridOptions{dgColLines, dgRowSelect});
    SetOptionsLx(OptionsLx() + TDBGridLxOptions{dghTraceColSizing});
    SetScrollBars(ssBoth);
    SetFlat(true);
    SetDrawMemoText(true);
    SetTabStop(false);
    SetVTitleMargin(5);
}

// FDestroying goes up first, since detaching the sources below can call back into methods that
// test it. The list is detached while FLookupSource still exists, because in lookup mode the base
// link points at that member.
TDBLookupGridLx::~TDBLookupGridLx() {
    FDestroying = true;
    FDataLink->FDBLookupGrid = nullptr;
    FDataLink->SetDataSource(nullptr);
    FSpecRow->OnChanged = nullptr;
    // The qualified call reaches the base's list link. SetListSource would raise an error here in
    // lookup mode.
    TCustomDBGridLx::SetDataSource(nullptr);
}

void TDBLookupGridLx::InvalidateUnlessLoading() {
    if (!ComponentState().Contains(csLoading)) Invalidate();
}

// ---------------------------------------------------------------- properties

TDataSource* TDBLookupGridLx::DataSource() const { return FDataLink->DataSource(); }

void TDBLookupGridLx::SetDataSource(TDataSource* v) {
    // A source fixed from outside is not replaced by the value read while the component loads.
    if (!(FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading))) FDataLink->SetDataSource(v);
    // Asks to be told when the source is freed; Notification then sets the master source to
    // nullptr.
    if (v) v->FreeNotification(this);
}

void TDBLookupGridLx::SetDataField(const String& v) {
    if (v == FDataFieldName) return;
    FDataFieldName = v;
    RebuildMasterFields();
}

// In lookup mode the list comes from the internal FLookupSource, so no source is reported.
TDataSource* TDBLookupGridLx::ListSource() const {
    return FLookupMode ? nullptr : TCustomDBGridLx::DataSource();
}

// Raises an error in lookup mode or with a fixed data source, since the list is then not the
// caller's to choose.
void TDBLookupGridLx::SetListSource(TDataSource* v) {
    CheckNotLookupMode();
    TCustomDBGridLx::SetDataSource(v);
}

// In lookup mode FKeyFieldName holds the keys taken from the lookup field, not a setting, hence
// the empty answer.
String TDBLookupGridLx::KeyField() const { return FLookupMode ? String() : FKeyFieldName; }

void TDBLookupGridLx::SetKeyField(const String& v) {
    // The check comes before the comparison, so in lookup mode even an unchanged name raises the
    // error.
    CheckNotLookupMode();
    if (v == FKeyFieldName) return;
    FKeyFieldName = v;
    RebuildListFields();
    FitColumnsAndHeight();
}

void TDBLookupGridLx::SetListField(const String& v) {
    if (v == FListFieldName) return;
    FListFieldName = v;
    RebuildListFields();
    FitColumnsAndHeight();
}

// Picks which list field is searched by typing and gives the selected text. An index outside the
// list falls back to the first field: index 5 with three fields gives field 0. In lookup mode the
// number is stored without effect, as the result field stands first there.
void TDBLookupGridLx::SetListFieldIndex(int v) {
    if (v == FListFieldIndex) return;
    FListFieldIndex = v;
    if (FListActive && !FListFields.empty() && !FLookupMode) {
        FListField = v >= 0 && v < int(FListFields.size()) ? FListFields[std::size_t(v)] : FListFields.front();
        KeyValueChanged();
    }
}

// An unassigned value is turned into Null, so "no key" has one form. An equal key returns early,
// which spares the search in the list and ends the round trip when a written master field reports
// the same key back.
void TDBLookupGridLx::SetKeyValue(const Variant& v) {
    const Variant value = v.IsEmpty() ? Variant::Null() : v;
    if (SameKey(value, FKeyValue)) return;
    FKeyValue = value;
    KeyValueChanged();
}

void TDBLookupGridLx::SetSpecRow(TSpecRowLx* v) { FSpecRow->Assign(v); }

// Guards the setters that define the list. It raises an error and does not return when a lookup
// field already supplies the list or the master source is fixed.
void TDBLookupGridLx::CheckNotLookupMode() {
    if (FLookupMode) DatabaseError(QStringLiteral("Property already defined by lookup field"), this);
    if (FDataLink->DataSourceFixed()) DatabaseError(QStringLiteral("Operation not allowed in a DBCtrlGrid"), this);
}

void TDBLookupGridLx::CheckNotCircular() {
    TDataSource* master = FDataLink->DataSource();
    TDataSet* list = ListLink()->DataSet();
    if (!master || !list) return;
    // The list must not follow the master: neither be its data set nor hang,
    // through its chain of master sources, on the master source. A chain
    // that comes round to itself ends the walk.
    std::vector<TDataSet*> seen;
    for (TDataSet* ds = list; ds && std::find(seen.begin(), seen.end(), ds) == seen.end();) {
        seen.push_back(ds);
        if (ds == master->DataSet()) DatabaseError(QStringLiteral("Circular datalinks are not allowed"), this);
        // Just a memory table reveals a master source here. For another kind of data set the walk
        // ends after comparing that set with the master's own.
        auto* detail = dynamic_cast<TMemDataSet*>(ds);
        TDataSource* up = detail ? detail->MasterSource() : nullptr;
        if (!up) break;
        if (up == master) DatabaseError(QStringLiteral("Circular datalinks are not allowed"), this);
        ds = up->DataSet();
    }
}

// ---------------------------------------------------------------- master fields

void TDBLookupGridLx::RebuildMasterFields() {
    // Resolves the master side again after a change of source, field name or layout. The old
    // fields are dropped first, so an error raised below leaves none of them behind. The order
    // then matters: fields, lookup mode, which reads FDataFields, and finally the key value.
    if (FDestroying) return;
    FMasterFieldNames.clear();
    FDataFields.clear();
    FMasterFields.clear();
    if (FDataLink->Active() && !FDataFieldName.isEmpty()) {
        CheckNotCircular();
        TDataSet* ds = FDataLink->DataSet();
        FDataFields = ds->GetFieldList(FDataFieldName);
        // A single lookup field is not written itself: its key fields are. If a field CityName
        // looks up by CityId, a choice in the list goes into CityId and the shown name follows
        // from it.
        if (FDataFields.size() == 1 && FDataFields.front()->FieldKind() == fkLookup)
            FMasterFields = ds->GetFieldList(FDataFields.front()->KeyFields());
        else
            FMasterFields = FDataFields;
        for (std::size_t i = 0; i < FMasterFields.size(); ++i)
            FMasterFieldNames += (i ? QStringLiteral(";") : String()) + FMasterFields[i]->FieldName();
    }
    // Runs without an active master as well: the field list is empty then, so a grid that was in
    // lookup mode leaves it and lets go of the list.
    SetLookupMode(FDataFields.size() == 1 && FDataFields.front()->FieldKind() == fkLookup);
    DataRecordChanged(nullptr);
}

// Switches the list between the caller's source and the one a lookup field defines. An unchanged
// mode returns at once.
void TDBLookupGridLx::SetLookupMode(bool On) {
    if (On == FLookupMode) return;
    if (On) {
        TField* f = FDataFields.front();
        FMasterFields = f->DataSet()->GetFieldList(f->KeyFields());
        FLookupSource->SetDataSet(f->LookupDataSet());
        FKeyFieldName = f->LookupKeyFields();
        // The key field name and the flag are in place before the source is attached, because
        // attaching an active list resolves its fields at once, and ResolveListFields reads both.
        FLookupMode = true;
        TCustomDBGridLx::SetDataSource(FLookupSource.get());
    } else {
        // Leaving runs the other way round: the flag drops and the list is detached before the key
        // name is cleared and the internal source loses its data set.
        FLookupMode = false;
        TCustomDBGridLx::SetDataSource(nullptr);
        FKeyFieldName.clear();
        FLookupSource->SetDataSet(nullptr);
        FMasterFields = FDataFields;
    }
}

// Takes the master record's key as the grid's key. Changes of fields that are not part of the key
// are ignored; without master fields or an active master the key becomes Null. With several master
// fields the value is an array in the order of FMasterFieldNames, the form RecordKeyEquals
// expects.
void TDBLookupGridLx::DataRecordChanged(TField* Field) {
    if (FDestroying) return;
    if (Field && std::find(FMasterFields.begin(), FMasterFields.end(), Field) == FMasterFields.end()) return;
    if (FMasterFields.empty() || !FDataLink->Active())
        SetKeyValue(Variant::Null());
    else
        SetKeyValue(FDataLink->DataSet()->FieldValues(FMasterFieldNames));
}

// ---------------------------------------------------------------- list fields

void TDBLookupGridLx::ResolveListFields() {
    // Fills the shown fields, the key fields and the current field, and sets FListActive last, so
    // an error on the way leaves the list inactive. An inactive link or an empty key name is no
    // error and simply leaves everything empty. Call it through ResolveListFieldsChecked, which
    // clears the old state first.
    TGridDataLinkLx* link = ListLink();
    if (!link->Active() || FKeyFieldName.isEmpty()) return;
    CheckNotCircular();
    TDataSet* ds = link->DataSet();
    // The shown fields first: a list whose key is missing still shows them.
    for (const String& name : SplitNames(FListFieldName)) {
        TField* f = ds->FindField(name);
        if (!f) DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {FListFieldName}, this);
        FListFields.push_back(f);
    }
    if (FLookupMode) {
        // The lookup field's result leads the list and appears once: with "Code;Name" and the
        // result field Name the order becomes Name, Code.
        TField* result = ds->FindField(FDataFields.front()->LookupResultField());
        if (result) {
            FListFields.erase(std::remove(FListFields.begin(), FListFields.end(), result), FListFields.end());
            FListFields.insert(FListFields.begin(), result);
        }
    }
    FKeyFields = ds->GetFieldList(FKeyFieldName);
    if (FLookupMode) {
        FListField = FListFields.empty() ? nullptr : FListFields.front();
    } else {
        // With no list fields named, the key fields themselves are shown.
        if (FListFields.empty()) FListFields = FKeyFields;
        FListField = FListFieldIndex >= 0 && FListFieldIndex < int(FListFields.size())
                         ? FListFields[std::size_t(FListFieldIndex)]
                         : FListFields.front();
    }
    FListActive = FListField != nullptr;
}

// On a database error the shown fields gathered so far stay, while the key fields and the active
// flag are reset: the list can still be seen but nothing can be chosen in it. With
// FQuietListErrors, which the drop-down list sets, the error ends here; otherwise the caller gets
// it.
void TDBLookupGridLx::ResolveListFieldsChecked() {
    FListActive = false;
    FListField = nullptr;
    FListFields.clear();
    FKeyFields.clear();
    try {
        ResolveListFields();
    } catch (const EDatabaseError&) {
        FListActive = false;
        FListField = nullptr;
        FKeyFields.clear();
        if (!FQuietListErrors) throw;
    }
}

// An active list is placed on its key. An inactive one loses the selected text and the highlighted
// row, and its scroll bar is brought up to date.
void TDBLookupGridLx::ShowListState() {
    if (FListActive) {
        KeyValueChanged();
        return;
    }
    FKeyRowVisible = false;
    FSelectedItem.clear();
    UpdateListPosition();
}

void TDBLookupGridLx::RebuildListFields() {
    if (FDestroying) return;
    try {
        ResolveListFieldsChecked();
    } catch (...) {
        // The fields were already reset, so position and scroll bar are adjusted to the inactive
        // list before the error goes on.
        UpdateListPosition();
        throw;
    }
    ShowListState();
    RequestRelayout();
}

void TDBLookupGridLx::MapDataLinkFields() {
    // Customized columns map their own fields. Default columns map exactly the list fields, in
    // their order, so column i shows list field i; SetIndex relies on that when it rebuilds the
    // names.
    if (Columns()->State() == csCustomized) {
        TCustomDBGridLx::MapDataLinkFields();
        return;
    }
    ListLink()->SetSparseMap(false);
    for (TField* f : FListFields) ListLink()->AddMapping(f->FieldName());
}

void TDBLookupGridLx::CollectDataSetFields(std::vector<TField*>& List) {
    // Default columns are thus made for the list fields alone instead of every field of the data
    // set.
    List.insert(List.end(), FListFields.begin(), FListFields.end());
}

TDBGridColumnsLx* TDBLookupGridLx::NewColumns() {
    return new TDBGridColumnsLx(this, [](TCollection* c) -> TCollectionItem* { return new TDBLookupGridColumnLx(c); });
}

// ---------------------------------------------------------------- key and position

Variant TDBLookupGridLx::CurrentListKey() {
    // Null stands for "no key here": no active data set, no key fields or an empty list.
    // SelectCurrentListRecord then leaves the choice alone.
    TDataSet* ds = ListLink()->DataSet();
    if (!ds || !ds->Active() || FKeyFields.empty() || ds->IsEmpty()) return Variant::Null();
    return ds->FieldValues(FKeyFieldName);
}

// Compares the key fields of the list's current record with Value. Several key fields need an
// array, matched element by element from its low bound: fields (Country, City) match [7, 12] when
// they hold 7 and 12. A plain value or too short an array does not match, and a Null key matches
// no record.
bool TDBLookupGridLx::RecordKeyEquals(const Variant& Value) {
    if (Value.IsNullOrEmpty() || FKeyFields.empty()) return false;
    if (FKeyFields.size() == 1) return SameKey(FKeyFields.front()->Value(), Value);
    if (!Value.IsArray()) return false;
    const int lo = Value.ArrayLowBound();
    for (std::size_t i = 0; i < FKeyFields.size(); ++i) {
        if (lo + int(i) > Value.ArrayHighBound()) return false;
        if (!SameKey(FKeyFields[i]->Value(), Value[lo + int(i)])) return false;
    }
    return true;
}

// Moves the list to the record that holds the key and tells whether there is one. An empty key, an
// inactive list or a value unfit for the key fields gives false without a search.
bool TDBLookupGridLx::LocateKey() {
    TDataSet* ds = ListLink()->DataSet();
    if (FKeyValue.IsNullOrEmpty() || !ds || !ds->Active() || FKeyFields.empty()) return false;
    if (!CanLocateKeyValue(FKeyFields, FKeyValue)) return false;
    // Moving the list sends notifications while the search runs, so the key is kept aside and put
    // back: looking for a key must not change it.
    const Variant saved = FKeyValue;
    bool found = false;
    try {
        found = ds->Locate(FKeyFieldName, FKeyValue, TLocateOptions{});
    } catch (const Exception&) {
        // A key of another kind than the list's keys is not in the list.
        found = false;
    }
    FKeyValue = saved;
    // Among all the records of a memory table the found one is brought to
    // the middle of the rows, with the records around it in sight.
    if (found && MemTableList() && HandleAllocated()) {
        const int current = MemTableCurrentRecord();
        // Example: record 50 (from 0), one row above the data and 10 rows in sight give 50 + 1 - 5
        // = 46 as the top row, so the record is shown as the sixth data row.
        if (current >= 0) SafeMoveTop(current + TopDataOffset() - VisibleDataRowsCount() / 2, false);
    }
    return found;
}

// The one place that brings the grid in line with FKeyValue: first the special row's selection,
// then the list's position, then the highlighted row and the selected text. While FLockPosition is
// held the list is not moved, because the caller has already put it where it should stand.
void TDBLookupGridLx::KeyValueChanged() {
    FKeyRowVisible = false;
    TDataSet* ds = ListLink()->DataSet();
    if (FSpecRow->Visible()) {
        FSpecRow->SetSelected(SameKey(FKeyValue, FSpecRow->Value()));
        // If the key is not the special row's value, the list decides: a key found there leaves
        // the special row unselected, a key found nowhere selects it, provided the row is set up
        // to stand for unknown keys.
        if (!FSpecRow->Selected() && !FLockPosition && FSpecRow->ShowIfNotInKeyList()) {
            if (LocateKey())
                UpdateListPosition();
            else
                FSpecRow->SetSelected(true);
        }
    } else {
        FSpecRow->SetSelected(false);
    }
    if (FListActive && !FLockPosition) {
        // A key that neither the list nor the special row holds sends an active list to its first
        // record.
        if (LocateKey() || FSpecRow->Selected())
            UpdateListPosition();
        else if (ds && ds->Active())
            ds->First();
    }
    // Checked again on the record itself, since after a failed search, or under the lock, the list
    // may stand on a record with another key.
    FKeyRowVisible = FListActive && !FSpecRow->Selected() && RecordKeyEquals(FKeyValue);
    // The text of the current list record: the key's when a record holds
    // it, else the record the list stands on.
    if (!FListField) {
        FSelectedItem.clear();
    } else if (FSpecRow->Visible() && FSpecRow->Selected()) {
        FSelectedItem = FSpecRow->GetCellText(FListFieldIndex);
    } else {
        const TFieldType t = FListField->DataType();
        // The display text of a memo field is usually a mere placeholder, so its content is taken
        // when the grid draws memo texts.
        const bool memo = t == ftMemo || t == ftWideMemo || t == ftOraClob;
        FSelectedItem = memo && DrawMemoText() ? FListField->AsString() : FListField->DisplayText();
    }
    Invalidate();
}

bool TDBLookupGridLx::MemTableList() { return ScrollsMemTableRows(); }

// The current record's place, counted from 0: among all records for a memory table, whose rows
// scroll by themselves, otherwise among the rows buffered by the link. MouseSelect subtracts it
// from the clicked row to get the distance to move.
int TDBLookupGridLx::CurrentListIndex() {
    TDataSet* ds = ListLink()->DataSet();
    if (MemTableList() && ds) return ds->RecNo() - 1;
    return ListLink()->ActiveRecord();
}

// FRecordIndex and FRecordCount have the same two meanings: whole table or buffered rows. The
// scroll and wheel arithmetic that uses them runs just for lists that are not memory tables, so
// there they mean buffered rows. The scroll bar is touched only once the window exists.
void TDBLookupGridLx::UpdateListPosition() {
    TDataSet* ds = ListLink()->DataSet();
    if (FListActive && MemTableList() && ds) {
        FRecordIndex = ds->RecNo() - 1;
        FRecordCount = ds->RecordCount();
    } else if (FListActive) {
        FRecordIndex = ListLink()->ActiveRecord();
        FRecordCount = ListLink()->RecordCount();
    } else {
        FRecordIndex = 0;
        FRecordCount = 0;
    }
    if (HandleAllocated()) {
        UpdateVertScrollBarInfo();
        HideNeedlessVertScrollBar();
        Invalidate();
    }
}

void TDBLookupGridLx::HideNeedlessVertScrollBar() {
    TDataSet* ds = ListLink()->DataSet();
    // Every record is in sight: a list that cannot scroll shows no bar.
    const bool fits = ds && ds->Active() && ds->IsSequenced() && ds->RecordCount() <= VisibleDataRowsCount();
    const TScrollBarVisibleModeLx mode = fits ? sbNeverShowLx : sbAutoShowLx;
    if (VertScrollBar()->VisibleMode() != mode) VertScrollBar()->SetVisibleMode(mode);
}

// A grid without a master source is free to choose. With one, the master fields must be resolved
// and each of them modifiable, so one read-only key field blocks the whole choice.
bool TDBLookupGridLx::CanChangeKeyValue() {
    if (!FListActive || FDataLink->ReadOnly()) return false;
    if (!FDataLink->DataSource()) return true;
    if (FMasterFields.empty()) return false;
    for (TField* f : FMasterFields)
        if (!f->CanModify()) return false;
    return true;
}

// Makes Value the user's choice. Without master fields it becomes the key directly; otherwise it
// is written into the master record, and the key comes back through the link's record change. If
// the master refuses to enter edit mode the key stays as it is. OnClick is called in each of these
// cases.
void TDBLookupGridLx::SelectKeyValue(const Variant& Value) {
    if (FMasterFields.empty()) {
        SetKeyValue(Value);
    } else if (FDataLink->Edit()) {
        FDataLink->DataSet()->SetFieldValues(FMasterFieldNames, Value);
    }
    SyncCurrentRowWithDataSet();
    Invalidate();
    if (OnClick) OnClick(this);
}

// The lock keeps the list where it stands while the key follows it; without it the key change
// would search for the record the list is already on.
void TDBLookupGridLx::SelectCurrentListRecord() {
    TFlagScope lock(FLockPosition);
    const Variant key = CurrentListKey();
    if (key.IsNull()) return;
    if (!SameKey(key, FKeyValue) || (FSpecRow->Visible() && FSpecRow->Selected()))
        SelectKeyValue(key);
}

// Takes the special row's value as the key without moving the list. The row is marked selected
// afterwards in its own right, because an equal key skips SelectKeyValue and nothing else would
// mark it.
void TDBLookupGridLx::SelectSpecRow() {
    {
        TFlagScope lock(FLockPosition);
        if (!SameKey(FSpecRow->Value(), FKeyValue)) SelectKeyValue(FSpecRow->Value());
    }
    FSpecRow->SetSelected(true);
    FKeyRowVisible = false;
    if (FListField) FSelectedItem = FSpecRow->GetCellText(FListFieldIndex);
    Invalidate();
}

// ---------------------------------------------------------------- geometry

// The base grid lays a line under every row (the fixed rows' lines are
// always on), drawn or not: a row takes its height and that line.
int TDBLookupGridLx::CalcRowPitch() { return StdDefaultRowHeight() + GridLineWidth(); }

int TDBLookupGridLx::CalcSpecRowHeight() { return CalcRowPitch(); }

// The frame and a horizontal bar are known only once the window exists; before that they count as
// 0, and CreateWnd works the height out again.
int TDBLookupGridLx::BorderHeight() { return HandleAllocated() ? Height() - ClientHeight() : 0; }

int TDBLookupGridLx::LookupTitleHeight() {
    if (!Options().Contains(dgTitles)) return 0;
    return TitleRowHeight() + GridLineWidth();
}

// Derives the height from the row count. With a pitch of 18, a title of 20, a border of 2 and 7
// rows it is 20 + 126 + 2 = 148, and 166 with the special row. Setting it just on a difference
// ends the loop through SetBounds and WMSize, which call back here.
void TDBLookupGridLx::ApplyRowCount() {
    if (FInternalHeightSetting || ComponentState().Contains(csLoading)) return;
    FSpecRowHeight = FSpecRow->Visible() ? CalcSpecRowHeight() : 0;
    const int h = LookupTitleHeight() + FRowCount * CalcRowPitch() + BorderHeight() + FSpecRowHeight;
    if (h != Height()) SetHeight(h);
}

void TDBLookupGridLx::SetRowCount(int v) {
    // The count is kept from 1 to 100, the same limits SetBounds uses.
    FRowCount = std::clamp(v, 1, 100);
    ApplyRowCount();
}

// The reverse of ApplyRowCount: a wanted height is rounded down to whole rows. With a pitch of 18
// and 22 fixed pixels, 150 gives 128 / 18 = 7 rows and a height of 148; a height of 10 still gives
// one row, that is 40. While loading, the bounds pass through unchanged.
void TDBLookupGridLx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!FInternalHeightSetting && !ComponentState().Contains(csLoading) &&
        !ComponentState().Contains(csDestroying)) {
        FSpecRowHeight = FSpecRow->Visible() ? CalcSpecRowHeight() : 0;
        const int fixed = BorderHeight() + LookupTitleHeight() + FSpecRowHeight;
        const int pitch = std::max(1, CalcRowPitch());
        FRowCount = std::clamp((AHeight - fixed) / pitch, 1, 100);
        AHeight = fixed + pitch * FRowCount;
    }
    TCustomDBGridLx::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TDBLookupGridLx::InternalLayout() {
    {
        // Lets the columns' SetIndex see that the move comes from the layout and not from the
        // user.
        TFlagScope laying(FLayingOut);
        TCustomDBGridLx::InternalLayout();
    }
    // Titles and the special row may have changed height with the layout.
    ApplyRowCount();
    if (HandleAllocated()) HideNeedlessVertScrollBar();
}

void TDBLookupGridLx::CreateWnd() {
    TCustomDBGridLx::CreateWnd();
    // From here on the real border height is known, so the height is worked out once more.
    ApplyRowCount();
}

void TDBLookupGridLx::SetShowTitles(bool v) {
    TDBGridOptions o = Options();
    if (v)
        o.Include(dgTitles);
    else
        o.Exclude(dgTitles);
    SetOptions(o);
    ApplyRowCount();
}

void TDBLookupGridLx::SetUseMultiTitle(bool v) {
    TCustomDBGridLx::SetUseMultiTitle(v);
    ApplyRowCount();
}

void TDBLookupGridLx::SetAutoFitColWidths(bool v) {
    if (v == FLGAutoFitColWidths) return;
    FLGAutoFitColWidths = v;
    // Columns fitted to the width leave nothing to scroll sideways, so the horizontal bar is
    // switched off with them.
    HorzScrollBar()->SetVisibleMode(v ? sbNeverShowLx : sbAutoShowLx);
    TCustomDBGridLx::SetAutoFitColWidths(v);
    ApplyRowCount();
    UpdateVertScrollBarInfo();
    FitColumnsAndHeight();
}

// The guard stops a second pass when fitting the widths leads back here; the relayout is needed
// just when the columns share the width. The height is renewed in either case.
void TDBLookupGridLx::FitColumnsAndHeight() {
    if (FInternalWidthSetting) return;
    {
        TFlagScope guard(FInternalWidthSetting);
        if (FLGAutoFitColWidths) RequestRelayout();
    }
    ApplyRowCount();
}

void TDBLookupGridLx::SetLookupOptions(TDBLookupGridLxOptions v) {
    if (v == FLookupOptions) return;
    FLookupOptions = v;
    TDBGridOptions o = Options();
    // Copies the state of one lookup option to its counterpart in the grid. Both directions are
    // needed: an option taken out of the set must be switched off as well. Grid options without a
    // counterpart keep their state.
    auto follow = [&](TDBLookupGridLxOption lo, TDBGridOption go) {
        if (v.Contains(lo))
            o.Include(go);
        else
            o.Exclude(go);
    };
    follow(dlgColumnResizeLx, dgColumnResize);
    follow(dlgColLinesLx, dgColLines);
    follow(dlgRowLinesLx, dgRowLines);
    SetOptions(o);
    TDBGridLxOptions ox = OptionsLx();
    if (v.Contains(dlgAutoSortMarkingLx))
        ox.Include(dghAutoSortMarking);
    else
        ox.Exclude(dghAutoSortMarking);
    if (v.Contains(dlgMultiSortMarkingLx))
        ox.Include(dghMultiSortMarking);
    else
        ox.Exclude(dghMultiSortMarking);
    SetOptionsLx(ox);
    ApplyRowCount();
}

// The width of all visible columns with their lines: 100 and 50 with lines of 1 give 152. When
// columns are fitted, their initial widths count, since the current ones are already stretched or
// squeezed to the window.
int TDBLookupGridLx::GetColumnsWidthToFit() {
    const int line = Options().Contains(dgColLines) ? GridLineWidth() : 0;
    int w = 0;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TColumnLx* c = Columns()->GetColumn(i);
        if (!c->Visible()) continue;
        w += (FLGAutoFitColWidths && c->FInitWidth > 0 ? c->FInitWidth : c->Width()) + line;
    }
    return w;
}

// The area of the special row and the list rows, without titles. The right edge is that of the
// last column; if that column has no place on screen, the client width is used.
TRect TDBLookupGridLx::DataRect() {
    const int top = LookupTitleHeight();
    const int bottom = std::min(ClientHeight(), top + FSpecRowHeight + FRowCount * CalcRowPitch());
    int right = 0;
    const int last = TCustomGridLx::ColCount() - 1;
    if (last >= IndicatorOffset()) right = CellBoundsRect(last, TCustomGridLx::TopRow()).Right;
    if (right <= 0) right = ClientWidth();
    return TRect(0, top, std::min(right, ClientWidth()), bottom);
}

void TDBLookupGridLx::ColWidthsUpdated() {
    TCustomDBGridLx::ColWidthsUpdated();
    ApplyRowCount();
    // When the user drags a column border in a fitted grid, the widths of the moment become the
    // initial ones and the window takes their sum. The guard is needed because the new client
    // width can resize the columns and lead back here.
    if (FLGAutoFitColWidths && DBGridLxState() == dgsColSizing && !FInternalWidthSetting) {
        TFlagScope guard(FInternalWidthSetting);
        for (int i = 0; i < Columns()->Count(); ++i) Columns()->GetColumn(i)->FInitWidth = Columns()->GetColumn(i)->Width();
        SetClientWidth(GetColumnsWidthToFit());
    }
}

void TDBLookupGridLx::WMSize(TWMSize& Message) {
    TCustomDBGridLx::WMSize(Message);
    // A scroll bar that came or went changed the room the rows have.
    ApplyRowCount();
}

// ---------------------------------------------------------------- vertical scroll bar

// The bar scrolls the list, not the choice: the list's current record moves
// just past the shown rows (or onto the wanted one), so the shown rows
// follow, and the key stays.
void TDBLookupGridLx::WMVScroll(TWMScroll& Message) {
    FSearchText.clear();
    TDataSet* ds = ListLink()->DataSet();
    if (!FListActive || !ds || !ds->Active()) return;
    // A memory table's rows scroll as the data grid's do.
    if (MemTableList()) {
        TCustomDBGridLx::WMVScroll(Message);
        return;
    }
    {
        // FRecordIndex is the current row and FRecordCount the rows shown. With row 3 of 10, a
        // line up moves by -4, one above the first row, and a line down by 7, one past the last. A
        // page up moves by -12, so the first shown row becomes the last; a page down moves by 15,
        // so the last becomes the first.
        TFlagScope lock(FLockPosition);
        switch (Message.ScrollCode()) {
            case SB_LINEUP: ds->MoveBy(-(FRecordIndex + 1)); break;
            case SB_LINEDOWN: ds->MoveBy(FRecordCount - FRecordIndex); break;
            case SB_PAGEUP: ds->MoveBy(1 - FRecordCount - FRecordIndex); break;
            case SB_PAGEDOWN: ds->MoveBy(2 * FRecordCount - 2 - FRecordIndex); break;
            case SB_TOP: ds->First(); break;
            case SB_BOTTOM: ds->Last(); break;
            case SB_THUMBPOSITION:
                // The five places of a list that cannot count its records;
                // a counted list stands where the tracked thumb put it.
                if (ds->IsSequenced()) break;
                // The positions match the range 0 to 4 that CalcVertScrollInfo sets for such
                // lists: the ends jump, 1 and 3 turn a page, and the middle stays.
                switch (Message.Pos()) {
                    case 0: ds->First(); break;
                    case 1: ds->MoveBy(1 - FRecordCount - FRecordIndex); break;
                    case 3: ds->MoveBy(2 * FRecordCount - 2 - FRecordIndex); break;
                    case 4: ds->Last(); break;
                    default: break;
                }
                break;
            case SB_THUMBTRACK:
                if (ds->IsSequenced()) {
                    // The record at the track position becomes the first shown.
                    TScrollInfo si;
                    si.fMask = SIF_TRACKPOS;
                    GetScrollInfo(SB_VERT, si);
                    // The track position counts from 0, record numbers from 1: position 40 goes to
                    // record 41. With 10 rows the list then moves down 9 and back 9, so records 41
                    // to 50 are buffered with 41 first. Going back by the distance really moved
                    // keeps this right near the end of the list.
                    ds->SetRecNo(std::clamp(si.nTrackPos + 1, 1, std::max(1, ds->RecordCount())));
                    const int below = ds->MoveBy(std::max(0, FRecordCount - 1));
                    ds->MoveBy(-below);
                }
                break;
            default: break;
        }
    }
    // The locked scrolling has not passed through KeyValueChanged, so whether the current record
    // holds the key is worked out here.
    FKeyRowVisible = FListActive && !(FSpecRow->Visible() && FSpecRow->Selected()) && RecordKeyEquals(FKeyValue);
    UpdateListPosition();
}

// Gives the bar a true range when records can be numbered, and a rough one of 0 to 4 otherwise. An
// inactive list gets a small empty range.
void TDBLookupGridLx::CalcVertScrollInfo(TScrollInfo& Info) {
    TDataSet* ds = ListLink()->DataSet();
    Info.nMin = 0;
    Info.nPage = 0;
    Info.nPos = 0;
    if (!FListActive || !ds || !ds->Active()) {
        Info.nMax = 2;
        return;
    }
    if (ds->IsSequenced()) {
        Info.nMax = std::max(0, ds->RecordCount() - 1);
        Info.nPage = static_cast<UINT>(std::max(0, VisibleDataRowsCount()));
        // The position is that of the first shown record: record 45 standing in row 4 gives 45 - 4
        // - 1 = 40, the number the thumb tracking turns back into record 41. In other states of
        // the data set the position stays 0.
        if (ds->State() == dsBrowse || ds->State() == dsEdit)
            Info.nPos = std::max(0, ds->RecNo() - ListLink()->ActiveRecord() - 1);
        return;
    }
    // Fewer records than buffer rows means the whole list is in sight, so nothing is left to
    // scroll.
    if (ListLink()->RecordCount() < ListLink()->BufferCount()) {
        Info.nMax = 0;
        return;
    }
    Info.nMax = 4;
    Info.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
}

// ---------------------------------------------------------------- the data grid's contract

int TDBLookupGridLx::STFilterRowCount() const {
    // The special row is laid out as one more filter row of the base grid. That reserves its space
    // under the titles, and DrawSTFilterCell paints it.
    return TCustomDBGridLx::STFilterRowCount() + (FSpecRow && FSpecRow->Visible() ? 1 : 0);
}

// With the special row shown, its cells are painted here in place of the filter cells. A lookup
// column supplies text, colour and font through its special cell, which falls back to the row's
// own; another kind of column uses the row's directly.
void TDBLookupGridLx::DrawSTFilterCell(TColumnLx* Column, const TRect& ARect, TGridDrawState State) {
    if (!FSpecRow->Visible()) {
        TCustomDBGridLx::DrawSTFilterCell(Column, ARect, State);
        return;
    }
    TCanvas* c = Canvas();
    auto* lc = dynamic_cast<TDBLookupGridColumnLx*>(Column);
    TGridColumnSpecCellLx* cell = lc ? lc->SpecCell() : nullptr;
    const String text = cell ? cell->Text() : FSpecRow->GetCellText(Column->Index());
    TColor back = cell ? cell->Color() : FSpecRow->Color();
    c->Font()->Assign(cell ? cell->Font() : FSpecRow->Font());
    const bool selected = FSpecRow->Selected();
    if (selected) {
        back = clHighlight;
        c->Font()->SetColor(clHighlightText);
    }
    c->Brush()->SetColor(back);
    c->FillRect(ARect);
    WriteCellText(c, ARect, false, 2, 2, text, Column->Alignment(), tlTop, false, false, 0, 0,
                  UseRightToLeftAlignment());
    const TColumnsLxList& vis = VisibleColumns();
    // The focus frame surrounds the whole row, so it is drawn once, together with the last visible
    // column, when the cells before it are already painted.
    if (selected && vis.Count() > 0 && vis[vis.Count() - 1] == Column) {
        const TRect d = DataRect();
        c->DrawFocusRect(TRect(d.Left, ARect.Top, ARect.Right, ARect.Bottom));
    }
}

// Highlights the row whose record holds the key, which after scrolling need not be the current
// one. The key fields are read as they stand, so the list must be on the record being painted. A
// selected special row takes the highlight away from the list.
bool TDBLookupGridLx::HighlightDataCellColor(int, int, const String&, TGridDrawState, TColor& AColor, TFont* AFont) {
    if (IsUpdateLocked() || !FListActive || FKeyValue.IsNullOrEmpty()) return false;
    if (FSpecRow->Visible() && FSpecRow->Selected()) return false;
    if (!RecordKeyEquals(FKeyValue)) return false;
    AColor = clHighlight;
    AFont->SetColor(clHighlightText);
    return true;
}

void TDBLookupGridLx::LinkActiveChanged(bool Value) {
    if (!FDestroying && !ComponentState().Contains(csDestroying)) {
        // The fields are resolved before the base reacts, since it builds and maps its default
        // columns from them. If that fails the base is still told of the change before the error
        // goes on, so its own state matches the link.
        try {
            ResolveListFieldsChecked();
        } catch (...) {
            TCustomDBGridLx::LinkActiveChanged(Value);
            throw;
        }
    }
    TCustomDBGridLx::LinkActiveChanged(Value);
    if (FDestroying || ComponentState().Contains(csDestroying)) return;
    ShowListState();
    FitColumnsAndHeight();
}

void TDBLookupGridLx::LinkDataSetChanged() {
    TCustomDBGridLx::LinkDataSetChanged();
    UpdateListPosition();
}

void TDBLookupGridLx::LinkDataSetScrolled(int Distance) {
    // Painting waits until the base has scrolled; the lock is released on the error path as well.
    // Scrolling leaves the key alone, but the current record may now be another one, so
    // FKeyRowVisible is worked out again.
    LockUpdates();
    try {
        TCustomDBGridLx::LinkDataSetScrolled(Distance);
    } catch (...) {
        UnlockUpdates();
        throw;
    }
    UnlockUpdates();
    FKeyRowVisible = FListActive && !(FSpecRow->Visible() && FSpecRow->Selected()) && RecordKeyEquals(FKeyValue);
    UpdateListPosition();
}

void TDBLookupGridLx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomDBGridLx::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

// ---------------------------------------------------------------- keys

int TDBLookupGridLx::KeyRecordIndex() {
    // Looks for the key in the buffered rows alone, by setting the link's active record to each
    // row and restoring it afterwards. The data set itself does not move. The result is -1 for an
    // empty key, an inactive list or a key outside the buffer.
    TDataLink* link = ListLink();
    if (!FListActive || FKeyValue.IsNullOrEmpty() || !link->Active()) return -1;
    const int saved = link->ActiveRecord();
    int found = -1;
    for (int i = 0; i < link->RecordCount() && found < 0; ++i) {
        link->SetActiveRecord(i);
        if (RecordKeyEquals(FKeyValue)) found = i;
    }
    link->SetActiveRecord(saved);
    return found;
}

// Carries out a movement key and then chooses the record reached. The special row acts as a row
// above the first record: moving down from it leads to the first record, and moving up from the
// first record leads to it.
void TDBLookupGridLx::MoveList(Word Key, int Distance) {
    TDataSet* ds = ListLink()->DataSet();
    if (!ds || !ds->Active()) return;
    const bool upwards = Key == VK_UP || Key == VK_PRIOR || Key == VK_LEFT || Key == VK_HOME;
    const bool downwards = Key == VK_DOWN || Key == VK_NEXT || Key == VK_RIGHT;
    const bool specialRow = FSpecRow->Visible();
    const bool specialRowSelected = specialRow && FSpecRow->Selected();
    // Up from the list's beginning, or from the special row: the special
    // row, with the list at its first record under it.
    if (upwards && specialRow && (ds->Bof() || specialRowSelected)) {
        SelectSpecRow();
        ds->First();
        return;
    }
    if ((downwards && specialRowSelected) || Key == VK_HOME) {
        ds->First();
    } else if (Key == VK_END) {
        ds->Last();
    } else {
        // The movement starts at the key's record; a key the buffered rows
        // do not hold is looked for again, and nothing moves.
        if (!MemTableList()) {
            const int at = KeyRecordIndex();
            if (at < 0) {
                KeyValueChanged();
                Distance = 0;
            } else {
                // Scrolling may have left the list away from the chosen row. With the key in row 5
                // and the current row 2 the list first moves by 3, and Distance then counts from
                // the key.
                ds->MoveBy(at - ListLink()->ActiveRecord());
            }
        }
        const int moved = Distance != 0 ? ds->MoveBy(Distance) : 0;
        // No movement upwards means the list already stood on its first record, so the special row
        // is next.
        if (moved == 0 && Distance < 0 && specialRow && !FSpecRow->Selected()) {
            SelectSpecRow();
            return;
        }
    }
    SelectCurrentListRecord();
}

void TDBLookupGridLx::KeyDown(Word& Key, TShiftState Shift) {
    // When the key may not change, the keys are left to the base grid, which handles them without
    // choosing anything.
    if (!CanChangeKeyValue()) {
        TCustomDBGridLx::KeyDown(Key, Shift);
        return;
    }
    const bool horzBar = HorzScrollBar()->IsScrollBarShowing();
    int distance = 0;
    bool moves = true;
    switch (Key) {
        case VK_PRIOR: distance = -std::max(1, VisibleDataRowsCount()); break;
        case VK_NEXT: distance = std::max(1, VisibleDataRowsCount()); break;
        case VK_HOME: case VK_END: break;
        case VK_UP: distance = -1; break;
        case VK_DOWN: distance = 1; break;
        // Left and right step through the records as long as no horizontal bar shows; with a bar
        // they go to the base grid.
        case VK_LEFT: distance = -1; moves = !horzBar; break;
        case VK_RIGHT: distance = 1; moves = !horzBar; break;
        default: moves = false; break;
    }
    if (!moves) {
        TCustomDBGridLx::KeyDown(Key, Shift);
        return;
    }
    // A movement key ends the typed search, so the next letter begins a new one. Setting Key to 0
    // below marks the key as handled.
    FSearchText.clear();
    MoveList(Key, distance);
    Key = 0;
}

// Searches the current list field for the text typed so far, matching beginnings without regard to
// case. It works on string fields held in the data set, plain data or internally calculated ones;
// a lookup or calculated field is not searched.
void TDBLookupGridLx::ProcessSearchKey(WideChar Key) {
    if (!FListField) return;
    const TFieldKind kind = FListField->FieldKind();
    const TFieldType type = FListField->DataType();
    if (!(kind == fkData || kind == fkInternalCalc) || !(type == ftString || type == ftWideString)) return;
    const ushort code = Key.unicode();
    if (code == VK_BACK || code == VK_ESCAPE) {
        FSearchText.clear();
        return;
    }
    if (code < 32 || !CanChangeKeyValue()) return;
    const std::uint64_t now = GetTickCount64();
    // A pause of more than two seconds starts a new word: "a" and then "b" within that time search
    // for "ab", later just for "b". The text is limited to 32 characters.
    if (now - GLastSearchTick > 2000) FSearchText.clear();
    GLastSearchTick = now;
    if (FSearchText.size() >= 32) return;
    const String text = FSearchText + QChar(Key);
    TDataSet* ds = ListLink()->DataSet();
    try {
        // Typed text with no match returns without being kept, so the last text that matched stays
        // and the next letter is added to it. On a match the list already stands on the record, so
        // the key is taken under the lock without a second search.
        if (ds->Locate(FListField->FieldName(), Variant(text), TLocateOptions{loCaseInsensitive, loPartialKey})) {
            TFlagScope lock(FLockPosition);
            SelectKeyValue(CurrentListKey());
        } else {
            return;
        }
    } catch (const Exception&) {
        // The list could not be searched; the typed text still counts.
    }
    FSearchText = text;
}

void TDBLookupGridLx::WMGetDlgCode(TMessage& Message) {
    TCustomDBGridLx::WMGetDlgCode(Message);
    // Asks a surrounding dialog to leave arrow keys and characters to the grid; otherwise the
    // dialog would use them to move between controls.
    Message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TDBLookupGridLx::WMSetFocus(TWMSetFocus& Message) {
    FSearchText.clear();
    FHasFocus = true;
    TCustomDBGridLx::WMSetFocus(Message);
    Invalidate();
}

void TDBLookupGridLx::WMSetCursor(TWMSetCursor& Message) {
    // The special row is no title row: no sizing cursor over its borders.
    constexpr int ClientArea = 1;
    if (Message.HitTest() == ClientArea && InSpecRow(FHitTest.Y)) {
        // A sizing cursor still set from a column border is taken back first, and the call then
        // goes past the grid classes to the plain control's handling.
        if (FSplitCursorOn) {
            FSplitCursorOn = false;
            SetCursor(FCursorBeforeSplit);
        }
        TCustomControl::WMSetCursor(Message);
        return;
    }
    TCustomDBGridLx::WMSetCursor(Message);
}

void TDBLookupGridLx::CMHintShow(TCMHintShow& Message) {
    // The grid's own hint first; the cells' hints may take its place.
    if (THintInfo* info = Message.HintInfo()) info->HintStr = Hint().section(QLatin1Char('|'), 0, 0);
    TCustomDBGridLx::CMHintShow(Message);
}

void TDBLookupGridLx::WMKillFocus(TWMKillFocus& Message) {
    FHasFocus = false;
    TCustomDBGridLx::WMKillFocus(Message);
    Invalidate();
}

// ---------------------------------------------------------------- mouse

bool TDBLookupGridLx::InSpecRow(int Y) {
    // The special row lies directly under the titles. FSpecRowHeight is kept up to date by
    // ApplyRowCount and SetBounds, and the first pixel below the row already belongs to the list.
    const int top = LookupTitleHeight();
    return FSpecRow->Visible() && Y >= top && Y < top + FSpecRowHeight;
}

bool TDBLookupGridLx::InListRows(int X, int Y) {
    // True over data cells alone: indicator, titles, special row and the empty space below the
    // last row do not count.
    const TGridCoord cell = MouseCoord(X, Y);
    return cell.X >= IndicatorOffset() && cell.Y >= TopDataOffset() && cell.Y < TCustomGridLx::RowCount();
}

// Chooses what lies under the pointer: the special row or a record. Titles and places without a
// cell choose nothing.
void TDBLookupGridLx::MouseSelect(int X, int Y) {
    if (InSpecRow(Y)) {
        SelectSpecRow();
        return;
    }
    if (Y < LookupTitleHeight() + FSpecRowHeight) return;
    // A pointer dragged below the window counts as being on its last pixel row, so the last row in
    // sight is chosen.
    Y = std::min(Y, ClientHeight() - 1);
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < IndicatorOffset() || cell.Y < TopDataOffset() || cell.Y >= TCustomGridLx::RowCount()) return;
    TDataSet* ds = ListLink()->DataSet();
    if (!ds || !ds->Active()) return;
    {
        TFlagScope lock(FLockPosition);
        // Clicked row minus data offset minus current place: row 7 with offset 2 and current row 3
        // moves the list by 2. The lock keeps the key out of this step; it is set from the record
        // reached.
        ds->MoveBy(cell.Y - TopDataOffset() - CurrentListIndex());
    }
    SelectCurrentListRecord();
}

// A press on the special row or a record begins a choice that follows the pointer until release.
// Presses elsewhere belong to the base grid. OnMouseDown is called here because the base is not
// asked in the first case.
void TDBLookupGridLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const bool specialRow = InSpecRow(Y);
    // A tree node's button opens or closes the node; it picks nothing.
    if (!specialRow && (!InListRows(X, Y) || ClickTreeNodeButton(X, Y, true))) {
        TCustomDBGridLx::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FSearchText.clear();
    // The drop-down list works without taking the focus. An ordinary grid must get it, and a focus
    // that was refused ends the press.
    if (!FPopup) {
        if (!Focused() && CanFocus()) SetFocus();
        if (!Focused()) return;
    }
    if (!CanChangeKeyValue()) return;
    // The first press of a double click has already made the choice, so the second just reports
    // it, and only over the current record's row.
    if (Shift.Contains(ssDouble)) {
        const TGridCoord cell = MouseCoord(X, Y);
        if (!specialRow && cell.Y - TopDataOffset() == CurrentListIndex() && OnDblClick) OnDblClick(this);
        return;
    }
    FMouseTracking = true;
    // With the mouse captured, moves and the release arrive even outside the window, which
    // scrolling by dragging needs.
    SetMouseCapture(true);
    MouseSelect(X, Y);
}

void TDBLookupGridLx::MouseMove(TShiftState Shift, int X, int Y) {
    if (!FMouseTracking) {
        TCustomDBGridLx::MouseMove(Shift, X, Y);
        return;
    }
    MouseSelect(X, Y);
    // Kept for the timer: AutoScrollWhileSelecting runs again without a mouse move and needs the
    // last height of the pointer.
    FMousePos = Y;
    AutoScrollWhileSelecting();
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TDBLookupGridLx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FMouseTracking) {
        TCustomDBGridLx::MouseUp(Button, Shift, X, Y);
        return;
    }
    FMouseTracking = false;
    StopGridTimer();
    SetMouseCapture(false);
    // A release above the list, over the titles or higher, leaves the choice as the last move made
    // it.
    if (Y >= LookupTitleHeight()) MouseSelect(X, Y);
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

// While a choice is dragged outside the window, each call moves the list by one record, chooses it
// and sets the timer for the next step. A pointer back inside, or an inactive list, stops the
// timer. Without a dragged choice the base grid's own scrolling runs.
void TDBLookupGridLx::AutoScrollWhileSelecting() {
    if (!FMouseTracking) {
        TCustomDBGridLx::AutoScrollWhileSelecting();
        return;
    }
    TDataSet* ds = ListLink()->DataSet();
    const int h = ClientHeight();
    if (!ds || !ds->Active() || (FMousePos >= 0 && FMousePos < h)) {
        StopGridTimer();
        return;
    }
    int distance = 0;
    {
        TFlagScope lock(FLockPosition);
        if (FMousePos < 0) {
            distance = -FMousePos;
            // Above the first record nothing moves any more, and the special row is chosen if it
            // is shown.
            if (ds->MoveBy(-1) == 0 && FSpecRow->Visible()) SelectSpecRow();
            else SelectCurrentListRecord();
        } else {
            distance = FMousePos - h + 1;
            if (ds->MoveBy(1) != 0) SelectCurrentListRecord();
        }
    }
    // The farther the pointer is outside, the shorter the wait: 5 pixels give 200 - 75 = 125 ms,
    // and from 14 pixels on it is 0.
    StartGridTimer(std::max(0, 200 - 15 * distance));
}

namespace {
bool ModifierHeld(TShiftState Shift) {
    return Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt);
}
}  // namespace

bool TDBLookupGridLx::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // With Shift, Ctrl or Alt held the wheel is reported as not handled, and a memory table does
    // not scroll.
    if (MemTableList()) return !ModifierHeld(Shift) && TCustomDBGridLx::DoMouseWheelDown(Shift, MousePos);
    TDataSet* ds = ListLink()->DataSet();
    // Moves to the record just past the last shown row, so the rows go up by one: from row 3 of 10
    // the distance is 7. The chosen key is not touched.
    if (ds && ds->Active()) ds->MoveBy(std::max(1, FRecordCount - FRecordIndex));
    return true;
}

bool TDBLookupGridLx::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (MemTableList()) return !ModifierHeld(Shift) && TCustomDBGridLx::DoMouseWheelUp(Shift, MousePos);
    TDataSet* ds = ListLink()->DataSet();
    if (ds && ds->Active()) ds->MoveBy(-(FRecordIndex + 1));
    return true;
}

// ---------------------------------------------------------------- drop-down list

TPopupDataGridLx::TPopupDataGridLx(TComponent* AOwner) : TDBLookupGridLx(AOwner) {
    FControlStyle.Include(csReplicatable);
    SetPopupMode(true);
    // The list is set up piece by piece while its column opens it, so database errors in its
    // fields leave it inactive instead of being raised.
    FQuietListErrors = true;
    SetVisible(false);
    // The grip is owned by the list, which frees it with its other components; the plain pointer
    // needs no delete.
    FSizeGrip = new TSizeGripLx(this);
    FSizeGrip->SetParent(this);
    FSizeGrip->SetTriangleWindow(true);
    FSizeGrip->SetVisible(false);
    SetShowHint(true);
    SetBorderWidth(Ctl3D() ? 1 : 0);
}

TPopupDataGridLx::~TPopupDataGridLx() {
    // The handlers belong to whoever opened the list and are dropped first, so that nothing in the
    // teardown can call them.
    OnMouseCloseUp = nullptr;
    OnUserKeyValueChange = nullptr;
}

void TPopupDataGridLx::CreateParams(TCreateParams& Params) {
    TDBLookupGridLx::CreateParams(Params);
    // A thin frame without 3-D look; with it a raised edge of its own (the
    // window's border width) instead of the sunken client edge.
    Params.Style = (Params.Style & ~(WS_CHILD | WS_BORDER)) | WS_POPUP | WS_CLIPCHILDREN;
    // Exactly one frame is drawn: the thin border here or, with the 3-D look, the edge WMNCPaint
    // draws in the window's border width.
    if (!Ctl3D()) Params.Style |= WS_BORDER;
    // A tool window gets no taskbar button, and topmost keeps the list above the window it drops
    // from.
    Params.ExStyle = (Params.ExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WindowClass.style |= CS_SAVEBITS;
}

void TPopupDataGridLx::WMNCPaint(TMessage& Message) {
    TDBLookupGridLx::WMNCPaint(Message);
    // WParam is read as the canvas of the window frame. Without one there is nothing to draw on,
    // and without the 3-D look the plain border is enough.
    auto* c = reinterpret_cast<TCanvas*>(Message.WParam);
    if (!c || !Ctl3D()) return;
    TRect r(0, 0, Width(), Height());
    DrawEdge(c, r, BDR_RAISEDOUTER, BF_RECT);
}

void TPopupDataGridLx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (ComponentState().Contains(csDestroying) || ComponentState().Contains(csLoading)) {
        TDBLookupGridLx::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // Whole rows first, then never smaller than a scroll-bar arrow.
    TDBLookupGridLx::SetBounds(ALeft, ATop, std::max(AWidth, GetSystemMetrics(SM_CXVSCROLL)), AHeight);
    // This calls the data grid's method past TDBLookupGridLx, whose rounding to whole rows could
    // make the window smaller than the arrow again.
    if (Height() < GetSystemMetrics(SM_CYHSCROLL))
        TCustomDBGridLx::SetBounds(Left(), Top(), Width(), GetSystemMetrics(SM_CYHSCROLL));
}

void TPopupDataGridLx::WMSize(TWMSize& Message) {
    TDBLookupGridLx::WMSize(Message);
    if (FSizeGrip) FSizeGrip->UpdatePosition();
    // Any size the open list takes, by its grip or otherwise, is the size
    // its column keeps; the cell editor clears the flag once it has placed
    // and shown the list.
    FSizeGripResized = true;
}

void TPopupDataGridLx::WndProc(TMessage& Message) {
    // Opened above or to the left of its cell, the list keeps its grip in
    // the corner away from the cell.
    if (Message.Msg == WM_DROPDOWNSIDELX) {
        if (FSizeGrip) FSizeGrip->ChangePosition(static_cast<TSizeGripChangePosition>(Message.WParam & 0xFF));
        return;
    }
    // The border width carries the raised edge, so it has to follow each change of the 3-D look.
    if (Message.Msg == CM_CTL3DCHANGED) SetBorderWidth(Ctl3D() ? 1 : 0);
    TDBLookupGridLx::WndProc(Message);
}

void TPopupDataGridLx::KeyDown(Word& Key, TShiftState Shift) {
    // FUserKeyValueChanged marks key changes that come from the user. KeyValueChanged reports
    // those through OnUserKeyValueChange, while keys set by the program pass without a report.
    TFlagScope user(FUserKeyValueChanged);
    TDBLookupGridLx::KeyDown(Key, Shift);
}

void TPopupDataGridLx::KeyUp(Word& Key, TShiftState Shift) { TCustomDBGridLx::KeyUp(Key, Shift); }

void TPopupDataGridLx::KeyValueChanged() {
    TDBLookupGridLx::KeyValueChanged();
    if (FUserKeyValueChanged && OnUserKeyValueChange) OnUserKeyValueChange(this);
}

void TPopupDataGridLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A press on a tree node's button opens or closes the node: its release
    // picks nothing and keeps the list open.
    const bool nodeButton = ClickTreeNodeButton(X, Y, true);
    // Notes that the button went down inside the list; MouseUp closes the list only after such a
    // press.
    FKeySelection = true;
    {
        TFlagScope user(FUserKeyValueChanged);
        TDBLookupGridLx::MouseDown(Button, Shift, X, Y);
    }
    if (nodeButton) FKeySelection = false;
}

void TPopupDataGridLx::MouseMove(TShiftState Shift, int X, int Y) {
    TFlagScope user(FUserKeyValueChanged);
    TDBLookupGridLx::MouseMove(Shift, X, Y);
    // The selection follows the pointer while no button is held.
    const bool held = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
    // Dragging with a held button is done by the inherited method. Here the pointer alone moves
    // the choice, as long as the key may be changed.
    if (held || ReadOnly() || !CanChangeKeyValue()) return;
    if (InSpecRow(Y)) {
        // Chosen just once on entering, or each small move over the row would repeat the click
        // event.
        if (!SpecRow()->Selected()) SelectSpecRow();
    } else if (InListRows(X, Y)) {
        MouseSelect(X, Y);
    }
}

void TPopupDataGridLx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Read before the inherited call, which may end the state: a release that finishes sizing or
    // moving a column must not close the list.
    const bool normal = DBGridLxState() == dgsNormal;
    TDBLookupGridLx::MouseUp(Button, Shift, X, Y);
    if (!normal || !FKeySelection) return;
    FKeySelection = false;
    if (!OnMouseCloseUp) return;
    // Outside means outside the window: a release on its raised edge is
    // still on the list (and picks nothing there).
    const TPoint origin = ClientOrigin();
    // The window's rectangle in client coordinates. With the left edge at 100 and the client
    // origin at 101, it begins at -1, so the raised edge counts as inside.
    const TRect window(Left() - origin.X, Top() - origin.Y, Left() - origin.X + Width(), Top() - origin.Y + Height());
    // A release outside closes the list without accepting; one on the special row or a record
    // accepts. Over titles or empty space the list stays open.
    if (!window.Contains(TPoint(X, Y)))
        OnMouseCloseUp(this, false);
    else if (InSpecRow(Y) || InListRows(X, Y))
        OnMouseCloseUp(this, true);
}

// Fills the list from a column's settings. Field names come before the list source, so the fields
// are resolved with the names already in place when an active source is attached; after that come
// the width and at last the height.
void TPopupDataGridLx::SetupList(const TDataListSetupLx& Setup) {
    SetColor(Setup.Color);
    if (Setup.Font) Font()->Assign(Setup.Font);
    if (Setup.SpecRow) SpecRow()->Assign(Setup.SpecRow);
    SetRowCount(Setup.Rows);
    SetShowTitles(Setup.ShowTitles);
    SetKeyField(Setup.KeyField);
    SetListFieldIndex(0);
    SetListField(Setup.ListField);
    // Fitting is off while the width is measured, so the columns count with their own widths. It
    // is switched on again below, once the window's width is fixed.
    SetAutoFitColWidths(false);
    SetUseMultiTitle(Setup.UseMultiTitle);
    SetLookupOptions(Setup.Options);
    SetListSource(Setup.ListSource);
    // The client width can be set properly only when the window exists.
    HandleNeeded();
    // A width of -1 fits the columns, a positive one is taken as it is, and anything else gives
    // the minimum. The minimum also holds for the first two: columns of 152 with a minimum of 200
    // give 200.
    if (Setup.Width == -1)
        SetClientWidth(GetColumnsWidthToFit());
    else if (Setup.Width > 0)
        SetWidth(Setup.Width);
    else
        SetWidth(Setup.MinWidth);
    if (Width() < Setup.MinWidth) SetWidth(Setup.MinWidth);
    SetAutoFitColWidths(Setup.AutoFitColWidths);
    ApplyRowCount();
}

void TPopupDataGridLx::ReleaseList() {
    SetAutoFitColWidths(false);
    // In lookup mode SetListSource would raise an error, so the source is left in place there.
    if (!LookupMode()) SetListSource(nullptr);
}

void TPopupDataGridLx::ShowListSizeGrip(bool Show) {
    FSizeGrip->SetVisible(Show);
    if (Show) FSizeGrip->UpdatePosition();
    // The sizes set while placing the list have raised the flag in WMSize. Clearing it here means
    // that later changes of size alone count as the user's.
    FSizeGripResized = false;
}

void TPopupDataGridLx::SetListCloseUp(std::function<void(bool Accept)> Handler) {
    // The handler is copied into the event, so the caller's own object may go away. An empty one
    // clears the event, because calling an empty function object would throw.
    if (Handler)
        OnMouseCloseUp = [Handler](TObject*, bool Accept) { Handler(Accept); };
    else
        OnMouseCloseUp = nullptr;
}

void TPopupDataGridLx::SetListColumnMoved(std::function<void()> Handler) {
    if (Handler)
        OnColumnMoved = [Handler](TObject*, int, int) { Handler(); };
    else
        OnColumnMoved = nullptr;
}

// ---------------------------------------------------------------- start-up

void InitDBLookupGridsLx() {
    // Installs the factory through which a column gets its drop-down list, so this must run before
    // the first such list is wanted. The list is made without an owner, so no component frees it
    // on its own.
    NewColumnDataListLx = [](TColumnLx*) -> TCustomDBGridLx* {
        auto* list = new TPopupDataGridLx(nullptr);
        list->SetName(QStringLiteral("DataList"));
        return list;
    };
}
