// The exchange of one command, driven through the main window's hidden
// command menu and "Передать", against the simulated instruments on COM ports
// and on USB: every command's round trip, the checks and the attempts, the
// link-error dialogs, an exchange overtaken by another, closing during an
// exchange and the loss of a USB device.
#include "tests/mainwin/MainWinFixture.h"

#include "numedits/FlEdit.h"
#include "ranges/Ranges.h"

#include "platform/core/Clock.h"

namespace {

const String CalibratorLost = QStringLiteral("Ошибка связи с калибратором номинальных токов\nи напряжений TZ651С!");

// What the answer label shows after a good answer to each command.
String ExpectedText(Byte code, TSimDevice d) {
    switch (code) {
        case cmdReset:
            return QStringLiteral("Прибор в режиме сброса");
        case cmdGetID:
            return d == sdMeter ? IdU : IdI;
        case cmdStatus:
            return QStringLiteral("Состояние прибора считано");
        case cmdReadParameters:
            return QStringLiteral("Считаны параметры прибора");
        case cmdSetParameters:
            return QStringLiteral("Параметры прибора установлены");
        case cmdScreen:
            return QStringLiteral("Экран подключен");
        case cmdExchangeTest:
            return QStringLiteral("Тест обмена - ОК");
        case cmdCalibratorOutput:
            return QStringLiteral("Выходное напряжение калибратора установлено");
        case cmdCalibratorRead:
            return QStringLiteral("Считано состояние TZ651C");  // the output was set just before
        case cmdCalibratorZero:
            return QStringLiteral("Комплектный нуль калибратора установлен");
        case cmdDCVoltage:
            return QStringLiteral("Режим измерение постоянного напряжения");
        case cmdReadValue:
            return QStringLiteral("Считано измеренное значение");
        case cmdMeterZero:
            return QStringLiteral("Комплектный нуль вольтметра установлен");
        case cmdMeterControl:
            return QStringLiteral("Параметры вольтметра установлены");
        case cmdCancelOk:
            return QStringLiteral("Комплектный нуль отменен");
        case cmdCalibrate:
            return QStringLiteral("Автокалибровка прибора");
        default:
            return String();
    }
}

TEST_P(MainWindowLink, EveryCommandRoundTripsOnBothInstruments) {
    Connect(GetParam());
    // Linking the calibrator sends it nothing; the meter is asked who it is.
    EXPECT_EQ(Panel(0), GetParam() == trCom ? QStringLiteral("COM1 - готов") : Caption(DescriptionI, SerialI));
    EXPECT_EQ(Panel(1), IdU + (GetParam() == trCom ? QStringLiteral(" (COM2)") : QStringLiteral(" (USB)")));
    Main->Sources.CalBand = 2;
    Main->Sources.CalLevel = 5;
    Main->Sources.CalibrationMode = 1;
    Main->Ok_Reset->SetHint(QStringLiteral("1"));
    for (const TCommandInfo& c : CommandSet()) {
        if (!c.Item || !*c.Item) continue;  // no item selects it
        std::vector<TSimDevice> targets;
        if (c.Target != ctCalibrator) targets.push_back(sdMeter);
        if (c.Target != ctMeter) targets.push_back(sdCalibrator);
        for (TSimDevice d : targets) {
            SCOPED_TRACE(::testing::Message() << "command " << int(c.Code) << (d == sdMeter ? " U" : " I"));
            const int before = Bench.FramesTaken(d);
            HoldSequence();
            Send(d, c.Code);
            RestSequence();
            EXPECT_EQ(Bench.FramesTaken(d), before + 1);
            EXPECT_EQ(Bench.LastRequest(d).at(4), c.Code);
            EXPECT_EQ(Answer(), ExpectedText(c.Code, d));
            EXPECT_EQ(Main->LabelCommand->Caption(),
                      String::fromUtf16(c.Caption) + (d == sdMeter ? QStringLiteral(" (U)") : QStringLiteral(" (I)")));
            EXPECT_TRUE(Main->CommandItem(c.Code)->Checked());
        }
    }
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Panel(0), IdI + (GetParam() == trCom ? QStringLiteral(" (COM1)") : QStringLiteral(" (USB)")));

