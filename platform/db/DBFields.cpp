// Fields: names, display properties, value conversion and text, and the
// field definitions and field lists of a data set.

#include "platform/db/DB.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ------------------------------------------------------------------ helpers

[[noreturn]] void DatabaseError(const String& Message, TComponent* Component) {
    // The prefix appears only for a component that has a name: with a component named Orders and
    // the message "closed" the text is "Orders: closed". A null or unnamed component leaves the
    // message bare.
    if (Component && !Component->Name().isEmpty())
        throw EDatabaseError(Component->Name() + QStringLiteral(": ") + Message);
    throw EDatabaseError(Message);
}

[[noreturn]] void DatabaseErrorFmt(const String& Message, std::initializer_list<TVarRec> Args,
                                   TComponent* Component) {
    // DatabaseError throws, so control does not come back here; callers rely on that after a
    // failed lookup or conversion.
    DatabaseError(Format(Message, Args), Component);
}

bool IsNumericFieldType(TFieldType t) {
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint:
    case ftByte: case ftExtended: case ftSingle:
        return true;
    default:
        return false;
    }
}

bool IsStringFieldType(TFieldType t) {
    switch (t) {
    case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar: case ftMemo:
    case ftWideMemo: case ftFmtMemo: case ftOraClob: case ftGuid:
        return true;
    default:
        return false;
    }
}

bool IsDateTimeFieldType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp;
}

// Pos is 1-based and is moved past the name just read, so a caller repeats the call while Pos <=
// length. For "A; B": from Pos 1 the scan stops at 2, the result is "A" and Pos becomes 3; the
// next call returns the trimmed "B" and sets Pos to 5, past the end.
String ExtractFieldName(const String& Fields, int& Pos) {
    int i = Pos;
    const int n = Fields.size();
    while (i <= n && Fields[i - 1] != u';') ++i;
    String result = Trim(Fields.mid(Pos - 1, i - Pos));
    // Steps over the separator. Without it the next call would start on the same semicolon, return
    // an empty name and never advance. Two semicolons in a row still yield one empty name.
    if (i <= n && Fields[i - 1] == u';') ++i;
    Pos = i;
    return result;
}

TField* GetFieldProperty(TDataSet* DataSet, TComponent* Control, const String& FieldName) {
    // A null data set is treated like a missing field, so the caller gets an exception either way
    // and never a null pointer. The error is raised for Control, so its message names the control
    // rather than the data set.
    TField* f = DataSet ? DataSet->FindField(FieldName) : nullptr;
    if (!f) DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {FieldName}, Control);
    return f;
}

// ------------------------------------------------------------ field defs

TFieldDef* TFieldDefs::Add(const String& Name, TFieldType DataType, int Size, bool Required) {
    // Names are unique without regard to case, because Find compares that way: adding "ID" after
    // "Id" is refused before anything is created.
    if (Find(Name)) throw EDatabaseError(QStringLiteral("Поле «%1» уже есть в наборе данных").arg(Name));
    auto d = std::make_unique<TFieldDef>();
    d->Name = Name;
    d->DataType = DataType;
    d->Size = Size;
    d->Required = Required;
    d->ReadOnly = DataType == ftAutoInc;
    // Taken before the new item is appended, so numbering is 1-based: the first definition gets 1,
    // while its index in Items is 0.
    d->FieldNo = Count() + 1;
    FItems.push_back(std::move(d));
    // The list owns the definition. The returned pointer stays good while the list grows, since
    // growth moves the owning pointers and not the definitions themselves.
    return FItems.back().get();
}

TFieldDef* TFieldDefs::Items(int Index) const {
    if (Index < 0 || Index >= Count()) TList::Error(Index);
    return FItems[Index].get();
}

int TFieldDefs::IndexOf(const String& Name) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i]->Name.compare(Name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const String& Name) const {
    int i = IndexOf(Name);
    // Returns null for an unknown name, which Add uses as its test for a free name.
    return i < 0 ? nullptr : FItems[i].get();
}

// ---------------------------------------------------------------- TFields

TField* TFields::Fields(int Index) const {
    if (Index < 0 || Index >= Count()) TList::Error(Index);
    return FList[Index];
}

