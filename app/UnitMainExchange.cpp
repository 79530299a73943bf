// The exchange of one command with one instrument: the command is chosen by
// its item in the hidden menu, NSend starts it, TimerPrd builds the request
// and TimerPriem sends it, receives and checks the answer (with retries),
// decodes it and hands over to the comparison sequence or reports the lost
// link.
#include "app/UnitMain.h"

#include "app/UnitMessage.h"
#include "link/D2XXUnit.h"
#include "link/UnitInterface.h"
#include "platform/core/Clock.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {

constexpr int RetryExtraPauseMs = 222;
constexpr int DefaultAttempts = 4;

}  // namespace

// ------------------------------------------------------------------ choosing and starting

void TFormMain::N00Click(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    TimerQuery->SetEnabled(false);
    TimerReadADC->SetEnabled(false);
    if (LinkState.ToCalibrator)
        StopExchangeI();
    else
        StopExchangeU();
    item->SetChecked(true);
    LinkState.CommandCode = static_cast<Byte>(item->Tag());
    LabelCommand->SetCaption(item->Caption() + QStringLiteral(" (") +
                             (LinkState.ToCalibrator ? QStringLiteral("I") : QStringLiteral("U")) +
                             QStringLiteral(")"));
}

void TFormMain::SelectCommand(Byte Code) {
    if (TMenuItem* i = CommandItem(Code)) i->Click();
}

void TFormMain::NSendClick(TObject*) {
    const bool toCal = LinkState.ToCalibrator;
    bool& exchanging = toCal ? LinkState.ExchangingI : LinkState.ExchangingU;
    const THandle handle = toCal ? LinkState.PortHandleI : LinkState.PortHandleU;
    TMenuItem* usbItem = toCal ? LinkState.UsbItemI : LinkState.UsbItemU;
    exchanging = false;
    Comm().SetCurrentHandle(handle);
    if (!usbItem && handle == INVALID_HANDLE_VALUE) return;  // the instrument has no link
    exchanging = true;
    ++FExchangeGeneration;
    TimerPrd->SetEnabled(true);
}

void TFormMain::StopExchangeU() {
    TimerQuery->SetEnabled(false);
    TimerReadADC->SetEnabled(false);
    if (!LinkState.ExchangingU) return;
    if (LinkState.UsbItemU) LinkState.UsbDeviceU->Reset_USB_Device();
    NStopSend->SetEnabled(false);
    NSend->SetEnabled(true);
    TimerPrd->SetEnabled(false);
    TimerPriem->SetEnabled(false);
    LinkState.ExchangingU = false;
    ++FExchangeGeneration;
}

void TFormMain::StopExchangeI() {
    if (!LinkState.ExchangingI) return;
    if (LinkState.UsbItemI) LinkState.UsbDeviceI->Reset_USB_Device();
    NStopSend->SetEnabled(false);
    NSend->SetEnabled(true);
    TimerPrd->SetEnabled(false);
    TimerPriem->SetEnabled(false);
    LinkState.ExchangingI = false;
    ++FExchangeGeneration;
}

void TFormMain::NStopSendClick(TObject*) {
    StopExchangeU();
    StopExchangeI();
}

bool TFormMain::Superseded(unsigned Generation) const {
    return Generation != FExchangeGeneration;
}

void TFormMain::Delay(int ms) {
    const std::uint64_t start = GetTickCount64();
    for (;;) {
        Application->ProcessMessages();
        if (GetTickCount64() - start >= static_cast<std::uint64_t>(ms < 0 ? 0 : ms)) return;
        // A short sleep rather than a spin: the timers still fire on time.
        Sleep(1);
    }
}

// ------------------------------------------------------------------ building the request

