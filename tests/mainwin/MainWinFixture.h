#pragma once
// The main window against the simulated instruments: on pseudo-terminals
// behind the COM ports of the settings file's "Ports" section, or in-process
// behind the simulated USB bus. Message boxes are recorded and answered.

#include "app/UnitMain.h"
#include "app/UnitMessage.h"
#include "link/D2XXUnit.h"
#include "link/UnitInterface.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"
#include "tests/usb/SimBenchEngine.h"
#include "tools/instrument-sim/SimServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

enum TTransport { trCom, trUsb };

// What the program says when the meter stops answering.
inline const String MeterLost =
    QStringLiteral("Ошибка связи с измерителем!\nПроверьте кабель связи, сверьте адрес прибора.");

inline const std::string SerialU = "TZ2024U17";
inline const std::string SerialI = "TZ2024I42";
inline const String DescriptionU = QStringLiteral("TZ651K USB");
inline const String DescriptionI = QStringLiteral("TZ651C USB");
inline const String IdU = QStringLiteral("TZ651К №20240017");
inline const String IdI = QStringLiteral("TZ651С №20240042");

class MainWindowTest : public ::testing::Test {
protected:
    // First made and last gone: set before anything of a derived fixture
    // looks at the folder.
    TOwnProgramFolder Home;
    TSimBench Bench;
    std::unique_ptr<TSimServer> Server;
    std::shared_ptr<TSimUsbBus> Bus = std::make_shared<TSimUsbBus>();
    TDataComm Comm;
    TestHooks::TMessageBoxRecorder Boxes;
    std::vector<String> PortMessages;
    TFormMain* Main = nullptr;

    void SetUp() override {
        FT_SetBackend(Bus);
        DataComm = &Comm;
        Comm.OnMessage = [this](const String& m) { PortMessages.push_back(m); };
        FormInterface = TCustomForm::Create<TFormInterface>(nullptr);
        FormMessage = TCustomForm::Create<TFormMessage>(nullptr);
        Main = TCustomForm::Create<TFormMain>(nullptr);
        FormMain = Main;
        // The tests search for devices themselves.
        Main->NAutosearchUSB->SetChecked(false);
        Main->TimerUSBFind->SetEnabled(false);
        Main->LinkState.RetryPause = 20;
    }

    void TearDown() override {
        ExpectNoStrayPorts();
        delete Main;
        FormMain = nullptr;
        delete FormMessage;
        FormMessage = nullptr;
        delete FormInterface;
        FormInterface = nullptr;
        TestHooks::ProcessEvents();
        if (Server) Server->Stop();
        DataComm = nullptr;
        FT_SetBackend(nullptr);
    }

    // ------------------------------------------------------------ links