    // The monitor's lines for a reset of the meter at address 1.
    HoldSequence();
    Send(sdMeter, cmdReset);
    RestSequence();
    EXPECT_EQ(FormInterface->LabelSend->Caption(), QStringLiteral("01 03 44 00 01 74 "));
    EXPECT_EQ(FormInterface->LabelReceive->Caption(), QStringLiteral("00 03 04 01 01 78 "));

    if (!SnapshotFolder().isEmpty()) {
        const std::string name = GetParam() == trCom ? "com" : "usb";
        Main->Panel_Transmit->SetVisible(true);
        Main->Show();
        TestHooks::SaveWindowPicture(Main, SnapshotFolder(), QString::fromStdString("mainwin-link-" + name));
        FormInterface->Show();
        TestHooks::SaveWindowPicture(FormInterface, SnapshotFolder(),
                                     QString::fromStdString("mainwin-monitor-" + name));
    }
}

struct TFaultCase {
    TSimFaultKind Kind;
    int Param;
    Byte Command;
    const char16_t* Text;
};

// Every fault of an answer: four attempts (one for the identification), the
// fault's text in the answer label, then the link-error dialog; a fault that
// clears before the last attempt ends well without a dialog.
TEST_P(MainWindowLink, FailedAnswersAreRetriedThenReported) {
    Connect(GetParam());
    const TFaultCase cases[] = {
        {sfSilent, 0, cmdExchangeTest, u"Нет ответа!"},
        {sfCut, 0, cmdStatus, u"Неверная длина посылки."},
        {sfWrongLength, 0, cmdExchangeTest, u"Неверная длина посылки."},
        {sfBadCheck, 0, cmdExchangeTest, u"Ошибка CRC 0-го блока!"},
        {sfWrongHost, 0, cmdExchangeTest, u"Неверный адрес ответа!"},
        {sfWrongResponder, 0, cmdExchangeTest, u"Неверный адрес прибора!"},
        {sfShort, 0, cmdReadValue, u"Неверная длина посылки."},  // a reading without its data
        {sfDeviceError, 34, cmdExchangeTest, u"Предел не установлен"},
        {sfDeviceError, 2, cmdExchangeTest, u"00 04 04 01 AA 02 "},  // no text: the received bytes
    };
    for (const TFaultCase& f : cases) {
        SCOPED_TRACE(::testing::Message() << "fault " << int(f.Kind) << " " << f.Param);
        Bench.ClearFaults();
        Bench.AddFault(sdMeter, {f.Kind, f.Command, -1, f.Param});
        const int boxes = Boxes.Count();
        const int before = Bench.FramesTaken(sdMeter);
        // After the report, the answered command still takes its step.
        HoldSequence();
        Send(sdMeter, f.Command);
        RestSequence();
        EXPECT_EQ(Bench.FramesTaken(sdMeter), before + 4);
        const String text = String::fromUtf16(f.Text);
        if (f.Kind == sfDeviceError && f.Param == 2)
            EXPECT_TRUE(Answer().startsWith(text)) << Answer().toStdString();
        else
            EXPECT_EQ(Answer(), text);
        ASSERT_EQ(Boxes.Count(), boxes + 1);
        EXPECT_EQ(Boxes.Last().Text, MeterLost);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_FALSE(Main->NStart_Compare->Enabled());
        EXPECT_FALSE(Main->TB_Compare->Enabled());
        EXPECT_FALSE(Main->TB_Meter->Enabled());
    }

    // Three failures, then a good answer.
    Bench.ClearFaults();
    Bench.AddFault(sdMeter, {sfBadCheck, cmdExchangeTest, 3, 0});
    int boxes = Boxes.Count();
    int before = Bench.FramesTaken(sdMeter);
    Send(sdMeter, cmdExchangeTest);
    EXPECT_EQ(Bench.FramesTaken(sdMeter), before + 4);
    EXPECT_EQ(Answer(), QStringLiteral("Тест обмена - ОК"));
    EXPECT_EQ(Boxes.Count(), boxes);

    // The identification has a single attempt.
    Bench.ClearFaults();
    Bench.AddFault(sdMeter, {sfSilent, cmdGetID, -1, 0});
    before = Bench.FramesTaken(sdMeter);
    Send(sdMeter, cmdGetID);
    EXPECT_EQ(Bench.FramesTaken(sdMeter), before + 1);
    EXPECT_EQ(Answer(), QStringLiteral("Нет ответа!"));
    EXPECT_EQ(Boxes.Last().Text, MeterLost);

    // The calibrator has its own dialog.
    Bench.ClearFaults();
    Bench.AddFault(sdCalibrator, {sfSilent, cmdReset, -1, 0});
    boxes = Boxes.Count();
    before = Bench.FramesTaken(sdCalibrator);
    Send(sdCalibrator, cmdReset);
    EXPECT_EQ(Bench.FramesTaken(sdCalibrator), before + 4);
    ASSERT_EQ(Boxes.Count(), boxes + 1);
    EXPECT_EQ(Boxes.Last().Text, CalibratorLost);
}

