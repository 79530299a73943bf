// TMemDataSet: stored rows, the shown rows in the current order, writing
// posted records, sorting, filtering and the detail range of a master.

#include "platform/db/MemDataSet.h"

#include "platform/db/FilterExpr.h"
#include "platform/db/MemSort.h"

#include <algorithm>
#include <limits>

// ------------------------------------------------------- the row source

class TMemDataSet::TSource : public TFilterRowSource {
public:
    explicit TSource(const TMemDataSet& ds) : FDs(ds) {}
    int FindColumn(const String& Name) const override {
        // FieldDefs() cannot be called on a const data set, hence the cast; the definitions are
        // only searched here. Columns are made in the order of the field definitions, so the index
        // found also serves FColumns.
        return const_cast<TMemDataSet&>(FDs).FieldDefs()->IndexOf(Name);
    }
    TFieldType ColumnType(int Col) const override { return FDs.FColumns[Col].Type(); }
    bool IsNull(int Col, std::int64_t Row) const override { return FDs.FColumns[Col].IsNull(Row); }
    double AsFloat(int Col, std::int64_t Row) const override {
        const TMemColumn& c = FDs.FColumns[Col];
        switch (c.Kind()) {
        case TMemColumn::ckInt:
            // Fixed-point columns hold the value times 10000 as an integer: a stored 12500 comes
            // out as 1.25. Leaving the division out would make filters compare against numbers ten
            // thousand times too large.
            if (c.Type() == ftBCD || c.Type() == ftFMTBcd) return static_cast<double>(c.Int(Row)) / 10000.0;
            return static_cast<double>(c.Int(Row));
        case TMemColumn::ckFloat:
            return c.Float(Row);
        case TMemColumn::ckText: {
            double d = 0;
            TryStrToFloat(AsText(Col, Row), d);
            return d;
        }
        }
        return 0;
    }
    String AsText(int Col, std::int64_t Row) const override {
        const TMemColumn& c = FDs.FColumns[Col];
        if (c.Kind() == TMemColumn::ckText) {
            std::string_view t = c.Text(Row);
            return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
        }
        return VarToStr(c.Get(Row));
    }
    bool Utf8Text(int Col, std::int64_t Row, std::string_view& Text) const override {
        const TMemColumn& c = FDs.FColumns[Col];
        // Binary values are 8-bit characters, not UTF-8.
        if (c.Kind() != TMemColumn::ckText || c.Type() == ftBlob || c.Type() == ftGraphic) return false;
        // The view points into the column's own arena without a copy. It must be used before the
        // column is written to, as growing the arena can move the text.
        Text = c.Text(Row);
        return true;
    }

private:
    const TMemDataSet& FDs;
};

// ------------------------------------------------------ the master link

class TMasterDataLink : public TDataLink {
public:
    explicit TMasterDataLink(TMemDataSet* Detail) : FDetail(Detail) {}

protected:
    void ActiveChanged() override {
        // A detail that is not open has no rows to narrow down; its range is worked out when it
        // opens, in InternalRefilter.
        if (FDetail->Active()) FDetail->MasterChanged();
    }
    void CheckBrowseMode() override {
        if (FDetail->Active()) FDetail->CheckBrowseMode();
    }
    void RecordChanged(TField* Field) override {
        // While the master is in dsSetKey its fields hold search values being typed, not a current
        // record, so the detail must not follow them.
        if (!FDetail->Active() || DataSource()->State() == dsSetKey) return;
        // A null Field means that the record as a whole may have changed. With a given field, the
        // detail is looked at again only if that field is one of MasterFields; other edits in the
        // master cannot move the range.
        if (Field) {
            bool isKey = false;
            for (TField* f : DataSet()->GetFieldList(FDetail->MasterFields())) isKey = isKey || f == Field;
            if (!isKey) return;
        }
        FDetail->MasterChanged();
    }

private:
    TMemDataSet* FDetail;
};

