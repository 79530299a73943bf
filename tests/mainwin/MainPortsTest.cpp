// The choice of a link per instrument in the menu "Связь": COM ports with
// their status texts, the port number dialog, "нет подключения", opening a
// USB device, and the device search that builds, keeps and rebuilds the USB
// menus as devices come and go.
#include "tests/mainwin/MainWinFixture.h"

#include "platform/serial/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct TComCase {
    const char* Name;
    TSimDevice Instrument;
    TMenuItem* TFormMain::*Item;
    const char16_t* PanelAtOnce;  // right after the click
    const char16_t* PanelAfter;   // once the identification is over
    bool Ready;
};

TEST_F(MainWindowTest, ComPortChoiceShowsTheLinkInTheStatusBar) {
    ServeComPorts();
    const String idCom2 = IdU + QStringLiteral(" (COM2)");
    const TComCase cases[] = {
        {"calibrator on COM1", sdCalibrator, &TFormMain::COM_I1, u"COM1 - готов", u"COM1 - готов", true},
        {"meter on COM2", sdMeter, &TFormMain::COM_U2, u"COM2 - готов", nullptr, true},
        {"meter on a missing COM3", sdMeter, &TFormMain::COM_U3, u"COM3 - отсутствует", u"COM3 - отсутствует", false},
        {"meter on the calibrator's COM1", sdMeter, &TFormMain::COM_U1, u"COM1 - занят", u"COM1 - занят", false},
        {"meter on COM2 again", sdMeter, &TFormMain::COM_U2, u"COM2 - готов", nullptr, true},
        {"meter without a port", sdMeter, &TFormMain::NoPortU, u"порт не выбран", u"порт не выбран", false},
        {"calibrator without a port", sdCalibrator, &TFormMain::NoPortI, u"порт не выбран", u"порт не выбран", false},
    };
    for (const TComCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int panel = c.Instrument == sdCalibrator ? 0 : 1;
        const int framesI = Bench.FramesTaken(sdCalibrator);
        TMenuItem* item = Main->*c.Item;
        item->Click();
        EXPECT_TRUE(item->Checked());
        EXPECT_EQ(Panel(panel), String::fromUtf16(c.PanelAtOnce));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Panel(panel), c.PanelAfter ? String::fromUtf16(c.PanelAfter) : idCom2);
        EXPECT_EQ(c.Instrument == sdCalibrator ? Main->LinkState.LinkReadyI : Main->LinkState.LinkReadyU, c.Ready);
        EXPECT_EQ(Main->LinkState.ToCalibrator, c.Instrument == sdCalibrator);
        // Linking the calibrator sends it nothing.
        EXPECT_EQ(Bench.FramesTaken(sdCalibrator), framesI);
        const bool both = Main->LinkState.LinkReadyI && Main->LinkState.LinkReadyU;
        EXPECT_EQ(Main->NStart_Compare->Enabled(), both);
        EXPECT_EQ(Main->TB_Compare->Enabled(), both);
        EXPECT_EQ(Main->TB_Meter->Enabled(), both);
    }
    EXPECT_EQ(Bench.FramesTaken(sdMeter), 2);  // two identifications
    EXPECT_EQ(Boxes.Count(), 0);
}

// What a person reads resting the mouse on the instrument's link panel:
// the hint that shows there (empty when none shows).
String PanelHint(TFormMain* Main, int Panel) {
    const TRect r = Main->StatusBar1->PanelRect(Panel);
    if (!TestHooks::MoveMouseScreen(Main->StatusBar1->ClientToScreen(TPoint(r.Left + 20, r.Top + 5)))) return String();
    const bool shown = TestHooks::WaitFor(
        [] { return Application->HintWindow() && Application->HintWindow()->View() &&
                    Application->HintWindow()->View()->isVisible(); },
        3000);
    const String text = shown ? Application->HintWindow()->Caption() : String();
    Application->CancelHint();
    // The mouse leaves the bar, so that the next hint is asked for anew.
    TestHooks::MoveMouseScreen(Main->ClientToScreen(TPoint(5, 100)));
    return text;
}

