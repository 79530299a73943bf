#pragma once
// The database library the windows, the data-aware editors and the data
// grid are written against: data sets with their state machine and record
// buffer window, fields, field definitions, data sources and data links.
// The concrete data sets live in MemDataSet.h (rows in memory) and
// SqliteDataSet.h (rows loaded from and written to SQLite).

#include "platform/core/Classes.h"
#include "platform/core/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TFields;
class TFieldDefs;

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
    dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
    deFocusControl, deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange
};

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
    ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo,
    ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar,
    ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob,
    ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
    ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended,
    ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

// A bookmark: a shared byte array holding the stable id of a row. An empty
// (null) bookmark stands for "no record".
using TBookmark = std::shared_ptr<const std::vector<std::uint8_t>>;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, String& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const String& Text)>;

// Raises EDatabaseError; with a named component the message is "Name: Message".
[[noreturn]] void DatabaseError(const String& Message, TComponent* Component = nullptr);
[[noreturn]] void DatabaseErrorFmt(const String& Message, std::initializer_list<TVarRec> Args,
                                   TComponent* Component = nullptr);

bool IsNumericFieldType(TFieldType t);
bool IsStringFieldType(TFieldType t);  // string, wide string, fixed char, memo kinds
bool IsDateTimeFieldType(TFieldType t);

// ------------------------------------------------------------- field definitions

class TFieldDef {
public:
    String Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool Required = false;
    bool ReadOnly = false;  // e.g. an auto-number column
    int FieldNo = 0;        // 1-based position in the definitions
};

class TFieldDefs {
public:
    TFieldDef* Add(const String& Name, TFieldType DataType, int Size = 0, bool Required = false);
    int Count() const { return static_cast<int>(FItems.size()); }
    TFieldDef* Items(int Index) const;
    TFieldDef* Find(const String& Name) const;  // nullptr when absent (case-insensitive)
    int IndexOf(const String& Name) const;
    void Clear() { FItems.clear(); }
private:
    std::vector<std::unique_ptr<TFieldDef>> FItems;
};

// ------------------------------------------------------------------- fields

class TField : public TComponent {
public:
    explicit TField(TComponent* AOwner);
    ~TField() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    String DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const String& Value);
    String DisplayName() const { return DisplayLabel(); }
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value) { FFieldKind = Value; }
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    int FieldNo() const { return FFieldNo; }  // 1-based column of the data; 0 for calculated
    int Index() const;                         // position in the data set's Fields
    // Moves the field to that position (clamped to the list); the data set's
    // controls lay themselves out again.
    void SetIndex(int Value);
    int Size() const { return FSize; }
    virtual void SetSize(int Value) { FSize = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultWidth(); }
    void SetDisplayWidth(int Value);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    const String& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const String& Value) { FEditFormat = Value; }
    const String& EditMask() const { return FEditMask; }
    void SetEditMask(const String& Value) { FEditMask = Value; }
    const String& Origin() const { return FOrigin; }
    void SetOrigin(const String& Value) { FOrigin = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    virtual bool CanModify() const;

    // Lookup fields: the value is LookupResultField of the LookupDataSet
    // record whose LookupKeyFields equal this data set's KeyFields.
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value) { FLookupDataSet = Value; }
    const String& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const String& Value) { FKeyFields = Value; }
    const String& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const String& Value) { FLookupKeyFields = Value; }
    const String& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const String& Value) { FLookupResultField = Value; }

    // Values
    bool IsNull() const;
    void Clear() { SetAsVariant(Variant::Null()); }
    Variant AsVariant() const;
    void SetAsVariant(const Variant& Value);
    Variant Value() const { return AsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    virtual String AsString() const;
    virtual void SetAsString(const String& Value);
    virtual int AsInteger() const;
    virtual void SetAsInteger(int Value) { SetAsVariant(Variant(Value)); }
    virtual std::int64_t AsLargeInt() const;
    virtual void SetAsLargeInt(std::int64_t Value) { SetAsVariant(Variant(static_cast<long long>(Value))); }
    virtual double AsFloat() const;
    virtual void SetAsFloat(double Value) { SetAsVariant(Variant(Value)); }
    virtual Currency AsCurrency() const;
    virtual void SetAsCurrency(Currency Value) { SetAsVariant(Variant(Value)); }
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool Value) { SetAsVariant(Variant(Value)); }
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime Value) { SetAsVariant(Variant::FromDate(Value)); }

    // Edit text and display text, through OnGetText/OnSetText when assigned.
    String Text() const;
    void SetText(const String& Value);
    String DisplayText() const;
    virtual bool IsValidChar(QChar InputChar) const;
    void FocusControl();

    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;

