// The filter row's model: conditions kept per column as typed text and in
// parsed form, turned into the data set's filter by the behaviour centre.

#include "grid/DBGridLxFilterRow.h"

#include "controls/DBCtrlsLx.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxCenter.h"
#include "platform/gfx/Graphics.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DB.h"

#include <algorithm>

void TSTColumnFilterDeleterLx::operator()(TSTColumnFilterLx* p) const { delete p; }
void TSTDBGridLxFilterDeleterLx::operator()(TSTDBGridLxFilter* p) const { delete p; }

// ---------------------------------------------------------------- settings

void TSTDBGridLxFilter::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TSTDBGridLxFilter*>(Source)) {
        SetVisible(s->Visible());
        SetLocal(s->Local());
        return;
    }
    TPersistent::Assign(Source);
}

void TSTDBGridLxFilter::SetVisible(bool v) {
    if (FVisible == v) return;
    if (!v && FGrid) {
        FGrid->HideSTFilterList(false);
        FGrid->StopFilterEdit();
    }
    FVisible = v;
    if (FGrid) {
        FGrid->BeginLayout();
        FGrid->EndLayout();
    }
}

void TSTDBGridLxFilter::SetLocation(TSTFilterLocationLx v) {
    if (FLocation == v) return;
    FLocation = v;
    if (FGrid) {
        FGrid->BeginLayout();
        FGrid->EndLayout();
    }
}

// ---------------------------------------------------------------- one column

TSTOperandTypeLx STFilterOperandTypeOfField(TFieldType t) {
    switch (t) {
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString: case ftGuid:
    case ftFixedWideChar: case ftWideMemo:
        return botString;
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended:
        return botNumber;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return botDateTime;
    case ftBoolean:
        return botBoolean;
    default:
        return botNon;
    }
}

void TSTColumnFilterLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TSTColumnFilterLx*>(Source)) {
        FDataField = s->FDataField;
        SetVisible(s->FVisible);
        return;
    }
    TPersistent::Assign(Source);
}

void TSTColumnFilterLx::SetVisible(bool v) {
    if (FVisible == v) return;
    FVisible = v;
    if (TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr) {
        g->BeginLayout();
        g->EndLayout();
    }
}

void TSTColumnFilterLx::Clear() { SetExpressionStr(String()); }

void TSTColumnFilterLx::SetExpression(const TSTFilterExpressionLx& Value) {
    FExpression = Value;
    FExpressionStr = BuildExpressionText();
}

void TSTColumnFilterLx::SetExpressionStr(const String& Value) {
    ParseExpressionStr(Value);
    if (TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr) g->Invalidate();
}

String TSTColumnFilterLx::CurrentDataField() {
    if (!FDataField.isEmpty()) return FDataField;
    return FColumn ? FColumn->FieldName() : String();
}

void TSTColumnFilterLx::ParseExpressionStr(const String& Text) {
    // Parsed into a copy first: a refused text leaves the previous
    // condition whole, text and parsed form alike.
    TSTFilterExpressionLx e;
    e.ExpressionType = FExpression.ExpressionType;
    TField* f = FColumn ? FColumn->Field() : nullptr;
    if (f) e.ExpressionType = STFilterOperandTypeOfField(f->DataType());
    if (FColumn && FColumn->KeyList()->Count() > 0 && FColumn->PickList()->Count() > 0) e.ExpressionType = botString;
    ParseSTFilterExpression(Text, e, fdoAuto);
    FExpression = e;
    MapPickListValuesToKeys();
    FExpressionStr = Text;
}

void TSTColumnFilterLx::MapPickListValuesToKeys() {
    if (!FColumn) return;
    TStrings* keys = FColumn->KeyList();
    TStrings* picks = FColumn->PickList();
    if (keys->Count() == 0 || picks->Count() == 0) return;
    auto map = [&](Variant& v) {
        int i = picks->IndexOf(v.AsString());
        // The key list may be shorter than the pick list.
        if (i >= 0 && i < keys->Count()) v = Variant(keys->Strings(i));
    };
    auto mapOperand = [&](TSTFilterOperatorLx op, Variant& v) {
        if (op < foEqual || op > foNotIn) return;
        if (v.IsArray()) {
            for (int i = v.ArrayLowBound(); i <= v.ArrayHighBound(); ++i) map(v[i]);
        } else if (!v.IsNull()) {
            map(v);
        }
    };
    mapOperand(FExpression.Operator1, FExpression.Operand1);
    mapOperand(FExpression.Operator2, FExpression.Operand2);
}