// A port that does not open keeps the status the window always showed
// ("отсутствует", "занят", "Error=" with the code), and the panel's hint
// says which device it is and why it did not open: a device that is not
// there, a file that is no terminal, a device another program holds by its
// lock file (named with its process). A port that opens has no such hint.
TEST_F(MainWindowTest, APortThatDoesNotOpenSaysWhichDeviceAndWhyInItsHint) {
    ServeComPorts();
    TTempFolder locks;
    const QStringList savedFolders = TSerialPort::LockFolders();
    TSerialPort::LockFolders() = {locks.Path()};
    const String regular = Home.Path() + QStringLiteral("not-a-tty");
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const String meterLine = QString::fromStdString(Server->DevicePath(sdMeter));
    {
        TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM4"), regular);
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM5"), meterLine);
    }
    // Another program holds the meter's line by a lock file while it lives.
    TLivingProcess holder;
    ASSERT_GT(holder.Pid(), 0);
    const String lockFile = QDir(locks.Path()).filePath(TSerialPort::LockFileName(meterLine));
    {
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(holder.Pid()).rightJustified(10) + '\n');
    }
    Main->AskComNumber = [](int, int& number) {
        number = 5;
        return true;
    };
    Main->Show();
    Main->COM_I1->Click();
    const struct {
        const char* Case;
        TMenuItem* TFormMain::*Item;
        String Panel;
        String Hint;
    } cases[] = {
        {"a device that is not there", &TFormMain::COM_U3, QStringLiteral("COM3 - отсутствует"),
         QStringLiteral("COM3: нет устройства /nonexistent/ttyX.")},
        {"a file that is no terminal", &TFormMain::COM_U4, QStringLiteral("COM4 - Error=25"),
         QStringLiteral("COM4: %1 не терминал (не последовательный порт).").arg(regular)},
        {"the calibrator's port", &TFormMain::COM_U1, QStringLiteral("COM1 - занят"),
         QStringLiteral("COM1: порт %1 уже открыт этой программой для другого прибора.")
             .arg(QString::fromStdString(Server->DevicePath(sdCalibrator)))},
        {"another program's lock file", &TFormMain::COM_Ux, QStringLiteral("COM5 - занят"),
         QStringLiteral("COM5: порт %1 занят другой программой (%2, процесс %3; файл блокировки %4).")
             .arg(meterLine, QStringLiteral("test_mainwin"), QString::number(holder.Pid()), lockFile)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        (Main->*c.Item)->Click();
        EXPECT_EQ(Panel(1), c.Panel);
        EXPECT_EQ(PanelHint(Main, 1), c.Hint);
        ASSERT_TRUE(WaitIdle());
    }
    holder.End();
    // Another program keeps the line for itself alone, with no lock file:
    // the line is held as well.
    const int other = ::open(meterLine.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    Main->COM_U2->Click();
    EXPECT_EQ(Panel(1), QStringLiteral("COM2 - занят"));
    EXPECT_EQ(PanelHint(Main, 1), QStringLiteral("COM2: порт %1 занят другой программой.").arg(meterLine));
    ASSERT_TRUE(WaitIdle());
    ioctl(other, TIOCNXCL);
    close(other);
    // The holders gone, the line opens and its panel has nothing to explain.
    Main->COM_U2->Click();
    EXPECT_EQ(Panel(1), QStringLiteral("COM2 - готов"));
    EXPECT_EQ(PanelHint(Main, 1), String());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Boxes.Count(), 0);
    TSerialPort::LockFolders() = savedFolders;
    Main->Hide();
}

