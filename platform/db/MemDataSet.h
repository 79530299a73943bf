#pragma once
// A data set whose rows live in memory: column-wise storage, the current
// order (Sort text), the filter (Filter text and OnFilterRecord), a detail
// range following a master data set, and the hooks through which a
// descendant writes posted records to a file.

#include "platform/db/DB.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

class TFilterExpr;
class TMasterDataLink;

// Blocks of stored rows (and of a sort's keys): a small block lives on the
// heap; a large one in memory of its own, which grows by the system
// remapping its pages (never copied) and has its new pages mapped at once,
// so reading a big table neither copies what it has read so far nor stops
// at every page it fills.
void* PodReallocate(void* Block, std::size_t OldCapacityBytes, std::size_t UsedBytes, std::size_t NewCapacityBytes);
void PodFree(void* Block, std::size_t CapacityBytes);
// The capacity a block of CapacityBytes holding UsedBytes may give back
// without moving what it holds (a large block returns its unused pages);
// the block stays where it is.
std::size_t PodTrim(void* Block, std::size_t CapacityBytes, std::size_t UsedBytes);

// A growable array of plain values in one such block.
template <typename T>
class TPodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TPodArray() = default;
    TPodArray(const TPodArray& o) { Assign(o); }
    TPodArray(TPodArray&& o) noexcept : FData(o.FData), FSize(o.FSize), FCap(o.FCap) { o.FData = nullptr; o.FSize = o.FCap = 0; }
    TPodArray& operator=(const TPodArray& o) {
        if (this != &o) Assign(o);
        return *this;
    }
    TPodArray& operator=(TPodArray&& o) noexcept {
        swap(o);
        return *this;
    }
    ~TPodArray() { PodFree(FData, FCap * sizeof(T)); }

    std::size_t size() const { return FSize; }
    std::size_t capacity() const { return FCap; }
    bool empty() const { return FSize == 0; }
    T* data() { return FData; }
    const T* data() const { return FData; }
    T& operator[](std::size_t i) { return FData[i]; }
    const T& operator[](std::size_t i) const { return FData[i]; }
    void push_back(const T& v) {
        if (FSize == FCap) Grow(FSize + 1);
        FData[FSize++] = v;
    }
    void append(const T* v, std::size_t n) {
        if (FSize + n > FCap) Grow(FSize + n);
        if (n) std::memcpy(FData + FSize, v, n * sizeof(T));
        FSize += n;
    }
    void reserve(std::size_t n) {
        if (n > FCap) Reallocate(n);
    }
    void clear() { FSize = 0; }
    // Holds n values; those past the old size are left unset, for the
    // caller to write.
    void resize_for_overwrite(std::size_t n) {
        reserve(n);
        FSize = n;
    }
    void truncate(std::size_t n) {
        if (n < FSize) FSize = n;
    }
    // Gives back the room past the values where that costs no copy.
    void trim() { FCap = PodTrim(FData, FCap * sizeof(T), FSize * sizeof(T)) / sizeof(T); }
    void swap(TPodArray& o) noexcept {
        T* d = FData;
        FData = o.FData;
        o.FData = d;
        const std::size_t n = FSize, c = FCap;
        FSize = o.FSize;
        FCap = o.FCap;
        o.FSize = n;
        o.FCap = c;
    }

private:
    void Grow(std::size_t need) {
        // Large blocks grow without a copy, by half again.
        const std::size_t more = FCap < 16 ? 16 : (FCap * sizeof(T) < (std::size_t(1) << 20) ? FCap * 2 : FCap + FCap / 2);
        Reallocate(need > more ? need : more);
    }
    void Reallocate(std::size_t n) {
        FData = static_cast<T*>(PodReallocate(FData, FCap * sizeof(T), FSize * sizeof(T), n * sizeof(T)));
        FCap = n;
    }
    void Assign(const TPodArray& o) {
        TPodArray copy;
        copy.reserve(o.FSize);
        copy.append(o.FData, o.FSize);
        swap(copy);
    }
    T* FData = nullptr;
    std::size_t FSize = 0, FCap = 0;
};

// One column of stored rows. Integers, booleans and fixed-point values are
// held as 64-bit integers, floats and dates as doubles, texts as UTF-8 in one
// arena per column, so a loaded row costs little more than its data.
class TMemColumn {
public:
    enum TKind : std::uint8_t { ckInt, ckFloat, ckText };
    explicit TMemColumn(TFieldType Type);

