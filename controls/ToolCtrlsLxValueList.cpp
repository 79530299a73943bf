// The distinct values of a data-set field, for the filter row's lists.

#include "controls/ToolCtrlsLx.h"

// Collects the distinct texts of one data-set field and keeps them until something makes them
// stale. The data link forwards data-set events to the list, which only raises an obsolete flag;
// changing the field name or the source raises it too. The next call to Values sees the flag and
// rescans the data set, so a burst of events costs one scan at most.
void TDataLinkLx::DataEvent(TDataEvent Event, std::intptr_t Info) {
    TDataLink::DataEvent(Event, Info);
    if (OnDataEvent) OnDataEvent(Event, Info);
}

TDatasetFieldValueListLx::TDatasetFieldValueListLx()
    : FValues(std::make_unique<TStringList>()),
      FDataLink(std::make_unique<TDataLinkLx>()),
      FDataSource(std::make_unique<TDataSource>(nullptr)) {
    // Add drops a duplicate only while the list is sorted, and case is ignored: after "Paris",
    // "PARIS" is not added.
    FValues->SetSorted(true);
    FValues->SetDuplicates(dupIgnore);
    FValues->SetCaseSensitive(false);
    FDataLink->OnDataEvent = [this](TDataEvent Event, std::intptr_t Info) { HandleDataEvent(Event, Info); };
}

TDatasetFieldValueListLx::~TDatasetFieldValueListLx() {
    // The handler captures this, so it goes first; events raised by the detaching below then find
    // nothing to call.
    FDataLink->OnDataEvent = nullptr;
    FDataLink->SetDataSource(nullptr);
    FDataSource->SetDataSet(nullptr);
}

void TDatasetFieldValueListLx::SetFieldName(const String& Value) {
    if (Value == FFieldName) return;
    FDataObsoleted = true;
    FFieldName = Value;
}

void TDatasetFieldValueListLx::SetDataSource(TDataSource* Value) {
    if (Value == FDataLink->DataSource()) return;
    FDataObsoleted = true;
    FDataLink->SetDataSource(Value);
}

void TDatasetFieldValueListLx::SetDataSet(TDataSet* Value) {
    SetDataSource(nullptr);
    FDataLink->SetDataSource(FDataSource.get());
    if (Value != FDataLink->DataSet()) {
        FDataObsoleted = true;
        FDataSource->SetDataSet(Value);
    }
}

void TDatasetFieldValueListLx::SetFilter(const String&) {}

void TDatasetFieldValueListLx::HandleDataEvent(TDataEvent Event, std::intptr_t) {
    if (Event == deDataSetChange || Event == dePropertyChange || Event == deFieldListChange) FDataObsoleted = true;
}

TStrings* TDatasetFieldValueListLx::Values() {
    if (FDataObsoleted) RebuildValues();
    return FValues.get();
}

void TDatasetFieldValueListLx::RebuildValues() {
    // Cleared before the field is looked up, so a closed data set or unknown field gives an empty
    // list, not the old values.
    FValues->Clear();
    TDataSet* ds = FDataLink->DataSet();
    TField* field = FDataLink->Active() && ds ? ds->FindField(FFieldName) : nullptr;
    if (!field) return;  // stays obsolete: the next request tries again
    ds->DisableControls();
    const TBookmark saved = ds->Bookmark();
    try {
        FValues->BeginUpdate();
        ds->First();
        while (!ds->Eof()) {
            FValues->Add(field->AsString());
            ds->Next();
        }
        FValues->EndUpdate();
    } catch (...) {
        // Both exits undo the same three things: the list's update, the row position and the
        // disabled controls.
        FValues->EndUpdate();
        ds->GotoBookmark(saved);
        ds->EnableControls();
        throw;
    }
    ds->GotoBookmark(saved);
    ds->EnableControls();
    // Re-enabling the controls reports a data-set change of its own.
    FDataObsoleted = false;
}
