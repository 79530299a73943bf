#pragma once
// The filter row: a condition per column, typed as text, kept with its
// parsed form, and applied to the grid's data set for all columns at once.

#include "grid/DBGridLx.h"
#include "controls/DBCtrlsLx.h"
#include "controls/ToolCtrlsLx.h"
#include "gridcore/DbUtilsLx.h"

#include <memory>

#include <vector>

// The grid's filter settings.
class TSTDBGridLxFilter : public TPersistent {
public:
    explicit TSTDBGridLxFilter(TCustomDBGridLx* AGrid) : FGrid(AGrid) {}
    void Assign(TPersistent* Source) override;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { --FUpdateCount; }
    int UpdateCount() const { return FUpdateCount; }

    bool Local() const { return FLocal; }
    void SetLocal(bool v) { FLocal = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool InstantApply() const { return FIsInstantApplyStored ? FInstantApply : FLocal; }
    void SetInstantApply(bool v) {
        FInstantApply = v;
        FIsInstantApplyStored = true;
    }
    TSTFilterLocationLx Location() const { return FLocation; }
    void SetLocation(TSTFilterLocationLx v);

private:
    TCustomDBGridLx* FGrid;
    bool FLocal = false;
    int FUpdateCount = 0;
    bool FVisible = false;
    bool FIsInstantApplyStored = false;
    bool FInstantApply = false;
    TSTFilterLocationLx FLocation = stflUnderTitleFilterLx;
};

class TSTFilterListLinkLx;

// One column's condition.
class TSTColumnFilterLx : public TPersistent {
public:
    explicit TSTColumnFilterLx(TColumnLx* AColumn);
    ~TSTColumnFilterLx() override;
    void Assign(TPersistent* Source) override;

    TColumnLx* Column() const { return FColumn; }
    const String& DataField() const { return FDataField; }
    void SetDataField(const String& v) { FDataField = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);

    // Key values and list texts are forgotten, the condition emptied.
    void Clear();
    TSTFilterExpressionLx Expression() const { return FExpression; }
    const TSTFilterExpressionLx& ExpressionRef() const { return FExpression; }
    // Stores the parsed form and rebuilds the text from it.
    void SetExpression(const TSTFilterExpressionLx& Value);
    const String& ExpressionStr() const { return FExpressionStr; }
    // Parses the text; a text the parser refuses raises its message and
    // leaves the previous condition in place.
    void SetExpressionStr(const String& Value);

    virtual String BuildExpressionText();
    virtual bool HasDropDownButton() { return true; }
    virtual void ParseExpressionStr(const String& Text);
    virtual void MapPickListValuesToKeys();
    virtual String GetFilterFieldName() { return CurrentDataField(); }

    String CurrentDataField();
    // The operand's text as the simple filter dialog shows it; quoted
    // (inner quotes doubled) where a bare text would read otherwise.
    String GetOperandAsString(TSTFilterOperatorLx Operator, const Variant& Value);

    // A list data set: its ListField texts are what the user sees, types
    // and picks; the condition filters by its KeyField values.
    const String& KeyField() const { return FKeyField; }
    void SetKeyField(const String& v) { FKeyField = v; }
    const String& ListField() const { return FListField; }
    void SetListField(const String& v) { FListField = v; }
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* v);
    // The settings, else those of the column's lookup field.
    String CurrentKeyField();
    String CurrentListField();
    TDataSet* CurrentListDataSet();
    // The key values chosen by list texts (Null: none).
    const Variant& KeyValues() const { return FKeyValues; }
    Variant GetOperand1();
    Variant GetOperand2() { return FExpression.Operand2; }
    // An "in" condition over list texts with the keys given; Null keys
    // only empty the condition.
    void SetKeyListValues(const String& AText, const Variant& KeyVals);
    // The keys of the list texts given, looked up in the list data set.
    void SetKeysFromListValues(TStrings* Strings);
    // The list data set's texts and keys, read when it opens.
    TStrings* ListTexts() { return &FList; }
    TStrings* ListKeys() { return &FKeys; }
    // A list text's key, a key's list text (the value itself when the list
    // data set cannot say).
    Variant ListTextToKey(const Variant& Text);
    String KeyToListText(const Variant& Key);

    // The distinct values of the list data set's ListField (or of the
    // column's field when ListField is empty) while the grid's data link is
    // active and the list data set is open; nullptr otherwise.
    std::shared_ptr<IMemTableDataFieldValueListLx> GetFieldValueList();

    // The condition switched off while it lives (both operators of the
    // relation), put back however it ends.
    class TConditionOff {
    public:
        explicit TConditionOff(TSTColumnFilterLx* AFilter)
            : F(AFilter), Op1(AFilter->FExpression.Operator1), Rel(AFilter->FExpression.Relation) {
            F->FExpression.Operator1 = foNon;
            F->FExpression.Relation = foNon;
        }
        ~TConditionOff() {
            F->FExpression.Operator1 = Op1;
            F->FExpression.Relation = Rel;
        }
        TConditionOff(const TConditionOff&) = delete;
        TConditionOff& operator=(const TConditionOff&) = delete;
    private:
        TSTColumnFilterLx* F;
        TSTFilterOperatorLx Op1, Rel;
    };