protected:
    TField(TComponent* AOwner, TFieldType DataType);
    // Text of the value: the edit text when DisplayText is false.
    virtual String GetText(bool DisplayText) const;
    // Stores Text into the field (the default conversion, without OnSetText).
    virtual void SetTextValue(const String& Value) { SetAsString(Value); }
    // Turns an incoming value into the stored kind; raises a clear error
    // when it does not fit. Null stays Null.
    virtual Variant Convert(const Variant& Value) const;
    // A value read from the data set as the field can hold it: a file
    // written by another tool may hold text in a number column or a number
    // beyond the column's type, and such a value reads as Null instead of
    // failing every reader. The stored value itself is left as it is.
    virtual Variant FitStored(const Variant& Value) const { return Value; }
    virtual int DefaultWidth() const { return 10; }
    [[noreturn]] void RangeError(const String& Value, const String& Min, const String& Max) const;
    [[noreturn]] void ConvertError(const String& TypeName) const;
    void PropertyChanged(bool Layout);

    TDataSet* FDataSet = nullptr;
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    String FFieldName;
    String FDisplayLabel;
    String FDisplayFormat;
    String FEditFormat;
    String FEditMask;
    String FOrigin;
    int FFieldNo = 0;
    int FSize = 0;
    int FDisplayWidth = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    TDataSet* FLookupDataSet = nullptr;
    String FKeyFields;
    String FLookupKeyFields;
    String FLookupResultField;

private:
    friend class TDataSet;
    // Set while OnValidate runs: the field then reads the value being stored.
    const Variant* FValidating = nullptr;
};

class TStringField : public TField {
public:
    explicit TStringField(TComponent* AOwner);
protected:
    TStringField(TComponent* AOwner, TFieldType t);
    Variant Convert(const Variant& Value) const override;
    int DefaultWidth() const override { return FSize > 0 ? FSize : 20; }
};

class TWideStringField : public TStringField {
public:
    explicit TWideStringField(TComponent* AOwner);
};

class TMemoField : public TField {
public:
    explicit TMemoField(TComponent* AOwner);
protected:
    TMemoField(TComponent* AOwner, TFieldType t);
    Variant Convert(const Variant& Value) const override;
};

class TWideMemoField : public TMemoField {
public:
    explicit TWideMemoField(TComponent* AOwner);
};

class TNumericField : public TField {
public:
    bool IsValidChar(QChar InputChar) const override;
protected:
    TNumericField(TComponent* AOwner, TFieldType t);
};

class TIntegerField : public TNumericField {
public:
    explicit TIntegerField(TComponent* AOwner);
    std::int64_t MinValue() const { return FMinValue; }
    void SetMinValue(std::int64_t v) { FMinValue = v; }
    std::int64_t MaxValue() const { return FMaxValue; }
    void SetMaxValue(std::int64_t v) { FMaxValue = v; }
    String AsString() const override;
    void SetAsString(const String& Value) override;
protected:
    TIntegerField(TComponent* AOwner, TFieldType t, std::int64_t lo, std::int64_t hi);
    String GetText(bool DisplayText) const override;
    Variant Convert(const Variant& Value) const override;
    Variant FitStored(const Variant& Value) const override;
    int DefaultWidth() const override { return 11; }
    std::int64_t FMinValue = 0, FMaxValue = 0;  // both 0: no range of the user's
    std::int64_t FTypeMin, FTypeMax;
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* AOwner);
protected:
    int DefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
public:
    explicit TWordField(TComponent* AOwner);
protected:
    int DefaultWidth() const override { return 5; }
};

class TAutoIncField : public TIntegerField {
public:
    explicit TAutoIncField(TComponent* AOwner);
};

