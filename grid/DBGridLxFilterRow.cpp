// The filter row's model: conditions kept per column as typed text and in
// parsed form, turned into the data set's filter by the behaviour centre.

#include "grid/DBGridLxFilterRow.h"

#include "controls/DBCtrlsLx.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxResources.h"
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

// Tells the column filter when its list data set opens or closes.
class TSTFilterListLinkLx : public TDataLink {
public:
    explicit TSTFilterListLinkLx(TSTColumnFilterLx* AFilter) : FFilter(AFilter) {}

protected:
    void ActiveChanged() override { FFilter->ListLinkActiveChanged(); }

private:
    TSTColumnFilterLx* FFilter;
};

TSTColumnFilterLx::TSTColumnFilterLx(TColumnLx* AColumn)
    : FColumn(AColumn), FListLink(new TSTFilterListLinkLx(this)) {}

TSTColumnFilterLx::~TSTColumnFilterLx() { delete FListLink; }

void TSTColumnFilterLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TSTColumnFilterLx*>(Source)) {
        FDataField = s->FDataField;
        SetVisible(s->FVisible);
        FKeyField = s->FKeyField;
        FListField = s->FListField;
        SetListSource(s->ListSource());
        return;
    }
    TPersistent::Assign(Source);
}

TDataSource* TSTColumnFilterLx::ListSource() const { return FListLink->DataSource(); }

void TSTColumnFilterLx::SetListSource(TDataSource* v) {
    if (v == FListLink->DataSource()) return;
    FListLink->SetDataSource(v);
    // An open list data set is read at once, a closed one when it opens.
    ListLinkActiveChanged();
}

void TSTColumnFilterLx::ListLinkActiveChanged() {
    // Emptied first: every reopening would otherwise repeat the entries.
    FList.Clear();
    FKeys.Clear();
    TDataSet* ds = FListLink->Active() ? FListLink->DataSet() : nullptr;
    if (!ds || FListField.isEmpty() || FKeyField.isEmpty()) return;
    TField* list = ds->FindField(FListField);
    TField* key = ds->FindField(FKeyField);
    if (!list || !key) return;
    ds->DisableControls();
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            FList.Add(list->AsString());
            FKeys.Add(key->AsString());
        }
        ds->First();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

namespace {
TField* LookupFieldOf(TColumnLx* Column) {
    TCustomDBGridLx* g = Column ? Column->Grid() : nullptr;
    if (!g || !g->DataLink()->Active()) return nullptr;
    TField* f = Column->Field();
    return f && f->Lookup() ? f : nullptr;
}
}  // namespace

String TSTColumnFilterLx::CurrentKeyField() {
    if (!FKeyField.isEmpty()) return FKeyField;
    if (TField* f = LookupFieldOf(FColumn)) return f->LookupKeyFields();
    return String();
}

String TSTColumnFilterLx::CurrentListField() {
    if (!FListField.isEmpty()) return FListField;
    if (TField* f = LookupFieldOf(FColumn)) return f->LookupResultField();
    return String();
}

TDataSet* TSTColumnFilterLx::CurrentListDataSet() {
    if (TDataSource* s = ListSource(); s && s->DataSet()) return s->DataSet();
    if (TField* f = LookupFieldOf(FColumn)) return f->LookupDataSet();
    return nullptr;
}

Variant TSTColumnFilterLx::GetOperand1() {
    return CurrentKeyField().isEmpty() ? FExpression.Operand1 : FKeyValues;
}

Variant TSTColumnFilterLx::ListTextToKey(const Variant& Text) {
    TDataSet* ds = CurrentListDataSet();
    const String key = CurrentKeyField(), list = CurrentListField();
    if (!ds || !ds->Active() || key.isEmpty() || list.isEmpty() || Text.IsNull()) return Text;
    const Variant v = ds->Lookup(list, Text, key);
    return v.IsNull() ? Text : v;
}

String TSTColumnFilterLx::KeyToListText(const Variant& Key) {
    TDataSet* ds = CurrentListDataSet();
    const String key = CurrentKeyField(), list = CurrentListField();
    if (!ds || !ds->Active() || key.isEmpty() || list.isEmpty() || Key.IsNull()) return Key.AsString();
    const Variant v = ds->Lookup(key, Key, list);
    return v.IsNull() ? Key.AsString() : v.AsString();
}

