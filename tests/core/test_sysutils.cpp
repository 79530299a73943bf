// Rounding and arithmetic helpers, Currency, exceptions, the 1-based string
// helpers, comparisons, file names and the program folder.

#include "platform/core/SysUtils.h"
#include "tests/support/TestSupport.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2 again, with the same
// pattern below zero. Trunc only drops the fraction, so -2.6 truncates to -2 though it rounds to
// -3. The value 1e15 + 0.5 is still exact in a double, so it is a true tie and goes to the even
// 1e15.
TEST(SysUtilsNumbers, RoundTiesToEvenTruncFrac) {
    struct TCase {
        double X;
        std::int64_t Round, Trunc;
    } cases[] = {
        {0.5, 0, 0},   {1.5, 2, 1},   {2.5, 2, 2},   {-0.5, 0, 0}, {-1.5, -2, -1},
        {-2.5, -2, -2}, {2.4, 2, 2},  {2.6, 3, 2},   {-2.6, -3, -2}, {1e15 + 0.5, 1000000000000000, 1000000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Round(c.X), c.Round) << c.X;
        EXPECT_EQ(Trunc(c.X), c.Trunc) << c.X;
    }
    // Frac keeps the sign of its argument and Int cuts toward zero, so Int(x) + Frac(x) gives x
    // back: -2.0 + -0.75 is -2.75.
    EXPECT_DOUBLE_EQ(Frac(2.75), 0.75);
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Int(-2.75), -2.0);
    // The results are 64-bit integers, whose limit is near 9.22e18, so 1e19 cannot be represented
    // and must raise an error instead of returning a meaningless number. EXPECT_THROW also accepts
    // classes derived from the one it names.
    for (double bad : {std::nan(""), 1e19, -1e19, std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(Round(bad), EInvalidOp) << bad;
        EXPECT_THROW(Trunc(bad), EMathError) << bad;
    }
}

// The tie rule differs from Round: 5 * 1 / 2 is 2.5 and gives 3, where ties to even would give 2.
// The sign comes from all three arguments, so -10 * 3 / 4 = -7.5 gives -8.
TEST(SysUtilsNumbers, MulDivRoundsHalfAwayFromZero) {
    const int maxInt = std::numeric_limits<int>::max();
    struct TCase {
        int A, B, C, Expected;
    } cases[] = {
        {10, 3, 4, 8},    {-10, 3, 4, -8},  {10, -3, 4, -8},   {-10, -3, -4, -8}, {-10, -3, 4, 8},
        {5, 1, 2, 3},     {7, 1, 2, 4},     {1, 1, 3, 0},      {2, 1, 3, 1},      {-2, 1, 3, -1},
        {100000, 100000, 100000, 100000},  // the product needs 64 bits
        {maxInt, 2, 2, maxInt},
        {5, 7, 0, -1},    {0, 5, 0, -1},    // zero divisor
        {maxInt, maxInt, 1, -1},            // result beyond 32 bits
    };
    // The value -1 stands both for failure (zero divisor, overflow) and for an honest result such
    // as -2 * 1 / 3, so a caller cannot tell them apart by the result alone. With maxInt * 2 / 2
    // only the product exceeds 32 bits, and the quotient still fits.
    for (const auto& c : cases) EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}

