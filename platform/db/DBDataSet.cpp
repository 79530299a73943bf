// TDataSet: opening and closing, the state machine with its events, the
// record buffer window the links look through, navigation, editing,
// bookmarks, searching and calculated fields.

#include "platform/db/DB.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Cap on the record window: SetBufferCount clamps to it, however many rows a link asks for.
const int MaxBufferCount = 1024;

bool InEditModes(TDataSetState s) { return s == dsEdit || s == dsInsert; }

// Wider than InEditModes: these states pass the first check in SetFieldData and UpdateRecord.
// SetFieldData then narrows it again, refusing data fields in dsCalcFields and dsFilter.
bool InWriteModes(TDataSetState s) {
    return s == dsEdit || s == dsInsert || s == dsSetKey || s == dsCalcFields || s == dsFilter ||
           s == dsNewValue || s == dsInternalCalc;
}

// A bookmark is the raw bytes of the row id, not of a position. The position is looked up again
// through ViewPos at each use, so the bookmark still finds its row after the order of rows has
// changed.
TBookmark MakeBookmark(std::int64_t row) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(sizeof(row));
    std::memcpy(bytes->data(), &row, sizeof(row));
    return bytes;
}

// On false, row is left untouched, so callers preset it to -1. The size test keeps memcpy from
// reading past the end of a shorter array.
bool DecodeBookmark(const TBookmark& bm, std::int64_t& row) {
    if (!bm || bm->size() != sizeof(row)) return false;
    std::memcpy(&row, bm->data(), sizeof(row));
    return true;
}

}  // namespace

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) { FFields.FDataSet = this; }

TDataSet::~TDataSet() {
    // A concrete data set closes itself in its own destructor; here only the
    // links to sources and fields are cut, without events to a half-gone object.
    FState = dsInactive;
    // Walks a copy, so that a source may be taken out of FDataSources while it detaches without
    // upsetting the loop.
    std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* ds : sources) ds->SetDataSet(nullptr);
    // The fields are unlinked before FDefaultFields destroys the ones it owns; FList holds plain
    // pointers, and the persistent fields in it live on without a data set.
    for (TField* f : FFields.FList) f->FDataSet = nullptr;
    FFields.FList.clear();
    FDefaultFields.clear();
}

// --------------------------------------------------------------- checks

void TDataSet::CheckActive() const {
    if (FState == dsInactive)
        DatabaseError(QStringLiteral("Действие невозможно: набор данных закрыт"), const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const {
    if (FState != dsInactive)
        DatabaseError(QStringLiteral("Действие невозможно: набор данных открыт"), const_cast<TDataSet*>(this));
}

void TDataSet::CheckCanModify() {
    if (!CanModify()) DatabaseError(QStringLiteral("Набор данных только для чтения: изменить его нельзя"), this);
}

// Stops at the first empty required field: its control gets the focus, then the error is raised.
// Read-only and non-data fields are passed over, since the user could not fill them in. Post calls
// this before writing, so a failure leaves the record in editing.
void TDataSet::CheckRequiredFields() {
    for (TField* f : FFields.FList) {
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
            f->FocusControl();
            DatabaseErrorFmt(QStringLiteral("Поле «%s» должно быть заполнено"), {f->DisplayName()}, this);
        }
    }
}

// ---------------------------------------------------------- open / close

void TDataSet::SetActive(bool Value) {
    // Setting the value it already has raises no events. Opening builds the cursor before it
    // announces dsBrowse, while closing announces dsInactive before it tears the cursor down, so
    // in both cases the links hear of the change while fields and buffers still exist.
    if (Active() == Value) return;
    if (Value) {
        DoNotify(BeforeOpen);
        OpenCursor();
        SetState(dsBrowse);
        DoNotify(AfterOpen);
        if (!IsEmpty()) DoNotify(AfterScroll);
    } else {
        CheckCanClose();
        DoNotify(BeforeClose);
        SetState(dsInactive);
        CloseCursor();
        DoNotify(AfterClose);
    }
}

// The state is assigned directly, so links get no event for dsOpening. It has to differ from
// dsInactive here, or UpdateBufferCount would return at once and no first rows would be read.
void TDataSet::OpenCursor() {
    FState = dsOpening;
    try {
        InternalOpen();
        CreateFields();
        BindFields(true);
        // Zero never equals a clamped window size, which is at least 1, so SetBufferCount cannot
        // take its early exit and the first rows are read even when the size is the same as in the
        // last session.
        FBufferCount = 0;
        ClearBuffers();
        UpdateBufferCount();
        // Reading the first row went through ActivateAt, which clears both flags. With an empty
        // result ActivateAt never ran, and both flags stay true.
        FBOF = true;
    } catch (...) {
        FState = dsInactive;
        try { CloseCursor(); } catch (...) {}  // the open error is the one to report
        throw;
    }
}

// Also runs after a failed OpenCursor, so InternalClose can be called when InternalOpen or a later
// step threw. The buffers go first, as they refer to rows by id; the fields go last.
void TDataSet::CloseCursor() {
    ClearBuffers();
    FInstantReads.clear();  // rows read in place are gone with the data
    FEditValues.clear();
    FBufferCount = 0;
    InternalClose();
    BindFields(false);
    DestroyFields();
}

// Default fields are made from the field definitions only when the list has no data field at all:
// one persistent data field is enough to turn them off, while persistent calculated fields are
// not.
void TDataSet::CreateFields() {
    bool hasData = std::any_of(FFields.FList.begin(), FFields.FList.end(),
                               [](TField* f) { return f->FieldKind() == fkData; });
    FDefaultFieldsMade = !hasData;
    if (hasData) return;
    std::vector<TField*> created;
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        TFieldDef* d = FFieldDefs.Items(i);
        std::unique_ptr<TField> f = CreateFieldForType(d->DataType, nullptr);
        if (!f) DatabaseErrorFmt(QStringLiteral("Поле «%s» неизвестного типа"), {d->Name}, this);
        f->FFieldName = d->Name;
        if (d->Size > 0 && (IsStringFieldType(d->DataType) || d->DataType == ftBCD)) f->SetSize(d->Size);
        f->FRequired = d->Required;
        if (d->ReadOnly) f->FReadOnly = true;
        f->FDataSet = this;
        created.push_back(f.get());
        // FDefaultFields owns the field and FList will only point to it. If a later definition
        // raises an error, the fields made so far are already owned here and DestroyFields
        // releases them, though they never reached FList.
        FDefaultFields.push_back(std::move(f));
    }
    // Default data fields come before the persistent calculated ones.
    FFields.FList.insert(FFields.FList.begin(), created.begin(), created.end());
}

