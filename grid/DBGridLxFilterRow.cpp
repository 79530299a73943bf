// The filter row's model: conditions kept per column as typed text and in
// parsed form, turned into the data set's filter by the behaviour centre.

#include "grid/DBGridLxFilterRow.h"

#include "grid/DBGridLxCenter.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DB.h"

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
    for (int i = 0; i < Columns()->Count(); ++i) (*Columns())[i]->STFilter()->Clear();
    Invalidate();
}

void TCustomDBGridLx::ApplyFilter() {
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
