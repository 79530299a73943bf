#pragma once
// The data grid's cell editor: the editor the grid lays over its current
// cell, with the column's row of edit buttons and its drop-downs (pick list,
// month calendar, calculator), type-ahead completion and its own keys.
//
// Topics: DBGridLxEditor.cpp (styles, loading a cell, the button row, the
// drop-downs), DBGridLxEditorKeys.cpp (keys, completion, paste, stepping).

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLx.h"

enum TEditStyle {
    esSimple, esEllipsis, esPickList, esDataList, esDateCalendar, esUpDown, esDropDown, esAltUpDown, esAltDropDown,
    esAltCalendar
};

// The style a column asks for by its button style, field and lists.
TEditStyle GetColumnEditStyle(TColumnLx* Column);
// The face of the button the column's cell editor shows; false when it
// shows none.
bool ColumnDefaultButtonKind(TColumnLx* Column, TEditButtonStyleLx& Kind);
// Flags of FindListItemByText: compare only the first Length(Text)
// characters of each string.
constexpr int FindListItemPrefix = 2;
// Index of the first string equal to Text ignoring case (with
// FindListItemPrefix: the first that begins with Text), -1 when none.
int FindListItemByText(TStrings* List, const String& Text, int Flags);

// ---------------------------------------------------------------- lookup drop-down


// How the cell editor sets up a lookup list before showing it.
struct TDataListSetupLx {
    TColor Color = clWindow;
    TFont* Font = nullptr;
    TSpecRowLx* SpecRow = nullptr;
    int Rows = 7;
    bool ShowTitles = false;
    bool UseMultiTitle = false;
    bool AutoFitColWidths = true;
    TDataSource* ListSource = nullptr;
    String KeyField;
    String ListField;
    // -1 the list's own column widths, 0 or below the editor's width, else
    // this width; never narrower than MinWidth.
    int Width = 0;
    int MinWidth = 0;
    TDBLookupGridLxOptions Options{dlgColLinesLx};
};

// The lookup drop-down list as the cell editor sees it (the lookup grids
// implement it).
class IDataListLx {
public:
    virtual ~IDataListLx() = default;
    virtual TWinControl* ListControl() = 0;
    virtual void SetListKeyValue(const Variant& v) = 0;
    virtual Variant ListKeyValue() = 0;
    virtual String ListSelectedItem() = 0;
    virtual void SetupList(const TDataListSetupLx& Setup) = 0;
    // Forgets the list source and the fitting once the list is hidden.
    virtual void ReleaseList() = 0;
    virtual TRect ListDataRect() = 0;
    virtual TSpecRowLx* ListSpecRow() = 0;
    virtual int ListRowCount() = 0;
    virtual bool ListSizeGripResized() = 0;
    virtual void ShowListSizeGrip(bool Show) = 0;
    virtual void SetListCloseUp(std::function<void(bool Accept)> Handler) = 0;
    virtual void SetListColumnMoved(std::function<void()> Handler) = 0;
    virtual void ListKeyUp(Word& Key, TShiftState Shift) = 0;
    // The list's own look: column and row lines, sizing, sort marking.
    virtual TDBLookupGridLxOptions ListOptions() = 0;
    virtual void SetListOptions(TDBLookupGridLxOptions v) = 0;
};

// Two key values name the same record: Null matches only Null (and
// Unassigned); values that cannot be compared do not match.
bool SameKeyValueLx(const Variant& A, const Variant& B);

// Makes a column's drop-down list grid; installed by the lookup grids, none
// until then.
extern TCustomDBGridLx* (*NewColumnDataListLx)(TColumnLx* Column);

class TDBGridInplaceEdit : public TInplaceEdit, public IComboEditLx {
public:
    explicit TDBGridInplaceEdit(TComponent* AOwner);
    ~TDBGridInplaceEdit() override;

    TEditStyle EditStyle() const { return FEditStyle; }
    TEditStyle EditButtonStyle() const { return FEditButtonStyle; }
    bool DroppedDown() const { return FDroppedDown; }
    bool ListVisible() const { return FListVisible; }
    TWinControl* ActiveList() const { return FActiveList; }
    TPopupListboxLx* PickListBox() const { return FPickList; }
    TPopupMonthCalendarLx* PopupMonthCalendar() const { return FPopupMonthCalendar; }
    TWinControl* PopupCalculator() const { return FPopupCalculator; }
    TMRUListboxLx* MRUListBox() const { return FMRUListControl; }
    int ImageIndex() const { return FImageIndex; }
    bool WordWrap() const { return FWordWrap; }
    int ButtonsWidth() const { return FButtonsWidth; }
    // The first entry of the button row whose control is visible, -1 when none.
    int FirstVisibleButtonIndex() const;
    // Entry 0 is the style's own button, 1..n the column's extra buttons.
    TEditButtonControlLx* ButtonControl(int Index) const;
    int ButtonControlCount() const { return int(FEditButtonControlList.size()); }

