// The comparison sequence: a state machine over the answers of the exchange.
// After every answer it either arms the command timer with the next command,
// or starts polling the meter, or does nothing; it never waits itself.
//
// One comparison: reset of the meter and of the calibrator, status of the
// meter, DC-voltage mode and a settling pause, input 1 selected and zeroed,
// input 2 selected and zeroed, the calibrator's output at the chosen level,
// then readings polled and stored until N are in. The zeroing repeats every
// so many stored readings unless it is asked for once.
#include "app/UnitMain.h"

#include "app/UnitMessage.h"
#include "app/UnitMeter.h"
#include "archive/DataBase.h"
#include "link/UnitInterface.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Cursors.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

#include <cmath>

namespace {

constexpr Byte ReadyFlag = 0x10;  // answer to the poll: a new value is ready
constexpr int FirstPollHighRangesMs = 500;
constexpr int ZeroReadingsToStop = 3;
constexpr double ShortedX = -1e8;  // Rx shorted: (0 - U1)/U1 in units of 1e-8

bool HighRange(int range) { return range == 9 || range == 10; }

const String PolarityText = QStringLiteral(
    "Неверное подключение входов\nкомпаратора к мерам Rx и Rоп.\nПроверьте полярность подключения входов!");

}  // namespace

TDataBase& TFormMain::DataBase() {
    if (!FDataBase) {
        FOwnDataBase = std::make_unique<TDataBase>();
        FDataBase = FOwnDataBase.get();
    }
    if (!FDataBase->Connected()) FDataBase->Open();
    return *FDataBase;
}

// ------------------------------------------------------------------ small steps

void TFormMain::SendCommand(Byte Code) {
    if (TMenuItem* i = CommandItem(Code)) i->Click();
    NSend->Click();
}

void TFormMain::Arm(Byte Code) {
    TimerCommand->SetTag(Code);
    TimerCommand->SetEnabled(true);
}

void TFormMain::StartPolling() {
    TimerQuery->SetEnabled(true);
    TimerTimeOutQuery->SetEnabled(true);
}

void TFormMain::SkipBeforeZero() {
    ComparisonState.SkipCount = Sources.Parameters.FilterOn ? 9 : 4;
}

// ------------------------------------------------------------------ start and stop

