// The result of a comparison: the mean relative difference Z of the kept
// readings, each reading's deviation, the rejection of the two readings that
// deviate most, Rx with the optional temperature correction, the uncertainty
// of the comparison and the texts that show them.
#include "app/UnitMain.h"

#include "app/UnitMeter.h"
#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

#include <cmath>

namespace {

// The digit search for a value below 1 stops here: a value that small has
// nothing left to show at any sensible count of decimals.
constexpr int MaxDecimalPlace = 30;

}  // namespace

// ------------------------------------------------------------------ arithmetic

double MeanOfKept(const std::vector<TReadingRow>& Rows) {
    double sum = 0;
    int count = 0;
    for (const TReadingRow& r : Rows) {
        if (r.miss) continue;
        sum += r.U20;
        ++count;
    }
    // No kept reading has no mean; 0 rather than a division by zero.
    return count > 0 ? sum / count : 0.0;
}

double ReadingDeviation(double U20, double Z) {
    const double scale = Z / 100 + 1;
    // Z = -100 % would mean a shorted Rx; such readings are refused before
    // they are stored, and a deviation against nothing is none.
    return scale != 0 ? (U20 - Z) / scale : 0.0;
}

double RejectOutliers(std::vector<TReadingRow>& Rows, int ReadingCount) {
    double z = MeanOfKept(Rows);
    for (TReadingRow& r : Rows) {
        r.Uizm = ReadingDeviation(r.U20, z);
        r.miss = false;
    }
    if (ReadingCount > 4) {
        // Twice: the kept row farthest from the first mean; of equal ones the
        // first. The deviations stay those of the first mean meanwhile.
        for (int pass = 0; pass < 2; ++pass) {
            int candidate = -1, kept = 0;
            for (std::size_t i = 0; i < Rows.size(); ++i) {
                if (Rows[i].miss) continue;
                ++kept;
                if (candidate < 0 || std::fabs(Rows[i].Uizm) > std::fabs(Rows[std::size_t(candidate)].Uizm))
                    candidate = int(i);
            }
            // Never reject the last kept reading: the mean needs one.
            if (candidate < 0 || kept < 2) break;
            Rows[std::size_t(candidate)].miss = true;
        }
    }
    z = MeanOfKept(Rows);
    for (TReadingRow& r : Rows)
        if (!r.miss) r.Uizm = ReadingDeviation(r.U20, z);
    return z;
}

int LeadingDigitPlace(double v) {
    // Nothing to count for a value that is not positive (or not a number);
    // the unbounded search below would never end there.
    if (!(v > 0) || !std::isfinite(v)) return 0;
    const TFormatSettings& fs = FormatSettings();
    const String t = FloatToStrF(v, ffFixed, 20, 10, fs);
    if (!t.isEmpty() && t.at(0) > u'0') {
        // Round to the leading digit first, so that 9.7 counts as 10.
        const int k = Pos(String(fs.DecimalSeparator), t) - 2;
        const double r = std::nearbyint(RoundTo(v, k));
        if (!(r > 0)) return 0;
        return -static_cast<int>(std::nearbyint(std::log10(r)));
    }
    int p = 1;
    while (p < MaxDecimalPlace && std::pow(10.0, p) * v < 1) ++p;
    return p;
}

double ComputeRx(double Rref, bool NoThermostat, const TThermalData& T, double Z) {
    double rx = Rref;
    if (NoThermostat) {
        const double dRef = T.TempRref - 20, dX = T.TempRx - 20;
        rx *= 1 + T.AlphaRref * dRef * 1e-6 + T.BetaRref * dRef * dRef * 1e-6;
        rx /= 1 + T.AlphaRx * dX * 1e-6 + T.BetaRx * dX * dX * 1e-6;
    }
    return rx * (1 + Z / 100);
}

double ComparisonUncertainty(double Ux, double Uref, int MeterRange) {
    // A range code the table does not have reads as the nearest one.
    const int m = MeterRange < 0 ? 0 : (MeterRange >= MeterRangeCount ? MeterRangeCount - 1 : MeterRange);
    if (!(Ux > 0) || !(Uref > 0)) return std::nan("");
    const double ex = MeterRelError(m, Ux), eRef = MeterRelError(m, Uref);
    if (Ux > Uref) return Ux / Uref - 1 <= 0.001 ? eRef : ex + eRef;
    return Uref / Ux - 1 <= 0.001 ? ex : ex + eRef;
}

int BoxStageOf(double Rx, int Range) {
    if (!IsValidRange(Range)) return 0;
    const TDig& d = Dig[Range];
    const double ohms = Rx * (d.pref == QStringLiteral("кОм") ? 1000.0 : 1.0);
    return static_cast<int>(std::nearbyint(ohms / d.decade * 10));
}

// ------------------------------------------------------------------ texts

String TFormMain::CutZero(const String& Text) {
    String s = Text;
    // Only decimals have trailing zeros to lose: "100" stays "100", whatever
    // the regional separator is.
    const QChar sep = FormatSettings().DecimalSeparator;
    if (!s.contains(sep)) return s;
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(sep)) s.chop(1);
    return s;
}

int TFormMain::ChosenRange() const {
    const int r = Combo_Res->ItemIndex();
    return IsValidRange(r) ? r : 0;
}

// ------------------------------------------------------------------ the readings table

