#pragma once
// The main window. This unit carries, so far, its link side: the exchange of
// one command with an instrument (the hidden command menu, the send and
// receive timers, the attempts and the checks of an answer) and the choice of
// a COM port or a USB device per instrument (the menu "Связь", the device
// search, the status bar of the links).
//
// The form is built in code (UnitMain.cpp); the exchange lives in
// UnitMainExchange.cpp and the port and device choice in UnitMainPorts.cpp.
// The comparison sequence that the exchange hands each answer to lives in
// UnitMainSequence.cpp, the statistics and the result texts in
// UnitMainResult.cpp; the main window's side of the device windows (the
// parameter, address and port number dialogs, the monitor) in
// UnitMainDevices.cpp.
// Every part of the program that talks to an instrument does it the same way:
// it clicks the command item whose Tag is the command code, then NSend.

#include "archive/Reports.h"
#include "link/Protocol.h"
#include "link/comm.h"
#include "platform/ui/Forms.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TButton;
class TCheckBox;
class TComboBox;
class TCustomIniFile;
class TIniFileWatch;
class TDataBase;
class TColumnLx;
class TDataSet;
class TDataSource;
class TDBGridLx;
class TEdit;
class TGroupBox;
class TImageList;
class TFloatEdit;
class TIntEdit;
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
    // The pauses the settings take, ms.
    static constexpr int MaxRetryPause = 3600000;
    bool Closing = false;
};

enum TInstrument { inCalibrator, inMeter };

// The comparison sequence's own state. The rest of what it reads and writes
// lives where the exchange builds its requests from: the meter's input, modes
// and complete zeros in TFormMain::Sources.Status, its input range, bit 5 and
// the calibrator's band and level in Sources, the meter's filter and time
// indication in Sources.Parameters, the target in LinkState.ToCalibrator, and
// the phase (0 idle, 1 zeroing input 1, 2 zeroing input 2, 3 measuring) and
// the pending start in TFormMain::Phase and StartPending.
struct TComparisonState {
    bool CycleStart = false;   // a zeroing cycle waits for its first control answer
    Byte ChosenLevel = 0;      // level code of the chosen current/power row
    int SkipCount = 0;         // readings still to be discarded
    Byte OverloadCount = 0;    // overloaded readings still tolerated
    int ReadingsLeft = 0;      // readings still to be stored
    int NextNum = 1;           // `num` of the next stored reading
    int ReadingCount = 0;      // N, or N + 2 when N > 4
    int ZeroInterval = 10;     // stored readings between two zero settings
    int ZeroCountdown = 10;    // stored readings left until the next
    bool SingleZero = true;    // the inputs are zeroed once per comparison
    bool OhmmeterMode = false;
    double UInput1 = 0, UInput2 = 0;  // last voltages of the two inputs (two highest ranges)
    double LastReading = 0;           // the current reading in raw meter units
    bool NoThermostat = false;        // temperature correction applies
    int ZeroReadings = 0;             // zero voltages in a row (two highest ranges)
};

// One row of the readings table as the statistics see it.
struct TReadingRow {
    double U20 = 0;   // Z of the reading, %
    double Uizm = 0;  // deviation from the mean, %
    bool miss = false;
};

// The arithmetic of the result, free of the window.
// Mean of U20 over the rows not rejected; 0 when there is none.
double MeanOfKept(const std::vector<TReadingRow>& Rows);
// Deviation of one reading from the mean Z, as a share of 1 + Z/100.
double ReadingDeviation(double U20, double Z);
// Deviations, the rejection of the two farthest readings when more than
// four were asked for, and the final mean, which it returns.
double RejectOutliers(std::vector<TReadingRow>& Rows, int ReadingCount);
// The number of decimals by which a value's leading digit lies right of the
// point (negative left of it); 0 for a value that is not positive.
int LeadingDigitPlace(double v);
// Rx from the reference, the optional temperature correction and Z (%).
struct TThermalData {
    double TempRref = 20, AlphaRref = 0, BetaRref = 0;
    double TempRx = 20, AlphaRx = 0, BetaRx = 0;
};
double ComputeRx(double Rref, bool NoThermostat, const TThermalData& T, double Z);
// Uncertainty of the comparison of two voltages measured on one meter
// range: only the smaller one's error when they differ by at most 0.1 %.
double ComparisonUncertainty(double Ux, double Uref, int MeterRange);
// The stage of a resistance box that Rx (in the range's unit) lies at: Rx as
// tenths of the range's decade, to the nearest.
int BoxStageOf(double Rx, int Range);

