#pragma once
// Variant of the system's own: Null and Unassigned kept apart, variant
// arrays, and the loose comparison the data code relies on.

#include "platform/core/SysUtils.h"

#include <memory>
#include <vector>

enum TVarType : int {
    varEmpty = 0x0000,     // Unassigned
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varError = 0x000A,
    varBoolean = 0x000B,
    varVariant = 0x000C,   // element type of variant arrays (VarType of an array is varArray | varVariant)
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUString = 0x0102,
    varString = varUString,
    varArray = 0x2000,
};

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
public:
    Variant();  // Unassigned
    Variant(bool v);
    Variant(int v);
    Variant(unsigned v);
    Variant(long v);
    Variant(long long v);
    Variant(unsigned long v);
    Variant(unsigned long long v);
    Variant(double v);
    Variant(float v);
    Variant(Currency v);
    Variant(const String& v);
    Variant(const char* v);
    Variant(const char16_t* v);
    static Variant Null();
    static Variant Unassigned();
    static Variant FromDate(TDateTime v);
    static Variant FromError(int code);
    static Variant FromSmallint(short v);
    static Variant FromByte(std::uint8_t v);
    // A one-dimensional array with bounds lo..hi of Variant elements.
    static Variant Array(int lo, int hi);
    static Variant Array(std::initializer_list<Variant> items);  // bounds 0..n-1

    int VarType() const;  // with varArray or'ed in for arrays
    bool IsNull() const;
    bool IsEmpty() const;  // Unassigned
    bool IsNullOrEmpty() const { return IsNull() || IsEmpty(); }
    bool IsArray() const;
    bool IsNumeric() const;
    bool IsOrdinal() const;
    bool IsString() const;

    // Conversions raise EVariantError ("Could not convert variant of type (%s) into type (%s)").
    bool AsBoolean() const;
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    String AsString() const;  // Null and Unassigned give "" here (VarToStr semantics)
    int ErrorCode() const;

    // Arrays
    int ArrayDimCount() const;     // 0 when not an array
    int ArrayLowBound(int dim = 1) const;
    int ArrayHighBound(int dim = 1) const;
    Variant& operator[](int index);  // EVariantError when out of bounds
    const Variant& operator[](int index) const;
    void ArrayRedim(int highBound);

    // Loose "=": Null = Null is true, Unassigned = Unassigned is true,
    // numbers compare by value across types, strings by exact text, a number
    // and a numeric string by value (false when the string is not a number).
    // Null or Unassigned against any other value is false, as VarCompareValue
    // has them "not equal". Arrays are equal when bounds and elements are.
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

private:
    friend struct VariantAccess;  // the conversion and comparison helpers in Variant.cpp
    struct Data;
    std::shared_ptr<Data> FData;  // copy-on-write; nullptr is Unassigned
    void Detach();
};

// VarToStr: Null and Unassigned give "".
String VarToStr(const Variant& v);
String VarToStrDef(const Variant& v, const String& def);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsClear(const Variant& v);
bool VarIsArray(const Variant& v);
bool VarIsStr(const Variant& v);
bool VarIsNumeric(const Variant& v);
bool VarIsOrdinal(const Variant& v);
bool VarIsFloat(const Variant& v);
int VarType(const Variant& v);
int VarArrayDimCount(const Variant& v);
int VarArrayLowBound(const Variant& v, int dim);
int VarArrayHighBound(const Variant& v, int dim);
Variant VarArrayCreate(int lo, int hi);
Variant VarArrayOf(std::initializer_list<Variant> items);
void VarArrayRedim(Variant& v, int highBound);
// Compares two values: vrEqual, vrLessThan, vrGreaterThan, or vrNotEqual when
// they cannot be ordered (Null against a value, arrays).
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarSameValue(const Variant& a, const Variant& b);
Variant VarAsType(const Variant& v, int varType);