    static int OpenDescriptors(const std::string& path) {
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            std::error_code gone;  // the iterator's own descriptor is gone by now
            if (std::filesystem::read_symlink(e.path(), gone).string() == path) ++n;
        }
        return n;
    }

    // Every descriptor this process holds on a simulated line is the
    // simulator's own end or a port the window knows as an instrument's: a
    // port left open behind its back would make the next choice of that
    // line "занят".
    void ExpectNoStrayPorts() const {
        if (!Server || !Main) return;
        for (TSimDevice d : {sdCalibrator, sdMeter}) {
            const std::string path = Server->DevicePath(d);
            int known = 1;  // the simulator keeps its end open
            for (THandle h : {Main->LinkState.PortHandleI, Main->LinkState.PortHandleU})
                if (const TSerialPort* p = Comm.Port(h); p && p->Path().toStdString() == path) ++known;
            EXPECT_EQ(OpenDescriptors(path), known) << path;
        }
    }

    // The simulator on pseudo-terminals: COM1 the calibrator, COM2 and COM12
    // the meter, COM3 a port that does not exist.
    void ServeComPorts() {
        Server = std::make_unique<TSimServer>(Bench);
        std::string error;
        ASSERT_TRUE(Server->Open(error)) << error;
        Server->Start();
        TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
        const String pathI = QString::fromStdString(Server->DevicePath(sdCalibrator));
        const String pathU = QString::fromStdString(Server->DevicePath(sdMeter));
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"), pathI);
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM2"), pathU);
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM12"), pathU);
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM3"), QStringLiteral("/nonexistent/ttyX"));
    }

    void PlugUsb(TSimDevice d) {
        if (d == sdMeter)
            Bus->Plug({SerialU, DescriptionU.toStdString()}, std::make_shared<TSimBenchEngine>(Bench, sdMeter));
        else
            Bus->Plug({SerialI, DescriptionI.toStdString()}, std::make_shared<TSimBenchEngine>(Bench, sdCalibrator));
    }

    static String Caption(const String& description, const std::string& serial) {
        return TFormMain::USBItemCaption(description, QString::fromStdString(serial));
    }

    TMenuItem* UsbItem(TSimDevice d, const String& caption) const {
        return (d == sdMeter ? Main->NUSB_U : Main->NUSB_I)->Find(caption);
    }

    // Both instruments linked the way the operator links them.
    void Connect(TTransport t) {
        if (t == trCom) {
            ServeComPorts();
            Main->COM_I1->Click();
            Main->COM_U2->Click();
        } else {
            PlugUsb(sdMeter);
            PlugUsb(sdCalibrator);
            Main->NUSBFind->Click();
            ASSERT_NE(UsbItem(sdMeter, Caption(DescriptionU, SerialU)), nullptr);
            UsbItem(sdCalibrator, Caption(DescriptionI, SerialI))->Click();
            UsbItem(sdMeter, Caption(DescriptionU, SerialU))->Click();
        }
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(Main->LinkState.LinkReadyI);
        ASSERT_TRUE(Main->LinkState.LinkReadyU);
    }

    // ------------------------------------------------------------ exchanges

    bool Idle() const {
        const TLinkState& s = Main->LinkState;
        return !s.ExchangingI && !s.ExchangingU && !Main->TimerPrd->Enabled() && !Main->TimerPriem->Enabled();
    }
    bool WaitIdle(int ms = 15000) {
        return TestHooks::WaitFor([this] { return Idle(); }, ms);
    }

    // The way every part of the program talks to an instrument: the target,
    // the command's item, then "Передать".
    void Start(TSimDevice d, Byte code) {
        Main->LinkState.ToCalibrator = d == sdCalibrator;
        TMenuItem* item = Main->CommandItem(code);
        ASSERT_NE(item, nullptr) << int(code);
        item->Click();
        Main->NSend->Click();
    }
    void Send(TSimDevice d, Byte code) {
        Start(d, code);
        ASSERT_TRUE(WaitIdle()) << int(code);
    }

    // The comparison sequence takes every answer as its state machine says,
    // also one to a command sent by hand: it may arm the next command or
    // start polling. A test of single exchanges holds those back (the
    // timers wait) and then lets the sequence rest idle again.
    void HoldSequence() {
        Main->TimerCommand->SetInterval(3600000);
        Main->TimerQuery->SetInterval(3600000);
    }
    void RestSequence() {
        for (TTimer* t : {Main->TimerCommand, Main->TimerQuery, Main->TimerReadADC, Main->TimerTimeOutQuery})
            t->SetEnabled(false);
        Main->TimerCommand->SetInterval(10);
        Main->TimerQuery->SetInterval(1);
        Main->Phase = 0;
        Main->ComparisonState.CycleStart = false;
    }

    String Answer() const { return Main->LabelAnswer->Caption(); }
    String Panel(int i) const { return Main->StatusBar1->Panels()->Items(i)->Text(); }
};

class MainWindowLink : public MainWindowTest, public ::testing::WithParamInterface<TTransport> {};

inline std::string TransportName(const ::testing::TestParamInfo<TTransport>& i) {
    return i.param == trCom ? "Com" : "Usb";
}
