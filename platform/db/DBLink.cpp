// Data sources and data links: how data events travel from a data set to the
// controls, and each link's window over the data set's record buffers.

#include "platform/db/DB.h"

#include <algorithm>

// ------------------------------------------------------------ TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    // The loop runs over a copy because SetDataSource(nullptr) ends in RemoveDataLink, which
    // erases the link from FDataLinks and would invalidate an iterator into it.
    std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* l : links) l->SetDataSource(nullptr);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
}

// The old data set is left before the new one is joined. FDataSet is not written in this method,
// so the new value must not be relied on until AddDataSource has returned.
void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    if (FDataSet) FDataSet->RemoveDataSource(this);
    if (Value) Value->AddDataSource(this);
}

void TDataSource::SetEnabled(bool Value) {
    FEnabled = Value;
    UpdateState();
}

void TDataSource::UpdateState() {
    // A disabled source reports dsInactive just like one without a data set, so disabling it
    // deactivates its links while the data set stays open.
    SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

// FState is stored before the links are told, since their UpdateState reads it back through
// State(). Leaving dsInactive also raises OnDataChange with a null field, so handlers get a first
// look at the data.
void TDataSource::SetState(TDataSetState Value) {
    if (FState == Value) return;
    TDataSetState prior = FState;
    FState = Value;
    NotifyDataLinks(deUpdateState, 0);
    if (OnStateChange) OnStateChange(this);
    if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::Edit() {
    if (FAutoEdit && FState == dsBrowse && FDataSet) FDataSet->Edit();
}

void TDataSource::DataEvent(TDataEvent Event, std::intptr_t Info) {
    // Handled ahead of the inactive check below: this event is what brings a source out of
    // dsInactive, while the others are dropped in that state.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive) return;
    NotifyDataLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
        if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(Info));
        break;
    case deRecordChange: case deDataSetChange: case deDataSetScroll: case deLayoutChange:
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::NotifyDataLinks(TDataEvent Event, std::intptr_t Info) {
    // Links that are not controls (details of a master) first, since the
    // controls may read what they refresh; each kind from the last added.
    std::vector<TDataLink*> links = FDataLinks;
    for (int pass = 0; pass < 2; ++pass) {
        const bool visual = pass == 1;
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            TDataLink* l = *it;
            if (l->FVisualControl != visual) continue;
            if (std::find(FDataLinks.begin(), FDataLinks.end(), l) == FDataLinks.end()) continue;
            l->DataEvent(Event, Info);
        }
    }
}

// UpdateState comes last: it may activate the link, and activation fits the window from the data
// set's FBufferCount and needs FDataSource already set.
void TDataSource::AddDataLink(TDataLink* Link) {
    FDataLinks.push_back(Link);
    Link->FDataSource = this;
    if (FDataSet) FDataSet->UpdateBufferCount();
    Link->UpdateState();
}

// With FDataSource cleared first, UpdateState finds no source and turns the link inactive and not
// editing, so ActiveChanged and EditingChanged run for a link that was both.
void TDataSource::RemoveDataLink(TDataLink* Link) {
    Link->FDataSource = nullptr;
    auto it = std::find(FDataLinks.begin(), FDataLinks.end(), Link);
    if (it != FDataLinks.end()) FDataLinks.erase(it);
    Link->UpdateState();
    if (FDataSet) FDataSet->UpdateBufferCount();
}

// -------------------------------------------------------------- TDataLink

TDataLink::TDataLink() = default;

// Detaches by hand instead of through RemoveDataLink, so that UpdateState does not call
// ActiveChanged or EditingChanged on an object whose derived part is already destroyed.
TDataLink::~TDataLink() {
    if (FDataSource) {
        TDataSource* ds = FDataSource;
        FDataSource = nullptr;
        auto it = std::find(ds->FDataLinks.begin(), ds->FDataLinks.end(), this);
        if (it != ds->FDataLinks.end()) ds->FDataLinks.erase(it);
        if (ds->FDataSet) ds->FDataSet->UpdateBufferCount();
    }
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

// Setting the present source again returns before the fixed check and so raises no error. Moving
// between two active sources passes through the inactive state, and ActiveChanged runs twice.
void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) return;
    if (FDataSourceFixed) DatabaseError(QStringLiteral("Действие невозможно: источник данных этой связи закреплён"));
    if (FDataSource) FDataSource->RemoveDataLink(this);
    if (Value) Value->AddDataLink(this);
}

