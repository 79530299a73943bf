#pragma once
// The main window. This unit carries, so far, its link side: the exchange of
// one command with an instrument (the hidden command menu, the send and
// receive timers, the attempts and the checks of an answer) and the choice of
// a COM port or a USB device per instrument (the menu "Связь", the device
// search, the status bar of the links).
//
// The form is built in code (UnitMain.cpp); the exchange lives in
// UnitMainExchange.cpp and the port and device choice in UnitMainPorts.cpp.
// Every part of the program that talks to an instrument does it the same way:
// it clicks the command item whose Tag is the command code, then NSend.

#include "link/Protocol.h"
#include "link/comm.h"
#include "platform/ui/Forms.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TLabel;
class TMainMenu;
class TMenuItem;
class TPanel;
class TStatusBar;
class TTimer;
class TToolBar;
class TToolButton;
class TUSB;

// The exchange state of the main window.
struct TLinkState {
    bool ToCalibrator = true;  // target of the next exchange: calibrator I, else meter U
    Byte CommandCode = cmdReset;
    Byte DestAddress = 0;
    Byte MeterAddress = 1;
    Byte HostAddress = HostAddressValue;
    bool LinkReadyI = false, LinkReadyU = false;
    bool ExchangingI = false, ExchangingU = false;
    THandle PortHandleI = INVALID_HANDLE_VALUE, PortHandleU = INVALID_HANDLE_VALUE;
    // The checked item of the instrument's USB device menu; set means the
    // instrument is reached over USB.
    TMenuItem* UsbItemI = nullptr;
    TMenuItem* UsbItemU = nullptr;
    TUSB* UsbDeviceI = nullptr;
    TUSB* UsbDeviceU = nullptr;
    int RetryPause = 1000;  // ms after a failed attempt
    bool Closing = false;
};

enum TInstrument { inCalibrator, inMeter };

class TFormMain : public TForm {
public:
    explicit TFormMain(TComponent* AOwner);
    ~TFormMain() override;

    TLinkState LinkState;

    // Where the data bytes of the requests come from (meter parameters and
    // status, calibrator band and level, the new meter address of command 6).
    TRequestSources Sources;
    // Error codes listed by the last parameters answer.
    std::vector<String> MeterErrors;
    // The last identification text of each instrument.
    String IdentificationI, IdentificationU;

    // Per instrument: COM port number (0 none), the last number typed in
    // the port number dialog, and the caption of the USB device the
    // instrument was last connected to (kept while the device is away).
    Byte PortNumberI = 0, PortNumberU = 0;
    Byte FormCOMNumberI = 0, FormCOMNumberU = 0;
    String USBCaptionI, USBCaptionU;

    // The comparison sequence's state that the exchange reads: its phase
    // (0 idle) and a start waiting for the first answers.
    int Phase = 0;
    bool StartPending = false;

    // The settings window's "Отображать обмен по USB" until that window
    // exists: the USB reception progress goes to the lower status bar.
    bool ShowUSBExchange = true;

    // Asks the number of a "COM..." port with the given preset; false when
    // the operator cancels. The port number dialog answers it.
    std::function<bool(int Preset, int& Number)> AskComNumber;

    // ------------------------------------------------------------ components
    TMainMenu* MainMenu1 = nullptr;
    // "Главная"
    TMenuItem* NMain = nullptr;
    TMenuItem* NStart_Compare = nullptr;
    TMenuItem* NStop = nullptr;
    TMenuItem* NSend = nullptr;      // hidden "Передать"
    TMenuItem* NStopSend = nullptr;  // hidden "Остановить передачу"
    // "Связь"
    TMenuItem* NLink = nullptr;
    TMenuItem* NAutosearchUSB = nullptr;
    TMenuItem* NUSBFind = nullptr;
    TMenuItem* N6 = nullptr;
    TMenuItem* NCOM_I = nullptr;
    TMenuItem* NoPortI = nullptr;
    TMenuItem* COM_I1 = nullptr;
    TMenuItem* COM_I2 = nullptr;
    TMenuItem* COM_I3 = nullptr;
    TMenuItem* COM_I4 = nullptr;
    TMenuItem* COM_Ix = nullptr;
    TMenuItem* NUSB_I = nullptr;
    TMenuItem* N17 = nullptr;
    TMenuItem* NCOM_U = nullptr;
    TMenuItem* NoPortU = nullptr;
    TMenuItem* COM_U1 = nullptr;
    TMenuItem* COM_U2 = nullptr;
    TMenuItem* COM_U3 = nullptr;
    TMenuItem* COM_U4 = nullptr;
    TMenuItem* COM_Ux = nullptr;
    TMenuItem* NUSB_U = nullptr;
    // "Режим", never shown: one item per command, Tag = command code.
    TMenuItem* NMode = nullptr;
    TMenuItem* NReset = nullptr;
    TMenuItem* NGetID = nullptr;
    TMenuItem* N36 = nullptr;
    TMenuItem* N21 = nullptr;
    TMenuItem* N22 = nullptr;
    TMenuItem* N31 = nullptr;
    TMenuItem* N24 = nullptr;
    TMenuItem* N5 = nullptr;
    TMenuItem* N8 = nullptr;
    TMenuItem* OkC = nullptr;
    TMenuItem* N10 = nullptr;
    TMenuItem* NUadcQuery = nullptr;
    TMenuItem* OkV = nullptr;
    TMenuItem* N23 = nullptr;
    TMenuItem* Ok_Reset = nullptr;
    TMenuItem* N18 = nullptr;
    TMenuItem* N25 = nullptr;
    // The command item of a code, or nullptr.
    TMenuItem* CommandItem(Byte Code) const;