void TSTColumnFilterLx::SetKeyListValues(const String& AText, const Variant& KeyVals) {
    SetExpressionStr(String());
    if (KeyVals.IsNull()) {
        FKeyValues = Variant::Null();
        return;
    }
    // The cell shows the list texts; the condition holds the keys, so the
    // data set is filtered by them (typed in the key field's own type).
    TSTFilterExpressionLx e;
    TField* f = FColumn ? FColumn->Field() : nullptr;
    e.ExpressionType = f ? STFilterOperandTypeOfField(f->DataType()) : botString;
    if (e.ExpressionType == botNon) e.ExpressionType = botString;
    e.Operator1 = foIn;
    e.Operand1 = KeyVals;
    FExpression = e;
    FExpressionStr = AText;
    FKeyValues = KeyVals;
    if (TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr) g->Invalidate();
}

void TSTColumnFilterLx::SetKeysFromListValues(TStrings* Strings) {
    TDataSet* ds = FListLink->Active() ? FListLink->DataSet() : nullptr;
    if (!ds || FListField.isEmpty() || !Strings) return;
    const String keyField = FKeyField.isEmpty() ? FListField : FKeyField;
    if (Strings->Count() == 0) {
        SetKeyListValues(String(), Variant::Null());
        return;
    }
    Variant keys = Variant::Array(0, Strings->Count() - 1);
    String text;
    for (int i = 0; i < Strings->Count(); ++i) {
        keys[i] = ds->Lookup(FListField, Variant(Strings->Strings(i)), keyField);
        String q = Strings->Strings(i);
        q.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (i > 0) text += QLatin1Char(',');
        text += QLatin1Char('\'') + q + QLatin1Char('\'');
    }
    SetKeyListValues(text, keys);
}

void TSTColumnFilterLx::SetVisible(bool v) {
    if (FVisible == v) return;
    FVisible = v;
    if (TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr) {
        g->BeginLayout();
        g->EndLayout();
    }
}

void TSTColumnFilterLx::Clear() {
    FKeyValues = Variant::Null();
    SetExpressionStr(String());
}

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
    // List texts are typed, whatever the type of the keys they stand for.
    const bool byList = !CurrentKeyField().isEmpty() && CurrentListDataSet() && !CurrentListField().isEmpty();
    const TSTOperandTypeLx keyType = e.ExpressionType;
    if (byList) e.ExpressionType = botString;
    TSTFilterDefaultOperatorLx def = fdoAuto;
    if (TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr)
        if (TDBGridLxCenter* c = g->Center()) def = c->GetSTFilterDefaultOperator(g, FColumn, e);
    ParseSTFilterExpression(Text, e, def);
    FExpression = e;
    MapPickListValuesToKeys();
    FExpressionStr = Text;
    if (!byList) return;
    // Typed list texts filter by their keys, written in the keys' type.
    if (keyType != botNon) FExpression.ExpressionType = keyType;
    auto toKeys = [this](TSTFilterOperatorLx op, Variant& v) {
        if (op == foNon) return;
        if (v.IsArray()) {
            for (int i = v.ArrayLowBound(); i <= v.ArrayHighBound(); ++i) v[i] = ListTextToKey(v[i]);
        } else {
            v = ListTextToKey(v);
        }
    };
    toKeys(FExpression.Operator1, FExpression.Operand1);
    toKeys(FExpression.Operator2, FExpression.Operand2);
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
    if (ListSource()) {
        // The list texts alone, quoted as a list (quotes inside doubled).
        const Variant& v = FExpression.Operand1;
        if (!v.IsArray()) return v.AsString();
        String list;
        for (int i = v.ArrayLowBound(); i <= v.ArrayHighBound(); ++i) {
            String q = v[i].AsString();
            q.replace(QLatin1Char('\''), QStringLiteral("''"));
            if (!list.isEmpty()) list += QLatin1Char(',');
            list += QLatin1Char('\'') + q + QLatin1Char('\'');
        }
        return list;
    }
    String s = OperatorAndOperandText(FExpression.Operator1, FExpression.Operand1);
    if (FExpression.Relation != foNon && FExpression.Operator2 != foNon)
        s += QLatin1Char(' ') + STFilterOperatorSign(FExpression.Relation) + QLatin1Char(' ') +
             OperatorAndOperandText(FExpression.Operator2, FExpression.Operand2);
    return s;
}