// The quiet lookup: null when no name matches. FieldByName builds on it and raises an error
// instead, so its result needs no null test.
TField* TFields::FindField(const String& Name) const {
    for (TField* f : FList)
        if (f->FieldName().compare(Name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

TField* TFields::FieldByName(const String& Name) const {
    TField* f = FindField(Name);
    if (!f) DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {Name}, FDataSet);
    return f;
}

int TFields::IndexOf(const TField* Field) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[i] == Field) return i;
    return -1;
}

// ----------------------------------------------------------------- TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::TField(TComponent* AOwner, TFieldType DataType) : TComponent(AOwner), FDataType(DataType) {}

TField::~TField() {
    // The data set's field list holds plain pointers, so a dying field has to take itself out.
    // Unlike SetDataSet, this does not ask the data set to be inactive.
    if (FDataSet) FDataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    // Both the old and the new data set must be inactive, and both are asked before any list
    // changes.
    if (FDataSet) FDataSet->CheckInactive();
    if (Value) {
        Value->CheckInactive();
        // The new data set comes first because this step can fail. If it throws, the field is
        // still in its old data set and FDataSet still points there; removing it first would leave
        // it in neither.
        Value->AddField(this);  // checks the name first
    }
    if (FDataSet) FDataSet->RemoveField(this);
    FDataSet = Value;
}

void TField::SetFieldName(const String& Value) {
    if (FDataSet) {
        FDataSet->CheckInactive();
        // The lookup may find this very field, for instance when its present name is set again,
        // and that is no clash. A field without a data set takes any name here; the name is
        // checked when the field is added.
        TField* other = FDataSet->FindField(Value);
        if (other && other != this)
            DatabaseErrorFmt(QStringLiteral("Поле «%s» уже есть в наборе данных"), {Value}, FDataSet);
    }
    FFieldName = Value;
}