// ------------------------------------------------------------ lifetime

TMemDataSet::TMemDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// The derived part is already destroyed here, so virtual calls made during this close reach the
// overrides of this class at the deepest. A descendant with resources of its own to close has to
// do it in its own destructor.
TMemDataSet::~TMemDataSet() { CloseQuietly(); }

// Counts capacities rather than sizes, so room reserved but not filled is included. FDeleted needs
// no factor, as its entries are one byte.
std::size_t TMemDataSet::StorageBytes() const {
    std::size_t n = FDeleted.capacity() + (FOrder.capacity() + FView.capacity()) * sizeof(TRowId) +
                    FViewPos.capacity() * sizeof(int);
    for (const TMemColumn& c : FColumns) n += c.MemoryBytes() + sizeof(TMemColumn);
    return n;
}

// The order of the steps matters: columns must exist before LoadRows can append to them, rows must
// be counted before a view is built, and the filter must be parsed before InternalRefilter uses
// it. An exception at any step leaves the open unfinished.
void TMemDataSet::InternalOpen() {
    TMemDataSet::InternalClose();  // the same clean slate; not the derived close
    FMasterKey.clear();
    for (int i = 0; i < FFieldDefs.Count(); ++i) FColumns.emplace_back(FFieldDefs.Items(i)->DataType);
    // Numbering starts at 1 in every column; AddRows then lifts the counters of the auto-increment
    // columns above the keys that were loaded.
    FAutoIncNext.assign(FColumns.size(), 1);
    LoadRows();
    // LoadRows may call RowsAppended itself. If it only filled the columns, the row count is still
    // 0 while the first column has cells, and the rows are counted here.
    if (StoredRowCount() == 0 && !FColumns.empty() && FColumns[0].Count() > 0) RowsAppended();
    if (!Filter().trimmed().isEmpty()) FilterTextChanging(Filter());
    if (!FSort.trimmed().isEmpty()) ParseSortText(FSort, TSource(*this));  // a bad text fails the open
    InternalRefilter();
}

// Drops the rows and everything derived from them, but keeps the Sort text and the master-detail
// names, so a later open applies them again. With FViewIsOrder false and FView empty, the view
// counts zero rows.
void TMemDataSet::InternalClose() {
    FPlainView = true;
    FRowCount = 0;
    FOrderIsStored = true;
    FViewIsOrder = false;
    FColumns.clear();
    FDeleted.clear();
    FOrder.clear();
    FView.clear();
    FViewPos.clear();
    FFilterExpr.reset();
    FMasterKeyValid = false;
}

void TMemDataSet::RowsAppended() { AddRows(false); }

// The first column alone tells how many rows there are, so the caller must have appended to every
// column before this runs. The rows from FRowCount up to that count are the new ones.
void TMemDataSet::AddRows(bool Shown) {
    const std::size_t rows = FColumns.empty() ? 0 : FColumns[0].Count();
    const std::size_t old = static_cast<std::size_t>(FRowCount);
    // Rows read for a range or a search are not shown until the view is
    // built again.
    if (!Shown) MaterializeView();
    // Once the order is an explicit list, new rows have to be entered in it as live rows at the
    // end. Otherwise raising FRowCount is enough.
    if (!FOrderIsStored) {
        FDeleted.resize(rows, 0);
        if (FOrder.capacity() < rows) FOrder.reserve(std::max(rows, FOrder.capacity() * 2));  // rows come in packets
        for (std::size_t r = old; r < rows; ++r) FOrder.push_back(static_cast<TRowId>(r));
    }
    // New rows start as not shown. When the view is held as the stored order there is no position
    // list, and the higher FRowCount below already shows them.
    if (!FViewIsOrder) FViewPos.resize(rows, -1);
    FRowCount = static_cast<TRowId>(rows);
    for (std::size_t c = 0; c < FColumns.size(); ++c) {
        const TMemColumn& col = FColumns[c];
        if (col.Type() != ftAutoInc) continue;
        // Only the new rows are scanned. With a counter at 5 and loaded keys 3 and 9, the counter
        // ends at 10, so the next numbered insert does not repeat a key.
        for (std::size_t r = old; r < rows; ++r)
            if (!col.IsNull(static_cast<TRowId>(r))) {
                // A file may hold the largest key already; no number follows
                // it, and the next insert is refused by the file, not wrapped.
                const auto v = col.Int(static_cast<TRowId>(r));
                FAutoIncNext[c] = std::max(FAutoIncNext[c], v < std::numeric_limits<decltype(v)>::max() ? v + 1 : v);
            }
    }
}