void TFormMain::NStart_CompareClick(TObject*) {
    TComparisonState& c = ComparisonState;
    if (Phase == 3) return;
    if (!RrefInWindow(FE_R20->Value())) {
        MessageDlg(RrefWindowText(), mtError, TMsgDlgButtons{mbOK});
        if (FE_R20->CanFocus()) FE_R20->SetFocus();
        return;
    }
    // A database that is refused or cannot be written takes no readings:
    // the start says so before anything of the last result goes.
    if (!c.OhmmeterMode) {
        const String notStarted = QStringLiteral("Компарирование не начато: его показания некуда записать.");
        try {
            DataBase();
        } catch (const EDatabaseError& e) {
            throw EDatabaseError(notStarted + u'\n' + e.Message());
        }
        DataBase().CheckWritable(notStarted);
    }
    // The edits are corrected when left; a start straight from the edit
    // (a hot key, a tool button) must not run with fewer than two readings
    // or a zero interval, which would never end, nor with more than the
    // edits take.
    IE_NumMeasExit(IE_NumMeas);
    IE_IntervalExit(IE_Interval);
    // The ohmmeter shows its readings in its own window and leaves the
    // readings table to the last comparison: that comparison's result is
    // kept for its protocol and comes back when the ohmmeter stops.
    if (c.OhmmeterMode) {
        FKeptResult = {ResultZ, ResultRx, c.ReadingCount, Sources.MeterRange, c.NoThermostat};
        FResultKept = true;
    }
    // The run works with what the window shows now, whatever was chosen
    // (and not taken over) while an earlier run held the settings.
    ApplyChosenSettings();

    if (!c.OhmmeterMode) {
        L_Sigma->SetCaption(QStringLiteral("???????"));
        L_Rx->SetCaption(QStringLiteral("???????"));
        L_SigmaCompare->SetCaption(QStringLiteral("???????"));
        // The last result goes with the readings it was worked out from.
        RunResult.Complete = false;
        FComparisonRun = true;
        L_Unfinished->SetVisible(false);
    }
    c.ReadingCount = static_cast<int>(IE_NumMeas->Value());
    c.ZeroInterval = c.ZeroCountdown = static_cast<int>(IE_Interval->Value());
    c.SingleZero = CB_SetZero->Checked();
    L_ErrorN->SetCaption(CutZero(FloatToStrF(CompError / std::sqrt(double(c.ReadingCount)), ffFixed, 4, 7)) + u'%');
    if (c.ReadingCount > 4) c.ReadingCount += 2;
    c.ReadingsLeft = c.ReadingCount;
    c.NoThermostat = CB_Termostated->Checked();
    c.NextNum = 1;
    // Every run tolerates the same few overloaded readings, whatever
    // earlier runs met: a count carried over from them would let a lasting
    // overload go unreported for up to 255 readings.
    c.OverloadCount = 3;
    c.ZeroReadings = 0;

    // The readings of the last comparison go; the ohmmeter stores nothing
    // and so leaves them (a finished comparison may still be archived).
    if (!c.OhmmeterMode) {
        TSqliteQuery* q = DataBase().ADOQuery();
        // Rows of a comparison stopped early were never to be written.
        if (q->UpdatesPending()) q->CancelBatch();
        q->Close();
        DataBase().ClearData();
    }

    LinkState.ToCalibrator = false;
    FStarting = true;
    FStartAbandoned = false;
    FRunStoppedByFailure = false;
    SendCommand(cmdReadParameters);
    Delay(500);
    FStarting = false;
    // A failure of the first request (it has said so) or a stop during the
    // pause ends the start here.
    if (FStartAbandoned || !(LinkState.LinkReadyI && LinkState.LinkReadyU)) {
        RunEnded();
        UpdateStartEnabled();
        return;
    }

    NStart_Compare->SetEnabled(false);
    TB_Compare->SetEnabled(false);
    TB_Meter->SetEnabled(false);
    TB_Params->SetEnabled(false);
    TB_Test->SetEnabled(false);
    LockSettings(true);

    Sources.Bit5Mode = false;
    StartPending = true;
    LinkState.ToCalibrator = false;
    Phase = 1;
    // The ohmmeter's button reads "Остановить" while its run is active,
    // whichever window started it.
    if (c.OhmmeterMode && FormOhmmeter) FormOhmmeter->B_OhmMeter->SetCaption(TFormOhmmeter::StopCaption);
    SendCommand(cmdReset);
}

void TFormMain::NStopClick(TObject*) {
    if (FStarting) FStartAbandoned = true;
    OhmmeterRunStopped();
    ComparisonState.OhmmeterMode = false;
    TimerTimeOutQuery->SetEnabled(false);
    Screen->SetCursor(crDefault);
    StopExchangeU();
    StopExchangeI();
    TimerQuery->SetEnabled(false);
    TimerReadADC->SetEnabled(false);
    // A command already armed (the settling pause is two seconds long) would
    // otherwise carry the stopped sequence on after the stop.
    TimerCommand->SetEnabled(false);
    TimerCommand->SetInterval(10);
    // The run is over whatever state the links are in: the settings are
    // free again, and a later start is not refused as one during measuring.
    RunEnded();
    if (!(LinkState.LinkReadyI && LinkState.LinkReadyU)) return;
    NStart_Compare->SetEnabled(true);
    TB_Compare->SetEnabled(true);
    TB_Meter->SetEnabled(true);
    TB_Params->SetEnabled(true);
    TB_Test->SetEnabled(true);
    LinkState.ToCalibrator = false;
    SendCommand(cmdReset);
}

