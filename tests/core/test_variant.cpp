// Variant: Null and Unassigned, conversions and their errors, the loose
// comparison, VarCompareValue, arrays, sharing.

#include "platform/core/Variant.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs f and hands back the message of the EVariantError it raises, or the marker "<no error>"
// when f returns normally. One equality check against the expected text therefore covers both a
// wrong message and an error that never came. Exceptions of another type are not caught here and
// end the calling test as a failure.
String ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVariantError& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

}  // namespace

TEST(VariantTest, TypesAndKinds) {
    const struct {
        Variant v;
        int type;
        bool numeric, ordinal, str;
    } cases[] = {
        {Variant(), varEmpty, false, false, false},
        {Variant::Null(), varNull, false, false, false},
        {Variant(true), varBoolean, true, true, false},
        {Variant(5), varInteger, true, true, false},
        {Variant(5LL), varInt64, true, true, false},
        {Variant::FromSmallint(3), varSmallint, true, true, false},
        {Variant::FromByte(3), varByte, true, true, false},
        {Variant(2.5), varDouble, true, false, false},
        {Variant(2.5f), varSingle, true, false, false},
        {Variant(Currency::FromInt(2)), varCurrency, true, false, false},
        {Variant::FromDate(45000.5), varDate, false, false, false},
        {Variant("abc"), varUString, false, false, true},
        {Variant::FromError(7), varError, false, false, false},
        {Variant::Array(0, 1), varArray | varVariant, false, false, false},
    };
    for (const auto& c : cases) {
        // The checks below read the same for every row, so the type code in the trace tells which
        // row failed.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(VarType(c.v), c.type);
        EXPECT_EQ(VarIsNumeric(c.v), c.numeric);
        EXPECT_EQ(VarIsOrdinal(c.v), c.ordinal);
        EXPECT_EQ(VarIsStr(c.v), c.str);
    }
    // Null and Unassigned are two separate states, and neither predicate accepts the other's
    // value.
    EXPECT_TRUE(VarIsNull(Variant::Null()));
    EXPECT_FALSE(VarIsNull(Variant()));
    EXPECT_TRUE(VarIsEmpty(Variant::Unassigned()));
    EXPECT_FALSE(VarIsEmpty(Variant::Null()));
    // Currency passes as a float here, which agrees with its row above: numeric but not ordinal.
    EXPECT_TRUE(VarIsFloat(Variant(Currency())));
    EXPECT_EQ(Variant::FromError(7).ErrorCode(), 7);
}

// The expected texts use a decimal comma and day-first dates. A raw Currency counts
// ten-thousandths, so 12345 prints as "1,2345". Unassigned and Null both give an empty string, so
// VarToStr alone cannot tell them apart.
TEST(VariantTest, ToString) {
    const struct {
        Variant v;
        String s;
    } cases[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(-12), "-12"},
        {Variant(1.5), "1,5"},
        {Variant(Currency::FromRaw(12345)), "1,2345"},
        {Variant(String("as is")), "as is"},
        {Variant::FromDate(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0)), "05.03.2024 14:07:09"},
    };
    for (const auto& c : cases) EXPECT_EQ(VarToStr(c.v), c.s);
    // The default replaces Null only. An Unassigned value still goes through the normal conversion
    // and comes out as an empty string.
    EXPECT_EQ(VarToStrDef(Variant::Null(), "dflt"), "dflt");
    EXPECT_EQ(VarToStrDef(Variant(), "dflt"), "");
    EXPECT_EQ(VarToStrDef(Variant(3), "dflt"), "3");
}

// Unassigned converts quietly to zero or False, while Null raises in ConversionErrors; code that
// mixes up the two gets a value where it should get an error.
TEST(VariantTest, NumericConversions) {
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant().AsDouble(), 0.0);
    EXPECT_FALSE(Variant().AsBoolean());
    // True is -1 as an integer, not 1, and LooseEquality relies on the same value when it compares
    // True with -1.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // ties to even
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant("12").AsInteger(), 12);
    EXPECT_EQ(Variant(" 2,5 ").AsDouble(), 2.5);
    // Text with a fraction is accepted as an integer and rounded. 7,5 becomes 8 under ties-to-even
    // and under half-up alike, so only the 2.5 line above tells the two rules apart.
    EXPECT_EQ(Variant("7,5").AsInteger(), 8);
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_TRUE(Variant("2").AsBoolean());
    EXPECT_FALSE(Variant(0.0).AsBoolean());
    // Currency keeps four decimals: 1.23456 is 12345.6 ten-thousandths, rounded to 12346.
    EXPECT_EQ(Variant(1.23456).AsCurrency(), Currency::FromRaw(12346));
    // 5000000000 is beyond the 32-bit limit of 2147483647. It fits AsInt64, and the same value
    // makes AsInteger raise an overflow in ConversionErrors.
    EXPECT_EQ(Variant(5000000000LL).AsInt64(), 5000000000LL);
    EXPECT_EQ(Variant("10.03.2024").AsDateTime(), EncodeDate(2024, 3, 10));
}