class TLargeintField : public TIntegerField {
public:
    explicit TLargeintField(TComponent* AOwner);
protected:
    int DefaultWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
public:
    explicit TFloatField(TComponent* AOwner);
    bool Currency() const { return FCurrency; }
    void SetCurrency(bool Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double v) { FMinValue = v; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double v) { FMaxValue = v; }
    String AsString() const override;
    void SetAsString(const String& Value) override;
    bool IsValidChar(QChar InputChar) const override;
protected:
    TFloatField(TComponent* AOwner, TFieldType t);
    String GetText(bool DisplayText) const override;
    Variant Convert(const Variant& Value) const override;
    Variant FitStored(const Variant& Value) const override;
    bool FCurrency = false;
    int FPrecision = 15;
    double FMinValue = 0, FMaxValue = 0;
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TComponent* AOwner);
};

// A fixed-point number held as Currency (4 decimals).
class TBCDField : public TNumericField {
public:
    explicit TBCDField(TComponent* AOwner);
    bool Currency() const { return FCurrency; }
    void SetCurrency(bool Value) { FCurrency = Value; PropertyChanged(false); }
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value) { FPrecision = Value; }
    // The limits as currency values (value x 10000); 0 and 0: none.
    std::int64_t MinValue() const { return FMinValue; }
    void SetMinValue(std::int64_t v) { FMinValue = v; }
    std::int64_t MaxValue() const { return FMaxValue; }
    void SetMaxValue(std::int64_t v) { FMaxValue = v; }
    String AsString() const override;
    void SetAsString(const String& Value) override;
    bool IsValidChar(QChar InputChar) const override;
protected:
    String GetText(bool DisplayText) const override;
    Variant Convert(const Variant& Value) const override;
    int DefaultWidth() const override { return FPrecision + 2; }
    bool FCurrency = false;
    int FPrecision = 18;
    std::int64_t FMinValue = 0, FMaxValue = 0;
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent* AOwner);
    // "True;False" text pair used for Text and DisplayText.
    const String& DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const String& Value);
    String AsString() const override;
    void SetAsString(const String& Value) override;
protected:
    String GetText(bool DisplayText) const override;
    Variant Convert(const Variant& Value) const override;
    Variant FitStored(const Variant& Value) const override;
    int DefaultWidth() const override { return 5; }
private:
    String FDisplayValues;
    String FTrueText = QStringLiteral("True"), FFalseText = QStringLiteral("False");
};

class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TComponent* AOwner);
    String AsString() const override;
    void SetAsString(const String& Value) override;
protected:
    TDateTimeField(TComponent* AOwner, TFieldType t);
    String GetText(bool DisplayText) const override;
    Variant Convert(const Variant& Value) const override;
    Variant FitStored(const Variant& Value) const override;
    int DefaultWidth() const override { return 18; }
};

class TDateField : public TDateTimeField {
public:
    explicit TDateField(TComponent* AOwner);
protected:
    int DefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(TComponent* AOwner);
protected:
    int DefaultWidth() const override { return 10; }
};

// Binary data (ftBlob) and pictures (ftGraphic): the value travels as a
// string of 8-bit characters, one per byte, so every byte value survives
// storage, copies and comparison. A text stored into it is kept as UTF-8.
class TBlobField : public TField {
public:
    explicit TBlobField(TComponent* AOwner);
    TFieldType BlobType() const { return FDataType; }
    // The bytes of the value; empty for Null.
    QByteArray AsBytes() const;
    // Empty bytes make the value Null.
    void SetAsBytes(const QByteArray& Value);
    // The whole value written to / read from a stream (from its start).
    void SaveToStream(TStream* Stream) const;
    void LoadFromStream(TStream* Stream);
protected:
    TBlobField(TComponent* AOwner, TFieldType t);
    // Bytes are never shown as text: a label tells that there is a value.
    String GetText(bool DisplayText) const override;
    Variant Convert(const Variant& Value) const override;
};

class TGraphicField : public TBlobField {
public:
    explicit TGraphicField(TComponent* AOwner);
};