void TFormMain::TimerPrdTimer(TObject*) {
    TimerPrd->SetEnabled(false);
    const Byte code = LinkState.CommandCode;
    LinkState.DestAddress = LinkState.ToCalibrator ? CalibratorAddress : LinkState.MeterAddress;
    Sources.CancelOkHint = Ok_Reset->Hint();
    if (!PrepareRequest(Request, LinkState.DestAddress, code, Sources)) {
        // A code without a length builds nothing and sends nothing.
        (LinkState.ToCalibrator ? LinkState.ExchangingI : LinkState.ExchangingU) = false;
        return;
    }
    // Command 6 carries the meter's new address: this request still goes to
    // the old one, every later request to the new one.
    if (code == cmdSetParameters) {
        LinkState.MeterAddress = Request.Data()[2];
        SyncAddressFields();
    }
    BuildFrame(Request, Frame);
    if (FormInterface) FormInterface->LabelSend->SetCaption(SendLine(Frame));
    TimerPriem->SetInterval(1);
    TimerPriem->SetEnabled(true);
}

// ------------------------------------------------------------------ transfer, checks, attempts

void TFormMain::TimerPriemTimer(TObject*) {
    TimerPriem->SetEnabled(false);
    LabelAnswer->SetCaption(String());
    // What this exchange is about, taken now: handlers that run during its
    // waits may choose another target or command for the next one.
    const unsigned generation = FExchangeGeneration;
    const bool toCal = LinkState.ToCalibrator;
    const Byte code = LinkState.CommandCode;
    const Byte destination = LinkState.DestAddress;
    const TransmitFrame frame = Frame;
    const int attempts = code == cmdGetID ? 1 : DefaultAttempts;

    TAnswerErrorKind kind = akNoAnswer;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (LinkState.Closing) return;
        if (attempt > 0) {
            Application->ProcessMessages();
            Delay(RetryExtraPauseMs);
            if (Superseded(generation) || LinkState.Closing) return;
        }
        TUSB* usb = nullptr;
        if (toCal ? LinkState.UsbItemI : LinkState.UsbItemU) usb = toCal ? LinkState.UsbDeviceI : LinkState.UsbDeviceU;
        int portStatus = 0;
        if (usb) {
            const TUSBTransfer t = USBTransfer(*usb, frame, Answer);
            if (t.Gone) {
                // The device went away; its handling has already run and
                // let the instrument's link go.
                USBFailure(toCal);
                return;
            }
            if (Superseded(generation)) return;
            // Any other USB failure is a failed attempt like a bad answer.
            portStatus = static_cast<int>(t.Status);
        } else {
            TDataComm& comm = Comm();
            comm.SetCurrentHandle(toCal ? LinkState.PortHandleI : LinkState.PortHandleU);
            // The port's words for a failing step go into the one message
            // of the lost line, which names the instrument as well.
            String failure;
            const auto shows = comm.OnMessage;
            comm.OnMessage = [&failure](const String& text) {
                if (failure.isEmpty()) failure = text;
            };
            try {
                comm.SendFrame(frame);
                portStatus = comm.ReceiveAnswer(Answer);
            } catch (const EAbort&) {
                comm.OnMessage = shows;
                // The exchange ends there; a run waiting for its answer would
                // wait for ever with its settings held, so it stops.
                LinkState.ExchangingI = false;
                LinkState.ExchangingU = false;
                LineLost(toCal, failure);
                return;
            }
            comm.OnMessage = shows;
        }
        if (FormInterface) FormInterface->LabelReceive->SetCaption(ReceiveLine(Answer));
        const TAnswerCheck check = CheckAnswer(Answer, code, destination, LinkState.HostAddress, portStatus);
        if (check.Kind == akNone) {
            DecodeAnswer(code, toCal);
            kind = akNone;
            break;
        }
        kind = check.Kind;
        LabelAnswer->SetCaption(check.Text);
        // After an instrument's own error code only the short pause applies.
        if (kind != akDevice) {
            Delay(LinkState.RetryPause);
            if (Superseded(generation)) return;
        }
    }
    LinkState.ExchangingI = false;
    LinkState.ExchangingU = false;
    if (kind == akNone) {
        FRunStoppedByFailure = false;
        HandOver();
        return;
    }
    LinkFailure(toCal);
}