// What a current row of a range gives the meter: the voltage expected over
// each measure, the voltage the error is worked out for (V), the meter's
// input range and the error of one reading (%).
struct TRowError {
    double ExpectedU = 0, ErrorU = 0;
    int MeterRange = 0;
    double CompError = 0;
};
TRowError RowErrorOf(int Range, int Item);

// The result of one finished comparison with everything it was worked out
// from, as the run had it. The result shown, printed, stored and kept over a
// restart is this one: a setting changed after the run is the next run's and
// never mixes in. Only Rоп's value and the temperatures and coefficients of
// the two measures correct it afterwards. It belongs to its range: while
// another range is chosen it is neither shown, stored nor printed, and it
// comes back when its range is chosen again; only a new run or a protocol
// taken from the archive replaces it.
struct TRunResult {
    bool Complete = false;
    int Range = 0;         // item of the range list
    int Current = 0;       // item of the range's current list
    double Rref = 0;       // Rоп in the range's unit
    int NumMeas = 0;       // N as asked for
    int ReadingCount = 0;  // readings rejected by and divided by: N + 2 when N > 4
    int Interval = 10;
    bool SingleZero = true;
    bool NoThermostat = false;  // "без термостата": Rx carries the temperature correction
    int MeterRange = 0;         // the meter's input range of the readings
    TThermalData Thermal;
    double Z = 0;   // %
    double Rx = 0;  // in the range's unit
    // As shown: Z, Rx with its unit, the uncertainty of the comparison.
    String ZText, RxText, UncertaintyText;
};
// The texts of a result from its numbers.
String ResultZText(double Z);
String ResultRxText(const TRunResult& R);
// "???????" when the result gives no two positive voltages to compare.
String ResultUncertaintyText(const TRunResult& R);
void UpdateResultTexts(TRunResult& R);
// The meter range on which a result states the uncertainty text Stored,
// Own first; -1 when none does.
int MeterRangeStating(TRunResult R, const String& Stored, int Own);