    void DropDown();
    void CloseUp(bool Accept) override;
    virtual TRect TextAreaRect();

protected:
    virtual void UpdateImageIndex();
    virtual TEditButtonControlLx* NewEditButtonControl();
    // The MRU drop-down's list box, made on first use.
    virtual TMRUListboxLx* NewMRUListbox();
    virtual TWinControl* NewPopupCalculator();
    // The up/down styles step the value (Down: the lower half was pressed);
    // the others open their drop-down.
    virtual void DropDownFromButton(bool Down);
    virtual void ApplyCharKey(String& S);
    virtual void DispatchEditButtonClick(TObject* Sender);
    virtual void DispatchEditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    virtual void EditButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    virtual void DispatchEditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // A remembered text is offered when it begins as the typed one and the
    // list's filter (asked with the column as its sender) agrees.
    virtual void MRUItemMatches(const String& AText, bool& Accept);
    // The size the person gave the open MRU list is kept by the list.
    virtual void StoreMRUListboxSize(TObject* Sender);
    template <class Edit>
    friend void ConnectEditButtonControl(TEditButtonControlLx* Control, Edit* Owner, int Index);
    // The grid calls it when the editor's window reports a text change.
    friend class TCustomDBGridLx;
    virtual void HandleUserTextChange();
    // A red dotted line under the text of an empty required value.
    virtual void PaintHighlightRequired(TCanvas* Canvas);