// A port whose steps fail on demand.
class TFailingPort : public TSerialPort {
public:
    bool* FailConfigure;
    bool* FailWrite;
    TFailingPort(bool* configure, bool* write) : FailConfigure(configure), FailWrite(write) {}
    int Configure(int baud, TSerialParity parity) override {
        return *FailConfigure ? EIO : TSerialPort::Configure(baud, parity);
    }
    int Write(const Byte* data, int count) override { return *FailWrite ? EIO : TSerialPort::Write(data, count); }
};

// Port-level failures end the action with the transport's message: a port
// that cannot be set up leaves the meter without a link; a failing write
// ends the exchange without retries or the link-error dialog, in one message
// that names the instrument and its line as it is found again.
TEST_F(MainWindowTest, ComPortFailuresEndTheActionWithTheirMessage) {
    ServeComPorts();
    bool failConfigure = false, failWrite = false;
    Comm.OnCreatePort = [&] { return std::make_unique<TFailingPort>(&failConfigure, &failWrite); };
    Main->COM_I1->Click();
    Main->COM_U2->Click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Main->NStart_Compare->Enabled());

    failWrite = true;
    const int before = Bench.FramesTaken(sdMeter);
    Start(sdMeter, cmdExchangeTest);
    ASSERT_TRUE(TestHooks::WaitFor([&] { return Boxes.Count() > 0 && !Main->TimerPriem->Enabled(); }));
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Ошибка передачи\nИзмеритель: COM2 - готов."));
    EXPECT_TRUE(PortMessages.empty());
    EXPECT_EQ(Bench.FramesTaken(sdMeter), before);
    EXPECT_TRUE(Main->LinkState.LinkReadyU);
    failWrite = false;
    Send(sdMeter, cmdExchangeTest);  // the next command goes out again
    EXPECT_EQ(Answer(), QStringLiteral("Тест обмена - ОК"));

    PortMessages.clear();
    failConfigure = true;
    EXPECT_THROW(Main->COM_U2->Click(), EAbort);
    EXPECT_EQ(PortMessages, (std::vector<String>{QStringLiteral("Порт не настроен")}));
    EXPECT_EQ(Main->LinkState.PortHandleU, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Main->LinkState.LinkReadyU);
    EXPECT_FALSE(Main->NStart_Compare->Enabled());
    // Nothing is sent on the port that is gone.
    Start(sdMeter, cmdExchangeTest);
    EXPECT_FALSE(Main->TimerPrd->Enabled());
}