void TFormMain::LineLost(bool ToCalibrator, const String& Failure) {
    const bool running = RunGoing();
    OhmmeterRunStopped();
    // The lines are looked at again: a device gone with its line (a
    // simulator that ended, an adapter pulled out) is "отсутствует" from now
    // on and its instrument's link is no longer ready. The other
    // instrument's port, when it is one and idle, is looked at as well:
    // both lines often go together.
    auto recheck = [this](bool cal) { RecheckPort(cal ? inCalibrator : inMeter); };
    auto line = [this](bool cal) {
        return (cal ? QStringLiteral("Калибратор: ") : QStringLiteral("Измеритель: ")) +
               StatusBar1->Panels()->Items(cal ? 0 : 1)->Text() + u'.';
    };
    recheck(ToCalibrator);
    String text = (Failure.isEmpty() ? QStringLiteral("Ошибка передачи") : Failure) + u'\n' + line(ToCalibrator);
    const bool other = !ToCalibrator;
    const bool otherOnCom = !(other ? LinkState.UsbItemI : LinkState.UsbItemU) && (other ? PortNumberI : PortNumberU) > 0;
    if (otherOnCom && !(other ? LinkState.ExchangingI : LinkState.ExchangingU)) {
        recheck(other);
        if (!(other ? LinkState.LinkReadyI : LinkState.LinkReadyU)) text += u'\n' + line(other);
    }
    if (running) {
        text += QStringLiteral("\nКомпарирование остановлено.");
        if (FStarting) FStartAbandoned = true;
        FRunStoppedByFailure = true;
        // The stop speaks to the instruments only while both links are ready.
        NStopClick(NStop);
    }
    MessageDlg(text, mtError, TMsgDlgButtons{mbOK});
}

void TFormMain::USBFailure(bool ToCalibrator) {
    // Only the failing instrument loses its link; the other keeps the state
    // its own port or device choice gave it.
    if (ToCalibrator)
        LinkState.LinkReadyI = false;
    else
        LinkState.LinkReadyU = false;
    UpdateStartEnabled();
    TB_Params->SetEnabled(true);
    TB_Test->SetEnabled(true);
}

void TFormMain::UpdateStartEnabled() {
    const bool ready = LinkState.LinkReadyI && LinkState.LinkReadyU;
    NStart_Compare->SetEnabled(ready);
    TB_Compare->SetEnabled(ready);
    TB_Meter->SetEnabled(ready);
}

void TFormMain::LinkFailure(bool ToCalibrator) {
    OhmmeterRunStopped();
    StopExchangeU();
    TB_Compare->SetEnabled(false);
    TB_Meter->SetEnabled(false);
    NStart_Compare->SetEnabled(false);
    const unsigned generation = FExchangeGeneration;
    const bool running = RunGoing();
    // The reset of a stop that a failure caused, failing in turn, is the
    // same failure: it has been told.
    const bool told = FRunStoppedByFailure && !running && LinkState.CommandCode == cmdReset;
    if (running) {
        FRunStoppedByFailure = true;
        if (FStarting) FStartAbandoned = true;
        // The box below stays up as long as the operator reads it; the
        // watchdog, waiting for readings that no longer come, would stop the
        // run once more under it with a message of its own.
        TimerTimeOutQuery->SetEnabled(false);
    }
    String text = ToCalibrator
                      ? QStringLiteral("Ошибка связи с калибратором номинальных токов\nи напряжений TZ651С!")
                      : QStringLiteral("Ошибка связи с измерителем!\nПроверьте кабель связи, сверьте адрес прибора.");
    if (running) text += QStringLiteral("\nКомпарирование остановлено.");
    if (!told) MessageDlg(text, mtError, TMsgDlgButtons{mbOK});
    // The box lets the message loop run; an exchange started meanwhile has
    // taken over.
    if (Superseded(generation) || LinkState.Closing) return;
    if (StartPending) {
        // The instrument that failed is the one not ready; the start has
        // come to nothing, so the settings are free again and no late
        // reset answer takes the sequence further.
        if (ToCalibrator)
            LinkState.LinkReadyI = false;
        else
            LinkState.LinkReadyU = false;
        TimerCommand->SetEnabled(false);
        TimerCommand->SetInterval(10);
        RunEnded();
        NStart_Compare->SetEnabled(false);
        TB_Compare->SetEnabled(false);
        TB_Meter->SetEnabled(false);
        TB_Params->SetEnabled(true);
        TB_Test->SetEnabled(true);
        return;
    }
    if (Phase != 0) {
        NStopClick(NStop);
        return;
    }
    if (ToCalibrator) return;
    HandOver();
}

