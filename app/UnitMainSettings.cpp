// What a comparison is set up with on the main window: range, current or
// power, Rоп, N, the zero setting and the thermostat option. Every change
// works out again what the calibrator is set to, which input range the meter
// reads on, and the error of the comparison the operator can expect.
#include "app/UnitMain.h"

#include "app/UnitMeter.h"
#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The whole number an N or interval edit holds as the operator typed it.
// The edit reads a number beyond its 32-bit range as 0; for these fields
// such digits are a number too large, which stops at the maximum rather
// than counting as nothing (and then as the minimum).
Int64 TypedWhole(const TIntEdit* Edit) {
    const Int64 v = Edit->Value();
    if (v != 0) return v;
    const String t = Edit->Text();
    const bool negative = t.startsWith(u'-');
    const int start = negative || t.startsWith(u'+') ? 1 : 0;
    bool digits = t.size() > start, nonZero = false;
    for (int i = start; i < t.size() && digits; ++i) {
        digits = t.at(i) >= u'0' && t.at(i) <= u'9';
        nonZero = nonZero || (digits && t.at(i) != u'0');
    }
    if (!digits || !nonZero) return 0;
    return negative ? std::numeric_limits<Int64>::min() : std::numeric_limits<Int64>::max();
}

// Range 7 below this Rоп (кОм), range 8 below ten times it: 20 V would
// drive more than the calibrator may through the pair, so 10 V is taken.
constexpr double TwentyVoltLimit7 = 9.6;
constexpr double TwentyVoltLimit8 = 96;

const String MeterRangeNames[MeterRangeCount] = {QStringLiteral("100mV"), QStringLiteral("1V"), QStringLiteral("10V")};

TEdit* NewEdit(TComponent* owner, TWinControl* parent, const String& name, int left, int top, int width) {
    auto* e = new TEdit(owner);
    e->SetName(name);
    e->SetParent(parent);
    e->SetBounds(left, top, width, 21);
    e->SetText(String());
    return e;
}

}  // namespace


// ------------------------------------------------------------------ building

