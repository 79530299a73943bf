// Number formatting and parsing under the Russian and the '.' profiles.

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Grouping in the Russian profile uses the no-break space, which looks like a plain space in a
// table. Comparing with an ordinary space would fail.
const QChar NBSP(0x00A0);

// Test tables write the thousands separator as '_' and mean U+00A0.
String Nb(const char* s) { return QString::fromUtf8(s).replace(u'_', NBSP); }

// NaN is unequal to itself, so the tables compare the text made from it, not the value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct TFloatCase {
    double Value;
    const char* Expected;
};

// General format keeps 15 significant digits, which turns 0.30000000000000004 into 0,3. Notation
// depends on size: from 1E-5 up to 15 integer digits the text is fixed, outside that it has an
// exponent. So 123456789012345 is written out, while 1e15 with its 16 digits becomes 1E15.
TEST(SysUtilsFormat, FloatToStrGeneralRussian) {
    const TFormatSettings fs = TFormatSettings::Russian();
    const TFloatCase cases[] = {
        {0, "0"},
        {1, "1"},
        {-1.5, "-1,5"},
        {12.5, "12,5"},
        {100, "100"},
        {0.09 * 10, "0,9"},           // binary noise removed at 15 digits
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {0.0001, "0,0001"},
        {0.00009, "0,00009"},         // fixed notation down to 1E-5
        {0.00001, "0,00001"},
        {0.000009, "9E-6"},
        {1.5e-7, "1,5E-7"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1,23456789012346E15"},
        {-1e20, "-1E20"},
        {kNaN, "NAN"},
        {kInf, "INF"},
        {-kInf, "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value, fs), Nb(c.Expected)) << c.Value;
}

// Precision counts significant digits. Digits means decimals for the fixed, number and currency
// formats, but the least number of exponent digits for ffExponent: 1234.5 with 6 and 2 gives
// 1.23450E+03.
struct TFloatFCase {
    double Value;
    TFloatFormat Format;
    int Precision;
    int Digits;
    const char* Russian;
    const char* Point;
};

// Rounding to Precision comes first and zeros fill the rest: 1.23456789 with 4 and 6 becomes
// 1.235, then 1.235000. If the integer part needs more digits than Precision, the text falls back
// to an exponent, as 12345.678 with 4 gives 1.235E4. The sign of a currency value follows the
// profile: a minus in the Russian one, parentheses in the other.
TEST(SysUtilsFormat, FloatToStrFTable) {
    const TFormatSettings ru = TFormatSettings::Russian();
    const TFormatSettings pt = TFormatSettings::Point();
    const TFloatFCase cases[] = {
        {1234.5, ffExponent, 6, 2, "1,23450E+03", "1.23450E+03"},
        {1234.5, ffExponent, 15, 3, "1,23450000000000E+003", "1.23450000000000E+003"},
        {-0.000123456, ffExponent, 4, 0, "-1,235E-4", "-1.235E-4"},
        {0, ffExponent, 6, 2, "0,00000E+00", "0.00000E+00"},
        {1234.567, ffFixed, 15, 2, "1234,57", "1234.57"},
        {1234.5, ffFixed, 15, 0, "1235", "1235"},       // half away from zero
        {2.5, ffFixed, 15, 0, "3", "3"},
        {-2.5, ffFixed, 15, 0, "-3", "-3"},
        {-0.001, ffFixed, 15, 2, "0,00", "0.00"},       // no minus on a zero result
        {1.23456789, ffFixed, 4, 6, "1,235000", "1.235000"},
        {0.5, ffFixed, 15, 3, "0,500", "0.500"},
        {1234567.891, ffNumber, 15, 2, "1_234_567,89", "1,234,567.89"},
        {-1234.5, ffNumber, 15, 1, "-1_234,5", "-1,234.5"},
        {999.999, ffNumber, 15, 2, "1_000,00", "1,000.00"},
        {123.0, ffNumber, 15, 0, "123", "123"},
        {1e16, ffFixed, 15, 2, "1E16", "1E16"},         // more integer digits than the precision
        {12345.678, ffFixed, 4, 2, "1,235E4", "1.235E4"},
        {999999999999999.9, ffGeneral, 15, 0, "1E15", "1E15"},  // rounding carries into a new digit
        {99.96, ffFixed, 15, 1, "100,0", "100.0"},
        {1234.5, ffCurrency, 15, 2, "1_234,50 ₽", "$1,234.50"},
        {-1234.5, ffCurrency, 15, 2, "-1_234,50 ₽", "($1,234.50)"},
        {0.123456, ffGeneral, 1, 0, "0,12", "0.12"},    // precision clamped to 2
        {1.0 / 3, ffGeneral, 20, 0, "0,333333333333333315", "0.333333333333333315"},  // clamped to 18
        {1234.5678, ffGeneral, 6, 0, "1234,57", "1234.57"},
        {1234567.0, ffGeneral, 6, 0, "1,23457E6", "1.23457E6"},
        {kNaN, ffFixed, 15, 2, "NAN", "NAN"},
        {-kInf, ffNumber, 15, 2, "-INF", "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, ru), Nb(c.Russian)) << c.Russian;
        // The '.' profile groups with a comma, so its expected texts need no '_' replacement.
        EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, pt), QString::fromUtf8(c.Point)) << c.Point;
    }
}

// Calls without settings read one shared profile, so this test has to put back what it changes.
// The checks in between are EXPECT and not ASSERT, because an early return would leave the '.'
// profile active for the tests that follow.
TEST(SysUtilsFormat, GlobalProfileIsUsed) {
    // The test program pins the Russian profile.
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
    // A copy by value is needed: a reference to the shared profile could show the new settings
    // after the change, and there would be nothing to restore.
    const TFormatSettings saved = FormatSettings();
    SetFormatSettings(TFormatSettings::Point());
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
    SetFormatSettings(saved);
    // The comma shows that the Russian profile is active again.
    EXPECT_EQ(FloatToStrF(1.5, ffFixed, 15, 2), QStringLiteral("1,50"));
}

struct TFormatFloatCase {
    const char* Format;
    double Value;
    const char* Expected;
};

// Rounding works on the decimal digits: 2.675 is stored slightly below that value, yet gives 2,68.
// A '0' forces a digit and '#' shows one if present, so 0.5 under "#.##" is ",5" and zero under
// "#" is empty. Digits that exceed the placeholders are kept, as with 12345 under "0". In exponent
// formats the integer placeholders set the scale: 1234 under "00.0E+0" is 12,3E+2. "E+" writes the
// sign of the exponent in both cases, "E-" just for negative ones.
TEST(SysUtilsFormat, FormatFloatRussian) {
    const TFormatSettings fs = TFormatSettings::Russian();
    const TFormatFloatCase cases[] = {
        {"0.00", 2.675, "2,68"},              // decimal rounding, half away from zero
        {"0.00", 1.005, "1,01"},
        {"0.00", -2.675, "-2,68"},
        {"0.0", 0.05, "0,1"},
        {"0.0", 0.35, "0,4"},
        {"0.00", -0.001, "0,00"},
        {"0", -0.4, "0"},
        {"0", -0.5, "-1"},
        {"#,##0.00", 1234567.891, "1_234_567,89"},
        {"#,##0.00", -1234.5, "-1_234,50"},
        {"#,##0", 0, "0"},
        {"#,##0", 999, "999"},
        {"#,##0", 1000, "1_000"},
        {"#.##", 0.5, ",5"},
        {"#", 0, ""},
        {"0.##", 1, "1"},
        {"0.##", 1.256, "1,26"},
        {"0.0#", 1, "1,0"},
        {"0.0#", 1.25, "1,25"},
        {"000", 7, "007"},
        {"0", 12345, "12345"},
        {"000-0000", 5551234, "555-1234"},
        {"0.00E+00", 1234, "1,23E+03"},
        {"0.00E-00", 1234, "1,23E03"},
        {"0.00E-00", 0.001234, "1,23E-03"},
        {"0.00e+0", 0.001234, "1,23e-3"},
        {"0.0E+0", 0, "0,0E+0"},
        {"00.0E+0", 1234, "12,3E+2"},
        {"00E+00##", 1234, "12E+02"},         // placeholders after the exponent show nothing
        {"#0E+0#,##0", 5, "50E-1"},
        {"0.00;(0.00);\"ноль\"", -5, "(5,00)"},
        {"0.00;(0.00);\"ноль\"", 0, "ноль"},
        {"0.00;(0.00);\"ноль\"", 5, "5,00"},
        {"0.00;;\"zero\"", -5, "-5,00"},     // empty negative section: the first one with a minus
        {"\"Итого: \"0.00 \"руб.\"", 12.3, "Итого: 12,30 руб."},
        {"'x'0", 5, "x5"},
        {"0 шт", 3, "3 шт"},
        {"", 1.5, "1,5"},                     // empty format: general
        {"0", 1e20, "1E20"},                  // beyond 18 integer digits: general
        {"0", 12345678901234568.0, "12345678901234568"},
        {"0.000", kNaN, "NAN"},
        {"0.000", -kInf, "-INF"},
    };
    // Only the expected text goes through Nb; the format is passed on unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.Format), c.Value, fs), Nb(c.Expected)) << c.Format << " " << c.Value;
}

// In the format string ',' and '.' are fixed symbols for grouping and decimal point. The profile
// decides what is printed, so "#,##0.00" serves both tables.
TEST(SysUtilsFormat, FormatFloatPoint) {
    const TFormatSettings fs = TFormatSettings::Point();
    const TFormatFloatCase cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.00", 2.675, "2.68"},
        {"0.00E+00", 1234, "1.23E+03"},
        {"$#,##0.00;($#,##0.00)", 1234.5, "$1,234.50"},
        {"$#,##0.00;($#,##0.00)", -1234.5, "($1,234.50)"},  // '$' is a literal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.Format), c.Value, fs), QString::fromUtf8(c.Expected)) << c.Format;
    }
}

// Raw counts ten-thousandths, so 15000 is 1.5 and -12350 is -1.235, which rounds away from zero to
// -1,24. The general format ignores Digits and drops trailing zeros, while ffFixed with 6 digits
// adds zeros beyond the four stored decimals. The smallest Raw has no positive counterpart in 64
// bits, so its sign cannot be removed by plain negation.
TEST(SysUtilsFormat, CurrToStrF) {
    const TFormatSettings ru = TFormatSettings::Russian();
    struct TCase {
        std::int64_t Raw;
        TFloatFormat Format;
        int Digits;
        const char* Expected;
    } cases[] = {
        {12345678, ffFixed, 2, "1234,57"},
        {-12350, ffNumber, 2, "-1,24"},
        {12345678901, ffNumber, 2, "1_234_567,89"},
        {12345000, ffCurrency, 2, "1_234,50 ₽"},
        {-12345000, ffCurrency, 2, "-1_234,50 ₽"},
        {15000, ffGeneral, 0, "1,5"},
        {0, ffGeneral, 0, "0"},
        {-1, ffGeneral, 0, "-0,0001"},
        {10000, ffFixed, 6, "1,000000"},
        {std::numeric_limits<std::int64_t>::min(), ffGeneral, 0, "-922337203685477,5808"},
        {std::numeric_limits<std::int64_t>::max(), ffFixed, 4, "922337203685477,5807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrToStrF(Currency::FromRaw(c.Raw), c.Format, c.Digits, ru), Nb(c.Expected)) << c.Expected;
    EXPECT_EQ(CurrToStr(Currency::FromRaw(15000)), QStringLiteral("1,5"));
}

// Parsing takes the profile's decimal separator alone, and no grouping: both "1 000" and the
// no-break space form fail, so grouped output cannot be read back. Spaces around the number are
// allowed. A value too small for a double becomes 0, but one too large, such as 1e999, is an
// error.
TEST(SysUtilsFormat, StrToFloatTable) {
    const TFormatSettings ru = TFormatSettings::Russian();
    const TFormatSettings pt = TFormatSettings::Point();
    struct TCase {
        const char* Text;
        double Value;
    } good[] = {
        {"1,5", 1.5},  {" 1,5 ", 1.5}, {"-1,5e3", -1500}, {"1E-3", 0.001}, {",5", 0.5},
        {"5,", 5},     {"+2", 2},      {"0", 0},          {"1e-400", 0},   {"123456789012345678", 123456789012345678.0},
    };
    for (const auto& c : good) {
        double v = -99;
        EXPECT_TRUE(TryStrToFloat(QString::fromUtf8(c.Text), v, ru)) << c.Text;
        EXPECT_EQ(v, c.Value) << c.Text;
    }
    const char* bad[] = {"1.5", "1 000", "", " ", "1e", "e5", "abc", "1,5x", "1e999", "--1", "1,2,3", ",", "1_000"};
    for (const char* text : bad) {
        double v = -99;
        // Nb turns "1_000" into a number with the real no-break space; without it the row would
        // test a plain underscore.
        EXPECT_FALSE(TryStrToFloat(Nb(text), v, ru)) << text;
        EXPECT_EQ(v, -99) << "untouched on failure: " << text;
    }
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("1.5"), v, pt));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,5"), v, pt));
    // The default form returns its second argument where StrToFloat throws.
    EXPECT_EQ(StrToFloatDef(QStringLiteral("x"), 7.5), 7.5);
    EXPECT_EQ(StrToFloat(QStringLiteral("2,25")), 2.25);
    try {
        StrToFloat(QStringLiteral("abc"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' не является правильным числом"));
    }
}

// Text and parser share the global profile, so the comma written by one is understood by the
// other. The values have at most 15 significant digits; a result such as 1.0 / 3 would lose its
// last bits in the text.
TEST(SysUtilsFormat, FloatTextRoundTrips) {
    const double values[] = {0.1, 1.5, -123.456, 1e-5, 98765.4321, 1e300};
    for (double value : values) {
        double back = 0;
        // ASSERT stops here because after a failed parse the value in back means nothing.
        ASSERT_TRUE(TryStrToFloat(FloatToStr(value), back)) << value;
        EXPECT_DOUBLE_EQ(back, value);
    }
}

TEST(SysUtilsFormat, StrToCurrIsExact) {
    struct TCase {
        const char* Text;
        bool Ok;
        std::int64_t Raw;
    } cases[] = {
        {"1,5", true, 15000},
        {"1,23455", true, 12346},   // ties to even beyond the fourth decimal
        {"1,23445", true, 12344},
        {"1,234451", true, 12345},
        {"-0,00005", true, 0},
        {"922337203685477,5807", true, std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477,5808", true, std::numeric_limits<std::int64_t>::min()},
        {"922337203685477,5808", false, 0},
        {"1e3", true, 10000000},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        // The marker -7 must survive each failed parse, including the one that exceeds the maximum
        // by a single unit.
        Currency v = Currency::FromRaw(-7);
        EXPECT_EQ(TryStrToCurr(QString::fromUtf8(c.Text), v), c.Ok) << c.Text;
        EXPECT_EQ(v.Raw, c.Ok ? c.Raw : -7) << c.Text;
    }
    EXPECT_THROW(StrToCurr(QStringLiteral("x")), EConvertError);
}

// Leading spaces are accepted, trailing ones are not. Hexadecimal text may use all 32 bits, so
// $FFFFFFFF is -1, while a decimal number must fit the signed range: 2147483648 fails. A sign may
// precede the '$', as in -$10 for -16.
TEST(SysUtilsFormat, StrToIntTable) {
    struct TCase {
        const char* Text;
        bool Ok;
        int Value;
    } cases[] = {
        {"123", true, 123},       {" 123", true, 123},          {"123 ", false, 0},
        {"-5", true, -5},         {"+5", true, 5},              {"$FF", true, 255},
        {"0x1F", true, 31},       {"0X1f", true, 31},           {"$FFFFFFFF", true, -1},
        {"$100000000", false, 0}, {"2147483647", true, 2147483647}, {"2147483648", false, 0},
        {"-2147483648", true, std::numeric_limits<int>::min()}, {"-2147483649", false, 0},
        {"", false, 0},           {"12a", false, 0},            {"$", false, 0},
        {"-$10", true, -16},      {"1.0", false, 0},            {"1 2", false, 0},
    };
    for (const auto& c : cases) {
        int v = -7;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.Text), v), c.Ok) << c.Text;
        EXPECT_EQ(v, c.Ok ? c.Value : -7) << c.Text;
        // StrToIntDef has to accept and refuse exactly the same texts as TryStrToInt; 99 appears
        // in no row as a valid result, so it identifies the fallback.
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.Text), 99), c.Ok ? c.Value : 99) << c.Text;
    }
    // The 64-bit parser follows the same rules with wider limits: sixteen F digits give -1, and
    // 3000000000, too large for a 32-bit int, is accepted.
    std::int64_t w = 0;
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("9223372036854775807"), w));
    EXPECT_EQ(w, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("-9223372036854775808"), w));
    EXPECT_EQ(w, std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(TryStrToInt64(QStringLiteral("9223372036854775808"), w));
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF"), w));
    EXPECT_EQ(w, -1);
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("3000000000"), w));
    EXPECT_EQ(w, 3000000000LL);
    try {
        StrToInt(QStringLiteral("12a"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'12a' не является правильным целым числом"));
    }
}

// The second argument is a minimum, so ABCDEF is not cut to two digits. -1 prints as eight digits,
// while -0x100000000 does not fit in 32 bits and shows all sixteen.
TEST(SysUtilsFormat, IntToStrAndHex) {
    EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    EXPECT_EQ(IntToHex(0xABCDEF, 2), QStringLiteral("ABCDEF"));
    EXPECT_EQ(IntToHex(-1, 8), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(IntToHex(-0x100000000LL, 1), QStringLiteral("FFFFFFFF00000000"));
}

// An initializer_list refers to its values without owning them. Written directly inside the braces
// of a table, they live as long as the table; a row built and returned by a function would refer
// to dead storage. Expected stays null in the rows that must throw.
struct TFormatCase {
    const char* Format;
    std::initializer_list<TVarRec> Args;
    const char* Expected;
};

// Precision means something different for each type: least digits for d and x, where the sign is
// not counted, decimals for f, significant digits for e, and greatest length for s. A '*' takes
// its number from the argument before the value, so {5, 42} prints 42 in width 5. After an index
// the count goes on from there: "%0:s-%s" uses arguments 0 and 1.
TEST(SysUtilsFormat, FormatTable) {
    const TFormatSettings ru = TFormatSettings::Russian();
    const TFormatCase cases[] = {
        {"%d", {42}, "42"},
        {"%5d", {42}, "   42"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {-5}, "-005"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%p", {255}, "000000FF"},
        {"%s", {"abc"}, "abc"},
        {"%.2s", {"abc"}, "ab"},
        {"%5s|%-4s|", {"ab", "cd"}, "   ab|cd  |"},
        {"%f", {1.5}, "1,50"},
        {"%.3f", {2.0 / 3}, "0,667"},
        {"%.0f", {2.5}, "3"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {1234.5}, "1,23E+003"},
        {"%g", {0.1 + 0.2}, "0,3"},
        {"%g", {1e20}, "1E20"},
        {"%n", {1234567.891}, "1_234_567,89"},
        {"%m", {1234.5}, "1_234,50 ₽"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%0:s-%s", {"a", "b"}, "a-b"},
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%.*f", {1, 2.25}, "2,3"},
        {"%s=%d", {"x", 1}, "x=1"},
        {"%D %S", {3, "y"}, "3 y"},
        {"Текст %s", {u"тест"}, "Текст тест"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(QString::fromUtf8(c.Format), c.Args, ru), Nb(c.Expected)) << c.Format;
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {1.5}, TFormatSettings::Point()), QStringLiteral("1.50"));
    EXPECT_EQ(Format(QStringLiteral("%.1f"), {1.25}), QStringLiteral("1,3"));
    // Widths from arguments are bounded.
    EXPECT_EQ(Format(QStringLiteral("%*d"), {std::numeric_limits<int>::max(), 1}).size(), 1 << 20);
    // The smallest int cannot be negated within its type, so it must not be turned into a
    // left-aligned width that way. No padding is expected.
    EXPECT_EQ(Format(QStringLiteral("%*d|"), {std::numeric_limits<int>::min(), 1}), QStringLiteral("1|"));
}

// Argument types are strict: an integer is refused for %f and %s, and a float for %d. The other
// rows run out of arguments, use an unknown type letter, end before the letter, point past the
// last argument or give a text as the width.
TEST(SysUtilsFormat, FormatErrors) {
    const TFormatCase cases[] = {
        {"%d", {1.5}, nullptr}, {"%f", {1}, nullptr},  {"%s", {1}, nullptr},  {"%x", {"a"}, nullptr},
        {"%d", {}, nullptr},    {"%z", {1}, nullptr},  {"%", {}, nullptr},    {"%5", {1}, nullptr},
        {"%2:d", {1}, nullptr}, {"%*d", {"a", 1}, nullptr},
    };
    for (const auto& c : cases) EXPECT_THROW(Format(QString::fromUtf8(c.Format), c.Args), EConvertError) << c.Format;
    try {
        Format(QStringLiteral("%d"), {"x"});
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Format '%d' invalid or incompatible with argument"));
    }
}

}  // namespace

// ------------------------------------------------- the program's own texts
//
// How the workstation builds its result and message texts, and the values
// it expects back from them.

namespace {

// Products such as 0.09 * 10 carry binary noise, and the user must still see 0,9. The lowest
// limit, 0.00009, stays in fixed notation because it lies above the 1E-5 threshold.
TEST(SysUtilsFormat, RangeLimitTexts) {
    // The permitted window of the reference value is shown as
    // FloatToStr(0.09 * nom) .. FloatToStr(1.01 * nom) for every range nominal.
    struct TCase {
        double Nom;
        const char* Low;
        const char* High;
    } cases[] = {
        {0.001, "0,00009", "0,00101"}, {0.01, "0,0009", "0,0101"}, {0.1, "0,009", "0,101"},
        {1, "0,09", "1,01"},           {10, "0,9", "10,1"},        {100, "9", "101"},
    };
    const TFormatSettings ru = TFormatSettings::Russian();
    const TFormatSettings pt = TFormatSettings::Point();
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(0.09 * c.Nom, ru), QString::fromUtf8(c.Low)) << c.Nom;
        EXPECT_EQ(FloatToStr(1.01 * c.Nom, ru), QString::fromUtf8(c.High)) << c.Nom;
        // The digits must not depend on the profile, so swapping the comma for a point gives the
        // other expected text.
        EXPECT_EQ(FloatToStr(0.09 * c.Nom, pt), QString::fromUtf8(c.Low).replace(u',', u'.')) << c.Nom;
    }
}

// A precision of 20 is cut to 18, which still exposes binary noise far to the right; rounding to
// the decimals hides it. With a precision of 4 the digits go first: 0.0123 / sqrt(8) is
// 0.00434871, becomes 0.004349, and seven decimals append a zero instead of the next real digit.
TEST(SysUtilsFormat, FixedTextsWithPrecisionAndDecimals) {
    // Precision counts significant digits (at most 18 are kept); the
    // decimals are then filled up with zeros.
    struct TCase {
        double Value;
        int Precision, Digits;
        const char* Expected;
    } cases[] = {
        {100.0123, 20, 6, "100,012300"},
        {123.456, 20, 10, "123,4560000000"},
        {9.7, 20, 10, "9,7000000000"},
        {0.0123, 20, 10, "0,0123000000"},
        {5.0, 20, 3, "5,000"},
        {1.0, 12, 7, "1,0000000"},
        {-0.000123456789, 12, 7, "-0,0001235"},
        {0.0123 / std::sqrt(8.0), 4, 7, "0,0043490"},  // four significant digits, seven decimals
        {0.0123 / std::sqrt(8.0), 4, 6, "0,004349"},
        {(100.0123 - 100) / 100 * 100, 10, 5, "0,01230"},
        {0.0, 18, 1, "0,0"},
        {0.1, 18, 1, "0,1"},
        {100.0, 18, 2, "100,00"},
        {1234567.891, 5, 2, "1,2346E6"},  // more integer digits than the precision
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.Value, ffFixed, c.Precision, c.Digits, TFormatSettings::Russian()),
                  QString::fromUtf8(c.Expected))
            << c.Expected;
}

