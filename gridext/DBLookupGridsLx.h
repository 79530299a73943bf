#pragma once
// Lookup grids: a data grid that lists the records of a list data set and
// picks one of them by its key, free-standing, bound to master fields, or
// bound to a lookup field; and the drop-down window made of it that a grid
// column's cell editor opens under the cell.

#include "grid/DBGridLxEditor.h"

#include <memory>
#include <vector>

class TDBLookupGridLx;
class TSizeGripLx;

// ---------------------------------------------------------------- master link

class TLookupGridDataLinkLx : public TDataLink {
public:
    explicit TLookupGridDataLinkLx(TDBLookupGridLx* AGrid) : FDBLookupGrid(AGrid) {}
    // Cleared by the grid before it frees the link.
    TDBLookupGridLx* FDBLookupGrid;

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void FocusControl(TField** Field) override;
};

// ---------------------------------------------------------------- special cells

// One column's cell of the special row: its own text, colour and font once
// set, else the special row's.
class TGridColumnSpecCellLx : public TPersistent {
public:
    explicit TGridColumnSpecCellLx(TPersistent* AOwner);
    ~TGridColumnSpecCellLx() override;
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override { return FOwner; }

    TColor Color();
    void SetColor(TColor v);
    TFont* Font();
    void SetFont(TFont* v);
    String Text();
    void SetText(const String& v);
    bool ColorAssigned() const { return FColorAssigned; }
    bool FontAssigned() const { return FFontAssigned; }
    bool TextAssigned() const { return FTextAssigned; }

    TColor DefaultColor();
    TFont* DefaultFont();
    String DefaultText();
    // Text, Color and Font, each stored only when set.
    void DefineProperties(TFiler* Filer) override;
    bool AnyAssigned() const { return FColorAssigned || FFontAssigned || FTextAssigned; }

private:
    TSpecRowLx* OwnerSpecRow(int* ColumnIndex);
    TPersistent* FOwner;
    std::unique_ptr<TFont> FFont;
    TColor FColor = clWindow;
    String FText;
    bool FColorAssigned = false, FFontAssigned = false, FTextAssigned = false;
    bool FFontCopying = false;
};

// ---------------------------------------------------------------- column

class TDBLookupGridColumnLx : public TColumnLx {
public:
    explicit TDBLookupGridColumnLx(TCollection* Collection);
    ~TDBLookupGridColumnLx() override;
    TGridColumnSpecCellLx* SpecCell() const { return FSpecCell.get(); }
    void SetSpecCell(TGridColumnSpecCellLx* v) { FSpecCell->Assign(v); }
    void SetIndex(int Value) override;
    // The column's settings and its special cell (when anything of it is set).
    void DefineProperties(TFiler* Filer) override;

protected:
    void ApplyWidth(int v) override;

private:
    std::unique_ptr<TGridColumnSpecCellLx> FSpecCell;
};

class TDBLookupGridColumnDefValuesLx : public TColumnDefValuesLx {
public:
    using TColumnDefValuesLx::TColumnDefValuesLx;
};

// ---------------------------------------------------------------- lookup grid

class TDBLookupGridLx : public TCustomDBGridLx {
public:
    explicit TDBLookupGridLx(TComponent* AOwner);
    ~TDBLookupGridLx() override;

