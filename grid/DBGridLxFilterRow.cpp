// The filter row's model: conditions kept per column as typed text and in
// parsed form, turned into the data set's filter by the behaviour centre.

#include "grid/DBGridLxFilterRow.h"

#include "controls/DBCtrlsLx.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxResources.h"
#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxStyle.h"
#include "gridcore/DBGridLxGrouping.h"
#include "platform/gfx/Graphics.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DB.h"

#include <algorithm>

// Keeps a filter condition per grid column and runs the cells, lists, keys and mouse that edit it.
// ParseExpressionStr turns typed text into the parsed condition, exchanging pick or list texts for
// keys; CollectSTFilterColumns hands the conditions out and ApplyFilter puts them into effect. One
// editor moves between the filter cells, with FFilterCol and FFilterEditMode telling where it is
// and whether it is in use. That editor's list and the title list are filled by
// FillSTFilterListItems and then ticked by SyncListCheckStates, in that order.
void TSTColumnFilterDeleterLx::operator()(TSTColumnFilterLx* p) const { delete p; }
void TSTDBGridLxFilterDeleterLx::operator()(TSTDBGridLxFilter* p) const { delete p; }

// ---------------------------------------------------------------- settings

void TSTDBGridLxFilter::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TSTDBGridLxFilter*>(Source)) {
        // Only visibility and the local switch are copied; the target keeps its own location.
        SetVisible(s->Visible());
        SetLocal(s->Local());
        return;
    }
    TPersistent::Assign(Source);
}