String TSTColumnFilterLx::GetOperandAsString(TSTFilterOperatorLx Operator, const Variant& Value) {
    auto one = [&](const Variant& v) {
        String s = KeyToListText(v);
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
            g->UpdateFilterEdit();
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

// Entries line up: commands and values keep a check column of the same
// width at the reading side; the text follows it.
int FilterCheckColumnWidth() { return DefaultCheckBoxWidth() + 2; }

TRect FilterTextRect(TPopupListboxLx* List, TRect R) {
    if (List->UseRightToLeftAlignment()) R.Right -= FilterCheckColumnWidth();
    else R.Left += FilterCheckColumnWidth();
    return R;
}

TSTColumnFilterLx* FilterOfList(TPopupListboxLx* List) {
    TCustomDBGridLx* g = GridOfList(List);
    const int c = g ? g->STFilterListColumn() : -1;
    return c >= 0 && c < g->Columns()->Count() ? (*g->Columns())[c]->STFilter() : nullptr;
}

void RepaintEntry(TPopupListboxLx* List, int ItemIndex) {
    if (ItemIndex >= 0) List->InvalidateIndex(ItemIndex);
}

// A distinct value of the column: a check box and the text; a click ticks
// it alone, Space adds it to the ticked ones; the list stays open. The box
// lights up under the mouse and looks pressed while the button is held on
// its entry.
class TSTFilterValueItemLx : public TPopupListboxItemLx {
public:
    bool IsItemSelectable(TPopupListboxLx*, int) override { return false; }
    void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State) override {
        TCanvas* c = Sender->Canvas();
        TCustomDBGridLx* g = GridOfList(Sender);
        TSTColumnFilterLx* f = FilterOfList(Sender);
        const bool ticked = g && g->STFilterListValueTicked(ItemIndex);
        const int w = DefaultCheckBoxWidth();
        TRect box(ARect.Left, ARect.Top, ARect.Left + w, ARect.Bottom);
        if (Sender->UseRightToLeftAlignment()) {
            const int cw = Sender->ClientWidth();
            box = TRect(cw - box.Right, box.Top, cw - box.Left, box.Bottom);
        }
        const bool hot = Sender->MouseIndex() == ItemIndex && !GetCaptureControl();
        const bool pressed = f && f->PopupListboxDownIndex() == ItemIndex;
        PaintEditButton(c, box, c->Brush()->Color(), ticked ? cbChecked : cbUnchecked, true, hot, true,
                        pressed ? 1 : 0, bcsCheckboxLx);
        Sender->DefaultDrawItem(ItemIndex, FilterTextRect(Sender, ARect), State);
    }
    void HandleItemMouseDown(TPopupListboxLx* Sender, int ItemIndex, const TPoint&, TMouseButton,
                             TShiftState) override {
        if (TSTColumnFilterLx* f = FilterOfList(Sender)) f->SetPopupListboxDownIndex(ItemIndex);
        RepaintEntry(Sender, ItemIndex);
    }
    void HandleItemMouseMove(TPopupListboxLx* Sender, int ItemIndex, const TPoint&, TShiftState) override {
        TSTColumnFilterLx* f = FilterOfList(Sender);
        if (!f || f->PopupListboxDownIndex() < 0 || f->PopupListboxDownIndex() == ItemIndex) return;
        RepaintEntry(Sender, f->PopupListboxDownIndex());
        f->SetPopupListboxDownIndex(-1);
    }
    void HandleItemMouseUp(TPopupListboxLx* Sender, int ItemIndex, const TPoint&, TMouseButton, TShiftState,
                           bool& IsCloseListbox) override {
        IsCloseListbox = false;
        TSTColumnFilterLx* f = FilterOfList(Sender);
        // Only a release on the entry that was pressed ticks it.
        const bool onPressed = !f || f->PopupListboxDownIndex() == ItemIndex;
        if (f) f->SetPopupListboxDownIndex(-1);
        if (onPressed)
            if (TCustomDBGridLx* g = GridOfList(Sender)) g->ToggleSTFilterListValue(ItemIndex, false);
        RepaintEntry(Sender, ItemIndex);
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

// A command: closing as a plain entry; the grid carries it out by its
// text. A sort command shows its arrow in the check column, the others
// leave it blank.
class TSTFilterCommandItemLx : public TPopupListboxItemLx {
public:
    bool IsItemSelectable(TPopupListboxLx*, int) override { return false; }
    void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State) override {
        TCanvas* c = Sender->Canvas();
        const int w = FilterCheckColumnWidth();
        const String text = Sender->ItemText(ItemIndex);
        int image = -1;
        if (text == QStringLiteral("(Сортировка по возрастанию)")) image = 3;
        if (text == QStringLiteral("(Сортировка по убыванию)")) image = 4;
        TCustomImageList* il = GridSortMarkerImages();
        const bool rtl = Sender->UseRightToLeftAlignment();
        if (image >= 0 && il && image < il->Count()) {
            int x = (2 * ARect.Left + w - il->Width()) / 2;
            const int y = (ARect.Top + ARect.Bottom - il->Height()) / 2;
            if (rtl) x = Sender->ClientWidth() - x - il->Width();
            const TRect column = rtl ? TRect(ARect.Right - w, ARect.Top, ARect.Right, ARect.Bottom)
                                     : TRect(ARect.Left, ARect.Top, ARect.Left + w, ARect.Bottom);
            c->FillRect(column);
            il->Draw(c, x, y, image, true);
        } else {
            c->FillRect(rtl ? TRect(ARect.Right - w, ARect.Top, ARect.Right, ARect.Bottom)
                            : TRect(ARect.Left, ARect.Top, ARect.Left + w, ARect.Bottom));
        }
        Sender->DefaultDrawItem(ItemIndex, FilterTextRect(Sender, ARect), State);
    }
};

// The line between the sort commands and the others.
class TSTFilterLineItemLx : public TPopupListboxItemLx {
public:
    bool IsItemSelectable(TPopupListboxLx*, int) override { return false; }
    bool CloseOnExecute(TPopupListboxLx*, int) override { return false; }
    void HandleItemMouseUp(TPopupListboxLx*, int, const TPoint&, TMouseButton, TShiftState,
                           bool& IsCloseListbox) override {
        IsCloseListbox = false;
    }
    void PaintItem(TPopupListboxLx* Sender, int, const TRect& ARect, TOwnerDrawState) override {
        TCanvas* c = Sender->Canvas();
        c->FillRect(ARect);
        c->Pen()->SetColor(TColor(0xC0C0C0));
        const int m = (ARect.Top + ARect.Bottom) / 2;
        c->MoveTo(ARect.Left, m);
        c->LineTo(ARect.Right, m);
    }
};

// Key values shown as their pick texts; the pick list may be the shorter.
String KeyToPickText(TColumnLx* Column, const String& Value) {
    TStrings* keys = Column->KeyList();
    TStrings* picks = Column->PickList();
    if (keys->Count() == 0 || picks->Count() == 0) return Value;
    const int i = keys->IndexOf(Value);
    return i >= 0 && i < picks->Count() ? picks->Strings(i) : Value;
}

}  // namespace

TObject* STFilterCommandItemLx() {
    static TSTFilterCommandItemLx item;
    return &item;
}

TObject* STFilterLineItemLx() {
    static TSTFilterLineItemLx item;
    return &item;
}

TPopupListboxLx* TCustomDBGridLx::STFilterListbox() const { return FSTFilterList ? FSTFilterList->List : nullptr; }

int TCustomDBGridLx::STFilterListColumn() const { return STFilterListVisible() ? FSTFilterList->Column : -1; }

bool TCustomDBGridLx::FilterEditing() const { return FFilterEdit && FFilterEdit->Visible(); }

bool TCustomDBGridLx::STFilterListVisible() const {
    return FSTFilterList && FSTFilterList->List && FSTFilterList->List->Visible();
}

bool TCustomDBGridLx::STFilterListValueTicked(int ItemIndex) const {
    if (!FSTFilterList || FSTFilterList->Column < 0 || FSTFilterList->Column >= Columns()->Count()) return false;
    auto& ticks = (*Columns())[FSTFilterList->Column]->STFilter()->ListValuesCheckingState();
    return ItemIndex >= 0 && ItemIndex < static_cast<int>(ticks.size()) && ticks[ItemIndex];
}

void TCustomDBGridLx::DefaultFillSTFilterListValues(TColumnLx* Column, TStrings* Items) {
    if (TDBGridLxCenter* c = Center()) {
        c->DefaultFillSTFilterListCommandValues(this, Column, Items);
        c->DefaultFillSTFilterListDataValues(this, Column, Items);
    }
}

void TCustomDBGridLx::FillSTFilterListItems(TColumnLx* Column, TStrings* Items) {
    bool processed = false;
    if (OnFillSTFilterListValues) OnFillSTFilterListValues(this, Column, Items, processed);
    if (Column->OnFillSTFilterListValues) Column->OnFillSTFilterListValues(this, Column, Items, processed);
    if (TDBGridLxCenter* c = Center(); c && c->OnFillSTFilterListValues)
        c->OnFillSTFilterListValues(this, Column, Items, processed);
    if (!processed) DefaultFillSTFilterListValues(Column, Items);
    for (int i = 0; i < Items->Count(); ++i)
        if (!Items->Objects(i)) Items->PutObject(i, &ValueItem());
}

void TCustomDBGridLx::ShowSTFilterList(int Index) {
    if (STFilterListVisible()) HideSTFilterList(false);
    if (Index < 0 || Index >= Columns()->Count() || !STFilter()->Visible()) return;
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
    FillSTFilterListItems(column, &st.Items);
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
    // Key values are shown, and so ticked, by their pick or list texts.
    for (String& v : current) v = filter->KeyToListText(Variant(KeyToPickText(column, v)));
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
    const TRect cell = CellRect(ColumnIndexToGridCol(Index), TopDataOffset() - 1);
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
    if (Apply && i >= 0 && i < st.Items.Count() && st.Items.Objects(i) == STFilterCommandItemLx())
        ExecuteSTFilterListCommand(st.Items.Strings(i));
    if (!Apply) return;
    if (TDBGridLxCenter* c = Center(); c && c->FilterEditCloseUpApplyFilter()) ApplyFilter();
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
        // The dialog starts from what is typed in the cell.
        if (FFilterEdit && FFilterCol == st.Column && FFilterEdit->Visible()) StoreFilterEditText(true);
        if (STFilterConditionDialogLx && STFilterConditionDialogLx(column) && instant) ApplyFilter();
    } else if (Command == QStringLiteral("(Все)") || Command == QStringLiteral("(Не пустые)") ||
               Command == QStringLiteral("(Пустые)")) {
        f->SetExpressionStr(Command == QStringLiteral("(Все)")         ? String()
                            : Command == QStringLiteral("(Не пустые)") ? QStringLiteral("<>Null")
                                                                       : QStringLiteral("=Null"));
        if (instant) ApplyFilter();
    } else if (Command == QStringLiteral("(Сортировка по убыванию)") ||
               Command == QStringLiteral("(Сортировка по возрастанию)")) {
        const bool descending = Command == QStringLiteral("(Сортировка по убыванию)");
        if (STFilterSortCommandLx) {
            STFilterSortCommandLx(this, column, descending);
        } else {
            column->Title()->SetSortMarker(descending ? smUpLx : smDownLx);
            FireSortMarkingChanged();
        }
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

namespace {

// The filter row's editor: a combo edit whose button and drop-down keys
// open the grid's filter list for the edited column, and which takes Tab
// from the form when the grid moves between cells by Tab.
class TInplaceFilterEditLx : public TDBComboBoxLx {
public:
    explicit TInplaceFilterEditLx(TCustomDBGridLx* AGrid) : TDBComboBoxLx(AGrid), FGrid(AGrid) {}

    void DropDown() override {
        if (FGrid->STFilterListVisible()) {
            FGrid->HideSTFilterList(false);
            return;
        }
        FGrid->ShowSTFilterList(FGrid->FilterCol());
    }
    void CloseUp(bool Accept) override {
        TDBComboBoxLx::CloseUp(Accept);
        FGrid->HideSTFilterList(Accept);
    }
    // A Ctrl+Space that ticked a value types no space.
    bool FSwallowSpace = false;
    // The text sits one pixel lower in the filter cell.
    TRect TextAreaRect() override {
        TRect r = TDBComboBoxLx::TextAreaRect();
        r.Top += 1;
        return r;
    }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override {
        FSwallowSpace = false;
        TDBComboBoxLx::KeyDown(Key, Shift);
    }
    void KeyPress(WideChar& Key) override {
        if (FSwallowSpace && Key == QChar(u' ')) {
            FSwallowSpace = false;
            Key = QChar(0);
            return;
        }
        // Tab moves between filter cells and is no text.
        if (Key == QChar(9)) {
            Key = QChar(0);
            return;
        }
        TDBComboBoxLx::KeyPress(Key);
    }
    void WMGetDlgCode(TMessage& Message) override {
        TDBComboBoxLx::WMGetDlgCode(Message);
        if (FGrid->Options().Contains(dgTabs)) Message.Result |= DLGC_WANTTAB;
    }

private:
    TCustomDBGridLx* FGrid;
};

}  // namespace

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
        FFilterEdit = new TInplaceFilterEditLx(this);
        FFilterEdit->SetVisible(false);
        FFilterEdit->SetParent(this);
        FFilterEdit->SetBorderStyle(bsNone);
        FFilterEdit->TControl::SetFont(Font());
        FFilterEdit->Font()->SetColor(TColor(0xFF0000));
        FFilterEdit->SetColor(BlendColors(clWindow, FixedColor(), 8.0 / 255.0));
        FFilterEdit->OnChange = [this](TObject*) { StoreFilterEditText(false); };
        FFilterEdit->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) { FilterEditKeyDown(Key, Shift); };
    }
    if (FFilterCol != Index) {
        if (STFilterListVisible()) HideSTFilterList(false);
        StopFilterEdit();
        // The previous cell kept a refused text: the editor stays there.
        if (FFilterCol >= 0) return;
    }
    FFilterCol = Index;
    if (EditorMode()) LeaveEditorMode();
    // A cell out of view is brought in by making its column current.
    const int gridCol = ColumnIndexToGridCol(Index);
    if (gridCol < LeftCol() || gridCol >= LeftCol() + VisibleColCount()) {
        if (gridCol >= FixedCols()) {
            if (Options().Contains(dgRowSelect))
                SetLeftCol(gridCol);
            else
                SetSelectedIndex(Index);
        }
    }
    FFilterEdit->SetText(column->STFilter()->ExpressionStr());
    UpdateFilterEdit();
    FFilterEdit->SetVisible(true);
    FFilterEdit->SetFocus();
    FFilterEdit->SelectAll();
    Invalidate();
}

