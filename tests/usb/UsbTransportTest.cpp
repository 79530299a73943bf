// The USB transport over the simulated bus: round trips by serial number,
// the simulator's faults, devices pulled out and plugged in again, failures
// that are not a lost device, the receive limits, and the libftdi1 back-end
// on a machine without devices.
#include "link/D2XXUnit.h"
#include "link/Protocol.h"
#include "tests/support/FaultCases.h"
#include "tests/usb/SimBenchEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

const std::string SerialU = "TZ2024U17";
const std::string SerialI = "TZ2024I42";

// The program's side of two instruments on USB, set up as the device choice
// opens a device: 57600 baud, 8 data bits, one stop bit, no parity, reset,
// 20 ms time-outs.
class UsbLink : public ::testing::Test {
protected:
    std::shared_ptr<TSimUsbBus> Bus = std::make_shared<TSimUsbBus>();
    TSimBench Bench;
    TUSB UsbU, UsbI;
    std::vector<TUSB*> Gone;
    int CursorResets = 0;
    RequestRecord Request;
    TransmitFrame Frame;

    void SetUp() override {
        FT_SetBackend(Bus);
        Bus->Plug({SerialU, "TZ651K USB"}, std::make_shared<TSimBenchEngine>(Bench, sdMeter));
        Bus->Plug({SerialI, "TZ651C USB"}, std::make_shared<TSimBenchEngine>(Bench, sdCalibrator));
        USBWindow.ResetCursor = [this] { ++CursorResets; };
        for (TUSB* u : {&UsbU, &UsbI}) u->OnDeviceGone = [this](TUSB* s) { Gone.push_back(s); };
        ASSERT_EQ(OpenAsTheDeviceChoiceDoes(UsbU, SerialU), FT_OK);
        ASSERT_EQ(OpenAsTheDeviceChoiceDoes(UsbI, SerialI), FT_OK);
    }

    void TearDown() override {
        USBWindow = TUSBWindowHooks();
        CurrentUSB = nullptr;
        FT_SetBackend(nullptr);
    }

    static FT_STATUS OpenAsTheDeviceChoiceDoes(TUSB& usb, const std::string& serial) {
        usb.FT_Enable_Error_Report = true;
        const FT_STATUS s = usb.Open_USB_Device_By_Serial_Number(QString::fromStdString(serial));
        if (s != FT_OK) return s;
        usb.FT_Current_Baud = 57600;
        usb.FT_Current_DataBits = 8;
        usb.FT_Current_StopBits = 0;
        usb.FT_Current_Parity = 0;
        usb.FT_Current_FlowControl = 0;
        usb.Set_USB_Device_BaudRate();
        usb.Set_USB_Device_DataCharacteristics();
        usb.Reset_USB_Device();
        return usb.Set_USB_Device_TimeOuts(USBReadTimeOutMs, USBReadTimeOutMs);
    }

    static Byte Destination(TSimDevice d) { return d == sdCalibrator ? CalibratorAddress : 1; }

    TUSBTransfer Exchange(TSimDevice d, Byte code, AnswerRecord& a, const TRequestSources& s = TRequestSources()) {
        EXPECT_TRUE(PrepareRequest(Request, Destination(d), code, s)) << int(code);
        BuildFrame(Request, Frame);
        return USBTransfer(d == sdCalibrator ? UsbI : UsbU, Frame, a);
    }
};

TEST_F(UsbLink, EveryCommandRoundTripsBySerialNumber) {
    TRequestSources s;
    s.CalBand = 2;
    s.CalLevel = 5;
    s.CancelOkHint = QStringLiteral("1");
    s.CalibrationMode = 1;
    for (const TCommandInfo& c : CommandSet()) {
        std::vector<TSimDevice> devices;
        if (c.Target != ctCalibrator) devices.push_back(sdMeter);
        if (c.Target != ctMeter) devices.push_back(sdCalibrator);
        for (TSimDevice d : devices) {
            const int before = Bench.FramesTaken(d);
            AnswerRecord a;
            const TUSBTransfer t = Exchange(d, c.Code, a, s);
            EXPECT_EQ(t.Status, FT_OK);
            const TAnswerCheck check = CheckAnswer(a, c.Code, Destination(d));
            EXPECT_EQ(check.Kind, akNone) << "code " << int(c.Code) << " device " << d << ": "
                                          << check.Text.toStdString();
            EXPECT_EQ(Bench.FramesTaken(d), before + 1);
            const std::vector<Byte> sent(Request.Bytes, Request.Bytes + 2 + Request.N());
            EXPECT_EQ(Bench.LastRequest(d), sent) << "code " << int(c.Code);
            // The body went out with space parity, and that is where it stays.
            EXPECT_EQ(Bus->Line(d == sdMeter ? SerialU : SerialI).Parity, FT_PARITY_SPACE);
        }
    }
    // The decoders read what the instruments hold.
    AnswerRecord a;
    Exchange(sdMeter, cmdGetID, a);
    EXPECT_EQ(IdentificationText(a), QStringLiteral("TZ651К №20240017"));
    EXPECT_TRUE(Gone.empty());
    EXPECT_EQ(CursorResets, 0);
}