void TFormMain::BuildSettingsControls() {
    for (int r = 0; r < RangeCount; ++r) {
        Rnom[r] = Dig[r].nom;
        TableDigits[r] = Dig[r].decimal;
    }

    // "Главная": the settings before the device parameters; the protocol
    // items and the exit after the exchange display.
    N12 = NewNamedItem(QStringLiteral("N12"), QStringLiteral("Настройки..."), [this](TObject* s) { N12Click(s); });
    NMain->Insert(NMain->IndexOf(NParams), N12);
    NUseExtendedProtocol =
        NewNamedItem(QStringLiteral("NUseExtendedProtocol"), QStringLiteral("Использовать расширенный протокол"));
    NUseExtendedProtocol->SetAutoCheck(true);
    NMain->Add(NUseExtendedProtocol);
    NCSMData = NewNamedItem(QStringLiteral("NCSMData"), QStringLiteral("Данные расширенного протокола..."),
                            [this](TObject* s) { NCSMdataClick(s); });
    NMain->Add(NCSMData);
    N16 = NewNamedItem(QStringLiteral("N16"), QStringLiteral("Выход"), [this](TObject* s) { N16Click(s); });
    NMain->Add(N16);

    // The measures: range and Rоп, current and power, then the identities
    // of both measures.
    Panel_Measures->SetHeight(160);
    Label2 = NewLabel(Panel_Measures, 8, 35, QStringLiteral("Ток"));
    Label2->SetName(QStringLiteral("Label2"));
    Combo_Current->SetBounds(80, 32, 78, 21);
    NewLabel(Panel_Measures, 170, 35, QStringLiteral("P ="));
    Combo_Power = new TComboBox(this);
    Combo_Power->SetName(QStringLiteral("Combo_Power"));
    Combo_Power->SetParent(Panel_Measures);
    Combo_Power->SetBounds(206, 32, 100, 21);
    Combo_Power->SetStyle(csDropDownList);

    auto group = [this](const String& name, const String& caption, int left) {
        auto* g = new TGroupBox(this);
        g->SetName(name);
        g->SetParent(Panel_Measures);
        g->SetBounds(left, 58, 166, 96);
        g->SetCaption(caption);
        return g;
    };
    GB_Rref = group(QStringLiteral("GB_Rref"), QStringLiteral(" Rоп "), 6);
    NewLabel(GB_Rref, 8, 19, QStringLiteral("Тип меры:"));
    Rref_Type = NewEdit(this, GB_Rref, QStringLiteral("Rref_Type"), 80, 16, 78);
    NewLabel(GB_Rref, 8, 43, QStringLiteral("Номер меры:"));
    Rref_Number = NewEdit(this, GB_Rref, QStringLiteral("Rref_Number"), 80, 40, 78);
    // The list of reference measures comes with the archive.
    B_ListRref = new TButton(this);
    B_ListRref->SetName(QStringLiteral("B_ListRref"));
    B_ListRref->SetParent(GB_Rref);
    B_ListRref->SetBounds(8, 66, 150, 23);
    B_ListRref->SetCaption(QStringLiteral("Список Rоп..."));
    B_ListRref->OnClick = [this](TObject* s) { Rref_ListClick(s); };

    GB_Rx = group(QStringLiteral("GB_Rx"), QStringLiteral(" Rx "), 176);
    NewLabel(GB_Rx, 8, 19, QStringLiteral("Тип меры:"));
    Rx_Type = NewEdit(this, GB_Rx, QStringLiteral("Rx_Type"), 80, 16, 78);
    NewLabel(GB_Rx, 8, 43, QStringLiteral("Номер меры:"));
    Rx_Number = NewEdit(this, GB_Rx, QStringLiteral("Rx_Number"), 80, 40, 78);
    // Each measure's type and number go into a text column of the archive:
    // no more can be typed than the column holds.
    Rref_Type->SetMaxLength(TDataBase::ArchiveTextSize(QStringLiteral("Rref_type")));
    Rref_Number->SetMaxLength(TDataBase::ArchiveTextSize(QStringLiteral("Rref_num")));
    Rx_Type->SetMaxLength(TDataBase::ArchiveTextSize(QStringLiteral("Rx_type")));
    Rx_Number->SetMaxLength(TDataBase::ArchiveTextSize(QStringLiteral("Rx_num")));
    NewLabel(GB_Rx, 8, 70, QStringLiteral("Pдейств.="));
    // The power the chosen row puts on the measures (a fixed text would
    // state 100 mW whatever was chosen).
    L_PRx = NewLabel(GB_Rx, 80, 70, QStringLiteral("100мВт"));
    L_PRx->SetName(QStringLiteral("L_PRx"));

    // The parameters: what the meter reads on and the error above what was
    // there.
    constexpr int shift = 42;
    for (int i = 0; i < Panel_Params->ControlCount(); ++i) {
        TControl* c = Panel_Params->Controls(i);
        c->SetTop(c->Top() + shift);
    }
    Panel_Params->SetHeight(Panel_Params->Height() + shift);
    NewLabel(Panel_Params, 8, 4, QStringLiteral("Предел измерения"));
    L_BandU = NewLabel(Panel_Params, 180, 4, String(), true);
    L_BandU->SetName(QStringLiteral("L_BandU"));
    NewLabel(Panel_Params, 8, 20, QStringLiteral("Погрешность компарирования"));
    L_Error = NewLabel(Panel_Params, 180, 20, String(), true);
    L_Error->SetName(QStringLiteral("L_Error"));
    NewLabel(Panel_Params, 180, 33, QStringLiteral("при равных номиналах"))->Font()->SetSize(7);
    // The hidden panel of the temperatures keeps its place under the
    // parameters for when it is shown.
    Panel_WithoutTermostat->SetTop(Panel_Params->Top() + Panel_Params->Height());

    // The readings grid of `data` (three columns, 4 title lines) goes
    // between these panels and the result once the data grid is built.

    Combo_Res->OnChange = [this](TObject* s) { Combo_ResChange(s); };
    Combo_Current->OnChange = [this](TObject* s) { Combo_CurrentChange(s); };
    Combo_Power->OnChange = [this](TObject* s) { Combo_PowerChange(s); };
    FE_R20->OnChange = [this](TObject* s) {
        FE_R20Change(s);
        // A value being typed is taken when the edit is left: one passed on
        // the way ("10" while "100" is cleared) is none.
        if (!FChangingRange && !FE_R20->Focused()) TakeEditValue(FE_R20);
    };
    FE_R20->OnExit = [this](TObject* s) {
        // A refused Rоп keeps the focus in the edit.
        if (!FE_R20Exit(s)) Abort();
        TakeEditValue(FE_R20);
    };
    IE_NumMeas->OnChange = [this](TObject* s) { FE_R20Change(s); };
    IE_NumMeas->OnExit = [this](TObject* s) { IE_NumMeasExit(s); };
    IE_Interval->OnExit = [this](TObject* s) { IE_IntervalExit(s); };
    for (TIntEdit* e : {IE_NumMeas, IE_Interval})
        e->OnKeyPress = [this](TObject* s, WideChar& k) { IE_NumMeasKeyPress(s, k); };
    CB_Termostated->OnClick = [this](TObject* s) { CB_TermostatedClick(s); };
    CB_SetZero->OnClick = [this](TObject* s) { CB_SetZeroClick(s); };
    for (TFloatEdit* e : {FE_TempRref, FE_AlphaRref, FE_BetaRref, FE_TempRx, FE_AlphaRx, FE_BetaRx}) {
        e->OnChange = [this](TObject* s) { FE_AlphaRrefChange(s); };
        e->OnExit = [this, e](TObject*) { TakeEditValue(e); };
    }
}