void TCustomDBGridLx::UpdateFilterEdit() {
    if (!FFilterEdit || FFilterCol < 0 || STFilter()->UpdateCount() > 0) return;
    if (!IsFilterCellShown(FFilterCol)) {
        StopFilterEdit();
        return;
    }
    const TRect cell = CellRect(ColumnIndexToGridCol(FFilterCol), TopDataOffset() - 1);
    if (cell.Width() <= 0) {
        // Scrolled out of sight: the condition stays, the editor goes.
        StopFilterEdit();
        return;
    }
    FFilterEdit->SetBounds(cell.Left + 1, cell.Top, std::max(0, cell.Width() - 1), cell.Height());
}

bool TCustomDBGridLx::IsFilterCellShown(int Index) const {
    if (STFilterRowCount() == 0 || Index < 0 || Index >= Columns()->Count()) return false;
    TColumnLx* c = (*Columns())[Index];
    return c->Visible() && c->STFilter()->Visible();
}

void TCustomDBGridLx::MoveFilterEdit(bool Forward) {
    const int n = Columns()->Count();
    if (FFilterCol < 0 || n == 0) return;
    const int step = Forward ? 1 : -1;
    // The first step wraps round; after that an end stops the search.
    int i = (FFilterCol + step + n) % n;
    if (i == FFilterCol) return;
    while (!IsFilterCellShown(i)) {
        i += step;
        if (i < 0 || i >= n || i == FFilterCol) return;
    }
    StartFilterEdit(i);
}