    TFieldType Type() const { return FType; }
    TKind Kind() const { return FKind; }
    std::size_t Count() const { return FCount; }
    void Reserve(std::size_t Rows);
    void ReserveText(std::size_t Bytes) { FArena.reserve(Bytes); }
    std::size_t TextBytes() const { return FArena.size(); }

    bool IsNull(std::int64_t Row) const { return FHasNulls && FNulls[Row] != 0; }
    std::int64_t Int(std::int64_t Row) const { return FInts[Row]; }
    double Float(std::int64_t Row) const { return FFloats[Row]; }
    std::string_view Text(std::int64_t Row) const {
        const TTextRef& r = FTexts[Row];
        return std::string_view(FArena.data() + r.Off, r.Len);
    }

    // The common case (the value matches the column) is inline: loading a
    // table appends every cell through these.
    void AppendNull();
    void AppendInt(std::int64_t v) {
        if (FKind != ckInt) return AppendIntOther(v);
        MarkValue();
        FInts.push_back(v);
    }
    void AppendFloat(double v) {
        if (FKind != ckFloat) return AppendFloatOther(v);
        MarkValue();
        FFloats.push_back(v);
    }
    void AppendText(const char* Utf8, std::size_t Len) {
        if (FKind != ckText || FArena.size() + Len > 0xFFFFFFFFu) return AppendTextOther(Utf8, Len);
        MarkValue();
        FTexts.push_back(TTextRef{static_cast<std::uint32_t>(FArena.size()), static_cast<std::uint32_t>(Len)});
        FArena.append(Utf8, Len);
    }

    // Forgets the rows from Rows on (a row left half-read by an error).
    void Truncate(std::size_t Rows);
    // After the last rows were read: the room left over is given back.
    void Trim();

    Variant Get(std::int64_t Row) const;
    void Set(std::int64_t Row, const Variant& Value);
    void Append(const Variant& Value);
    std::size_t MemoryBytes() const;

private:
    struct TTextRef {
        std::uint32_t Off = 0, Len = 0;
    };
    // A cell with a value comes; the flags of empty cells are kept only
    // from the first empty one on (most columns never have one).
    void MarkValue() {
        if (FHasNulls) FNulls.push_back(0);
        ++FCount;
    }
    void MarkNull();
    void AppendIntOther(std::int64_t v);
    void AppendFloatOther(double v);
    void AppendTextOther(const char* Utf8, std::size_t Len);
    void StoreText(std::int64_t Row, const QByteArray& Utf8);
    void Compact();

    TFieldType FType;
    TKind FKind;
    std::size_t FCount = 0;
    bool FHasNulls = false;
    TPodArray<std::uint8_t> FNulls;  // one a row while FHasNulls, else none
    TPodArray<std::int64_t> FInts;
    TPodArray<double> FFloats;
    TPodArray<TTextRef> FTexts;
    TPodArray<char> FArena;
    std::size_t FGarbage = 0;
};

class TMemDataSet : public TDataSet {
public:
    explicit TMemDataSet(TComponent* AOwner);
    ~TMemDataSet() override;

    bool CanModify() const override { return !FReadOnly; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    // Order of the rows: "[A] DESC, B ASC, C"; empty gives the stored order.
    // Applied at once while open, staying on the current record; a text that
    // does not parse raises EDatabaseError and changes nothing.
    const String& Sort() const { return FSort; }
    void SetSort(const String& Value);

    // Master-detail: only rows whose IndexFieldNames equal the master's
    // current MasterFields are shown; a new record gets the master's values.
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const String& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const String& Value);
    const String& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const String& Value);
    TDataSet* MasterDataSet() const override;

    // Bytes held by the stored rows (for measurements).
    std::size_t StorageBytes() const;