// ------------------------------------------------------------------ range and current

void TFormMain::FillCurrentLists(int Range) {
    Combo_Current->Items()->Clear();
    Combo_Power->Items()->Clear();
    const int rows = CompRowCount(Range);
    for (int k = 0; k < rows; ++k) {
        const TComp& c = Comp[CompRowIndex(Range, k)];
        Combo_Current->Items()->Add(c.Curr_Str);
        Combo_Power->Items()->Add(c.Pow_Str);
    }
}

void TFormMain::Combo_ResChange(TObject*) {
    const int range = ChosenRange();
    // The range keeps the last Rоп its window took, never a refused one.
    if (PreviousRange >= 0 && PreviousRange < RangeCount) Rnom[PreviousRange] = AcceptedValue(FE_R20);
    Label6->SetCaption(Dig[range].pref);
    const int kept = Combo_Current->ItemIndex();
    FillCurrentLists(range);
    const int item = kept >= 0 && kept < Combo_Current->Items()->Count() ? kept : 0;
    Combo_Current->SetItemIndex(item);
    Combo_Power->SetItemIndex(item);
    {
        // The decimals are set before the value: the old value shown with the
        // new decimals is no Rоп of this range to work anything out from.
        FChangingRange = true;
        struct TEnd {
            bool& Flag;
            ~TEnd() { Flag = false; }
        } end{FChangingRange};
        FE_R20->SetDigits(TableDigits[range]);
        FE_R20->SetValue(Rnom[range]);
        // What the program puts there counts as taken, as it was read.
        FAccepted[FE_R20] = Rnom[range];
    }
    PreviousRange = static_cast<signed char>(range);
    FE_R20Change(FE_R20);
    // The result belongs to its range: its Rоп, current and voltage are
    // that range's. On another range it is put aside (the window shows the
    // next run's settings), on its own it is back.
    if (RunResult.Complete && !FReadingSettings) {
        if (range == RunResult.Range) ResultRangeChosenAgain();
        ShowRunResult();
    }
    if (FormOhmmeter && FormOhmmeter->Visible()) FormOhmmeter->ShowRange();
}

void TFormMain::Combo_CurrentChange(TObject* Sender) {
    Combo_Power->SetItemIndex(Combo_Current->ItemIndex());
    FE_R20Change(Sender);
}

void TFormMain::Combo_PowerChange(TObject* Sender) {
    Combo_Current->SetItemIndex(Combo_Power->ItemIndex());
    FE_R20Change(Sender);
}

void TFormMain::FE_R20Change(TObject*) {
    // A half-restored window (Rоп still the start's while N is set) would
    // move the current list; the settings are applied once all are read.
    if (FChangingRange || FReadingSettings) return;
    // What a running comparison was started with stays as it was: the
    // sequence reads the count, the levels and the meter range as it goes.
    if (Phase != 0) return;
    ComparisonState.SkipCount = 0;
    UpdateStartEnabled();
    ApplyChosenSettings();
}