void TCustomDBGridLx::MoveFilterEditToEnd(bool Last) {
    const int n = Columns()->Count();
    for (int k = 0; k < n; ++k) {
        const int i = Last ? n - 1 - k : k;
        if (!IsFilterCellShown(i)) continue;
        if (i != FFilterCol) StartFilterEdit(i);
        return;
    }
}

void TCustomDBGridLx::FilterEditKeyDown(Word& Key, TShiftState Shift) {
    auto* edit = static_cast<TInplaceFilterEditLx*>(FFilterEdit);
    const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt), shift = Shift.Contains(ssShift);
    if (STFilterListKeyDown(Key, Shift)) return;
    const String text = edit->Text();
    const int len = static_cast<int>(text.size());
    const int ss = edit->SelStart(), sl = edit->SelLength();
    const bool atStart = ss == 0 && (sl == 0 || sl == len);
    const bool atEnd = ss + sl == len && (sl == 0 || ss == 0);
    const bool rtl = UseRightToLeftAlignment();
    Word k = Key;
    if (rtl && k == VK_LEFT) k = VK_RIGHT;
    else if (rtl && k == VK_RIGHT) k = VK_LEFT;
    switch (k) {
    case VK_RETURN:
        Key = 0;
        try {
            StoreFilterEditText(true);
            ApplyFilter();
        } catch (const Exception& e) {
            Application->ShowException(e);
        }
        return;
    case VK_ESCAPE:
        Key = 0;
        StopFilterEdit();
        return;
    case VK_TAB:
        if (!Options().Contains(dgTabs) || alt || ctrl) return;
        Key = 0;
        MoveFilterEdit(!shift);
        return;
    case VK_LEFT:
        if (!ctrl && !atStart) return;
        Key = 0;
        if (ctrl) MoveFilterEditToEnd(false);
        else MoveFilterEdit(false);
        return;
    case VK_RIGHT:
        if (!ctrl && !atEnd) return;
        Key = 0;
        if (ctrl) MoveFilterEditToEnd(true);
        else MoveFilterEdit(true);
        return;
    case VK_HOME:
        if (!ctrl && !atStart) return;
        Key = 0;
        MoveFilterEditToEnd(false);
        return;
    case VK_END:
        if (!ctrl && !atEnd) return;
        Key = 0;
        MoveFilterEditToEnd(true);
        return;
    case VK_UP:
        if (Shift.Empty()) Key = 0;
        return;
    case VK_DOWN:
        if (alt || shift) return;
        Key = 0;
        {
            const int col = FFilterCol;
            StopFilterEdit();
            // A refused text keeps the editor on its cell.
            if (FFilterCol >= 0) return;
            if (FDataLink->Active() && col >= 0) {
                SetSelectedIndex(col);
                if (!ctrl) MoveBy(TopRow() - Row());
            }
        }
        return;
    case VK_F2:
        Key = 0;
        edit->SetSelStart(len);
        edit->SetSelLength(0);
        return;
    default:
        return;
    }
}