    void RefreshTextMargins() override;
    // A word-wrapped cell's window takes several lines and no horizontal
    // scrolling.
    void CreateParams(TCreateParams& Params) override;
    void LoadCellContents() override;
    void HandleWindowMessage(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void CharKeyPress(WideChar& Key) override;
    bool WheelScroll(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void HandleWmPaste(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    // Presses beside the text (on the picture, under the buttons) go no
    // further than the editor; the cursor is the I-beam over the text only.
    void DefaultHandler(TMessage& Message) override;
    void WMSetCursor(TWMSetCursor& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CNCommand(TWMCommand& Message) override;
    void WMPaint(TWMPaint& Message) override;

private:
    TCustomDBGridLx* DBGrid() const;
    TColumnLx* CurColumn() const;
    void UpdateEditStyle();
    void LayoutButtons();
    bool IsDropDownStyle();
    void DoDropDownKeys(Word& Key, TShiftState Shift);
    void StepValue(bool Down);
    String TextWithoutSelection() const;
    String FieldEditText(TColumnLx* Column);
    void SyncEditValueWithText();
    bool ListHasFocus() const;
    void SetEditText(const String& Text);
    // Typed text completed to Shown with the completed remainder selected
    // (with SetKey the cell's key becomes Key); false when the record
    // cannot be edited.
    bool ShowCompletion(const String& Typed, const String& Shown, bool SetKey, const Variant& Key);
    // MRU list of the column
    void MRUListDropDown();
    void MRUListCloseUp(bool Accept);
    void UpdateMRUFilter();
    bool HandleMRUListKey(TMessage& Message);
    void CompleteMRUFilter();
    // What the editor draws over the window's own text: the column's image
    // and the required-value mark.
    void PaintOverlay(TCanvas* Canvas);

    TWinControl* FActiveList = nullptr;
    int FButtonHeight = 0;
    int FButtonsWidth = 0;
    bool FDroppedDown = false;
    TEditButtonControlList FEditButtonControlList;
    TEditStyle FEditStyle = esSimple;
    bool FListVisible = false;
    bool FLockCloseList = false;
    bool FNoClickCloseUp = false;
    TPopupListboxLx* FPickList = nullptr;          // owned as a component
    TWinControl* FPopupCalculator = nullptr;       // owned as a component
    TPopupMonthCalendarLx* FPopupMonthCalendar = nullptr;  // owned as a component
    bool FReadOnlyStored = false;
    bool FUserTextChanged = false;
    bool FWordWrap = false;
    int FImageIndex = -1;
    TEditStyle FEditButtonStyle = esSimple;
    // The character that follows a key the editor already acted on.
    bool FSwallowChar = false;
    // Where the mouse last moved over the editor (client coordinates).
    TPoint FMousePoint;
    TMRUListLx* FMRUList = nullptr;             // the column's
    TMRUListboxLx* FMRUListControl = nullptr;   // owned as a component
    Word FMRUConsumedChar = 0;
    // The last filtering of the MRU list gave way to keys still waiting.
    bool FMRUFilterCut = false;
    // The list's own filter while the editor filters the list.
    TFilterMRUItemEventLx FMRUListFilter;

    // --- lookup drop-down (DBGridLxEditorLookup.cpp)
public:
    // The current column's lookup list while the editor uses it.
    IDataListLx* DataList() const { return FDataListIntf; }
private:
    void UseDataList(TColumnLx* Column);
    // False when the column has no list to show.
    bool DataListDropDown(TColumnLx* Column);
    // The chosen key and its text before the list is hidden; the sizes the
    // user gave the list are kept in the column.
    Variant DataListChosen(TColumnLx* Column, String& Text);
    void DataListAccept(TColumnLx* Column, const Variant& Key, const String& Text);
    void SetDataListKeyValue(const Variant& Key);
    // The lookup cell's text P completed from the list (the remainder
    // selected) with its key; without a match, with the column's not-in-list
    // handler, P itself with a Null key. False when nothing changed.
    bool CompleteFromDataList(TColumnLx* Column, const String& P);
    // The list data set of the current lookup column, none without one.
    TDataSet* DataListDataSet(TColumnLx* Column) const;
    TWinControl* FDataList = nullptr;        // the column's
    IDataListLx* FDataListIntf = nullptr;
    TDataSource* FLookupSource = nullptr;    // owned as a component
    bool FListColumnMoved = false;
};

// ---------------------------------------------------------------- column drop-down box


// The settings of the list a column's cell editor drops down. The list's
// own columns, defaults, options and local sorting belong to the column's
// lookup grid, which comes with the lookup features: until then they read
// as none.
class TColumnDropDownBoxLx : public TPersistent {
public:
    explicit TColumnDropDownBoxLx(TColumnLx* AOwner);
    ~TColumnDropDownBoxLx() override;
    TPersistent* GetOwner() override;
    void Assign(TPersistent* Source) override;

    TDropDownAlign Align() const { return FAlign; }
    void SetAlign(TDropDownAlign v) { FAlign = v; }
    bool AutoDrop() const { return FAutoDrop; }
    void SetAutoDrop(bool v) { FAutoDrop = v; }
    bool AutoFitColWidths() const { return FAutoFitColWidths; }
    void SetAutoFitColWidths(bool v) { FAutoFitColWidths = v; }
    TDataSource* ListSource() const { return FListSource; }
    void SetListSource(TDataSource* v);
    int Rows() const { return FRows; }
    void SetRows(int v) { FRows = v; }
    bool ShowTitles() const { return FShowTitles; }
    void SetShowTitles(bool v) { FShowTitles = v; }
    bool Sizable() const { return FSizable; }
    void SetSizable(bool v) { FSizable = v; }
    TSpecRowLx* SpecRow() const { return FSpecRow.get(); }
    bool UseMultiTitle() const { return FUseMultiTitle; }
    void SetUseMultiTitle(bool v) { FUseMultiTitle = v; }
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    // The column's lookup grid's parts (the grid is made on first use);
    // none without a lookup grid.
    TCollection* Columns() const;
    TPersistent* ColumnDefValues() const;
    // The column's list grid keeps them, so an open list changes at once;
    // kept here only while no list grid can be made.
    TDBLookupGridLxOptions Options() const;
    void SetOptions(TDBLookupGridLxOptions v);
    ILookupGridOwner* ListOwner() const;
    bool SortLocal() const;
    void SetSortLocal(bool v);

private:
    TDropDownAlign FAlign = daLeft;
    bool FAutoDrop = false;
    bool FAutoFitColWidths = true;
    TDataSource* FListSource = nullptr;
    TColumnLx* FOwner;
    int FRows = 7;
    bool FShowTitles = false;
    bool FSizable = false;
    std::unique_ptr<TSpecRowLx> FSpecRow;
    bool FUseMultiTitle = false;
    int FWidth = 0;
    TDBLookupGridLxOptions FOptions{dlgColLinesLx};
};