TEST_F(UsbLink, TheAddressBitIsTheParity) {
    // The same frame written with no parity at all reaches no instrument.
    PrepareRequest(Request, 1, cmdReset, TRequestSources());
    BuildFrame(Request, Frame);
    UsbU.FT_Current_Parity = FT_PARITY_NONE;
    UsbU.Set_USB_Device_DataCharacteristics();
    UsbU.FT_Out_Buffer[0] = Frame.Address;
    std::copy(Frame.Block, Frame.Block + Frame.Length, UsbU.FT_Out_Buffer + 1);
    int written = 0;
    EXPECT_EQ(UsbU.Write_USB_Device_Buffer(1 + Frame.Length, written), FT_OK);
    EXPECT_EQ(written, 1 + Frame.Length);
    EXPECT_EQ(Bench.FramesTaken(sdMeter), 0);
}

TEST_F(UsbLink, FaultsGiveTheSameOutcomesAsOnAComPort) {
    for (const TFaultCase& c : FaultCases) {
        Bench.AddFault(sdMeter, {c.Kind, c.Code, 1, c.Param});
        AnswerRecord a;
        EXPECT_EQ(Exchange(sdMeter, c.Code, a).Status, FT_OK) << c.Text;
        const TAnswerCheck r = CheckAnswer(a, c.Code, 1);
        EXPECT_EQ(r.Kind, c.Outcome) << c.Text;
        EXPECT_EQ(r.Text, QString::fromUtf8(c.Text));
        // One answer was hit; the next exchange is clean (a late answer of
        // the last one is dropped by the reset before the send).
        Exchange(sdMeter, c.Code, a);
        EXPECT_EQ(CheckAnswer(a, c.Code, 1).Kind, akNone) << c.Text;
    }
    EXPECT_TRUE(Gone.empty());
}

TEST_F(UsbLink, DeviceUnpluggedMidExchangeIsReportedOnceAndListedAgainWhenBack) {
    // Pulled out while the answer is awaited.
    bool pulled = false;
    Bus->OnCall = [&](const char* call) {
        if (!pulled && std::string(call) == "GetQueueStatus") pulled = Bus->Unplug(SerialU);
    };
    AnswerRecord a;
    TUSBTransfer t = Exchange(sdMeter, cmdExchangeTest, a);
    ASSERT_TRUE(pulled);
    EXPECT_TRUE(t.Gone);
    EXPECT_EQ(t.Status, FT_IO_ERROR);
    EXPECT_EQ(a.AddressCount, 0);
    ASSERT_EQ(Gone.size(), 1u);
    EXPECT_EQ(Gone[0], &UsbU);
    EXPECT_EQ(CursorResets, 1);
    // A second failing call of the same object reports nothing; closing the
    // device during the handling neither.
    EXPECT_EQ(UsbU.Get_USB_Device_QueueStatus(), FT_IO_ERROR);
    UsbU.Close_USB_Device();
    EXPECT_EQ(Gone.size(), 1u);
    // The other instrument works on.
    EXPECT_EQ(Exchange(sdCalibrator, cmdReset, a).Status, FT_OK);
    EXPECT_EQ(CheckAnswer(a, cmdReset, CalibratorAddress).Kind, akNone);

    TUSB search;
    search.FT_Enable_Error_Report = false;
    ASSERT_EQ(search.GetFTDeviceCount(), FT_OK);
    EXPECT_EQ(search.FT_Device_Count, 1u);

    // Plugged in again: listed, opened by its serial number, answering.
    Bus->Plug({SerialU, "TZ651K USB"}, std::make_shared<TSimBenchEngine>(Bench, sdMeter));
    ASSERT_EQ(search.GetFTDeviceCount(), FT_OK);
    ASSERT_EQ(search.FT_Device_Count, 2u);
    ASSERT_EQ(search.GetFTDeviceSerialNo(1), FT_OK);
    EXPECT_EQ(search.FT_Device_String, SerialU);
    ASSERT_EQ(search.GetFTDeviceDescription(1), FT_OK);
    EXPECT_EQ(search.FT_Device_String, "TZ651K USB");
    ASSERT_EQ(OpenAsTheDeviceChoiceDoes(UsbU, SerialU), FT_OK);
    EXPECT_EQ(Exchange(sdMeter, cmdReset, a).Status, FT_OK);
    EXPECT_EQ(CheckAnswer(a, cmdReset, 1).Kind, akNone);
}

