// The choice of a link per instrument: a COM port (or none) from the menu
// "Связь", or one FTDI USB device found by the device search. Choosing a link
// for the meter also asks it for its identification, whose answer names the
// instrument in the status bar.
#include "app/UnitMain.h"

#include "app/UnitMessage.h"
#include "app/UnitMeter.h"
#include "link/D2XXUnit.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

namespace {

String WithoutAmpersands(const String& caption) {
    return String(caption).remove(u'&');
}

const String ReadyText = QStringLiteral("готов");

}  // namespace

String TFormMain::USBItemCaption(const String& Description, const String& Serial) {
    if (Serial.isEmpty()) return Description;
    return Description + QStringLiteral(" (№ ") + Serial + QStringLiteral(")");
}

void TFormMain::ShowPortStatus(TInstrument Instrument) {
    const bool cal = Instrument == inCalibrator;
    const Byte n = cal ? PortNumberI : PortNumberU;
    const String status = Comm().PortStatus();
    TStatusPanel* panel = StatusBar1->Panels()->Items(cal ? 0 : 1);
    panel->SetText(n == 0 ? QStringLiteral("порт не выбран")
                          : QStringLiteral("COM") + QString::number(n) + QStringLiteral(" - ") + status);
    // The status alone ("Error=13") does not say which device failed or
    // why: the panel's hint does.
    panel->SetHint(n == 0 ? String() : Comm().PortProblem());
    NStopSend->SetEnabled(false);
    (cal ? LinkState.LinkReadyI : LinkState.LinkReadyU) = status == ReadyText;
    LinkState.ToCalibrator = cal;
    UpdateStartEnabled();
}

// ------------------------------------------------------------------ COM ports

void TFormMain::RecheckPort(TInstrument Instrument) {
    const bool cal = Instrument == inCalibrator;
    TDataComm& comm = Comm();
    THandle& handle = cal ? LinkState.PortHandleI : LinkState.PortHandleU;
    const Byte number = cal ? PortNumberI : PortNumberU;
    comm.SetCurrentHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    const auto shows = comm.OnMessage;
    comm.OnMessage = [](const String&) {};  // the status below says it
    try {
        comm.ReopenPort(number);
    } catch (const EAbort&) {
        // Opened but not set up: no link, as a port that is not there.
    }
    comm.OnMessage = shows;
    handle = comm.CurrentHandle();
    ShowPortStatus(Instrument);
    if (handle == INVALID_HANDLE_VALUE) (cal ? LinkState.LinkReadyI : LinkState.LinkReadyU) = false;
    UpdateStartEnabled();
}

void TFormMain::TimerLineWatchTimer(TObject*) {
    // A run finds a lost line through its own exchange and says so. Between
    // runs nothing asks the lines, so they are looked at here: a line whose
    // other end has gone is opened anew, and the status bar tells what is
    // there now.
    if (LinkState.Closing || RunGoing()) return;
    for (TInstrument instrument : {inCalibrator, inMeter}) {
        const bool cal = instrument == inCalibrator;
        if ((cal ? LinkState.UsbItemI : LinkState.UsbItemU) || (cal ? LinkState.ExchangingI : LinkState.ExchangingU))
            continue;
        TSerialPort* port = Comm().Port(cal ? LinkState.PortHandleI : LinkState.PortHandleU);
        if (port && port->HungUp()) RecheckPort(instrument);
    }
}

void TFormMain::NoPortUClick(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) ChoosePort(inMeter, item);
}

void TFormMain::NoPortIClick(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) ChoosePort(inCalibrator, item);
}

