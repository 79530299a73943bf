/*
 * Holds the constant tables that drive everything depending on the measuring range, and the small
 * lookups over them. A range index selects a row of Dig, whose `first` points at that range's
 * block of consecutive rows in Comp. CompRowCount measures that block by walking it, and
 * CompRowIndex relies on the count to turn a list position into a Comp row. The meter accuracy
 * table stands apart, with its own index, and is read here by MeterRelError. Nothing is modified
 * at run time, so the lookups can be called in any order.
 */
#include "ranges/Ranges.h"

#include "platform/core/SysUtils.h"

// Position is the range index, shared with Dig and with the `res` column of Comp. Inserting or
// moving a range therefore means changing all three together, along with the `first` values behind
// it. A list shorter than RangeCount still compiles and leaves empty names at the end.
const String RangeNames[RangeCount] = {
    QStringLiteral("<0,001 Ом"),
    QStringLiteral("0,001 Ом - 0,01 Ом"),
    QStringLiteral("0,01 Ом - 0,1 Ом"),
    QStringLiteral("0,1 Ом - 1 Ом"),
    QStringLiteral("1 Ом - 10 Ом"),
    QStringLiteral("10 Ом - 100 Ом"),
    QStringLiteral("100 Ом - 1кОм"),
    QStringLiteral("1кОм - 10кОм"),
    QStringLiteral("10кОм - 100кОм"),
    QStringLiteral("100кОм - 1МОм"),
    QStringLiteral("1МОм - 10МОм"),
};

// Ranges 9 and 10 compare a 1 MΩ / 10 MΩ measure against a 10 kΩ reference,
// hence their `resist` differs from their `decade`.
const TDig Dig[RangeCount] = {
    {10, 0.001, 0, 0.001, QStringLiteral("Ом"), 0.001},
    {9, 0.01, 5, 0.01, QStringLiteral("Ом"), 0.01},
    {8, 0.1, 13, 0.1, QStringLiteral("Ом"), 0.1},
    {7, 1, 19, 1, QStringLiteral("Ом"), 1},
    {6, 10, 26, 10, QStringLiteral("Ом"), 10},
    {5, 100, 31, 100, QStringLiteral("Ом"), 100},
    {7, 1, 35, 1000, QStringLiteral("кОм"), 1000},
    {6, 10, 37, 10000, QStringLiteral("кОм"), 10000},
    {5, 100, 39, 100000, QStringLiteral("кОм"), 100000},
    {6, 10, 41, 10000, QStringLiteral("кОм"), 1000000},
    {6, 10, 42, 10000, QStringLiteral("кОм"), 10000000},
};