// Only default fields are destroyed; persistent ones stay in the list. A field may be missing from
// FList when CreateFields stopped halfway, hence the test on the iterator.
void TDataSet::DestroyFields() {
    for (auto& f : FDefaultFields) {
        auto it = std::find(FFields.FList.begin(), FFields.FList.end(), f.get());
        if (it != FFields.FList.end()) FFields.FList.erase(it);
        f->FDataSet = nullptr;
    }
    FDefaultFields.clear();
}

// Gives data fields their number and rebuilds FCalcFields. The order of that list matters: a
// field's place in it is its index in the Calc array of each buffer. Lookup fields land there too,
// as does any other field that is not fkData.
void TDataSet::BindFields(bool Binding) {
    FCalcFields.clear();
    for (TField* f : FFields.FList) {
        if (!Binding) {
            // Number 0 makes GetFieldData return Null for the field while the data set is closed.
            if (f->FieldKind() == fkData) f->FFieldNo = 0;
            continue;
        }
        if (f->FieldKind() == fkData) {
            TFieldDef* d = FFieldDefs.Find(f->FieldName());
            if (!d) DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {f->FieldName()}, this);
            f->FFieldNo = d->FieldNo;
        } else {
            f->FFieldNo = 0;
            FCalcFields.push_back(f);
        }
    }
}

// A field without a name skips the duplicate check, so several unnamed fields can be in the list
// together.
void TDataSet::AddField(TField* Field) {
    if (!Field->FieldName().isEmpty()) {
        TField* other = FFields.FindField(Field->FieldName());
        if (other && other != Field)
            DatabaseErrorFmt(QStringLiteral("Поле «%s» уже есть в наборе данных"), {Field->FieldName()}, this);
    }
    FFields.FList.push_back(Field);
}

void TDataSet::RemoveField(TField* Field) {
    auto it = std::find(FFields.FList.begin(), FFields.FList.end(), Field);
    if (it != FFields.FList.end()) FFields.FList.erase(it);
    auto c = std::find(FCalcFields.begin(), FCalcFields.end(), Field);
    if (c != FCalcFields.end()) FCalcFields.erase(c);
}

TField* TDataSet::FieldByName(const String& Name) const { return FFields.FieldByName(Name); }

// Positions in the name list count from 1, and ExtractFieldName moves pos past the name it
// returns, which is what ends the loop. Empty names are skipped.
std::vector<TField*> TDataSet::GetFieldList(const String& FieldNames) const {
    std::vector<TField*> list;
    int pos = 1;
    while (pos <= FieldNames.size()) {
        String name = ExtractFieldName(FieldNames, pos);
        if (!name.isEmpty()) list.push_back(FieldByName(name));
    }
    return list;
}

void TDataSet::GetFieldList(TList* List, const String& FieldNames) const {
    for (TField* f : GetFieldList(FieldNames)) List->Add(f);
}

// Without field objects, as in a closed data set with no persistent fields, the names come from
// the definitions.
void TDataSet::GetFieldNames(TStrings* List) const {
    List->Clear();
    if (FFields.Count() > 0) {
        for (TField* f : FFields.FList) List->Add(f->FieldName());
    } else {
        for (int i = 0; i < FFieldDefs.Count(); ++i) List->Add(FFieldDefs.Items(i)->Name);
    }
}

// One name gives the plain value, several give an array in the order of the names: two names make
// an array with bounds 0 and 1. FindRecord takes key values in the same two shapes.
Variant TDataSet::FieldValues(const String& FieldNames) const {
    std::vector<TField*> list = GetFieldList(FieldNames);
    if (list.size() == 1) return list[0]->AsVariant();
    Variant v = Variant::Array(0, static_cast<int>(list.size()) - 1);
    for (size_t i = 0; i < list.size(); ++i) v[static_cast<int>(i)] = list[i]->AsVariant();
    return v;
}

// A single value given for several fields is written to each of them. Array elements are counted
// from the array's own low bound, so with bounds 1 to 2 the first field gets element 1.
void TDataSet::SetFieldValues(const String& FieldNames, const Variant& Value) {
    std::vector<TField*> list = GetFieldList(FieldNames);
    if (list.size() == 1 && !Value.IsArray()) {
        list[0]->SetAsVariant(Value);
        return;
    }
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetAsVariant(Value.IsArray() ? Value[Value.ArrayLowBound() + static_cast<int>(i)] : Value);
}

// ----------------------------------------------------------- state, events

void TDataSet::SetState(TDataSetState Value) {
    // A real change of state clears FModified, so each edit or insert starts as unmodified. Code
    // that needs the flag must read it before calling this.
    if (FState == Value) return;
    FState = Value;
    FModified = false;
    DataEvent(deUpdateState, 0);
}

// Switches the state without telling the links and without touching FModified; the raised
// FDisableCount holds back events meanwhile. The caller keeps the returned state and must hand it
// to RestoreState, also when an exception passes through. Nested use works because each caller
// holds its own old state.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
    TDataSetState old = FState;
    FState = Value;
    ++FDisableCount;
    return old;
}

// Unlike EnableControls, sends nothing when the count returns to zero: the temporary state was
// never shown, so there is nothing to redraw.
void TDataSet::RestoreState(TDataSetState Value) {
    FState = Value;
    --FDisableCount;
}

// The switch keeps the books even while controls are disabled; only delivery to the sources is
// held back. For deFieldChange, Info carries the TField pointer.
void TDataSet::DataEvent(TDataEvent Event, std::intptr_t Info) {
    bool notify = !(ControlsDisabled() || FState == dsBlockRead);
    switch (Event) {
    case deFieldChange: {
        auto* f = reinterpret_cast<TField*>(Info);
        // Calculated and lookup fields do not mark the record as modified, since they are not
        // stored. The calculated values are then worked out again from the new data, except while
        // a search key is being entered.
        if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) FModified = true;
        if (FState != dsSetKey) CalculateActive();
        break;
    }
    case deLayoutChange:
        if (ControlsDisabled()) FEnableEvent = deLayoutChange;
        break;
    case deUpdateState:
        // A state change the controls did not see (a close and reopen makes
        // new fields): on enabling they lay themselves out again.
        if (ControlsDisabled()) FEnableEvent = deLayoutChange;
        break;
    default:
        break;
    }
    if (!notify) return;
    // A handler may detach other sources. The copy keeps the loop valid, and the search in the
    // live list skips a source that has been removed since, which may no longer exist.
    std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* ds : sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), ds) != FDataSources.end()) ds->DataEvent(Event, Info);
}