void TField::PropertyChanged(bool Layout) {
    // Listeners are told only while the data set is active. Layout is true for changes to label,
    // width, visibility or order, and false for those that alter just how values are drawn.
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(Layout ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetDisplayLabel(const String& Value) {
    // A label equal to the field name is stored as empty, so it does not count as a label of its
    // own. There is no early return for an unchanged value here, so the notification is sent each
    // time.
    if (Value == FFieldName) FDisplayLabel.clear(); else FDisplayLabel = Value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    PropertyChanged(false);
}

void TField::SetDisplayWidth(int Value) {
    if (Value == FDisplayWidth) return;
    FDisplayWidth = Value;
    PropertyChanged(true);
}

void TField::SetDisplayFormat(const String& Value) {
    if (Value == FDisplayFormat) return;
    FDisplayFormat = Value;
    PropertyChanged(false);
}

void TField::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    PropertyChanged(true);
}

int TField::Index() const { return FDataSet ? FDataSet->FFields.IndexOf(this) : -1; }

void TField::SetIndex(int Value) {
    if (!FDataSet) return;
    std::vector<TField*>& list = FDataSet->FFields.FList;
    const int from = Index();
    // An index outside the list is pulled to the nearest end instead of being refused: with four
    // fields, 10 becomes 3 and -5 becomes 0.
    Value = std::clamp(Value, 0, static_cast<int>(list.size()) - 1);
    if (from < 0 || from == Value) return;
    // Value is the position after the move, which is why the field is taken out before it is put
    // back. Moving A to 2 in A, B, C, D gives B, C, D and then B, C, A, D.
    list.erase(list.begin() + from);
    list.insert(list.begin() + Value, this);
    PropertyChanged(true);
}

bool TField::CanModify() const {
    // Other kinds of field are never editable, whatever the read-only flag or the data set says.
    if (FFieldKind != fkData && FFieldKind != fkInternalCalc) return false;
    return !FReadOnly && FDataSet && FDataSet->CanModify();
}

Variant TField::AsVariant() const {
    // While a value is being validated, readers see the candidate value and not the stored one. It
    // is returned as it is, without passing through FitStored.
    if (FValidating) return *FValidating;
    if (!FDataSet) return Variant::Null();
    // What the data set holds may not suit the field's type, so it goes through FitStored, where
    // the typed fields turn an unfit value into null. The other getters and IsNull start from this
    // result, so they see such a value as null too.
    return FitStored(FDataSet->GetFieldData(this));
}

bool TField::IsNull() const { return AsVariant().IsNullOrEmpty(); }

void TField::SetAsVariant(const Variant& Value) {
    if (!FDataSet) DatabaseErrorFmt(QStringLiteral("Поле «%s» не связано с набором данных"), {DisplayName()});
    // An unassigned value is stored as null. Null skips Convert, so the conversions need not
    // handle it, though Convert may itself return null for blank text.
    Variant v = Value.IsEmpty() ? Variant::Null() : Value;
    if (!v.IsNull()) v = Convert(v);
    // Reached only when Convert has not thrown, so a refused value never gets to the data set.
    FDataSet->SetFieldData(this, v);
}

String TField::AsString() const { return VarToStr(AsVariant()); }

void TField::SetAsString(const String& Value) { SetAsVariant(Variant(Value)); }

int TField::AsInteger() const {
    Variant v = AsVariant();
    // Null reads as 0, as it does in the other numeric getters, so a caller that must tell null
    // from zero has to ask IsNull.
    return v.IsNullOrEmpty() ? 0 : v.AsInteger();
}

std::int64_t TField::AsLargeInt() const {
    Variant v = AsVariant();
    return v.IsNullOrEmpty() ? 0 : v.AsInt64();
}

double TField::AsFloat() const {
    Variant v = AsVariant();
    if (v.IsNullOrEmpty()) return 0;
    if (v.IsString()) return StrToFloat(v.AsString());
    return v.AsDouble();
}

Currency TField::AsCurrency() const {
    Variant v = AsVariant();
    if (v.IsNullOrEmpty()) return Currency();
    if (v.IsString()) return StrToCurr(v.AsString());
    return v.AsCurrency();
}

bool TField::AsBoolean() const {
    Variant v = AsVariant();
    return v.IsNullOrEmpty() ? false : v.AsBoolean();
}

TDateTime TField::AsDateTime() const {
    Variant v = AsVariant();
    if (v.IsNullOrEmpty()) return 0;
    if (v.IsString()) return StrToDateTime(v.AsString());
    return v.AsDateTime();
}

String TField::GetText(bool) const { return AsString(); }

String TField::Text() const {
    // A handler replaces GetText completely: if it leaves the text untouched, the result is an
    // empty string. The last argument is false for text to edit and true in DisplayText for text
    // to show.
    if (OnGetText) {
        String t;
        OnGetText(const_cast<TField*>(this), t, false);
        return t;
    }
    return GetText(false);
}

String TField::DisplayText() const {
    if (OnGetText) {
        String t;
        OnGetText(const_cast<TField*>(this), t, true);
        return t;
    }
    return GetText(true);
}

void TField::SetText(const String& Value) {
    // With a handler assigned the field itself stores nothing; the handler must set the value.
    if (OnSetText) OnSetText(this, Value);
    else SetTextValue(Value);
}

bool TField::IsValidChar(QChar) const { return true; }

void TField::FocusControl() {
    if (FDataSet && FDataSet->Active()) {
        // The event carries the address of this local pointer, so receivers may use it during the
        // call but must not keep it.
        TField* field = this;
        FDataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
    }
}

Variant TField::Convert(const Variant& Value) const { return Value; }

void TField::RangeError(const String& Value, const String& Min, const String& Max) const {
    // Does not return, and the Convert methods depend on it: they have no return of their own
    // after calling it. The same holds for ConvertError.
    DatabaseErrorFmt(QStringLiteral("Значение %s поля «%s» вне допустимых пределов: от %s до %s"),
                     {Value, DisplayName(), Min, Max});
}

void TField::ConvertError(const String& TypeName) const {
    DatabaseErrorFmt(QStringLiteral("Полю «%s» нельзя присвоить %s"), {DisplayName(), TypeName});
}

namespace {
// A text that does not read as the field's kind of value.
[[noreturn]] void NotAValue(const TField* Field, const String& Text, const String& Kind) {
    // Unreadable text raises EConvertError, while range and type errors raise EDatabaseError, so a
    // caller can tell them apart.
    throw EConvertError(QStringLiteral("Значение «%1» поля «%2» не является %3").arg(Text, Field->DisplayName(), Kind));
}
}  // namespace

// ------------------------------------------------------------ text fields

TStringField::TStringField(TComponent* AOwner) : TField(AOwner, ftString) { FSize = 20; }
TStringField::TStringField(TComponent* AOwner, TFieldType t) : TField(AOwner, t) { FSize = 20; }
TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner, ftWideString) {}

