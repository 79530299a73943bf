#pragma once
// The simple filter dialog's texts: one or two conditions, each an operator
// picked from a list and a value, written as the filter-row text of a
// column, and read back from a column's parsed condition.

#include "gridcore/DbUtilsLx.h"

class TSTColumnFilterLx;

// Operator codes of the dialog's lists: 0 the value alone, 1 "равно" ...
// 18 "не пустые"; 7 to 14 are the string operators.
enum : int { sfcNoneLx = 0, sfcFirstStringLx = 7, sfcLastStringLx = 14, sfcCountLx = 19 };

// The caption of a code in the operator lists.
String SimpleFilterOperatorCaption(int Code);
// The codes a column's list offers: no string operators for number, date
// and boolean columns.
std::vector<int> SimpleFilterOperatorCodes(TSTOperandTypeLx Type);

// One condition as text (empty operator list selection counts as code 0).
String SimpleFilterConditionText(int Code, const String& Value, TSTOperandTypeLx Type);
// Both conditions joined by " AND " or " OR "; either alone when the other
// is empty.
String SimpleFilterText(const String& First, const String& Second, bool Or);
// One parsed condition as the dialog shows it: Like patterns with a
// leading or trailing "%" become begins-with, ends-with and contains.
void SimpleFilterConditionFromExpression(TSTColumnFilterLx* Filter, TSTFilterOperatorLx Operator,
                                         const Variant& Operand, int& Code, String& Value);

// ---------------------------------------------------------------- the dialog

#include "platform/ui/Forms.h"

class TComboBox;
class TEdit;
class TLabel;
class TBevel;
class TRadioButton;
class TButton;
class TDBComboBoxLx;
class TDBDateTimeEditLx;
class TDBNumberEditLx;
class TColumnLx;

class TDBGridLxSimpleFilterDialog : public TForm {
public:
    explicit TDBGridLxSimpleFilterDialog(TComponent* AOwner);

    // Lists and values from the column's current condition.
    void Init();
    void InitSignComboBox(TComboBox* ComboBox);
    // Puts the value box at Pos, shows it and fills it with the column's values.
    void InitValuesComboBox(TDBComboBoxLx* ComboBox, TPoint Pos);
    void FillDialogFromColumnFilter(TSTColumnFilterLx* STFilter);
    // One condition into its operator list and value box.
    void FillDialogFromColumnFilter1(TSTFilterOperatorLx Operator, const Variant& Operand,
                                     TComboBox* OperatorComboBox, TDBComboBoxLx* OperandComboBox);
    // One condition as text (no operator chosen: the first, the value alone).
    void SetFilterFromDialog1(String& FilterString, TComboBox* OperatorComboBox, TDBComboBoxLx* OperandComboBox);
    // Stores the dialog's text in the column's filter; a text the parser
    // refuses raises its message and leaves the condition as it was.
    void SetFilterFromDialog();
    bool CloseQuery() override;

    TComboBox* ComboBox1;
    TComboBox* ComboBox2;
    // Hidden: where the value boxes go.
    TEdit* Edit1;
    TEdit* Edit2;
    TLabel* Label1;
    TBevel* Bevel1;
    TRadioButton* rbAnd;
    TRadioButton* rbOr;
    TLabel* Label2;
    TLabel* Label3;
    TButton* bOk;
    TButton* bCancel;
    TDBComboBoxLx* DBComboBoxLx1;
    TDBComboBoxLx* DBComboBoxLx2;
    // Stay hidden.
    TDBDateTimeEditLx* DBDateTimeEditLx1;
    TDBDateTimeEditLx* DBDateTimeEditLx2;
    TDBNumberEditLx* DBNumberEditLx1;
    TDBNumberEditLx* DBNumberEditLx2;
    TColumnLx* Column = nullptr;

    // The value boxes' change: nothing to do.
    void DBComboBoxLx1Change(TObject* Sender) {}

private:
    TSTOperandTypeLx ColumnType() const;
};

// The one dialog, made on first use; true when closed with OK (the filter
// is then stored in the column).
bool ExecuteSimpleFilterDialog(TColumnLx* Column);
// The dialog, nullptr before its first use.
TDBGridLxSimpleFilterDialog* SimpleFilterDialogLx();
// Makes the filter lists' "(Условие...)" entry open the dialog again (it
// does from the start; a test may have put another one in its place).
void InitSimpleFilterDialogLx();
