// Variant: values, conversions with the Windows runtime's rules, arrays and
// the loose comparison.

#include "platform/core/Variant.h"

#include <cmath>
#include <limits>
#include <optional>

// The type tag decides which of the other fields holds the value; the rest stay at their defaults.
// Code that changes the tag must fill the matching field as well.
struct Variant::Data {
    int type = varEmpty;  // varArray for arrays (elements are Variants)
    std::int64_t i = 0;   // ordinal types, Boolean (0/1), Currency raw, error code
    double d = 0;         // Single, Double, Date
    String s;
    std::vector<Variant> arr;
    int lo = 0;
};

// Variant names this struct as a friend, which lets the helpers in the unnamed namespace reach
// FData without being members themselves.
struct VariantAccess {
    using Data = Variant::Data;
    // Gives nullptr for a Variant without data, so callers check the pointer or rule out varEmpty
    // through TypeOf before they dereference it.
    static const Variant::Data* D(const Variant& v) { return v.FData.get(); }
    // Each call allocates a fresh block that no other Variant shares, so the constructors and
    // factories below can write to FData directly without calling Detach.
    static Variant Make(int type) {
        Variant v;
        v.FData = std::make_shared<Variant::Data>();
        v.FData->type = type;
        return v;
    }
    // Write access: Detach runs first, so the change cannot show up in another Variant that shares
    // the block.
    static Variant::Data& W(Variant& v) {
        v.Detach();
        return *v.FData;
    }
};

namespace {

using D = VariantAccess::Data;

// Treats missing data and a block tagged varEmpty alike. An array gives the bare varArray here,
// without the varVariant bit that VarType adds.
int TypeOf(const Variant& v) {
    const D* d = VariantAccess::D(v);
    return d ? d->type : varEmpty;
}

// Boolean and Currency also keep their value in the field i but are left out, because i is not
// their number: True is stored as 1 and reads as -1, and Currency is stored scaled.
bool IsIntegral(int t) {
    switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
        return true;
    default:
        return false;
    }
}

bool IsOrdinalType(int t) { return IsIntegral(t) || t == varBoolean; }
// Currency counts as a float type here although it is stored as an integer. Dates are left out, so
// IsNumeric and VarIsFloat are false for them.
bool IsFloatType(int t) { return t == varSingle || t == varDouble || t == varCurrency; }
bool IsStringType(int t) { return t == varUString || t == varOleStr; }
// Kinds that take part in numeric comparisons.
bool IsNumberLike(int t) { return IsOrdinalType(t) || IsFloatType(t) || t == varDate; }

String TypeName(int t) {
    switch (t) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varError: return QStringLiteral("Error");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varUString: return QStringLiteral("UnicodeString");
    case varArray: return QStringLiteral("Array Variant");
    default: return QStringLiteral("Unknown");
    }
}

[[noreturn]] void CastError(int from, int to) {
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(TypeName(from), TypeName(to)));
}

[[noreturn]] void OverflowError(int from, int to) {
    throw EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)").arg(TypeName(from), TypeName(to)));
}

[[noreturn]] void NotArray() { throw EVariantError(QStringLiteral("Variant is not an array")); }
[[noreturn]] void BoundsError() { throw EVariantError(QStringLiteral("Variant or safe array index out of bounds")); }

// Accepts the two words in any letter case with spaces around them. On any other text out is left
// untouched, so callers must look at the result first.
bool BoolText(const String& s, bool& out) {
    const String t = s.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) { out = true; return true; }
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) { out = false; return true; }
    return false;
}

// A string as a number under the current regional settings; the Boolean
// words count as -1 and 0, as the Windows runtime's conversions have them.
bool StringToDouble(const String& s, double& out) {
    const String t = s.trimmed();
    if (TryStrToFloat(t, out)) return true;
    bool b = false;
    if (BoolText(t, b)) { out = b ? -1 : 0; return true; }
    return false;
}

// The number in a number-like variant (Currency and dates as doubles).
double NumberOf(const D& d) {
    // The caller must have checked IsNumberLike; a string or an error would fall through to the
    // unused field d. Integers beyond 2^53 can lose their last digits in the double.
    if (IsIntegral(d.type)) return static_cast<double>(d.i);
    if (d.type == varBoolean) return d.i ? -1.0 : 0.0;
    if (d.type == varCurrency) return Currency::FromRaw(d.i).ToDouble();
    return d.d;
}