Variant TStringField::Convert(const Variant& Value) const {
    if (Value.IsArray()) ConvertError(QStringLiteral("массив"));
    String s = Value.AsString();
    // The file does not enforce the declared length; the field does, so a
    // too long text is refused instead of being cut or stored whole.
    if (FSize > 0 && s.size() > FSize)
        DatabaseErrorFmt(QStringLiteral("Текст поля «%s» слишком длинный: символов %d, допускается не более %d"),
                         {DisplayName(), static_cast<int>(s.size()), FSize});
    return Variant(s);
}

TMemoField::TMemoField(TComponent* AOwner) : TField(AOwner, ftMemo) {}
TMemoField::TMemoField(TComponent* AOwner, TFieldType t) : TField(AOwner, t) {}
TWideMemoField::TWideMemoField(TComponent* AOwner) : TMemoField(AOwner, ftWideMemo) {}

Variant TMemoField::Convert(const Variant& Value) const {
    if (Value.IsArray()) ConvertError(QStringLiteral("массив"));
    // Memo text has no length limit, and blank text stays text; it is not turned into null as in
    // the numeric and date fields.
    return Variant(Value.AsString());
}

// --------------------------------------------------------- numeric fields

TNumericField::TNumericField(TComponent* AOwner, TFieldType t) : TField(AOwner, t) {
    FAlignment = taRightJustify;
}

bool TNumericField::IsValidChar(QChar c) const {
    // The characters common to all numeric fields. Float and BCD fields add the decimal separator,
    // and float fields also the exponent letter.
    return c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
}

namespace {
// Integer text of any width the field may hold (StrToInt stops at 32 bits).
std::int64_t ParseInteger(const String& s, const TField* Field) {
    std::int64_t v = 0;
    if (!TryStrToInt64(s, v)) NotAValue(Field, s, QStringLiteral("целым числом"));
    return v;
}

double ParseFloat(const String& s, const TField* Field) {
    double v = 0;
    if (!TryStrToFloat(s, v)) NotAValue(Field, s, QStringLiteral("числом"));
    return v;
}
}  // namespace

TIntegerField::TIntegerField(TComponent* AOwner)
    : TIntegerField(AOwner, ftInteger, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()) {}
TIntegerField::TIntegerField(TComponent* AOwner, TFieldType t, std::int64_t lo, std::int64_t hi)
    : TNumericField(AOwner, t), FTypeMin(lo), FTypeMax(hi) {}
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint, -32768, 32767) {}
TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord, 0, 65535) {}
TAutoIncField::TAutoIncField(TComponent* AOwner)
    : TIntegerField(AOwner, ftAutoInc, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()) {
    // Makes CanModify answer false, since the number is not meant to be typed in.
    FReadOnly = true;
}
TLargeintField::TLargeintField(TComponent* AOwner)
    : TIntegerField(AOwner, ftLargeint, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()) {}

String TIntegerField::AsString() const {
    Variant v = AsVariant();
    return v.IsNullOrEmpty() ? String() : IntToStr(v.AsInt64());
}

void TIntegerField::SetAsString(const String& Value) {
    String s = Trim(Value);
    // Blank text clears the field instead of failing as a bad number.
    if (s.isEmpty()) { Clear(); return; }
    // Parsing checks only that the text is an integer; the range is checked in Convert. "70000" in
    // a smallint field parses well and is then refused there as outside -32768 to 32767.
    SetAsVariant(Variant(static_cast<long long>(ParseInteger(s, this))));
}

String TIntegerField::GetText(bool DisplayText) const {
    Variant v = AsVariant();
    if (v.IsNullOrEmpty()) return String();
    // The edit format counts only for text to edit and only when set; otherwise the display format
    // serves both.
    const String& fmt = (DisplayText || FEditFormat.isEmpty()) ? FDisplayFormat : FEditFormat;
    // Without a format the number is never turned into a double, so integers beyond 2^53 keep
    // every digit.
    if (fmt.isEmpty()) return IntToStr(v.AsInt64());
    return FormatFloat(fmt, static_cast<double>(v.AsInt64()));
}