int TMemDataSet::RowsFetched() {
    const TRowId from = StoredRowCount();
    AddRows(true);
    const TRowId to = StoredRowCount();
    // A view held as the stored order has grown with FRowCount already. A plain view held as a
    // list gets the rows at its end; a view that is filtered, sorted or ranged does not show them
    // until it is rebuilt.
    if (FPlainView && !FViewIsOrder) {
        // Doubling keeps many small fetches from reallocating the list each time.
        if (FView.capacity() < static_cast<std::size_t>(to)) FView.reserve(std::max(static_cast<std::size_t>(to), FView.capacity() * 2));
        for (TRowId r = from; r < to; ++r) {
            FViewPos[r] = static_cast<int>(FView.size());
            FView.push_back(r);
        }
    }
    return static_cast<int>(to - from);
}

// Must run before a row is deleted or inserted among the others, and before FRowCount grows, as
// the lists are filled from the present count. Calling it again does nothing.
void TMemDataSet::MaterializeOrder() {
    if (!FOrderIsStored) return;
    const std::size_t n = static_cast<std::size_t>(FRowCount);
    FOrder.resize(n);
    for (std::size_t r = 0; r < n; ++r) FOrder[r] = static_cast<TRowId>(r);
    FDeleted.assign(n, 0);
    FOrderIsStored = false;
}

// Writes out the view that FViewIsOrder stood for: with three rows, FView and FViewPos both become
// 0, 1, 2. From then on rows can be put in or taken out singly.
void TMemDataSet::MaterializeView() {
    if (!FViewIsOrder) return;
    const std::size_t n = static_cast<std::size_t>(FRowCount);
    FView.resize(n);
    FViewPos.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
        FView[r] = static_cast<TRowId>(r);
        FViewPos[r] = static_cast<int>(r);
    }
    FViewIsOrder = false;
}

std::vector<Variant> TMemDataSet::RowValues(TRowId Row) const {
    std::vector<Variant> v;
    v.reserve(FColumns.size());
    for (const TMemColumn& c : FColumns) v.push_back(c.Get(Row));
    return v;
}

void TMemDataSet::SetRowValues(TRowId Row, const std::vector<Variant>& Values) {
    // Columns beyond the end of Values keep what they hold, so a short list changes only the
    // leading columns.
    for (std::size_t c = 0; c < FColumns.size() && c < Values.size(); ++c) FColumns[c].Set(Row, Values[c]);
}

// Refreshes the places from From on, which suffices after one insertion or removal there: removing
// place 1 from the view 4, 7, 9 leaves 4, 9, and only row 9 moves from place 2 to 1. A removed row
// must be set to -1 by the caller; From 0 resets every row first.
void TMemDataSet::RebuildViewPos(std::size_t From) {
    if (From == 0) std::fill(FViewPos.begin(), FViewPos.end(), -1);
    for (std::size_t p = From; p < FView.size(); ++p) FViewPos[FView[p]] = static_cast<int>(p);
}

// ---------------------------------------------------------- writing