void TFormMain::RunEnded() {
    Phase = 0;
    // A stop during the start must not let the calibrator's reset answer
    // start the sequence again.
    StartPending = false;
    Sources.Status.DiffMode = Sources.Status.RelMode = false;
    ComparisonState.CycleStart = false;
    OhmmeterRunStopped();
    LockSettings(false);
    // Readings of a comparison that did not reach its end stay in the
    // table (unwritten) and say so; they make no protocol.
    if (FComparisonRun) {
        FComparisonRun = false;
        L_Unfinished->SetVisible(!RunResult.Complete);
    }
    if (FResultKept) {
        FResultKept = false;
        ResultZ = FKeptResult.Z;
        ResultRx = FKeptResult.Rx;
        ComparisonState.ReadingCount = FKeptResult.ReadingCount;
        ComparisonState.NoThermostat = FKeptResult.NoThermostat;
        Sources.MeterRange = FKeptResult.MeterRange;
        // Corrected meanwhile, perhaps.
        if (RunResult.Complete) {
            ResultZ = RunResult.Z;
            ResultRx = RunResult.Rx;
        }
    }
}

// The range, the current, Rоп, N and the zero setting are what the running
// sequence reads its path, its count and its result from; they stay as the
// start found them until a stop.
// "магазины" chooses what the end of the run offers, and the measures'
// types and numbers name the run's protocol, so they are held too.
void TFormMain::LockSettings(bool Locked) {
    for (TWinControl* c : std::initializer_list<TWinControl*>{Combo_Res, Combo_Current, Combo_Power, FE_R20,
                                                              IE_NumMeas, IE_Interval, CB_SetZero, CB_Termostated,
                                                              CB_magazine, Rref_Type, Rref_Number, Rx_Type,
                                                              Rx_Number})
        c->SetEnabled(!Locked);
}

// The overload and the 1000 % stops: the meter is reset, the buttons stay
// as the start left them until a stop; the settings are free again.
void TFormMain::ErrorStop(const String& Text) {
    LinkState.ExchangingU = true;
    StopExchangeU();
    TimerTimeOutQuery->SetEnabled(false);
    LinkState.ToCalibrator = false;
    Arm(cmdReset);
    RunEnded();
    MessageDlg(Text, mtError, TMsgDlgButtons{mbOK});
}

void TFormMain::ShowPolarityError() {
    NStop->Click();
    MessageDlg(PolarityText, mtError, TMsgDlgButtons{mbOK});
}

void TFormMain::TimerTimeOutQueryTimer(TObject*) {
    // While the ohmmeter window is the active one the watchdog only switches
    // itself off.
    TimerTimeOutQuery->SetEnabled(false);
    if (FormOhmmeter && Screen->ActiveForm() == FormOhmmeter) return;
    NStop->Click();
    if (FormMessage)
        FormMessage->ShowMessageText(QStringLiteral("Компарирование НЕ завершено!"),
                                     QStringLiteral("Данные от измерителя не поступают."));
}

// ------------------------------------------------------------------ the state machine