Variant TIntegerField::Convert(const Variant& Value) const {
    std::int64_t n = 0;
    if (Value.IsString()) {
        String s = Trim(Value.AsString());
        if (s.isEmpty()) return Variant::Null();
        n = ParseInteger(s, this);
    } else if (Value.IsArray()) {
        ConvertError(QStringLiteral("массив"));
    } else if (Value.IsOrdinal()) {
        // Ordinal values are taken directly, not through a double, which would round large 64-bit
        // numbers.
        n = Value.AsInt64();
    } else if (Value.IsNumeric() || Value.VarType() == varDate) {
        double d = Value.AsDouble();
        // Must come before Round: a value beyond 64 bits, an infinity or a NaN has no integer
        // form. The bound sits just under 2^63, about 9.22e18.
        if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18) RangeError(FloatToStr(d), IntToStr(FTypeMin), IntToStr(FTypeMax));
        n = Round(d);
    } else {
        n = Value.AsInt64();
    }
    std::int64_t lo = FTypeMin, hi = FTypeMax;
    // Both limits at 0 mean that none are set. Otherwise they can only narrow the type's range: a
    // smallint field with limits 0 and 100 gives lo = 0 and hi = 100, while a maximum of 100000
    // leaves hi at 32767.
    if (FMinValue != 0 || FMaxValue != 0) { lo = std::max(lo, FMinValue); hi = std::min(hi, FMaxValue); }
    if (n < lo || n > hi) RangeError(IntToStr(n), IntToStr(lo), IntToStr(hi));
    // These two types may need 64 bits. The ranges of the integer, smallint and word fields fit in
    // an int, so the cast below loses nothing.
    if (FDataType == ftLargeint || FDataType == ftAutoInc) return Variant(static_cast<long long>(n));
    return Variant(static_cast<int>(n));
}

// The reading counterpart of Convert: it yields null where Convert would throw, so one bad stored
// value does not stop a record from being read. Only the type's range is applied, not the minimum
// and maximum set on the field.
Variant TIntegerField::FitStored(const Variant& Value) const {
    if (Value.IsNullOrEmpty()) return Value;
    if (Value.IsOrdinal()) {
        const std::int64_t n = Value.AsInt64();
        return n >= FTypeMin && n <= FTypeMax ? Value : Variant::Null();
    }
    std::int64_t n = 0;
    if (Value.IsString()) {
        if (!TryStrToInt64(Trim(Value.AsString()), n)) return Variant::Null();
    } else if (Value.IsNumeric()) {
        const double d = Value.AsDouble();
        // A fraction is not rounded here as it is in Convert: a stored 2.5 reads as null, while
        // assigning 2.5 stores a whole number. A stored 3.0 reads as 3.
        if (!std::isfinite(d) || d != std::trunc(d) || d > 9.2e18 || d < -9.2e18) return Variant::Null();
        n = static_cast<std::int64_t>(d);
    } else {
        return Variant::Null();
    }
    if (n < FTypeMin || n > FTypeMax) return Variant::Null();
    return Variant(static_cast<long long>(n));
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner, ftFloat) {}
TFloatField::TFloatField(TComponent* AOwner, TFieldType t) : TNumericField(AOwner, t) {}
TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) { FCurrency = true; }

void TFloatField::SetCurrency(bool Value) {
    if (Value == FCurrency) return;
    FCurrency = Value;
    PropertyChanged(false);
}

void TFloatField::SetPrecision(int Value) {
    // Clamped before the comparison, so setting 1 on a field whose precision is already 2 changes
    // nothing and sends no notification.
    if (Value < 2) Value = 2;
    if (Value > 15) Value = 15;
    if (Value == FPrecision) return;
    FPrecision = Value;
    PropertyChanged(false);
}

String TFloatField::AsString() const {
    Variant v = AsVariant();
    return v.IsNullOrEmpty() ? String() : FloatToStr(v.AsDouble());
}

void TFloatField::SetAsString(const String& Value) {
    String s = Trim(Value);
    if (s.isEmpty()) { Clear(); return; }
    SetAsVariant(Variant(ParseFloat(s, this)));
}

bool TFloatField::IsValidChar(QChar c) const {
    return TNumericField::IsValidChar(c) || c == FormatSettings().DecimalSeparator || c == u'E' || c == u'e';
}

String TFloatField::GetText(bool DisplayText) const {
    Variant v = AsVariant();
    if (v.IsNullOrEmpty()) return String();
    double d = v.AsDouble();
    const String& fmt = (DisplayText || FEditFormat.isEmpty()) ? FDisplayFormat : FEditFormat;
    if (fmt.isEmpty()) {
        // With no format, a currency field shows money style for display but plain fixed digits
        // for editing, so that the edited text can be parsed again.
        if (FCurrency)
            return FloatToStrF(d, DisplayText ? ffCurrency : ffFixed, FPrecision, FormatSettings().CurrencyDecimals);
        return FloatToStrF(d, ffGeneral, FPrecision, 0);
    }
    return FormatFloat(fmt, d);
}