// The box of a window that could not write its keys into the settings file:
// "Невозможно сохранение настроек в файле Comparison.ini", then why.
void ShowSettingsNotWritten(const Exception& Why);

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
    TComparisonState ComparisonState;

    // The result and what it is computed from: Z (%), Rx in the range's
    // unit, the error of one reading (%), the current of the chosen row (A).
    // The settings of the window keep CompError, CurrentA, ChosenLevel and
    // the meter range up to date with the chosen range and current.
    double ResultZ = 0;
    double ResultRx = 0;
    double CompError = 0;
    double CurrentA = 0;
    // The result shown: that of the finished comparison whose readings the
    // table holds (the end of a comparison, the last result restored at the
    // start, a protocol taken from the archive). Only such a result is
    // printed or stored as a protocol, and always with what it was worked
    // out from. ResultZ and ResultRx show its Z and Rx outside a run.
    TRunResult RunResult;
    // The result just worked out and shown (at the end of a run) becomes
    // the run's own.
    void TakeRunResult();
    // The settling pause after the DC-voltage mode is set, ms.
    int SettlingPauseMs = 2000;
    // The pause between two polls of the meter, ms.
    int PollIntervalMs = 120;

    // The database of the program folder, opened at first use; a test may
    // give its own before that (not owned).
    TDataBase& DataBase();
    void SetDataBase(TDataBase* Value) { FDataBase = Value; }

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
    TToolButton* TB_Stop = nullptr;
    TToolButton* TB_Params = nullptr;
    TToolButton* TB_Test = nullptr;
    TToolButton* TB_Meter = nullptr;
    TToolButton* TB_PutInArchive = nullptr;  // "Добавить в архив"
    TToolButton* TB_CSMdata = nullptr;       // "Данные расширенного протокола"
    TToolButton* TB_Archive = nullptr;       // "Открыть архив"
    TCheckBox* CB_magazine = nullptr;  // "магазины"
    // The pictures of the tool buttons, and as a disabled button shows them.
    TImageList* ImageList1 = nullptr;
    TImageList* ImageList2 = nullptr;

    // What a comparison is set up with.
    TPanel* Panel_Measures = nullptr;
    TComboBox* Combo_Res = nullptr;      // the ranges
    TComboBox* Combo_Current = nullptr;  // current or voltage rows of the range
    TFloatEdit* FE_R20 = nullptr;        // Rоп in the range's unit
    TLabel* Label6 = nullptr;            // that unit
    TPanel* Panel_Params = nullptr;
    TIntEdit* IE_NumMeas = nullptr;      // N
    // What N and the zero interval can be: a larger number typed stops at
    // the maximum, a smaller one at the minimum.
    static constexpr int MinNumMeas = 2, MaxNumMeas = 1000000;
    static constexpr int MinInterval = 1, MaxInterval = 1000000;
    TLabel* L_ErrorN = nullptr;          // error at N readings
    TCheckBox* CB_Termostated = nullptr;  // "без термостата"
    TCheckBox* CB_SetZero = nullptr;      // "однократная установка Ok"
    TLabel* L_Interval = nullptr;
    TIntEdit* IE_Interval = nullptr;      // readings between two zero settings
    TPanel* Panel_WithoutTermostat = nullptr;
    TFloatEdit* FE_TempRref = nullptr;
    TFloatEdit* FE_AlphaRref = nullptr;
    TFloatEdit* FE_BetaRref = nullptr;
    TFloatEdit* FE_TempRx = nullptr;
    TFloatEdit* FE_AlphaRx = nullptr;
    TFloatEdit* FE_BetaRx = nullptr;
    TLabel* L_AlphaUnit = nullptr;  // heads the α column with its unit
    TLabel* L_BetaUnit = nullptr;   // heads the β column with its unit
    // The result.
    TPanel* Panel_Result = nullptr;
    TLabel* L_Rx = nullptr;
    TLabel* L_Sigma = nullptr;
    TLabel* L_SigmaCompare = nullptr;
    // Says that the readings in the table are those of a comparison that
    // stopped before its last reading.
    TLabel* L_Unfinished = nullptr;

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
    // Looks at the idle COM ports once a second: a line that is gone shows
    // so in the status bar without waiting for the next exchange.
    TTimer* TimerLineWatch = nullptr;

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
    void NStart_CompareClick(TObject* Sender);
    void TimerTimeOutQueryTimer(TObject* Sender);

    // ------------------------------------------------------ statistics and result
    void CalcMean();
    void CalcMiss();
    // Rx of the run going from Z, Rоп and the temperatures. An Rоп the
    // range's window refuses never enters it: Rx then stays as it is.
    void CalcRx();
    void print_Rx();
    // Whether R lies in the window of Rоп for the chosen range.
    bool RrefInWindow(double R) const;
    // The result of what the window and the run going hold now, as it would
    // be kept (Z and Rx as worked out last).
    TRunResult LiveResult() const;
    // The text of the uncertainty of the comparison for the run going, had
    // it been measured on the meter's range MeterRange.
    String UncertaintyText(int MeterRange) const;
    // The kept result is there and its range is the one chosen: only then
    // is it shown, stored or printed.
    bool ResultShown() const;
    // The kept result shown, or "???????" while another range is chosen.
    void ShowRunResult();
    // Rx of the kept result worked out again after a correction.
    void CorrectRunResult();
    // The kept result's range chosen again: it takes the Rоп that range
    // brings back and the temperatures and coefficients as they stand now.
    void ResultRangeChosenAgain();
    // Why there is no result to store or print ("…нельзя поместить в
    // архив.", "…нельзя напечатать." is Then).
    String NoResultText(const String& Then) const;
    // The values a protocol takes from the edits, each checked as its edit
    // checks it when left: the first that its edit refuses is named in the
    // edit's own words, the focus put into it, and the action ends (Abort).
    void CheckProtocolValues();
    // A float edit's text as the edit takes it when left: a number within
    // its limits (and for Rоп within its range's window).
    bool EditAccepts(const TFloatEdit* Edit, double& Value) const;
    // The value the edit last held that it takes: what the settings file
    // keeps of it, never a refused one.
    double AcceptedValue(const TFloatEdit* Edit) const;
    // Drops the trailing zeros of a number text's decimals, then a trailing
    // decimal separator; a text without a separator stays as it is.
    static String CutZero(const String& Text);
    // The range chosen (item of Combo_Res), 0 when none is.
    int ChosenRange() const;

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
    // The instrument's COM port opened anew, its status shown: a line that
    // is gone is "отсутствует" and its link no longer ready.
    void RecheckPort(TInstrument Instrument);
    void TimerLineWatchTimer(TObject* Sender);
    // The caption of a USB device item: description and serial number.
    static String USBItemCaption(const String& Description, const String& Serial);

    // ------------------------------------------------------ device windows
    TMenuItem* NParams = nullptr;       // "Параметры прибора"
    TMenuItem* NShowParcels = nullptr;  // "Показывать посылки"
    TMenuItem* N26 = nullptr;           // "Адрес..." of the meter's port menu
    void NParamsClick(TObject* Sender);
    void N26Click(TObject* Sender);
    void NShowParcelsClick(TObject* Sender);
    // After a parameters answer: the parameter dialog shows what came.
    void MeterParametersRead();
    // After the meter confirmed new parameters and address.
    void MeterParametersSet();
    // The address dialog's field follows the address the link uses.
    void SyncAddressFields();

    // ------------------------------------------------------ tool bar and protocol header
    // (UnitMainToolBar.cpp)
    // The header dialog of the verification protocol, modal.
    void NCSMdataClick(TObject* Sender);
    // Shows the archive window (not modally).
    void TB_ArchiveClick(TObject* Sender);

    // ------------------------------------------------------ readings table
    // (UnitMainReadings.cpp) The readings of the comparison, rejected ones
    // drawn red.
    TDataSource* DataSource1 = nullptr;
    TDBGridLx* DBGridLx = nullptr;
    // The grid's cell-drawing event (Selected: the cell is drawn selected).
    void DBGridLxDrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumnLx* Column, bool Selected);
    // The font colour the last rejected cell was drawn with (clNone before).
    TColor LastRejectedFontColor = clNone;
    // The table shows the readings query.
    void ShowReadings(TDataSet* Readings);

    // ------------------------------------------------------ archive window and reference list
    // (UnitMainArchiveWindows.cpp)
    // Shows the reference list (not modally).
    void Rref_ListClick(TObject* Sender);
    // The archive row Protocol with its readings becomes the current
    // comparison. Refused (Exception, in Russian) while a comparison or the
    // ohmmeter runs, and when the row cannot be taken over whole (readings
    // missing, values that are no numbers, a range or current not in the
    // tables); a refusal changes nothing.
    void ExtractProtocol(TDataSet* Protocol, TDataSet* Readings);

    // ------------------------------------------------------ ohmmeter, settings and help windows
    // (UnitMainWindows.cpp)
    TMenuItem* NHelp = nullptr;  // "Справка", F1
    void TB_MeterClick(TObject* Sender);
    void NHelpClick(TObject* Sender);
    // The ohmmeter window's button reads "Запустить" again: its run ended.
    void OhmmeterRunStopped();
    // The ohmmeter's value text of Rx: in the range's unit with the given
    // decimals, or in per cent of the ohmmeter's nominal.
    String OhmmeterText(double Rx, int Decimals, const String& Unit) const;

    // Closing: no further attempts, exchanges stopped, ports and devices
    // released.
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // ------------------------------------------------------ comparison settings
    // (UnitMainSettings.cpp) What the chosen range and current give the
    // calibrator and the meter, and the error they allow.
    TComboBox* Combo_Power = nullptr;  // power rows of the range, item for item
    TLabel* Label2 = nullptr;          // "Ток", or "Напряжение" on voltage rows
    TLabel* L_BandU = nullptr;         // the meter's input range
    TLabel* L_Error = nullptr;         // error of one reading
    TGroupBox* GB_Rref = nullptr;
    TEdit* Rref_Type = nullptr;
    TEdit* Rref_Number = nullptr;
    TGroupBox* GB_Rx = nullptr;
    TEdit* Rx_Type = nullptr;
    TEdit* Rx_Number = nullptr;
    TLabel* L_PRx = nullptr;
    TButton* B_ListRref = nullptr;     // "Список Rоп..."
    TMenuItem* N12 = nullptr;          // "Настройки..."
    TMenuItem* NUseExtendedProtocol = nullptr;  // "Использовать расширенный протокол"
    TMenuItem* NCSMData = nullptr;     // "Данные расширенного протокола..."
    TMenuItem* N16 = nullptr;          // "Выход"

    double ExpectedU = 0;  // V over each measure
    double ErrorU = 0;     // V the error is computed for
    // Per range: the last Rоп left on it, and the decimals of FE_R20.
    double Rnom[11] = {};
    Byte TableDigits[11] = {};
    // The range shown before the current one; -1 until one has been.
    signed char PreviousRange = -1;

    // Asks the retry pause with the preset; false when nothing came back.
    // The settings window answers it.
    std::function<bool(int Preset, int& Value)> AskRetryPause;

    void Combo_ResChange(TObject* Sender);
    void Combo_CurrentChange(TObject* Sender);
    void Combo_PowerChange(TObject* Sender);
    void FE_R20Change(TObject* Sender);
    // Refuses an Rоп outside its range's window with the error box and
    // gives the focus back; false then.
    bool FE_R20Exit(TObject* Sender);
    // The error box's text for an Rоп outside the chosen range's window.
    String RrefWindowText() const;
    void CB_TermostatedClick(TObject* Sender);
    // A temperature or coefficient edited (Sender the edit).
    void FE_AlphaRrefChange(TObject* Sender);
    // A float edit's value taken (set by the program, typed, the edit left,
    // a store or print taking it): when the edit takes it, it is the value
    // kept in the settings, and the kept result of the range takes it as
    // its correction.
    void TakeEditValue(TFloatEdit* Edit);
    // The shown result corrected with the value V of Edit (Rоп, or one of
    // the temperatures and coefficients).
    void CorrectResultWith(const TFloatEdit* Edit, double V);
    void CB_SetZeroClick(TObject* Sender);
    // N and the interval are brought within their limits.
    void IE_IntervalExit(TObject* Sender);
    void IE_NumMeasExit(TObject* Sender);
    // N and the interval as leaving their edits makes them (what is kept
    // of a value typed and not left).
    int NumMeasAsLeft() const;
    int IntervalAsLeft() const;
    void IE_NumMeasKeyPress(TObject* Sender, WideChar& Key);
    void N12Click(TObject* Sender);
    void N16Click(TObject* Sender);
    // The width is held at FixedWidth whatever is asked.
    static constexpr int FixedWidth = 361;
    void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // ------------------------------------------------------ start and settings file
    // (UnitMainStart.cpp)
    // Keys of windows that are not built yet, carried from the start to the
    // close so that their values are not lost.
    struct TOtherWindowKeys {
        bool AutoStart = false;
        int ShortCutStart = 0, ShortCutStop = 0;
        int RecNoCSM = -1, RecNoArchive = 0;
        int ArchiveWidth = 970, ArchiveHeight = 300, ArchiveTop = 0, ArchiveLeft = 0;
        int MagazineTop = 100, MagazineLeft = 100;
        bool RememberDecade = false;
        int ListRrefTop = 0, ListRrefLeft = 0;
    };
    TOtherWindowKeys OtherWindowKeys;
    void FormCreate(TObject* Sender);
    // Everything the window keeps in the settings file; WriteSettings
    // raises on the first key that cannot be written.
    void ReadSettings(TCustomIniFile& Ini);
    void WriteSettings(TCustomIniFile& Ini);
    // A text read into an edit that cannot hold it whole (longer than the
    // edit's limit) must not go back to the file cut: a text the user has
    // left as it was read is not written, and the file keeps its own.
    std::map<String, String> FTextsAsRead;
    // The settings file as the start read it, followed to the close: a file
    // changed by another hand meanwhile, or refused by the start, is not
    // written over.
    std::shared_ptr<TIniFileWatch> FSettingsWatch;
    void ReadEditText(TCustomIniFile& Ini, const String& Section, const String& Key, TEdit* Edit);
    void WriteEditText(TCustomIniFile& Ini, const String& Section, const String& Key, TEdit* Edit);
    // The last comparison's result shown again from `data`.
    void RestoreLastResult(TCustomIniFile& Ini);
    // The range and Rоп the start showed. An Rоп outside its window that
    // no one has changed since was put there by the program (the first
    // start's 1.0, or what a close wrote from it), never typed: the close
    // checks Rоп against the range's window only when the range or Rоп
    // changed since the start.
    double FStartRref = 0;
    int FStartRange = -1;
    // The values the float edits last held that they take (Rоп: within
    // its range's window, or the one the program put there).
    std::map<const TFloatEdit*, double> FAccepted;
    // Set while the settings file is read into the window: no change
    // handler works anything out from a half-restored window.
    bool FReadingSettings = false;
    // The kept result's part in the settings file.
    void ReadRunResult(TCustomIniFile& Ini, const std::vector<TReadingRow>& Rows);
    void WriteRunResult(TCustomIniFile& Ini);

    // ------------------------------------------------------ the archive
    // (UnitMainArchive.cpp) The finished comparison stored as a protocol
    // with its readings, all or nothing; refused while a comparison or the
    // ohmmeter runs.
    void PutInArchive();
    // The comparison stored as the resistance box's Ro row.
    void PutRoInArchive();
    void TB_PutInArchiveClick(TObject* Sender);
    // The end of a comparison offers the protocol to the archive: the
    // resistance-box dialog when boxes are verified, else a question.
    void OfferArchive();
    // The kept result's Rx in ohms.
    double ResultRxOhms() const;

    // ------------------------------------------------------ printed protocols
    // (UnitMainPrint.cpp) The print button runs PrintProtocol: the box's
    // protocol while "магазины" is checked, else the standard or the
    // extended protocol of the comparison's kept readings; refused while a
    // comparison or the ohmmeter runs.
    TToolButton* TB_Print = nullptr;
    void TB_PrintClick(TObject* Sender);
    void PrintProtocol();
    // The comparison's protocol, standard or extended, of the readings kept;
    // the box's protocol of what its questions gathered (FBoxProtocol).
    void PrintStandardReport();
    void PrintExtendedReport();
    void PrintMagazineReport();
    // What the protocols print of the window.
    TProtocolMeasures ProtocolMeasures() const;

