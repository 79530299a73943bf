// Texts of the simple filter dialog.

#include "gridext/DBGridLxSimpleFilterDlg.h"

#include "grid/DBGridLxCenter.h"

#include "grid/DBGridLxFilterRow.h"

namespace {
// Translates between a column's filter expression and a dialog with two conditions, each an
// operator and a value. Operators are handled as codes that index the Codes table, and each
// operator box keeps the code as the object of its items. ExecuteSimpleFilterDialog sets Column,
// then Init fills the boxes from the column's current filter. On OK, CloseQuery builds the
// expression text from the boxes and gives it to the filter, and keeps the dialog open if that
// throws. One dialog instance is shared by all calls, so Init has to replace whatever the previous
// column left behind.
struct TCodeText {
    const char* Caption;
    // The condition text is Before, the value and After joined: code 11 turns abc into ~%abc%.
    const char* Before;
    const char* After;
};
// Operator text written before the value, and what wraps it.
const TCodeText Codes[sfcCountLx] = {
    {"", "", ""},
    {"равно", "=", ""},
    {"не равно", "<>", ""},
    {"больше", ">", ""},
    {"больше или равно", ">=", ""},
    {"меньше", "<", ""},
    {"меньше или равно", "<=", ""},
    {"начинается с", "~", "%"},
    {"не начинается с", "!~", "%"},
    {"заканчивается на", "~%", ""},
    {"не заканчивается на", "!~%", ""},
    {"содержит", "~%", "%"},
    {"не содержит", "!~%", "%"},
    {"подобно", "~", ""},
    {"не подобно", "!~", ""},
    {"в списке", "in(", ")"},
    {"не в списке", "!in(", ")"},
    {"пустые", "=Null", ""},
    {"не пустые", "<>Null", ""},
};
}  // namespace

// A code outside the table gives an empty caption, the same as code 0.
String SimpleFilterOperatorCaption(int Code) {
    return Code >= 0 && Code < sfcCountLx ? QString::fromUtf8(Codes[Code].Caption) : String();
}

// Types other than number, date-time and boolean get the full list, including botNon for a column
// without a field. For the three others the string operators are missing, so a position in the
// result is not the code itself.
std::vector<int> SimpleFilterOperatorCodes(TSTOperandTypeLx Type) {
    const bool strings = Type != botNumber && Type != botDateTime && Type != botBoolean;
    std::vector<int> r;
    for (int c = 0; c < sfcCountLx; ++c)
        if (strings || c < sfcFirstStringLx || c > sfcLastStringLx) r.push_back(c);
    return r;
}