Variant TFloatField::Convert(const Variant& Value) const {
    double d = 0;
    if (Value.IsString()) {
        String s = Trim(Value.AsString());
        if (s.isEmpty()) return Variant::Null();
        d = ParseFloat(s, this);
    } else if (Value.IsArray()) {
        ConvertError(QStringLiteral("массив"));
    } else {
        d = Value.AsDouble();
    }
    // Needed apart from the range test: a NaN compares false with both limits and would pass it,
    // and without limits an infinity would pass as well.
    if (!std::isfinite(d))
        DatabaseErrorFmt(QStringLiteral("Поле «%s» не может хранить значение, не являющееся конечным числом"), {DisplayName()});
    // As in the integer field, two zeros mean no limits.
    if ((FMinValue != 0 || FMaxValue != 0) && (d < FMinValue || d > FMaxValue))
        RangeError(FloatToStr(d), FloatToStr(FMinValue), FloatToStr(FMaxValue));
    return Variant(d);
}

Variant TFloatField::FitStored(const Variant& Value) const {
    if (Value.IsNullOrEmpty() || Value.IsNumeric() || Value.VarType() == varDate) return Value;
    if (!Value.IsString()) return Variant::Null();
    // Text from another tool: the regional form, or the point that such
    // tools write.
    const String s = Trim(Value.AsString());
    double d = 0;
    TFormatSettings point = FormatSettings();
    // Changes a local copy, so the program's own regional settings stay as they are.
    point.DecimalSeparator = u'.';
    // The regional form is tried first. Where the separator is a comma, "1,5" is read by the first
    // attempt, while "1.5" fails it and is read by the second.
    if (!TryStrToFloat(s, d) && !TryStrToFloat(s, d, point)) return Variant::Null();
    return std::isfinite(d) ? Variant(d) : Variant::Null();
}

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner, ftBCD) { FSize = 4; }

String TBCDField::AsString() const {
    Variant v = AsVariant();
    return v.IsNullOrEmpty() ? String() : CurrToStr(v.AsCurrency());
}

void TBCDField::SetAsString(const String& Value) {
    String s = Trim(Value);
    if (s.isEmpty()) { Clear(); return; }
    SetAsVariant(Variant(StrToCurr(s)));
}

bool TBCDField::IsValidChar(QChar c) const {
    // No exponent letter, unlike the float field.
    return TNumericField::IsValidChar(c) || c == FormatSettings().DecimalSeparator;
}

String TBCDField::GetText(bool DisplayText) const {
    Variant v = AsVariant();
    if (v.IsNullOrEmpty()) return String();
    ::Currency c = v.AsCurrency();
    const String& fmt = (DisplayText || FEditFormat.isEmpty()) ? FDisplayFormat : FEditFormat;
    if (fmt.isEmpty()) {
        if (FCurrency)
            return CurrToStrF(c, DisplayText ? ffCurrency : ffFixed, FormatSettings().CurrencyDecimals);
        // Without a format the value stays a Currency up to its text; only the formatted branch
        // below goes through a double.
        return CurrToStrF(c, ffGeneral, 0);
    }
    return FormatFloat(fmt, c.ToDouble());
}

Variant TBCDField::Convert(const Variant& Value) const {
    if (Value.IsString()) {
        String s = Trim(Value.AsString());
        if (s.isEmpty()) return Variant::Null();
        return Variant(StrToCurr(s));
    }
    if (Value.IsArray()) ConvertError(QStringLiteral("массив"));
    return Variant(Value.AsCurrency());
}

// --------------------------------------------------------- boolean field

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean) {}

void TBooleanField::SetDisplayValues(const String& Value) {
    FDisplayValues = Value;
    if (Value.isEmpty()) {
        FTrueText = QStringLiteral("True");
        FFalseText = QStringLiteral("False");
    } else {
        // Splits at the first semicolon: "Yes;No" gives p = 3, so "Yes" is the true text and "No"
        // the false one. Without a semicolon the whole string is the true text and false shows as
        // empty.
        int p = Value.indexOf(u';');
        FTrueText = p < 0 ? Value : Value.left(p);
        FFalseText = p < 0 ? String() : Value.mid(p + 1);
    }
    PropertyChanged(false);
}