void TSTDBGridLxFilter::SetVisible(bool v) {
    if (FVisible == v) return;
    FVisible = v;
    if (!FGrid) return;
    // The open list and the editor are ended before the layout below takes their row away.
    if (!v) {
        FGrid->HideInTitleFilterList(false);
        FGrid->StopFilterEdit();
    }
    // The pair encloses nothing: it is there to have the grid laid out again, since the filter row
    // changes the number of rows above the data.
    FGrid->BeginLayout();
    FGrid->EndLayout();
    if (FGrid->EditorMode()) FGrid->ReloadInplaceEditor();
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
    case ftFixedWideChar: case ftWideMemo: case ftOraInterval:
        return botString;
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended:
        return botNumber;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return botDateTime;
    case ftBoolean:
        return botBoolean;
    // Types not named above, blobs among them, have no operand type. SetKeyListValues falls back
    // to strings for them.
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

// The link holds a plain pointer back to this object. It is made here and deleted in the
// destructor, so it does not outlive the filter it reports to.
TSTColumnFilterLx::TSTColumnFilterLx(TColumnLx* AColumn)
    : FColumn(AColumn), FListLink(new TSTFilterListLinkLx(this)) {}

TSTColumnFilterLx::~TSTColumnFilterLx() { delete FListLink; }

void TSTColumnFilterLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TSTColumnFilterLx*>(Source)) {
        FDataField = s->FDataField;
        SetVisible(s->FVisible);
        // The field names are copied before the list source, because SetListSource reads an open
        // list at once by these names. The condition itself is not copied.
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
    // The values the filter list offered came from the data set as it was.
    if (FColumn) FColumn->FFieldValueList.reset();
    TDataSet* ds = FListLink->Active() ? FListLink->DataSet() : nullptr;
    // Both names are needed, as FList and FKeys run in parallel: the key at index i belongs to the
    // text at index i.
    if (!ds || FListField.isEmpty() || FKeyField.isEmpty()) return;
    TField* list = ds->FindField(FListField);
    TField* key = ds->FindField(FKeyField);
    if (!list || !key) return;
    // Controls bound to the list data set would otherwise follow the walk record by record. The
    // calls are counted, so the exception path has to enable them again too.
    ds->DisableControls();
    try {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            FList.Add(list->AsString());
            FKeys.Add(key->AsString());
        }
        // The list data set is left on its first record, wherever it stood before.
        ds->First();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

std::shared_ptr<IMemTableDataFieldValueListLx> TSTColumnFilterLx::GetFieldValueList() {
    TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr;
    TDataSet* list = FListLink->DataSource() ? FListLink->DataSource()->DataSet() : nullptr;
    if (!g || !g->DataLink()->Active() || !list || !list->Active()) return nullptr;
    String field = FListField;
    // Without a list field the values are read from the field of the list data set that bears the
    // column's own field name; if there is none, no value list is given.
    if (field.isEmpty()) {
        if (!list->FindField(FColumn->FieldName())) return nullptr;
        field = FColumn->FieldName();
    }
    auto values = std::make_shared<TDatasetFieldValueListLx>();
    values->SetDataSource(FListLink->DataSource());
    values->SetFieldName(field);
    return values;
}

namespace {
TField* LookupFieldOf(TColumnLx* Column) {
    TCustomDBGridLx* g = Column ? Column->Grid() : nullptr;
    // The lookup settings of a field count only while the grid's data link is active; until then
    // the callers below see only what was set on the filter itself.
    if (!g || !g->DataLink()->Active()) return nullptr;
    TField* f = Column->Field();
    return f && f->Lookup() ? f : nullptr;
}
}  // namespace

String TSTColumnFilterLx::CurrentKeyField() {
    // A name set on the filter wins over the one the lookup field brings. The list field and the
    // list data set below are settled in the same order, so a filter can override one of them and
    // take the rest from the field.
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
    // A column that filters by keys reports the keys given through SetKeyListValues; any other
    // reports the operand of the parsed condition.
    return CurrentKeyField().isEmpty() ? FExpression.Operand1 : FKeyValues;
}

Variant TSTColumnFilterLx::ListTextToKey(const Variant& Text) {
    TDataSet* ds = CurrentListDataSet();
    const String key = CurrentKeyField(), list = CurrentListField();
    if (!ds || !ds->Active() || key.isEmpty() || list.isEmpty() || Text.IsNull()) return Text;
    const Variant v = ds->Lookup(list, Text, key);
    // A text the list does not hold is passed on unchanged instead of becoming Null. With "Berlin"
    // under key 7, "Berlin" gives 7 and "Berl" stays "Berl".
    return v.IsNull() ? Text : v;
}

String TSTColumnFilterLx::KeyToListText(const Variant& Key) {
    TDataSet* ds = CurrentListDataSet();
    const String key = CurrentKeyField(), list = CurrentListField();
    if (!ds || !ds->Active() || key.isEmpty() || list.isEmpty() || Key.IsNull()) return Key.AsString();
    const Variant v = ds->Lookup(key, Key, list);
    // The way back from key to text follows the same rule: an unknown key is shown as itself.
    return v.IsNull() ? Key.AsString() : v.AsString();
}

void TSTColumnFilterLx::SetKeyListValues(const String& AText, const Variant& KeyVals) {
    // The old condition is removed first, so Null keys need nothing more than emptying FKeyValues.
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
    // Stored directly, not through SetExpression, which would rebuild the cell text from the
    // operand and so show keys in place of AText.
    FExpression = e;
    FExpressionStr = AText;
    FKeyValues = KeyVals;
    ExpressionShown();
}

void TSTColumnFilterLx::SetKeysFromListValues(TStrings* Strings) {
    TDataSet* ds = FListLink->Active() ? FListLink->DataSet() : nullptr;
    if (!ds || FListField.isEmpty() || !Strings) return;
    // Without a key field the list texts serve as their own keys.
    const String keyField = FKeyField.isEmpty() ? FListField : FKeyField;
    // Handled before the array is made, since its bounds would run from 0 to -1.
    if (Strings->Count() == 0) {
        SetKeyListValues(String(), Variant::Null());
        return;
    }
    Variant keys = Variant::Array(0, Strings->Count() - 1);
    String text;
    for (int i = 0; i < Strings->Count(); ++i) {
        keys[i] = ds->Lookup(FListField, Variant(Strings->Strings(i)), keyField);
        String q = Strings->Strings(i);
        // Quotes inside a text are doubled, so O'Neil is written 'O''Neil' and the comma-separated
        // list can be taken apart again.
        q.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (i > 0) text += QLatin1Char(',');
        text += QLatin1Char('\'') + q + QLatin1Char('\'');
    }
    SetKeyListValues(text, keys);
}

void TSTColumnFilterLx::SetVisible(bool v) {
    if (FVisible == v) return;
    FVisible = v;
    if (FColumn) FColumn->ColumnChanged(false);
}

void TSTColumnFilterLx::Clear() {
    // The keys are kept apart from the parsed condition, and emptying the text does not touch
    // them.
    FKeyValues = Variant::Null();
    SetExpressionStr(String());
}

void TSTColumnFilterLx::SetExpression(const TSTFilterExpressionLx& Value) {
    FExpression = Value;
    // Here the text is derived from the parsed condition; ParseExpressionStr goes the opposite
    // way. Both keep the pair in step, so neither member should be set alone.
    FExpressionStr = BuildExpressionText();
    ExpressionShown();
}

void TSTColumnFilterLx::ExpressionShown() {
    TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr;
    if (!g) return;
    g->Invalidate();
    // An editor open on the cell shows the new condition; left with the old
    // text it would store that back at the next apply.
    if (g->FilterEdit() && g->FilterEdit()->Visible() && g->FilterCol() == FColumn->Index()) g->UpdateFilterEdit(true);
}

void TSTColumnFilterLx::SetExpressionStr(const String& Value) {
    // A refused text raises an exception here, and nothing is repainted or reloaded. After a good
    // one the visible editor is loaded afresh, whichever column it stands on.
    ParseExpressionStr(Value);
    TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr;
    if (!g) return;
    g->Invalidate();
    if (g->FilterEdit() && g->FilterEdit()->Visible()) g->UpdateFilterEdit(true);
}

String TSTColumnFilterLx::CurrentDataField() {
    if (!FDataField.isEmpty()) return FDataField;
    // A lookup column is filtered by the record's own key fields, because its displayed value
    // comes from another data set. A DataField set on the filter goes before that, and the plain
    // field name comes last.
    if (TField* f = LookupFieldOf(FColumn); f && !f->KeyFields().isEmpty()) return f->KeyFields();
    return FColumn ? FColumn->FieldName() : String();
}

void TSTColumnFilterLx::ParseExpressionStr(const String& Text) {
    // Parsed into a copy first: a refused text leaves the previous
    // condition whole, text and parsed form alike.
    TSTFilterExpressionLx e;
    e.ExpressionType = FExpression.ExpressionType;
    TField* f = FColumn ? FColumn->Field() : nullptr;
    if (f) e.ExpressionType = STFilterOperandTypeOfField(f->DataType());
    // With a pick list the person types pick texts, which need not look like the field's type.
    // They are parsed as strings and exchanged for keys afterwards.
    if (FColumn && FColumn->KeyList()->Count() > 0 && FColumn->PickList()->Count() > 0) e.ExpressionType = botString;
    // List texts are typed, whatever the type of the keys they stand for.
    const bool byList = !CurrentKeyField().isEmpty() && CurrentListDataSet() && !CurrentListField().isEmpty();
    // The keys' type is remembered before strings take its place for parsing, and is put back once
    // the text has been read.
    const TSTOperandTypeLx keyType = e.ExpressionType;
    if (byList) e.ExpressionType = botString;
    TSTFilterDefaultOperatorLx def = fdoAuto;
    if (TCustomDBGridLx* g = FColumn ? FColumn->Grid() : nullptr)
        if (TDBGridLxCenter* c = g->Center()) def = c->GetSTFilterDefaultOperator(g, FColumn, e);
    ParseSTFilterExpression(Text, e, def);
    FExpression = e;
    // This works on FExpression, so it has to follow the assignment. FExpressionStr keeps the
    // typed text: the cell shows the pick text while the condition holds the key.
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
    // For a numeric key field and the typed text =Berlin, parsing gives the string operand
    // "Berlin", the type returns to number, and this step makes the operand 7 if that is Berlin's
    // key. Members of an in-list are exchanged one by one.
    toKeys(FExpression.Operator1, FExpression.Operand1);
    toKeys(FExpression.Operator2, FExpression.Operand2);
}

void TSTColumnFilterLx::MapPickListValuesToKeys() {
    if (!FColumn) return;
    TStrings* keys = FColumn->KeyList();
    TStrings* picks = FColumn->PickList();
    if (keys->Count() == 0 || picks->Count() == 0) return;
    auto map = [&](Variant& v) {
        // The two lists are matched by position: with picks Yes, No and keys 1, 0, the text "No"
        // is found at 1 and becomes "0". A text not in the pick list is kept.
        int i = picks->IndexOf(v.AsString());
        // The key list may be shorter than the pick list.
        if (i >= 0 && i < keys->Count()) v = Variant(keys->Strings(i));
    };
    auto mapOperand = [&](TSTFilterOperatorLx op, Variant& v) {
        // The test leans on the order of the operator enumeration: operators outside the range
        // from foEqual to foNotIn have their operands left alone.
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
    // Numbers and dates are written bare and everything else in quotes.
    if (v.VarType() == varDouble) return FloatToStr(v.AsDouble());
    if (v.VarType() == varDate) return DateToStr(v.AsDateTime());
    // Quotes inside are doubled so that the text parses back to the value.
    String s = v.AsString();
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

String OperatorAndOperandText(TSTFilterOperatorLx op, const Variant& v) {
    // The two null tests are written as fixed words, and their operand is not looked at.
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
        // A single value is bracketed as well, so an in-condition reads the same whether its
        // operand is an array or not.
        return word + QStringLiteral(" (") + list + QLatin1Char(')');
    }
    return word + QLatin1Char(' ') + ValueText(v);
}
}  // namespace

String TSTColumnFilterLx::BuildExpressionText() {
    // No condition gives an empty text, which is also what clears a condition when parsed.
    if (FExpression.ExpressionType == botNon || FExpression.Operator1 == foNon) return String();
    if (ListSource()) {
        // The list texts alone, quoted as a list (quotes inside doubled).
        const Variant& v = FExpression.Operand1;
        // A column with a list source shows no operator, and a single value appears without
        // quotes.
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
    // The second half appears only when both the relation and the second operator are set; one
    // without the other adds nothing.
    if (FExpression.Relation != foNon && FExpression.Operator2 != foNon)
        s += QLatin1Char(' ') + STFilterOperatorSign(FExpression.Relation) + QLatin1Char(' ') +
             OperatorAndOperandText(FExpression.Operator2, FExpression.Operand2);
    return s;
}

String TSTColumnFilterLx::GetOperandAsString(TSTFilterOperatorLx Operator, const Variant& Value) {
    auto one = [&](const Variant& v) {
        String s = KeyToListText(v);
        String u = s.toUpper();
        // Quotes are added only where the bare text would be misread: a comma inside an in-list, a
        // blank at either end, a leading quote, or a text that is or ends in OR or AND. So "Rock
        // AND" is quoted and "Rock" stays bare.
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

// Makes the condition text for the ticked values: none gives an empty text, A alone gives ='A',
// and A with B gives in ('A','B'). The strings are copied in the loop because doubling the quotes
// changes them.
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

TSTColumnFilterLx* TColumnLx::NewSTFilter() { return new TSTColumnFilterLx(this); }

void TColumnLx::SetSTFilter(TSTColumnFilterLx* v) { STFilter()->Assign(v); }

TSTColumnFilterLx* TColumnLx::STFilter() {
    // Merely asking for the filter creates it. Code that only wants to know whether a column has
    // one looks at FSTFilter itself.
    if (!FSTFilter) FSTFilter.reset(NewSTFilter());
    return FSTFilter.get();
}

std::shared_ptr<IMemTableDataFieldValueListLx> TColumnLx::GetCurrentFieldValueList() {
    // The value list is kept until the filter's list link changes state, which resets it. A null
    // result is not remembered in effect: the next call tries again.
    if (FFieldValueList) return FFieldValueList;
    TCustomDBGridLx* g = Grid();
    if (STFilter()->ListSource()) {
        FFieldValueList = STFilter()->GetFieldValueList();
    } else if (g && g->HasIntMemTable() && g->DataLink()->Active()) {
        // A memory table lists the distinct values of its own field.
        auto values = std::make_shared<TDatasetFieldValueListLx>();
        values->SetDataSource(g->DataSource());
        values->SetFieldName(FFieldName);
        FFieldValueList = values;
    }
    return FFieldValueList;
}

// ---------------------------------------------------------------- the grid's side

TSTDBGridLxFilter* TCustomDBGridLx::STFilter() const {
    // Created on first use from a const getter, hence the cast. STFilterRowCount reads FSTFilter
    // directly, so counting rows does not create the settings.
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
        // A column whose filter was never asked for has no condition, and FSTFilter is tested so
        // that none is created here.
        if (c->FieldName().isEmpty() || !c->FSTFilter) continue;
        TSTColumnFilterLx* f = c->FSTFilter.get();
        if (f->Expression().Operator1 == foNon) continue;
        TField* field = c->Field();
        String origin = field && UseFieldOrigin ? field->Origin() : String();
        // The entry points at the filter's own condition, not at a copy, so the collected list
        // must be used up before columns or their filters go away.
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
    if (FFilterEdit && FFilterEditMode) {
        // The mode and the column are dropped before the editor changes, so its change handler
        // finds FFilterCol below 0 and stores nothing back.
        FFilterEditMode = false;
        FFilterCol = -1;
        FFilterEdit->FColumn = nullptr;
        if (FFilterEdit->Focused() && Visible() && CanFocus()) SetFocus();
        FFilterEdit->SetVisible(false);
        if (FOptions.Contains(dgAlwaysShowEditor)) EnterEditorMode();
    }
    // Only the conditions are emptied. The data set keeps its present filter until ApplyFilter
    // runs, which the clearing entry of the list calls next.
    for (int i = 0; i < Columns()->Count(); ++i) (*Columns())[i]->STFilter()->Clear();
    Invalidate();
}

void TCustomDBGridLx::ApplyFilter() {
    // The text still in the editor is part of the condition. If the parser refuses it, the
    // exception leaves before anything is applied.
    if (FFilterEdit && FFilterEdit->Visible() && FFilterCol >= 0) StoreFilterEditText(FFilterCol);
    const int left = LeftCol();
    struct TRestore {
        TCustomDBGridLx* g;
        int left;
        ~TRestore() {
            // This runs even when applying the filter fails. The former left column returns only
            // if the grid still has that many columns.
            if (left < g->ColCount()) g->SetLeftCol(left);
            g->UpdateFilterEdit(true);
            g->SumListFollowDataSet();
            g->Invalidate();
        }
    } restore{this, left};
    if (OnApplyFilter)
        OnApplyFilter(this);
    else
        DefaultApplyFilter();
}

// ---------------------------------------------------------------- list entries

namespace {

// Key values are shown by their pick texts; the pick list may be the shorter.
String KeyToPickText(TColumnLx* Column, const String& Value) {
    TStrings* keys = Column->KeyList();
    TStrings* picks = Column->PickList();
    if (keys->Count() == 0 || picks->Count() == 0) return Value;
    const int i = keys->IndexOf(Value);
    // The counterpart of MapPickListValuesToKeys: with picks Yes, No and keys 1, 0, the value "0"
    // is shown as "No". A value without a pick text is shown as it is.
    return i >= 0 && i < picks->Count() ? picks->Strings(i) : Value;
}

}  // namespace

bool TDBGridFilterPopupListboxItemLx::IsItemSelectable(TPopupListboxLx*, int) { return false; }

TCustomDBGridLx* TDBGridFilterPopupListboxItemLx::GridOfTitleList(TPopupListboxLx* List) {
    return List ? dynamic_cast<TCustomDBGridLx*>(List->Owner()) : nullptr;
}

TColumnLx* TDBGridFilterPopupListboxItemLx::ColumnOfList(TPopupListboxLx* List) {
    if (!List) return nullptr;
    // Entries serve two lists, and the list's owner tells them apart: a title list belongs to the
    // grid, the list of a filter cell to its editor. A list with another owner gives no column,
    // and its entries do nothing.
    if (TCustomDBGridLx* g = GridOfTitleList(List)) return g->InTitleFilterListboxColumn();
    auto* edit = dynamic_cast<TInplaceFilterEditLx*>(List->Owner());
    return edit ? edit->Column() : nullptr;
}

void TPopupListboxItemLxLine::PaintItem(TPopupListboxLx* Sender, int, const TRect& ARect, TOwnerDrawState) {
    TCanvas* c = Sender->Canvas();
    c->FillRect(ARect);
    c->Pen()->SetColor(TColor(0xC0C0C0));
    const int m = (ARect.Top + ARect.Bottom) / 2;
    c->MoveTo(ARect.Left, m);
    c->LineTo(ARect.Right, m);
}

bool TPopupListboxItemLxLine::CloseOnExecute(TPopupListboxLx*, int) { return false; }

namespace {
// The column of the check box or arrow at the entry's leading side, W + 2
// wide; the rest is the text's.
TRect LeadingColumn(TPopupListboxLx* List, TRect& R) {
    // The column is cut off R, so R is the text's rectangle afterwards. With a 13-pixel box and R
    // from 0 to 100, the column takes 0 to 15 and R becomes 15 to 100; read from the right they
    // are 85 to 100 and 0 to 85.
    const int w = DefaultCheckBoxWidth() + 2;
    if (List->UseRightToLeftAlignment()) {
        const TRect col(R.Right - w, R.Top, R.Right, R.Bottom);
        R.Right -= w;
        return col;
    }
    const TRect col(R.Left, R.Top, R.Left + w, R.Bottom);
    R.Left += w;
    return col;
}
}  // namespace

void TPopupListboxItemLxSort::PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect,
                                        TOwnerDrawState State) {
    TCanvas* c = Sender->Canvas();
    TRect r = ARect;
    const TRect arrow = LeadingColumn(Sender, r);
    c->FillRect(arrow);
    // The grid's own arrow pictures (ascending, descending), centred in the
    // column; a drawn arrow when the pictures are missing.
    const int image = FSortState == smDownLx ? 3 : 4;
    TCustomImageList* il = GridSortMarkerImages();
    if (il && image < il->Count()) {
        il->Draw(c, (arrow.Left + arrow.Right - il->Width()) / 2, (arrow.Top + arrow.Bottom - il->Height()) / 2,
                 image, true);
    } else {
        // The drawn arrow is 9 by 5 pixels, centred in its column. The pen and brush colours are
        // put back afterwards because the entry's text is drawn on the same canvas.
        const int x = (arrow.Left + arrow.Right - 9) / 2, y = (arrow.Top + arrow.Bottom - 5) / 2;
        const TColor oldPen = c->Pen()->Color(), oldBrush = c->Brush()->Color();
        c->Pen()->SetColor(clBtnShadow);
        c->Brush()->SetColor(clBtnShadow);
        std::vector<TPoint> pts;
        if (FSortState == smDownLx)
            pts = {TPoint(x, y), TPoint(x + 8, y), TPoint(x + 4, y + 4)};
        else
            pts = {TPoint(x, y + 4), TPoint(x + 8, y + 4), TPoint(x + 4, y)};
        c->Polygon(pts);
        c->Pen()->SetColor(oldPen);
        c->Brush()->SetColor(oldBrush);
    }
    Sender->DefaultDrawItem(ItemIndex, r, State);
}

void TPopupListboxItemLxSort::Execute(TPopupListboxLx* Sender, int, const TPoint&, TShiftState) {
    // A list opened for a grouping level sorts that level and leaves the column's marker alone.
    // HideInTitleFilterList therefore forgets the level only after the entry has run.
    if (TCustomDBGridLx* g = GridOfTitleList(Sender); g && g->FInTitleFilterListboxGroupLevel) {
        if (auto* level = dynamic_cast<TGridDataGroupLevelLx*>(g->FInTitleFilterListboxGroupLevel))
            level->SetSortOrder(FSortState == smUpLx ? soDescLx : soAscLx);
        return;
    }
    TColumnLx* column = ColumnOfList(Sender);
    if (!column) return;
    // The marker is set before the change is announced, so a handler that sorts by the markers
    // finds the new one.
    column->Title()->SetSortMarker(FSortState);
    if (TCustomDBGridLx* g = column->Grid()) g->FireSortMarkingChanged();
}

void TPopupListboxItemLxSpec::PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect,
                                        TOwnerDrawState State) {
    // A blank column where the values have their boxes, on the left in
    // either reading order.
    TRect r = ARect;
    const int w = DefaultCheckBoxWidth() + 2;
    Sender->Canvas()->FillRect(TRect(r.Left, r.Top, r.Left + w, r.Bottom));
    r.Left += w;
    Sender->DefaultDrawItem(ItemIndex, r, State);
}

void TPopupListboxItemLxSpec::Execute(TPopupListboxLx* Sender, int, const TPoint&, TShiftState) {
    TColumnLx* column = ColumnOfList(Sender);
    if (!column) return;
    TCustomDBGridLx* g = column->Grid();
    TSTColumnFilterLx* filter = column->STFilter();
    // Cases that end in break only change the condition and go on to the common step at the end,
    // which decides about applying it. Those that return have settled that themselves.
    switch (FType) {
    case ptFilterSpecItemClearFilter:
        if (g) g->ClearFilter();
        break;
    case ptFilterSpecItemAll: filter->SetExpressionStr(String()); break;
    case ptFilterSpecItemEmpties: filter->SetExpressionStr(QStringLiteral("=Null")); break;
    case ptFilterSpecItemNotEmties: filter->SetExpressionStr(QStringLiteral("<>Null")); break;
    case ptFilterSpecItemDialog:
        // The dialog starts from what is typed in the cell.
        if (g && g->FilterCol() >= 0 && g->FilterEdit() && g->FilterEdit()->Visible())
            g->StoreFilterEditText(g->FilterCol());
        // The dialog is an installed function and may be absent. Its condition is applied here
        // only when it returns true and the filter is set to apply at once.
        if (STFilterConditionDialogLx && STFilterConditionDialogLx(column) && g && g->STFilterInstantApply())
            g->ApplyFilter();
        return;
    case ptFilterApply:
        // Applied once: the closing list applies nothing more.
        if (g) g->ApplyFilter();
        return;
    }
    if (!g) return;
    TDBGridLxCenter* centre = g->Center();
    // Clearing is applied in any case. The other entries are applied only if the centre wants it
    // when the list closes or the filter applies at once; otherwise they wait for ApplyFilter.
    if (FType == ptFilterSpecItemClearFilter || (centre && centre->FilterEditCloseUpApplyFilter()) ||
        g->STFilterInstantApply())
        g->ApplyFilter();
}

void TPopupListboxItemLxData::PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect,
                                        TOwnerDrawState State) {
    TCanvas* c = Sender->Canvas();
    TColumnLx* column = ColumnOfList(Sender);
    TSTColumnFilterLx* filter = column ? column->STFilter() : nullptr;
    const int w = DefaultCheckBoxWidth();
    TRect box(ARect.Left, ARect.Top, ARect.Left + w, ARect.Bottom);
    TRect text = ARect;
    if (Sender->UseRightToLeftAlignment()) {
        // The box is mirrored within the list's client width: at 200 pixels a box from 0 to 13
        // moves to 187 to 200.
        box = TRect(Sender->ClientWidth() - box.Right, box.Top, Sender->ClientWidth() - box.Left, box.Bottom);
        text.Right -= w + 2;
    } else {
        text.Left += w + 2;
    }
    const auto& ticks = filter ? filter->ListValuesCheckingState() : std::vector<bool>();
    // The ticks are indexed like the list's entries. The bound is checked because the two may
    // differ in length for a moment.
    const bool ticked = ItemIndex >= 0 && ItemIndex < int(ticks.size()) && ticks[ItemIndex];
    // While a control holds the mouse capture, as during a press, no box is drawn hot.
    const bool hot = Sender->MouseIndex() == ItemIndex && !GetCaptureControl();
    const bool pressed = filter && filter->FPopupListboxDownIndex == ItemIndex;
    PaintEditButton(c, box, c->Brush()->Color(), ticked ? cbChecked : cbUnchecked, true, hot, true, pressed ? 1 : 0,
                    bcsCheckboxLx);
    Sender->DefaultDrawItem(ItemIndex, text, State);
}

void TPopupListboxItemLxData::HandleItemMouseDown(TPopupListboxLx* Sender, int ItemIndex, const TPoint&,
                                                  TMouseButton, TShiftState) {
    TColumnLx* column = ColumnOfList(Sender);
    if (!column) return;
    // Pressing only remembers the entry. The tick changes on release over the same entry, so the
    // person can still move away to cancel.
    column->STFilter()->FPopupListboxDownIndex = ItemIndex;
    Sender->InvalidateIndex(ItemIndex);
}

void TPopupListboxItemLxData::HandleItemMouseMove(TPopupListboxLx* Sender, int ItemIndex, const TPoint&,
                                                  TShiftState) {
    TColumnLx* column = ColumnOfList(Sender);
    if (!column) return;
    TSTColumnFilterLx* filter = column->STFilter();
    if (filter->FPopupListboxDownIndex >= 0 && filter->FPopupListboxDownIndex != ItemIndex) {
        // Leaving the pressed entry gives the press up, and coming back does not revive it. The
        // old entry is repainted before its index is lost.
        Sender->InvalidateIndex(filter->FPopupListboxDownIndex);
        filter->FPopupListboxDownIndex = -1;
    }
}

void TPopupListboxItemLxData::HandleItemMouseUp(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos,
                                                TMouseButton, TShiftState Shift, bool& IsCloseListbox) {
    // Ticking leaves the list open, so several values can be chosen in one go.
    IsCloseListbox = false;
    TColumnLx* column = ColumnOfList(Sender);
    if (!column) return;
    TSTColumnFilterLx* filter = column->STFilter();
    const int down = filter->FPopupListboxDownIndex;
    if (down == ItemIndex) {
        // Raised before Execute, so a click adds to the ticks already there or takes one away,
        // where Execute would otherwise start from none.
        filter->FEnterNotClearData = true;
        Execute(Sender, ItemIndex, InItemPos, Shift);
        // The current entry is the one under the mouse (the release point).
        Sender->SetItemIndex(Sender->ItemAtPos(InItemPos, true));
    }
    filter->FPopupListboxDownIndex = -1;
    Sender->InvalidateIndex(down);
}

bool TPopupListboxItemLxData::CloseOnExecute(TPopupListboxLx*, int) { return false; }

void TPopupListboxItemLxData::Execute(TPopupListboxLx* Sender, int ItemIndex, const TPoint&, TShiftState) {
    TColumnLx* column = ColumnOfList(Sender);
    TStrings* items = Sender->ExtItems();
    if (!column || !items || ItemIndex < 0 || ItemIndex >= items->Count()) return;
    TSTColumnFilterLx* filter = column->STFilter();
    struct TGuard {
        bool& Flag;
        ~TGuard() { Flag = false; }
    } guard{filter->FInFilterListBox};
    // While this flag is up neither list closes: HideInTitleFilterList and the editor's CloseUp
    // both return at once. Without it, a filter applied straight from the tick could close the
    // list under the person's hand. The guard lowers it on any way out.
    filter->FInFilterListBox = true;
    auto& ticks = filter->ListValuesCheckingState();
    ticks.resize(std::size_t(items->Count()), false);
    // Without the flag the choice replaces the others: with A ticked, executing B leaves B alone.
    // With it, A and B are both ticked. Executing A again without the flag keeps A, since the
    // ticks are emptied before the toggle.
    if (!filter->FEnterNotClearData) std::fill(ticks.begin(), ticks.end(), false);
    ticks[std::size_t(ItemIndex)] = !ticks[std::size_t(ItemIndex)];
    SetFilterFromCheckedItems(filter, items);
    Sender->InvalidateIndex(ItemIndex);
}

void SetFilterFromCheckedItems(TSTColumnFilterLx* Filter, TStrings* Items) {
    auto& ticks = Filter->ListValuesCheckingState();
    std::vector<String> checked;
    // Only value entries count, so a command or a line never ends up in the condition, even if its
    // tick were set.
    for (int i = 0; i < Items->Count() && i < int(ticks.size()); ++i)
        if (ticks[std::size_t(i)] && dynamic_cast<TPopupListboxItemLxData*>(Items->Objects(i)))
            checked.push_back(Items->Strings(i));
    // ParseExpressionStr is used and not SetExpressionStr, which would load the editor afresh
    // although its list may be open. The editor's text is set on its own below. With nothing
    // ticked the text is empty and the condition goes.
    Filter->ParseExpressionStr(STFilterCheckedValuesText(checked));
    TColumnLx* column = Filter->Column();
    TCustomDBGridLx* g = column ? column->Grid() : nullptr;
    if (!g) return;
    g->Invalidate();
    if (g->FilterEdit() && g->FilterEdit()->Visible() && g->FilterCol() == column->Index())
        g->FilterEdit()->SetText(Filter->ExpressionStr());
    if (g->STFilterInstantApply()) g->ApplyFilter();
}

// ---------------------------------------------------------------- filling a list

void TCustomDBGridLx::DefaultFillSTFilterListValues(TColumnLx* Column, TStrings* Items) {
    if (TDBGridLxCenter* c = Center()) {
        c->DefaultFillSTFilterListCommandValues(this, Column, Items);
        c->DefaultFillSTFilterListDataValues(this, Column, Items);
    }
}

void TCustomDBGridLx::FillSTFilterListItems(TSTColumnFilterLx* Filter, TStrings* Items, int& Width,
                                            TPopupListboxLx* ListControl) {
    TColumnLx* column = Filter->Column();
    // The handlers of the grid, the column and the centre run one after another and share this
    // flag; a later one runs even if an earlier one has set it. The default entries are added only
    // if it is still false at the end.
    bool processed = false;
    if (OnFillSTFilterListValues) OnFillSTFilterListValues(this, column, Items, processed);
    if (column->OnFillSTFilterListValues) column->OnFillSTFilterListValues(this, column, Items, processed);
    if (TDBGridLxCenter* c = Center(); c && c->OnFillSTFilterListValues)
        c->OnFillSTFilterListValues(this, column, Items, processed);
    if (!processed) DefaultFillSTFilterListValues(column, Items);
    // Commands are as wide as their texts, the check column, a scroll bar
    // and the list's borders need.
    if (ListControl) {
        TCanvas* canvas = ListControl->Canvas();
        canvas->Font()->Assign(ListControl->Font());
        const int extra = DefaultCheckBoxWidth() + GetSystemMetrics(SM_CXVSCROLL) + 2 * ListControl->BorderWidth() + 4;
        for (int i = 0; i < Items->Count(); ++i) {
            TObject* o = Items->Objects(i);
            // Value entries are not measured, nor are entries that have no object yet and become
            // values below. Width only grows here, so a width the person chose is kept when it is
            // large enough.
            if (o && !dynamic_cast<TPopupListboxItemLxData*>(o))
                Width = std::max(Width, canvas->TextWidth(Items->Strings(i)) + extra);
        }
    }
    // An index left over from an earlier filling would show some new entry as pressed.
    Filter->FPopupListboxDownIndex = -1;
    for (int i = 0; i < Items->Count(); ++i)
        if (!Items->Objects(i)) Items->PutObject(i, STFilterDataItemLx());
    // One tick per entry, all off. SyncListCheckStates relies on this, so it has to come after the
    // filling.
    Filter->ListValuesCheckingState().assign(std::size_t(Items->Count()), false);
}

void TCustomDBGridLx::SyncListCheckStates(TSTColumnFilterLx* Filter, TStrings* Items) {
    QStringList current;
    const TSTFilterExpressionLx& e = Filter->ExpressionRef();
    // Ticks can show only a choice of values: an in-list, one equality, or two joined by OR. Such
    // a pair, equal to A or equal to B, ticks both A and B; a range or a null test leaves the
    // boxes empty.
    if (e.Operator1 == foIn && e.Operand1.IsArray()) {
        for (int i = e.Operand1.ArrayLowBound(); i <= e.Operand1.ArrayHighBound(); ++i)
            current << e.Operand1[i].AsString();
    } else if (e.Operator1 == foIn) {
        current << e.Operand1.AsString();
    } else if (e.Operator1 == foEqual) {
        current << e.Operand1.AsString();
        if (e.Relation == foOR && e.Operator2 == foEqual) current << e.Operand2.AsString();
    }
    TColumnLx* column = Filter->Column();
    // Key values are shown, and so ticked, by their pick or list texts.
    for (String& v : current) v = Filter->KeyToListText(Variant(KeyToPickText(column, v)));
    auto& ticks = Filter->ListValuesCheckingState();
    // Ticks are only set here, not taken away: one left from before would stay.
    ticks.resize(std::size_t(Items->Count()), false);
    for (int i = 0; i < Items->Count(); ++i)
        if (dynamic_cast<TPopupListboxItemLxData*>(Items->Objects(i)) && current.contains(Items->Strings(i)))
            ticks[std::size_t(i)] = true;
}

// The filter list's "(Условие...)" entry opens the condition dialog, which
// stands above the grid: the grid's extensions install it.
bool (*STFilterConditionDialogLx)(TColumnLx* Column) = nullptr;

// ---------------------------------------------------------------- the title list

struct TSTFilterListStateLx {
    TPopupListboxLx* List = nullptr;  // owned by the grid as a component
    // The list control reads its entries from here through SetExtItems, so they have to live
    // longer than the control does.
    TStringList Items;
    // Not owned. ForgetInTitleFilterListColumn empties it when the column goes.
    TColumnLx* Column = nullptr;
    bool Visible = false;
};

void TSTFilterListStateDeleterLx::operator()(TSTFilterListStateLx* p) const {
    // The list refers to the items: it goes first.
    if (p->List) {
        p->List->SetExtItems(nullptr);
        delete p->List;
    }
    delete p;
}

TPopupListboxLx* TCustomDBGridLx::InTitleFilterListbox() const { return FSTFilterList ? FSTFilterList->List : nullptr; }

bool TCustomDBGridLx::InTitleFilterListboxVisible() const { return FSTFilterList && FSTFilterList->Visible; }

TColumnLx* TCustomDBGridLx::InTitleFilterListboxColumn() const {
    return FSTFilterList ? FSTFilterList->Column : nullptr;
}

TPopupListboxLx* TCustomDBGridLx::STFilterListbox() const {
    // The list of a filter cell goes before the title's. STFilterListColumn asks in the same
    // order, so the list and the column it reports belong together.
    if (FFilterEdit && FFilterEdit->ListVisible()) return FFilterEdit->PopupListbox();
    return InTitleFilterListboxVisible() ? InTitleFilterListbox() : nullptr;
}

bool TCustomDBGridLx::STFilterListVisible() const { return STFilterListbox() != nullptr; }

int TCustomDBGridLx::STFilterListColumn() const {
    if (FFilterEdit && FFilterEdit->ListVisible()) return FFilterCol;
    TColumnLx* c = InTitleFilterListboxVisible() ? InTitleFilterListboxColumn() : nullptr;
    return c ? c->Index() : -1;
}

bool TCustomDBGridLx::FilterEditing() const { return FFilterEdit && FFilterEdit->Visible(); }

void TCustomDBGridLx::ShowInTitleFilterList(TColumnLx* Column) {
    // The list control is shared by the titles, so one that is open for another column is closed
    // first, without carrying anything out.
    if (InTitleFilterListboxVisible()) HideInTitleFilterList(false);
    if (!Column) return;
    TRect cell = CellRect(ColumnIndexToGridCol(Column->Index()), TitleRowCount() - 1);
    // In a row panel several columns share one master cell, so the title's place comes from the
    // column's own placement inside it, and the list opens by that part and not by the whole cell.
    if (RowPanelActive()) {
        const TRect master = CellBoundsRect(FIndicatorOffset, TitleRowCount() - 1);
        const TColumnLx::TInRowPanelPlacement& p = Column->RowPlacement();
        const int lines = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
        const int rows = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
        TRect r(master.Left + p.Left, master.Top + p.Top, master.Left + p.Left + p.Width + lines,
                master.Top + p.Top + p.Height + rows);
        r.Left = std::max(r.Left, CellRect(FIndicatorOffset, TitleRowCount() - 1).Left);
        cell = r;
    }
    // The state and the control are made at the first opening and used again for later ones; the
    // part below this creation is repeated every time.
    if (!FSTFilterList) FSTFilterList.reset(new TSTFilterListStateLx);
    TSTFilterListStateLx& st = *FSTFilterList;
    if (!st.List) {
        st.List = new TPopupListboxLx(this);
        st.List->SetVisible(false);
        st.List->SetCtl3D(true);
        st.List->SetParent(this);
        st.List->SetUseItemObjects(true);
        st.List->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
            TPopupListboxLx* list = FSTFilterList->List;
            // An entry can keep the list open through IsMouseUpCloseListbox. Otherwise a release
            // inside carries the entry out and a release outside only closes.
            if (Button == mbLeft && list->IsMouseUpCloseListbox())
                HideInTitleFilterList(X >= 0 && Y >= 0 && X < list->ClientWidth() && Y < list->ClientHeight());
        };
        st.List->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
            if (Key != VK_ESCAPE) return;
            HideInTitleFilterList(false);
            Key = 0;
        };
        st.List->OnKeyPress = [this](TObject*, WideChar& Key) { InTitleFilterListKeyPress(Key); };
    }
    TSTColumnFilterLx* filter = Column->STFilter();
    int width = filter->DropDownListWidth();
    // The first entry chosen by Enter replaces the old ticks. A click or the space bar raises the
    // flag and adds to them.
    filter->FEnterNotClearData = false;
    // The column is set before the filling, since entries and handlers find it through the grid.
    st.Column = Column;
    st.Items.Clear();
    TPopupListboxLx* list = st.List;
    // The control lets go of the entries while they are being refilled, so it does not paint from
    // a half-filled list.
    list->SetExtItems(nullptr);
    FillSTFilterListItems(filter, &st.Items, width, list);
    width = std::max(width, Column->Width());
    SyncListCheckStates(filter, &st.Items);
    list->SetColor(Color());
    list->TControl::SetFont(Font());
    list->SetItemHeight(list->GetTextHeight());
    list->SetExtItems(&st.Items);
    list->SetCount(st.Items.Count());
    list->SetItemIndex(-1);
    // A title's list keeps its own default size until the person sizes it.
    list->SetRowCount(filter->DropDownListRows() > 0 ? filter->DropDownListRows() : 15);
    list->SetBounds(list->Left(), list->Top(), width, list->Height());
    const TPoint tl = ClientToScreen(TPoint(cell.Left, cell.Top));
    const TPoint br = ClientToScreen(TPoint(cell.Right, cell.Bottom));
    TPoint at;
    // Placed only now, as the list's width and row count have to be final to find room for it near
    // the title.
    PlaceDropDownNearRect(TRect(tl.X, tl.Y, br.X, br.Y), list, UseRightToLeftAlignment() ? daRight : daLeft, at);
    list->SetBounds(at.X, at.Y, list->Width(), list->Height());
    list->HandleNeeded();
    list->Show();
    list->SizeGrip()->SetVisible(true);
    st.Visible = true;
    // The sizing done here must not count as the person's: on closing, the size is stored with the
    // filter only when this flag is up.
    list->SetSizeGripResized(false);
    InvalidateRowAt(TitleRowCount() - 1);
}