// The second argument is a power of ten: -2 rounds to hundredths, 2 to hundreds. For 1250 that
// means 12.5 hundreds, which goes to the even 12 and gives 1200, while 1350 is 13.5 and goes to
// 14. The ties 0.125 and 0.375 are exact in binary, so representation error does not decide them.
TEST(SysUtilsNumbers, RoundToAndPowers) {
    EXPECT_DOUBLE_EQ(RoundTo(1.234, -2), 1.23);
    EXPECT_DOUBLE_EQ(RoundTo(0.125, -2), 0.12);   // ties to even
    EXPECT_DOUBLE_EQ(RoundTo(0.375, -2), 0.38);
    EXPECT_DOUBLE_EQ(RoundTo(2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(RoundTo(1250, 2), 1200);
    EXPECT_DOUBLE_EQ(RoundTo(1350, 2), 1400);
    EXPECT_DOUBLE_EQ(RoundTo(1e300, -2), 1e300);  // nothing to round, no overflow
    // SimpleRoundTo takes ties away from zero: 12.5 hundredths become 13, where RoundTo gave 12.
    // Without a second argument it rounds to hundredths.
    EXPECT_DOUBLE_EQ(SimpleRoundTo(0.125, -2), 0.13);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(-0.125, -2), -0.13);
    EXPECT_DOUBLE_EQ(SimpleRoundTo(1.234), 1.23);
    EXPECT_DOUBLE_EQ(IntPower(2, 10), 1024);
    EXPECT_DOUBLE_EQ(IntPower(2, -2), 0.25);
    EXPECT_DOUBLE_EQ(Power(9, 0.5), 3);
    // The default tolerance must pass a difference of 1e-13 and reject 0.001; a third argument
    // replaces it, so 0.05 is within 0.1.
    EXPECT_TRUE(SameValue(1, 1 + 1e-13));
    EXPECT_FALSE(SameValue(1, 1.001));
    EXPECT_TRUE(SameValue(1, 1.05, 0.1));
    EXPECT_TRUE(IsNan(std::nan("")));
    EXPECT_TRUE(IsInfinite(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsInfinite(1e308));
}

// Raw counts ten-thousandths: 1.23456 is 12345.6 of them and is rounded to 12346. Sums and
// comparisons work on Raw directly, with no further scaling.
TEST(SysUtilsNumbers, Currency) {
    EXPECT_EQ(Currency::FromDouble(1.23456).Raw, 12346);
    EXPECT_EQ(Currency::FromDouble(-1.5).Raw, -15000);
    EXPECT_EQ(Currency::FromInt(3).Raw, 30000);
    EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
    EXPECT_EQ((Currency::FromRaw(5) + Currency::FromRaw(7)).Raw, 12);
    EXPECT_EQ((-Currency::FromRaw(5)).Raw, -5);
    EXPECT_TRUE(Currency::FromRaw(1) < Currency::FromRaw(2));
    EXPECT_THROW(Currency::FromDouble(1e300), EInvalidOp);
}

TEST(SysUtilsExceptions, AbortIsSilentAndMessagesCarry) {
    EXPECT_THROW(Abort(), EAbort);
    try {
        // Thrown as the derived class and caught as the base, so the text has to survive access
        // through Exception. The what() check compares bytes, so the Cyrillic text must come out
        // in the encoding of the narrow literal.
        throw EConvertError(QStringLiteral("Ошибка"));
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка"));
        EXPECT_STREQ(e.what(), "Ошибка");
    }
}

// Positions count from 1, which leaves 0 free to mean "not found". Length counts UTF-16 units, not
// bytes, so three Cyrillic letters are 3.
TEST(SysUtilsStrings, OneBasedHelpers) {
    EXPECT_EQ(Length(QStringLiteral("абв")), 3);
    EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abc")), 2);
    EXPECT_EQ(Pos(QStringLiteral("x"), QStringLiteral("abc")), 0);
    // An empty needle counts as not found, unlike QString::indexOf, which reports a match at the
    // start.
    EXPECT_EQ(Pos(QString(), QStringLiteral("abc")), 0);
    // The third argument is where the search begins, but the result still counts from the start of
    // the string: searching "aba" from 2 finds the "a" at 3.
    EXPECT_EQ(Pos(QStringLiteral("a"), QStringLiteral("aba"), 2), 3);
    EXPECT_EQ(Pos(QStringLiteral("a"), QStringLiteral("aba"), 4), 0);

    // Copy clips to what exists: a count of 100 stops at the end, and index 7, one past the last
    // character, or a count of zero or less gives an empty string.
    struct TCopy {
        int Index, Count;
        const char* Expected;
    } copies[] = {{2, 3, "bcd"}, {1, 100, "abcdef"}, {6, 1, "f"}, {7, 1, ""}, {3, 0, ""}, {3, -1, ""}};
    for (const auto& c : copies)
        EXPECT_EQ(Copy(QStringLiteral("abcdef"), c.Index, c.Count), QString::fromUtf8(c.Expected)) << c.Index;

    // An index outside the string, 0 or 7 here, leaves it untouched, while too large a count is
    // clipped: deleting 10 from position 5 removes only "ef".
    struct TDelete {
        int Index, Count;
        const char* Expected;
    } deletes[] = {{2, 2, "adef"}, {0, 1, "abcdef"}, {5, 10, "abcd"}, {7, 1, "abcdef"}, {1, 0, "abcdef"}};
    for (const auto& d : deletes) {
        // Delete edits its argument in place, so each row needs a fresh string.
        String s = QStringLiteral("abcdef");
        Delete(s, d.Index, d.Count);
        EXPECT_EQ(s, QString::fromUtf8(d.Expected)) << d.Index;
    }
    // Text goes in before the given position. Unlike Delete, Insert clamps a bad index: 0 acts as
    // 1 and 10 appends.
    struct TInsert {
        int Index;
        const char* Expected;
    } inserts[] = {{2, "aXYbc"}, {1, "XYabc"}, {4, "abcXY"}, {10, "abcXY"}, {0, "XYabc"}};
    for (const auto& c : inserts) {
        String s = QStringLiteral("abc");
        Insert(QStringLiteral("XY"), s, c.Index);
        EXPECT_EQ(s, QString::fromUtf8(c.Expected)) << c.Index;
    }
    EXPECT_EQ(StringOfChar(u'x', 3), QStringLiteral("xxx"));
    EXPECT_EQ(StringOfChar(u'x', -1), QString());
}

// Trimming removes control characters such as \x01 but keeps the no-break space. QString::trimmed
// does the opposite in both cases, so it cannot simply replace these helpers.
TEST(SysUtilsStrings, TrimAndCase) {
    const String s = QStringLiteral("\t a b \n\x01");
    EXPECT_EQ(Trim(s), QStringLiteral("a b"));
    EXPECT_EQ(TrimLeft(s), QStringLiteral("a b \n\x01"));
    EXPECT_EQ(TrimRight(s), QStringLiteral("\t a b"));
    EXPECT_EQ(Trim(QString(u'\u00A0') + u'a'), QString(u'\u00A0') + u'a');  // only chars <= ' '
    // UpperCase and LowerCase change ASCII letters only; the Ansi pair also converts Cyrillic.
    EXPECT_EQ(UpperCase(QStringLiteral("abcя")), QStringLiteral("ABCя"));
    EXPECT_EQ(LowerCase(QStringLiteral("ABCЯ")), QStringLiteral("abcЯ"));
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("abcя")), QStringLiteral("ABCЯ"));
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("ABCЯ")), QStringLiteral("abcя"));
}