    TToolBar* ToolBar1 = nullptr;
    TToolButton* TB_Compare = nullptr;
    TToolButton* TB_Params = nullptr;
    TToolButton* TB_Test = nullptr;
    TToolButton* TB_Meter = nullptr;

    TStatusBar* StatusBar1 = nullptr;  // panel 0 the calibrator's link, 1 the meter's
    TStatusBar* StatusBar2 = nullptr;  // panel 0 the USB reception progress
    TPanel* Panel_Transmit = nullptr;
    TLabel* LabelCommand = nullptr;
    TLabel* LabelAnswer = nullptr;

    TTimer* TimerPrd = nullptr;
    TTimer* TimerPriem = nullptr;
    TTimer* TimerCommand = nullptr;
    TTimer* TimerQuery = nullptr;
    TTimer* TimerReadADC = nullptr;
    TTimer* TimerTimeOutQuery = nullptr;
    TTimer* TimerTimeOutUSB = nullptr;
    TTimer* TimerUSBFind = nullptr;
    TTimer* TimerMessageOff = nullptr;

    // ------------------------------------------------------ exchange (one command)
    void N00Click(TObject* Sender);
    void NSendClick(TObject* Sender);
    void NStopSendClick(TObject* Sender);
    void StopExchangeU();
    void StopExchangeI();
    void TimerPrdTimer(TObject* Sender);
    void TimerPriemTimer(TObject* Sender);
    void TimerCommandTimer(TObject* Sender);
    void TimerQueryTimer(TObject* Sender);
    void TimerReadADCTimer(TObject* Sender);
    void SB_TestClick(TObject* Sender);
    void TimerMessageOffTimer(TObject* Sender);
    void TimerTimeOutUSBTimer(TObject* Sender);
    // Waits ms milliseconds with the message loop running (one pass for 0).
    void Delay(int ms);

    // The request, its frame and the last answer, shared by every exchange.
    RequestRecord Request;
    TransmitFrame Frame;
    AnswerRecord Answer;

    // The comparison sequence: the stop of a running comparison, and the
    // step that takes over after an exchange.
    void NStopClick(TObject* Sender);
    void HandOver();

    // ------------------------------------------------------ ports and USB devices
    void ShowPortStatus(TInstrument Instrument);
    void NoPortUClick(TObject* Sender);
    void NoPortIClick(TObject* Sender);
    void COM_UxClick(TObject* Sender);
    void COM_IxClick(TObject* Sender);
    void USBUClick(TObject* Sender);
    void USBIClick(TObject* Sender);
    void NUSBFindClick(TObject* Sender);
    void TimerUSBFindTimer(TObject* Sender);
    void CreateUSBMenu();
    // The handling of a USB device that went away while in use.
    void USBDeviceGone(TInstrument Instrument);
    // The caption of a USB device item: description and serial number.
    static String USBItemCaption(const String& Description, const String& Serial);

    // Closing: no further attempts, exchanges stopped, ports and devices
    // released.
    void FormCloseQuery(TObject* Sender, bool& CanClose);

private:
    std::unique_ptr<TUSB> FUsbI, FUsbU;
    std::unique_ptr<TDataComm> FOwnComm;
    std::map<Byte, TMenuItem*> FCommandItems;
    // Started and stopped exchanges count up; an exchange that finds the
    // count moved after one of its waits has been overtaken and ends
    // without a hand-over.
    unsigned FExchangeGeneration = 0;
    bool FSearching = false;
    // USB items taken out of their menus while their own click may still
    // be running; freed at a later safe point.
    std::vector<std::unique_ptr<TMenuItem>> FRetiredItems;

    void BuildForm();
    void BuildMenus();
    void BuildCommandMenu();
    void BuildLinkMenu();
    void BuildPanels();
    void BuildTimers();
    void HookUSBWindow();

    TDataComm& Comm();
    void SelectCommand(Byte Code);
    bool Superseded(unsigned Generation) const;
    void DecodeAnswer(Byte Code, bool ToCalibrator);
    void USBFailure(bool ToCalibrator);
    void LinkFailure(bool ToCalibrator);
    void UpdateStartEnabled();
    void ChoosePort(TInstrument Instrument, TMenuItem* Item);
    void OpenUSB(TInstrument Instrument, TMenuItem* Item);
    void AskComPort(TInstrument Instrument);
    TMenuItem* NewUSBItem(TInstrument Instrument, const String& Caption, const String& Serial);
    void RetireItem(TMenuItem* Item);
    void FreeRetiredItems();
};

extern TFormMain* FormMain;