    // --- the master side
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* v);
    const String& DataField() const { return FDataFieldName; }
    void SetDataField(const String& v);
    // The first field DataField names (none when unbound).
    TField* Field() const { return FDataFields.empty() ? nullptr : FDataFields.front(); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool v) { FDataLink->SetReadOnly(v); }
    TLookupGridDataLinkLx* MasterLink() const { return FDataLink.get(); }
    bool LookupMode() const { return FLookupMode; }

    // --- the list side
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* v);
    TGridDataLinkLx* ListLink() const { return TCustomDBGridLx::DataLink(); }
    String KeyField() const;
    void SetKeyField(const String& v);
    const String& ListField() const { return FListFieldName; }
    void SetListField(const String& v);
    int ListFieldIndex() const { return FListFieldIndex; }
    void SetListFieldIndex(int v);
    const std::vector<TField*>& ListFields() const { return FListFields; }
    bool ListActive() const { return FListActive; }
    const Variant& KeyValue() const { return FKeyValue; }
    void SetKeyValue(const Variant& v);
    const String& SelectedItem() const { return FSelectedItem; }
    const String& SearchText() const { return FSearchText; }
    void SetSearchText(const String& v) { FSearchText = v; }
    TSpecRowLx* SpecRow() const { return FSpecRow.get(); }
    void SetSpecRow(TSpecRowLx* v);

    // --- geometry
    int RowCount() const { return FRowCount; }
    void SetRowCount(int v);
    bool ShowTitles() const { return Options().Contains(dgTitles); }
    void SetShowTitles(bool v);
    void SetUseMultiTitle(bool v);
    bool AutoFitColWidths() const { return FLGAutoFitColWidths; }
    void SetAutoFitColWidths(bool v);
    TDBLookupGridLxOptions LookupOptions() const { return FLookupOptions; }
    void SetLookupOptions(TDBLookupGridLxOptions v);
    // The sum of the visible columns' widths (their fitted widths with
    // AutoFitColWidths) plus a grid line each.
    int GetColumnsWidthToFit();
    // The data rows with the special row above them, in client pixels.
    TRect DataRect();
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // Type-ahead: a typed character extends the search text and picks the
    // first record whose list field begins with it (any case); a pause over
    // two seconds starts a new search; Backspace and Esc clear it.
    void ProcessSearchKey(WideChar Key);

    // --- what the notifications run
    void RebuildMasterFields();
    void RebuildListFields();
    void DataRecordChanged(TField* Field);
    // The list record holding the key is the current row and is shown.
    bool KeyRowVisible() const { return FKeyRowVisible; }
    // The grid is laying its columns out.
    bool LayingOut() const { return FLayingOut; }

protected:
    virtual bool CanChangeKeyValue();
    virtual bool CanLocateKeyValue(const std::vector<TField*>& KeyFields, const Variant& Value) { return true; }
    int BorderHeight();
    int CalcSpecRowHeight();
    int CalcRowPitch();
    virtual void KeyValueChanged();
    virtual void UpdateListPosition();
    virtual void SelectKeyValue(const Variant& Value);
    void InvalidateUnlessLoading();
    void FitColumnsAndHeight();
    // The height that holds RowCount whole rows.
    void ApplyRowCount();
    // No vertical scroll bar while every record of the list is in sight.
    void HideNeedlessVertScrollBar();
    bool LocateKey();
    void SelectCurrentListRecord();
    void SelectSpecRow();
    void MouseSelect(int X, int Y);
    // The position, among the list's buffered rows, of the record that
    // holds KeyValue; -1 when none does.
    int KeyRecordIndex();
    int LookupTitleHeight();
    void SetPopupMode(bool v) { FPopup = v; }

    // --- the data grid's contract
    TDBGridColumnsLx* NewColumns() override;
    void CollectDataSetFields(std::vector<TField*>& List) override;
    int STFilterRowCount() const override;
    void DrawSTFilterCell(TColumnLx* Column, const TRect& ARect, TGridDrawState State) override;
    bool HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                TColor& AColor, TFont* AFont) override;
    void LinkActiveChanged(bool Value) override;
    void LinkDataSetChanged() override;
    void LinkDataSetScrolled(int Distance) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void AutoScrollWhileSelecting() override;
    void ColWidthsUpdated() override;
    void WMSize(TWMSize& Message) override;
    void WMVScroll(TWMScroll& Message) override;
    void CalcVertScrollInfo(TScrollInfo& Info) override;
    void WMSetFocus(TWMSetFocus& Message) override;
    void WMSetCursor(TWMSetCursor& Message) override;
    void CMHintShow(TCMHintShow& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void CreateWnd() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Is a list row (record) or the special row under client point Y?
    bool InSpecRow(int Y);
    bool InListRows(int X, int Y);
    // The list is a memory table whose records the grid scrolls as its own
    // rows: every record has a row, and the rows scroll apart from the
    // current record.
    bool MemTableList();
    // The index of the current list record among the shown rows' records.
    int CurrentListIndex();

private:
    friend class TLookupGridDataLinkLx;
    void CheckNotLookupMode();
    void CheckNotCircular();
    void SetLookupMode(bool On);
    void ResolveListFields();
    // The list fields resolved again; a missing field leaves the list
    // unusable (the shown fields kept) and raises unless kept quiet.
    void ResolveListFieldsChecked();
    // The key's record chosen, or the list shown without a choice.
    void ShowListState();
    // The list's movement for a key: Distance records for the arrows and
    // the pages, the ends for Home and End, the special row above the list.
    void MoveList(Word Key, int Distance);
    bool RecordKeyEquals(const Variant& Value);
    Variant CurrentListKey();
    void MapDataLinkFields() override;
    void InternalLayout() override;

    String FDataFieldName;
    std::vector<TField*> FDataFields;
    std::unique_ptr<TLookupGridDataLinkLx> FDataLink;
    bool FHasFocus = false;
    String FKeyFieldName;
    std::vector<TField*> FKeyFields;
    bool FKeyRowVisible = false;
    Variant FKeyValue = Variant::Null();
    bool FListActive = false;
    TField* FListField = nullptr;
    int FListFieldIndex = 0;
    String FListFieldName;
    std::vector<TField*> FListFields;
    bool FLockPosition = false;
    bool FLookupMode = false;
    std::unique_ptr<TDataSource> FLookupSource;
    String FMasterFieldNames;
    std::vector<TField*> FMasterFields;
    int FMousePos = 0;
    bool FPopup = false;
    int FRecordCount = 0;
    int FRecordIndex = 0;
    int FRowCount = 7;
    String FSearchText;
    String FSelectedItem;
    std::unique_ptr<TSpecRowLx> FSpecRow;
    TDBLookupGridLxOptions FLookupOptions{dlgColLinesLx};
    int FSpecRowHeight = 0;
    bool FLGAutoFitColWidths = false;
    bool FInternalWidthSetting = false, FInternalHeightSetting = false;
    bool FMouseTracking = false;
    bool FDestroying = false;
    bool FLayingOut = false;

protected:
    // Errors of missing key or list fields are kept quiet (the drop-down
    // shows what it can) instead of raised.
    bool FQuietListErrors = false;
};