// Creates the field class that stands for a field type (TWideStringField for
// ftWideString, ...); nullptr for a type without a class here.
std::unique_ptr<TField> CreateFieldForType(TFieldType DataType, TComponent* Owner);

// The fields of a data set, in order; names are found without regard to case.
class TFields {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int Index) const;  // EListError outside the range
    TField* operator[](int Index) const { return Fields(Index); }
    TField* FindField(const String& Name) const;
    TField* FieldByName(const String& Name) const;  // "Field '%s' not found"
    int IndexOf(const TField* Field) const;
private:
    friend class TDataSet;
    friend class TField;
    TDataSet* FDataSet = nullptr;
    std::vector<TField*> FList;
};

// ---------------------------------------------------------------- data set

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // Opening and state
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Modified() const { return FModified; }
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    bool IsEmpty() const;
    virtual bool CanModify() const { return true; }
    virtual bool IsSequenced() const { return true; }
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool v) { FAutoCalcFields = v; }

    // Navigation
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by Distance records and returns the distance actually moved.
    int MoveBy(int Distance);
    // 1-based position of the current record in the current order; -1 while
    // a new record is being inserted.
    virtual int RecNo() const;
    // Moves to a record number; a number with no record leaves the position.
    virtual void SetRecNo(int Value);
    // The number of records shown: exact, so a data set still reading its
    // result reads the rest first.
    virtual int RecordCount() const;
    // A data set may read the records of its result as they are needed
    // rather than all at its opening; whether it has read every one.
    virtual bool AllRecordsFetched() const { return true; }
    // Reads up to Count more records after those read so far; the number
    // of shown records that came (0 when the result has no more).
    int FetchMoreRecords(int Count);
    // The records shown so far, reading no more.
    int FetchedRecordCount() const { return FState == dsInactive ? 0 : ViewCount(); }
    // Brings the cursor to the active buffer. The rows are in memory and
    // every read goes through the active buffer, so the two never part.
    void UpdateCursorPos() const {}

    // Editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    void UpdateRecord();
    void Refresh();

    // Searching
    bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields);

    // Fields
    TFields* Fields() { return &FFields; }
    const TFields* Fields() const { return &FFields; }
    int FieldCount() const { return FFields.Count(); }
    TFieldDefs* FieldDefs() { return &FFieldDefs; }
    // True when the data fields were made from the definitions at the last
    // opening (no persistent data fields were given).
    bool DefaultFields() const { return FDefaultFieldsMade; }
    TField* FindField(const String& Name) const { return FFields.FindField(Name); }
    TField* FieldByName(const String& Name) const;
    std::vector<TField*> GetFieldList(const String& FieldNames) const;
    void GetFieldList(TList* List, const String& FieldNames) const;
    void GetFieldNames(TStrings* List) const;
    // One value, or a variant array of values for a ';'-separated list.
    Variant FieldValues(const String& FieldNames) const;
    void SetFieldValues(const String& FieldNames, const Variant& Value);

    // Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount != 0; }

    // Bookmarks
    TBookmark Bookmark() const;
    void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }
    TBookmark GetBookmark() const { return Bookmark(); }
    void FreeBookmark(TBookmark&) {}
    void GotoBookmark(const TBookmark& Value);  // an empty bookmark does nothing
    bool BookmarkValid(const TBookmark& Value) const;
    // <0, 0, >0 by the positions of the two records in the current order;
    // an empty bookmark sorts before every other.
    int CompareBookmarks(const TBookmark& A, const TBookmark& B) const;

    // Filtering
    const String& Filter() const { return FFilterText; }
    void SetFilter(const String& Value);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value);

    // The master data set of a detail data set (nullptr when none).
    virtual TDataSet* MasterDataSet() const { return nullptr; }

    // Record buffer window (read by data links)
    int ActiveRecord() const { return FActiveRecord; }
    int BufferedRecordCount() const { return FRecordCount; }
    int BufferCount() const { return FBufferCount; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnCalcFields, OnNewRecord;
    TFilterRecordEvent OnFilterRecord;
    // In-place reading: field reads see the record at view position Pos
    // (0-based) until the matching EndInstantRead, without moving the data
    // set or telling its links; reads nest. The current record being edited
    // is read with its edited values.
    void BeginInstantRead(int Pos);
    void EndInstantRead();
    // The view position that field reads see (-1 when none).
    int InstantReadPos() const;
    // In-place reading of the current record itself, also one being
    // inserted that has no view position yet; ends with EndInstantRead.
    void BeginInstantReadActive();
    // The view position a record being inserted will stand at (the view
    // count when it goes last); -1 when no record is being inserted.
    int NewRecordViewPos() const;

protected:
    using TRowId = std::int64_t;

    // ---- what a concrete data set provides (rows in the current order)
    virtual void InternalOpen() = 0;   // field definitions ready, rows loaded
    virtual void InternalClose() = 0;
    virtual int ViewCount() const = 0;
    virtual TRowId ViewRow(int Pos) const = 0;
    virtual int ViewPos(TRowId Row) const = 0;  // -1 when not in view
    virtual bool RowExists(TRowId Row) const = 0;
    // Value of data column FieldNo (1-based) in a stored row.
    virtual Variant GetRowValue(TRowId Row, int FieldNo) const = 0;
    // Stores a posted record; returns its row id. Row < 0 inserts before
    // Anchor (or at the end when Anchor < 0). Values are indexed by FieldNo-1.
    virtual TRowId InternalPostRow(TRowId Row, TRowId Anchor, std::vector<Variant>& Values) = 0;
    virtual void InternalDeleteRow(TRowId Row) = 0;
    // Re-evaluates the filter and order of the rows.
    virtual void InternalRefilter() = 0;
    virtual void InternalRefresh() {}
    // A data set that reads its result in parts reads up to Count more rows
    // (at least one while any is left) into the end of the view and returns
    // how many shown rows came. Rows read this way are stored rows like any.
    virtual int FetchRows(int Count) { return 0; }
    // Reads whatever of the result is still unread.
    void FetchAllRows();
    // Called when the filter text changes, before the view is rebuilt; raises
    // on a text that does not parse (the data set is unchanged then).
    virtual void FilterTextChanging(const String& Text) {}
    // Called for a new record before OnNewRecord.
    virtual void InitNewRecord() {}

    // ---- services for concrete data sets
    void DataEvent(TDataEvent Event, std::intptr_t Info);
    void SetState(TDataSetState Value);
    TDataSetState SetTempState(TDataSetState Value);
    void RestoreState(TDataSetState Value);
    // Re-reads the buffers around PreferRow (or FallbackPos when PreferRow is
    // gone), keeping the active buffer index unless Center.
    void Resync(TRowId PreferRow, int FallbackPos, bool Center);
    void CheckActive() const;
    void CheckInactive() const;
    // OnFilterRecord for a stored row (true when no handler or not filtered).
    bool RecordAccepted(TRowId Row);
    bool HasFilterHandler() const { return static_cast<bool>(OnFilterRecord); }
    TRowId ActiveRow() const;  // stored row of the active buffer, -1 when none / new
    TRowId CurrentRecordRow() const;
    void ClearBuffers();
    // After the order or the filter changed: stays on Current when it is
    // still shown (at the same place in the window), else goes to the first
    // record; the links see one data-set change.
    void ViewChanged(TRowId Current);
    // Before a change that would discard buffered rows (close, reopen).
    virtual void CheckCanClose() {}
    const std::vector<TField*>& CalcFieldList() const { return FCalcFields; }
    // Gives a value to a column of the record being inserted, without events
    // or checks (the keys a detail takes from its master).
    void SetNewRecordValue(int FieldNo, const Variant& Value);
    // Closes without events, for destructors.
    void CloseQuietly();

    TFieldDefs FFieldDefs;

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    struct TBuf {
        TRowId Row = -1;
        bool New = false;       // a record being inserted (not stored yet)
        TRowId Anchor = -1;     // for a new record: stored row it stands before
        bool Editing = false;   // reads and writes go to FEditValues
        std::vector<Variant> Calc;  // calculated and lookup values
    };

    void OpenCursor();
    void CloseCursor();
    void CreateFields();
    void DestroyFields();
    void BindFields(bool Binding);
    void AddField(TField* Field);
    void RemoveField(TField* Field);
    void AddDataSource(TDataSource* ds);
    void RemoveDataSource(TDataSource* ds);
    void UpdateBufferCount();
    void SetBufferCount(int Value);
    int NextPos(const TBuf& b);
    int PriorPos(const TBuf& b) const;
    void FetchInto(TBuf& b, int Pos);
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();
    void ActivateAt(int Pos);
    void GetCalcFields(TBuf& b);
    void CalculateActive();
    void BeginInsertAppend();
    void EndInsertAppend();
    void CheckCanModify();
    void CheckRequiredFields();
    void CheckNotEditingForNavigation();
    TBuf* EditingBuffer();
    int FindRecord(const std::vector<TField*>& Fields, const Variant& KeyValues, TLocateOptions Options);
    void DoNotify(const TDataSetNotifyEvent& e) { if (e) e(this); }
    int CalcIndex(const TField* f) const;

    const TBuf* ReadBuffer() const;
    Variant GetFieldData(const TField* Field) const;
    void SetFieldData(TField* Field, const Variant& Value);

    TFields FFields;
    std::vector<std::unique_ptr<TField>> FDefaultFields;
    bool FDefaultFieldsMade = false;
    std::vector<TField*> FCalcFields;  // calculated and lookup fields, in order
    std::vector<TDataSource*> FDataSources;

    TDataSetState FState = dsInactive;
    bool FModified = false;
    bool FBOF = true, FEOF = true;
    bool FAutoCalcFields = true;
    bool FFiltered = false;
    String FFilterText;
    int FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;

    std::vector<TBuf> FBuffers;
    int FBufferCount = 0;
    int FRecordCount = 0;
    int FActiveRecord = 0;

    std::vector<Variant> FEditValues;  // the record being edited or inserted
    TBuf* FCalcBuf = nullptr;          // the buffer whose calculated fields are being computed
    TBuf FFilterBuf;                   // the row OnFilterRecord is testing
    struct TInstantRead {
        TBuf Buf;
        int Pos = -1;
        bool Active = false;  // the position is the active buffer's
    };
    std::vector<TInstantRead> FInstantReads;
};