// ------------------------------------------------------------------ decoding

void TFormMain::DecodeAnswer(Byte Code, bool ToCalibrator) {
    TAnswerTextContext context;
    context.ScreenOn = Sources.Status.ScreenOn;
    context.CancelOkData = Code == cmdCancelOk ? Request.Data()[0] : 0;
    context.CalibrationMode = Sources.CalibrationMode;
    switch (Code) {
        case cmdGetID: {
            const String text = IdentificationText(Answer);
            (ToCalibrator ? IdentificationI : IdentificationU) = text;
            const bool onUsb = (ToCalibrator ? LinkState.UsbItemI : LinkState.UsbItemU) != nullptr;
            StatusBar1->Panels()
                ->Items(ToCalibrator ? 0 : 1)
                ->SetText(IdentificationPanelText(text, onUsb, ToCalibrator ? PortNumberI : PortNumberU));
            LabelAnswer->SetCaption(text);
            return;
        }
        case cmdReadParameters:
            DecodeParameters(Answer, Sources.Parameters, MeterErrors);
            MeterParametersRead();
            break;
        case cmdSetParameters:
            MeterParametersSet();
            break;
        case cmdStatus:
            DecodeStatus(Answer, Sources.Status);
            break;
        default:
            break;
    }
    LabelAnswer->SetCaption(AnswerText(Code, Answer, context));
}

// ------------------------------------------------------------------ dispatchers

void TFormMain::TimerCommandTimer(TObject*) {
    TimerCommand->SetEnabled(false);
    TimerCommand->SetInterval(10);
    const int input = Sources.Status.InputTwo ? 1 : 0;
    switch (TimerCommand->Tag()) {
        case cmdReset:
            NReset->Click();
            break;
        case cmdStatus:
            N36->Click();
            break;
        case cmdCalibratorOutput:
            LinkState.ToCalibrator = true;
            N5->Click();
            break;
        case cmdDCVoltage:
            LinkState.ToCalibrator = false;
            N10->Click();
            break;
        case cmdMeterZero:
            LinkState.ToCalibrator = false;
            Sources.Status.OkSet[input] = true;
            OkV->Click();
            break;
        case cmdMeterControl:
            LinkState.ToCalibrator = false;
            N23->Click();
            break;
        case cmdCancelOk:
            LinkState.ToCalibrator = false;
            Sources.Status.OkSet[input] = false;
            Ok_Reset->SetHint(QStringLiteral("1"));
            Ok_Reset->Click();
            break;
        default:
            return;
    }
    NSend->Click();
}

void TFormMain::TimerQueryTimer(TObject*) {
    TimerQuery->SetInterval(static_cast<Cardinal>(PollIntervalMs));
    N24->Click();
    NSend->Click();
}

void TFormMain::TimerReadADCTimer(TObject*) {
    NUadcQuery->Click();
    NSend->Click();
}

void TFormMain::SB_TestClick(TObject*) {
    N24->Click();
    NSend->Click();
}

void TFormMain::TimerMessageOffTimer(TObject*) {
    TimerMessageOff->SetEnabled(false);
    if (FormMessage) FormMessage->Close();
}

void TFormMain::TimerTimeOutUSBTimer(TObject*) {
    USBTimeOutElapsed();
}