namespace {
String ValueText(const Variant& v) {
    if (v.VarType() == varDouble) return FloatToStr(v.AsDouble());
    if (v.VarType() == varDate) return DateToStr(v.AsDateTime());
    // Quotes inside are doubled so that the text parses back to the value.
    String s = v.AsString();
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

String OperatorAndOperandText(TSTFilterOperatorLx op, const Variant& v) {
    if (op == foNull) return QStringLiteral("=Null");
    if (op == foNotNull) return QStringLiteral("<>Null");
    String word = STFilterOperatorSign(op);
    if (op == foIn || op == foNotIn) {
        String list;
        if (v.IsArray())
            for (int i = v.ArrayLowBound(); i <= v.ArrayHighBound(); ++i) {
                if (!list.isEmpty()) list += QLatin1Char(',');
                list += ValueText(v[i]);
            }
        else
            list = ValueText(v);
        return word + QStringLiteral(" (") + list + QLatin1Char(')');
    }
    return word + QLatin1Char(' ') + ValueText(v);
}
}  // namespace

String TSTColumnFilterLx::BuildExpressionText() {
    if (FExpression.ExpressionType == botNon || FExpression.Operator1 == foNon) return String();
    String s = OperatorAndOperandText(FExpression.Operator1, FExpression.Operand1);
    if (FExpression.Relation != foNon)
        s += QLatin1Char(' ') + STFilterOperatorSign(FExpression.Relation) + QLatin1Char(' ') +
             OperatorAndOperandText(FExpression.Operator2, FExpression.Operand2);
    return s;
}

String TSTColumnFilterLx::GetOperandAsString(TSTFilterOperatorLx Operator, const Variant& Value) {
    auto one = [&](const Variant& v) {
        String s = v.AsString();
        String u = s.toUpper();
        bool quote = ((Operator == foIn || Operator == foNotIn) && s.contains(QLatin1Char(','))) ||
                     s.startsWith(QLatin1Char(' ')) || s.startsWith(QLatin1Char('\'')) ||
                     s.endsWith(QLatin1Char(' ')) || u.endsWith(QStringLiteral(" OR")) ||
                     u.endsWith(QStringLiteral(" AND")) || u == QStringLiteral("OR") || u == QStringLiteral("AND");
        if (!quote) return s;
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    };
    if (!Value.IsArray()) return one(Value);
    String r;
    for (int i = Value.ArrayLowBound(); i <= Value.ArrayHighBound(); ++i) {
        if (i > Value.ArrayLowBound()) r += QLatin1Char(',');
        r += one(Value[i]);
    }
    return r;
}

String STFilterCheckedValuesText(const std::vector<String>& Checked) {
    String list;
    for (String s : Checked) {
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (!list.isEmpty()) list += QLatin1Char(',');
        list += QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    if (Checked.empty()) return String();
    if (Checked.size() == 1) return QLatin1Char('=') + list;
    return QStringLiteral("in (") + list + QLatin1Char(')');
}

TSTColumnFilterLx* TColumnLx::STFilter() {
    if (!FSTFilter) FSTFilter.reset(new TSTColumnFilterLx(this));
    return FSTFilter.get();
}

// ---------------------------------------------------------------- the grid's side

TSTDBGridLxFilter* TCustomDBGridLx::STFilter() const {
    if (!FSTFilter) FSTFilter.reset(new TSTDBGridLxFilter(const_cast<TCustomDBGridLx*>(this)));
    return FSTFilter.get();
}

int TCustomDBGridLx::STFilterRowCount() const {
    return FSTFilter && FSTFilter->Visible() && FSTFilter->Location() == stflUnderTitleFilterLx ? 1 : 0;
}

bool TCustomDBGridLx::STFilterLocal() const { return STFilter()->Local(); }

bool TCustomDBGridLx::STFilterInstantApply() const { return STFilter()->InstantApply(); }

void TCustomDBGridLx::CollectSTFilterColumns(std::vector<TSTFilterColumnLx>& List, bool UseFieldOrigin) {
    for (int i = 0; i < Columns()->Count(); ++i) {
        TColumnLx* c = (*Columns())[i];
        if (c->FieldName().isEmpty() || !c->FSTFilter) continue;
        TSTColumnFilterLx* f = c->FSTFilter.get();
        if (f->Expression().Operator1 == foNon) continue;
        TField* field = c->Field();
        String origin = field && UseFieldOrigin ? field->Origin() : String();
        List.push_back({STFilterFieldNameLx(UseFieldOrigin, origin, f->DataField(), f->GetFilterFieldName()),
                        &f->ExpressionRef()});
    }
}

String TCustomDBGridLx::FilterCellText(int Index) {
    if (Index < 0 || Index >= Columns()->Count()) return String();
    TColumnLx* c = (*Columns())[Index];
    if (c->FieldName().isEmpty()) return String();
    return c->STFilter()->ExpressionStr();
}

void TCustomDBGridLx::ClearFilter() {
    // The editor's text goes with the conditions, unstored.
    if (FFilterEdit && FFilterCol >= 0) {
        FFilterCol = -1;
        if (FFilterEdit->Focused() && CanFocus()) SetFocus();
        FFilterEdit->SetVisible(false);
    }
    for (int i = 0; i < Columns()->Count(); ++i) (*Columns())[i]->STFilter()->Clear();
    Invalidate();
}

void TCustomDBGridLx::ApplyFilter() {
    StoreFilterEditText(true);
    int left = LeftCol();
    struct Restore {
        TCustomDBGridLx* g;
        int left;
        ~Restore() {
            if (left < g->ColCount()) g->SetLeftCol(left);
            g->Invalidate();
        }
    } restore{this, left};
    if (OnApplyFilter)
        OnApplyFilter(this);
    else
        DefaultApplyFilter();
}

// ---------------------------------------------------------------- the drop-down list

struct TSTFilterListStateLx {
    TPopupListboxLx* List = nullptr;  // owned by the grid as a component
    TStringList Items;
    int Column = -1;
    std::vector<bool> IsValue;
};

void TSTFilterListStateDeleterLx::operator()(TSTFilterListStateLx* p) const {
    // The list refers to the items: it goes first.
    if (p->List) {
        p->List->SetExtItems(nullptr);
        delete p->List;
    }
    delete p;
}

namespace {

TCustomDBGridLx* GridOfList(TPopupListboxLx* List) { return dynamic_cast<TCustomDBGridLx*>(List->Owner()); }

// A distinct value of the column: a check box and the text; a click ticks
// it alone, Space adds it to the ticked ones; the list stays open.
class TSTFilterValueItemLx : public TPopupListboxItemLx {
public:
    void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State) override {
        TCanvas* c = Sender->Canvas();
        c->FillRect(ARect);
        TCustomDBGridLx* g = GridOfList(Sender);
        const bool ticked = g && g->STFilterListValueTicked(ItemIndex);
        const int box = std::min(13, ARect.Height() - 2);
        TRect r(ARect.Left + 2, ARect.Top + (ARect.Height() - box) / 2, ARect.Left + 2 + box,
                ARect.Top + (ARect.Height() - box) / 2 + box);
        PaintCheckBoxButton(c->Handle(), r, ticked ? cbChecked : cbUnchecked, false, false, true, true);
        c->Brush()->SetStyle(bsClear);
        c->TextOut(r.Right + 4, ARect.Top, Sender->ItemText(ItemIndex));
        c->Brush()->SetStyle(bsSolid);
    }
    void HandleItemMouseUp(TPopupListboxLx* Sender, int ItemIndex, const TPoint&, TMouseButton, TShiftState,
                           bool& IsCloseListbox) override {
        IsCloseListbox = false;
        if (TCustomDBGridLx* g = GridOfList(Sender)) g->ToggleSTFilterListValue(ItemIndex, false);
    }
    void HandleItemKeyPress(TPopupListboxLx* Sender, int ItemIndex, WideChar& Key, TShiftState,
                            bool& IsCloseListbox) override {
        if (Key != QChar(u' ')) return;
        IsCloseListbox = false;
        Key = QChar(0);
        if (TCustomDBGridLx* g = GridOfList(Sender)) g->ToggleSTFilterListValue(ItemIndex, true);
    }
    bool CloseOnExecute(TPopupListboxLx*, int) override { return false; }
};

TSTFilterValueItemLx& ValueItem() {
    static TSTFilterValueItemLx item;
    return item;
}

}  // namespace

TPopupListboxLx* TCustomDBGridLx::STFilterListbox() const { return FSTFilterList ? FSTFilterList->List : nullptr; }

bool TCustomDBGridLx::STFilterListVisible() const {
    return FSTFilterList && FSTFilterList->List && FSTFilterList->List->Visible();
}

bool TCustomDBGridLx::STFilterListValueTicked(int ItemIndex) const {
    if (!FSTFilterList || FSTFilterList->Column < 0 || FSTFilterList->Column >= Columns()->Count()) return false;
    auto& ticks = (*Columns())[FSTFilterList->Column]->STFilter()->ListValuesCheckingState();
    return ItemIndex >= 0 && ItemIndex < static_cast<int>(ticks.size()) && ticks[ItemIndex];
}

void TCustomDBGridLx::DefaultFillSTFilterListValues(TColumnLx* Column, TStrings* Items) {
    if (TDBGridLxCenter* c = Center()) c->DefaultFillSTFilterListCommandValues(this, Column, Items);
    TDataSet* ds = DataSet();
    TField* f = Column->Field();
    if (!ds || !ds->Active() || !f) return;
    // The values of all records: a local filter is switched off while they
    // are read, so that the values filtered away can be picked again.
    QStringList values;
    const bool local = STFilterLocal() && ds->Filtered();
    ds->DisableControls();
    SaveBookmark();
    try {
        if (local) ds->SetFiltered(false);
        for (ds->First(); !ds->Eof(); ds->Next())
            if (!f->IsNull()) values << f->AsString();
        if (local) ds->SetFiltered(true);
        RestoreBookmark();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    values.removeDuplicates();
    values.sort(Qt::CaseInsensitive);
    for (const String& v : values) Items->AddObject(v, &ValueItem());
}

void TCustomDBGridLx::ShowSTFilterList(int Index) {
    if (STFilterListVisible()) HideSTFilterList(false);
    if (Index < 0 || Index >= Columns()->Count() || STFilterRowCount() == 0) return;
    TColumnLx* column = (*Columns())[Index];
    if (!column->STFilter()->Visible()) return;
    if (!FSTFilterList) FSTFilterList.reset(new TSTFilterListStateLx);
    TSTFilterListStateLx& st = *FSTFilterList;
    if (!st.List) {
        st.List = new TPopupListboxLx(this);
        st.List->SetUseItemObjects(true);
        st.List->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
            if (FSTFilterList->List->IsMouseUpCloseListbox()) HideSTFilterList(true);
        };
    }
    st.Column = Index;
    st.Items.Clear();
    DefaultFillSTFilterListValues(column, &st.Items);
    TSTColumnFilterLx* filter = column->STFilter();
    // Ticks from the condition: the values of "=" (and of "= OR =") or of "in".
    auto& ticks = filter->ListValuesCheckingState();
    ticks.assign(st.Items.Count(), false);
    QStringList current;
    const TSTFilterExpressionLx& e = filter->ExpressionRef();
    if (e.Operator1 == foIn && e.Operand1.IsArray()) {
        for (int i = e.Operand1.ArrayLowBound(); i <= e.Operand1.ArrayHighBound(); ++i)
            current << e.Operand1[i].AsString();
    } else if (e.Operator1 == foEqual) {
        current << e.Operand1.AsString();
        if (e.Relation == foOR && e.Operator2 == foEqual) current << e.Operand2.AsString();
    }
    for (int i = 0; i < st.Items.Count(); ++i)
        if (st.Items.Objects(i) == &ValueItem() && current.contains(st.Items.Strings(i))) ticks[i] = true;

    TPopupListboxLx* list = st.List;
    list->SetColor(Color());
    list->TControl::SetFont(Font());
    list->SetItemHeight(list->GetTextHeight());
    list->SetExtItems(&st.Items);
    list->SetCount(st.Items.Count());
    list->SetItemIndex(-1);
    list->SetRowCount(std::min(st.Items.Count(), filter->DropDownListRows() > 0 ? filter->DropDownListRows() : 17));
    TCanvas* canvas = Canvas();
    int width = filter->DropDownListWidth() > 0 ? filter->DropDownListWidth() : 100;
    for (int i = 0; i < st.Items.Count(); ++i)
        width = std::max(width, canvas->TextWidth(st.Items.Strings(i)) + 13 + 8 + 20 + 8);
    width = std::max(width, column->Width());
    list->SetBounds(list->Left(), list->Top(), width, list->Height());
    const TRect cell = CellRect(DataToGridColumn(Index), TopDataOffset() - 1);
    const TPoint tl = ClientToScreen(TPoint(cell.Left, cell.Top));
    const TPoint br = ClientToScreen(TPoint(cell.Right, cell.Bottom));
    TPoint at;
    PlaceDropDownNearRect(TRect(tl.X, tl.Y, br.X, br.Y), list, daLeft, at);
    list->SetBounds(at.X, at.Y, list->Width(), list->Height());
    list->HandleNeeded();
    list->Show();
    list->SizeGrip()->SetVisible(true);
    list->SetSizeGripResized(false);
}

void TCustomDBGridLx::HideSTFilterList(bool Apply) {
    if (!STFilterListVisible()) return;
    TSTFilterListStateLx& st = *FSTFilterList;
    TPopupListboxLx* list = st.List;
    if (list->SizeGripResized() && st.Column >= 0 && st.Column < Columns()->Count()) {
        TSTColumnFilterLx* f = (*Columns())[st.Column]->STFilter();
        f->SetDropDownListRows(list->RowCount());
        f->SetDropDownListWidth(list->Width());
    }
    list->Hide();
    const int i = list->ItemIndex();
    if (Apply && i >= 0 && i < st.Items.Count() && st.Items.Objects(i) != &ValueItem())
        ExecuteSTFilterListCommand(st.Items.Strings(i));
}

void TCustomDBGridLx::ExecuteSTFilterListCommand(const String& Command) {
    TSTFilterListStateLx& st = *FSTFilterList;
    if (st.Column < 0 || st.Column >= Columns()->Count()) return;
    TColumnLx* column = (*Columns())[st.Column];
    TSTColumnFilterLx* f = column->STFilter();
    const bool instant = STFilterInstantApply();
    if (Command == QStringLiteral("(Очистить фильтр)")) {
        ClearFilter();
        ApplyFilter();
    } else if (Command == QStringLiteral("(Применить фильтр)")) {
        ApplyFilter();
    } else if (Command == QStringLiteral("(Условие...)")) {
        if (STFilterConditionDialogLx && STFilterConditionDialogLx(column) && instant) ApplyFilter();
    } else if (Command == QStringLiteral("(Все)") || Command == QStringLiteral("(Не пустые)") ||
               Command == QStringLiteral("(Пустые)")) {
        f->SetExpressionStr(Command == QStringLiteral("(Все)")         ? String()
                            : Command == QStringLiteral("(Не пустые)") ? QStringLiteral("<>Null")
                                                                       : QStringLiteral("=Null"));
        if (instant) ApplyFilter();
    } else if (Command == QStringLiteral("(Сортировка по убыванию)") ||
               Command == QStringLiteral("(Сортировка по возрастанию)")) {
        if (STFilterSortCommandLx)
            STFilterSortCommandLx(this, column, Command == QStringLiteral("(Сортировка по убыванию)"));
    }
}

void TCustomDBGridLx::ToggleSTFilterListValue(int ItemIndex, bool KeepOthers) {
    if (!FSTFilterList || FSTFilterList->Column < 0 || FSTFilterList->Column >= Columns()->Count()) return;
    TSTFilterListStateLx& st = *FSTFilterList;
    if (ItemIndex < 0 || ItemIndex >= st.Items.Count() || st.Items.Objects(ItemIndex) != &ValueItem()) return;
    TSTColumnFilterLx* f = (*Columns())[st.Column]->STFilter();
    auto& ticks = f->ListValuesCheckingState();
    ticks.resize(st.Items.Count(), false);
    const bool was = ticks[ItemIndex];
    if (!KeepOthers) std::fill(ticks.begin(), ticks.end(), false);
    ticks[ItemIndex] = !was;
    std::vector<String> checked;
    for (int i = 0; i < st.Items.Count(); ++i)
        if (ticks[i]) checked.push_back(st.Items.Strings(i));
    f->SetExpressionStr(STFilterCheckedValuesText(checked));
    if (FFilterEdit && FFilterCol == st.Column) FFilterEdit->SetText(f->ExpressionStr());
    if (st.List) st.List->Invalidate();
    if (STFilterInstantApply()) ApplyFilter();
}

bool (*STFilterConditionDialogLx)(TColumnLx* Column) = nullptr;
void (*STFilterSortCommandLx)(TCustomDBGridLx* Grid, TColumnLx* Column, bool Descending) = nullptr;

// ---------------------------------------------------------------- painting and the editor

void TCustomDBGridLx::DrawSTFilterCell(TColumnLx* Column, const TRect& ARect, TGridDrawState State) {
    TCanvas* c = Canvas();
    const TColor back = BlendColors(clWindow, FixedColor(), 8.0 / 255.0);
    c->Brush()->SetColor(back);
    c->FillRect(ARect);
    if (!Column || !Column->STFilter()->Visible()) return;
    const int bw = FlatButtonWidth() + 1;
    TRect text = ARect;
    text.Right = std::max(text.Left, ARect.Right - bw);
    c->Font()->Assign(Font());
    c->Font()->SetColor(TColor(0xFF0000));
    c->Brush()->SetStyle(bsClear);
    c->TextRect(text, text.Left + 2, text.Top + 1, Column->STFilter()->ExpressionStr());
    c->Brush()->SetStyle(bsSolid);
    if (Column->STFilter()->HasDropDownButton() && ARect.Right - bw > ARect.Left) {
        TRect b(ARect.Right - bw + 1, ARect.Top, ARect.Right, std::min(ARect.Bottom, ARect.Top + 16));
        DrawButtonControl(c, bcsDropDownLx, b, false, false, false, true, true);
    }
}

bool TCustomDBGridLx::StoreFilterEditText(bool Raise) {
    if (!FFilterEdit || FFilterCol < 0 || FFilterCol >= Columns()->Count()) return true;
    TColumnLx* col = (*Columns())[FFilterCol];
    if (col->FieldName().isEmpty()) return true;
    const String text = FFilterEdit->Text();
    if (text == col->STFilter()->ExpressionStr()) return true;
    try {
        col->STFilter()->SetExpressionStr(text);
    } catch (const Exception&) {
        // While typing a half-written condition is no error; on Enter and
        // on leaving the cell the parser's message reaches the user.
        if (Raise) throw;
        return false;
    }
    return true;
}

void TCustomDBGridLx::StartFilterEdit(int Index) {
    if (STFilterRowCount() == 0 || Index < 0 || Index >= Columns()->Count()) return;
    TColumnLx* column = (*Columns())[Index];
    if (!column->Visible() || !column->STFilter()->Visible()) return;
    if (TDataSet* ds = DataSet(); ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Post();
    if (!FFilterEdit) {
        FFilterEdit = new TDBComboBoxLx(this);
        FFilterEdit->SetVisible(false);
        FFilterEdit->SetParent(this);
        FFilterEdit->SetBorderStyle(bsNone);
        FFilterEdit->TControl::SetFont(Font());
        FFilterEdit->Font()->SetColor(TColor(0xFF0000));
        FFilterEdit->SetColor(BlendColors(clWindow, FixedColor(), 8.0 / 255.0));
        FFilterEdit->OnChange = [this](TObject*) { StoreFilterEditText(false); };
        FFilterEdit->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) {
            if (Key == VK_RETURN) {
                Key = 0;
                try {
                    StoreFilterEditText(true);
                    ApplyFilter();
                } catch (const Exception& e) {
                    Application->ShowException(e);
                }
            } else if ((Key == VK_DOWN && !Shift.Contains(ssAlt)) || Key == VK_ESCAPE) {
                Key = 0;
                StopFilterEdit();
            }
        };
    }
    if (FFilterCol != Index) StopFilterEdit();
    FFilterCol = Index;
    if (EditorMode()) LeaveEditorMode();
    const TRect cell = CellRect(DataToGridColumn(Index), TopDataOffset() - 1);
    FFilterEdit->SetBounds(cell.Left + 1, cell.Top, std::max(0, cell.Width() - 1), cell.Height());
    FFilterEdit->SetText(column->STFilter()->ExpressionStr());
    FFilterEdit->SetVisible(true);
    FFilterEdit->SetFocus();
    FFilterEdit->SelectAll();
}

void TCustomDBGridLx::StopFilterEdit() {
    if (!FFilterEdit || FFilterCol < 0) return;
    if (STFilter()->UpdateCount() > 0) return;
    try {
        StoreFilterEditText(true);
    } catch (const Exception& e) {
        // The editor stays on the cell with the typed text.
        Application->ShowException(e);
        return;
    }
    FFilterCol = -1;
    if (FFilterEdit->Focused() && CanFocus()) SetFocus();
    FFilterEdit->SetVisible(false);
    Invalidate();
}