// Rounds fractions and reads strings; target serves only to name the wanted type in the error
// message. Unassigned gives 0, but Null reaches the default branch and raises a conversion error.
std::int64_t ToInt64(const Variant& v, int target) {
    const D* d = VariantAccess::D(v);
    if (!d) return 0;
    switch (d->type) {
    case varEmpty: return 0;
    case varBoolean: return d->i ? -1 : 0;
    case varSingle: case varDouble: case varDate: case varCurrency: {
        const double x = NumberOf(*d);
        // The bound is 2^63, the first double too large for Int64, while -2^63 itself still fits.
        // The test has to come before Round, and isfinite also stops NaN, which would pass both
        // comparisons.
        if (!std::isfinite(x) || x >= 9.2233720368547758e18 || x < -9.2233720368547758e18) OverflowError(d->type, target);
        return Round(x);
    }
    case varUString: case varOleStr: {
        std::int64_t i = 0;
        // Whole numbers are parsed as integers first to keep every digit: "9007199254740993" read
        // through a double would end in 2. Text with a fraction or a Boolean word goes on to
        // StringToDouble.
        if (TryStrToInt64(d->s.trimmed(), i)) return i;
        double x = 0;
        if (StringToDouble(d->s, x)) {
            if (!std::isfinite(x) || x >= 9.2233720368547758e18 || x < -9.2233720368547758e18) OverflowError(d->type, target);
            return Round(x);
        }
        CastError(d->type, target);
    }
    default:
        if (IsIntegral(d->type)) return d->i;
        CastError(d->type, target);
    }
}