void TFormMain::ChoosePort(TInstrument Instrument, TMenuItem* Item) {
    const bool cal = Instrument == inCalibrator;
    TMenuItem*& usbItem = cal ? LinkState.UsbItemI : LinkState.UsbItemU;
    TUSB* usb = cal ? LinkState.UsbDeviceI : LinkState.UsbDeviceU;
    if (usbItem) {
        TMenuItem* was = usbItem;
        usbItem = nullptr;
        // Letting a device go is no loss of it: a device that vanished
        // unnoticed is closed without the "disconnected" message.
        usb->FT_Enable_Error_Report = false;
        usb->Close_USB_Device();
        usb->FT_HANDLE = 0;  // closed: nothing to close again later
        was->SetChecked(false);
    }
    (cal ? USBCaptionI : USBCaptionU).clear();
    if (cal)
        StopExchangeI();
    else
        StopExchangeU();
    Item->SetChecked(true);
    Byte& number = cal ? PortNumberI : PortNumberU;
    number = static_cast<Byte>(Item->Tag());

    TDataComm& comm = Comm();
    THandle& handle = cal ? LinkState.PortHandleI : LinkState.PortHandleU;
    comm.SetCurrentHandle(handle);
    // The old port is closed by the reopening whatever happens next, so the
    // instrument never keeps a handle that names nothing.
    handle = INVALID_HANDLE_VALUE;
    try {
        comm.ReopenPort(number);
    } catch (...) {
        // A port that opened but could not be set up has shown its message;
        // the instrument is left without a link.
        (cal ? LinkState.LinkReadyI : LinkState.LinkReadyU) = false;
        UpdateStartEnabled();
        throw;
    }
    handle = comm.CurrentHandle();
    ShowPortStatus(Instrument);
    if (cal) {
        LinkState.ToCalibrator = true;
        return;
    }
    LinkState.ToCalibrator = false;
    NGetID->Click();
    NSend->Click();
}

void TFormMain::COM_UxClick(TObject*) {
    AskComPort(inMeter);
}

void TFormMain::COM_IxClick(TObject*) {
    AskComPort(inCalibrator);
}

void TFormMain::AskComPort(TInstrument Instrument) {
    const bool cal = Instrument == inCalibrator;
    Byte& remembered = cal ? FormCOMNumberI : FormCOMNumberU;
    int number = remembered;
    if (!AskComNumber || !AskComNumber(remembered, number)) return;
    // Port numbers are kept in a byte; one outside it names no port.
    if (number < 0 || number > 255) return;
    TMenuItem* item = cal ? COM_Ix : COM_Ux;
    item->SetTag(number);
    remembered = static_cast<Byte>(number);
    (cal ? PortNumberI : PortNumberU) = static_cast<Byte>(number);
    ChoosePort(Instrument, item);
}

// ------------------------------------------------------------------ USB devices

void TFormMain::USBUClick(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) OpenUSB(inMeter, item);
}

void TFormMain::USBIClick(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) OpenUSB(inCalibrator, item);
}

void TFormMain::OpenUSB(TInstrument Instrument, TMenuItem* Item) {
    const bool cal = Instrument == inCalibrator;
    TMenuItem* noPort = cal ? NoPortI : NoPortU;
    ChoosePort(Instrument, noPort);
    noPort->SetChecked(false);

    TMenuItem*& usbItem = cal ? LinkState.UsbItemI : LinkState.UsbItemU;
    TUSB* usb = cal ? LinkState.UsbDeviceI : LinkState.UsbDeviceU;
    Byte& number = cal ? PortNumberI : PortNumberU;
    usbItem = Item;
    Item->SetChecked(true);
    usb->FT_Enable_Error_Report = true;
    const FT_STATUS opened = usb->Open_USB_Device_By_Serial_Number(Item->Hint());
    if (opened == FT_OK) usb->USB_FT_GetDeviceInfo(0, 0, usb->SerialNumber, usb->Description);
    if (opened != FT_OK) {
        Comm().SetPortStatus(QStringLiteral("ошибка"));
        number = 0;
        ShowPortStatus(Instrument);
        usbItem = nullptr;
        noPort->Click();
        // A device that is gone has had its item taken away already.
        if (Item->Parent()) Item->SetChecked(false);
        return;
    }
    Comm().SetPortStatus(ReadyText);
    number = 0;
    ShowPortStatus(Instrument);
    const String caption = WithoutAmpersands(Item->Caption());
    StatusBar1->Panels()->Items(cal ? 0 : 1)->SetText(caption);

    usb->FT_Current_Baud = 57600;
    usb->FT_Current_DataBits = 8;
    usb->FT_Current_StopBits = 0;
    usb->FT_Current_Parity = 0;
    usb->FT_Current_FlowControl = 0;
    usb->Set_USB_Device_BaudRate();
    usb->Set_USB_Device_DataCharacteristics();
    usb->FT_RTS_On = false;
    usb->FT_DTR_On = false;
    usb->FT_Event_On = false;
    usb->FT_Error_On = false;
    usb->Reset_USB_Device();
    usb->Set_USB_Device_TimeOuts(USBReadTimeOutMs, USBReadTimeOutMs);

    (cal ? USBCaptionI : USBCaptionU) = caption;
    if (cal) {
        LinkState.ToCalibrator = true;
        return;
    }
    LinkState.ToCalibrator = false;
    NGetID->Click();
    NSend->Click();
}