private:
    // The protocol header's record and the readings a protocol lists.
    TProtocolHeader ProtocolHeader();
    std::unique_ptr<report::TReportDataSet> KeptReadings();
    // What the box's questions gathered, for PrintMagazineReport.
    TBoxProtocol FBoxProtocol;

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
    // The search's word on a device it found but could not read, or that it
    // found none: a disabled item at the end of each USB menu, there until
    // the next search.
    TMenuItem* FUSBProblemU = nullptr;
    TMenuItem* FUSBProblemI = nullptr;
    void ShowUSBProblem(const String& Text);

    void BuildForm();
    void BuildMenus();
    void BuildCommandMenu();
    void BuildLinkMenu();
    void BuildPanels();
    void BuildTimers();
    void BuildComparisonPanels();
    void BuildReadingsGrid();
    void HookUSBWindow();
    void BuildDeviceItems();
    void HookDeviceWindows();
    void UnhookDeviceWindows();
    void BindParamDialog();

    TDataComm& Comm();
    void SelectCommand(Byte Code);
    bool Superseded(unsigned Generation) const;
    void DecodeAnswer(Byte Code, bool ToCalibrator);
    void USBFailure(bool ToCalibrator);
    void LinkFailure(bool ToCalibrator);
    // The port under an exchange failed (Failure: the port's own words):
    // the port is opened anew to show what is there now, a run stops, and
    // one message says so.
    void LineLost(bool ToCalibrator, const String& Failure);
    // A run is going, being started, or waiting for its first answers.
    bool RunGoing() const { return Phase != 0 || StartPending || FStarting; }
    // Readings are coming in (a comparison or the ohmmeter's run): what they
    // are computed from and what is shown with them stays as it is. The
    // ohmmeter mode alone (its window open and waiting) takes no readings.
    bool Measuring() const { return RunGoing(); }
    // The start's first request and pause are under way; a failure or a
    // stop meanwhile abandons the start.
    bool FStarting = false;
    bool FStartAbandoned = false;
    // A failure has stopped the run and said so: the stop's own reset
    // failing as well is the same failure, not a second one to report.
    bool FRunStoppedByFailure = false;
    void UpdateStartEnabled();
    void ChoosePort(TInstrument Instrument, TMenuItem* Item);
    void OpenUSB(TInstrument Instrument, TMenuItem* Item);
    void AskComPort(TInstrument Instrument);
    TMenuItem* NewUSBItem(TInstrument Instrument, const String& Caption, const String& Serial);
    void RetireItem(TMenuItem* Item);
    void FreeRetiredItems();

    // The sequence's steps.
    std::unique_ptr<TDataBase> FOwnDataBase;
    // Appends and posts the archive row and its readings in one
    // transaction; Fill sets the row's own columns.
    void StoreProtocol(const std::function<void(TDataSet* Row)>& Fill);
    void HookBoxDialog(bool On);
    TDataBase* FDataBase = nullptr;
    void SendCommand(Byte Code);
    void Arm(Byte Code);
    void StartPolling();
    void SkipBeforeZero();
    void ProcessReading();
    bool StoreReading();
    void EndComparison();
    void ErrorStop(const String& Text);
    void ShowPolarityError();
    void ZeroIntervalStep();
    void LockSettings(bool Locked);
    // The run going is a comparison (not the ohmmeter's): its end tells
    // whether its readings are a finished comparison's.
    bool FComparisonRun = false;
    // The comparison's result, kept over an ohmmeter run, which computes
    // its own from each reading alone.
    struct TKeptResult {
        double Z = 0, Rx = 0;
        int ReadingCount = 0;
        int MeterRange = 0;
        bool NoThermostat = false;
    };
    TKeptResult FKeptResult;
    bool FResultKept = false;
    // Every way a run ends comes here: idle again, the settings free, the
    // ohmmeter's run over.
    void RunEnded();
    // The calibrator's band and level, the meter's range, the errors and the
    // reading count from the range, the row, Rоп and N the window shows.
    void ApplyChosenSettings();
    std::vector<TReadingRow> ReadRows();

    // The pictures of the tool buttons; the header dialog's database.
    void BuildToolPictures();
    void HookHeaderDialog(bool On);
    void HookArchiveWindows(bool On);
    // The items and buttons that open the ohmmeter, settings and help windows.
    void BuildWindowItems();
    // The settings' controls and handlers.
    void BuildSettingsControls();
    void FillCurrentLists(int Range);
    void RestorePort(TInstrument Instrument, int Number);
    // Set while the range's Rоп and decimals are put in place: the edit's
    // changes in between are no settings of their own.
    bool FChangingRange = false;
};

extern TFormMain* FormMain;