// ------------------------------------------------------ data source and link

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    TDataSetState State() const { return FState; }
    void Edit();  // with AutoEdit, puts a browsing data set into edit state

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent Event, std::intptr_t Info);
    void SetState(TDataSetState Value);
    void UpdateState();
    void NotifyDataLinks(TDataEvent Event, std::intptr_t Info);
    void AddDataLink(TDataLink* Link);
    void RemoveDataLink(TDataLink* Link);

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
    std::vector<TDataLink*> FDataLinks;
};

class TDataLink : public TPersistent {
public:
    TDataLink();
    ~TDataLink() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    bool DataSourceFixed() const { return FDataSourceFixed; }
    void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
    TDataSet* DataSet() const;
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool VisualControl() const { return FVisualControl; }
    void SetVisualControl(bool Value) { FVisualControl = Value; }

    // The link's window over the data set's record buffers.
    int ActiveRecord() const;
    void SetActiveRecord(int Value);
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int Value);
    int RecordCount() const;
    bool Bof() const;
    bool Eof() const;
    int MoveBy(int Distance);

    bool Edit();
    void UpdateRecord();

    virtual void DataEvent(TDataEvent Event, std::intptr_t Info);

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int Distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField** Field) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* Field) {}
    virtual void UpdateData() {}

    bool FVisualControl = false;

private:
    friend class TDataSource;
    friend class TDataSet;
    void UpdateState();
    void SetActive(bool Value);
    void SetEditing(bool Value);
    void UpdateRange();

    TDataSource* FDataSource = nullptr;
    bool FDataSourceFixed = false;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
    int FBufferCount = 1;
    int FFirstRecord = 0;
};

// Finds a field of DataSet for a control; raises "Field '%s' not found"
// naming the control when absent.
TField* GetFieldProperty(TDataSet* DataSet, TComponent* Control, const String& FieldName);
// The next name of a ';'-separated list starting at Pos (1-based; advanced).
String ExtractFieldName(const String& Fields, int& Pos);