    // The ticks of the last filled drop-down list.
    std::vector<bool>& ListValuesCheckingState() { return FListValuesCheckingState; }
    // The value entry a mouse button went down on, -1 none.
    int FPopupListboxDownIndex = -1;
    // A value entry is being carried out: the list stays where it is.
    bool FInFilterListBox = false;
    // The next value entry carried out keeps the other ticks.
    bool FEnterNotClearData = false;
    int DropDownListWidth() const { return FDropDownListWidth; }
    void SetDropDownListWidth(int v) { FDropDownListWidth = v; }
    int DropDownListRows() const { return FDropDownListRows; }
    void SetDropDownListRows(int v) { FDropDownListRows = v; }

private:
    friend class TSTFilterListLinkLx;
    void ListLinkActiveChanged();
    void ExpressionShown();
    TColumnLx* FColumn;
    String FDataField;
    String FKeyField;
    String FListField;
    TSTFilterListLinkLx* FListLink;  // owned
    TStringList FList;
    TStringList FKeys;
    Variant FKeyValues = Variant::Null();
    bool FVisible = true;
    int FDropDownListWidth = 0;
    int FDropDownListRows = 0;  // 0 or less: the list's default
    TSTFilterExpressionLx FExpression;
    String FExpressionStr;
    std::vector<bool> FListValuesCheckingState;
};

// The operand type a field's data type filters by.
TSTOperandTypeLx STFilterOperandTypeOfField(TFieldType DataType);

// The text of the ticked value items of a filter list: "='a'" for one,
// "in ('a','b')" for several, empty for none; quotes inside doubled.
String STFilterCheckedValuesText(const std::vector<String>& Checked);
// The ticked value entries of Items become the filter's condition; a shown
// filter editor takes the text, and the grid applies it when its filter
// applies at once.
void SetFilterFromCheckedItems(TSTColumnFilterLx* Filter, TStrings* Items);

// ---------------------------------------------------------------- list entries

// The objects of a filter list's entries: each paints its entry and carries
// out its command. None of them takes the focus rectangle.
class TDBGridFilterPopupListboxItemLx : public TPopupListboxItemLx {
public:
    bool IsItemSelectable(TPopupListboxLx* Sender, int ItemIndex) override;
    // The column whose filter list List is: the title list's column when the
    // grid owns the list, else the filter editor's column.
    static TColumnLx* ColumnOfList(TPopupListboxLx* List);
    static TCustomDBGridLx* GridOfTitleList(TPopupListboxLx* List);
};

class TPopupListboxItemLxLine : public TDBGridFilterPopupListboxItemLx {
public:
    void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State) override;
    bool CloseOnExecute(TPopupListboxLx* Sender, int ItemIndex) override;
};

class TPopupListboxItemLxSort : public TDBGridFilterPopupListboxItemLx {
public:
    explicit TPopupListboxItemLxSort(TSortMarkerLx ASortState) : FSortState(ASortState) {}
    TSortMarkerLx SortState() const { return FSortState; }
    void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State) override;
    void Execute(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
private:
    TSortMarkerLx FSortState;
};

enum TPopupListboxItemLxSpecType {
    ptFilterSpecItemClearFilter, ptFilterSpecItemAll, ptFilterSpecItemEmpties, ptFilterSpecItemNotEmties,
    ptFilterSpecItemDialog, ptFilterApply
};

class TPopupListboxItemLxSpec : public TDBGridFilterPopupListboxItemLx {
public:
    explicit TPopupListboxItemLxSpec(TPopupListboxItemLxSpecType AType) : FType(AType) {}
    TPopupListboxItemLxSpecType Type() const { return FType; }
    void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State) override;
    void Execute(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
private:
    TPopupListboxItemLxSpecType FType;
};

// A value of the column: a check box ticked by the mouse (press and release
// on the same entry) or Ctrl+Space; the list stays open.
class TPopupListboxItemLxData : public TDBGridFilterPopupListboxItemLx {
public:
    void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State) override;
    void HandleItemMouseDown(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos, TMouseButton Button,
                             TShiftState Shift) override;
    void HandleItemMouseMove(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos,
                             TShiftState Shift) override;
    void HandleItemMouseUp(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos, TMouseButton Button,
                           TShiftState Shift, bool& IsCloseListbox) override;
    bool CloseOnExecute(TPopupListboxLx* Sender, int ItemIndex) override;
    void Execute(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
};

// The shared entry objects, made once.
TPopupListboxItemLx* STFilterLineItemLx();
TPopupListboxItemLx* STFilterSortItemLx(TSortMarkerLx SortState);
TPopupListboxItemLx* STFilterSpecItemLx(TPopupListboxItemLxSpecType Type);
TPopupListboxItemLx* STFilterDataItemLx();

// The "(Условие...)" entry of a filter list: the simple filter dialog;
// true when closed with OK. A test may put another one in its place.
extern bool (*STFilterConditionDialogLx)(TColumnLx* Column);

// ---------------------------------------------------------------- the filter row's editor

// The one editor of a grid's filter row: a combo edit whose list offers the
// column's filter list. The grid sets its column for each cell.
class TInplaceFilterEditLx : public TDBComboBoxLx {
public:
    explicit TInplaceFilterEditLx(TComponent* AOwner);
    TColumnLx* Column() const { return FColumn; }
    // Never assigned by the grid.
    TCustomDBGridLx* Grid() const { return FGrid; }
    TRect TextAreaRect() override;
    // A value entry being carried out keeps the list open.
    void CloseUp(bool Accept) override;

    TColumnLx* FColumn = nullptr;
    TCustomDBGridLx* FGrid = nullptr;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;

private:
    // A Ctrl+Space that ticked a value types no space.
    bool FSwallowSpace = false;
};

// A filter editor over key values: its value, then its text.
void SetFilterEditValueAndText(TInplaceFilterEditLx* Editor, const Variant& Value, const String& Text);