void TDataLink::SetReadOnly(bool Value) {
    if (FReadOnly == Value) return;
    FReadOnly = Value;
    UpdateState();
}

void TDataLink::UpdateState() {
    SetActive(FDataSource && FDataSource->State() != dsInactive);
    // The state is read anew after SetActive, because ActiveChanged may have changed the source or
    // its state.
    const TDataSetState s = FDataSource ? FDataSource->State() : dsInactive;
    SetEditing((s == dsEdit || s == dsInsert || s == dsSetKey) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
    if (FActive == Value) return;
    FActive = Value;
    // The window is fitted before ActiveChanged, so that handlers already see a valid
    // FFirstRecord.
    if (Value) UpdateRange();
    else FFirstRecord = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
    if (FEditing == Value) return;
    FEditing = Value;
    EditingChanged();
}

// Moves the window as little as needed to hold the active record and stay inside the buffers. With
// FActiveRecord 7, 5 link rows and 10 buffers, lo is 3 and hi is 5: a first record of 0 becomes 3,
// and 9 becomes 5. A link larger than the data set's buffers makes hi negative, hence the last
// clamp to 0.
void TDataLink::UpdateRange() {
    TDataSet* ds = DataSet();
    if (!ds) return;
    int lo = std::max(0, ds->FActiveRecord - FBufferCount + 1);
    int hi = std::min(ds->FBufferCount - FBufferCount, ds->FActiveRecord);
    if (FFirstRecord < lo) FFirstRecord = lo;
    if (FFirstRecord > hi) FFirstRecord = hi;
    if (FFirstRecord < 0) FFirstRecord = 0;
}

// The position inside this link's window, not in the data set's buffers. In dsSetKey it is 0,
// matching the single row that RecordCount reports then.
int TDataLink::ActiveRecord() const {
    TDataSet* ds = DataSet();
    if (!ds || FDataSource->State() == dsSetKey) return 0;
    return ds->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value) {
    TDataSet* ds = DataSet();
    if (!ds || FDataSource->State() == dsSetKey) return;
    ds->FActiveRecord = Value + FFirstRecord;
}

void TDataLink::SetBufferCount(int Value) {
    if (Value < 1) Value = 1;
    if (FBufferCount == Value) return;
    FBufferCount = Value;
    if (FActive) {
        // Fitted once to the new size with the present buffers, and again after the data set has
        // recounted them, since hi depends on that count.
        UpdateRange();
        DataSet()->UpdateBufferCount();
        UpdateRange();
    }
}

int TDataLink::RecordCount() const {
    TDataSet* ds = DataSet();
    if (!ds) return 0;
    if (FDataSource->State() == dsSetKey) return 1;
    return std::min(ds->FRecordCount, FBufferCount);
}

bool TDataLink::Bof() const { return DataSet() ? DataSet()->Bof() : true; }
bool TDataLink::Eof() const { return DataSet() ? DataSet()->Eof() : true; }

int TDataLink::MoveBy(int Distance) { return DataSet()->MoveBy(Distance); }

// The result is known at return because the data set's change of state comes back as deUpdateState
// and sets FEditing on the way. A link that is already editing gets true without a new Edit.
bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    return FEditing;
}

// While FUpdating is set, field and record changes caused by UpdateData are not handed back to
// RecordChanged. It is cleared on an exception too, or the link would ignore later changes.
void TDataLink::UpdateRecord() {
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent Event, std::intptr_t Info) {
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        int count = 0;
        if (FDataSource->State() != dsSetKey) {
            const int active = DataSet()->FActiveRecord;
            // Info shifts the window along with the buffers, and count is what is still missing to
            // reach the active record. With FFirstRecord 2, 5 rows, Info -1 and active 6, the
            // window is 1 to 5, count is 1 and FFirstRecord ends at 2. In dsSetKey the window
            // stays put and count is 0.
            const int first = FFirstRecord + static_cast<int>(Info);
            const int last = first + FBufferCount - 1;
            if (active > last) count = active - last;
            else if (active < first) count = active - first;
            FFirstRecord = first + count;
        }
        if (Event == deDataSetChange) DataSetChanged();
        else if (Event == deDataSetScroll) DataSetScrolled(count);
        else LayoutChanged();
        break;
    }
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField**>(Info));
        break;
    default:
        break;
    }
}