// An instrument's "other mode" error is retried after the short pause only:
// with a retry pause far beyond the wait the four attempts still end in time.
TEST_P(MainWindowLink, DeviceErrorIsRetriedAfterTheShortPauseOnly) {
    Connect(GetParam());
    Main->LinkState.RetryPause = 600000;
    Bench.AddFault(sdMeter, {sfDeviceError, cmdStatus, -1, 16});
    const int before = Bench.FramesTaken(sdMeter);
    const std::uint64_t start = GetTickCount64();
    Send(sdMeter, cmdStatus);
    EXPECT_GE(GetTickCount64() - start, 3u * 222u);
    EXPECT_EQ(Bench.FramesTaken(sdMeter), before + 4);
    EXPECT_EQ(Answer(), QStringLiteral("Прибор находится в другом режиме!"));
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, MeterLost);
}

// A lost link while a comparison start waits blames the instrument that
// failed, and leaves the parameters and the test button usable.
TEST_P(MainWindowLink, FailureDuringAPendingStartMarksTheFailingLink) {
    Connect(GetParam());
    for (TSimDevice d : {sdMeter, sdCalibrator}) {
        SCOPED_TRACE(d == sdMeter ? "meter" : "calibrator");
        Main->LinkState.LinkReadyI = Main->LinkState.LinkReadyU = true;
        Main->TB_Params->SetEnabled(false);
        Main->TB_Test->SetEnabled(false);
        Main->StartPending = true;
        Bench.ClearFaults();
        Bench.AddFault(d, {sfSilent, cmdReset, -1, 0});
        Send(d, cmdReset);
        EXPECT_EQ(Boxes.Last().Text,
                  (d == sdMeter ? MeterLost : CalibratorLost) + QStringLiteral("\nКомпарирование остановлено."));
        EXPECT_EQ(Main->LinkState.LinkReadyU, d != sdMeter);
        EXPECT_EQ(Main->LinkState.LinkReadyI, d != sdCalibrator);
        EXPECT_FALSE(Main->NStart_Compare->Enabled());
        EXPECT_TRUE(Main->TB_Params->Enabled());
        EXPECT_TRUE(Main->TB_Test->Enabled());
    }
}

// Command 6 sends the new address to the old one; the link moves to it as
// the request is built, for every later request, whatever the meter says.
TEST_P(MainWindowLink, MeterAddressMovesWithTheRequestOfCommandSix) {
    Connect(GetParam());
    Main->Sources.NewAddress = 5;
    Send(sdMeter, cmdSetParameters);
    EXPECT_EQ(Answer(), QStringLiteral("Параметры прибора установлены"));
    EXPECT_EQ(Bench.LastRequest(sdMeter).at(0), 1);
    EXPECT_EQ(Main->LinkState.MeterAddress, 5);
    EXPECT_EQ(Bench.MeterAddress(), 5);
    Send(sdMeter, cmdExchangeTest);
    EXPECT_EQ(Answer(), QStringLiteral("Тест обмена - ОК"));
    EXPECT_TRUE(FormInterface->LabelSend->Caption().startsWith(QStringLiteral("05 ")));

    Main->Sources.NewAddress = 241;  // refused by the meter
    Send(sdMeter, cmdSetParameters);
    EXPECT_EQ(Answer(), QStringLiteral("Допустимый адрес от 0 до 240"));
    EXPECT_EQ(Bench.LastRequest(sdMeter).at(0), 5);
    EXPECT_EQ(Main->LinkState.MeterAddress, 241);
    EXPECT_EQ(Bench.MeterAddress(), 5);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, MeterLost);
}