void TMemDataSet::BeforeWrite(TWriteKind Kind, TRowId, std::vector<Variant>& Values) {
    // The number is written into Values, so the row stored afterwards and a descendant's own write
    // see the same key. A key given by the user pushes the counter past it instead: with the
    // counter at 4, a given 10 makes the next number 11.
    if (Kind != wkInsert) return;
    for (std::size_t c = 0; c < FColumns.size() && c < Values.size(); ++c) {
        if (FColumns[c].Type() != ftAutoInc) continue;
        if (Values[c].IsNullOrEmpty()) Values[c] = Variant(static_cast<long long>(FAutoIncNext[c]++));
        else FAutoIncNext[c] = std::max(FAutoIncNext[c], Values[c].AsInt64() + 1);
    }
}

TDataSet::TRowId TMemDataSet::InternalPostRow(TRowId Row, TRowId Anchor, std::vector<Variant>& Values) {
    // Changed rows stand among all the others, as they would after a whole read.
    FetchAllRows();
    if (Row >= 0) {
        // The old values are copied before the row is overwritten, for AfterWrite. BeforeWrite
        // comes ahead of SetRowValues so that an exception in it leaves the stored row unchanged.
        // An updated row keeps its place in the view even if its sort or filter values changed.
        std::vector<Variant> old = RowValues(Row);
        BeforeWrite(wkUpdate, Row, Values);
        SetRowValues(Row, Values);
        AfterWrite(wkUpdate, Row, old);
        return Row;
    }
    BeforeWrite(wkInsert, -1, Values);
    // Both lists are made while FRowCount still excludes the new row, which is then added to each
    // by hand. Making them after the append would enter it twice.
    MaterializeOrder();
    MaterializeView();
    const TRowId r = StoredRowCount();
    // Every column gets exactly one cell, Null where Values is too short; columns of different
    // lengths would shift the values of later rows.
    for (std::size_t c = 0; c < FColumns.size(); ++c) FColumns[c].Append(c < Values.size() ? Values[c] : Variant::Null());
    FDeleted.push_back(0);
    FViewPos.push_back(-1);
    ++FRowCount;
    // The new row goes in front of Anchor: order 0, 1, 2 with Anchor 1 and new row 3 becomes 0, 3,
    // 1, 2. Without an anchor, or when it is no longer live, the row goes to the end.
    auto it = Anchor >= 0 ? std::find(FOrder.begin(), FOrder.end(), Anchor) : FOrder.end();
    FOrder.insert(it, r);
    // A new record stays where it was entered until the order or the filter
    // is applied again, even when it would not pass the filter.
    int vp = Anchor >= 0 ? ViewPos(Anchor) : -1;
    // An anchor that is not shown gives no place, so the row is added at the end of the view.
    if (vp < 0) vp = static_cast<int>(FView.size());
    FView.insert(FView.begin() + vp, r);
    RebuildViewPos(static_cast<std::size_t>(vp));
    AfterWrite(wkInsert, r, {});
    return r;
}

void TMemDataSet::InternalDeleteRow(TRowId Row) {
    FetchAllRows();
    std::vector<Variant> none;
    BeforeWrite(wkDelete, Row, none);
    std::vector<Variant> old = RowValues(Row);
    MaterializeOrder();
    MaterializeView();
    // The cells stay in the columns and the row is only marked, so the numbers of the other rows
    // do not shift and ReviveRow can bring it back.
    FDeleted[Row] = 1;
    auto it = std::find(FOrder.begin(), FOrder.end(), Row);
    if (it != FOrder.end()) FOrder.erase(it);
    int vp = ViewPos(Row);
    if (vp >= 0) {
        FView.erase(FView.begin() + vp);
        FViewPos[Row] = -1;
        RebuildViewPos(static_cast<std::size_t>(vp));
    }
    AfterWrite(wkDelete, Row, old);
}