bool TCustomDBGridLx::STFilterListKeyDown(Word& Key, TShiftState Shift) {
    if (!STFilterListVisible()) return false;
    const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt), shift = Shift.Contains(ssShift);
    // The list is shown without the focus: its keys come through here.
    TSTFilterListStateLx& st = *FSTFilterList;
    TPopupListboxLx* list = st.List;
    const int count = st.Items.Count();
    int i = list->ItemIndex();
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
        if (alt) {
            HideSTFilterList(false);
        } else if (count > 0) {
            i = Key == VK_DOWN ? std::min(count - 1, i + 1) : std::max(0, i - 1);
            list->SetItemIndex(i);
        }
        Key = 0;
        return true;
    case VK_ESCAPE:
        HideSTFilterList(false);
        Key = 0;
        return true;
    case VK_RETURN:
        Key = 0;
        if (i >= 0 && i < count && st.Items.Objects(i) == &ValueItem()) {
            // Enter filters on this value alone.
            HideSTFilterList(false);
            ToggleSTFilterListValue(i, false);
        } else {
            HideSTFilterList(true);
        }
        return true;
    case VK_SPACE:
        if (ctrl && !alt && !shift && i >= 0 && i < count && st.Items.Objects(i) == &ValueItem()) {
            ToggleSTFilterListValue(i, true);
            if (FFilterEdit && FFilterCol >= 0) static_cast<TInplaceFilterEditLx*>(FFilterEdit)->FSwallowSpace = true;
            Key = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TCustomDBGridLx::ToggleInTitleFilterList(TColumnLx* Column) {
    if (!Column) return;
    const bool wasOpen = STFilterListVisible() && FSTFilterList->Column == Column->Index();
    HideSTFilterList(false);
    if (!wasOpen) ShowSTFilterList(Column->Index());
}

bool TCustomDBGridLx::MouseFilterRowPress(TMouseButton Button, int X, int, TGridCoord Cell) {
    if (STFilterRowCount() == 0) return false;
    if (Cell.Y != TopDataOffset() - 1) return false;
    const int index = GridColToColumnIndex(Cell.X);
    if (index < 0) return false;
    if (Button != mbLeft || !IsFilterCellShown(index)) return true;
    const TRect cell = CellRect(Cell.X, Cell.Y);
    const bool onButton = (*Columns())[index]->STFilter()->HasDropDownButton() &&
                          X >= cell.Right - (FlatButtonWidth() + 1);
    StartFilterEdit(index);
    if (FFilterCol == index && onButton && !STFilterListVisible()) ShowSTFilterList(index);
    return true;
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