void TFormMain::ApplyChosenSettings() {
    const int range = ChosenRange();
    const double rref = FE_R20->Value();
    if ((range == 7 && rref < TwentyVoltLimit7) || (range == 8 && rref < TwentyVoltLimit8)) {
        Combo_Current->SetItemIndex(1);
        Combo_Power->SetItemIndex(1);
    }
    int item = Combo_Current->ItemIndex();
    if (item < 0 || item >= CompRowCount(range)) item = 0;
    const TComp& row = Comp[CompRowIndex(range, item)];
    L_PRx->SetCaption(row.Pow_Str);
    CurrentA = row.Curr_Float;
    Sources.CalBand = row.band;
    Sources.CalLevel = row.mul;
    ComparisonState.ChosenLevel = row.mul;

    Label2->SetCaption(row.mode == 0 ? QStringLiteral("Ток") : QStringLiteral("Напряжение"));
    const TRowError e = RowErrorOf(range, item);
    ExpectedU = e.ExpectedU;
    ErrorU = e.ErrorU;
    const int meterRange = e.MeterRange;
    Sources.MeterRange = static_cast<Byte>(meterRange);

    CompError = e.CompError;
    L_Error->SetCaption(CutZero(FloatToStrF(CompError, ffFixed, 4, 5)) + u'%');

    // A number typed beyond N's maximum counts as the maximum until the
    // edit is left and shows it.
    const Int64 n = std::min<Int64>(TypedWhole(IE_NumMeas), MaxNumMeas);
    if (n > 0) {
        TComparisonState& c = ComparisonState;
        c.ReadingCount = static_cast<int>(n);
        L_ErrorN->SetCaption(CutZero(FloatToStrF(CompError / std::sqrt(double(n)), ffFixed, 4, 7)) + u'%');
        if (n > 4) c.ReadingCount += 2;
        c.ReadingsLeft = c.ReadingCount;
    }
    L_BandU->SetCaption(MeterRangeNames[meterRange]);
}

bool TFormMain::FE_R20Exit(TObject*) {
    if (RrefInWindow(FE_R20->Value())) return true;
    MessageDlg(RrefWindowText(), mtError, TMsgDlgButtons{mbOK});
    return false;
}

String TFormMain::RrefWindowText() const {
    const TDig& dig = Dig[ChosenRange()];
    return QStringLiteral("Rоп действительное должно находиться\nв пределах от ") + FloatToStr(0.09 * dig.nom) +
           dig.pref + QStringLiteral(" до ") + FloatToStr(1.01 * dig.nom) + dig.pref;
}

// ------------------------------------------------------------------ the other settings

void TFormMain::CB_TermostatedClick(TObject*) {
    const bool on = CB_Termostated->Checked();
    Panel_WithoutTermostat->SetVisible(on);
    Panel_WithoutTermostat->SetEnabled(on);
}

void TFormMain::FE_AlphaRrefChange(TObject* Sender) {
    // The result follows every value typed that the edit takes, at once. A
    // text the edit would refuse, or none yet, leaves it as it was; leaving
    // the edit or a store or print deals with it.
    for (TFloatEdit* e : {FE_TempRref, FE_AlphaRref, FE_BetaRref, FE_TempRx, FE_AlphaRx, FE_BetaRx})
        if (e == Sender && !e->Text().isEmpty()) TakeEditValue(e);
}

void TFormMain::TakeEditValue(TFloatEdit* Edit) {
    // A value the edit refuses never enters anything.
    double v = 0;
    if (!EditAccepts(Edit, v)) return;
    // The value the edit took last is the one the result shown already
    // stands on: taken again (left, checked by a store, written at the
    // close), it corrects nothing.
    const auto last = FAccepted.find(Edit);
    const bool again = last != FAccepted.end() && last->second == v;
    FAccepted[Edit] = v;
    // The kept result takes it when it is the result's own: on the result's
    // range (the only one it is shown on). On another range the result
    // takes the values as they stand when its range is chosen again.
    if (FReadingSettings || again || !ResultShown()) return;
    CorrectResultWith(Edit, v);
}