void TCustomDBGridLx::HideInTitleFilterList(bool Apply) {
    if (!FSTFilterList) return;
    TSTFilterListStateLx& st = *FSTFilterList;
    if (st.Column && st.Column->STFilter()->FInFilterListBox) return;
    if (st.Visible) {
        TPopupListboxLx* list = st.List;
        if (TControl* capture = GetCaptureControl()) capture->Perform(WM_CANCELMODE);
        // Asked before hiding, since a hidden list no longer has the focus. The grid takes it back
        // only if the list had it.
        const bool hadFocus = list->Focused();
        list->Hide();
        if (list->SizeGripResized() && st.Column) {
            st.Column->STFilter()->SetDropDownListRows(list->RowCount());
            st.Column->STFilter()->SetDropDownListWidth(list->Width());
        }
        if (hadFocus && CanFocus()) SetFocus();
        // The list counts as closed before the entry is carried out, so a dialog or a filter
        // started by that entry finds no list open.
        st.Visible = false;
        FTrackingStateRect = TRect();
        InvalidateRowAt(TitleRowCount() - 1);
        // A grouping box above the titles shows its filter button pressed too.
        if (OutBoundaryData()) OutBoundaryData()->InvalidateOutBoundary(cbtTopLx);
        if (Apply) {
            const int i = list->ItemIndex();
            if (TPopupListboxItemLx* item = list->ItemObject(i)) item->Execute(list, i, TPoint(-1, -1), TShiftState());
        }
    }
    // Forgotten last, because a sorting entry carried out above still needs the level.
    FInTitleFilterListboxGroupLevel = nullptr;
}