TEST_F(UsbLink, VanishingInstrumentGoesAwayWithItsRequest) {
    Bench.AddFault(sdMeter, {sfVanish, cmdExchangeTest, 1, 0});
    AnswerRecord a;
    const TUSBTransfer t = Exchange(sdMeter, cmdExchangeTest, a);
    EXPECT_TRUE(t.Gone);
    ASSERT_EQ(Gone.size(), 1u);
    EXPECT_FALSE(Bus->Plugged(SerialU));
}

TEST_F(UsbLink, FailureOtherThanALostDeviceIsAFailedAttempt) {
    // Whatever step fails, the transfer says so, the exchange's check makes
    // it an invalid answer (retried and then reported), and the device is not
    // taken for gone.
    for (const char* step : {"ResetDevice", "SetDataCharacteristics", "Write", "GetQueueStatus", "Read"}) {
        bool hit = false;
        Bus->OnCall = [&](const char* call) {
            if (!hit && std::string(call) == step) {
                Bus->FailNextCall(SerialU, FT_OTHER_ERROR);
                hit = true;
            }
        };
        AnswerRecord a;
        const int resets = CursorResets;
        const TUSBTransfer t = Exchange(sdMeter, cmdExchangeTest, a);
        EXPECT_TRUE(hit) << step;
        EXPECT_EQ(t.Status, FT_OTHER_ERROR) << step;
        EXPECT_FALSE(t.Gone) << step;
        const TAnswerCheck c = CheckAnswer(a, cmdExchangeTest, 1, HostAddressValue, static_cast<int>(t.Status));
        EXPECT_EQ(c.Kind, akInvalid) << step;
        EXPECT_EQ(c.Text, QStringLiteral("Ошибка порта - 12h.")) << step;
        EXPECT_EQ(CursorResets, resets + 1) << step;
        // The next attempt runs normally.
        Bus->OnCall = nullptr;
        EXPECT_EQ(Exchange(sdMeter, cmdExchangeTest, a).Status, FT_OK) << step;
        EXPECT_EQ(CheckAnswer(a, cmdExchangeTest, 1).Kind, akNone) << step;
    }
    EXPECT_TRUE(Gone.empty());
}

TEST_F(UsbLink, ListingSkipsOpenDevicesButTheirWrapperKnowsThem) {
    TUSB search;
    search.FT_Enable_Error_Report = false;
    ASSERT_EQ(search.GetFTDeviceCount(), FT_OK);
    ASSERT_EQ(search.FT_Device_Count, 2u);
    EXPECT_NE(search.GetFTDeviceSerialNo(0), FT_OK);
    EXPECT_EQ(search.FT_Device_String, "");
    ASSERT_EQ(UsbU.USB_FT_GetDeviceInfo(0, 0, UsbU.SerialNumber, UsbU.Description), FT_OK);
    EXPECT_STREQ(UsbU.SerialNumber, SerialU.c_str());
    EXPECT_STREQ(UsbU.Description, "TZ651K USB");
    // Once closed, it lists.
    UsbU.Close_USB_Device();
    ASSERT_EQ(search.GetFTDeviceSerialNo(0), FT_OK);
    EXPECT_EQ(search.FT_Device_String, SerialU);
    EXPECT_TRUE(Gone.empty());
}

