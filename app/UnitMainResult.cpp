// The result of a comparison: the mean relative difference Z of the kept
// readings, each reading's deviation, the rejection of the two readings that
// deviate most, Rx with the optional temperature correction, the uncertainty
// of the comparison and the texts that show them.
#include "app/UnitMain.h"

#include "app/UnitMeter.h"
#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Dialogs.h"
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
    // The rejection starts from all the readings: flags left from an
    // earlier rejection would move the first mean and so pick others.
    for (TReadingRow& r : Rows) r.miss = false;
    double z = MeanOfKept(Rows);
    for (TReadingRow& r : Rows) r.Uizm = ReadingDeviation(r.U20, z);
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

TRowError RowErrorOf(int Range, int Item) {
    if (!IsValidRange(Range)) Range = 0;
    if (Item < 0 || Item >= CompRowCount(Range)) Item = 0;
    const TComp& row = Comp[CompRowIndex(Range, Item)];
    TRowError e;
    if (row.mode == 0) {
        e.ExpectedU = row.Pow_Float / row.Curr_Float;
        e.ErrorU = e.ExpectedU;
    } else if (Range == 9) {
        // The meter reads the two voltages themselves here, and the error
        // is that of the voltage over the small reference.
        e.ExpectedU = row.Curr_Float / 1.01;
        e.ErrorU = 0.1;
    } else if (Range == 10) {
        e.ExpectedU = row.Curr_Float / 1.001;
        e.ErrorU = 0.01;
    } else {
        e.ExpectedU = row.Curr_Float / 2;
        e.ErrorU = e.ExpectedU;
    }
    e.MeterRange = e.ExpectedU > 1.02 ? 2 : (e.ExpectedU > 0.102 ? 1 : 0);
    e.CompError = MeterRelError(e.MeterRange, e.ErrorU);
    return e;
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

// ------------------------------------------------------------------ texts of a result

String ResultZText(double Z) {
    return TFormMain::CutZero(FloatToStrF(Z, ffFixed, 12, 7)) + u'%';
}

namespace {

int CountOf(const TRunResult& R) {
    return R.ReadingCount > 0 ? R.ReadingCount : 1;
}

int RowOf(const TRunResult& R) {
    const int range = IsValidRange(R.Range) ? R.Range : 0;
    return CompRowIndex(range, R.Current >= 0 && R.Current < CompRowCount(range) ? R.Current : 0);
}

}  // namespace

String ResultRxText(const TRunResult& R) {
    // As many decimals as the uncertainty of the readings lets mean
    // something.
    const int p = LeadingDigitPlace(R.Rx);
    const int q = LeadingDigitPlace(RowErrorOf(R.Range, R.Current).CompError / std::sqrt(double(CountOf(R))));
    const int range = IsValidRange(R.Range) ? R.Range : 0;
    return TFormMain::CutZero(FloatToStrF(R.Rx, ffFixed, 20, p + q + 3)) + Dig[range].pref;
}

String ResultUncertaintyText(const TRunResult& R) {
    const int range = IsValidRange(R.Range) ? R.Range : 0;
    const TComp& row = Comp[RowOf(R)];
    // The voltages over the two measures.
    double ux = 0, uref = 0;
    if (row.mode == 1) {
        const double i = row.Curr_Float / (R.Rref + R.Rx);
        ux = R.Rx * i;
        uref = R.Rref * i;
    } else {
        const double f = Dig[range].pref == QStringLiteral("кОм") ? 1000.0 : 1.0;
        ux = R.Rx * row.Curr_Float * f;
        uref = R.Rref * row.Curr_Float * f;
    }
    const double delta = ComparisonUncertainty(ux, uref, R.MeterRange);
    // Without two positive voltages there is nothing to state.
    return std::isfinite(delta)
               ? TFormMain::CutZero(FloatToStrF(delta / std::sqrt(double(CountOf(R))), ffFixed, 4, 6)) + u'%'
               : QStringLiteral("???????");
}

void UpdateResultTexts(TRunResult& R) {
    R.ZText = ResultZText(R.Z);
    R.RxText = ResultRxText(R);
    R.UncertaintyText = ResultUncertaintyText(R);
}

int MeterRangeStating(TRunResult R, const String& Stored, int Own) {
    if (Stored.isEmpty()) return -1;
    R.MeterRange = Own;
    if (ResultUncertaintyText(R) == Stored) return Own;
    for (int m = 0; m < MeterRangeCount; ++m) {
        if (m == Own) continue;
        R.MeterRange = m;
        if (ResultUncertaintyText(R) == Stored) return m;
    }
    return -1;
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
    t.TempRref = AcceptedValue(FE_TempRref);
    t.AlphaRref = AcceptedValue(FE_AlphaRref);
    t.BetaRref = AcceptedValue(FE_BetaRref);
    t.TempRx = AcceptedValue(FE_TempRx);
    t.AlphaRx = AcceptedValue(FE_AlphaRx);
    t.BetaRx = AcceptedValue(FE_BetaRx);
    // A refused Rоп never enters the result (a run starts only with one
    // its window takes, and holds it).
    const double rref = FE_R20->Value();
    if (!RrefInWindow(rref)) return;
    ResultRx = ComputeRx(rref, ComparisonState.NoThermostat, t, ResultZ);
}

bool TFormMain::RrefInWindow(double R) const {
    const double nom = Dig[ChosenRange()].nom;
    return 0.09 * nom <= R && R <= 1.01 * nom;
}

TRunResult TFormMain::LiveResult() const {
    TRunResult r;
    r.Range = ChosenRange();
    const int item = Combo_Current->ItemIndex();
    r.Current = item >= 0 && item < CompRowCount(r.Range) ? item : 0;
    const double typed = FE_R20->Value();
    if (RrefInWindow(typed)) {
        r.Rref = typed;
    } else {
        // No Rоп of the range to name: the one the result itself implies.
        const double scale = 1 + ResultZ / 100;
        r.Rref = scale != 0 ? ResultRx / scale : 0.0;
    }
    r.NumMeas = static_cast<int>(IE_NumMeas->Value());
    r.ReadingCount = ComparisonState.ReadingCount;
    r.Interval = static_cast<int>(IE_Interval->Value());
    r.SingleZero = CB_SetZero->Checked();
    r.NoThermostat = ComparisonState.NoThermostat;
    r.MeterRange = Sources.MeterRange;
    r.Thermal.TempRref = AcceptedValue(FE_TempRref);
    r.Thermal.AlphaRref = AcceptedValue(FE_AlphaRref);
    r.Thermal.BetaRref = AcceptedValue(FE_BetaRref);
    r.Thermal.TempRx = AcceptedValue(FE_TempRx);
    r.Thermal.AlphaRx = AcceptedValue(FE_AlphaRx);
    r.Thermal.BetaRx = AcceptedValue(FE_BetaRx);
    r.Z = ResultZ;
    r.Rx = ResultRx;
    return r;
}

void TFormMain::print_Rx() {
    // Only a run of the ohmmeter shows its result there; the mode alone
    // (the window open and waiting) leaves the main window's result its own.
    const bool ohmmeter = ComparisonState.OhmmeterMode && Phase != 0;
    if (!ohmmeter) L_Sigma->SetCaption(ResultZText(ResultZ));
    CalcRx();
    if (ohmmeter) {
        // Only the ohmmeter window shows the result: Rx, or its deviation
        // from the window's nominal in per cent.
        const double rx = ResultRx;
        const int count = ComparisonState.ReadingCount > 0 ? ComparisonState.ReadingCount : 1;
        const int p = LeadingDigitPlace(rx);
        const int q = LeadingDigitPlace(CompError / std::sqrt(double(count)));
        if (FormOhmmeter) FormOhmmeter->ShowValue(OhmmeterText(rx, p + q + 2, Dig[ChosenRange()].pref));
        return;
    }
    TRunResult r = LiveResult();
    UpdateResultTexts(r);
    L_Rx->SetCaption(r.RxText);
    L_SigmaCompare->SetCaption(r.UncertaintyText);
}

String TFormMain::UncertaintyText(int MeterRange) const {
    TRunResult r = LiveResult();
    r.MeterRange = MeterRange;
    return ResultUncertaintyText(r);
}

// ------------------------------------------------------------------ the kept result

void TFormMain::TakeRunResult() {
    RunResult = LiveResult();
    RunResult.ZText = L_Sigma->Caption();
    RunResult.RxText = L_Rx->Caption();
    RunResult.UncertaintyText = L_SigmaCompare->Caption();
    RunResult.Complete = true;
}

bool TFormMain::ResultShown() const {
    return RunResult.Complete && ChosenRange() == RunResult.Range;
}

void TFormMain::ShowRunResult() {
    const TRunResult& r = RunResult;
    const String none = QStringLiteral("???????");
    const bool shown = ResultShown();
    L_Sigma->SetCaption(shown ? r.ZText : none);
    L_Rx->SetCaption(shown ? r.RxText : none);
    L_SigmaCompare->SetCaption(shown ? r.UncertaintyText : none);
    // An ohmmeter's run works with these for its own readings; its end
    // puts the kept result back.
    if (r.Complete && !(ComparisonState.OhmmeterMode && Phase != 0)) {
        ResultZ = r.Z;
        ResultRx = r.Rx;
    }
}

void TFormMain::CorrectRunResult() {
    TRunResult& r = RunResult;
    r.Rx = ComputeRx(r.Rref, r.NoThermostat, r.Thermal, r.Z);
    UpdateResultTexts(r);
    ShowRunResult();
}

void TFormMain::ResultRangeChosenAgain() {
    // Rоп as the range keeps it (never a refused one), and the temperatures
    // and coefficients typed meanwhile: corrections the result would have
    // taken had its range stayed chosen.
    const double rref = AcceptedValue(FE_R20);
    if (RrefInWindow(rref)) CorrectResultWith(FE_R20, rref);
    for (const TFloatEdit* e : {FE_TempRref, FE_AlphaRref, FE_BetaRref, FE_TempRx, FE_AlphaRx, FE_BetaRx})
        CorrectResultWith(e, AcceptedValue(e));
}

String TFormMain::NoResultText(const String& Then) const {
    // A result put aside on its own range is not lost: the message names
    // the range chosen, which has none.
    if (RunResult.Complete && !ResultShown())
        return QStringLiteral("Для предела «") + Combo_Res->Text() + QStringLiteral("» нет результата компарирования.\n") +
               Then;
    return QStringLiteral("Нет результатов завершённого компарирования.\n") + Then;
}

bool TFormMain::EditAccepts(const TFloatEdit* Edit, double& Value) const {
    // As the edit itself takes its text when it is left: nothing is its
    // minimum; a number within its limits, rounded to its decimals.
    const String t = Edit->Text();
    if (t.isEmpty()) {
        Value = Edit->Min();
    } else if (!TryStrToFloat(t, Value)) {
        return false;
    }
    if (!(Value >= Edit->Min() && Value <= Edit->Max())) return false;
    // Left, the edit writes the value with its decimals and takes what it
    // wrote: a text with more of them (pasted, or in the E form) counts
    // rounded, never as more than the edit will show.
    double shown = 0;
    if (TryStrToFloat(FloatToStrF(Value, ffFixed, 18, Edit->Digits()), shown)) Value = shown;
    return Edit != FE_R20 || RrefInWindow(Value);
}

double TFormMain::AcceptedValue(const TFloatEdit* Edit) const {
    const auto a = FAccepted.find(Edit);
    return a != FAccepted.end() ? a->second : Edit->Value();
}

void TFormMain::CheckProtocolValues() {
    // Each in the words and the box its own refusal uses.
    auto refuse = [](TFloatEdit* Edit, const String& Text, bool ErrorBox) {
        if (ErrorBox)
            MessageDlg(Text, mtError, TMsgDlgButtons{mbOK});
        else
            ShowMessage(Text);
        if (Edit->CanFocus()) Edit->SetFocus();
        Abort();
    };
    double v = 0;
    // Rоп is the result's only on the result's range.
    if (ResultShown() && !EditAccepts(FE_R20, v))
        refuse(FE_R20, RrefWindowText(), true);
    for (TFloatEdit* e : {FE_TempRref, FE_AlphaRref, FE_BetaRref, FE_TempRx, FE_AlphaRx, FE_BetaRx})
        if (!EditAccepts(e, v)) refuse(e, e->ErrorMessage(), false);
    // What the edits show is what the protocol takes, a value typed and
    // not left yet as well.
    for (TFloatEdit* e : {FE_R20, FE_TempRref, FE_AlphaRref, FE_BetaRref, FE_TempRx, FE_AlphaRx, FE_BetaRx})
        TakeEditValue(e);
}