// The meter's port with line errors on demand: each of the next Times
// receptions meets the error word Word.
class TLineErrorPort : public TSerialPort {
public:
    explicit TLineErrorPort(std::string MeterPath) : FMeterPath(std::move(MeterPath)) {}
    static inline unsigned Word = 0;
    static inline int Times = 0;
    int LineErrors(unsigned& e) override {
        const int r = TSerialPort::LineErrors(e);
        // Space parity: the answer is awaited.
        if (Path().toStdString() == FMeterPath && Parity() == spSpace && Times > 0) {
            --Times;
            e |= Word;
        }
        return r;
    }

private:
    std::string FMeterPath;
};

// A line error other than parity ends the reception and counts as a failed
// attempt with the port's error word: the exchange tries again, and after
// the last attempt reports the lost link. Parity errors alone are the
// address bit and pass.
TEST_F(MainWindowTest, LineErrorsAreFailedAttempts) {
    ServeComPorts();
    const std::string meter = Server->DevicePath(sdMeter);
    Comm.OnCreatePort = [meter] { return std::make_unique<TLineErrorPort>(meter); };
    TLineErrorPort::Times = 0;
    Main->COM_I1->Click();
    Main->COM_U2->Click();
    ASSERT_TRUE(WaitIdle());
    const struct {
        const char* Name;
        unsigned Word;
        int Times;
        int Frames;  // the meter took
        const char16_t* Answer;
        bool Reported;
    } cases[] = {
        {"one framing error, then a good answer", CE_FRAME, 1, 2, u"Тест обмена - ОК", false},
        {"parity errors only", CE_RXPARITY, 4, 1, u"Тест обмена - ОК", false},
        {"overruns at every attempt", CE_OVERRUN, 4, 4, u"Ошибка порта - 02h.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLineErrorPort::Word = c.Word;
        TLineErrorPort::Times = c.Times;
        const int frames = Bench.FramesTaken(sdMeter), boxes = Boxes.Count();
        Send(sdMeter, cmdExchangeTest);
        // A line error may end an attempt before the meter has read its
        // frame: the last frame reaches it after the exchange has ended.
        EXPECT_TRUE(Bench.WaitFrames(sdMeter, frames + c.Frames, 10000));
        EXPECT_EQ(Bench.FramesTaken(sdMeter), frames + c.Frames);
        EXPECT_EQ(Answer(), String::fromUtf16(c.Answer));
        EXPECT_EQ(Boxes.Count(), boxes + (c.Reported ? 1 : 0));
        if (c.Reported) EXPECT_EQ(Boxes.Last().Text, MeterLost);
        EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (COM2)"));  // the line itself is there
    }
    EXPECT_TRUE(PortMessages.empty());
    TLineErrorPort::Times = 0;
}

// Choosing another command for the meter while its exchange waits between
// attempts ends that exchange: no further attempt, no dialog.
TEST_P(MainWindowLink, ANewCommandOvertakesAWaitingExchange) {
    Connect(GetParam());
    Main->LinkState.RetryPause = 400;
    Bench.AddFault(sdMeter, {sfSilent, cmdExchangeTest, -1, 0});
    TTimer chooser(nullptr);
    chooser.SetEnabled(false);
    chooser.SetInterval(20);
    int resets = 0;
    const int before = Bench.FramesTaken(sdMeter);
    chooser.OnTimer = [&](TObject*) {
        if (Bench.FramesTaken(sdMeter) == before) return;  // not yet under way
        chooser.SetEnabled(false);
        Main->LinkState.ToCalibrator = false;
        Bus->OnCall = [&](const char* call) { resets += std::string(call) == "ResetDevice"; };
        Main->NReset->Click();
        Bus->OnCall = nullptr;
    };
    Start(sdMeter, cmdExchangeTest);
    chooser.SetEnabled(true);
    // The conditions are read between event passes, so the overtaken
    // exchange's handler has returned by then.
    ASSERT_TRUE(TestHooks::WaitFor([&] { return Idle() && !chooser.Enabled(); }));
    EXPECT_EQ(Bench.FramesTaken(sdMeter), before + 1);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_TRUE(Main->NReset->Checked());
    EXPECT_EQ(resets, GetParam() == trUsb ? 1 : 0);  // the meter's device is reset
    EXPECT_FALSE(Main->TimerPrd->Enabled());
    EXPECT_FALSE(Main->TimerPriem->Enabled());
}

// Closing the window during an exchange ends it at its next attempt,
// quietly, and lets the links go.
TEST_P(MainWindowLink, ClosingDuringAnExchangeEndsQuietly) {
    Connect(GetParam());
    // An Rоп its range takes: the close says nothing of it.
    Main->FE_R20->SetValue(Dig[0].nom);
    Main->Show();
    Main->LinkState.RetryPause = 400;
    Bench.AddFault(sdMeter, {sfSilent, cmdExchangeTest, -1, 0});
    TTimer closer(nullptr);
    closer.SetEnabled(false);
    closer.SetInterval(20);
    const int before = Bench.FramesTaken(sdMeter);
    closer.OnTimer = [&](TObject*) {
        if (Bench.FramesTaken(sdMeter) == before) return;  // not yet under way
        closer.SetEnabled(false);
        Main->Close();
    };
    Start(sdMeter, cmdExchangeTest);
    closer.SetEnabled(true);
    ASSERT_TRUE(TestHooks::WaitFor([&] { return Main->LinkState.Closing && !Main->TimerPriem->Enabled(); }));
    EXPECT_EQ(Bench.FramesTaken(sdMeter), before + 1);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Main->LinkState.PortHandleU, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Main->LinkState.UsbItemU, nullptr);
    EXPECT_FALSE(Main->LinkState.LinkReadyU);
}