void TFormMain::CorrectResultWith(const TFloatEdit* Edit, double v) {
    TRunResult& r = RunResult;
    // A value that shows as the result's own is no correction of it: the
    // edit shows fewer decimals than the result was worked out with (the
    // decimals of Rоп set lower since, a protocol stored with more), and
    // what it shows is the result's value rounded, not another one.
    const auto showsAs = [Edit, v](double Own) {
        return Own == v || FloatToStrF(Own, ffFixed, 18, Edit->Digits()) == FloatToStrF(v, ffFixed, 18, Edit->Digits());
    };
    if (Edit == FE_R20) {
        if (showsAs(r.Rref)) return;
        r.Rref = v;
        CorrectRunResult();
        return;
    }
    const struct {
        TFloatEdit* Edit;
        double TThermalData::*Field;
    } edits[] = {{FE_TempRref, &TThermalData::TempRref}, {FE_AlphaRref, &TThermalData::AlphaRref},
                 {FE_BetaRref, &TThermalData::BetaRref}, {FE_TempRx, &TThermalData::TempRx},
                 {FE_AlphaRx, &TThermalData::AlphaRx},   {FE_BetaRx, &TThermalData::BetaRx}};
    for (const auto& e : edits) {
        if (e.Edit != Edit) continue;
        double& field = r.Thermal.*e.Field;
        if (showsAs(field)) return;
        field = v;
        // The temperatures correct Rx only when the run took them into
        // account; they are kept with the result all the same.
        if (r.NoThermostat) CorrectRunResult();
    }
}

void TFormMain::CB_SetZeroClick(TObject*) {
    const bool once = CB_SetZero->Checked();
    ComparisonState.SingleZero = once;
    L_Interval->SetVisible(!once);
    IE_Interval->SetVisible(!once);
}

namespace {

void KeepWithin(TIntEdit* Edit, Int64 Min, Int64 Max) {
    const Int64 v = TypedWhole(Edit);
    if (v < Min)
        Edit->SetValue(Min);
    else if (v > Max)
        Edit->SetValue(Max);
}

}  // namespace

void TFormMain::IE_IntervalExit(TObject*) {
    KeepWithin(IE_Interval, MinInterval, MaxInterval);
}

void TFormMain::IE_NumMeasExit(TObject*) {
    KeepWithin(IE_NumMeas, MinNumMeas, MaxNumMeas);
}

int TFormMain::NumMeasAsLeft() const {
    return static_cast<int>(std::clamp<Int64>(TypedWhole(IE_NumMeas), MinNumMeas, MaxNumMeas));
}

int TFormMain::IntervalAsLeft() const {
    return static_cast<int>(std::clamp<Int64>(TypedWhole(IE_Interval), MinInterval, MaxInterval));
}

void TFormMain::IE_NumMeasKeyPress(TObject*, WideChar& Key) {
    // Ctrl+A (character 1) is the edit's select-all command, no character.
    if (Key == QChar(1) || Key == QChar(8) || (Key >= u'0' && Key <= u'9')) return;
    Key = QChar(0);
}

// ------------------------------------------------------------------ menu and window

void TFormMain::N12Click(TObject*) {
    // The settings window asks the pause once it is built; without it the
    // command has nothing to show.
    int pause = LinkState.RetryPause;
    if (!AskRetryPause || !AskRetryPause(pause, pause)) return;
    // A negative pause is no pause.
    if (pause < 0) pause = 0;
    LinkState.RetryPause = pause;
    try {
        TIniFile ini(SettingsFileName());
        ini.WriteInteger(QStringLiteral("Data"), QStringLiteral("DELAY_REPEAT"), pause);
    } catch (const Exception& e) {
        ShowSettingsNotWritten(e);
    }
}

void TFormMain::N16Click(TObject*) {
    Close();
}

void TFormMain::FormCanResize(TObject*, int& NewWidth, int&, bool& Resize) {
    NewWidth = FixedWidth;
    Resize = true;
}

void TFormMain::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    bool resize = true;
    FormCanResize(this, AWidth, AHeight, resize);
    if (resize) TForm::SetBounds(ALeft, ATop, AWidth, AHeight);
}
