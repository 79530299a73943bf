/*
 * Pins the fixed tables a resistance comparison is set up from, and the lookups over them, against
 * literal copies held here. The range names, Dig and Comp are one structure: Dig holds one row per
 * range, its first field points at the range's block of rows in Comp, and CompRowCount and
 * CompRowIndex walk that block. The grouping test ties these together by a running total, so a row
 * added to Comp shifts first for the ranges after it. The meter part checks the accuracy
 * coefficients, the relative error computed from them, and the refusal of a range code outside the
 * table.
 */
#include "platform/core/SysUtils.h"
#include "ranges/Ranges.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(Ranges, NamesInListOrder) {
    // Compared to the letter, spacing included: "Ом" follows a space, "кОм" and "МОм" do not. More
    // names than RangeCount would not compile; fewer would leave null pointers at the end.
    const char16_t* expected[RangeCount] = {
        u"<0,001 Ом",      u"0,001 Ом - 0,01 Ом", u"0,01 Ом - 0,1 Ом", u"0,1 Ом - 1 Ом",
        u"1 Ом - 10 Ом",   u"10 Ом - 100 Ом",     u"100 Ом - 1кОм",    u"1кОм - 10кОм",
        u"10кОм - 100кОм", u"100кОм - 1МОм",      u"1МОм - 10МОм",
    };
    for (int r = 0; r < RangeCount; ++r) EXPECT_EQ(RangeNames[r], QString::fromUtf16(expected[r])) << r;
}

TEST(Ranges, DigRows) {
    // In these rows decimal falls by one as nom grows tenfold: 0.001 goes with 10 decimals, 1 with
    // 7, 100 with 5. From range 6 on nom is in кОм while resist stays in ohms, so 1 goes with
    // 1000. In the last two ranges resist stays at 10000 and only decade goes on, to 1000000 and
    // 10000000.
    struct Row { int decimal; double nom; int first; double resist; const char16_t* pref; double decade; };
    const Row expected[RangeCount] = {
        {10, 0.001, 0, 0.001, u"Ом", 0.001},   {9, 0.01, 5, 0.01, u"Ом", 0.01},
        {8, 0.1, 13, 0.1, u"Ом", 0.1},         {7, 1, 19, 1, u"Ом", 1},
        {6, 10, 26, 10, u"Ом", 10},            {5, 100, 31, 100, u"Ом", 100},
        {7, 1, 35, 1000, u"кОм", 1000},        {6, 10, 37, 10000, u"кОм", 10000},
        {5, 100, 39, 100000, u"кОм", 100000},  {6, 10, 41, 10000, u"кОм", 1000000},
        {6, 10, 42, 10000, u"кОм", 10000000},
    };
    for (int r = 0; r < RangeCount; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Dig[r].decimal, expected[r].decimal);
        // Exact comparison of doubles: the table has to hold the same value as the literal, not
        // one computed to within rounding.
        EXPECT_EQ(Dig[r].nom, expected[r].nom);
        EXPECT_EQ(Dig[r].first, expected[r].first);
        EXPECT_EQ(Dig[r].resist, expected[r].resist);
        EXPECT_EQ(Dig[r].pref, QString::fromUtf16(expected[r].pref));
        EXPECT_EQ(Dig[r].decade, expected[r].decade);
    }
}