INSTANTIATE_TEST_SUITE_P(Transports, MainWindowLink, ::testing::Values(trCom, trUsb), TransportName);

// ------------------------------------------------------------------ without links, and USB failures

TEST_F(MainWindowTest, WithoutPortOrDeviceNothingIsSent) {
    for (TSimDevice d : {sdMeter, sdCalibrator}) {
        Start(d, cmdExchangeTest);
        EXPECT_FALSE(Main->LinkState.ExchangingU);
        EXPECT_FALSE(Main->LinkState.ExchangingI);
        EXPECT_FALSE(Main->TimerPrd->Enabled());
        EXPECT_FALSE(Main->TimerPriem->Enabled());
    }
    TestHooks::ProcessEvents();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Answer(), String());
}

// A device that goes away during a write: no dialog, the device's message in
// the message window, the meter without a link and the start disabled.
TEST_F(MainWindowTest, UsbWriteFailureEndsWithoutADialog) {
    Connect(trUsb);
    ASSERT_TRUE(Main->NStart_Compare->Enabled());
    const String caption = Caption(DescriptionU, SerialU);
    bool pulled = false;
    Bus->OnCall = [this, &pulled](const char* call) {
        if (!pulled && std::string(call) == "Write" && Main->LinkState.CommandCode == cmdExchangeTest) {
            pulled = true;
            Bus->Unplug(SerialU);
        }
    };
    Send(sdMeter, cmdExchangeTest);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_FALSE(Main->NStart_Compare->Enabled());
    EXPECT_FALSE(Main->TB_Compare->Enabled());
    EXPECT_FALSE(Main->LinkState.LinkReadyU);
    EXPECT_TRUE(Main->LinkState.LinkReadyI);
    EXPECT_TRUE(Main->TB_Params->Enabled());
    EXPECT_TRUE(FormMessage->Visible());
    EXPECT_EQ(FormMessage->Label1->Caption(), QStringLiteral("Устройство ") + caption + QStringLiteral(" отключено!"));
    EXPECT_TRUE(Main->TimerMessageOff->Enabled());
    EXPECT_EQ(Panel(1), QStringLiteral("порт не выбран"));
    EXPECT_TRUE(Main->NoPortU->Checked());
    EXPECT_EQ(UsbItem(sdMeter, caption), nullptr);
    EXPECT_EQ(UsbItem(sdCalibrator, caption), nullptr);
    EXPECT_EQ(Main->USBCaptionU, caption);  // kept for the reconnection
    Bus->OnCall = nullptr;
    // The message window closes itself.
    ASSERT_TRUE(TestHooks::WaitFor([] { return !FormMessage->Visible(); }, 5000));
}