TEST_F(MainWindowTest, PortNumberDialogChoosesAnyPort) {
    ServeComPorts();
    std::vector<int> presets;
    int answer = 12;
    bool ok = true;
    Main->AskComNumber = [&](int preset, int& number) {
        presets.push_back(preset);
        number = answer;
        return ok;
    };
    Main->COM_Ux->Click();
    EXPECT_EQ(Main->COM_Ux->Tag(), 12);
    EXPECT_TRUE(Main->COM_Ux->Checked());
    EXPECT_EQ(Main->FormCOMNumberU, 12);
    EXPECT_EQ(Main->PortNumberU, 12);
    EXPECT_EQ(Panel(1), QStringLiteral("COM12 - готов"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (COM12)"));

    // Cancelling changes nothing, and the dialog was preset with the last number.
    ok = false;
    answer = 3;
    Main->COM_Ux->Click();
    EXPECT_EQ(presets, (std::vector<int>{0, 12}));
    EXPECT_EQ(Main->COM_Ux->Tag(), 12);
    EXPECT_EQ(Main->PortNumberU, 12);
    EXPECT_TRUE(Main->LinkState.LinkReadyU);
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (COM12)"));

    // The calibrator's "COM..." opens its port and sends nothing.
    ok = true;
    answer = 1;
    Main->COM_Ix->Click();
    EXPECT_EQ(Main->FormCOMNumberI, 1);
    EXPECT_EQ(Panel(0), QStringLiteral("COM1 - готов"));
    EXPECT_TRUE(Main->NStart_Compare->Enabled());
    EXPECT_EQ(Bench.FramesTaken(sdCalibrator), 0);
}

// The instruments' lines gone while nothing runs (the simulator ended):
// the status bar follows within about a second, without an exchange and
// without a message, and the start waits for a line; the links come back
// when the ports are chosen again.
TEST_F(MainWindowTest, IdleLinesThatGoShowSoInTheStatusBar) {
    Connect(trCom);
    ASSERT_EQ(Panel(0), QStringLiteral("COM1 - готов"));
    ASSERT_EQ(Panel(1), IdU + QStringLiteral(" (COM2)"));
    ASSERT_TRUE(Main->NStart_Compare->Enabled());
    const int frames = Bench.FramesTaken(sdMeter);
    Server.reset();
    ASSERT_TRUE(TestHooks::WaitFor(
        [this] {
            return Panel(0) == QStringLiteral("COM1 - отсутствует") && Panel(1) == QStringLiteral("COM2 - отсутствует");
        },
        5000))
        << Panel(0).toStdString() << " / " << Panel(1).toStdString();
    EXPECT_FALSE(Main->LinkState.LinkReadyI);
    EXPECT_FALSE(Main->LinkState.LinkReadyU);
    EXPECT_FALSE(Main->NStart_Compare->Enabled());
    EXPECT_FALSE(Main->TB_Compare->Enabled());
    EXPECT_EQ(Main->LinkState.PortHandleI, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Main->LinkState.PortHandleU, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Bench.FramesTaken(sdMeter), frames);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_TRUE(PortMessages.empty());

    // The simulator again: the lines are chosen anew in the menu.
    ServeComPorts();
    Main->COM_I1->Click();
    Main->COM_U2->Click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Panel(0), QStringLiteral("COM1 - готов"));
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (COM2)"));
    EXPECT_TRUE(Main->NStart_Compare->Enabled());
}

TEST_F(MainWindowTest, NoConnectionReleasesTheMetersUsbDevice) {
    Connect(trUsb);
    TMenuItem* item = Main->LinkState.UsbItemU;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Main->USBCaptionU, Caption(DescriptionU, SerialU));
    Main->NoPortU->Click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Main->LinkState.UsbItemU, nullptr);
    EXPECT_FALSE(item->Checked());
    EXPECT_TRUE(Main->NoPortU->Checked());
    EXPECT_EQ(Panel(1), QStringLiteral("порт не выбран"));
    EXPECT_FALSE(Main->NStart_Compare->Enabled());
    EXPECT_EQ(Main->USBCaptionU, String());
    // The device is free again: choosing it once more opens it.
    item->Click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (USB)"));
    EXPECT_TRUE(Main->NStart_Compare->Enabled());
}