String TBooleanField::AsString() const {
    Variant v = AsVariant();
    if (v.IsNullOrEmpty()) return String();
    return v.AsBoolean() ? FTrueText : FFalseText;
}

void TBooleanField::SetAsString(const String& Value) { SetAsVariant(Variant(Value)); }

String TBooleanField::GetText(bool) const { return AsString(); }

Variant TBooleanField::Convert(const Variant& Value) const {
    if (Value.IsString()) {
        String s = Trim(Value.AsString());
        if (s.isEmpty()) return Variant::Null();
        auto same = [&](const String& t) { return !t.isEmpty() && s.compare(t, Qt::CaseInsensitive) == 0; };
        // The field's own words and the fixed forms are both accepted, without regard to case.
        // With "Yes;No" set, "yes", "TRUE" and "-1" give true, "no" and "0" give false, and
        // "maybe" raises the error below.
        if (same(FTrueText) || same(QStringLiteral("True")) || s == u"1" || s == u"-1") return Variant(true);
        if (same(FFalseText) || same(QStringLiteral("False")) || s == u"0") return Variant(false);
        NotAValue(this, Value.AsString(), QStringLiteral("логическим значением"));
    }
    if (Value.IsArray()) ConvertError(QStringLiteral("массив"));
    if (Value.VarType() == varBoolean) return Value;
    // Any number other than zero counts as true.
    return Variant(Value.AsDouble() != 0);
}

Variant TBooleanField::FitStored(const Variant& Value) const {
    // Stored numbers are passed on as they are; AsBoolean interprets them later. Text goes through
    // Convert, which also knows the field's own words.
    if (Value.IsNullOrEmpty() || Value.IsNumeric()) return Value;
    try {
        return Convert(Value);
    } catch (const Exception&) {
        return Variant::Null();  // text that names no truth value
    }
}

// ------------------------------------------------------- date and time

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner, ftDateTime) {}
TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType t) : TField(AOwner, t) {}
TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}

// Uses the text for editing, so a display format does not affect it and it remains in the standard
// regional form.
String TDateTimeField::AsString() const { return GetText(false); }

void TDateTimeField::SetAsString(const String& Value) { SetAsVariant(Variant(Value)); }

String TDateTimeField::GetText(bool DisplayText) const {
    Variant v = AsVariant();
    if (v.IsNullOrEmpty()) return String();
    TDateTime d = v.AsDateTime();
    if (DisplayText && !FDisplayFormat.isEmpty()) return FormatDateTime(FDisplayFormat, d);
    switch (FDataType) {
    case ftDate: return DateToStr(d);
    case ftTime: return TimeToStr(d);
    default: return DateTimeToStr(d);
    }
}

Variant TDateTimeField::Convert(const Variant& Value) const {
    TDateTime d = 0;
    if (Value.IsString()) {
        String s = Trim(Value.AsString());
        if (s.isEmpty()) return Variant::Null();
        // A date field also accepts text with a time in it; the time is cut off further down.
        const bool ok = FDataType == ftTime ? TryStrToTime(s, d) : TryStrToDateTime(s, d);
        if (!ok)
            NotAValue(this, s, FDataType == ftTime   ? QStringLiteral("временем")
                               : FDataType == ftDate ? QStringLiteral("датой")
                                                     : QStringLiteral("датой и временем"));
    } else if (Value.IsArray()) {
        ConvertError(QStringLiteral("массив"));
    } else {
        d = Value.AsDateTime();
    }
    // Checked before the value is split into day and time, which makes no sense for an infinity or
    // a NaN.
    if (!std::isfinite(d)) ConvertError(QStringLiteral("значение, не являющееся конечным числом"));
    // The whole part of the value is the day and the fraction the time: from 45000.75 a date field
    // keeps 45000 and a time field 0.75.
    if (FDataType == ftDate) d = DateOf(d);
    else if (FDataType == ftTime) d = TimeOf(d);
    return Variant::FromDate(d);
}

Variant TDateTimeField::FitStored(const Variant& Value) const {
    if (Value.IsNullOrEmpty()) return Value;
    // A stored number is not cut to its day or time part as in Convert, so a date field may return
    // a value with a time in it; GetText then shows just the date.
    if (Value.VarType() == varDate || Value.IsNumeric())
        return std::isfinite(Value.AsDouble()) ? Value : Variant::Null();
    try {
        return Convert(Value);
    } catch (const Exception&) {
        return Variant::Null();  // text that is no date
    }
}