TEST_F(UsbLink, OpenUsesAtMost49CharactersOfTheSerialNumber) {
    const std::string serial49(49, 'S');
    Bus->Plug({serial49, "long"}, nullptr);
    TUSB usb;
    EXPECT_EQ(usb.Open_USB_Device_By_Serial_Number(QString::fromStdString(serial49 + "01234567890")), FT_OK);
    EXPECT_NE(usb.FT_HANDLE, 0u);
    EXPECT_STREQ(usb.FT_Device_String_Buffer, serial49.c_str());
}

TEST_F(UsbLink, MissingSerialNumberIsADeviceNotFound) {
    TUSB usb;
    usb.OnDeviceGone = [this](TUSB* s) { Gone.push_back(s); };
    EXPECT_EQ(usb.Open_USB_Device_By_Serial_Number(QStringLiteral("NOPE")), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(usb.FT_HANDLE, 0u);
    // The open call's status is one the device-gone handling acts on.
    EXPECT_EQ(Gone, std::vector<TUSB*>{&usb});
}

TEST_F(UsbLink, EepromUserAreaAndModemLines) {
    ASSERT_EQ(UsbU.USB_FT_EE_Read(), FT_OK);
    EXPECT_STREQ(UsbU.Manufacturer, "FTDI");
    EXPECT_STREQ(UsbU.SerialNumber, SerialU.c_str());
    EXPECT_EQ(UsbU.EEDataBuffer.VendorId, 0x0403);
    EXPECT_EQ(UsbU.USB_FT_WriteEE(3, 0xBEEF), FT_OK);
    EXPECT_EQ(UsbU.USB_FT_ReadEE(3), FT_OK);
    EXPECT_EQ(UsbU.WordRead, 0xBEEF);
    // A user-area size past the buffer writes no more than the buffer.
    UsbU.UserData[63] = 7;
    UsbU.FT_UA_Size = 1000;
    EXPECT_EQ(UsbU.USB_FT_EE_UAWrite(), FT_OK);
    UsbU.UserData[63] = 0;
    EXPECT_EQ(UsbU.USB_FT_EE_UARead(), FT_OK);
    EXPECT_EQ(UsbU.FT_UA_Size, 64);
    EXPECT_EQ(UsbU.UserData[63], 7);
    EXPECT_EQ(UsbU.Set_USB_Device_RTS(), FT_OK);
    EXPECT_EQ(UsbU.Clr_USB_Device_DTR(), FT_OK);
    EXPECT_EQ(UsbU.Get_USB_Device_ModemStatus(), FT_OK);
    EXPECT_EQ(UsbU.FT_Modem_Status, FT_MODEM_CTS);
    EXPECT_EQ(CursorResets, 0);
}

// ------------------------------------------------------------ reception

// A device that answers any address byte with the bytes it is given.
// It keeps every byte it hears with the parity it came with.
class ScriptEngine : public TSimUsbEngine {
public:
    std::vector<Byte> Reply;
    std::vector<std::pair<Byte, Byte>> Heard;  // byte, parity
    void LineByte(Byte b, const TSimLineSettings& line, TSimEngineOutput& out) override {
        Heard.emplace_back(b, line.Parity);
        if (line.Parity == FT_PARITY_MARK) out.Bytes = Reply;
    }
};

std::vector<Byte> Count(int n) {
    std::vector<Byte> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<Byte>(i + 1));
    return v;
}

TEST_F(UsbLink, ReceptionTakesAtMost32BytesInArrivalOrder) {
    const struct {
        int Sent;
        int AddressCount;
        int BodyCount;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {13, 1, 12}, {32, 1, 31}, {40, 1, 31}};
    auto engine = std::make_shared<ScriptEngine>();
    Bus->Plug({"SCRIPT", "script"}, engine);
    TUSB usb;
    ASSERT_EQ(OpenAsTheDeviceChoiceDoes(usb, "SCRIPT"), FT_OK);
    TransmitFrame frame;
    frame.Ready = true;
    frame.Address = 1;
    frame.Length = 1;
    for (const auto& c : cases) {
        engine->Reply = Count(c.Sent);
        AnswerRecord a;
        a.Body[0] = 0xEE;
        const TUSBTransfer t = USBTransfer(usb, frame, a);
        EXPECT_EQ(t.Status, FT_OK);
        EXPECT_EQ(a.AddressCount, c.AddressCount) << c.Sent;
        EXPECT_EQ(a.BodyCount, c.BodyCount) << c.Sent;
        if (c.Sent > 0) {
            EXPECT_EQ(a.Address, 1);
        }
        for (int i = 0; i < a.BodyCount; ++i) EXPECT_EQ(a.Body[i], i + 2) << c.Sent;
    }
}