// A USB failure that is not a lost device counts as a failed attempt.
TEST_F(MainWindowTest, OtherUsbFailuresAreRetried) {
    Connect(trUsb);
    Bus->FailNextCall(SerialU, FT_OTHER_ERROR);
    const int before = Bench.FramesTaken(sdMeter);
    Send(sdMeter, cmdExchangeTest);
    EXPECT_EQ(Answer(), QStringLiteral("Тест обмена - ОК"));
    EXPECT_EQ(Bench.FramesTaken(sdMeter), before + 1);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_TRUE(Main->LinkState.LinkReadyU);

    // Failing every time, it ends in the link-error dialog.
    Bus->OnCall = [this](const char* call) {
        if (std::string(call) == "ResetDevice") Bus->FailNextCall(SerialU, FT_OTHER_ERROR);
    };
    Send(sdMeter, cmdExchangeTest);
    Bus->OnCall = nullptr;
    EXPECT_EQ(Answer(), QStringLiteral("Ошибка порта - 12h."));
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, MeterLost);
}

// The meter behind USB with its answers altered on the way: the checks the
// simulator's own faults do not reach.
class TAlteringEngine : public TSimUsbEngine {
public:
    TAlteringEngine(TSimBench& bench) : FInner(bench, sdMeter) {}
    std::function<void(std::vector<Byte>&)> Alter;
    void LineByte(Byte b, const TSimLineSettings& line, TSimEngineOutput& out) override {
        FInner.LineByte(b, line, out);
        if (!out.Bytes.empty() && Alter) Alter(out.Bytes);
    }
    void ChipReset() override { FInner.ChipReset(); }

private:
    TSimBenchEngine FInner;
};

// Bytes: the address byte, then the body (N, flags, responder, function
// code, data) and the check byte of the body's first N + 1 bytes.
void Recheck(std::vector<Byte>& a) {
    const int n = a.at(1);
    a.at(n + 2) = BlockCheckByte(&a[1], n + 1);
}

struct TCheckCase {
    const char16_t* Text;
    std::function<void(std::vector<Byte>&)> Alter;
};

TEST_F(MainWindowTest, EveryCheckOfAnAnswerIsRetriedWithItsText) {
    auto engine = std::make_shared<TAlteringEngine>(Bench);
    Bus->Plug({SerialU, DescriptionU.toStdString()}, engine);
    Main->NUSBFind->Click();
    UsbItem(sdMeter, Caption(DescriptionU, SerialU))->Click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Main->LinkState.LinkReadyU);
    const TCheckCase cases[] = {
        {u"Нет 0-го блока!", [](std::vector<Byte>& a) { a.resize(1); }},
        {u"Посылка, а не ответ!", [](std::vector<Byte>& a) { a.at(2) |= 0x40, Recheck(a); }},
        {u"Ошибка передачи!", [](std::vector<Byte>& a) { a.at(2) |= 0x80, Recheck(a); }},
        {u"Неверный тип прибора!", [](std::vector<Byte>& a) { a.at(2) = Byte((a.at(2) & 0xF0) | 5), Recheck(a); }},
        {u"Неверный код функции!", [](std::vector<Byte>& a) { a.at(4) = Byte(a.at(4) + 1), Recheck(a); }},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(String::fromUtf16(c.Text).toStdString());
        engine->Alter = c.Alter;
        const int boxes = Boxes.Count();
        const int before = Bench.FramesTaken(sdMeter);
        Send(sdMeter, cmdExchangeTest);
        EXPECT_EQ(Bench.FramesTaken(sdMeter), before + 4);
        EXPECT_EQ(Answer(), String::fromUtf16(c.Text));
        ASSERT_EQ(Boxes.Count(), boxes + 1);
        EXPECT_EQ(Boxes.Last().Text, MeterLost);
    }
    engine->Alter = nullptr;
    Send(sdMeter, cmdExchangeTest);
    EXPECT_EQ(Answer(), QStringLiteral("Тест обмена - ОК"));
}