protected:
    // ---- TDataSet
    void InternalOpen() override;
    void InternalClose() override;
    int ViewCount() const override { return FViewIsOrder ? static_cast<int>(FRowCount) : static_cast<int>(FView.size()); }
    TRowId ViewRow(int Pos) const override { return FViewIsOrder ? Pos : FView[Pos]; }
    int ViewPos(TRowId Row) const override {
        if (FViewIsOrder) return Row >= 0 && Row < FRowCount ? static_cast<int>(Row) : -1;
        return Row >= 0 && Row < static_cast<TRowId>(FViewPos.size()) ? FViewPos[Row] : -1;
    }
    bool RowExists(TRowId Row) const override { return Row >= 0 && Row < FRowCount && (FOrderIsStored || !FDeleted[Row]); }
    Variant GetRowValue(TRowId Row, int FieldNo) const override { return FColumns[FieldNo - 1].Get(Row); }
    TRowId InternalPostRow(TRowId Row, TRowId Anchor, std::vector<Variant>& Values) override;
    void InternalDeleteRow(TRowId Row) override;
    void InternalRefilter() override;
    void FilterTextChanging(const String& Text) override;
    void InitNewRecord() override;

    // ---- for descendants
    enum TWriteKind { wkInsert, wkUpdate, wkDelete };
    // Loads the rows: called by InternalOpen after the columns are made from
    // the field definitions. The base keeps what was stored before (none).
    virtual void LoadRows() {}
    // Called before a posted record or a deletion reaches the stored rows.
    // Raising leaves the rows as they were. The base numbers auto-increment
    // columns left empty.
    virtual void BeforeWrite(TWriteKind Kind, TRowId Row, std::vector<Variant>& Values);
    // Called after the stored rows changed (Row is the stored row).
    virtual void AfterWrite(TWriteKind Kind, TRowId Row, const std::vector<Variant>& OldValues) {}

    TMemColumn& Column(int Index) { return FColumns[Index]; }
    const TMemColumn& Column(int Index) const { return FColumns[Index]; }
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TRowId StoredRowCount() const { return FRowCount; }
    // After LoadRows appended values to every column: makes them rows.
    void RowsAppended();
    // After rows read later were appended to every column: makes them rows
    // and shows them at the end of the view (a result is read in parts only
    // while the view holds the stored order). Returns how many came.
    int RowsFetched();
    std::vector<Variant> RowValues(TRowId Row) const;
    void SetRowValues(TRowId Row, const std::vector<Variant>& Values);
    // Makes a deleted row live again (back at its place in the stored order)
    // or removes a row from the stored rows; the view is rebuilt by the caller.
    void ReviveRow(TRowId Row);
    void DropRow(TRowId Row);
    // Rebuilds the shown rows and keeps the current one where possible.
    void RebuildView();
    // The shown rows, filtered and in order, may be arranged anew (and
    // thinned) by a descendant before they are shown.
    virtual void ArrangeView(std::vector<TRowId>& Rows) {}
    // True when the data set never arranges its view anew (ArrangeView is
    // the base's): a view of every stored row in stored order is then
    // held as that, with no list of its rows.
    virtual bool ViewMayStayStoredOrder() const { return false; }
    // Before the view is built: a data set that reads its result in parts
    // reads what the view needs. RangeColumns and RangeKey tell a detail's
    // range (the key none while the master has no current key); the base
    // reads every row unless the view is the stored order unfiltered.
    virtual void RowsForView(const std::vector<int>* RangeColumns, const std::vector<Variant>* RangeKey);
    bool PlainView() const { return FPlainView; }

private:
    friend class TMasterDataLink;
    class TSource;
    void MasterChanged();
    void RebuildViewPos(std::size_t From = 0);
    void AddRows(bool Shown);
    // The lists of the stored order and of the shown rows, made when a
    // change leaves either no longer the stored rows in stored order.
    void MaterializeOrder();
    void MaterializeView();
    bool InMasterRange(TRowId Row) const;
    void ApplySort(std::vector<TRowId>& Rows) const;
    void PrepareMasterKey();

    std::vector<TMemColumn> FColumns;
    TRowId FRowCount = 0;        // stored rows, live or deleted
    // While no row was deleted or put among the others, the live rows in
    // stored order are simply every stored row: FOrder and FDeleted are
    // then empty.
    bool FOrderIsStored = true;
    std::vector<std::uint8_t> FDeleted;
    std::vector<TRowId> FOrder;  // live rows in stored order
    // While the view shows every stored row in stored order (and the data
    // set arranges none anew), FView and FViewPos are empty.
    bool FViewIsOrder = false;
    std::vector<TRowId> FView;   // shown rows in the current order
    std::vector<int> FViewPos;   // row -> place in FView, -1 when not shown
    bool FPlainView = true;      // the view is the stored order, nothing left out
    std::vector<std::int64_t> FAutoIncNext;

    bool FReadOnly = false;
    String FSort;
    std::unique_ptr<TFilterExpr> FFilterExpr;
    std::unique_ptr<TMasterDataLink> FMasterLink;
    String FMasterFields;
    String FIndexFieldNames;
    std::vector<int> FDetailCols;
    std::vector<Variant> FMasterKey;  // converted to the detail columns' kinds
    bool FMasterKeyValid = false;
};