TEST_F(UsbLink, ReceptionShowsItsProgressWhenAsked) {
    for (bool shown : {false, true}) {
        std::vector<String> texts;
        USBWindow.ShowExchange = [shown] { return shown; };
        USBWindow.StatusText = [&](const String& s) { texts.push_back(s); };
        int processed = 0;
        USBWindow.ProcessMessages = [&] { ++processed; };
        AnswerRecord a;
        Exchange(sdMeter, cmdGetID, a);
        EXPECT_GT(processed, 2);  // the send once, and both loops
        if (shown) {
            ASSERT_GE(texts.size(), 2u);
            EXPECT_EQ(texts.front(), QStringLiteral("Ожидание данных..."));
            EXPECT_EQ(texts.back(), QStringLiteral("Байт принято = 10"));
        } else {
            EXPECT_TRUE(texts.empty());
        }
        // A wait that ends without data clears the panel.
        texts.clear();
        Bench.AddFault(sdMeter, {sfSilent, cmdReset, 1, 0});
        Exchange(sdMeter, cmdReset, a);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), String());
    }
}

TEST_F(UsbLink, TheMainWindowsTimerEndsTheWait) {
    // With the window's timer hooked up, only its tick ends the wait.
    int ticksToGo = 5;
    bool timerOn = false;
    USBWindow.SetTimeOutTimer = [&](bool on) { timerOn = on; };
    USBWindow.ProcessMessages = [&] {
        if (timerOn && --ticksToGo == 0) USBTimeOutElapsed();
    };
    Bench.AddFault(sdMeter, {sfSilent, cmdReset, 1, 0});
    AnswerRecord a;
    EXPECT_EQ(Exchange(sdMeter, cmdReset, a).Status, FT_OK);
    EXPECT_EQ(a.AddressCount, 0);
    EXPECT_EQ(ticksToGo, 0);
    EXPECT_FALSE(timerOn);
}

TEST_F(UsbLink, SendTakesTheFrameBeforeTheMessagesRun) {
    // A handler run by the messages builds the next request into the same
    // frame and uses the object's buffer; the bytes after this address byte
    // are still this frame's.
    auto engine = std::make_shared<ScriptEngine>();
    Bus->Plug({"SCRIPT", "script"}, engine);
    TUSB usb;
    ASSERT_EQ(OpenAsTheDeviceChoiceDoes(usb, "SCRIPT"), FT_OK);
    PrepareRequest(Request, 1, cmdExchangeTest, TRequestSources());
    BuildFrame(Request, Frame);
    std::vector<std::pair<Byte, Byte>> expected{{Frame.Address, FT_PARITY_MARK}};
    for (int i = 0; i < Frame.Length; ++i) expected.emplace_back(Frame.Block[i], FT_PARITY_SPACE);
    int runs = 0;
    USBWindow.ProcessMessages = [&] {
        if (runs++ > 0) return;
        PrepareRequest(Request, CalibratorAddress, cmdGetID, TRequestSources());
        BuildFrame(Request, Frame);
        std::fill(std::begin(Frame.Block), std::end(Frame.Block), Byte(0xEE));
        std::fill(std::begin(usb.FT_Out_Buffer), std::end(usb.FT_Out_Buffer), Byte(0xDD));
    };
    CurrentUSB = &usb;
    usb.FT_IO_Status = 0;
    USBSendFrame(Frame);
    EXPECT_EQ(usb.FT_IO_Status, 0);
    EXPECT_EQ(runs, 1);  // once, before the body goes out
    EXPECT_EQ(engine->Heard, expected);
}