void TMemDataSet::ReviveRow(TRowId Row) {
    if (FOrderIsStored || Row < 0 || Row >= StoredRowCount() || !FDeleted[Row]) return;  // none is deleted
    FDeleted[Row] = 0;
    // The row goes in front of the first live row with a higher number: reviving 2 in the order 0,
    // 1, 3 gives 0, 1, 2, 3. If none is higher it goes to the end.
    auto it = std::find_if(FOrder.begin(), FOrder.end(), [&](TRowId r) { return r > Row; });
    FOrder.insert(it, Row);
}

// Unlike InternalDeleteRow this calls neither BeforeWrite nor AfterWrite and leaves FView alone,
// so the dropped row stays listed until the caller rebuilds the view. Dropping a row twice has no
// further effect.
void TMemDataSet::DropRow(TRowId Row) {
    if (Row < 0 || Row >= StoredRowCount()) return;
    MaterializeOrder();
    MaterializeView();
    if (FDeleted[Row]) return;
    FDeleted[Row] = 1;
    auto it = std::find(FOrder.begin(), FOrder.end(), Row);
    if (it != FOrder.end()) FOrder.erase(it);
}

void TMemDataSet::RebuildView() {
    if (!Active()) return;
    // The current row is noted before the view changes, since the same position may mean another
    // row afterwards.
    TRowId cur = ActiveRow();
    InternalRefilter();
    ViewChanged(cur);
}

// ------------------------------------------------------ order and filter

void TMemDataSet::InternalRefilter() {
    TSource src(*this);
    // A detail is in its master's range from its opening on.
    const bool linked = FMasterLink && FMasterLink->DataSource();
    if (linked && !FMasterKeyValid && (!FDetailCols.empty() || !FIndexFieldNames.trimmed().isEmpty())) PrepareMasterKey();
    // A detail with index fields counts as ranged even without a valid key. InMasterRange then
    // refuses every row, so a detail whose master has no current key shows nothing rather than
    // everything.
    const bool ranged = linked && !FDetailCols.empty();
    const bool filtered = Filtered();
    const TFilterExpr* expr = filtered ? FFilterExpr.get() : nullptr;
    const bool handler = filtered && HasFilterHandler();
    const bool sorted = !FSort.trimmed().isEmpty();
    FPlainView = !ranged && !expr && !handler && !sorted;
    // FPlainView has to be set before this call, as the base decides by it whether to fetch. The
    // call in turn precedes any use of the row count below, because it may add rows.
    RowsForView(ranged ? &FDetailCols : nullptr, ranged && FMasterKeyValid ? &FMasterKey : nullptr);
    if (FPlainView && FOrderIsStored && ViewMayStayStoredOrder()) {
        // Swapping with an empty temporary gives the memory back, which clear() would not do.
        // ViewCount, ViewRow and ViewPos then work from FRowCount alone.
        std::vector<TRowId>().swap(FView);
        std::vector<int>().swap(FViewPos);
        FViewIsOrder = true;
        return;
    }
    std::vector<TRowId> rows;
    const std::size_t stored = FOrderIsStored ? static_cast<std::size_t>(FRowCount) : FOrder.size();
    // Unless a handler or a master's range looks at the data set while the
    // new view is made, nothing reads the old one meanwhile: its room takes
    // the new view, rather than the room of every row's place being given
    // back to the system and taken from it anew at each filter.
    const bool reuse = !handler && !ranged;
    if (reuse) {
        rows.swap(FView);
        rows.clear();
    }
    try {
        rows.reserve(stored);
        for (std::size_t i = 0; i < stored; ++i) {
            const TRowId r = FOrderIsStored ? static_cast<TRowId>(i) : FOrder[i];
            // The handler comes last, so it is called only for rows that passed the range and the
            // Filter text.
            if (ranged && !InMasterRange(r)) continue;
            if (expr && !expr->Matches(src, r)) continue;
            if (handler && !RecordAccepted(r)) continue;
            rows.push_back(r);
        }
        // Sorting comes after filtering, so rows left out cost no comparisons, and ArrangeView
        // receives the rows in their final order.
        ApplySort(rows);
        ArrangeView(rows);
    } catch (...) {
        // Out of memory half way: the old view is gone, so none is shown
        // rather than one that is half made.
        if (reuse) {
            FViewIsOrder = false;
            FViewPos.assign(static_cast<std::size_t>(FRowCount), -1);
        }
        throw;
    }
    FView.swap(rows);
    FViewIsOrder = false;
    // Every place is set anew: the positions are filled once.
    FViewPos.resize(static_cast<std::size_t>(FRowCount));
    RebuildViewPos(0);
}