// The texts keep their decimal point and spacing as shown to the operator.
// Row 29 carries 0.09 W although its text reads "9мВт": the expected-voltage
// computation depends on that value (it selects the meter's 10 V input).
const TComp Comp[CompCount] = {
    {0, QStringLiteral("10 А"), 10, QStringLiteral("100мВт"), 0.1, 0, 4, 5},
    {0, QStringLiteral("7 А"), 7, QStringLiteral("50мВт"), 0.05, 0, 4, 4},
    {0, QStringLiteral("5 А"), 5, QStringLiteral("25мВт"), 0.025, 0, 4, 3},
    {0, QStringLiteral("3 А"), 3, QStringLiteral("9мВт"), 0.009, 0, 4, 2},
    {0, QStringLiteral("1 А"), 1, QStringLiteral("1мВт"), 0.001, 0, 3, 5},
    {1, QStringLiteral("10 А"), 10, QStringLiteral("1 Вт"), 1, 0, 4, 5},
    {1, QStringLiteral("7 А"), 7, QStringLiteral("500мВт"), 0.5, 0, 4, 4},
    {1, QStringLiteral("5 А"), 5, QStringLiteral("250мВт"), 0.25, 0, 4, 3},
    {1, QStringLiteral("3 А"), 3, QStringLiteral("90мВт"), 0.09, 0, 4, 2},
    {1, QStringLiteral("1 А"), 1, QStringLiteral("10мВт"), 0.01, 0, 3, 5},
    {1, QStringLiteral("0.7 А"), 0.7, QStringLiteral("5мВт"), 0.005, 0, 3, 4},
    {1, QStringLiteral("0.5 А"), 0.5, QStringLiteral("2.5мВт"), 0.0025, 0, 3, 3},
    {1, QStringLiteral("0.3 А"), 0.3, QStringLiteral("0.9мВт"), 0.0009, 0, 3, 2},
    {2, QStringLiteral("3 А"), 3, QStringLiteral("900мВт"), 0.9, 0, 4, 2},
    {2, QStringLiteral("1 А"), 1, QStringLiteral("100мВт"), 0.1, 0, 3, 5},
    {2, QStringLiteral("0.7 А"), 0.7, QStringLiteral("50мВт"), 0.05, 0, 3, 4},
    {2, QStringLiteral("0.5 А"), 0.5, QStringLiteral("25мВт"), 0.025, 0, 3, 3},
    {2, QStringLiteral("0.3 А"), 0.3, QStringLiteral("9мВт"), 0.009, 0, 3, 2},
    {2, QStringLiteral("100мА"), 0.1, QStringLiteral("1мВт"), 0.001, 0, 2, 5},
    {3, QStringLiteral("1 А"), 1, QStringLiteral("1 Вт"), 1, 0, 3, 5},
    {3, QStringLiteral("0.7 А"), 0.7, QStringLiteral("500мВт"), 0.5, 0, 3, 4},
    {3, QStringLiteral("0.5 А"), 0.5, QStringLiteral("250мВт"), 0.25, 0, 3, 3},
    {3, QStringLiteral("0.3 А"), 0.3, QStringLiteral("90мВт"), 0.09, 0, 3, 2},
    {3, QStringLiteral("100мА"), 0.1, QStringLiteral("10мВт"), 0.01, 0, 2, 5},
    {3, QStringLiteral("70мА"), 0.07, QStringLiteral("5мВт"), 0.005, 0, 2, 4},
    {3, QStringLiteral("10мА"), 0.01, QStringLiteral("0.1мВт"), 0.0001, 0, 1, 5},
    {4, QStringLiteral("100мА"), 0.1, QStringLiteral("100мВт"), 0.1, 0, 2, 5},
    {4, QStringLiteral("70мА"), 0.07, QStringLiteral("50мВт"), 0.05, 0, 2, 4},
    {4, QStringLiteral("50мА"), 0.05, QStringLiteral("25мВт"), 0.025, 0, 2, 3},
    {4, QStringLiteral("30мА"), 0.03, QStringLiteral("9мВт"), 0.09, 0, 2, 2},
    {4, QStringLiteral("10мА"), 0.01, QStringLiteral("1мВт"), 0.001, 0, 1, 5},
    {5, QStringLiteral("10мА"), 0.01, QStringLiteral("10мВт"), 0.01, 0, 1, 5},
    {5, QStringLiteral("7мА"), 0.007, QStringLiteral("5мВт"), 0.005, 0, 1, 4},
    {5, QStringLiteral("5мА"), 0.005, QStringLiteral("3мВт"), 0.003, 0, 1, 3},
    {5, QStringLiteral("1мА"), 0.001, QStringLiteral("0.1мВт"), 0.0001, 0, 0, 5},
    {6, QStringLiteral("1мА"), 0.001, QStringLiteral("1мВт"), 0.001, 0, 0, 5},
    {6, QStringLiteral("10 В"), 10, QStringLiteral("25мВт"), 0.025, 1, 5, 3},
    {7, QStringLiteral("20 В"), 20, QStringLiteral("10мВт"), 0.01, 1, 5, 5},
    {7, QStringLiteral("10 В"), 10, QStringLiteral("3мВт"), 0.003, 1, 5, 3},
    {8, QStringLiteral("20 В"), 20, QStringLiteral("1мВт"), 0.001, 1, 5, 5},
    {8, QStringLiteral("10 В"), 10, QStringLiteral("0.25мВт"), 0.00025, 1, 5, 3},
    {9, QStringLiteral("10 В"), 10, QStringLiteral("0.1мВт"), 0.0001, 1, 5, 3},
    {10, QStringLiteral("10 В"), 10, QStringLiteral("0.01мВт"), 0.00001, 1, 5, 3},
};

// Row order is the meter range code that MeterRelError takes. The last column is the full scale in
// volts, so the 100mV row carries 0.1.
const TMeterAccuracy MeterAccuracy[MeterRangeCount] = {
    {QStringLiteral("100mV"), 0.0002, 0.00004, 0.1},
    {QStringLiteral("1V"), 0.0001, 0.00001, 1},
    {QStringLiteral("10V"), 0.0001, 0.00001, 10},
};

// The count is not stored but found by walking, which works only while the rows of a range stay
// adjacent in Comp and `first` names the earliest one. For range 0 the walk covers rows 0 to 4 and
// stops at row 5, whose `res` is 1, giving 5.
int CompRowCount(int range) {
    if (!IsValidRange(range)) return 0;
    int n = 0;
    // The last range's rows end with the table, so the walk is bounded by it.
    for (int row = Dig[range].first; row < CompCount && Comp[row].res == range; ++row) ++n;
    // For range 10 the walk starts at row 42 and ends at CompCount, so the result is 1.
    return n;
}

// Item 3 of range 2 gives 13 + 3 = 16, the 0.5 А row; item 6 gives -1, since that range has six
// rows.
int CompRowIndex(int range, int item) {
    // An invalid range has a count of 0, so any item is turned away here before Dig is indexed.
    // Without the upper check, an item past the end would land in the next range's rows.
    if (item < 0 || item >= CompRowCount(range)) return -1;
    return Dig[range].first + item;
}

// Unlike the row lookups, which answer 0 or -1, a bad index here raises ERangeError. The voltage
// must be positive: it is the divisor, and only then do the two error terms add up.
double MeterRelError(int meterRange, double u) {
    if (meterRange < 0 || meterRange >= MeterRangeCount)
        throw ERangeError(QStringLiteral("Код предела вольтметра %1 вне пределов от 0 до %2.")
                              .arg(meterRange)
                              .arg(MeterRangeCount - 1));
    const TMeterAccuracy& m = MeterAccuracy[meterRange];
    // The full-scale term is constant, so the relative error grows as the reading falls. On range
    // 1, 1 V gives 0.00011, while 0.1 V gives (0.00001 + 0.00001) / 0.1 = 0.0002.
    return (u * m.a + m.c * m.b) / u;
}