// -1, 0, 1, or nothing when the two cannot be ordered. Neither side is
// Unassigned, Null or an array.
std::optional<int> CompareScalars(const D& a, const D& b) {
    // Uses only "<", so it serves integers and doubles alike. With NaN it would answer 0, which is
    // why the callers below test for NaN beforehand.
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (IsStringType(a.type) && IsStringType(b.type)) {
        // Identical text settles equality before collation is asked. The tie-break below keeps 0
        // for exact matches only, so the equality operator stays exact even where the collation
        // sees no difference.
        if (a.s == b.s) return 0;
        int c = AnsiCompareStr(a.s, b.s);
        if (c == 0) c = a.s < b.s ? -1 : 1;  // collation ties between different texts
        return c < 0 ? -1 : 1;
    }
    // An error compares only with another error, by code. Against a number it has no order, even
    // when the code has the same value.
    if (a.type == varError || b.type == varError) {
        if (a.type == varError && b.type == varError) return sign(a.i, b.i);
        return std::nullopt;
    }
    if (IsNumberLike(a.type) && IsNumberLike(b.type)) {
        // Two integers are compared as Int64, not as doubles, since 9007199254740992 and
        // 9007199254740993 would become the same double.
        if (IsIntegral(a.type) && IsIntegral(b.type)) return sign(a.i, b.i);
        // The stored 1 is turned into -1, so True sorts below False, in line with what NumberOf
        // gives when a Boolean meets a number.
        if (a.type == varBoolean && b.type == varBoolean) return sign(a.i ? -1 : 0, b.i ? -1 : 0);
        if (a.type == varCurrency && b.type == varCurrency) return sign(a.i, b.i);
        // Mixed types meet as doubles. An Integer 2 equals a Double 2.0, and a Boolean True equals
        // -1 but not 1.
        const double x = NumberOf(a), y = NumberOf(b);
        if (std::isnan(x) || std::isnan(y)) return std::nullopt;
        return sign(x, y);
    }
    // A string against a number: the string is read as a number.
    if (IsStringType(a.type) && IsNumberLike(b.type)) {
        double x = 0;
        // Against a date the text is read as a date first.
        const bool asDate = b.type == varDate && TryStrToDateTime(a.s.trimmed(), x);
        // Text that is no date may still be a number, which is then compared with the date's own
        // value. If neither reading works, the two have no order.
        if (!asDate && !StringToDouble(a.s, x)) return std::nullopt;
        const double y = NumberOf(b);
        if (std::isnan(y)) return std::nullopt;
        return sign(x, y);
    }
    if (IsNumberLike(a.type) && IsStringType(b.type)) {
        // Swaps the sides so that the string comes first, which the branch above handles; the
        // recursion therefore goes one level deep. The sign is turned back afterwards: "5" against
        // 7 gives -1, so 7 against "5" gives 1.
        auto r = CompareScalars(b, a);
        if (r) return -*r;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// ------------------------------------------------------------ construction

Variant::Variant() = default;

// Make supplies the tagged block and the body fills in the value. FData is never null after these
// delegating constructors, unlike after the default one.
Variant::Variant(bool v) : Variant(VariantAccess::Make(varBoolean)) { FData->i = v ? 1 : 0; }
Variant::Variant(int v) : Variant(VariantAccess::Make(varInteger)) { FData->i = v; }
Variant::Variant(unsigned v) : Variant(VariantAccess::Make(varLongWord)) { FData->i = v; }
// Tagged varInt64 whatever the width of long on the platform, so the variant type does not change
// between systems.
Variant::Variant(long v) : Variant(VariantAccess::Make(varInt64)) { FData->i = v; }
Variant::Variant(long long v) : Variant(VariantAccess::Make(varInt64)) { FData->i = v; }
Variant::Variant(unsigned long v) : Variant(static_cast<unsigned long long>(v)) {}
Variant::Variant(unsigned long long v) : Variant(VariantAccess::Make(varInt64)) {
    if (v > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) {
        // Beyond Int64: kept by value as a Double rather than wrapped negative.
        FData->type = varDouble;
        // The double nearest to v is stored, so the low digits can be lost above 2^63.
        FData->d = static_cast<double>(v);
    } else {
        FData->i = static_cast<std::int64_t>(v);
    }
}
Variant::Variant(double v) : Variant(VariantAccess::Make(varDouble)) { FData->d = v; }
Variant::Variant(float v) : Variant(VariantAccess::Make(varSingle)) { FData->d = v; }
// Copies the raw scaled integer, so the amount does not pass through a double and stays exact.
Variant::Variant(Currency v) : Variant(VariantAccess::Make(varCurrency)) { FData->i = v.Raw; }
Variant::Variant(const String& v) : Variant(VariantAccess::Make(varUString)) { FData->s = v; }
Variant::Variant(const char* v) : Variant(QString::fromUtf8(v)) {}
Variant::Variant(const char16_t* v) : Variant(QString::fromUtf16(v)) {}

Variant Variant::Null() { return VariantAccess::Make(varNull); }
Variant Variant::Unassigned() { return Variant(); }

// A plain double given to the constructor becomes varDouble; the varDate tag is what makes
// AsString format the value as a date and comparisons read text as a date.
Variant Variant::FromDate(TDateTime v) {
    Variant r = VariantAccess::Make(varDate);
    r.FData->d = v;
    return r;
}

Variant Variant::FromError(int code) {
    Variant r = VariantAccess::Make(varError);
    r.FData->i = code;
    return r;
}

// Needed as a factory because a short passed to the constructors is promoted to int and would come
// out as varInteger. The same holds for FromByte.
Variant Variant::FromSmallint(short v) {
    Variant r = VariantAccess::Make(varSmallint);
    r.FData->i = v;
    return r;
}

Variant Variant::FromByte(std::uint8_t v) {
    Variant r = VariantAccess::Make(varByte);
    r.FData->i = v;
    return r;
}

Variant Variant::Array(int lo, int hi) {
    // A high bound one below the low bound is allowed and makes an empty array; anything lower is
    // an error.
    if (hi < lo - 1) throw EVariantError(QStringLiteral("Error creating variant or safe array"));
    Variant r = VariantAccess::Make(varArray);
    r.FData->lo = lo;
    // The difference is taken in 64 bits because hi - lo can exceed an int. Bounds 1..3 give 3 - 1
    // + 1 = 3 elements, all Unassigned at first.
    r.FData->arr.resize(static_cast<std::size_t>(static_cast<std::int64_t>(hi) - lo + 1));
    return r;
}

Variant Variant::Array(std::initializer_list<Variant> items) {
    Variant r = VariantAccess::Make(varArray);
    r.FData->arr.assign(items.begin(), items.end());
    return r;
}

// Must run before each write to a block that may be shared. Copying an array's block copies its
// element Variants, which go on sharing their own data until they are written in turn.
void Variant::Detach() {
    if (!FData) FData = std::make_shared<Data>();
    else if (FData.use_count() > 1) FData = std::make_shared<Data>(*FData);
}

// ------------------------------------------------------------------- kinds

int Variant::VarType() const {
    // An array answers 0x2000 | 0x000C = 0x200C, so a test against varArray alone fails; use
    // IsArray or mask the bit.
    const int t = TypeOf(*this);
    return t == varArray ? (varArray | varVariant) : t;
}

bool Variant::IsNull() const { return TypeOf(*this) == varNull; }
bool Variant::IsEmpty() const { return TypeOf(*this) == varEmpty; }
bool Variant::IsArray() const { return TypeOf(*this) == varArray; }
bool Variant::IsNumeric() const { return IsOrdinalType(TypeOf(*this)) || IsFloatType(TypeOf(*this)); }
bool Variant::IsOrdinal() const { return IsOrdinalType(TypeOf(*this)); }
bool Variant::IsString() const { return IsStringType(TypeOf(*this)); }

// ------------------------------------------------------------- conversions

bool Variant::AsBoolean() const {
    const int t = TypeOf(*this);
    if (t == varEmpty) return false;
    // Reads the stored integer directly, as any value other than 0 is true. Null, errors and
    // arrays match none of the branches and end in the conversion error.
    if (t == varBoolean || IsIntegral(t)) return FData->i != 0;
    if (IsFloatType(t) || t == varDate) return NumberOf(*FData) != 0;
    if (IsStringType(t)) {
        bool b = false;
        // The words are tried first, then the text as a number: "0" is false and "2" is true.
        // Other text leaves the block and raises the error below.
        if (BoolText(FData->s, b)) return b;
        double x = 0;
        if (TryStrToFloat(FData->s.trimmed(), x)) return x != 0;
    }
    CastError(t, varBoolean);
}

int Variant::AsInteger() const {
    const std::int64_t v = ToInt64(*this, varInteger);
    // ToInt64 guards only the 64-bit range, so the int range needs its own test before the cast. A
    // LongWord of 3000000000 raises the overflow error here.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) OverflowError(TypeOf(*this), varInteger);
    return static_cast<int>(v);
}

std::int64_t Variant::AsInt64() const { return ToInt64(*this, varInt64); }

double Variant::AsDouble() const {
    const int t = TypeOf(*this);
    if (t == varEmpty) return 0;
    if (IsNumberLike(t)) return NumberOf(*FData);
    if (IsStringType(t)) {
        double x = 0;
        // Unreadable text does not return here but falls through to the conversion error, the same
        // path Null, errors and arrays take.
        if (StringToDouble(FData->s, x)) return x;
    }
    CastError(t, varDouble);
}

Currency Variant::AsCurrency() const {
    const int t = TypeOf(*this);
    if (t == varEmpty) return Currency();
    // Currency and integers return before the double path below, which would cost large amounts
    // their last digits.
    if (t == varCurrency) return Currency::FromRaw(FData->i);
    if (IsIntegral(t)) return Currency::FromInt(FData->i);
    double x = 0;
    if (IsNumberLike(t)) x = NumberOf(*FData);
    else if (!IsStringType(t) || !StringToDouble(FData->s, x)) CastError(t, varCurrency);
    // The limit is the whole part of the largest Currency value, 922337203685477.5807. It must be
    // checked before FromDouble scales the number up.
    if (!std::isfinite(x) || std::fabs(x) >= 922337203685477.0) OverflowError(t, varCurrency);
    return Currency::FromDouble(x);
}

TDateTime Variant::AsDateTime() const {
    const int t = TypeOf(*this);
    if (t == varEmpty) return 0;
    // Numbers are taken over as the date value itself. Strings are read only as dates, without the
    // fallback to a plain number that comparisons have.
    if (IsNumberLike(t)) return NumberOf(*FData);
    if (IsStringType(t)) {
        TDateTime dt = 0;
        if (TryStrToDateTime(FData->s.trimmed(), dt)) return dt;
    }
    CastError(t, varDate);
}

String Variant::AsString() const {
    const int t = TypeOf(*this);
    switch (t) {
    // Null gives an empty string here, while the numeric conversions raise an error for it. Arrays
    // and errors have no text form and end in CastError.
    case varEmpty: case varNull: return {};
    case varBoolean: return FData->i ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle: case varDouble: return FloatToStr(FData->d);
    case varCurrency: return CurrToStr(Currency::FromRaw(FData->i));
    case varDate: return DateTimeToStr(FData->d);
    case varUString: case varOleStr: return FData->s;
    default:
        if (IsIntegral(t)) return IntToStr(FData->i);
        CastError(t, varUString);
    }
}

int Variant::ErrorCode() const {
    if (TypeOf(*this) != varError) CastError(TypeOf(*this), varError);
    return static_cast<int>(FData->i);
}

// ------------------------------------------------------------------ arrays

int Variant::ArrayDimCount() const { return IsArray() ? 1 : 0; }

int Variant::ArrayLowBound(int dim) const {
    if (!IsArray()) NotArray();
    if (dim != 1) BoundsError();
    return FData->lo;
}

int Variant::ArrayHighBound(int dim) const {
    if (!IsArray()) NotArray();
    if (dim != 1) BoundsError();
    // For an empty array this is one below the low bound, so a loop from low to high bound runs
    // zero times.
    return FData->lo + static_cast<int>(FData->arr.size()) - 1;
}

Variant& Variant::operator[](int index) {
    if (!IsArray()) NotArray();
    // Subtracts in 64 bits so that extreme indexes cannot overflow. In an array with bounds 5..7,
    // index 6 is position 1 and index 4 gives -1, which is out of bounds.
    const std::int64_t at = static_cast<std::int64_t>(index) - FData->lo;
    if (at < 0 || at >= static_cast<std::int64_t>(FData->arr.size())) BoundsError();
    // Comes after the checks, so a bad index does not cost a copy, and before the reference is
    // taken, so that it points into this Variant's own block.
    Detach();
    return FData->arr[static_cast<std::size_t>(at)];
}

// Reading needs no Detach: the reference points into the block that copies may share.
const Variant& Variant::operator[](int index) const {
    if (!IsArray()) NotArray();
    const std::int64_t at = static_cast<std::int64_t>(index) - FData->lo;
    if (at < 0 || at >= static_cast<std::int64_t>(FData->arr.size())) BoundsError();
    return FData->arr[static_cast<std::size_t>(at)];
}

void Variant::ArrayRedim(int highBound) {
    if (!IsArray()) NotArray();
    // The low bound stays fixed. One below it empties the array; elements within the new size keep
    // their values and added ones are Unassigned.
    if (highBound < FData->lo - 1) BoundsError();
    Detach();
    FData->arr.resize(static_cast<std::size_t>(static_cast<std::int64_t>(highBound) - FData->lo + 1));
}

// ------------------------------------------------------------- comparison

bool Variant::operator==(const Variant& o) const {
    const int a = TypeOf(*this), b = TypeOf(o);
    // Null and Unassigned equal only their own kind, so they differ from each other and from 0 or
    // "". This also makes sure FData is not null further down.
    if (a == varEmpty || b == varEmpty || a == varNull || b == varNull) return a == b;
    if (a == varArray || b == varArray) {
        // Bounds count as well as contents: 0..2 and 1..3 with the same elements are different.
        // The elements go through this operator again, so nested arrays work and 1 matches "1".
        if (a != b || FData->lo != o.FData->lo || FData->arr.size() != o.FData->arr.size()) return false;
        for (std::size_t i = 0; i < FData->arr.size(); ++i)
            if (FData->arr[i] != o.FData->arr[i]) return false;
        return true;
    }
    // Copies that share one block are equal without a look at the value, which holds even for a
    // NaN that CompareScalars cannot order.
    if (FData == o.FData) return true;
    const auto c = CompareScalars(*FData, *o.FData);
    return c && *c == 0;
}

// -------------------------------------------------------------- functions

String VarToStr(const Variant& v) { return v.AsString(); }

// Only Null takes the default; Unassigned gives "", as in the Windows runtime.
String VarToStrDef(const Variant& v, const String& def) { return v.IsNull() ? def : v.AsString(); }

bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
// Null is not clear in this sense; only Unassigned is.
bool VarIsClear(const Variant& v) { return v.IsEmpty(); }
bool VarIsArray(const Variant& v) { return v.IsArray(); }
bool VarIsStr(const Variant& v) { return v.IsString(); }
bool VarIsNumeric(const Variant& v) { return v.IsNumeric(); }
bool VarIsOrdinal(const Variant& v) { return v.IsOrdinal(); }
bool VarIsFloat(const Variant& v) { return IsFloatType(TypeOf(v)); }
int VarType(const Variant& v) { return v.VarType(); }
int VarArrayDimCount(const Variant& v) { return v.ArrayDimCount(); }
int VarArrayLowBound(const Variant& v, int dim) { return v.ArrayLowBound(dim); }
int VarArrayHighBound(const Variant& v, int dim) { return v.ArrayHighBound(dim); }
Variant VarArrayCreate(int lo, int hi) { return Variant::Array(lo, hi); }
Variant VarArrayOf(std::initializer_list<Variant> items) { return Variant::Array(items); }
void VarArrayRedim(Variant& v, int highBound) { v.ArrayRedim(highBound); }

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
    const int ta = TypeOf(a), tb = TypeOf(b);
    if (ta == varEmpty) return tb == varEmpty ? vrEqual : vrNotEqual;
    if (ta == varNull) return tb == varNull ? vrEqual : vrNotEqual;
    if (tb == varEmpty || tb == varNull) return vrNotEqual;
    // Arrays are never compared by content here, so even an array against itself gives vrNotEqual,
    // unlike with the equality operator.
    if (ta == varArray || tb == varArray) return vrNotEqual;
    // Both pointers are set by now, since a Variant without data reads as varEmpty and has already
    // returned.
    const auto c = CompareScalars(*VariantAccess::D(a), *VariantAccess::D(b));
    if (!c) return vrNotEqual;
    return *c == 0 ? vrEqual : (*c < 0 ? vrLessThan : vrGreaterThan);
}

// Unlike VarCompareValue, this ends in the equality operator, so two arrays with equal bounds and
// elements are the same value.
bool VarSameValue(const Variant& a, const Variant& b) {
    const int ta = TypeOf(a), tb = TypeOf(b);
    if (ta == varEmpty) return tb == varEmpty;
    if (ta == varNull) return tb == varNull;
    if (tb == varEmpty || tb == varNull) return false;
    return a == b;
}

Variant VarAsType(const Variant& v, int varType) {
    // Nothing to convert: the result shares the block with v until one of them is written. This is
    // also how an array passes when asked for varArray | varVariant.
    if (v.VarType() == varType) return v;
    const int from = TypeOf(v);
    // Rounds or parses through AsInt64 first and tests the range afterwards, so the narrowing
    // casts below lose nothing: "12" fits a Byte, 300 raises the overflow error.
    auto ranged = [&](std::int64_t lo, std::int64_t hi) {
        const std::int64_t x = v.AsInt64();
        if (x < lo || x > hi) OverflowError(from, varType);
        return x;
    };
    switch (varType) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varSmallint: return Variant::FromSmallint(static_cast<short>(ranged(-32768, 32767)));
    case varInteger: return Variant(v.AsInteger());
    case varSingle: return Variant(static_cast<float>(v.AsDouble()));
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant::FromDate(v.AsDateTime());
    // Both string types come out tagged varUString, because the String constructor sets that tag.
    case varOleStr: case varUString: return Variant(v.AsString());
    case varBoolean: return Variant(v.AsBoolean());
    case varInt64: return Variant(static_cast<long long>(v.AsInt64()));
    case varByte: return Variant::FromByte(static_cast<std::uint8_t>(ranged(0, 255)));
    case varShortInt: case varWord: case varLongWord: {
        const std::int64_t x = varType == varShortInt ? ranged(-128, 127)
                               : varType == varWord  ? ranged(0, 65535)
                                                     : ranged(0, 4294967295LL);
        // These three types have no factory of their own, so the block is made with the tag and
        // its integer filled in directly.
        Variant r = VariantAccess::Make(varType);
        VariantAccess::W(r).i = x;
        return r;
    }
    case varVariant: return v;
    case varError: if (from == varError) return v; CastError(from, varError);
    default:
        CastError(from, varType);
    }
}