// Builds the text of one condition; a code outside the table counts as 0. Code 0 adds no operator,
// so with an empty value the result is empty, which SimpleFilterText takes as no condition.
String SimpleFilterConditionText(int Code, const String& Value, TSTOperandTypeLx Type) {
    if (Code < 0 || Code >= sfcCountLx) Code = 0;
    const String op = QString::fromUtf8(Codes[Code].Before);
    // Codes 17 and 18 are the two Null tests, complete without a value; text left in the value box
    // is ignored for them.
    if (Code == 17 || Code == 18 || Value.isEmpty()) return op;
    String v = Value;
    // A leading blank matters only for strings, but parentheses force quotes for every type,
    // because the in operators use them as delimiters. With code 1 the value it's (a) becomes
    // ='it''s (a)'.
    if ((Type == botString && v.startsWith(QLatin1Char(' '))) || v.contains(QLatin1Char('(')) ||
        v.contains(QLatin1Char(')'))) {
        // Quotes inside are doubled so that the value reads back whole.
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        v = QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    return op + v + QString::fromUtf8(Codes[Code].After);
}

// The Or flag counts only when both conditions have text: =1 and =2 give =1 OR =2. Two empty
// conditions give an empty text.
String SimpleFilterText(const String& First, const String& Second, bool Or) {
    if (Second.isEmpty()) return First;
    // A second condition alone is the whole filter: a joining word with
    // nothing before it would only be refused.
    if (First.isEmpty()) return Second;
    return First + (Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + Second;
}

// The reverse of SimpleFilterConditionText: finds the code and the bare value for a parsed
// operator and operand. Without a filter the operand's own string form is used.
void SimpleFilterConditionFromExpression(TSTColumnFilterLx* Filter, TSTFilterOperatorLx Operator,
                                         const Variant& Operand, int& Code, String& Value) {
    Value = Filter ? Filter->GetOperandAsString(Operator, Operand) : Operand.AsString();
    // The numbers are positions in the Codes table, so a row inserted or moved there has to be
    // followed here and in the test for 17 and 18 above.
    switch (Operator) {
    case foEqual: Code = 1; break;
    case foNotEqual: Code = 2; break;
    case foGreaterThan: Code = 3; break;
    case foGreaterOrEqual: Code = 4; break;
    case foLessThan: Code = 5; break;
    case foLessOrEqual: Code = 6; break;
    case foIn: Code = 15; break;
    case foNotIn: Code = 16; break;
    case foNull: Code = 17; break;
    case foNotNull: Code = 18; break;
    case foLike:
    case foNotLike: {
        const bool notLike = Operator == foNotLike;
        const int n = Value.size();
        // A percent sign doubled at the edge is not taken for a wildcard. %abc% becomes code 11
        // with abc and abc% becomes code 7 with abc, while abc%% keeps its text and gets code 13.
        const bool leading = n >= 1 && Value[0] == u'%' && !(n >= 2 && Value[1] == u'%');
        const bool trailing = n >= 1 && Value[n - 1] == u'%' && !(n >= 2 && Value[n - 2] == u'%');
        if (leading && trailing) {
            // "%" alone is both: a contains of nothing.
            Code = notLike ? 12 : 11;
            // The length test covers a single percent sign, where n - 2 would be negative.
            Value = n >= 2 ? Value.mid(1, n - 2) : String();
        } else if (leading) {
            Code = notLike ? 10 : 9;
            Value = Value.mid(1);
        } else if (trailing) {
            Code = notLike ? 8 : 7;
            Value.chop(1);
        } else {
            Code = notLike ? 14 : 13;
        }
        break;
    }
    // Covers foNon and any operator that has no row in the table.
    default: Code = 0; break;
    }
}

// ---------------------------------------------------------------- the dialog

#include "controls/DBCtrlsLx.h"
#include "grid/DBGridLx.h"
#include "platform/db/DB.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The single shared instance, null until the first call and again after the form is destroyed.
TDBGridLxSimpleFilterDialog* GSimpleFilterDialog = nullptr;

// Sets the parent and the bounds only; the callers construct each control with the form as its
// owner, which frees it.
template <class T>
T* Place(TDBGridLxSimpleFilterDialog* Form, T* Control, int X, int Y, int W, int H) {
    Control->SetParent(Form);
    Control->SetBounds(X, Y, W, H);
    return Control;
}
}  // namespace

TDBGridLxSimpleFilterDialog* SimpleFilterDialogLx() { return GSimpleFilterDialog; }

bool ExecuteSimpleFilterDialog(TColumnLx* Column) {
    if (!GSimpleFilterDialog) {
        GSimpleFilterDialog = new TDBGridLxSimpleFilterDialog(Application);
        // Without this reset, a call after the form's destruction would use a dangling pointer
        // instead of building a new form.
        GSimpleFilterDialog->OnDestroy = [](TObject*) { GSimpleFilterDialog = nullptr; };
    }
    // Column has to be set before Init, which takes the operators, the value list and the current
    // filter from it.
    GSimpleFilterDialog->Column = Column;
    GSimpleFilterDialog->Init();
    // The filter has already been changed when this returns true, because CloseQuery applies it
    // before the form may close.
    return GSimpleFilterDialog->ShowModal() == mrOk;
}

void InitSimpleFilterDialogLx() { STFilterConditionDialogLx = ExecuteSimpleFilterDialog; }

TDBGridLxSimpleFilterDialog::TDBGridLxSimpleFilterDialog(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(410);
    SetClientHeight(218);
    SetCaption(QStringLiteral("Пользовательский фильтр"));
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Label1 = Place(this, new TLabel(this), 8, 8, 390, 13);
    Label1->SetCaption(QStringLiteral("Показывать только те записи, значения которых:"));
    Bevel1 = Place(this, new TBevel(this), 8, 24, 394, 2);
    Bevel1->SetShape(bsTopLine);
    ComboBox1 = Place(this, new TComboBox(this), 8, 36, 160, 21);
    DBComboBoxLx1 = Place(this, new TDBComboBoxLx(this), 176, 36, 226, 21);
    rbAnd = Place(this, new TRadioButton(this), 40, 66, 60, 17);
    rbAnd->SetCaption(QStringLiteral("&И"));
    rbAnd->SetChecked(true);
    rbOr = Place(this, new TRadioButton(this), 110, 66, 60, 17);
    // The accelerator is on the second letter, as rbAnd already uses the first.
    rbOr->SetCaption(QStringLiteral("И&ли"));
    ComboBox2 = Place(this, new TComboBox(this), 8, 92, 160, 21);
    DBComboBoxLx2 = Place(this, new TDBComboBoxLx(this), 176, 92, 226, 21);
    // Edit1 and Edit2 stay hidden but are not idle: Init places the value boxes at their Left and
    // Top, so moving them moves those boxes.
    Edit1 = Place(this, new TEdit(this), 176, 36, 226, 21);
    Edit2 = Place(this, new TEdit(this), 176, 92, 226, 21);
    DBDateTimeEditLx1 = Place(this, new TDBDateTimeEditLx(this), 176, 36, 226, 21);
    DBDateTimeEditLx2 = Place(this, new TDBDateTimeEditLx(this), 176, 92, 226, 21);
    DBNumberEditLx1 = Place(this, new TDBNumberEditLx(this), 176, 36, 226, 21);
    DBNumberEditLx2 = Place(this, new TDBNumberEditLx(this), 176, 92, 226, 21);
    // These controls lie on the same spots as the two value boxes and would cover them if left
    // visible.
    for (TControl* hidden : std::initializer_list<TControl*>{Edit1, Edit2, DBDateTimeEditLx1, DBDateTimeEditLx2,
                                                              DBNumberEditLx1, DBNumberEditLx2})
        hidden->SetVisible(false);
    // Operators can only be picked from the list, not typed, so a selected entry has an item with
    // its code behind it.
    for (TComboBox* c : {ComboBox1, ComboBox2}) c->SetStyle(csDropDownList);
    for (TDBComboBoxLx* c : {DBComboBoxLx1, DBComboBoxLx2}) {
        c->DropDownBox()->SetRows(17);
        c->DropDownBox()->SetSizable(true);
        c->OnChange = [this](TObject* Sender) { DBComboBoxLx1Change(Sender); };
    }
    Label2 = Place(this, new TLabel(this), 8, 130, 390, 13);
    Label2->SetCaption(QStringLiteral("Знак '_' обозначает один любой знак"));
    Label3 = Place(this, new TLabel(this), 8, 148, 390, 13);
    Label3->SetCaption(QStringLiteral("Знак '%' обозначает последовательность любых знаков"));
    bOk = Place(this, new TButton(this), 246, 184, 75, 25);
    bOk->SetCaption(QStringLiteral("OK"));
    bOk->SetDefault(true);
    bOk->SetModalResult(mrOk);
    bCancel = Place(this, new TButton(this), 327, 184, 75, 25);
    bCancel->SetCaption(QStringLiteral("Отмена"));
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
}

// Returns botNon without a column or field, which makes InitSignComboBox offer the full operator
// list.
TSTOperandTypeLx TDBGridLxSimpleFilterDialog::ColumnType() const {
    TField* f = Column ? Column->Field() : nullptr;
    return f ? STFilterOperandTypeOfField(f->DataType()) : botNon;
}

void TDBGridLxSimpleFilterDialog::InitSignComboBox(TComboBox* ComboBox) {
    ComboBox->Items()->Clear();
    // The code travels as the item's object pointer, a plain number in disguise that must never be
    // dereferenced or freed.
    for (int code : SimpleFilterOperatorCodes(ColumnType()))
        ComboBox->Items()->AddObject(SimpleFilterOperatorCaption(code),
                                     reinterpret_cast<TObject*>(static_cast<intptr_t>(code)));
    ComboBox->SetDropDownCount(ComboBox->Items()->Count());
    // No operator is selected yet; FillDialogFromColumnFilter1 does that when there is a column.
    ComboBox->SetItemIndex(-1);
}

void TDBGridLxSimpleFilterDialog::InitValuesComboBox(TDBComboBoxLx* ComboBox, TPoint Pos) {
    ComboBox->SetLeft(Pos.X);
    ComboBox->SetTop(Pos.Y);
    ComboBox->SetVisible(true);
    // Cleared even when the column has no value list, or the values of the previous column would
    // remain on offer.
    ComboBox->Items()->Clear();
    // The column's distinct values, when it has a list of them.
    if (Column)
        if (std::shared_ptr<IMemTableDataFieldValueListLx> values = Column->GetCurrentFieldValueList())
            ComboBox->Items()->Assign(values->GetValues());
    ComboBox->SetText(String());
}

void TDBGridLxSimpleFilterDialog::Init() {
    // The operator boxes must be filled before the filter is shown, because
    // FillDialogFromColumnFilter1 looks up its code among their items.
    InitSignComboBox(ComboBox1);
    InitSignComboBox(ComboBox2);
    InitValuesComboBox(DBComboBoxLx1, TPoint(Edit1->Left(), Edit1->Top()));
    InitValuesComboBox(DBComboBoxLx2, TPoint(Edit2->Left(), Edit2->Top()));
    if (Column) FillDialogFromColumnFilter(Column->STFilter());
}

void TDBGridLxSimpleFilterDialog::FillDialogFromColumnFilter1(TSTFilterOperatorLx Operator, const Variant& Operand,
                                                              TComboBox* OperatorBox, TDBComboBoxLx* OperandBox) {
    int code = 0;
    String value;
    SimpleFilterConditionFromExpression(Column ? Column->STFilter() : nullptr, Operator, Operand, code, value);
    // An unset condition shows an empty box, so that it also gives an empty text on OK.
    if (Operator == foNon) value.clear();
    OperandBox->SetText(value);
    // Searched by the stored code, since positions differ from codes once the string operators are
    // left out.
    const int i = OperatorBox->Items()->IndexOfObject(reinterpret_cast<TObject*>(static_cast<intptr_t>(code)));
    OperatorBox->SetItemIndex(i);
}

void TDBGridLxSimpleFilterDialog::FillDialogFromColumnFilter(TSTColumnFilterLx* STFilter) {
    const TSTFilterExpressionLx& e = STFilter->ExpressionRef();
    FillDialogFromColumnFilter1(e.Operator1, e.Operand1, ComboBox1, DBComboBoxLx1);
    // Any relation other than foOR shows as And, also when there is no second condition.
    rbOr->SetChecked(e.Relation == foOR);
    rbAnd->SetChecked(e.Relation != foOR);
    FillDialogFromColumnFilter1(e.Operator2, e.Operand2, ComboBox2, DBComboBoxLx2);
}

void TDBGridLxSimpleFilterDialog::SetFilterFromDialog1(String& FilterString, TComboBox* OperatorBox,
                                                       TDBComboBoxLx* OperandBox) {
    // An unselected box has index -1, which has no object to ask for, so the first item is taken.
    if (OperatorBox->ItemIndex() < 0) OperatorBox->SetItemIndex(0);
    const int code = static_cast<int>(reinterpret_cast<intptr_t>(OperatorBox->Items()->Objects(OperatorBox->ItemIndex())));
    // The operand type comes from the filter's expression here, not from ColumnType.
    FilterString =
        SimpleFilterConditionText(code, OperandBox->Text(), Column->STFilter()->ExpressionRef().ExpressionType);
}

void TDBGridLxSimpleFilterDialog::SetFilterFromDialog() {
    if (!Column) return;
    String first, second;
    SetFilterFromDialog1(first, ComboBox1, DBComboBoxLx1);
    SetFilterFromDialog1(second, ComboBox2, DBComboBoxLx2);
    // Both texts are ready before the expression is replaced, as each reads its type from the
    // current one. Code 4 with 10 and code 6 with 20 under rbAnd give >=10 AND <=20.
    Column->STFilter()->SetExpressionStr(SimpleFilterText(first, second, rbOr->Checked()));
}

bool TDBGridLxSimpleFilterDialog::CloseQuery() {
    if (!TForm::CloseQuery()) return false;
    // Cancel and any other way of closing leave the filter as it was.
    if (ModalResult() != mrOk) return true;
    // SetExpressionStr may throw on a text it cannot parse. Catching that here, before the form
    // closes, lets the user correct the entries without typing them again.
    try {
        SetFilterFromDialog();
    } catch (const Exception& e) {
        // The dialog stays open with the parser's message.
        Application->ShowException(e);
        return false;
    }
    return true;
}