// For 123.456 the text is "123,4560000000" with the comma at position 4, so k is 2. Rounding to
// hundreds gives 100, its logarithm is 2 and p is -2. 9.7 shows why rounding comes first: it
// becomes 10 and counts as two digits, so p is -1.
TEST(SysUtilsFormat, DigitCountOfAResult) {
    // The displayed decimals of Rx follow from the position of the decimal
    // comma in FloatToStrF(Rx, fixed, 20, 10), RoundTo and Round:
    // p = -Round(log10(Round(RoundTo(Rx, Pos(",", t) - 2)))).
    struct TCase {
        double Rx;
        int P;
    } cases[] = {{123.456, -2}, {9.7, -1}, {1.0, 0}, {1.4, 0}, {2.5, 0}, {95.0, -2}, {1000.5, -3}};
    for (const auto& c : cases) {
        // The Russian profile is passed explicitly because the next step searches for a comma.
        const String t = FloatToStrF(c.Rx, ffFixed, 20, 10, TFormatSettings::Russian());
        const int k = Pos(QStringLiteral(","), t) - 2;
        // The rounded value must be positive: a result that rounds to 0 would give log10 no finite
        // value. The rows start at 1.0.
        const auto p = -Round(std::log10(static_cast<double>(Round(RoundTo(c.Rx, k)))));
        EXPECT_EQ(p, c.P) << c.Rx << " " << t.toStdString();
    }
}