// CompareText and CompareStr promise only a sign. CompareStr goes by character code, so "a" (97)
// comes after "B" (66), and a string that is a prefix of another comes first.
TEST(SysUtilsStrings, Comparisons) {
    EXPECT_LT(CompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    EXPECT_EQ(CompareText(QStringLiteral("ABC"), QStringLiteral("abc")), 0);
    EXPECT_GT(CompareText(QStringLiteral("abcd"), QStringLiteral("ABC")), 0);
    EXPECT_NE(CompareText(QStringLiteral("я"), QStringLiteral("Я")), 0);  // ASCII only
    EXPECT_GT(CompareStr(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_EQ(CompareStr(QStringLiteral("a"), QStringLiteral("a")), 0);
    EXPECT_TRUE(SameText(QStringLiteral("Abc"), QStringLiteral("aBC")));
    EXPECT_FALSE(SameText(QStringLiteral("Привет"), QStringLiteral("ПРИВЕТ")));
    EXPECT_TRUE(AnsiSameText(QStringLiteral("Привет"), QStringLiteral("ПРИВЕТ")));
    // Locale order: 'ё' sorts beside 'е', before 'ж', unlike its code point.
    EXPECT_GT(CompareStr(QStringLiteral("ёж"), QStringLiteral("жук")), 0);
    EXPECT_LT(AnsiCompareStr(QStringLiteral("ёж"), QStringLiteral("жук")), 0);
    EXPECT_LT(AnsiCompareText(QStringLiteral("ЁЖ"), QStringLiteral("жук")), 0);
    EXPECT_GT(AnsiCompareText(QStringLiteral("яблоко"), QStringLiteral("Арбуз")), 0);
    EXPECT_EQ(AnsiCompareText(QStringLiteral("арбуз"), QStringLiteral("АРБУЗ")), 0);
    EXPECT_NE(AnsiCompareStr(QStringLiteral("арбуз"), QStringLiteral("АРБУЗ")), 0);
    EXPECT_EQ(AnsiCompareStr(QStringLiteral("арбуз"), QStringLiteral("арбуз")), 0);
    // The part looked for is the first argument and the text the second; a part longer than the
    // text never matches.
    EXPECT_TRUE(StartsText(QStringLiteral("AB"), QStringLiteral("abc")));
    EXPECT_TRUE(EndsText(QStringLiteral("BC"), QStringLiteral("abc")));
    EXPECT_FALSE(StartsText(QStringLiteral("abcd"), QStringLiteral("abc")));
}

// Names (Latin letters, digits, space, "_", "-", ".") are compared
// without the collator; the order must stay the collator's, case aside.
TEST(SysUtilsStrings, NamesCompareAsTheCollatorOrdersThem) {
    // The reference order is built here with a fixed Russian locale, so it does not depend on the
    // environment of the run.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // QCollator::compare may return any magnitude, so it is reduced to -1, 0 or 1. The result of
    // AnsiCompareText is compared as it is, so it must be exactly one of those three.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    const char* set = " _-.0123456789AZaz_mMQq9";
    std::vector<String> names = {"", "a", "A", "_", "-", ".", " ", "0", "9", "a_", "a-", "a.", "a b", "a0", "ab", "Rx",
                                 "Rx_power", "rx_Power", "Rref_type", "Rref", "Rref_", "num", "numb", "date1", "date_1",
                                 "sigma", "sigmacompare", "Z", "z9", "id_archive"};
    // Names of 0 to 5 characters are picked by a fixed formula, so a failure repeats on every run.
    // For k = 8 the length is 2 and the indexes are 56 % 24 = 8 and 69 % 24 = 21, which gives
    // "4Q". The 24 is the length of set and must change with it.
    for (int k = 0; k < 400; ++k) {
        String n;
        for (int i = 0, len = k % 6; i < len; ++i) n += QChar(set[(k * 7 + i * 13) % 24]);
        names.push_back(n);
    }
    // Each pair is checked in both orders, and each name against itself, which also covers
    // antisymmetry and equality. ASSERT stops at the first mismatch instead of printing thousands.
    for (const String& a : names)
        for (const String& b : names) ASSERT_EQ(AnsiCompareText(a, b), sign(collator.compare(a, b))) << '"' << a.toStdString() << "\" \"" << b.toStdString() << '"';
    // Any other character leaves the comparison to the collator.
    EXPECT_LT(AnsiCompareText(QStringLiteral("Rx_е"), QStringLiteral("Rx_ж")), 0);
    EXPECT_EQ(AnsiCompareText(QStringLiteral("Rx_Ё"), QStringLiteral("rx_ё")), 0);
    EXPECT_LT(AnsiCompareText(QStringLiteral("a,"), QStringLiteral("a0")), 0);
}

// By default every match is replaced and case matters. The fourth argument set to false stops
// after the first match; the fifth set to true ignores case.
TEST(SysUtilsStrings, ReplaceAndQuotes) {
    EXPECT_EQ(StringReplace(QStringLiteral("aXbXc"), QStringLiteral("X"), QStringLiteral("-")), QStringLiteral("a-b-c"));
    EXPECT_EQ(StringReplace(QStringLiteral("aXbXc"), QStringLiteral("X"), QStringLiteral("-"), false),
              QStringLiteral("a-bXc"));
    EXPECT_EQ(StringReplace(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-"), true, true),
              QStringLiteral("a-b-c"));
    EXPECT_EQ(StringReplace(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-")), QStringLiteral("aXb-c"));
    EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(AnsiQuotedStr(QStringLiteral("a\"b"), u'"'), QStringLiteral("\"a\"\"b\""));
    // Doubled quotes collapse to one, a missing closing quote is tolerated, and text after the
    // closing quote is dropped. Text that does not start with the quote comes back unchanged, and
    // so does a bare pair of quotes.
    struct TCase {
        const char* In;
        const char* Out;
    } cases[] = {{"'it''s'", "it's"}, {"abc", "abc"}, {"''", "''"}, {"'abc", "abc"}, {"'a'b", "a"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(AnsiDequotedStr(QString::fromUtf8(c.In), u'\''), QString::fromUtf8(c.Out)) << c.In;
}

TEST(SysUtilsFiles, NameHelpers) {
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/")), QStringLiteral("/a/"));
    // The folder keeps its trailing slash, so ExtractFilePath and ExtractFileName joined together
    // give the full name again.
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b/c.txt")), QStringLiteral("/a/b/"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("c.txt")), QString());
    EXPECT_EQ(ExtractFileName(QStringLiteral("/a/b/c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(ExtractFileName(QStringLiteral("c.txt")), QStringLiteral("c.txt"));
    // The extension includes its dot and starts at the last one in the file name. A dot in a
    // folder name does not count, so "/a.b/c" has none and ChangeFileExt appends there instead of
    // cutting the path.
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a/b/c.tar.gz")), QStringLiteral(".gz"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a/b.txt"), QStringLiteral(".ini")), QStringLiteral("/a/b.ini"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/c"), QStringLiteral(".ini")), QStringLiteral("/a.b/c.ini"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a/b.txt"), QString()), QStringLiteral("/a/b"));
}

TEST(SysUtilsFiles, ExistsAndDelete) {
    TTempFolder dir;
    const String file = dir.File(QStringLiteral("x.txt"));
    EXPECT_FALSE(FileExists(file));
    // Deleting a missing file reports false and does not throw.
    EXPECT_FALSE(DeleteFile(file));
    {
        // Opening for writing creates the file, and the end of the block closes it before the
        // checks and the deletion below.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.Path()));  // a folder is not a file
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(DeleteFile(dir.Path()));
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(FileExists(file));
}

// ProgramFolder has to read the variable at each call: a value cached by the first call would fail
// the later checks. The result ends in exactly one slash, whether or not the variable has one.
TEST(SysUtilsFiles, ProgramFolder) {
    // The variable belongs to the whole process, so later tests would see a changed value; it is
    // kept here and put back at the end. The checks between are EXPECT, not ASSERT, so a failed
    // one does not skip the restoring.
    const QByteArray saved = qgetenv("COMPARISON_HOME");
    qputenv("COMPARISON_HOME", "/tmp/some home");
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/tmp/some home/"));
    qputenv("COMPARISON_HOME", "/tmp/other/");
    EXPECT_EQ(ProgramFolder(), QStringLiteral("/tmp/other/"));
    // Without the variable the folder of the executable is used.
    qunsetenv("COMPARISON_HOME");
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath() + u'/');
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing, so isNull restores either state exactly.
    if (saved.isNull()) qunsetenv("COMPARISON_HOME");
    else qputenv("COMPARISON_HOME", saved);
}

}  // namespace