TEST_F(MainWindowTest, UsbSearchBuildsKeepsAndRebuildsTheMenus) {
    PlugUsb(sdMeter);
    PlugUsb(sdCalibrator);
    Bus->Plug({"", "Adapter"}, std::make_shared<TSimBenchEngine>(Bench, sdMeter));
    Main->NAutosearchUSB->SetChecked(true);
    Main->NUSBFind->Click();
    EXPECT_TRUE(Main->TimerUSBFind->Enabled());
    const String captionU = Caption(DescriptionU, SerialU);
    const String captionI = Caption(DescriptionI, SerialI);
    const std::vector<String> all = {captionU, captionI, QStringLiteral("Adapter")};
    auto captions = [](TMenuItem* menu) {
        std::vector<String> r;
        for (int i = 0; i < menu->Count(); ++i) r.push_back(menu->Items(i)->Caption());
        return r;
    };
    EXPECT_EQ(captions(Main->NUSB_U), all);
    EXPECT_EQ(captions(Main->NUSB_I), all);
    EXPECT_EQ(Main->NUSB_U->Items(0)->Hint(), QString::fromStdString(SerialU));
    EXPECT_EQ(Main->NUSB_I->Items(1)->GroupIndex(), 2);
    EXPECT_EQ(Main->NUSB_U->Items(1)->GroupIndex(), 1);

    // Opening the meter's device: its caption first, then its name.
    Main->NUSB_U->Items(0)->Click();
    EXPECT_EQ(Panel(1), captionU);
    EXPECT_EQ(Bus->Line(SerialU).Baud, 57600u);
    EXPECT_EQ(Bus->ReadTimeout(SerialU), 20u);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (USB)"));
    EXPECT_EQ(Main->USBCaptionU, captionU);
    // The calibrator's device: its caption, nothing sent.
    Main->NUSB_I->Items(1)->Click();
    EXPECT_EQ(Panel(0), captionI);
    EXPECT_EQ(Bench.FramesTaken(sdCalibrator), 0);
    EXPECT_TRUE(Main->NStart_Compare->Enabled());

    // Devices held open are still accounted for by a later search.
    Main->NUSBFind->Click();
    EXPECT_EQ(captions(Main->NUSB_U), all);
    EXPECT_EQ(Main->LinkState.UsbItemU, Main->NUSB_U->Items(0));

    // The meter's device pulled out while idle: the next search takes its
    // items away and leaves the meter without a link, its caption kept.
    Bus->Unplug(SerialU);
    Main->NUSBFind->Click();
    EXPECT_EQ(captions(Main->NUSB_U), (std::vector<String>{captionI, QStringLiteral("Adapter")}));
    EXPECT_EQ(captions(Main->NUSB_I), (std::vector<String>{captionI, QStringLiteral("Adapter")}));
    EXPECT_EQ(Main->LinkState.UsbItemU, nullptr);
    EXPECT_TRUE(Main->NoPortU->Checked());
    EXPECT_EQ(Panel(1), QStringLiteral("порт не выбран"));
    EXPECT_FALSE(Main->NStart_Compare->Enabled());
    EXPECT_EQ(Main->USBCaptionU, captionU);
    EXPECT_EQ(Main->LinkState.UsbItemI, Main->NUSB_I->Items(0));

    // Plugged in again: the search makes its items anew and reconnects it.
    PlugUsb(sdMeter);
    Main->NUSBFind->Click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Main->NUSB_U->Count(), 3);
    EXPECT_EQ(Main->NUSB_I->Count(), 3);
    ASSERT_NE(Main->LinkState.UsbItemU, nullptr);
    EXPECT_EQ(Main->LinkState.UsbItemU->Caption(), captionU);
    EXPECT_TRUE(Main->LinkState.UsbItemU->Checked());
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (USB)"));
    EXPECT_TRUE(Main->NStart_Compare->Enabled());

    // Without autosearch the search does not come back by itself.
    Main->NAutosearchUSB->Click();
    EXPECT_FALSE(Main->NAutosearchUSB->Checked());
    Main->NUSBFind->Click();
    EXPECT_FALSE(Main->TimerUSBFind->Enabled());
    EXPECT_EQ(Boxes.Count(), 0);
}