void TFormMain::HandOver() {
    TComparisonState& c = ComparisonState;
    MeterStatus& st = Sources.Status;
    const Byte code = LinkState.CommandCode;
    const bool toCal = LinkState.ToCalibrator;
    const int range = ChosenRange();
    // Every answer is taken the same way whether or not a comparison runs:
    // a reset of the meter, a stop's or one sent by hand, is followed by
    // the calibrator's.
    const bool running = Phase != 0;
    switch (code) {
        case cmdReset:
            if (!toCal) {
                LinkState.ToCalibrator = true;
                Arm(cmdReset);
            } else if (StartPending) {
                StartPending = false;
                LinkState.ToCalibrator = false;
                Arm(cmdStatus);
            } else if (running) {
                c.CycleStart = true;
                st.DiffMode = st.RelMode = false;
                Phase = 1;
                Arm(cmdDCVoltage);
            }
            return;
        case cmdReadParameters:
            // The decoding has refreshed the filter and the time indication
            // the skips depend on, and shown them in the parameter dialog.
            return;
        case cmdExchangeTest:
            if (!running) return;
            {
                const bool ready = (Answer.Body[1] & ReadyFlag) != 0;
                TimerReadADC->SetEnabled(ready);
                TimerQuery->SetEnabled(!ready);
            }
            return;
        case cmdStatus:
            Sources.CalLevel = 1;
            c.CycleStart = true;
            st.DiffMode = st.RelMode = false;
            Phase = 1;
            if (HighRange(range)) {
                LinkState.ToCalibrator = true;
                Arm(cmdCalibratorOutput);
            } else {
                LinkState.ToCalibrator = false;
                Arm(cmdDCVoltage);
            }
            return;
        case cmdCalibratorOutput:
            LinkState.ToCalibrator = false;
            if (Phase != 3) {
                Arm(cmdDCVoltage);
            } else if (!HighRange(range)) {
                st.DiffMode = st.RelMode = true;
                Arm(cmdMeterControl);
            } else {
                st.InputTwo = true;
                c.SkipCount = 4;
                c.OverloadCount = 3;
                TimerQuery->SetInterval(FirstPollHighRangesMs);
                StartPolling();
            }
            return;
        case cmdDCVoltage:
            TimerCommand->SetInterval(static_cast<Cardinal>(SettlingPauseMs));
            if (c.CycleStart) {
                st.InputTwo = false;
                Sources.Bit5Mode = false;
                Arm(cmdMeterControl);
            } else {
                if (st.OkSet[st.InputTwo ? 1 : 0] && Phase != 3)
                    TimerCommand->SetTag(cmdCancelOk);
                else
                    TimerTimeOutQuery->SetEnabled(true);
                TimerQuery->SetEnabled(true);
                SkipBeforeZero();
            }
            return;
        case cmdMeterZero:
            if (Phase == 1) {
                st.InputTwo = true;
                Arm(cmdMeterControl);
            } else if (Phase == 2) {
                Sources.CalLevel = c.ChosenLevel;
                Arm(cmdCalibratorOutput);
                Phase = 3;
            }
            return;
        case cmdMeterControl:
            if (c.CycleStart) {
                c.CycleStart = false;
                if (st.OkSet[st.InputTwo ? 1 : 0] && Phase != 3) {
                    Arm(cmdCancelOk);
                } else {
                    SkipBeforeZero();
                    StartPolling();
                }
            } else if (Phase == 3) {
                c.SkipCount = HighRange(range) ? 3 : 2;
                if (Sources.Parameters.TimeIndex == 0) ++c.SkipCount;
                // Readings the meter flags as overloaded are tolerated a few
                // times on every range.
                c.OverloadCount = 3;
                StartPolling();
            } else {
                Phase = 2;
                if (st.OkSet[st.InputTwo ? 1 : 0]) {
                    Arm(cmdCancelOk);
                } else {
                    SkipBeforeZero();
                    StartPolling();
                }
            }
            return;
        case cmdCancelOk:
            SkipBeforeZero();
            StartPolling();
            return;
        case cmdReadValue:
            ProcessReading();
            return;
        default:
            return;
    }
}