// ----------------------------------------------------------- binary fields

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner, ftBlob) {}
TBlobField::TBlobField(TComponent* AOwner, TFieldType t) : TField(AOwner, t) {}
TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic) {}

QByteArray TBlobField::AsBytes() const {
    const Variant v = AsVariant();
    // Bytes are held as a string with one character per byte, codes 0 to 255. Latin-1 maps these
    // one to one, so SetAsBytes and this method are exact inverses for non-empty data.
    return v.IsNullOrEmpty() ? QByteArray() : v.AsString().toLatin1();
}

void TBlobField::SetAsBytes(const QByteArray& Value) {
    // No bytes are stored as null, so an empty value and a missing one cannot be told apart
    // afterwards.
    SetAsVariant(Value.isEmpty() ? Variant::Null() : Variant(QString::fromLatin1(Value)));
}

void TBlobField::SaveToStream(TStream* Stream) const {
    const QByteArray b = AsBytes();
    if (!b.isEmpty()) Stream->WriteBuffer(b.constData(), b.size());
}

void TBlobField::LoadFromStream(TStream* Stream) {
    // The whole stream is loaded, whatever its position was before the call. An empty stream sets
    // the field to null.
    Stream->SetPosition(0);
    QByteArray b(static_cast<qsizetype>(Stream->Size()), Qt::Uninitialized);
    if (!b.isEmpty()) Stream->ReadBuffer(b.data(), b.size());
    SetAsBytes(b);
}

String TBlobField::GetText(bool) const {
    // Shows a fixed label instead of the bytes. AsString still returns the raw data.
    if (IsNull()) return String();
    return FDataType == ftGraphic ? QStringLiteral("(рисунок)") : QStringLiteral("(двоичные данные)");
}

Variant TBlobField::Convert(const Variant& Value) const {
    if (Value.IsArray()) ConvertError(QStringLiteral("массив"));
    const String s = Value.AsString();
    // One character above 0xFF cannot be a byte, so the whole text is then stored as UTF-8 bytes.
    // "é" alone (0xE9) stays one character, "Ж" (U+0416) becomes the two bytes D0 96, and in "éЖ"
    // the first letter takes two bytes as well.
    for (QChar c : s)
        if (c.unicode() > 0xFF) return Variant(QString::fromLatin1(s.toUtf8()));
    return s.isEmpty() ? Variant::Null() : Variant(s);
}

// ----------------------------------------------------------- the factory

std::unique_ptr<TField> CreateFieldForType(TFieldType DataType, TComponent* Owner) {
    // Related types share a class, and the field then carries the type set by its constructor, not
    // the one asked for: ftGuid gives a field of type ftString, and ftTimeStamp one of type
    // ftDateTime.
    switch (DataType) {
    case ftString: case ftFixedChar: case ftGuid: return std::make_unique<TStringField>(Owner);
    case ftWideString: case ftFixedWideChar: return std::make_unique<TWideStringField>(Owner);
    case ftMemo: case ftFmtMemo: return std::make_unique<TMemoField>(Owner);
    case ftWideMemo: case ftOraClob: return std::make_unique<TWideMemoField>(Owner);
    case ftSmallint: case ftShortint: case ftByte: return std::make_unique<TSmallintField>(Owner);
    case ftWord: return std::make_unique<TWordField>(Owner);
    case ftInteger: case ftLongWord: return std::make_unique<TIntegerField>(Owner);
    case ftAutoInc: return std::make_unique<TAutoIncField>(Owner);
    case ftLargeint: return std::make_unique<TLargeintField>(Owner);
    case ftFloat: case ftExtended: case ftSingle: return std::make_unique<TFloatField>(Owner);
    case ftCurrency: return std::make_unique<TCurrencyField>(Owner);
    case ftBCD: case ftFMTBcd: return std::make_unique<TBCDField>(Owner);
    case ftBoolean: return std::make_unique<TBooleanField>(Owner);
    case ftDate: return std::make_unique<TDateField>(Owner);
    case ftTime: return std::make_unique<TTimeField>(Owner);
    case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: return std::make_unique<TDateTimeField>(Owner);
    case ftBlob: return std::make_unique<TBlobField>(Owner);
    case ftGraphic: return std::make_unique<TGraphicField>(Owner);
    // A type with no field class gives null instead of an error, so the caller must test the
    // result.
    default: return nullptr;
    }
}