// A device the search finds but may not read (its node without permission,
// another program holding it): the search ends there as before, and both
// USB menus say in a disabled item what was found, by which node, and why
// it does not open; once the device reads, the word goes and its items come.
TEST_F(MainWindowTest, UsbSearchSaysWhatItFoundButCannotOpen) {
    PlugUsb(sdMeter);
    Main->Show();
    const String node = QStringLiteral("/dev/bus/usb/000/017");
    const struct {
        int Error;
        String Why;
    } cases[] = {
        {EACCES, QStringLiteral("нет прав на ") + node +
                     QStringLiteral(" (нужно правило udev или группа с доступом к /dev/bus/usb).")},
        {EBUSY, QStringLiteral("его заняла другая программа.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        Bus->Refuse(SerialU, c.Error);
        // Ctrl+U, the search's short cut.
        TestHooks::PressKeyTo(Main, 'U', TShiftState{ssCtrl});
        const String text =
            QStringLiteral("Найдено устройство USB 0403:6001 (") + node + QStringLiteral("), но открыть его нельзя: ") + c.Why;
        for (TMenuItem* menu : {Main->NUSB_U, Main->NUSB_I}) {
            ASSERT_EQ(menu->Count(), 1);
            EXPECT_EQ(menu->Items(0)->Caption(), text);
            EXPECT_FALSE(menu->Items(0)->Enabled());
        }
    }
    Bus->Refuse(SerialU, 0);
    TestHooks::PressKeyTo(Main, 'U', TShiftState{ssCtrl});
    for (TMenuItem* menu : {Main->NUSB_U, Main->NUSB_I}) {
        ASSERT_EQ(menu->Count(), 1);
        EXPECT_EQ(menu->Items(0)->Caption(), Caption(DescriptionU, SerialU));
        EXPECT_TRUE(menu->Items(0)->Enabled());
    }
    EXPECT_EQ(Boxes.Count(), 0);
    Main->Hide();
}

// A device listed before the meter's own that the system no longer lets the
// program read is not taken for the meter's (which this program holds and
// so cannot list either): the search says what it found and why, and the
// meter keeps its link.
TEST_F(MainWindowTest, UnreadableDeviceIsNotTakenForTheMetersOwn) {
    Bus->Plug({"BAD1", "Adapter"}, std::make_shared<TSimBenchEngine>(Bench, sdCalibrator));
    PlugUsb(sdMeter);
    Main->NUSBFind->Click();
    ASSERT_NE(UsbItem(sdMeter, Caption(DescriptionU, SerialU)), nullptr);
    UsbItem(sdMeter, Caption(DescriptionU, SerialU))->Click();
    ASSERT_TRUE(WaitIdle());
    Bus->Refuse("BAD1", EACCES);
    Main->NUSBFind->Click();
    for (TMenuItem* menu : {Main->NUSB_U, Main->NUSB_I}) {
        ASSERT_GE(menu->Count(), 1);
        const TMenuItem* last = menu->Items(menu->Count() - 1);
        EXPECT_TRUE(last->Caption().startsWith(QStringLiteral("Найдено устройство USB 0403:6001 (")))
            << last->Caption().toStdString();
        EXPECT_TRUE(last->Caption().contains(QStringLiteral("нет прав на"))) << last->Caption().toStdString();
        EXPECT_FALSE(last->Enabled());
    }
    EXPECT_EQ(Main->LinkState.UsbItemU, UsbItem(sdMeter, Caption(DescriptionU, SerialU)));
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (USB)"));
    EXPECT_EQ(Boxes.Count(), 0);
}

// A search that finds no device says so in both USB menus, in a disabled
// item, rather than leaving them empty with no word; a device found later
// takes its place, and the word comes back once no device is left.
TEST_F(MainWindowTest, UsbSearchThatFindsNoDeviceSaysSo) {
    const String none = QStringLiteral("Устройства USB не найдены");
    auto shows = [this](const std::vector<String>& captions) {
        for (TMenuItem* menu : {Main->NUSB_U, Main->NUSB_I}) {
            ASSERT_EQ(menu->Count(), static_cast<int>(captions.size()));
            for (int i = 0; i < menu->Count(); ++i) EXPECT_EQ(menu->Items(i)->Caption(), captions[i]);
        }
    };
    Main->Show();
    TestHooks::PressKeyTo(Main, 'U', TShiftState{ssCtrl});
    ASSERT_NO_FATAL_FAILURE(shows({none}));
    EXPECT_FALSE(Main->NUSB_U->Items(0)->Enabled());
    EXPECT_FALSE(Main->NUSB_I->Items(0)->Enabled());
    PlugUsb(sdMeter);
    TestHooks::PressKeyTo(Main, 'U', TShiftState{ssCtrl});
    ASSERT_NO_FATAL_FAILURE(shows({Caption(DescriptionU, SerialU)}));
    EXPECT_TRUE(Main->NUSB_U->Items(0)->Enabled());
    // Held open by the meter it is still there for the search.
    Main->NUSB_U->Items(0)->Click();
    ASSERT_TRUE(WaitIdle());
    TestHooks::PressKeyTo(Main, 'U', TShiftState{ssCtrl});
    shows({Caption(DescriptionU, SerialU)});
    Bus->Unplug(SerialU);
    TestHooks::PressKeyTo(Main, 'U', TShiftState{ssCtrl});
    shows({none});
    EXPECT_TRUE(Main->NoPortU->Checked());
    EXPECT_EQ(Boxes.Count(), 0);
    Main->Hide();
}

// A device whose description holds "&": the meter keeps its caption
// without it, as the status bar shows it, and the device still comes back
// by itself when a search finds it again.
TEST_F(MainWindowTest, UsbDeviceWithAnAmpersandInItsNameComesBack) {
    const std::string serial = "RD01";
    auto plug = [&] { Bus->Plug({serial, "Meter R&D"}, std::make_shared<TSimBenchEngine>(Bench, sdMeter)); };
    const String caption = QStringLiteral("Meter RD (№ RD01)");
    plug();
    Main->NUSBFind->Click();
    ASSERT_EQ(Main->NUSB_U->Count(), 1);
    Main->NUSB_U->Items(0)->Click();
    EXPECT_EQ(Panel(1), caption);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Main->USBCaptionU, caption);
    Bus->Unplug(serial);
    Main->NUSBFind->Click();
    EXPECT_EQ(Main->LinkState.UsbItemU, nullptr);
    EXPECT_EQ(Main->USBCaptionU, caption);
    plug();
    Main->NUSBFind->Click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(Main->LinkState.UsbItemU, nullptr);
    EXPECT_TRUE(Main->LinkState.UsbItemU->Checked());
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (USB)"));
    EXPECT_EQ(Boxes.Count(), 0);
}

// A device gone before its item is clicked: the open fails, the loss is
// reported, and the meter is left without a link or a checked item.
TEST_F(MainWindowTest, UsbDeviceThatCannotBeOpenedLeavesNoLink) {
    PlugUsb(sdMeter);
    Main->NUSBFind->Click();
    TMenuItem* item = UsbItem(sdMeter, Caption(DescriptionU, SerialU));
    ASSERT_NE(item, nullptr);
    Bus->Unplug(SerialU);
    item->Click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Main->LinkState.UsbItemU, nullptr);
    EXPECT_FALSE(Main->LinkState.LinkReadyU);
    EXPECT_TRUE(Main->NoPortU->Checked());
    EXPECT_EQ(Panel(1), QStringLiteral("порт не выбран"));
    EXPECT_EQ(UsbItem(sdMeter, Caption(DescriptionU, SerialU)), nullptr);
    EXPECT_EQ(Main->NUSB_U->Count(), 0);
    EXPECT_EQ(Main->NUSB_I->Count(), 0);
    EXPECT_TRUE(FormMessage->Visible());
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Bench.FramesTaken(sdMeter), 0);
}

// The device search comes by itself 2 s after the window is made.
TEST_F(MainWindowTest, DeviceSearchRunsByItselfAfterStart) {
    delete Main;
    PlugUsb(sdMeter);
    Main = TCustomForm::Create<TFormMain>(nullptr);
    EXPECT_TRUE(Main->NAutosearchUSB->Checked());
    EXPECT_TRUE(Main->TimerUSBFind->Enabled());
    EXPECT_EQ(Main->TimerUSBFind->Interval(), 2000u);
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->NUSB_U->Count() == 1; }, 5000));
    EXPECT_EQ(Main->NUSB_U->Items(0)->Caption(), Caption(DescriptionU, SerialU));
}

}  // namespace