TEST_F(UsbLink, AWaitEndsAfterANestedReceiveSwitchedTheTimerOff) {
    // The meter is silent. While its answer is awaited, the messages run an
    // exchange with the calibrator, whose receive stops the shared timer.
    Bench.AddFault(sdMeter, {sfSilent, cmdReset, 1, 0});
    bool timerOn = false;
    int timerTicks = 0;
    USBWindow.SetTimeOutTimer = [&](bool on) {
        timerOn = on;
        timerTicks = 0;
    };
    bool nestedDone = false, inNested = false, forced = false;
    int runsAfterNested = 0;
    AnswerRecord nested;
    TUSBTransfer nestedResult;
    USBWindow.ProcessMessages = [&] {
        // The window's timer: ticks after many message runs, if it is on.
        if (timerOn && ++timerTicks == 1000) USBTimeOutElapsed();
        if (inNested) return;
        if (!nestedDone) {
            inNested = true;
            TransmitFrame f;
            RequestRecord r;
            PrepareRequest(r, CalibratorAddress, cmdReset, TRequestSources());
            BuildFrame(r, f);
            nestedResult = USBTransfer(UsbI, f, nested);
            inNested = false;
            nestedDone = true;
        } else if (++runsAfterNested == 3000 && !USBTimeOut) {
            // Each poll takes at least a millisecond, so the 300 ms limit has
            // long passed: this wait would never end on its own.
            forced = true;
            USBTimeOutElapsed();
        }
    };
    AnswerRecord a;
    const TUSBTransfer t = Exchange(sdMeter, cmdReset, a);
    ASSERT_TRUE(nestedDone);
    EXPECT_EQ(nestedResult.Status, FT_OK);
    EXPECT_EQ(CheckAnswer(nested, cmdReset, CalibratorAddress).Kind, akNone);
    EXPECT_FALSE(forced);
    EXPECT_EQ(t.Status, FT_OK);
    EXPECT_EQ(a.AddressCount, 0);
    EXPECT_FALSE(timerOn);
}

TEST(UsbObject, IsAnObjectCreatedClosedWithItsDefaults) {
    TUSB usb;
    const TObject* asObject = &usb;
    EXPECT_EQ(asObject->ClassName(), QStringLiteral("TUSB"));
    EXPECT_EQ(usb.FT_HANDLE, 0u);
    EXPECT_EQ(usb.FT_XON_Value, 17);
    EXPECT_EQ(usb.FT_XOFF_Value, 19);
    EXPECT_EQ(usb.FT_EVENT_Value, 0);
    EXPECT_EQ(usb.FT_ERROR_Value, 0);
    EXPECT_TRUE(usb.FT_Enable_Error_Report);
    EXPECT_EQ(usb.FT_IO_Status, 0);
    EXPECT_EQ(usb.FT_TimeOut_Count, 0);
    EXPECT_EQ(usb.FT_All_Bytes_Received, 0);
}

TEST(UsbText, DeviceGoneMessage) {
    EXPECT_EQ(USBDeviceGoneText(QStringLiteral("TZ651K USB (№ A1)")),
              QStringLiteral("Устройство TZ651K USB (№ A1) отключено!"));
}

// ------------------------------------------------------------ libftdi1

TEST(LibFtdi, NoDeviceIsListedAndAMissingSerialNumberIsNotFound) {
    FT_SetBackend(MakeLibFtdiBackend());
    TUSB usb;
    int gone = 0;
    usb.OnDeviceGone = [&](TUSB*) { ++gone; };
    // Listing with reporting off, as the device search lists.
    usb.FT_Enable_Error_Report = false;
    ASSERT_EQ(usb.GetFTDeviceCount(), FT_OK);
    if (usb.FT_Device_Count > 0) GTEST_SKIP() << "this machine has FTDI devices";
    EXPECT_EQ(usb.GetFTDeviceSerialNo(0), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(gone, 0);
    usb.FT_Enable_Error_Report = true;
    EXPECT_EQ(usb.Open_USB_Device_By_Serial_Number(QStringLiteral("A1B2C3D4")), FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(usb.FT_HANDLE, 0u);
    EXPECT_EQ(gone, 1);
    // Calls on the handle that never opened fail cleanly.
    int got = 0;
    EXPECT_EQ(usb.Read_USB_Device_Buffer(32, got), FT_INVALID_HANDLE);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(usb.FT_IO_Status, static_cast<int>(FT_INVALID_HANDLE));
    FT_SetBackend(nullptr);
}

}  // namespace