std::vector<TReadingRow> TFormMain::ReadRows() {
    std::vector<TReadingRow> rows;
    TSqliteQuery* q = DataBase().ADOQuery();
    if (!q->Active()) q->Open();
    q->First();
    while (!q->Eof()) {
        TReadingRow r;
        r.U20 = q->FieldByName(QStringLiteral("U20"))->AsFloat();
        r.Uizm = q->FieldByName(QStringLiteral("Uizm"))->AsFloat();
        r.miss = q->FieldByName(QStringLiteral("miss"))->AsBoolean();
        rows.push_back(r);
        q->Next();
    }
    return rows;
}

void TFormMain::CalcMean() {
    ResultZ = MeanOfKept(ReadRows());
}

void TFormMain::CalcMiss() {
    TSqliteQuery* q = DataBase().ADOQuery();
    std::vector<TReadingRow> rows = ReadRows();
    ResultZ = RejectOutliers(rows, ComparisonState.ReadingCount);
    // The readings of a file that cannot be written keep the flags they were
    // stored with (the same rejection made them).
    if (!q->CanModify()) return;
    q->DisableControls();
    try {
        q->First();
        for (const TReadingRow& r : rows) {
            if (q->Eof()) break;
            q->Edit();
            q->FieldByName(QStringLiteral("Uizm"))->SetAsFloat(r.Uizm);
            q->FieldByName(QStringLiteral("miss"))->SetAsBoolean(r.miss);
            q->Post();
            q->Next();
        }
        q->Last();
    } catch (...) {
        q->EnableControls();
        throw;
    }
    q->EnableControls();
}

void TFormMain::CalcRx() {
    TThermalData t;
    t.TempRref = FE_TempRref->Value();
    t.AlphaRref = FE_AlphaRref->Value();
    t.BetaRref = FE_BetaRref->Value();
    t.TempRx = FE_TempRx->Value();
    t.AlphaRx = FE_AlphaRx->Value();
    t.BetaRx = FE_BetaRx->Value();
    double rref = FE_R20->Value();
    if (!RrefInWindow(rref)) {
        // A refused Rоп never enters the result: the one the result was
        // last worked out with in this range stands in; without one (a
        // refused Rоп the settings file kept, say) the stored Rx stands.
        if (!(FResultRref > 0)) return;
        rref = FResultRref;
    }
    FResultRref = rref;
    ResultRx = ComputeRx(rref, ComparisonState.NoThermostat, t, ResultZ);
}

bool TFormMain::RrefInWindow(double R) const {
    const double nom = Dig[ChosenRange()].nom;
    return 0.09 * nom <= R && R <= 1.01 * nom;
}

double TFormMain::ResultRref() const {
    const double typed = FE_R20->Value();
    if (RrefInWindow(typed)) return typed;
    if (FResultRref > 0) return FResultRref;
    const double scale = 1 + ResultZ / 100;
    return scale != 0 ? ResultRx / scale : 0.0;
}

void TFormMain::print_Rx() {
    // Only a run of the ohmmeter shows its result there; the mode alone
    // (the window open and waiting) leaves the main window's result its own.
    const bool ohmmeter = ComparisonState.OhmmeterMode && Phase != 0;
    if (!ohmmeter) L_Sigma->SetCaption(CutZero(FloatToStrF(ResultZ, ffFixed, 12, 7)) + u'%');
    CalcRx();
    const double rx = ResultRx;
    const int count = ComparisonState.ReadingCount > 0 ? ComparisonState.ReadingCount : 1;
    const int p = LeadingDigitPlace(rx);
    const int q = LeadingDigitPlace(CompError / std::sqrt(double(count)));
    const int range = ChosenRange();
    const TDig& dig = Dig[range];
    if (ohmmeter) {
        // Only the ohmmeter window shows the result: Rx, or its deviation
        // from the window's nominal in per cent.
        if (FormOhmmeter) FormOhmmeter->ShowValue(OhmmeterText(rx, p + q + 2, dig.pref));
        return;
    }
    L_Rx->SetCaption(CutZero(FloatToStrF(rx, ffFixed, 20, p + q + 3)) + dig.pref);

    L_SigmaCompare->SetCaption(UncertaintyText(ResultMeterRange >= 0 ? ResultMeterRange : Sources.MeterRange));
}

String TFormMain::UncertaintyText(int MeterRange) const {
    const int range = ChosenRange();
    const TDig& dig = Dig[range];
    const double rx = ResultRx;
    const int count = ComparisonState.ReadingCount > 0 ? ComparisonState.ReadingCount : 1;
    // The voltages over the two measures.
    const double rref = ResultRref();
    const int row = CompRowIndex(range, Combo_Current->ItemIndex());
    double ux = 0, uref = 0;
    if (row >= 0 && Comp[row].mode == 1) {
        const double i = Comp[row].Curr_Float / (rref + rx);
        ux = rx * i;
        uref = rref * i;
    } else {
        const double f = dig.pref == QStringLiteral("кОм") ? 1000.0 : 1.0;
        ux = rx * CurrentA * f;
        uref = rref * CurrentA * f;
    }
    const double delta = ComparisonUncertainty(ux, uref, MeterRange);
    // Without two positive voltages there is nothing to state.
    return std::isfinite(delta) ? CutZero(FloatToStrF(delta / std::sqrt(double(count)), ffFixed, 4, 6)) + u'%'
                                : QStringLiteral("???????");
}