void TFormMain::ProcessReading() {
    TComparisonState& c = ComparisonState;
    MeterStatus& st = Sources.Status;
    if (FormInterface) FormInterface->LabelReceive->SetCaption(String());
    StatusBar2->Panels()->Items(0)->SetText(String());
    const TReading r = DecodeReading(Answer);
    if (Phase == 0) {
        // A reading asked for by hand is only shown.
        if (FormInterface) FormInterface->L_Umeas->SetCaption(ReadingText(r, st.InputTwo));
        return;
    }
    TimerTimeOutQuery->SetEnabled(false);

    // An overloaded reading is never used: not to zero an input, not stored,
    // not shown as a result. A few are tolerated; then the comparison stops.
    if (r.Overload()) {
        // The ohmmeter stops on it too: a permanently overloaded input
        // would otherwise hold its display still without a word.
        if (--c.OverloadCount == 0) {
            ErrorStop(QStringLiteral("Перегрузка по входу! Компарирование остановлено."));
            return;
        }
        StartPolling();
        return;
    }

    const double x = r.X;
    if (r.Relative()) {
        // A shorted Rx reads exactly -100 %; it would divide by zero in the
        // statistics, so it is refused like a reversed connection.
        if (x <= ShortedX) {
            ShowPolarityError();
            return;
        }
    }
    if (FormInterface) FormInterface->L_Umeas->SetCaption(ReadingText(r, st.InputTwo));

    if (c.SkipCount > 0) {
        --c.SkipCount;
        StartPolling();
        return;
    }

    st.DiffMode = r.DiffMode();
    st.RelMode = r.Relative();
    Sources.MeterRange = r.RangeCode();
    if (!st.DiffMode && !st.RelMode) st.InputTwo = r.InputTwo();
    c.LastReading = x;

    if (Phase == 1 || Phase == 2) {
        Arm(cmdMeterZero);
        return;
    }

    if (st.DiffMode && x / 1e6 >= 1000) {
        ErrorStop(QStringLiteral("Разница сопротивлений больше 1000%! Компарирование остановлено."));
        return;
    }

    const int range = ChosenRange();
    if (HighRange(range)) {
        // An input that reads nothing gives no difference: such a reading is
        // neither replaced by the other input nor stored, and three in a row
        // stop the comparison.
        if (x == 0) {
            if (++c.ZeroReadings >= ZeroReadingsToStop) {
                NStop->Click();
                MessageDlg(QStringLiteral("Нет напряжения на входе ") + (st.InputTwo ? u'2' : u'1') +
                               QStringLiteral(" измерителя! Компарирование остановлено."),
                           mtError, TMsgDlgButtons{mbOK});
                return;
            }
            StartPolling();
            return;
        }
        c.ZeroReadings = 0;
        if (st.InputTwo) {
            c.UInput2 = x;
            st.InputTwo = false;
            Arm(cmdMeterControl);
            return;
        }
        c.UInput1 = x;
        c.LastReading = std::nearbyint((c.UInput2 - c.UInput1) / c.UInput1 * 1e8);
        if (c.LastReading <= ShortedX) {
            ShowPolarityError();
            return;
        }
    }

    if (c.OhmmeterMode) {
        ResultZ = c.LastReading / 1e6;
        if (FormOhmmeter) FormOhmmeter->S_Visual->SetVisible(!FormOhmmeter->S_Visual->Visible());
        print_Rx();
    } else if (!StoreReading()) {
        return;
    }
    ZeroIntervalStep();
}

// Appends the reading to the cached rows; false when it was the last one
// (the comparison has then ended).
bool TFormMain::StoreReading() {
    TComparisonState& c = ComparisonState;
    TSqliteQuery* q = DataBase().ADOQuery();
    if (!q->Active()) q->Open();
    q->Append();
    q->FieldByName(QStringLiteral("U20"))->SetAsFloat(c.LastReading / 1e6);
    q->FieldByName(QStringLiteral("miss"))->SetAsBoolean(false);
    q->FieldByName(QStringLiteral("num"))->SetAsInteger(c.NextNum);
    q->Post();
    ++c.NextNum;
    if (--c.ReadingsLeft <= 0) {
        EndComparison();
        return false;
    }
    return true;
}

void TFormMain::ZeroIntervalStep() {
    TComparisonState& c = ComparisonState;
    MeterStatus& st = Sources.Status;
    if (!c.SingleZero && --c.ZeroCountdown <= 0) {
        c.ZeroCountdown = c.ZeroInterval;
        st.RelMode = st.DiffMode = false;
        LinkState.ToCalibrator = false;
        Arm(cmdReset);
        return;
    }
    if (HighRange(ChosenRange())) {
        st.InputTwo = !st.InputTwo;
        Arm(cmdMeterControl);
    } else {
        StartPolling();
    }
}

void TFormMain::EndComparison() {
    LinkState.ExchangingU = true;
    StopExchangeU();
    CalcMiss();
    L_Sigma->SetCaption(CutZero(FloatToStrF(ResultZ, ffFixed, 12, 7)) + u'%');
    print_Rx();
    DataBase().ADOQuery()->UpdateBatch();
    // From here the result keeps what the run had, whatever the window is
    // set to next.
    TakeRunResult();
    NStop->Click();
    OfferArchive();
}