void TMemDataSet::RowsForView(const std::vector<int>* RangeColumns, const std::vector<Variant>* RangeKey) {
    // A range, a filter or an order is over every row of the result.
    if (!FPlainView) FetchAllRows();
}

void TMemDataSet::FilterTextChanging(const String& Text) {
    if (Text.trimmed().isEmpty()) {
        FFilterExpr.reset();
        return;
    }
    // Parse raises before the assignment, so a bad text leaves the previous filter in force.
    FFilterExpr = TFilterExpr::Parse(Text, TSource(*this));
}

void TMemDataSet::ApplySort(std::vector<TRowId>& Rows) const {
    if (FSort.trimmed().isEmpty() || Rows.size() < 2) return;
    // The sort's entries and folded texts go with it: a sorted view keeps
    // no more than its order.
    SortRowsByKeys(FColumns, ParseSortText(FSort, TSource(*this)), Rows);
}

void TMemDataSet::SetSort(const String& Value) {
    // While closed the text is taken unchecked, as there are no columns to check it against;
    // InternalOpen parses it.
    if (!Active()) {
        FSort = Value;
        return;
    }
    // A pending edit is settled first, since the rebuild moves rows under the cursor.
    CheckBrowseMode();
    if (!Value.trimmed().isEmpty()) ParseSortText(Value, TSource(*this));  // raises, nothing changed
    FSort = Value;
    RebuildView();
}

// ------------------------------------------------------ master-detail

TDataSource* TMemDataSet::MasterSource() const { return FMasterLink ? FMasterLink->DataSource() : nullptr; }

TDataSet* TMemDataSet::MasterDataSet() const {
    TDataSource* ds = MasterSource();
    return ds ? ds->DataSet() : nullptr;
}

void TMemDataSet::SetMasterSource(TDataSource* Value) {
    if (Value == MasterSource()) return;
    if (Value && Value->DataSet() == this) DatabaseError(QStringLiteral("Circular datalinks are not allowed"), this);
    if (!FMasterLink) FMasterLink = std::make_unique<TMasterDataLink>(this);
    FMasterLink->SetDataSource(Value);
    // With the source gone the view is no longer ranged, so it is rebuilt here to show the rows
    // outside the old range as well.
    if (!Value && Active()) {
        FMasterKeyValid = false;
        InternalRefilter();
        First();
    }
}

void TMemDataSet::SetMasterFields(const String& Value) {
    FMasterFields = Value;
    FMasterKeyValid = false;
    if (Active()) MasterChanged();
}

void TMemDataSet::SetIndexFieldNames(const String& Value) {
    FIndexFieldNames = Value;
    // Clearing the flag first forces MasterChanged to rebuild. Otherwise moving from one index
    // field to another with the same key value, say 5, would look like no change and keep the rows
    // of the old column.
    FMasterKeyValid = false;
    if (Active()) MasterChanged();
}

