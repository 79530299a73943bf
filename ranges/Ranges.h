#pragma once
// The constant tables of everything that depends on the measuring range:
// the range table (one row per range), the current/power table (the
// calibrator settings offered for each range) and the meter accuracy table
// (error coefficients per meter input range). Built in, never written.

#include "platform/core/Types.h"

// One row per range; the range index is the item index of the range list.
struct TDig {
    Byte decimal;   // default decimals of the reference-value edit
    double nom;     // default reference value, in the range's display unit
    Byte first;     // index of the range's first current/power row
    double resist;  // nominal of the reference measure, ohms
    String pref;    // display unit of the range: "Ом" or "кОм"
    double decade;  // the range's decade (its upper bound), ohms
};

// One calibrator setting offered for a range.
struct TComp {
    Byte res;           // range index the row belongs to
    String Curr_Str;    // item text of the current list
    double Curr_Float;  // amperes, or volts on a voltage row
    String Pow_Str;     // item text of the power list
    double Pow_Float;   // watts dissipated in the measure
    Byte mode;          // 0 current source, 1 voltage source across Rx and Rоп
    Byte band;          // calibrator output range code (high nibble of command 16)
    Byte mul;           // level code within the band (low nibble)
};

// Error coefficients of one meter input range: e(U) = (U*a + c*b)/U, in %.
struct TMeterAccuracy {
    String shown;  // how the input range is named
    double a;      // term proportional to the reading
    double b;      // term proportional to the full scale ...
    double c;      // ... which is c volts
};

constexpr int RangeCount = 11;
constexpr int CompCount = 43;
constexpr int MeterRangeCount = 3;

extern const String RangeNames[RangeCount];
extern const TDig Dig[RangeCount];
extern const TComp Comp[CompCount];
extern const TMeterAccuracy MeterAccuracy[MeterRangeCount];

inline bool IsValidRange(int range) { return range >= 0 && range < RangeCount; }

// Number of current/power rows of a range: the rows from its `first` on as
// long as they belong to it; 0 for an index outside the table.
int CompRowCount(int range);

// Index into Comp of item `item` of the current/power lists of a range,
// or -1 when the range or the item does not exist.
int CompRowIndex(int range, int item);

// Relative error in % of a voltage u (volts) measured on meter range m.
double MeterRelError(int meterRange, double u);