// Widths are minimums: "%3d" lets 1234 take four places, and the 2 in "%2.5f" has no effect as
// five decimals already make the text longer. Columns built this way line up while the numbers
// have at most three characters. An empty text argument is valid and prints nothing.
TEST(SysUtilsFormat, FormatOfProgramTexts) {
    const TFormatCase cases[] = {
        {"%2.5f", {1.0}, "1,00000"},
        {"%2.5f", {-0.0123456}, "-0,01235"},
        {"%2.5f", {12.345675}, "12,34568"},
        {"%3d%3d%3d", {255, 0, 10}, "255  0 10"},
        {"%3d%3d", {1234, -5}, "1234 -5"},
        {"%s.%s", {"DBGridLx", "Rx"}, "DBGridLx.Rx"},
        {"%s.%s", {"DBGridLx", ""}, "DBGridLx."},
        {"%d,%d,%d,%d,%d,%d,%d,%d,%d", {1, 120, 1, 1, 1, 7, 0, 0, 1}, "1,120,1,1,1,7,0,0,1"},
        {"%d,%d", {-1, 2}, "-1,2"},
        {"Error=%d", {5}, "Error=5"},
        {"Страница %d из %d", {2, 10}, "Страница 2 из 10"},
        {"List index out of bounds (%d)", {-1}, "List index out of bounds (-1)"},
        {"Field '%s' not found", {"Rx"}, "Field 'Rx' not found"},
        {"%g", {0.09 * 10}, "0,9"},
        {"%g", {0.00001}, "0,00001"},
        {"%g", {0.000009}, "9E-6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.Format), c.Args, TFormatSettings::Russian()), QString::fromUtf8(c.Expected))
            << c.Format;
}

// Raw 10050 is exactly 1.005, a true tie, and one unit less already rounds down to 1,00. At the
// limits the 19 digits must stay intact, which a detour through double would not allow; the
// maximum under "#,##0" rounds its ,5807 up and ends in 478. Sections work as in FormatFloat, so
// zero picks the third one.
TEST(SysUtilsFormat, FormatCurrUsesTheExactValue) {
    struct TCase {
        const char* Format;
        std::int64_t Raw;
        const char* Expected;
    } cases[] = {
        {"0.00", 10050, "1,01"},  // 1,005 exactly: half away from zero
        {"0.00", -10050, "-1,01"},
        {"0.00", 10049, "1,00"},
        {"#,##0.00", 12345678901, "1_234_567,89"},
        {"0.00;(0.00)", -12345, "(1,23)"},
        {"0;-0;\"ноль\"", 0, "ноль"},
        {"0.##", 15000, "1,5"},
        {"0.00E+00", 12340000, "1,23E+03"},
        {"0.0000", std::numeric_limits<std::int64_t>::min(), "-922337203685477,5808"},
        {"#,##0", std::numeric_limits<std::int64_t>::max(), "922_337_203_685_478"},
        {"", 15000, "1,5"},  // no format: the general text
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCurr(QString::fromUtf8(c.Format), Currency::FromRaw(c.Raw), TFormatSettings::Russian()),
                  Nb(c.Expected))
            << c.Format << " " << c.Raw;
    // Without settings the global Russian profile applies; the same format with the '.' profile
    // prints a comma and a point.
    EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00"), Currency::FromRaw(12345000)), Nb("1_234,50"));
    EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00"), Currency::FromRaw(12345000), TFormatSettings::Point()),
              QStringLiteral("1,234.50"));
}

}  // namespace