void TFormMain::USBDeviceGone(TInstrument Instrument) {
    const bool cal = Instrument == inCalibrator;
    TMenuItem* item = cal ? LinkState.UsbItemI : LinkState.UsbItemU;
    String& remembered = cal ? USBCaptionI : USBCaptionU;
    const String caption = item ? WithoutAmpersands(item->Caption()) : remembered;
    // A visible ohmmeter goes away with its run, so that the next start from
    // this window is a comparison that stores its readings and ends.
    if (FormOhmmeter && FormOhmmeter->Visible()) {
        FormOhmmeter->RunStopped();
        FormOhmmeter->Hide();
    }
    if (FormMessage) {
        FormMessage->ShowMessageText(USBDeviceGoneText(caption));
        TimerMessageOff->SetEnabled(true);
    }
    for (TTimer* t : {TimerPrd, TimerPriem, TimerQuery, TimerReadADC, TimerTimeOutQuery, TimerCommand})
        t->SetEnabled(false);
    TimerCommand->SetInterval(10);
    RunEnded();
    TB_Params->SetEnabled(true);
    TB_Test->SetEnabled(true);
    // The remembered caption survives, so that the device comes back by
    // itself when a later search finds it again.
    const String kept = remembered;
    (cal ? NoPortI : NoPortU)->Click();
    remembered = kept;
    if (item) RetireItem(item);
}

TMenuItem* TFormMain::NewUSBItem(TInstrument Instrument, const String& Caption, const String& Serial) {
    const bool cal = Instrument == inCalibrator;
    auto* i = new TMenuItem(nullptr);
    i->SetCaption(Caption);
    i->SetHint(Serial);
    i->SetRadioItem(true);
    i->SetGroupIndex(cal ? 2 : 1);
    i->SetTag(1);
    if (cal)
        i->OnClick = [this](TObject* s) { USBIClick(s); };
    else
        i->OnClick = [this](TObject* s) { USBUClick(s); };
    (cal ? NUSB_I : NUSB_U)->Add(i);
    return i;
}

void TFormMain::RetireItem(TMenuItem* Item) {
    // The two menus are kept in pairs by position: the item of the other
    // instrument for the same device goes with it (no instrument can hold a
    // device the other one has open).
    TMenuItem* menu = Item->Parent();
    if (!menu) return;
    TMenuItem* other = menu == NUSB_U ? NUSB_I : NUSB_U;
    const int at = menu->IndexOf(Item);
    TMenuItem* pair = at >= 0 && at < other->Count() ? other->Items(at) : nullptr;
    if (pair && (pair == LinkState.UsbItemI || pair == LinkState.UsbItemU)) pair = nullptr;
    // Taken out now, freed later: the item's own click may be running.
    menu->Remove(Item);
    FRetiredItems.emplace_back(Item);
    if (pair) {
        other->Remove(pair);
        FRetiredItems.emplace_back(pair);
    }
}

void TFormMain::FreeRetiredItems() {
    FRetiredItems.clear();
}

// ------------------------------------------------------------------ the device search

void TFormMain::ShowUSBProblem(const String& Text) {
    // The same word again leaves the items be (a menu open meanwhile).
    if (FUSBProblemU && FUSBProblemU->Caption() == Text) return;
    for (auto [menu, item] : {std::pair{NUSB_U, &FUSBProblemU}, std::pair{NUSB_I, &FUSBProblemI}}) {
        if (*item) menu->Delete(menu->IndexOf(*item));
        *item = nullptr;
        if (Text.isEmpty()) continue;
        // At the same place in both menus, which pair their items by place.
        auto* i = new TMenuItem(nullptr);
        i->SetCaption(Text);
        i->SetHint(Text);
        i->SetEnabled(false);
        menu->Add(i);
        *item = i;
    }
}

void TFormMain::NUSBFindClick(TObject*) {
    CreateUSBMenu();
}

void TFormMain::TimerUSBFindTimer(TObject*) {
    TimerUSBFind->SetEnabled(false);
    CreateUSBMenu();
}

