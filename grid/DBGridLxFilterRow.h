#pragma once
// The filter row: a condition per column, typed as text, kept with its
// parsed form, and applied to the grid's data set for all columns at once.

#include "grid/DBGridLx.h"
#include "gridext/DbUtilsLx.h"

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

    // The ticks of the last filled drop-down list.
    std::vector<bool>& ListValuesCheckingState() { return FListValuesCheckingState; }
    int DropDownListWidth() const { return FDropDownListWidth; }
    void SetDropDownListWidth(int v) { FDropDownListWidth = v; }
    int DropDownListRows() const { return FDropDownListRows; }
    void SetDropDownListRows(int v) { FDropDownListRows = v; }
    // The value entry of the list under a pressed mouse button, -1 none.
    int PopupListboxDownIndex() const { return FPopupListboxDownIndex; }
    void SetPopupListboxDownIndex(int v) { FPopupListboxDownIndex = v; }

private:
    friend class TSTFilterListLinkLx;
    void ListLinkActiveChanged();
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
    int FDropDownListRows = 15;
    int FPopupListboxDownIndex = -1;
    TSTFilterExpressionLx FExpression;
    String FExpressionStr;
    std::vector<bool> FListValuesCheckingState;
};

// The operand type a field's data type filters by.
TSTOperandTypeLx STFilterOperandTypeOfField(TFieldType DataType);

// The text of the ticked value items of a filter list: "='a'" for one,
// "in ('a','b')" for several, empty for none; quotes inside doubled.
String STFilterCheckedValuesText(const std::vector<String>& Checked);

// The item objects of a filter list's command entries and of its
// separator line; entries left without an object are values.
TObject* STFilterCommandItemLx();
TObject* STFilterLineItemLx();

// The "(Условие...)" entry of a filter list: the simple filter dialog,
// installed by the add-ons; true when closed with OK.
extern bool (*STFilterConditionDialogLx)(TColumnLx* Column);
// The sort entries of a filter list, installed with sorting.
extern void (*STFilterSortCommandLx)(TCustomDBGridLx* Grid, TColumnLx* Column, bool Descending);