// Each message names the source type and the target type, so a change to a type name breaks these
// rows. "1.5" is refused because the decimal separator is a comma, and a number that is too large
// has a wording of its own, apart from a value that cannot be converted at all.
TEST(VariantTest, ConversionErrors) {
    const struct {
        std::function<void()> f;
        const char* message;
    } cases[] = {
        {[] { Variant::Null().AsInteger(); }, "Could not convert variant of type (Null) into type (Integer)"},
        {[] { Variant::Null().AsDouble(); }, "Could not convert variant of type (Null) into type (Double)"},
        {[] { Variant::Null().AsBoolean(); }, "Could not convert variant of type (Null) into type (Boolean)"},
        {[] { Variant::Null().AsDateTime(); }, "Could not convert variant of type (Null) into type (Date)"},
        {[] { Variant("abc").AsDouble(); }, "Could not convert variant of type (UnicodeString) into type (Double)"},
        {[] { Variant("1.5").AsDouble(); }, "Could not convert variant of type (UnicodeString) into type (Double)"},
        {[] { Variant("x").AsInteger(); }, "Could not convert variant of type (UnicodeString) into type (Integer)"},
        {[] { Variant(5000000000LL).AsInteger(); }, "Overflow while converting variant of type (Int64) into type (Integer)"},
        {[] { Variant::Array(0, 1).AsString(); }, "Could not convert variant of type (Array Variant) into type (UnicodeString)"},
        {[] { Variant(1).ErrorCode(); }, "Could not convert variant of type (Integer) into type (Error)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.f), QString::fromUtf8(c.message));
}

// Null and Unassigned equal only their own kind, not each other, zero or an empty string. Numbers
// compare by value across types, and text is converted when the other side is a number or a date;
// text that does not convert, such as "abc" against 0, makes the pair unequal instead of raising.
// 0.1f differs from 0.1 because widening the single keeps its rounding error.
TEST(VariantTest, LooseEquality) {
    const struct {
        Variant a, b;
        bool equal;
    } cases[] = {
        {Variant::Null(), Variant::Null(), true},
        {Variant(), Variant(), true},
        {Variant::Null(), Variant(), false},
        {Variant::Null(), Variant(0), false},
        {Variant(), Variant(0), false},
        {Variant(), Variant(""), false},
        {Variant(1), Variant(1.0), true},
        {Variant(1), Variant(1LL), true},
        {Variant::FromByte(2), Variant(Currency::FromInt(2)), true},
        {Variant(0.1f), Variant(0.1), false},
        {Variant("abc"), Variant("abc"), true},
        {Variant("abc"), Variant("ABC"), false},
        {Variant("12"), Variant(12), true},
        {Variant(1.5), Variant("1,5"), true},
        {Variant("abc"), Variant(0), false},
        {Variant(true), Variant(-1), true},
        {Variant(true), Variant(true), true},
        {Variant(true), Variant(false), false},
        {Variant::FromDate(10.5), Variant(10.5), true},
        {Variant::FromDate(EncodeDate(2024, 3, 10)), Variant("10.03.2024"), true},
        {Variant::FromError(1), Variant::FromError(1), true},
        {Variant::FromError(1), Variant(1), false},
        {VarArrayOf({1, "a"}), VarArrayOf({1, "a"}), true},
        {VarArrayOf({1, "a"}), VarArrayOf({1, "b"}), false},
        {VarArrayOf({1}), Variant(1), false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(c.a == c.b, c.equal);
        // The reversed pair must agree, so the result cannot depend on which operand drives the
        // conversion.
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

// vrNotEqual stands for pairs that have no order, such as Null against 1 or "zz" against 9. Text
// against a number compares as numbers: "10" is greater than 9, although as text it would come
// first. Arrays have no order either, so two arrays that == calls equal still give vrNotEqual.
TEST(VariantTest, CompareValue) {
    const struct {
        Variant a, b;
        TVariantRelationship r;
    } cases[] = {
        {Variant(1), Variant(2), vrLessThan},
        {Variant(2.5), Variant(2), vrGreaterThan},
        {Variant(2), Variant(2.0), vrEqual},
        {Variant::Null(), Variant::Null(), vrEqual},
        {Variant(), Variant(), vrEqual},
        {Variant::Null(), Variant(1), vrNotEqual},
        {Variant(1), Variant::Null(), vrNotEqual},
        {Variant(), Variant(0), vrNotEqual},
        {Variant::Null(), Variant(), vrNotEqual},
        {Variant("a"), Variant("b"), vrLessThan},
        {Variant("б"), Variant("А"), vrGreaterThan},
        {Variant("x"), Variant("x"), vrEqual},
        {Variant("10"), Variant(9), vrGreaterThan},
        {Variant("zz"), Variant(9), vrNotEqual},
        {VarArrayOf({1}), VarArrayOf({1}), vrNotEqual},
        {Variant::FromDate(1), Variant::FromDate(2), vrLessThan},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(VarCompareValue(c.a, c.b), c.r);
    }
    EXPECT_TRUE(VarSameValue(Variant::Null(), Variant::Null()));
    EXPECT_FALSE(VarSameValue(Variant(), Variant::Null()));
    EXPECT_TRUE(VarSameValue(Variant(3), Variant("3")));
}

TEST(VariantTest, ArraysBoundsAndRedim) {
    Variant a = VarArrayCreate(1, 3);
    EXPECT_TRUE(VarIsArray(a));
    EXPECT_EQ(VarArrayDimCount(a), 1);
    EXPECT_EQ(VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    EXPECT_TRUE(a[2].IsEmpty());
    a[1] = 10;
    a[3] = "x";
    // 0 and 4 lie just outside the inclusive bounds 1..3, one at each end.
    for (int bad : {0, 4}) EXPECT_EQ(ErrorOf([&] { a[bad]; }), "Variant or safe array index out of bounds");
    // A dimension that does not exist raises the same error as a bad index.
    EXPECT_EQ(ErrorOf([&] { VarArrayLowBound(a, 2); }), "Variant or safe array index out of bounds");
    EXPECT_EQ(ErrorOf([] { Variant(1)[0]; }), "Variant is not an array");
    EXPECT_EQ(ErrorOf([] { VarArrayHighBound(Variant(), 1); }), "Variant is not an array");
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);

    // The argument is the new high bound, not a count. Elements that still fit keep their values,
    // and the added ones are Unassigned.
    VarArrayRedim(a, 5);
    EXPECT_EQ(VarArrayHighBound(a, 1), 5);
    EXPECT_EQ(a[1].AsInteger(), 10);
    EXPECT_TRUE(a[5].IsEmpty());
    VarArrayRedim(a, 1);
    EXPECT_EQ(VarArrayHighBound(a, 1), 1);
    // With a low bound of 1, a high bound of 0 leaves 0 - 1 + 1 = 0 elements, which is allowed.
    // The next two calls ask for a negative count, -1 and -2, and raise.
    VarArrayRedim(a, 0);  // empty array
    EXPECT_EQ(VarArrayHighBound(a, 1), 0);
    EXPECT_THROW(VarArrayRedim(a, -1), EVariantError);
    EXPECT_THROW(VarArrayCreate(5, 2), EVariantError);

    // VarArrayOf counts from zero, so four values give the bounds 0..3.
    const Variant of = VarArrayOf({1, 2.5, "s", Variant::Null()});
    EXPECT_EQ(VarArrayLowBound(of, 1), 0);
    EXPECT_EQ(VarArrayHighBound(of, 1), 3);
    EXPECT_TRUE(of[3].IsNull());
}

// A copy behaves as a value of its own: writing an element of b, resizing b or giving t another
// type leaves the source as it was.
TEST(VariantTest, CopiesDoNotShareChanges) {
    Variant a = VarArrayOf({1, 2});
    Variant b = a;
    b[0] = 100;
    EXPECT_EQ(a[0].AsInteger(), 1);
    EXPECT_EQ(b[0].AsInteger(), 100);
    VarArrayRedim(b, 5);
    EXPECT_EQ(VarArrayHighBound(a, 1), 1);
    Variant s = "x";
    Variant t = s;
    t = 5;
    EXPECT_EQ(s.AsString(), "x");
}

TEST(VariantTest, VarAsType) {
    EXPECT_EQ(VarType(VarAsType(Variant("42"), varInteger)), varInteger);
    EXPECT_EQ(VarAsType(Variant("42"), varInteger).AsInteger(), 42);
    EXPECT_EQ(VarAsType(Variant(3.25), varUString).AsString(), "3,25");
    // varNull as the target drops the value and gives Null, whereas Null as the source raises for
    // a numeric target. The 300 below fails because a byte ends at 255.
    EXPECT_EQ(VarType(VarAsType(Variant(1), varNull)), varNull);
    EXPECT_THROW(VarAsType(Variant(300), varByte), EVariantError);
    EXPECT_THROW(VarAsType(Variant::Null(), varDouble), EVariantError);
}