// Every row, field by field, the odd values included.
TEST(Ranges, CompRows) {
    // mode is 0 for a current and 1 for a voltage, whose value then stands in curr and currF. For
    // currents band picks the decade and mul the step in it: 10, 7, 5 and 3 A are band 4 with mul
    // 5, 4, 3 and 2, and 1 A starts band 3 at mul 5 again. Voltages share band 5: 20 V has mul 5,
    // 10 V has mul 3.
    struct Row { int row, res; const char16_t* curr; double currF; const char16_t* pow; double powF; int mode, band, mul; };
    const Row rows[] = {
        {0, 0, u"10 А", 10, u"100мВт", 0.1, 0, 4, 5},
        {1, 0, u"7 А", 7, u"50мВт", 0.05, 0, 4, 4},
        {2, 0, u"5 А", 5, u"25мВт", 0.025, 0, 4, 3},
        {3, 0, u"3 А", 3, u"9мВт", 0.009, 0, 4, 2},
        {4, 0, u"1 А", 1, u"1мВт", 0.001, 0, 3, 5},
        {5, 1, u"10 А", 10, u"1 Вт", 1, 0, 4, 5},
        {6, 1, u"7 А", 7, u"500мВт", 0.5, 0, 4, 4},
        {7, 1, u"5 А", 5, u"250мВт", 0.25, 0, 4, 3},
        {8, 1, u"3 А", 3, u"90мВт", 0.09, 0, 4, 2},
        {9, 1, u"1 А", 1, u"10мВт", 0.01, 0, 3, 5},
        {10, 1, u"0.7 А", 0.7, u"5мВт", 0.005, 0, 3, 4},
        {11, 1, u"0.5 А", 0.5, u"2.5мВт", 0.0025, 0, 3, 3},
        {12, 1, u"0.3 А", 0.3, u"0.9мВт", 0.0009, 0, 3, 2},
        {13, 2, u"3 А", 3, u"900мВт", 0.9, 0, 4, 2},
        {14, 2, u"1 А", 1, u"100мВт", 0.1, 0, 3, 5},
        {15, 2, u"0.7 А", 0.7, u"50мВт", 0.05, 0, 3, 4},
        {16, 2, u"0.5 А", 0.5, u"25мВт", 0.025, 0, 3, 3},
        {17, 2, u"0.3 А", 0.3, u"9мВт", 0.009, 0, 3, 2},
        {18, 2, u"100мА", 0.1, u"1мВт", 0.001, 0, 2, 5},
        {19, 3, u"1 А", 1, u"1 Вт", 1, 0, 3, 5},
        {20, 3, u"0.7 А", 0.7, u"500мВт", 0.5, 0, 3, 4},
        {21, 3, u"0.5 А", 0.5, u"250мВт", 0.25, 0, 3, 3},
        {22, 3, u"0.3 А", 0.3, u"90мВт", 0.09, 0, 3, 2},
        {23, 3, u"100мА", 0.1, u"10мВт", 0.01, 0, 2, 5},
        {24, 3, u"70мА", 0.07, u"5мВт", 0.005, 0, 2, 4},
        {25, 3, u"10мА", 0.01, u"0.1мВт", 0.0001, 0, 1, 5},
        {26, 4, u"100мА", 0.1, u"100мВт", 0.1, 0, 2, 5},
        {27, 4, u"70мА", 0.07, u"50мВт", 0.05, 0, 2, 4},
        {28, 4, u"50мА", 0.05, u"25мВт", 0.025, 0, 2, 3},
        {29, 4, u"30мА", 0.03, u"9мВт", 0.09, 0, 2, 2},  // 0.09 W although the text reads 9 mW
        {30, 4, u"10мА", 0.01, u"1мВт", 0.001, 0, 1, 5},
        {31, 5, u"10мА", 0.01, u"10мВт", 0.01, 0, 1, 5},
        {32, 5, u"7мА", 0.007, u"5мВт", 0.005, 0, 1, 4},
        {33, 5, u"5мА", 0.005, u"3мВт", 0.003, 0, 1, 3},
        {34, 5, u"1мА", 0.001, u"0.1мВт", 0.0001, 0, 0, 5},
        {35, 6, u"1мА", 0.001, u"1мВт", 0.001, 0, 0, 5},
        {36, 6, u"10 В", 10, u"25мВт", 0.025, 1, 5, 3},
        {37, 7, u"20 В", 20, u"10мВт", 0.01, 1, 5, 5},
        {38, 7, u"10 В", 10, u"3мВт", 0.003, 1, 5, 3},
        {39, 8, u"20 В", 20, u"1мВт", 0.001, 1, 5, 5},
        {40, 8, u"10 В", 10, u"0.25мВт", 0.00025, 1, 5, 3},
        {41, 9, u"10 В", 10, u"0.1мВт", 0.0001, 1, 5, 3},
        {42, 10, u"10 В", 10, u"0.01мВт", 0.00001, 1, 5, 3},
    };
    // Fatal, because the loop runs to CompCount and would read past the end of rows if the table
    // had grown.
    ASSERT_EQ(std::size(rows), std::size_t(CompCount));
    for (int i = 0; i < CompCount; ++i) {
        const Row& e = rows[i];
        // The written row number must equal the position, as it is what indexes Comp below; a
        // skipped or repeated number stops the test here.
        ASSERT_EQ(e.row, i);
        SCOPED_TRACE(e.row);
        const TComp& c = Comp[e.row];
        EXPECT_EQ(c.res, e.res);
        EXPECT_EQ(c.Curr_Str, QString::fromUtf16(e.curr));
        EXPECT_EQ(c.Curr_Float, e.currF);
        EXPECT_EQ(c.Pow_Str, QString::fromUtf16(e.pow));
        EXPECT_EQ(c.Pow_Float, e.powF);
        EXPECT_EQ(c.mode, e.mode);
        EXPECT_EQ(c.band, e.band);
        EXPECT_EQ(c.mul, e.mul);
    }
}