// Calls nest, and only the outermost one records the state and resets the pending event. The
// notice goes out before the count is raised, since DataEvent would hold it back afterwards.
void TDataSet::DisableControls() {
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
        DataEvent(deDisabledStateChange, 0);
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    if (--FDisableCount != 0) return;
    // Runs after the count has dropped to zero, so these events are delivered. A data set closed
    // and reopened meanwhile is in dsBrowse both times and sends no state event here, but
    // FEnableEvent has become deLayoutChange and is sent last.
    if (FDisableState != FState) DataEvent(deUpdateState, 0);
    DataEvent(deDisabledStateChange, 1);
    if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

// The window grows to the needs of the new source's links before the source is told of the state,
// so that the rows it may show are already read.
void TDataSet::AddDataSource(TDataSource* ds) {
    FDataSources.push_back(ds);
    ds->FDataSet = this;
    UpdateBufferCount();
    ds->UpdateState();
}

// The source is out of the list before UpdateBufferCount runs, so its links no longer count
// towards the window size.
void TDataSet::RemoveDataSource(TDataSource* ds) {
    ds->FDataSet = nullptr;
    auto it = std::find(FDataSources.begin(), FDataSources.end(), ds);
    if (it != FDataSources.end()) FDataSources.erase(it);
    ds->UpdateState();
    UpdateBufferCount();
}

// --------------------------------------------------------- record buffers

void TDataSet::UpdateBufferCount() {
    if (FState == dsInactive) return;
    int maxCount = 1;
    for (TDataSource* ds : FDataSources)
        for (TDataLink* l : ds->FDataLinks) maxCount = std::max(maxCount, l->FBufferCount);
    SetBufferCount(maxCount);
}

// Shrinking drops rows around the active record; growing keeps the rows held and reads more after
// them, then before them. The active record stays the same, though its index may change.
void TDataSet::SetBufferCount(int Value) {
    Value = std::clamp(Value, 1, MaxBufferCount);
    if (Value == FBufferCount) return;
    if (FRecordCount > Value) {
        // Keep the active record inside the smaller window: drop rows above
        // it first, then below.
        int delta = FActiveRecord + 1 - Value;
        // With the active record at index 7 and a new size of 5, delta is 3: rows 0 to 2 go and
        // the active record moves to index 4, the last slot. At index 2 delta is -2 and nothing
        // goes from the top.
        if (delta > 0) {
            FBuffers.erase(FBuffers.begin(), FBuffers.begin() + delta);
            FActiveRecord -= delta;
            for (TDataSource* ds : FDataSources)
                for (TDataLink* l : ds->FDataLinks) l->FFirstRecord = std::max(0, l->FFirstRecord - delta);
        }
        if (static_cast<int>(FBuffers.size()) > Value) FBuffers.resize(Value);
        FRecordCount = static_cast<int>(FBuffers.size());
    }
    FBufferCount = Value;
    if (FState == dsInactive) return;
    GetNextRecords();
    // Rows added on top shift all others down. GetPriorRecord has already moved FActiveRecord
    // along; the first record of each link has to be moved by the same number below.
    int before = GetPriorRecords();
    if (before > 0)
        for (TDataSource* ds : FDataSources)
            for (TDataLink* l : ds->FDataLinks) l->FFirstRecord += before;
}

// Both flags become true because an empty set is at its start and its end at once. ActivateAt
// clears them as soon as a row is loaded, so First, Last and ViewChanged set theirs again after
// filling the window.
void TDataSet::ClearBuffers() {
    FBuffers.clear();
    FRecordCount = 0;
    FActiveRecord = 0;
    FBOF = true;
    FEOF = true;
}

// Position in the view of the record after this buffer, or -1 at the end. A new record without an
// anchor stands last, so nothing follows it. This may read more rows, so ViewCount has to be asked
// again after the fetch.
int TDataSet::NextPos(const TBuf& b) {
    if (b.New) {
        if (b.Anchor < 0) return -1;
        int p = ViewPos(b.Anchor);
        return p;  // the anchor itself follows the new record
    }
    int p = ViewPos(b.Row);
    if (p < 0) return -1;
    // The buffer window has reached the last row read: a window's worth
    // more, when the result has more.
    if (p + 1 >= ViewCount() && !AllRecordsFetched()) FetchRows(std::max(FBufferCount, 1));
    if (p + 1 >= ViewCount()) return -1;
    return p + 1;
}

void TDataSet::FetchAllRows() {
    while (!AllRecordsFetched()) FetchRows(std::numeric_limits<int>::max());
}

// Returns how much the view has grown, which may differ from Count. The record window is left as
// it is.
int TDataSet::FetchMoreRecords(int Count) {
    if (FState == dsInactive || Count <= 0 || AllRecordsFetched()) return 0;
    const int before = ViewCount();
    FetchRows(Count);
    return ViewCount() - before;
}

// The mirror of NextPos for new records: with the anchor at position 4, the record before the new
// one is 3 and the one after is 4. Without an anchor the record before it is the last row.
int TDataSet::PriorPos(const TBuf& b) const {
    if (b.New) {
        if (b.Anchor < 0) return ViewCount() - 1;
        int p = ViewPos(b.Anchor);
        return p < 0 ? -1 : p - 1;
    }
    int p = ViewPos(b.Row);
    return p <= 0 ? -1 : p - 1;
}

// A buffer keeps the row id and the calculated values only; stored values are read through
// GetRowValue when asked for. Starting from a blank buffer also drops old New and Editing marks.
void TDataSet::FetchInto(TBuf& b, int Pos) {
    b = TBuf();
    b.Row = ViewRow(Pos);
    if (!FCalcFields.empty()) GetCalcFields(b);
}

// Reduces the window to this one row, from which the callers grow it up or down. Pos must be a
// valid position in the view.
void TDataSet::ActivateAt(int Pos) {
    FBuffers.clear();
    FBuffers.emplace_back();
    FetchInto(FBuffers[0], Pos);
    FRecordCount = 1;
    FActiveRecord = 0;
    FBOF = false;
    FEOF = false;
}

// Adds the next row at the bottom, or starts with the first row when the window is empty. In a
// full window the top row drops out and FActiveRecord stays, so the same index then means the
// following record; MoveBy relies on that.
bool TDataSet::GetNextRecord() {
    if (FRecordCount == 0) {
        if (ViewCount() == 0) return false;
        ActivateAt(0);
        return true;
    }
    int pos = NextPos(FBuffers[FRecordCount - 1]);
    if (pos < 0) return false;
    TBuf b;
    FetchInto(b, pos);
    if (FRecordCount < FBufferCount) {
        FBuffers.push_back(std::move(b));
        ++FRecordCount;
    } else {
        FBuffers.erase(FBuffers.begin());
        FBuffers.push_back(std::move(b));
    }
    return true;
}

// Starts from the last row when the window is empty, which is how Last gets there. While there is
// room, FActiveRecord moves down with its record; in a full window the bottom row drops out and
// the index stays.
bool TDataSet::GetPriorRecord() {
    if (FRecordCount == 0) {
        int n = ViewCount();
        if (n == 0) return false;
        ActivateAt(n - 1);
        return true;
    }
    int pos = PriorPos(FBuffers[0]);
    if (pos < 0) return false;
    TBuf b;
    FetchInto(b, pos);
    FBuffers.insert(FBuffers.begin(), std::move(b));
    if (FRecordCount < FBufferCount) {
        ++FRecordCount;
        ++FActiveRecord;
    } else {
        FBuffers.pop_back();
    }
    return true;
}

// Fills free slots only, so it never scrolls rows out of the window. GetPriorRecords does the same
// upwards.
int TDataSet::GetNextRecords() {
    int n = 0;
    while (FRecordCount < FBufferCount && GetNextRecord()) ++n;
    return n;
}

int TDataSet::GetPriorRecords() {
    int n = 0;
    while (FRecordCount < FBufferCount && GetPriorRecord()) ++n;
    return n;
}

// Rebuilds the window around a row given by id, or around FallbackPos when that row is not in the
// view. The fallback is cut to the last row: after deleting the last of 10 rows, position 9
// becomes 8. A negative result empties the window.
void TDataSet::Resync(TRowId PreferRow, int FallbackPos, bool Center) {
    int n = ViewCount();
    int pos = PreferRow >= 0 ? ViewPos(PreferRow) : -1;
    if (pos < 0) pos = std::min(FallbackPos, n - 1);
    if (n == 0 || pos < 0) {
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    // Number of rows wanted above the active one. Centred in a window of 10 that is 4; otherwise
    // the record keeps its old index, so the display does not jump. It must be taken before
    // ActivateAt resets FActiveRecord.
    int count = Center ? (FBufferCount - 1) / 2 : std::min(FActiveRecord, FBufferCount - 1);
    ActivateAt(pos);
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    // Near the end of the data the rows below run out, and the slots left over are filled from
    // above.
    GetPriorRecords();
    DataEvent(deDataSetChange, 0);
}

// Called after filtering has changed the view: stays on the current record if it is still shown,
// otherwise goes to the first one.
void TDataSet::ViewChanged(TRowId Current) {
    if (FState == dsInactive) return;
    if (Current >= 0 && ViewPos(Current) >= 0) {
        Resync(Current, 0, false);
        return;
    }
    ClearBuffers();
    GetNextRecord();
    GetNextRecords();
    FBOF = true;
    DataEvent(deDataSetChange, 0);
}

// A record being inserted has no row yet and gives -1, the same as an empty window.
TDataSet::TRowId TDataSet::ActiveRow() const {
    if (FActiveRecord < 0 || FActiveRecord >= FRecordCount) return -1;
    const TBuf& b = FBuffers[FActiveRecord];
    return b.New ? -1 : b.Row;
}

TDataSet::TRowId TDataSet::CurrentRecordRow() const { return ActiveRow(); }

// The pointer goes into FBuffers and is dead once the list changes, so Post asks for it again
// after writing.
TDataSet::TBuf* TDataSet::EditingBuffer() {
    for (TBuf& b : FBuffers)
        if (b.Editing) return &b;
    return nullptr;
}

// ----------------------------------------------------------- field data

int TDataSet::CalcIndex(const TField* f) const {
    for (size_t i = 0; i < FCalcFields.size(); ++i)
        if (FCalcFields[i] == f) return static_cast<int>(i);
    return -1;
}

// Decides which record the fields speak for. The calculation and filter states come first, so that
// a handler working on another row reads that row even during an in-place read. An in-place read
// marked Active falls through to the active record.
const TDataSet::TBuf* TDataSet::ReadBuffer() const {
    switch (FState) {
    case dsInactive:
        return nullptr;
    case dsCalcFields:
        return FCalcBuf;
    case dsFilter:
        return &FFilterBuf;
    default:
        if (!FInstantReads.empty() && !FInstantReads.back().Active) return &FInstantReads.back().Buf;
        if (FActiveRecord < 0 || FActiveRecord >= FRecordCount) return nullptr;
        return &FBuffers[FActiveRecord];
    }
}

void TDataSet::BeginInstantRead(int Pos) {
    TInstantRead r;
    r.Pos = Pos;
    const TRowId active = ActiveRow();
    if (FState == dsInactive || Pos < 0 || Pos >= ViewCount()) {
        r.Buf.Row = -1;  // reads Null
    } else if (active >= 0 && ViewPos(active) == Pos) {
        // When the position is that of the active record, reads go through its own buffer and so
        // show values being edited, which the stored row does not have yet.
        r.Active = true;
    } else {
        FetchInto(r.Buf, Pos);
    }
    // Pushed last: if loading the row raises an error, nothing was added and no EndInstantRead is
    // due. Otherwise each begin needs its end, as reads nest and the top one counts.
    FInstantReads.push_back(std::move(r));
}

void TDataSet::EndInstantRead() {
    if (!FInstantReads.empty()) FInstantReads.pop_back();
}

void TDataSet::BeginInstantReadActive() {
    TInstantRead r;
    r.Active = true;
    const TRowId active = ActiveRow();
    r.Pos = FState == dsInactive || active < 0 ? -1 : ViewPos(active);
    FInstantReads.push_back(std::move(r));
}

// The place a record being inserted takes in the view: that of its anchor, which it stands before,
// or ViewCount when it goes after the last row.
int TDataSet::NewRecordViewPos() const {
    if (FState != dsInsert) return -1;
    for (int i = 0; i < FRecordCount; ++i) {
        const TBuf& b = FBuffers[static_cast<std::size_t>(i)];
        if (!b.New) continue;
        const int pos = b.Anchor >= 0 ? ViewPos(b.Anchor) : -1;
        return pos >= 0 ? pos : ViewCount();
    }
    return -1;
}

int TDataSet::InstantReadPos() const {
    if (!FInstantReads.empty()) return FInstantReads.back().Pos;
    const TRowId active = ActiveRow();
    return FState == dsInactive || active < 0 ? -1 : ViewPos(active);
}

Variant TDataSet::GetFieldData(const TField* Field) const {
    const TBuf* b = ReadBuffer();
    if (!b) return Variant::Null();
    if (Field->FieldKind() != fkData) {
        int ci = CalcIndex(Field);
        if (ci < 0 || ci >= static_cast<int>(b->Calc.size())) return Variant::Null();
        return b->Calc[ci];
    }
    int no = Field->FieldNo();
    if (no <= 0) return Variant::Null();
    // The edited record answers from FEditValues, so the stored row stays unseen until Post or
    // Cancel. Field numbers count from 1, the vector from 0.
    if (b->Editing) return no <= static_cast<int>(FEditValues.size()) ? FEditValues[no - 1] : Variant::Null();
    if (b->Row < 0) return Variant::Null();
    return GetRowValue(b->Row, no);
}

// Data fields are written to FEditValues, never to the row itself; Post does that. Calculated
// fields can be written only during calculation, and their value goes into the buffer being
// calculated.
void TDataSet::SetFieldData(TField* Field, const Variant& Value) {
    if (!InWriteModes(FState)) DatabaseError(QStringLiteral("Набор данных не в режиме правки или вставки"), this);
    if (Field->FieldKind() != fkData) {
        if (FState != dsCalcFields && FState != dsInternalCalc)
            DatabaseErrorFmt(QStringLiteral("Поле «%s» изменить нельзя"), {Field->DisplayName()}, this);
        int ci = CalcIndex(Field);
        if (FCalcBuf && ci >= 0 && ci < static_cast<int>(FCalcBuf->Calc.size())) FCalcBuf->Calc[ci] = Value;
        return;
    }
    if (FState == dsCalcFields || FState == dsFilter)
        DatabaseErrorFmt(QStringLiteral("Поле «%s» изменить нельзя"), {Field->DisplayName()}, this);
    // A read-only field still accepts a value in dsSetKey, where the value is a search key and not
    // a change to the record.
    if (Field->ReadOnly() && FState != dsSetKey)
        DatabaseErrorFmt(QStringLiteral("Поле «%s» изменить нельзя"), {Field->DisplayName()}, this);
    int no = Field->FieldNo();
    if (no <= 0 || no > static_cast<int>(FEditValues.size()))
        DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {Field->FieldName()}, this);
    // OnValidate runs before the value is stored, so a handler that throws leaves the old value in
    // place. FValidating points to the caller's value and must be cleared on both ways out, or it
    // would dangle.
    if (Field->OnValidate) {
        Field->FValidating = &Value;
        try {
            Field->OnValidate(Field);
        } catch (...) {
            Field->FValidating = nullptr;
            throw;
        }
        Field->FValidating = nullptr;
    }
    FEditValues[no - 1] = Value;
    // The event comes first: it marks the record as modified and recalculates, so OnChange already
    // sees fresh calculated values.
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
    if (Field->OnChange) Field->OnChange(Field);
}

// Fills b.Calc by making b the record that fields read from. Lookup fields are resolved first and
// OnCalcFields runs after them, so the handler can use lookup results, but a lookup key cannot use
// what the handler computes.
void TDataSet::GetCalcFields(TBuf& b) {
    b.Calc.assign(FCalcFields.size(), Variant::Null());
    if (FCalcFields.empty()) return;
    // The previous buffer is kept because calculations can nest; the inner one must put back what
    // the outer one was reading.
    TBuf* savedBuf = FCalcBuf;
    bool savedModified = FModified;
    FCalcBuf = &b;
    TDataSetState saved = SetTempState(dsCalcFields);
    auto restore = [&] {
        RestoreState(saved);
        FCalcBuf = savedBuf;
        FModified = savedModified;
    };
    try {
        for (size_t i = 0; i < FCalcFields.size(); ++i) {
            TField* f = FCalcFields[i];
            if (f->FieldKind() != fkLookup || !f->LookupDataSet() || !f->LookupDataSet()->Active()) continue;
            if (f->KeyFields().isEmpty() || f->LookupKeyFields().isEmpty() || f->LookupResultField().isEmpty()) continue;
            Variant key = FieldValues(f->KeyFields());
            // A key with an empty part leaves the lookup Null. Without this test FindRecord would
            // match rows whose key is empty, since it treats an empty key value as a search for
            // empty fields.
            bool anyNull = key.IsNullOrEmpty();
            if (key.IsArray())
                for (int k = key.ArrayLowBound(); k <= key.ArrayHighBound(); ++k) anyNull = anyNull || key[k].IsNullOrEmpty();
            if (!anyNull) b.Calc[i] = f->LookupDataSet()->Lookup(f->LookupKeyFields(), key, f->LookupResultField());
        }
        if (OnCalcFields && FAutoCalcFields) OnCalcFields(this);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// In editing the edited buffer is recalculated, whatever FActiveRecord points to; otherwise the
// active one.
void TDataSet::CalculateActive() {
    if (FCalcFields.empty() || FRecordCount == 0) return;
    TBuf* b = EditingBuffer();
    if (!b) b = &FBuffers[std::clamp(FActiveRecord, 0, FRecordCount - 1)];
    GetCalcFields(*b);
}

// Asks only the OnFilterRecord handler; the filter text is not looked at here. A row is accepted
// unless the handler sets accept to false.
bool TDataSet::RecordAccepted(TRowId Row) {
    if (!FFiltered || !OnFilterRecord) return true;
    FFilterBuf = TBuf();
    FFilterBuf.Row = Row;
    TDataSetState saved = SetTempState(dsFilter);
    bool accept = true;
    try {
        if (!FCalcFields.empty()) {
            // Calculated values of the tested row, for handlers that read them.
            RestoreState(saved);
            TBuf tmp;
            tmp.Row = Row;
            GetCalcFields(tmp);
            FFilterBuf.Calc = tmp.Calc;
            saved = SetTempState(dsFilter);
        }
        OnFilterRecord(this, accept);
    } catch (...) {
        RestoreState(saved);
        throw;
    }
    RestoreState(saved);
    return accept;
}

// ------------------------------------------------------------ navigation

bool TDataSet::IsEmpty() const { return FState == dsInactive || FRecordCount == 0; }

void TDataSet::First() {
    CheckBrowseMode();
    DoNotify(BeforeScroll);
    ClearBuffers();
    // Starting from an empty window, this loads the first row, and the next call fills up the
    // rest.
    GetNextRecord();
    GetNextRecords();
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    DoNotify(AfterScroll);
}

void TDataSet::Last() {
    CheckBrowseMode();
    // GetPriorRecord starts from the end of what has been read, so everything must be read before
    // the true last row can be found.
    FetchAllRows();
    DoNotify(BeforeScroll);
    ClearBuffers();
    GetPriorRecord();
    GetPriorRecords();
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    DoNotify(AfterScroll);
}

// Moves by up to Distance records, backwards when negative, and returns the steps really made.
// scrollCount tells the links how far the rows shifted: in a full window of 5 with index 3, moving
// by 4 takes one step inside the window and three that scroll, giving scrollCount -3 and a result
// of 4.
int TDataSet::MoveBy(int Distance) {
    CheckBrowseMode();
    int result = 0;
    DoNotify(BeforeScroll);
    if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
        FBOF = false;
        FEOF = false;
        int scrollCount = 0;
        while (Distance > 0) {
            if (FActiveRecord < FRecordCount - 1) {
                ++FActiveRecord;
            } else {
                bool full = FRecordCount >= FBufferCount;
                // FEOF is set only by trying to go beyond the last record; landing on it leaves
                // the flag false.
                if (!GetNextRecord()) { FEOF = true; break; }
                if (full) --scrollCount;
                else FActiveRecord = FRecordCount - 1;
            }
            --Distance;
            ++result;
        }
        while (Distance < 0) {
            if (FActiveRecord > 0) {
                --FActiveRecord;
            } else {
                if (!GetPriorRecord()) { FBOF = true; break; }
                ++scrollCount;
                // In a window with free slots GetPriorRecord has moved the index to 1 to follow
                // the old record; 0 is the row just added.
                FActiveRecord = 0;
            }
            ++Distance;
            --result;
        }
        DataEvent(deDataSetScroll, scrollCount);
        DoNotify(AfterScroll);
    }
    return result;
}

// Counts from 1. An empty open set gives 0, while a closed one or an insert in progress gives -1.
int TDataSet::RecNo() const {
    if (FState == dsInactive || FState == dsInsert) return -1;
    if (!FInstantReads.empty() && !FInstantReads.back().Active) return FInstantReads.back().Pos + 1;
    TRowId row = ActiveRow();
    if (row < 0) return FRecordCount == 0 ? 0 : -1;
    return ViewPos(row) + 1;
}

// Reads on until the wanted number can be reached. Numbers still out of range, and the current
// one, are ignored without events.
void TDataSet::SetRecNo(int Value) {
    CheckBrowseMode();
    while (Value > ViewCount() && !AllRecordsFetched()) FetchRows(Value - ViewCount());
    if (Value < 1 || Value > ViewCount() || Value == RecNo()) return;
    DoNotify(BeforeScroll);
    Resync(ViewRow(Value - 1), Value - 1, true);
    DoNotify(AfterScroll);
}

// Can be costly on a large result, as it reads all the remaining rows to learn the count.
int TDataSet::RecordCount() const {
    if (FState == dsInactive) return 0;
    // Reading the rest changes no record shown so far: the count is what
    // it has always been, only known now.
    const_cast<TDataSet*>(this)->FetchAllRows();
    return ViewCount();
}

// --------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    switch (FState) {
    case dsEdit:
    case dsInsert:
        // Links may hand over values still held in their controls here, which can set FModified,
        // so the flag is tested only afterwards.
        UpdateRecord();
        if (FModified) Post(); else Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord() {
    if (!InWriteModes(FState)) DatabaseError(QStringLiteral("Набор данных не в режиме правки или вставки"), this);
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModify();
    DoNotify(BeforeInsert);
    DoNotify(BeforeScroll);
}

// Expects the caller to have put a buffer marked New and Editing into the window. FEditValues gets
// one Null per field definition, which field numbers 1 to Count then address.
void TDataSet::EndInsertAppend() {
    FEditValues.assign(FFieldDefs.Count(), Variant::Null());
    SetState(dsInsert);
    try {
        InitNewRecord();
        DoNotify(OnNewRecord);
    } catch (...) {
        // A failed initialisation takes the new record out again and returns to its anchor, or to
        // the last row without one. The anchor is read before the erase, which invalidates b.
        TBuf* b = EditingBuffer();
        TRowId anchor = b ? b->Anchor : -1;
        if (b) FBuffers.erase(FBuffers.begin() + (b - FBuffers.data()));
        FRecordCount = static_cast<int>(FBuffers.size());
        FEditValues.clear();
        SetState(dsBrowse);
        Resync(anchor, ViewCount() - 1, false);
        throw;
    }
    // Defaults filled in by InitNewRecord or OnNewRecord do not count as changes, so
    // CheckBrowseMode cancels a new record the user never touched instead of posting it.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    DoNotify(AfterInsert);
    DoNotify(AfterScroll);
}

void TDataSet::Insert() {
    BeginInsertAppend();
    TBuf nb;
    nb.New = true;
    nb.Editing = true;
    // The new record takes the index of the active one and remembers that row as the one it stands
    // before. In a full window of 5 with index 2, the old active record moves to 3 and the bottom
    // row drops out.
    nb.Anchor = FRecordCount > 0 ? FBuffers[FActiveRecord].Row : -1;
    nb.Calc.assign(FCalcFields.size(), Variant::Null());
    if (FRecordCount == 0) FActiveRecord = 0;
    FBuffers.insert(FBuffers.begin() + FActiveRecord, std::move(nb));
    if (FRecordCount < FBufferCount) ++FRecordCount;
    else FBuffers.pop_back();
    EndInsertAppend();
}

void TDataSet::Append() {
    BeginInsertAppend();
    FetchAllRows();  // the new record goes after the last one
    ClearBuffers();
    TBuf nb;
    nb.New = true;
    nb.Editing = true;
    nb.Calc.assign(FCalcFields.size(), Variant::Null());
    FBuffers.push_back(std::move(nb));
    FRecordCount = 1;
    FActiveRecord = 0;
    // Unlike Insert, no anchor is given, so the rows loaded above come from the end of the view.
    // FEOF stays true from ClearBuffers.
    FBOF = false;
    GetPriorRecords();
    EndInsertAppend();
}

// On an empty data set there is nothing to edit, so a new record is inserted instead.
void TDataSet::Edit() {
    if (InEditModes(FState)) return;
    CheckActive();
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoNotify(BeforeEdit);
    // Taken only after BeforeEdit, since a handler may move through the records and so rebuild
    // FBuffers.
    TBuf& b = FBuffers[FActiveRecord];
    FEditValues.assign(FFieldDefs.Count(), Variant::Null());
    // Works on a copy of the row, so Cancel has only to throw the copy away.
    for (int i = 0; i < FFieldDefs.Count(); ++i) FEditValues[i] = GetRowValue(b.Row, i + 1);
    b.Editing = true;
    if (!FCalcFields.empty()) GetCalcFields(b);
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoNotify(AfterEdit);
}

void TDataSet::Post() {
    // Lets the links deliver pending input before required fields are checked. In write states
    // other than edit and insert, such as dsSetKey, Post ends right after this.
    UpdateRecord();
    if (!InEditModes(FState)) return;
    DataEvent(deCheckBrowseMode, 0);
    DoNotify(BeforePost);
    CheckRequiredFields();
    TBuf* b = EditingBuffer();
    if (!b) DatabaseError(QStringLiteral("Набор данных не в режиме правки или вставки"), this);
    // The record is written first; when that fails the data set stays in its
    // editing state with the values the user typed.
    TRowId row = InternalPostRow(b->New ? -1 : b->Row, b->Anchor, FEditValues);
    b = EditingBuffer();
    if (b) {
        b->Row = row;
        b->New = false;
        b->Editing = false;
    }
    FEditValues.clear();
    SetState(dsBrowse);
    // The row is found again by id, because the new values may have moved it in the order. If the
    // view no longer shows it, the first row becomes current.
    Resync(row, 0, false);
    DoNotify(AfterPost);
}

void TDataSet::Cancel() {
    if (!InEditModes(FState)) return;
    DataEvent(deCheckBrowseMode, 0);
    DoNotify(BeforeCancel);
    // Noted before SetState changes the state. Leaving an insert changes the current record, so
    // scroll events belong to it; leaving an edit stays on the same row.
    bool scrollEvents = FState == dsInsert;
    if (scrollEvents) DoNotify(BeforeScroll);
    TRowId prefer = -1;
    int fallback = 0;
    if (TBuf* b = EditingBuffer()) {
        if (b->New) {
            // A dropped new record gives way to the row it was put before, or to the last row when
            // it had no anchor.
            prefer = b->Anchor;
            fallback = ViewCount() - 1;
            FBuffers.erase(FBuffers.begin() + (b - FBuffers.data()));
            FRecordCount = static_cast<int>(FBuffers.size());
        } else {
            prefer = b->Row;
            b->Editing = false;
        }
    }
    FEditValues.clear();
    SetState(dsBrowse);
    Resync(prefer, fallback, false);
    DoNotify(AfterCancel);
    if (scrollEvents) DoNotify(AfterScroll);
}

// During an insert the record is not stored yet, so deleting it means cancelling. In dsEdit the
// row is deleted without posting the typed values.
void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (FRecordCount == 0) DatabaseError(QStringLiteral("Действие невозможно: набор данных пуст"), this);
    DataEvent(deCheckBrowseMode, 0);
    DoNotify(BeforeDelete);
    DoNotify(BeforeScroll);
    TRowId row = FBuffers[std::clamp(FActiveRecord, 0, FRecordCount - 1)].Row;
    // Taken while the row still exists. After the deletion the next row has moved up to this
    // position and becomes current.
    int pos = ViewPos(row);
    InternalDeleteRow(row);
    for (TBuf& b : FBuffers) b.Editing = false;
    FEditValues.clear();
    SetState(dsBrowse);
    Resync(-1, std::max(pos, 0), false);
    DoNotify(AfterDelete);
    DoNotify(AfterScroll);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    DoNotify(BeforeRefresh);
    // Id and position are both noted beforehand: if the refresh loses the row, the record now at
    // its old position becomes current.
    TRowId cur = ActiveRow();
    int pos = std::max(0, cur >= 0 ? ViewPos(cur) : 0);
    InternalRefresh();
    Resync(cur, pos, false);
    DoNotify(AfterRefresh);
}

// ------------------------------------------------------------- bookmarks

TBookmark TDataSet::Bookmark() const {
    // A record read in place answers for itself.
    if (!FInstantReads.empty() && !FInstantReads.back().Active && FState != dsInactive)
        return FInstantReads.back().Buf.Row >= 0 ? MakeBookmark(FInstantReads.back().Buf.Row) : nullptr;
    TRowId row = ActiveRow();
    if (FState == dsInactive || row < 0) return nullptr;
    return MakeBookmark(row);
}

// A null bookmark is ignored, but one whose row is gone or not in the view raises an error, before
// any scroll event.
void TDataSet::GotoBookmark(const TBookmark& Value) {
    if (!Value) return;
    CheckBrowseMode();
    TRowId row = -1;
    if (!DecodeBookmark(Value, row) || !RowExists(row) || ViewPos(row) < 0)
        DatabaseError(QStringLiteral("Запись не найдена"), this);
    DoNotify(BeforeScroll);
    Resync(row, 0, true);
    DoNotify(AfterScroll);
}

bool TDataSet::BookmarkValid(const TBookmark& Value) const {
    TRowId row = -1;
    if (FState == dsInactive || !DecodeBookmark(Value, row)) return false;
    return RowExists(row) && ViewPos(row) >= 0;
}

// Null sorts before any bookmark, and two nulls are equal.
int TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
    if (!A && !B) return 0;
    if (!A) return -1;
    if (!B) return 1;
    TRowId ra = -1, rb = -1;
    DecodeBookmark(A, ra);
    DecodeBookmark(B, rb);
    if (ra == rb) return 0;
    // Shown rows by their place in the current order; rows not shown after
    // them by id, so that the order stays total.
    const std::int64_t n = ViewCount();
    // With 10 rows in the view, shown rows get keys 0 to 9, and a hidden row with id 7 gets 10 + 7
    // + 1 = 18, so hidden rows come after the shown ones.
    auto key = [&](TRowId r) -> std::int64_t {
        int p = (r >= 0 && RowExists(r)) ? ViewPos(r) : -1;
        return p >= 0 ? p : n + r + 1;
    };
    std::int64_t ka = key(ra), kb = key(rb);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// ------------------------------------------------------------- filtering

void TDataSet::SetFilter(const String& Value) {
    if (FState != dsInactive) {
        CheckBrowseMode();
        FilterTextChanging(Value);  // raises on a bad text; nothing changed yet
        // Read after CheckBrowseMode, which may have posted a record and changed the current row.
        // With filtering switched off the text is only stored, and the view stays.
        TRowId cur = ActiveRow();
        FFilterText = Value;
        if (FFiltered) {
            InternalRefilter();
            ViewChanged(cur);
        }
    } else {
        FFilterText = Value;
    }
}

void TDataSet::SetFiltered(bool Value) {
    if (Value == FFiltered) return;
    if (FState == dsInactive) {
        FFiltered = Value;
        return;
    }
    CheckBrowseMode();
    TRowId cur = ActiveRow();
    // The flag is set before refiltering, as RecordAccepted reads it. On failure it is put back
    // and the view is built again with the old setting before the error goes on.
    FFiltered = Value;
    try {
        InternalRefilter();
    } catch (...) {
        FFiltered = !Value;
        InternalRefilter();
        throw;
    }
    ViewChanged(cur);
}

// ------------------------------------------------------------- searching

int TDataSet::FindRecord(const std::vector<TField*>& Fields, const Variant& KeyValues, TLocateOptions Options) {
    std::vector<Variant> keys;
    if (Fields.size() == 1 && !KeyValues.IsArray()) {
        keys.push_back(KeyValues);
    } else {
        if (!KeyValues.IsArray() || KeyValues.ArrayHighBound() - KeyValues.ArrayLowBound() + 1 != static_cast<int>(Fields.size()))
            DatabaseError(QStringLiteral("Число значений ключа не совпадает с числом ключевых полей"), this);
        for (int i = KeyValues.ArrayLowBound(); i <= KeyValues.ArrayHighBound(); ++i) keys.push_back(KeyValues[i]);
    }
    const bool ci = Options.Contains(loCaseInsensitive);
    const bool partial = Options.Contains(loPartialKey);
    struct TKey {
        int FieldNo;
        bool Text;
        bool Null;
        String S;
        Variant V;
    };
    // The keys are converted and case-folded once here instead of for each row.
    std::vector<TKey> prepared;
    for (size_t i = 0; i < Fields.size(); ++i) {
        TField* f = Fields[i];
        if (f->FieldKind() != fkData)
            DatabaseErrorFmt(QStringLiteral("По полю «%s» искать нельзя"), {f->FieldName()}, this);
        TKey k;
        k.FieldNo = f->FieldNo();
        k.Text = IsStringFieldType(f->DataType());
        k.Null = keys[i].IsNullOrEmpty();
        if (!k.Null) {
            if (k.Text) k.S = ci ? keys[i].AsString().toCaseFolded() : keys[i].AsString();
            else k.V = f->Convert(keys[i]);
        }
        prepared.push_back(std::move(k));
    }
    for (int pos = 0;; ++pos) {
        // Rows not read yet are read as the search reaches them.
        while (pos >= ViewCount() && !AllRecordsFetched()) FetchRows(std::max(FBufferCount, 1));
        if (pos >= ViewCount()) break;
        TRowId row = ViewRow(pos);
        bool match = true;
        for (const TKey& k : prepared) {
            Variant v = GetRowValue(row, k.FieldNo);
            // An empty key value looks for empty fields, and a filled one never matches an empty
            // field.
            if (k.Null) { match = v.IsNullOrEmpty(); }
            else if (v.IsNullOrEmpty()) { match = false; }
            else if (k.Text) {
                String s = v.AsString();
                if (ci) s = s.toCaseFolded();
                // Only text fields know partial keys: \"an\" finds \"Anna\" with both options set,
                // but not with loPartialKey alone, because case then counts.
                match = partial ? s.startsWith(k.S) : s == k.S;
            } else {
                match = VarCompareValue(v, k.V) == vrEqual;
            }
            if (!match) break;
        }
        if (match) return pos;
    }
    return -1;
}

// When nothing is found, no scroll event is raised and the record stays, though a pending edit has
// been ended by then and more rows may have been read.
bool TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    CheckBrowseMode();
    int pos = FindRecord(GetFieldList(KeyFields), KeyValues, Options);
    if (pos < 0) return false;
    DoNotify(BeforeScroll);
    Resync(ViewRow(pos), pos, true);
    DoNotify(AfterScroll);
    return true;
}