// ---------------------------------------------------------------- drop-down list

using TCloseUpEventLx = std::function<void(TObject* Sender, bool Accept)>;

// The lookup grid as a borderless top-level window that never takes the
// focus: the selection follows the mouse, a release on a row picks it, a
// size grip sits in a corner.
class TPopupDataGridLx : public TDBLookupGridLx, public IDataListLx {
public:
    explicit TPopupDataGridLx(TComponent* AOwner);
    ~TPopupDataGridLx() override;

    TSizeGripLx* SizeGrip() const { return FSizeGrip; }
    bool SizeGripResized() const { return FSizeGripResized; }
    void SetSizeGripResized(bool v) { FSizeGripResized = v; }
    bool CanFocus() const override { return false; }
    void KeyUp(Word& Key, TShiftState Shift) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TCloseUpEventLx OnMouseCloseUp;
    TNotifyEvent OnUserKeyValueChange;

    // --- what the cell editor asks of its list
    TWinControl* ListControl() override { return this; }
    void SetListKeyValue(const Variant& v) override { SetKeyValue(v); }
    Variant ListKeyValue() override { return KeyValue(); }
    String ListSelectedItem() override { return SelectedItem(); }
    void SetupList(const TDataListSetupLx& Setup) override;
    void ReleaseList() override;
    TRect ListDataRect() override { return DataRect(); }
    TSpecRowLx* ListSpecRow() override { return SpecRow(); }
    int ListRowCount() override { return RowCount(); }
    bool ListSizeGripResized() override { return FSizeGripResized; }
    void ShowListSizeGrip(bool Show) override;
    void SetListCloseUp(std::function<void(bool Accept)> Handler) override;
    void SetListColumnMoved(std::function<void()> Handler) override;
    void ListKeyUp(Word& Key, TShiftState Shift) override { KeyUp(Key, Shift); }
    TDBLookupGridLxOptions ListOptions() override { return LookupOptions(); }
    void SetListOptions(TDBLookupGridLxOptions v) override { SetLookupOptions(v); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyValueChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMSize(TWMSize& Message) override;
    void WndProc(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;

private:
    TSizeGripLx* FSizeGrip = nullptr;  // owned as a component
    bool FSizeGripResized = false;     // the list's size changed since the flag was cleared
    bool FUserKeyValueChanged = false;
    bool FKeySelection = false;
};

// Installs the lookup drop-down into the data grid's columns (a column
// asks for it when it first needs its list).
void InitDBLookupGridsLx();