// The USB routines run on the window: the receive time-out timer and the
// reception progress in the lower status bar, shown only when asked for.
TEST_F(MainWindowTest, UsbReceptionUsesTheWindowsTimerAndStatusBar) {
    Connect(trUsb);
    TStatusPanel* progress = Main->StatusBar2->Panels()->Items(0);
    const int starts = Main->TimerTimeOutUSB->StartCount();
    Send(sdMeter, cmdExchangeTest);
    EXPECT_GT(Main->TimerTimeOutUSB->StartCount(), starts);
    EXPECT_FALSE(Main->TimerTimeOutUSB->Enabled());
    EXPECT_EQ(progress->Text(), QStringLiteral("Байт принято = 6"));

    Main->ShowUSBExchange = false;
    progress->SetText(String());
    Send(sdMeter, cmdExchangeTest);
    EXPECT_EQ(progress->Text(), String());

    // No answer: the wait ends by the timer and clears the panel.
    Main->ShowUSBExchange = true;
    Bench.AddFault(sdMeter, {sfSilent, cmdGetID, -1, 0});
    Send(sdMeter, cmdGetID);
    EXPECT_EQ(Answer(), QStringLiteral("Нет ответа!"));
    EXPECT_EQ(progress->Text(), String());
}

// The dispatchers of the sequence: each Tag of the command timer sends its
// command to the instrument it implies.
TEST_F(MainWindowTest, CommandTimerSendsTheCommandOfItsTag) {
    Connect(trCom);
    Main->Sources.CalBand = 2;
    Main->Sources.CalLevel = 5;
    struct {
        int Tag;
        TSimDevice Target;
    } const cases[] = {{cmdCalibratorOutput, sdCalibrator},
                       {cmdDCVoltage, sdMeter},
                       {cmdMeterControl, sdMeter},
                       {cmdMeterZero, sdMeter},
                       {cmdCancelOk, sdMeter},
                       {cmdStatus, sdMeter},
                       {cmdReset, sdMeter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag);
        // Reset and status keep the target: the meter, as the last command left it.
        Main->LinkState.ToCalibrator = false;
        const int before = Bench.FramesTaken(c.Target);
        Main->TimerCommand->SetTag(c.Tag);
        Main->TimerCommand->SetInterval(2000);
        Main->TimerCommand->Timer();
        EXPECT_EQ(Main->TimerCommand->Interval(), 10u);
        HoldSequence();
        ASSERT_TRUE(WaitIdle());
        RestSequence();
        EXPECT_EQ(Bench.FramesTaken(c.Target), before + 1);
        EXPECT_EQ(Bench.LastRequest(c.Target).at(4), c.Tag);
        EXPECT_EQ(Boxes.Count(), 0);
    }
    EXPECT_FALSE(Main->Sources.Status.OkSet[0]);  // 34 set it, 49 cleared it
    EXPECT_EQ(Main->Ok_Reset->Hint(), QStringLiteral("1"));

    // The poll, the reading and the test button (to the meter: the reset of
    // the meter above has turned the target to the calibrator).
    Main->LinkState.ToCalibrator = false;
    Main->TimerQuery->Timer();
    EXPECT_EQ(Main->TimerQuery->Interval(), 120u);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Bench.LastRequest(sdMeter).at(4), cmdExchangeTest);
    Main->TimerReadADC->Timer();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Bench.LastRequest(sdMeter).at(4), cmdReadValue);
    Main->TB_Test->Click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Bench.LastRequest(sdMeter).at(4), cmdExchangeTest);
}

}  // namespace