// Reads values from another row without moving, without scroll events and without ending an edit.
// Keys are compared exactly, and no match gives Null.
Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
    CheckActive();
    int pos = FindRecord(GetFieldList(KeyFields), KeyValues, TLocateOptions());
    if (pos < 0) return Variant::Null();
    TBuf tmp;
    FetchInto(tmp, pos);
    TBuf* savedBuf = FCalcBuf;
    // In dsCalcFields the fields read from FCalcBuf, so ResultFields are taken from the found row.
    // FetchInto has filled its calculated values, so these can be asked for as well.
    FCalcBuf = &tmp;
    TDataSetState saved = SetTempState(dsCalcFields);
    Variant result;
    try {
        result = FieldValues(ResultFields);
    } catch (...) {
        RestoreState(saved);
        FCalcBuf = savedBuf;
        throw;
    }
    RestoreState(saved);
    FCalcBuf = savedBuf;
    return result;
}

// Writes past SetFieldData: no validation, no events and no FModified. Outside an insert, or with
// a number out of range, it does nothing.
void TDataSet::SetNewRecordValue(int FieldNo, const Variant& Value) {
    if (FState == dsInsert && FieldNo >= 1 && FieldNo <= static_cast<int>(FEditValues.size()))
        FEditValues[FieldNo - 1] = Value;
}

// Skips CheckCanClose and the BeforeClose and AfterClose events; the links still learn of the
// closing through SetState.
void TDataSet::CloseQuietly() {
    if (FState == dsInactive) return;
    SetState(dsInactive);
    CloseCursor();
}