void TMemDataSet::PrepareMasterKey() {
    FDetailCols.clear();
    FMasterKey.clear();
    FMasterKeyValid = false;
    // Positions in the name list count from 1, and ExtractFieldName moves pos past the name it
    // returns. Empty names between separators are skipped.
    int pos = 1;
    while (pos <= FIndexFieldNames.size()) {
        String name = ExtractFieldName(FIndexFieldNames, pos);
        if (name.isEmpty()) continue;
        int c = FFieldDefs.IndexOf(name);
        if (c < 0) DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {name}, this);
        FDetailCols.push_back(c);
    }
    TDataSet* master = MasterDataSet();
    // FDetailCols is already filled at this point while the key stays invalid, which
    // InternalRefilter takes as an empty range.
    if (FDetailCols.empty() || !master || !master->Active() || FMasterFields.trimmed().isEmpty()) return;
    std::vector<TField*> mf = master->GetFieldList(FMasterFields);
    // Master and detail fields are paired by position, so the two lists must be equally long.
    if (mf.size() != FDetailCols.size())
        DatabaseError(QStringLiteral("Поля главного набора данных не соответствуют полям подчинённого"), this);
    for (std::size_t i = 0; i < mf.size(); ++i) {
        Variant v = mf[i]->AsVariant();
        if (v.IsNullOrEmpty()) {
            // A Null still takes its place in the key, keeping the later values lined up with
            // their columns.
            FMasterKey.push_back(Variant::Null());
            continue;
        }
        switch (FColumns[FDetailCols[i]].Kind()) {
        case TMemColumn::ckInt: FMasterKey.push_back(Variant(static_cast<long long>(v.AsInt64()))); break;
        case TMemColumn::ckFloat: FMasterKey.push_back(Variant(v.AsDouble())); break;
        case TMemColumn::ckText: FMasterKey.push_back(Variant(v.AsString())); break;
        }
    }
    // Set last, so an exception during the conversions leaves the key marked as invalid.
    FMasterKeyValid = true;
}

bool TMemDataSet::InMasterRange(TRowId Row) const {
    if (!FMasterKeyValid) return false;
    for (std::size_t i = 0; i < FDetailCols.size(); ++i) {
        const TMemColumn& c = FColumns[FDetailCols[i]];
        const Variant& k = FMasterKey[i];
        // Null matches nothing, not even another Null: a key of 5 and Null shows no rows at all.
        if (k.IsNull() || c.IsNull(Row)) return false;
        switch (c.Kind()) {
        case TMemColumn::ckInt: if (c.Int(Row) != k.AsInt64()) return false; break;
        case TMemColumn::ckFloat: if (c.Float(Row) != k.AsDouble()) return false; break;
        case TMemColumn::ckText: {
            std::string_view t = c.Text(Row);
            // This comparison minds case, unlike those of a Filter text: a master value 'AB' does
            // not bring up detail rows with 'ab'.
            if (QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())) != k.AsString()) return false;
            break;
        }
        }
    }
    return true;
}

void TMemDataSet::MasterChanged() {
    if (!Active()) return;
    const bool oldValid = FMasterKeyValid;
    // A copy is needed because PrepareMasterKey clears the key before filling it again.
    const std::vector<Variant> oldKey = FMasterKey;
    PrepareMasterKey();
    bool same = oldValid == FMasterKeyValid && oldKey.size() == FMasterKey.size();
    for (std::size_t i = 0; same && i < oldKey.size(); ++i) same = VarSameValue(oldKey[i], FMasterKey[i]);
    // An unchanged valid key leaves the view and the cursor where they are. Without this, a master
    // refresh that stays on the same key would throw the detail back to its first row.
    if (same && oldValid) return;
    if (State() == dsEdit || State() == dsInsert) CheckBrowseMode();
    InternalRefilter();
    First();
}

void TMemDataSet::InitNewRecord() {
    if (!FMasterLink || !FMasterLink->DataSource() || FDetailCols.empty()) return;
    if (!FMasterKeyValid) PrepareMasterKey();
    if (!FMasterKeyValid) return;
    // Column indexes count from 0 and field numbers from 1, hence the added one. Without a valid
    // key the method has returned earlier and the new record gets no master values.
    for (std::size_t i = 0; i < FDetailCols.size(); ++i) SetNewRecordValue(FDetailCols[i] + 1, FMasterKey[i]);
}