// The title filter list is forgotten with the column it belongs to.
void TCustomDBGridLx::ForgetInTitleFilterListColumn() {
    if (!FSTFilterList) return;
    if (InTitleFilterListboxVisible() && !ComponentState().Contains(csDestroying)) HideInTitleFilterList(false);
    // Reached when the grid is being destroyed or when hiding was refused in the middle of a tick.
    // The list is then hidden plainly, with no size stored and no focus moved.
    if (FSTFilterList->Visible && FSTFilterList->List) {
        FSTFilterList->List->Hide();
        FSTFilterList->Visible = false;
    }
    FSTFilterList->Column = nullptr;
    FInTitleFilterListboxGroupLevel = nullptr;
}

bool TCustomDBGridLx::InTitleFilterListKeyDown(Word& Key, TShiftState Shift) {
    if (!InTitleFilterListboxVisible()) return false;
    TPopupListboxLx* list = FSTFilterList->List;
    list->Perform(Shift.Contains(ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, 0);
    // The open list takes the key whatever it does with it, so the grid behind does not move as
    // well.
    Key = 0;
    return true;
}

bool TCustomDBGridLx::InTitleFilterListKeyPress(WideChar& Key) {
    if (!InTitleFilterListboxVisible()) return false;
    TPopupListboxLx* list = FSTFilterList->List;
    const ushort c = Key.unicode();
    // The character is used up whatever it was; only Enter and the space bar have an effect here.
    Key = QChar(0);
    if (c == 13) {
        HideInTitleFilterList(true);
    } else if (c == 32) {
        const int i = list->ItemIndex();
        if (TPopupListboxItemLx* item = list->ItemObject(i)) {
            // Raised before the entry runs, so the space bar adds to the ticks as a click does. An
            // entry that closes on execution goes through the same path as Enter.
            if (TColumnLx* column = FSTFilterList->Column) column->STFilter()->FEnterNotClearData = true;
            if (item->CloseOnExecute(list, i))
                HideInTitleFilterList(true);
            else
                item->Execute(list, i, TPoint(-1, -1), ShiftStateFromKeyboard());
        }
    }
    return true;
}

// ---------------------------------------------------------------- the editor

TInplaceFilterEditLx::TInplaceFilterEditLx(TComponent* AOwner) : TDBComboBoxLx(AOwner) {}

TRect TInplaceFilterEditLx::TextAreaRect() {
    TRect r = TDBComboBoxLx::TextAreaRect();
    r.Top += 1;
    return r;
}

void TInplaceFilterEditLx::CloseUp(bool Accept) {
    // A filter applied from within a tick reloads the grid's editor, and the list has to stay open
    // through that.
    if (FColumn && FColumn->STFilter()->FInFilterListBox) return;
    TDBComboBoxLx::CloseUp(Accept);
}

void TInplaceFilterEditLx::KeyDown(Word& Key, TShiftState Shift) {
    FSwallowSpace = false;
    // Ctrl+Space on a value or a line of the open list ticks it and keeps
    // the list open (the key types nothing).
    if (Key == VK_SPACE && Shift == TShiftState{ssCtrl} && ListVisible() && FColumn) {
        TPopupListboxLx* list = PopupListbox();
        const int i = list->ItemIndex();
        if (TPopupListboxItemLx* item = list->ItemObject(i); item && !item->CloseOnExecute(list, i)) {
            item->Execute(list, i, TPoint(-1, -1), Shift);
            // Raised after the entry has run, so the first Ctrl+Space in a newly opened list
            // starts the ticks afresh and the following ones add to them.
            FColumn->STFilter()->FEnterNotClearData = true;
            list->SetItemIndex(i);
            Key = 0;
            FSwallowSpace = true;
            return;
        }
    }
    TDBComboBoxLx::KeyDown(Key, Shift);
}

void TInplaceFilterEditLx::KeyPress(WideChar& Key) {
    // The blank arrives here as a character after KeyDown has already used the key for a tick, and
    // would otherwise be typed into the condition.
    if (FSwallowSpace && Key == QChar(u' ')) {
        FSwallowSpace = false;
        Key = QChar(0);
        return;
    }
    TDBComboBoxLx::KeyPress(Key);
}

void SetFilterEditValueAndText(TInplaceFilterEditLx* Editor, const Variant& Value, const String& Text) {
    // The value goes first and the text last, so what the editor shows is the condition's text,
    // whatever the value put there.
    Editor->SetValue(Value);
    Editor->SetEditText(Text);
}

TInplaceFilterEditLx* TCustomDBGridLx::NewFilterEdit() { return new TInplaceFilterEditLx(this); }

bool TCustomDBGridLx::IsFilterCellShown(int Index) const {
    if (!FSTFilter || !FSTFilter->Visible() || FSTFilter->Location() != stflUnderTitleFilterLx) return false;
    if (Index < 0 || Index >= Columns()->Count()) return false;
    TColumnLx* c = (*Columns())[Index];
    return c->Visible() && c->STFilter()->Visible();
}

// The filter row is the last one above the data: with data beginning at row 3 it is row 2.
bool TCustomDBGridLx::IsSTFilterRowCell(int Row) const { return STFilterRowCount() > 0 && Row == TopDataOffset() - 1; }

void TCustomDBGridLx::StoreFilterEditText(int Index) {
    if (!FFilterEdit || Index < 0 || Index >= Columns()->Count()) return;
    TColumnLx* col = (*Columns())[Index];
    if (col->FieldName().isEmpty()) return;
    // A refused text raises an exception from here. The callers build on that: hiding stops before
    // the editor is gone, and applying stops before the data set is filtered.
    col->STFilter()->ParseExpressionStr(FFilterEdit->Text());
}

void TCustomDBGridLx::StoreCurrentFilterEditText() {
    if (FFilterCol >= 0) StoreFilterEditText(FFilterCol);
}

bool TCustomDBGridLx::CanShowFilterEdit() {
    // With the option to clear selections set, a standing selection keeps the editor hidden
    // although the filter cell is still being edited.
    return FFilterEditMode && !(Selection()->SelectionType() != gstNon && FOptionsLx.Contains(dghClearSelection));
}

void TCustomDBGridLx::StartFilterEdit(int Index) {
    if (!STFilter()->Visible() || !IsFilterCellShown(Index)) return;
    // The edited record ends as on leaving it: kept when changed, an
    // untouched new one dropped.
    if (DataLink()->Active()) DataLink()->DataSet()->CheckBrowseMode();
    if (!FFilterEdit) {
        FFilterEdit = NewFilterEdit();
        FFilterEdit->SetVisible(false);
        FFilterEdit->SetParent(this);
        FFilterEdit->SetInplaceEditHolder(this);
        FFilterEdit->SetBorderStyle(bsNone);
        FFilterEdit->TControl::SetFont(Font());
        FFilterEdit->Font()->SetColor(TColor(0xFF0000));
        FFilterEdit->SetColor(BlendColors(clWindow, FixedColor(), 8.0));
        FFilterEdit->OnKeyPress = [this](TObject*, WideChar& Key) {
            if (Key != QChar(13)) return;
            // The key is used up before the filter is applied, so the editor does not handle Enter
            // again even if applying fails.
            Key = QChar(0);
            ApplyFilter();
        };
        FFilterEdit->OnExit = [](TObject*) {};
        FFilterEdit->OnChange = [this](TObject*) {
            // The condition follows the typing; a half-written text is
            // refused quietly here and reported on Enter or on leaving.
            if (FFilterEditLoading || FFilterCol < 0 ||
                FFilterEdit->Text() == (*Columns())[FFilterCol]->STFilter()->ExpressionStr())
                return;
            try {
                StoreCurrentFilterEditText();
            } catch (const Exception&) {
            }
        };
        FFilterEdit->SetFlat(Flat());
        FFilterEdit->PopupListbox()->SetUseItemObjects(true);
    }
    if (FFilterCol != Index && FFilterEdit->Visible()) {
        HideFilterEdit();
        // The previous cell kept a refused text: the editor stays there.
        if (FFilterEdit->Visible()) return;
    }
    // The column and the mode are set before the grid moves, as the updates during the move read
    // them.
    FFilterCol = Index;
    FRememberedFilterCol = Index;
    FFilterEditMode = true;
    if (EditorMode()) LeaveEditorMode();
    // Scrolling and selecting would each repaint the grid; under the locks it is painted once.
    // They are released in reverse order on both paths.
    LockUpdates();
    LockPainting();
    try {
        TColumnLx* column = (*Columns())[Index];
        if (column->STFilter()->Visible()) {
            const int gridCol = ColumnIndexToGridCol(Index);
            if (gridCol < LeftCol() || gridCol >= LeftCol() + VisibleColCount()) {
                if (FOptions.Contains(dgRowSelect)) {
                    // With whole rows selected the selected column is not moved, so the view is
                    // scrolled instead. A column on the left becomes the first one; one on the
                    // right becomes the last: column 9 with 4 visible gives 9 - 4 + 1 = 6, showing
                    // 6 to 9.
                    if (gridCol >= FixedCols()) SetLeftCol(gridCol < LeftCol() ? gridCol : gridCol - VisibleColCount() + 1);
                } else {
                    SetSelectedIndex(Index);
                }
            }
            // Set again, since scrolling or selecting may have run code that changed it.
            FFilterCol = Index;
        }
    } catch (...) {
        UnlockPainting();
        UnlockUpdates();
        throw;
    }
    UnlockPainting();
    UnlockUpdates();
    InvalidateRowAt(TopDataOffset() - 1);
    UpdateFilterEdit(true);
}

void TCustomDBGridLx::HideFilterEdit() {
    if (!FFilterEdit) return;
    if (!FFilterEdit->Visible()) {
        FFilterEdit->FColumn = nullptr;
        return;
    }
    // A text the parser refuses stays in the editor, which stays on its cell.
    if (FFilterCol >= 0) StoreFilterEditText(FFilterCol);
    // Released only after the text was stored. FFilterCol and the mode stay as they are: hiding is
    // not the end of filter editing, which StopFilterEdit brings about.
    FFilterEdit->FColumn = nullptr;
    // The focus moves to the grid first; hiding a focused editor would let the system choose who
    // gets it.
    if (FFilterEdit->Focused() && Visible() && CanFocus()) SetFocus();
    FFilterEdit->SetVisible(false);
    InvalidateRowAt(TopDataOffset() - 1);
}

void TCustomDBGridLx::StopFilterEdit() {
    if (!FFilterEdit || STFilter()->UpdateCount() > 0) return;
    try {
        HideFilterEdit();
    } catch (const Exception& e) {
        // A refused text is reported here and not raised to the caller. The mode stays on, and
        // that is how a caller can tell that the editor did not leave.
        Application->ShowException(e);
        return;
    }
    if (FFilterEditMode) {
        FFilterEditMode = false;
        FFilterCol = -1;
        InvalidateRowAt(TopDataOffset() - 1);
    }
    if ((FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode) || EditorMode()) RestoreCellEditorState();
}

void TCustomDBGridLx::SetFilterEditActive(bool Start) {
    if (Start)
        StartFilterEdit(SelectedIndex());
    else
        StopFilterEdit();
}

void TCustomDBGridLx::UpdateFilterEdit(bool Reset) {
    if (!FFilterEdit || STFilter()->UpdateCount() > 0) return;
    // If the row, the mode or the column's cell is gone, the editing ends as a whole and not just
    // the display.
    if (!FFilterEditMode || STFilterRowCount() == 0 || !IsFilterCellShown(FFilterCol)) {
        if (FFilterEditMode || FFilterEdit->Visible()) StopFilterEdit();
        return;
    }
    TColumnLx* column = (*Columns())[FFilterCol];
    TRect r;
    if (RowPanelActive()) {
        // The master cell's place already follows the horizontal scrolling.
        const TRect cell = CellBoundsRect(FIndicatorOffset, TopDataOffset() - 1);
        const TColumnLx::TInRowPanelPlacement& p = column->RowPlacement();
        r = TRect(cell.Left + p.Left, cell.Top + p.Top, cell.Left + p.Left + p.Width, cell.Top + p.Top + p.Height);
    } else {
        r = CellRect(ColumnIndexToGridCol(FFilterCol), TopDataOffset() - 1);
    }
    // During a tick the editor is only moved. Setting it up again would close the list the person
    // is ticking in.
    if (column->STFilter()->FInFilterListBox) {
        FFilterEdit->SetBounds(r.Left + 1, r.Top, std::max(0, r.Width() - 1), r.Height());
        return;
    }
    r.Left += 1;
    // A cell scrolled out of view hides the editor but leaves the mode on, so it comes back when
    // the cell does.
    if (!CanShowFilterEdit() || r.Width() <= 0) {
        HideFilterEdit();
        return;
    }
    // Kept at no size while the new text is loaded, so the previous column's text does not flash
    // up in the new cell. The real bounds are set at the end.
    if (Reset) FFilterEdit->SetBounds(r.Left, r.Top, 0, 0);
    FFilterEdit->SetVisible(true);
    if (HandleAllocated() && Visible() && FFilterEdit->CanFocus()) FFilterEdit->SetFocus();
    if (Reset && FFilterCol >= 0) {
        SetupFilterEditForColumn(FFilterCol);
        if (HandleAllocated()) FFilterEdit->SelectAll();
    }
    FFilterEdit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TCustomDBGridLx::SetupFilterEditForColumn(int Index) {
    TColumnLx* column = (*Columns())[Index];
    TSTColumnFilterLx* filter = column->STFilter();
    TInplaceFilterEditLx* edit = FFilterEdit;
    // The texts set here are the condition's own, no typing to store.
    struct TLoading {
        bool& Flag;
        bool Old;
        ~TLoading() { Flag = Old; }
    } loading{FFilterEditLoading, FFilterEditLoading};
    FFilterEditLoading = true;
    // A list left open belongs to the previous set-up.
    if (edit->ListVisible()) edit->CloseUp(false);
    edit->FColumn = column;
    edit->Items()->Clear();
    edit->OnCloseUp = [this](TObject*, bool Accept) {
        if (!Accept) return;
        if (TDBGridLxCenter* c = Center(); c && c->FilterEditCloseUpApplyFilter()) ApplyFilter();
    };
    edit->OnClosingUp = [this](TObject*, bool& Accept) {
        TColumnLx* col = FFilterEdit->Column();
        if (!col) return;
        TSTColumnFilterLx* f = col->STFilter();
        f->FPopupListboxDownIndex = -1;
        // The size is remembered for the column at each closing while the editor is visible, and
        // is used again at the next set-up.
        if (FFilterEdit->Visible()) {
            f->SetDropDownListWidth(FFilterEdit->DropDownBox()->Width());
            f->SetDropDownListRows(FFilterEdit->DropDownBox()->Rows());
        }
        if (Accept) {
            // A highlighted entry is carried out instead of giving its text;
            // without one the list closes accepting what was typed.
            TPopupListboxLx* list = FFilterEdit->PopupListbox();
            const int i = list->ItemIndex();
            if (TPopupListboxItemLx* item = i >= 0 ? list->ItemObject(i) : nullptr) {
                // Taking the acceptance back keeps the entry's caption out of the editor: an entry
                // such as a command acts, and its text is no condition.
                Accept = false;
                item->Execute(list, i, TPoint(-1, -1), TShiftState());
            }
        }
        f->FEnterNotClearData = false;
    };
    // The list is filled when it opens and not at set-up, so it shows the values and the condition
    // of that moment. The ticks follow the filling, which empties them.
    edit->OnGetItemsList = [this](TObject*) {
        TColumnLx* col = FFilterEdit->Column();
        if (!col) return;
        int width = FFilterEdit->DropDownBox()->Width();
        FillSTFilterListItems(col->STFilter(), FFilterEdit->Items(), width, FFilterEdit->PopupListbox());
        FFilterEdit->DropDownBox()->SetWidth(width);
        SyncListCheckStates(col->STFilter(), FFilterEdit->Items());
    };
    edit->Clear();
    edit->SetValue(Variant::Null());
    edit->OnButtonClick = nullptr;
    edit->EditButton()->SetVisible(true);
    edit->DropDownBox()->SetSizable(true);
    // A column that filters by keys gets both the keys and the text they stand for; elsewhere the
    // text is all there is.
    if (!filter->CurrentKeyField().isEmpty())
        SetFilterEditValueAndText(edit, filter->KeyValues(), filter->ExpressionStr());
    else
        edit->SetText(filter->ExpressionStr());
    edit->DropDownBox()->SetWidth(filter->DropDownListWidth() > 0 ? filter->DropDownListWidth() : 100);
    edit->DropDownBox()->SetRows(filter->DropDownListRows() > 0 ? filter->DropDownListRows() : 17);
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
        // The search for a shown cell does not wrap. At the end of the columns, or back at the
        // start, the editor stays where it is.
        if (i < 0 || i >= n || i == FFilterCol) return;
    }
    StartFilterEdit(i);
}

void TCustomDBGridLx::MoveFilterEditToEnd(bool Last) {
    const int n = Columns()->Count();
    for (int k = 0; k < n; ++k) {
        // Counted from the wanted end inwards, so the first shown cell met is the outermost one.
        // If the editor is already there, nothing is restarted.
        const int i = Last ? n - 1 - k : k;
        if (!IsFilterCellShown(i)) continue;
        if (i != FFilterCol) StartFilterEdit(i);
        return;
    }
}

// ---------------------------------------------------------------- the grid as the editor's host

bool TCustomDBGridLx::EditorCanModify(TWinControl*) { return true; }

void TCustomDBGridLx::GetEditorMouseDownInfo(TPoint& ScreenPos, Cardinal& Time) {
    ScreenPos = FLastMouseDownPos;
    Time = FLastMouseDownTime;
    // Handed out once: a second question finds no press, so the same click cannot be taken twice
    // as part of a double click.
    FLastMouseDownTime = 0;
}

void TCustomDBGridLx::EditorWndProc(TWinControl*, TMessage&) {}

void TCustomDBGridLx::EditorKeyPress(TWinControl*, WideChar& Key) {
    // Tab moves between filter cells and is no text.
    if (Key == QChar(9)) Key = QChar(0);
}

void TCustomDBGridLx::EditorKeyUp(TWinControl*, Word&, TShiftState) {}

void TCustomDBGridLx::EditorKeyDown(TWinControl* Editor, Word& Key, TShiftState Shift) {
    // An open list keeps its keys; the moves between cells work only while it is closed.
    if (Editor != FFilterEdit || !FFilterEdit || FFilterEdit->ListVisible()) return;
    TInplaceFilterEditLx* edit = FFilterEdit;
    const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt), shift = Shift.Contains(ssShift);
    const String text = edit->Text();
    const int len = static_cast<int>(text.size());
    const int ss = edit->SelStart(), sl = edit->SelLength();
    // A caret at the edge or a wholly selected text counts as being at the end. For "abc", a
    // selection from 0 of length 3 is at both ends, while one of length 1 is at neither, so an
    // arrow first works inside the text.
    const bool atStart = ss == 0 && (sl == 0 || sl == len);
    const bool atEnd = ss + sl == len && (sl == 0 || ss == 0);
    Word k = Key;
    // Only the copy used for the choice below is turned round; a key that is not used here reaches
    // the editor as it was pressed.
    if (UseRightToLeftAlignment()) {
        if (k == VK_LEFT) k = VK_RIGHT;
        else if (k == VK_RIGHT) k = VK_LEFT;
    }
    switch (k) {
    case VK_TAB:
        // Without the tabs option the key is left untouched for whoever handles it next.
        if (!FOptions.Contains(dgTabs)) return;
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
    case VK_DOWN: {
        if (alt || shift || !FDataLink->Active()) return;
        Key = 0;
        // Saved first, because StopFilterEdit resets FFilterCol to -1.
        const int col = FFilterCol;
        StopFilterEdit();
        // A refused text keeps the editor on its cell.
        if (FFilterEditMode) return;
        SetSelectedIndex(col);
        // Goes to the first visible record: with the top row at 5 and the current one at 8, it
        // moves by -3. With Ctrl the current record stays.
        if (!ctrl) MoveBy(TopRow() - Row());
        return;
    }
    case VK_F2:
        Key = 0;
        edit->SetSelStart(len);
        edit->SetSelLength(0);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- the mouse and painting

bool TCustomDBGridLx::MouseFilterRowPress(TMouseButton Button, int X, int Y, TGridCoord Cell) {
    if (ComponentState().Contains(csDesigning) || STFilterRowCount() == 0) return false;
    if (Cell.Y != TopDataOffset() - 1 || Cell.X < FIndicatorOffset) return false;
    int index = GridColToColumnIndex(Cell.X);
    // In a row panel the grid column alone does not tell which field was hit, so the column is
    // looked up by the point inside the panel.
    if (RowPanelActive()) {
        const TRect cell = CellBoundsRect(Cell.X, Cell.Y);
        TColumnLx* c = GetColumnInRowPanelAtPos(RowPanelPointAt(cell, TPoint(X, Y)), true);
        index = c ? c->Index() : -1;
    }
    if (!IsFilterCellShown(index) || (Button != mbLeft && Button != mbRight)) return false;
    // The selection has to go before the editor starts, as CanShowFilterEdit would keep it hidden
    // with the selection still standing.
    ClearSelectionIfOption();
    StartFilterEdit(index);
    const TPoint screen = ClientToScreen(TPoint(X, Y));
    // The press is passed on, so the same click that opens the editor also places its caret or
    // works its button.
    if (Button == mbLeft && FFilterEdit && FFilterEdit->Visible()) PassMouseDown(FFilterEdit, screen, mbLeft);
    // Noted after the passing on, for the editor to ask about through GetEditorMouseDownInfo at a
    // following press.
    FLastMouseDownPos = screen;
    FLastMouseDownTime = GetMessageTime();
    return true;
}

void TCustomDBGridLx::DrawSTFilterCell(TColumnLx* Column, const TRect& ARect, TGridDrawState State) {
    TCanvas* c = Canvas();
    c->Pen()->SetColor(clBlack);
    c->Font()->Assign(Font());
    const int gridCol = Column ? ColumnIndexToGridCol(Column->Index()) : 0;
    const int filterRow = TopDataOffset() - 1;
    const TCellTypeLx kind{gctDataColLx, gctFilterLx};
    // A selected column shows its filter cell highlighted as its title.
    const bool selected = Column && IsCellSelected(gridCol, filterRow, TBookmark(), Column->Index());
    if (!Column || !IsFilterCellShown(Column->Index())) {
        // Without a filter cell the row is part of the titles: the title's
        // colour, highlighted as they are, and the theme's fill where themes
        // paint the titles.
        TColor back = !Column || (FStyle && FStyle->IsCustomStyleActive()) ? FixedColor() : Column->Title()->Color();
        if (Column) GetHighlightCellColors(gridCol, filterRow, Column->Index(), 0, kind, State, selected, back, c->Font());
        const bool is3D = IsCell3D(gridCol, filterRow, State, ARect);
        // A themed cell has been painted in full at this point, and a plain fill would cover it.
        if (is3D && IsThemedCellDrawing(gridCol, filterRow, is3D, kind, State, 0, Column ? Column->Index() : -1))
            return;
        c->Brush()->SetColor(back);
        c->FillRect(ARect);
        return;
    }
    TColor back = BlendColors(clWindow, FixedColor(), 8.0);
    c->Font()->SetColor(TColor(0xFF0000));
    GetHighlightCellColors(gridCol, filterRow, Column->Index(), 0, kind, State, selected, back, c->Font());
    c->Brush()->SetColor(back);
    // The button: the flat button's width and a one-pixel gap before it in a
    // flat grid, else as wide as a scroll bar.
    const int buttonWidth = Flat() ? FlatButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
    // A flat grid adds the one-pixel gap: a 12-pixel button takes 13 from the text. Elsewhere the
    // two widths are the same.
    const int bw = Flat() ? buttonWidth + 1 : buttonWidth;
    TRect text = ARect;
    text.Right = std::max(text.Left, ARect.Right - bw);
    WriteCellText(c, text, true, 1, 1, FilterCellText(Column->Index()), taLeftJustify, Column->Layout(), false,
                  false, 0, 0, false);
    // A cell no wider than the button gets none.
    if (ARect.Right - bw <= ARect.Left) return;
    if (Flat()) c->FillRect(TRect(text.Right, ARect.Top, text.Right + 1, ARect.Bottom));
    TRect b(ARect.Right - buttonWidth, ARect.Top, ARect.Right,
            std::min(ARect.Bottom, ARect.Top + FInplaceEditorButtonHeight));
    int transparency = 80;
    // The button is solid while a filter cell is being edited, fairly clear under the mouse or in
    // the designer, and otherwise faded to 80, so a row of idle buttons does not compete with the
    // texts.
    if (ComponentState().Contains(csDesigning)) transparency = 30;
    else if (FFilterEditMode) transparency = 0;
    else if (State.Contains(gdHotTrack)) transparency = 30;
    PaintFadedCellButton(Column, c, ebsDropDownLx, b, ARect, false, State.Contains(gdHotTrack), Flat(), true, back,
                         nullptr, transparency, nullptr, -1);
    // Set again in case painting the button changed the brush. In a tall row the button stops at
    // its own height, and the rest below it is filled in the cell's colour.
    c->Brush()->SetColor(back);
    if (b.Bottom < ARect.Bottom) c->FillRect(TRect(b.Left, b.Bottom, ARect.Right, ARect.Bottom));
}