void TFormMain::CreateUSBMenu() {
    // One search at a time: a search asked for during the pause of another
    // would rebuild the menus under it.
    if (FSearching) return;
    FSearching = true;
    FreeRetiredItems();
    // What this search found but could not read; the menus show it when the
    // search ends (and no longer once a search reads every device).
    String problem;
    struct TEnd {
        TFormMain* F;
        const String& Problem;
        ~TEnd() {
            F->ShowUSBProblem(Problem);
            F->FSearching = false;
            F->TimerUSBFind->SetEnabled(F->NAutosearchUSB->Checked());
        }
    } end{this, problem};

    TUSB listing;
    listing.FT_Enable_Error_Report = false;
    for (int p = 0; p < NUSB_U->Count(); ++p) {
        NUSB_U->Items(p)->SetTag(0);
        if (p < NUSB_I->Count()) NUSB_I->Items(p)->SetTag(0);
    }
    auto flag = [this](const String& caption) {
        bool found = false;
        for (TMenuItem* menu : {NUSB_U, NUSB_I})
            if (TMenuItem* i = menu->Find(caption)) {
                i->SetTag(1);
                found = true;
            }
        return found;
    };
    // A device this program holds open cannot be listed; the instrument
    // that holds it names it. Only an instrument whose own device answers
    // and whose items are found accounts for it: one whose device has gone
    // meanwhile must not take the listing place of the other's.
    auto accountFor = [this, &flag](TInstrument instrument) {
        const bool cal = instrument == inCalibrator;
        TMenuItem* item = cal ? LinkState.UsbItemI : LinkState.UsbItemU;
        if (!item || item->Tag() != 0) return false;
        TUSB* usb = cal ? LinkState.UsbDeviceI : LinkState.UsbDeviceU;
        if (usb->USB_FT_GetDeviceInfo(0, 0, usb->SerialNumber, usb->Description) != FT_OK) return false;
        const String serial = QString::fromLatin1(usb->SerialNumber);
        return !serial.isEmpty() && flag(USBItemCaption(QString::fromLatin1(usb->Description), serial));
    };

    // A device the system does not let this program read is nobody's here,
    // whatever an instrument on USB would account for: it is said below why
    // it does not open.
    auto refused = [&listing](DWORD index) {
        return listing.GetFTDeviceProblem(index) == FT_OK && listing.USB_Device_Problem.Error != 0;
    };

    listing.GetFTDeviceCount();
    const DWORD count = listing.FT_Device_Count;
    for (DWORD index = 0; index < count; ++index) {
        String serial;
        if (listing.GetFTDeviceSerialNo(index) == FT_OK) {
            serial = QString::fromLatin1(listing.FT_Device_String.c_str());
        } else if (!refused(index) && (accountFor(inMeter) || accountFor(inCalibrator))) {
            continue;
        }
        // (A device nobody here accounts for is listed by its description.)
        if (listing.GetFTDeviceDescription(index) != FT_OK) {
            // The search ends here and removes nothing; the menus say what
            // was found and why it cannot be opened, or they would stay as
            // they are with no word.
            const FT_STATUS asked = listing.GetFTDeviceProblem(index);
            problem = USBDeviceProblemText(asked, listing.USB_Device_Problem);
            return;
        }
        const String caption = USBItemCaption(QString::fromLatin1(listing.FT_Device_String.c_str()), serial);
        if (flag(caption)) continue;
        TMenuItem* itemU = NewUSBItem(inMeter, caption, serial);
        TMenuItem* itemI = NewUSBItem(inCalibrator, caption, serial);
        // The remembered captions are kept without "&", as the status bar
        // shows them.
        if (USBCaptionU == WithoutAmpersands(caption)) {
            itemU->Click();
            // The meter's identification normally completes before the
            // calibrator's device is opened.
            Delay(1000);
        }
        if (USBCaptionI == WithoutAmpersands(caption) && itemI->Parent()) itemI->Click();
    }
    listing.FT_Enable_Error_Report = true;

    for (int p = NUSB_U->Count() - 1; p >= 0; --p) {
        TMenuItem* itemU = NUSB_U->Items(p);
        if (itemU->Tag() != 0 || itemU == FUSBProblemU) continue;
        TMenuItem* itemI = p < NUSB_I->Count() ? NUSB_I->Items(p) : nullptr;
        if (itemU == LinkState.UsbItemU) {
            const String kept = USBCaptionU;
            NoPortU->Click();
            USBCaptionU = kept;
        }
        if (itemI && itemI == LinkState.UsbItemI) {
            const String kept = USBCaptionI;
            NoPortI->Click();
            USBCaptionI = kept;
        }
        NUSB_U->Delete(p);
        if (itemI) NUSB_I->Delete(NUSB_I->IndexOf(itemI));
    }
    // Menus without a device say so, rather than stand empty with no word.
    const int devices = NUSB_U->Count() - (FUSBProblemU && FUSBProblemU->Parent() == NUSB_U ? 1 : 0);
    if (devices == 0) problem = QStringLiteral("Устройства USB не найдены");
}