TEST(Ranges, CompRowsAreGroupedByRangeFromFirst) {
    // Rows per range. Their running sum gives first: 5 for range 1, 5 + 8 = 13 for range 2, 19 for
    // range 3.
    const int counts[RangeCount] = {5, 8, 6, 7, 5, 4, 2, 2, 2, 1, 1};
    int total = 0;
    for (int r = 0; r < RangeCount; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Dig[r].first, total);  // contiguous, in range order
        EXPECT_EQ(CompRowCount(r), counts[r]);
        for (int k = 0; k < counts[r]; ++k) {
            EXPECT_EQ(Comp[total + k].res, r);
            EXPECT_EQ(CompRowIndex(r, k), total + k);
        }
        // One past the last item must give -1, not run on into the next range: item 5 of range 0
        // is no row, although Comp[5] exists and belongs to range 1.
        EXPECT_EQ(CompRowIndex(r, counts[r]), -1);
        total += counts[r];
    }
    // No row of Comp is left outside the ranges' blocks.
    EXPECT_EQ(total, CompCount);
    EXPECT_EQ(CompCount, 43);
}

TEST(Ranges, VoltageRowsAreOnTheUpperRangesOnly) {
    for (int row = 0; row < CompCount; ++row) {
        // Mode, unit text and position have to agree. Row 35 is the last current and row 36 the
        // first voltage, both in range 6, so the change falls inside a range, not between two.
        const bool voltage = Comp[row].mode == 1;
        EXPECT_EQ(voltage, Comp[row].Curr_Str.endsWith(u" В")) << row;
        EXPECT_EQ(voltage, row >= 36) << row;
        EXPECT_LE(Comp[row].mul, 15) << row;
        EXPECT_LE(Comp[row].band, 15) << row;
    }
}

TEST(Ranges, LookupsOutsideTheTablesFindNothing) {
    // Both neighbours of the valid codes 0 to RangeCount - 1, and one far above. The count is 0
    // and the index -1, so a caller must test for -1 before indexing Comp.
    for (int r : {-1, RangeCount, 255}) {
        EXPECT_EQ(CompRowCount(r), 0) << r;
        EXPECT_EQ(CompRowIndex(r, 0), -1) << r;
    }
    // A valid range does not excuse a negative item.
    EXPECT_EQ(CompRowIndex(0, -1), -1);
    // Range 6 offers a current and a voltage; item 1 is the voltage row.
    EXPECT_EQ(Comp[CompRowIndex(6, 1)].Curr_Str, QStringLiteral("10 В"));
    EXPECT_EQ(Comp[CompRowIndex(6, 1)].Pow_Str, QStringLiteral("25мВт"));
}

TEST(Ranges, MeterAccuracy) {
    // a and b are relative parts, c is the input's full scale in volts: 0.1 for "100mV".
    struct Row { const char* shown; double a, b, c; };
    const Row rows[MeterRangeCount] = {{"100mV", 0.0002, 0.00004, 0.1}, {"1V", 0.0001, 0.00001, 1}, {"10V", 0.0001, 0.00001, 10}};
    for (int m = 0; m < MeterRangeCount; ++m) {
        EXPECT_EQ(MeterAccuracy[m].shown, QString::fromLatin1(rows[m].shown)) << m;
        EXPECT_EQ(MeterAccuracy[m].a, rows[m].a) << m;
        EXPECT_EQ(MeterAccuracy[m].b, rows[m].b) << m;
        EXPECT_EQ(MeterAccuracy[m].c, rows[m].c) << m;
    }
    // a + b*c/U: 0.05 V on the 100 mV input gives 0.0002 + 0.000004/0.05.
    EXPECT_DOUBLE_EQ(MeterRelError(0, 0.05), 0.0002 + 0.00008);
    // At full scale c/U is 1, so b is added whole. Below it the second part grows: half of full
    // scale, as above, doubles it from 0.00004 to 0.00008.
    EXPECT_DOUBLE_EQ(MeterRelError(2, 10), 0.0001 + 0.00001);
    // The codes run from 0 to 2, so 3 and -1 are the nearest ones refused; they throw instead of
    // returning a marker as the row lookups do.
    EXPECT_THROW(MeterRelError(3, 1), ERangeError);
    EXPECT_THROW(MeterRelError(-1, 1), ERangeError);
}

// A code outside the table is told in the users' language, as every other
// refused value is.
TEST(Ranges, MeterRangeOutsideTheTableIsToldInRussian) {
    const struct {
        int Code;
        const char16_t* Text;
    } cases[] = {{3, u"Код предела вольтметра 3 вне пределов от 0 до 2."},
                 {-1, u"Код предела вольтметра -1 вне пределов от 0 до 2."}};
    for (const auto& c : cases) {
        // Caught by hand because the message itself is compared, which EXPECT_THROW does not give
        // access to.
        try {
            MeterRelError(c.Code, 1);
            // Reached only when nothing was thrown; without it an accepted code would pass
            // unnoticed.
            ADD_FAILURE() << c.Code;
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message().toStdString(), String::fromUtf16(c.Text).toStdString()) << c.Code;
        }
    }
}

}  // namespace
