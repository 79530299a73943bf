// The main window's start and close: the settings file read into the window,
// the links restored, the database opened and the last result shown again;
// at the close the settings written back and the links let go.
#include "app/UnitMain.h"

#include "app/UnitSettings.h"
#include "archive/DataBase.h"
#include "archive/UnitArchive.h"
#include "archive/UnitCSMData.h"
#include "archive/UnitListRref.h"
#include "archive/UnitPutInArchiveMagazine.h"
#include "link/D2XXUnit.h"
#include "link/UnitInterface.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Cursors.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WindowPlace.h"
#include "ranges/Ranges.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const String Data = QStringLiteral("Data");
const String Form = QStringLiteral("Form");
const String RrefSection = QStringLiteral("Rref");
const String RxSection = QStringLiteral("Rx");
const String RnomSection = QStringLiteral("Rnom");
const String DigitsSection = QStringLiteral("TableDigits");
const String ArchiveSection = QStringLiteral("FormArchive");
const String MagazineSection = QStringLiteral("FormPutInArchiveMagazine");
const String ListRrefSection = QStringLiteral("FormListRref");

String ChangedElsewhereText(const String& FileName) {
    return QStringLiteral("Файл настроек «%1» изменён после запуска программы (вручную или другой программой). Чтобы "
                          "эти изменения не пропали, настройки программы в него не записаны: файл оставлен как есть.")
        .arg(FileName);
}

// A value outside what the window can take is a damaged one: the default
// applies, as for a missing key.
int ReadIntIn(TCustomIniFile& ini, const String& section, const String& key, int def, int lo, int hi) {
    const int v = ini.ReadInteger(section, key, def);
    return v >= lo && v <= hi ? v : def;
}

double ReadFloatIn(TCustomIniFile& ini, const String& section, const String& key, double def, double lo, double hi) {
    const double v = ini.ReadFloat(section, key, def);
    return std::isfinite(v) && v >= lo && v <= hi ? v : def;
}

void ReadEdit(TCustomIniFile& ini, const String& section, const String& key, TFloatEdit* e) {
    e->SetValue(ReadFloatIn(ini, section, key, 0, e->Min(), e->Max()));
}

constexpr TCursor DragHandCursor = 14000;
constexpr TCursor DragDropCursor = 14001;

// The drag-and-drop cursors go into the screen's table once: a hand that
// points with its forefinger (the hot spot at its tip) and an arrow that
// carries a box (the hot spot at the arrow's tip).
void RegisterDragCursors() {
    const struct {
        TCursor Id;
        const char* Name;
        TPoint HotSpot;
    } cursors[] = {{DragHandCursor, "RX_HANDCUR", TPoint(10, 2)}, {DragDropCursor, "RX_DRAGCUR", TPoint(2, 2)}};
    const HCURSOR arrow = GetScreenCursor(crArrow);
    for (const auto& c : cursors) {
        if (GetScreenCursor(c.Id) != arrow) continue;
        const String name = QString::fromLatin1(c.Name);
        SetResourceCursorHotSpot(name, c.HotSpot);
        if (const HCURSOR h = LoadCursorFromResource(name)) SetScreenCursor(c.Id, h);
    }
}

// Shortcut lists hold "Нет" and F2..F12.
constexpr int ShortCutItems = 12;
// Decimals of Rоп the edit can show.
constexpr int MaxTableDigits = 18;

}  // namespace

void ShowSettingsNotWritten(const Exception& Why) {
    MessageDlg(QStringLiteral("Невозможно сохранение настроек в файле Comparison.ini\n") + Why.Message(), mtError,
               TMsgDlgButtons{mbOK});
}

// ------------------------------------------------------------------ start

void TFormMain::FormCreate(TObject*) {
    RegisterDragCursors();

    ComparisonState.OhmmeterMode = false;
    ResultZ = ResultRx = 0;
    Sources.Parameters.FilterOn = false;
    PreviousRange = -1;
    LinkState.Closing = false;
    ComparisonState.SkipCount = 0;
    Phase = 0;
    LinkState.ToCalibrator = true;
    Sources.MeterRange = 0;
    Sources.Parameters.TimeIndex = 1;
    Sources.Bit5Mode = false;
    StatusBar2->Panels()->Items(0)->SetText(String());

    TIniFile ini(SettingsFileName());
    FSettingsWatch = std::make_shared<TIniFileWatch>(ini);
    ReadSettings(ini);
    // A settings file refused or read with damaged lines is named once; it
    // is left as it is.
    if (!ini.Problem().isEmpty())
        MessageDlg(ini.Problem(), ini.Refused() ? mtError : mtWarning, TMsgDlgButtons{mbOK});
    // The address of the meter is known before its port asks it who it is.
    RestorePort(inCalibrator, ReadIntIn(ini, Data, QStringLiteral("COM_I"), 0, 0, 255));
    RestorePort(inMeter, ReadIntIn(ini, Data, QStringLiteral("COM_U"), 0, 0, 255));

    // Another program holding the database makes the start wait for it, up
    // to the time the connection allows, under the wait cursor: the window
    // shows first, painted, so that the person sees the program start and
    // wait rather than nothing, and then what the wait came to.
    if (TDataBase::HeldElsewhere(FDataBase ? FDataBase->FileName() : DataBaseFileName())) ShowPainted(this);
    // A database that cannot be used is named in its own message; the window
    // still works with the instruments, and nothing of the file is touched.
    try {
        DataBase().CheckTables();
        // A file that cannot be written is shown all the same; the user
        // learns at once that nothing goes into it.
        if (DataBase().ReadOnly()) MessageDlg(DataBase().ReadOnlyNotice(), mtWarning, TMsgDlgButtons{mbOK});
        TSqliteQuery* q = DataBase().ADOQuery();
        if (!q->Active()) q->Open();
        ShowReadings(q);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    try {
        RestoreLastResult(ini);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
    // An older file gets today's tables and columns at every start, before
    // anything is stored in it.
    try {
        DataBase().CheckSchema();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

void TFormMain::RestorePort(TInstrument Instrument, int Number) {
    const bool cal = Instrument == inCalibrator;
    TMenuItem* item = nullptr;
    if (Number <= 0) {
        item = cal ? NoPortI : NoPortU;
    } else if (Number <= 4) {
        TMenuItem* items[] = {cal ? COM_I1 : COM_U1, cal ? COM_I2 : COM_U2, cal ? COM_I3 : COM_U3,
                              cal ? COM_I4 : COM_U4};
        item = items[Number - 1];
    } else {
        item = cal ? COM_Ix : COM_Ux;
        item->SetTag(Number);
    }
    // Choosing a port forgets the instrument's USB device; at the start the
    // device read from the file stays, for the device search to find.
    String& caption = cal ? USBCaptionI : USBCaptionU;
    const String kept = caption;
    try {
        // "COM..." itself would ask for a number; its number is known here,
        // so the port is chosen as the numbered items choose theirs.
        if (item == COM_Ix || item == COM_Ux)
            ChoosePort(Instrument, item);
        else
            item->Click();
    } catch (const EAbort&) {
        // A port that could not be set up has shown its message; the start
        // goes on without that link.
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
    caption = kept;
}

void TFormMain::ReadEditText(TCustomIniFile& Ini, const String& Section, const String& Key, TEdit* Edit) {
    Edit->SetText(Ini.ReadString(Section, Key, String()));
    FTextsAsRead[Section + u'\n' + Key] = Edit->Text();
}

void TFormMain::WriteEditText(TCustomIniFile& Ini, const String& Section, const String& Key, TEdit* Edit) {
    const auto read = FTextsAsRead.find(Section + u'\n' + Key);
    if (read != FTextsAsRead.end() && read->second == Edit->Text() && Ini.ValueExists(Section, Key)) return;
    Ini.WriteString(Section, Key, Edit->Text());
}

void TFormMain::ReadSettings(TCustomIniFile& Ini) {
    // Every value goes in as it was saved; the settings are applied once,
    // at the end, from all of them.
    FReadingSettings = true;
    struct TEnd {
        bool& Flag;
        ~TEnd() { Flag = false; }
    } end{FReadingSettings};
    LinkState.RetryPause = ReadIntIn(Ini, Data, QStringLiteral("DELAY_REPEAT"), 1000, 0, TLinkState::MaxRetryPause);
    FormCOMNumberI = static_cast<Byte>(ReadIntIn(Ini, Data, QStringLiteral("FormCOM_I"), 0, 0, 255));
    FormCOMNumberU = static_cast<Byte>(ReadIntIn(Ini, Data, QStringLiteral("FormCOM_U"), 0, 0, 255));

    // Window and monitor. The window is made first: its menu bar comes with
    // it, and a height set before would grow by the bar at every start.
    HandleNeeded();
    const int height = ReadIntIn(Ini, Form, QStringLiteral("Height"), 700, 100, 10000);
    const TPoint place = VisibleWindowPlace(Ini.ReadInteger(Form, QStringLiteral("Left"), 0),
                                            Ini.ReadInteger(Form, QStringLiteral("Top"), 0), Width(), height);
    SetBounds(place.X, place.Y, Width(), height);
    MonitorSettings = ReadMonitorSettings(Ini);

    // Rоп and decimals per range.
    for (int r = 0; r < RangeCount; ++r) {
        const String n = QString::number(r);
        Rnom[r] = ReadFloatIn(Ini, RnomSection, QStringLiteral("Rnom") + n, Dig[r].nom, FE_R20->Min(), FE_R20->Max());
        TableDigits[r] = static_cast<Byte>(ReadIntIn(Ini, DigitsSection, n, Dig[r].decimal, 0, MaxTableDigits));
    }

    // Both measures.
    ReadEditText(Ini, RrefSection, QStringLiteral("Rref type"), Rref_Type);
    ReadEditText(Ini, RrefSection, QStringLiteral("Rref number"), Rref_Number);
    ReadEdit(Ini, RrefSection, QStringLiteral("Temperature Rref"), FE_TempRref);
    ReadEdit(Ini, RrefSection, QStringLiteral("Alpha Rref"), FE_AlphaRref);
    ReadEdit(Ini, RrefSection, QStringLiteral("Beta Rref"), FE_BetaRref);
    ReadEditText(Ini, RxSection, QStringLiteral("Rx type"), Rx_Type);
    ReadEditText(Ini, RxSection, QStringLiteral("Rx number"), Rx_Number);
    ReadEdit(Ini, RxSection, QStringLiteral("Temperature Rx"), FE_TempRx);
    ReadEdit(Ini, RxSection, QStringLiteral("Alpha Rx"), FE_AlphaRx);
    ReadEdit(Ini, RxSection, QStringLiteral("Beta Rx"), FE_BetaRx);

    // The comparison.
    ResultZ = Ini.ReadFloat(Data, QStringLiteral("Sigma"), 0);
    ResultRx = Ini.ReadFloat(Data, QStringLiteral("Rx_real"), 0);
    if (!std::isfinite(ResultZ)) ResultZ = 0;
    if (!std::isfinite(ResultRx)) ResultRx = 0;
    const int range = ReadIntIn(Ini, Data, QStringLiteral("Resistance"), 0, 0, RangeCount - 1);
    Combo_Res->SetItemIndex(range);
    // The current lists of that range are there for the item to be chosen
    // in; the range's change below fills them again and keeps it.
    FillCurrentLists(range);
    Combo_Current->SetItemIndex(
        ReadIntIn(Ini, Data, QStringLiteral("Current"), 0, 0, std::max(0, CompRowCount(range) - 1)));
    CB_Termostated->SetChecked(Ini.ReadBool(Data, QStringLiteral("Termostated"), false));
    LinkState.MeterAddress = static_cast<Byte>(ReadIntIn(Ini, Data, QStringLiteral("U address"), 1, 0, 255));
    IE_NumMeas->SetValue(ReadIntIn(Ini, Data, QStringLiteral("NumMeas"), 8, MinNumMeas, MaxNumMeas));
    CB_SetZero->SetChecked(Ini.ReadBool(Data, QStringLiteral("SetZero"), true));
    IE_Interval->SetValue(ReadIntIn(Ini, Data, QStringLiteral("Interval"), 10, MinInterval, MaxInterval));
    USBCaptionI = Ini.ReadString(Data, QStringLiteral("USB_I"), String());
    USBCaptionU = Ini.ReadString(Data, QStringLiteral("USB_U"), String());
    NUseExtendedProtocol->SetChecked(Ini.ReadBool(Data, QStringLiteral("ExtRep"), false));
    NAutosearchUSB->SetChecked(Ini.ReadBool(Data, QStringLiteral("AutosearchUSB"), true));
    CB_magazine->SetChecked(Ini.ReadBool(Data, QStringLiteral("Magazines"), false));

    // Keys of the settings window (exchange display, ohmmeter start, hot
    // keys) and of the archive windows; those windows read them themselves
    // once they are built, the main window writes them back at the close.
    ShowUSBExchange = Ini.ReadBool(Data, QStringLiteral("process USB"), true);
    TOtherWindowKeys& o = OtherWindowKeys;
    o.AutoStart = Ini.ReadBool(Data, QStringLiteral("auto start"), false);
    o.ShortCutStart = ReadIntIn(Ini, Form, QStringLiteral("ShortCutStartCompare"), 0, 0, ShortCutItems - 1);
    o.ShortCutStop = ReadIntIn(Ini, Form, QStringLiteral("ShortCutStopCompare"), 0, 0, ShortCutItems - 1);
    o.RecNoCSM = Ini.ReadInteger(Data, QStringLiteral("RecNoCSM"), -1);
    o.RecNoArchive = Ini.ReadInteger(Data, QStringLiteral("RecNoArchive"), 0);
    o.ArchiveWidth = Ini.ReadInteger(ArchiveSection, QStringLiteral("Width"), 970);
    o.ArchiveHeight = Ini.ReadInteger(ArchiveSection, QStringLiteral("Height"), 300);
    o.ArchiveTop = Ini.ReadInteger(ArchiveSection, QStringLiteral("Top"), 0);
    o.ArchiveLeft = Ini.ReadInteger(ArchiveSection, QStringLiteral("Left"), 0);
    o.MagazineTop = Ini.ReadInteger(MagazineSection, QStringLiteral("Top"), 100);
    o.MagazineLeft = Ini.ReadInteger(MagazineSection, QStringLiteral("Left"), 100);
    o.RememberDecade = Ini.ReadBool(MagazineSection, QStringLiteral("AutoDetect/RememberDecade"), false);
    o.ListRrefTop = Ini.ReadInteger(ListRrefSection, QStringLiteral("Top"), 0);
    o.ListRrefLeft = Ini.ReadInteger(ListRrefSection, QStringLiteral("Left"), 0);

    CB_SetZeroClick(CB_SetZero);
    CB_TermostatedClick(CB_Termostated);

    // The range shows its lists and its Rоп; then the Rоп of the last run.
    PreviousRange = -1;
    Combo_ResChange(Combo_Res);
    // Without a value of its own (the first start) Rоп is 1.0.
    FE_R20->SetValue(ReadFloatIn(Ini, Data, QStringLiteral("R20 Value"), 1.0, FE_R20->Min(), FE_R20->Max()));
    FStartRref = FE_R20->Value();
    FAccepted[FE_R20] = FStartRref;
    FStartRange = range;
    FReadingSettings = false;
    FE_R20Change(FE_R20);
}

namespace {
// Whether the readings kept are the ones a result's Z was worked out from.
bool ReadingsGive(const std::vector<TReadingRow>& Rows, double Z) {
    return std::fabs(MeanOfKept(Rows) - Z) <= 1e-9 * std::max(1.0, std::fabs(Z));
}
}  // namespace

// The kept result's own section: the result and everything it was worked
// out from, as the run had it (the window's own keys hold what the window
// showed at the close, which may already be the next run's).
namespace {
const String ResultSection = QStringLiteral("Result");
}

void TFormMain::WriteRunResult(TCustomIniFile& Ini) {
    const TRunResult& r = RunResult;
    // Kept also when another range is chosen at the close: choosing its own
    // range after the start shows it again.
    Ini.WriteBool(ResultSection, QStringLiteral("Complete"), r.Complete);
    if (!r.Complete) return;
    Ini.WriteInteger(ResultSection, QStringLiteral("Resistance"), r.Range);
    Ini.WriteInteger(ResultSection, QStringLiteral("Current"), r.Current);
    Ini.WriteFloat(ResultSection, QStringLiteral("R20 Value"), r.Rref);
    Ini.WriteInteger(ResultSection, QStringLiteral("NumMeas"), r.NumMeas);
    Ini.WriteInteger(ResultSection, QStringLiteral("Readings"), r.ReadingCount);
    Ini.WriteInteger(ResultSection, QStringLiteral("Interval"), r.Interval);
    Ini.WriteBool(ResultSection, QStringLiteral("SetZero"), r.SingleZero);
    Ini.WriteBool(ResultSection, QStringLiteral("Termostated"), r.NoThermostat);
    Ini.WriteInteger(ResultSection, QStringLiteral("Meter range"), r.MeterRange);
    Ini.WriteFloat(ResultSection, QStringLiteral("Temperature Rref"), r.Thermal.TempRref);
    Ini.WriteFloat(ResultSection, QStringLiteral("Alpha Rref"), r.Thermal.AlphaRref);
    Ini.WriteFloat(ResultSection, QStringLiteral("Beta Rref"), r.Thermal.BetaRref);
    Ini.WriteFloat(ResultSection, QStringLiteral("Temperature Rx"), r.Thermal.TempRx);
    Ini.WriteFloat(ResultSection, QStringLiteral("Alpha Rx"), r.Thermal.AlphaRx);
    Ini.WriteFloat(ResultSection, QStringLiteral("Beta Rx"), r.Thermal.BetaRx);
    Ini.WriteFloat(ResultSection, QStringLiteral("Sigma"), r.Z);
    Ini.WriteFloat(ResultSection, QStringLiteral("Rx_real"), r.Rx);
}

void TFormMain::ReadRunResult(TCustomIniFile& Ini, const std::vector<TReadingRow>& Rows) {
    const String& S = ResultSection;
    if (!Ini.ReadBool(S, QStringLiteral("Complete"), false)) return;
    TRunResult r;
    // A value missing or out of what it can be is a damaged result: none
    // is shown rather than one worked out from something else.
    const double none = std::nan("");
    r.Range = ReadIntIn(Ini, S, QStringLiteral("Resistance"), -1, 0, RangeCount - 1);
    if (r.Range < 0) return;
    r.Current = ReadIntIn(Ini, S, QStringLiteral("Current"), -1, 0, CompRowCount(r.Range) - 1);
    const double nom = Dig[r.Range].nom;
    r.Rref = ReadFloatIn(Ini, S, QStringLiteral("R20 Value"), none, 0.09 * nom, 1.01 * nom);
    r.NumMeas = ReadIntIn(Ini, S, QStringLiteral("NumMeas"), -1, 1, MaxNumMeas);
    r.ReadingCount = ReadIntIn(Ini, S, QStringLiteral("Readings"), -1, 1, MaxNumMeas + 2);
    r.Interval = ReadIntIn(Ini, S, QStringLiteral("Interval"), 10, MinInterval, MaxInterval);
    r.SingleZero = Ini.ReadBool(S, QStringLiteral("SetZero"), true);
    r.NoThermostat = Ini.ReadBool(S, QStringLiteral("Termostated"), false);
    r.MeterRange = ReadIntIn(Ini, S, QStringLiteral("Meter range"), -1, 0, MeterRangeCount - 1);
    const struct {
        const char* Key;
        double TThermalData::*Field;
        const TFloatEdit* Edit;
    } thermal[] = {{"Temperature Rref", &TThermalData::TempRref, FE_TempRref},
                   {"Alpha Rref", &TThermalData::AlphaRref, FE_AlphaRref},
                   {"Beta Rref", &TThermalData::BetaRref, FE_BetaRref},
                   {"Temperature Rx", &TThermalData::TempRx, FE_TempRx},
                   {"Alpha Rx", &TThermalData::AlphaRx, FE_AlphaRx},
                   {"Beta Rx", &TThermalData::BetaRx, FE_BetaRx}};
    for (const auto& t : thermal) {
        r.Thermal.*t.Field = ReadFloatIn(Ini, S, QString::fromLatin1(t.Key), none, t.Edit->Min(), t.Edit->Max());
        if (std::isnan(r.Thermal.*t.Field)) return;
    }
    const double z = Ini.ReadFloat(S, QStringLiteral("Sigma"), none);
    r.Rx = Ini.ReadFloat(S, QStringLiteral("Rx_real"), none);
    if (r.Current < 0 || std::isnan(r.Rref) || r.NumMeas < 0 || r.ReadingCount < 0 || r.MeterRange < 0 ||
        !std::isfinite(z) || !std::isfinite(r.Rx))
        return;
    // The readings must be the ones the result was worked out from (a run
    // whose close never came leaves its readings beside an older result).
    if (!ReadingsGive(Rows, z)) return;
    r.Z = MeanOfKept(Rows);
    UpdateResultTexts(r);
    r.Complete = true;
    RunResult = r;
}

void TFormMain::RestoreLastResult(TCustomIniFile& Ini) {
    const std::vector<TReadingRow> rows = ReadRows();
    if (rows.empty()) return;
    // The readings keep the rejections they were stored with: the result
    // shown is the one the run showed, not a second rejection's.
    if (Ini.ValueExists(ResultSection, QStringLiteral("Complete"))) {
        ReadRunResult(Ini, rows);
    } else if (ResultZ != 0 && ResultRx != 0 && ReadingsGive(rows, ResultZ)) {
        // A file of an older version keeps only Z and Rx; the rest is what
        // the window showed at its close. Its Z, too, only beside the
        // readings it came from.
        TRunResult r = LiveResult();
        r.ReadingCount = static_cast<int>(rows.size());
        r.NoThermostat = CB_Termostated->Checked();
        r.Z = MeanOfKept(rows);
        UpdateResultTexts(r);
        r.Complete = true;
        RunResult = r;
    }
    if (!RunResult.Complete) return;
    ShowRunResult();
}

// ------------------------------------------------------------------ close

void TFormMain::WriteSettings(TCustomIniFile& Ini) {
    TOtherWindowKeys& o = OtherWindowKeys;
    if (FormSettings) {
        ShowUSBExchange = FormSettings->CB_ShowUSBExchange->Checked();
        o.AutoStart = FormSettings->CB_OhmmeterAutoStartMeas->Checked();
        o.ShortCutStart = FormSettings->CB_short_cut_start_compare->ItemIndex();
        o.ShortCutStop = FormSettings->CB_short_cut_stop_compare->ItemIndex();
    }
    Ini.WriteInteger(Data, QStringLiteral("DELAY_REPEAT"), LinkState.RetryPause);
    Ini.WriteBool(Data, QStringLiteral("process USB"), ShowUSBExchange);
    Ini.WriteBool(Data, QStringLiteral("auto start"), o.AutoStart);

    Ini.WriteInteger(Form, QStringLiteral("Top"), Top());
    Ini.WriteInteger(Form, QStringLiteral("Left"), Left());
    Ini.WriteInteger(Form, QStringLiteral("Height"), Height());
    Ini.WriteInteger(Form, QStringLiteral("ShortCutStartCompare"), o.ShortCutStart);
    Ini.WriteInteger(Form, QStringLiteral("ShortCutStopCompare"), o.ShortCutStop);

    const bool shown = NShowParcels->Checked();
    WriteMonitorSettings(Ini, FormInterface ? FormInterface->CurrentSettings(shown)
                                            : TMonitorSettings{MonitorSettings.Width, MonitorSettings.Height, shown});

    WriteEditText(Ini, RrefSection, QStringLiteral("Rref type"), Rref_Type);
    WriteEditText(Ini, RrefSection, QStringLiteral("Rref number"), Rref_Number);
    // A value its edit refuses (typed and not left) is not kept: the last
    // one it took is.
    Ini.WriteFloat(RrefSection, QStringLiteral("Temperature Rref"), AcceptedValue(FE_TempRref));
    Ini.WriteFloat(RrefSection, QStringLiteral("Alpha Rref"), AcceptedValue(FE_AlphaRref));
    Ini.WriteFloat(RrefSection, QStringLiteral("Beta Rref"), AcceptedValue(FE_BetaRref));
    WriteEditText(Ini, RxSection, QStringLiteral("Rx type"), Rx_Type);
    WriteEditText(Ini, RxSection, QStringLiteral("Rx number"), Rx_Number);
    Ini.WriteFloat(RxSection, QStringLiteral("Temperature Rx"), AcceptedValue(FE_TempRx));
    Ini.WriteFloat(RxSection, QStringLiteral("Alpha Rx"), AcceptedValue(FE_AlphaRx));
    Ini.WriteFloat(RxSection, QStringLiteral("Beta Rx"), AcceptedValue(FE_BetaRx));

    Ini.WriteInteger(Data, QStringLiteral("Resistance"), Combo_Res->ItemIndex());
    Ini.WriteInteger(Data, QStringLiteral("Current"), Combo_Current->ItemIndex());
    Ini.WriteBool(Data, QStringLiteral("Termostated"), CB_Termostated->Checked());
    Ini.WriteInteger(Data, QStringLiteral("U address"), LinkState.MeterAddress);
    // N and the interval typed and not left are kept as leaving their
    // edits makes them: never a count the next start would refuse.
    Ini.WriteInteger(Data, QStringLiteral("NumMeas"), NumMeasAsLeft());
    Ini.WriteBool(Data, QStringLiteral("SetZero"), CB_SetZero->Checked());
    Ini.WriteInteger(Data, QStringLiteral("Interval"), IntervalAsLeft());
    Ini.WriteInteger(Data, QStringLiteral("COM_U"), PortNumberU);
    Ini.WriteInteger(Data, QStringLiteral("COM_I"), PortNumberI);
    Ini.WriteInteger(Data, QStringLiteral("FormCOM_U"), FormCOMNumberU);
    Ini.WriteInteger(Data, QStringLiteral("FormCOM_I"), FormCOMNumberI);
    Ini.WriteFloat(Data, QStringLiteral("R20 Value"), AcceptedValue(FE_R20));
    Ini.WriteFloat(Data, QStringLiteral("Sigma"), RunResult.Complete ? RunResult.Z : ResultZ);
    Ini.WriteFloat(Data, QStringLiteral("Rx_real"), RunResult.Complete ? RunResult.Rx : ResultRx);
    Ini.WriteBool(Data, QStringLiteral("ExtRep"), NUseExtendedProtocol->Checked());
    Ini.WriteBool(Data, QStringLiteral("AutosearchUSB"), NAutosearchUSB->Checked());
    Ini.WriteBool(Data, QStringLiteral("Magazines"), CB_magazine->Checked());
    if (FormCSMData) o.RecNoCSM = FormCSMData->RecNoToKeep();
    Ini.WriteInteger(Data, QStringLiteral("RecNoCSM"), o.RecNoCSM);

    if (FormArchive) {
        o.RecNoArchive = FormArchive->RecNoToKeep();
        o.ArchiveWidth = FormArchive->Width();
        o.ArchiveHeight = FormArchive->Height();
        o.ArchiveTop = FormArchive->Top();
        o.ArchiveLeft = FormArchive->Left();
    }
    Ini.WriteInteger(ArchiveSection, QStringLiteral("Width"), o.ArchiveWidth);
    Ini.WriteInteger(ArchiveSection, QStringLiteral("Height"), o.ArchiveHeight);
    Ini.WriteInteger(ArchiveSection, QStringLiteral("Top"), o.ArchiveTop);
    Ini.WriteInteger(ArchiveSection, QStringLiteral("Left"), o.ArchiveLeft);
    if (FormPutInArchiveMagazine) {
        o.MagazineTop = FormPutInArchiveMagazine->Top();
        o.MagazineLeft = FormPutInArchiveMagazine->Left();
        o.RememberDecade = FormPutInArchiveMagazine->RB_rememberdecade->Checked();
    }
    Ini.WriteInteger(MagazineSection, QStringLiteral("Top"), o.MagazineTop);
    Ini.WriteInteger(MagazineSection, QStringLiteral("Left"), o.MagazineLeft);
    Ini.WriteBool(MagazineSection, QStringLiteral("AutoDetect/RememberDecade"), o.RememberDecade);
    if (FormListRref) {
        o.ListRrefTop = FormListRref->Top();
        o.ListRrefLeft = FormListRref->Left();
    }
    Ini.WriteInteger(ListRrefSection, QStringLiteral("Top"), o.ListRrefTop);
    Ini.WriteInteger(ListRrefSection, QStringLiteral("Left"), o.ListRrefLeft);

    // The device the instrument is linked to, or the one it was linked to
    // while that device is away, so that it is linked again when found.
    Ini.WriteString(Data, QStringLiteral("USB_U"), String(USBCaptionU).remove(u'&'));
    Ini.WriteString(Data, QStringLiteral("USB_I"), String(USBCaptionI).remove(u'&'));
    for (int r = 0; r < RangeCount; ++r) {
        const String n = QString::number(r);
        Ini.WriteFloat(RnomSection, QStringLiteral("Rnom") + n, Rnom[r]);
        Ini.WriteInteger(DigitsSection, n, TableDigits[r]);
    }
    Ini.WriteInteger(Data, QStringLiteral("RecNoArchive"), o.RecNoArchive);
    WriteRunResult(Ini);
}

void TFormMain::FormCloseQuery(TObject*, bool& CanClose) {
    LinkState.UsbDeviceI->FT_Enable_Error_Report = false;
    LinkState.UsbDeviceU->FT_Enable_Error_Report = false;
    LinkState.Closing = true;
    // Its box may show; the close goes on. The first start's Rоп of 1.0 lies
    // outside the lowest range's window; left as the start showed it, it
    // was never the operator's to be told about, at this close or a later.
    if (!(ChosenRange() == FStartRange && FE_R20->Value() == FStartRref)) FE_R20Exit(FE_R20);
    for (TTimer* t : {TimerPrd, TimerTimeOutUSB, TimerPriem, TimerCommand, TimerUSBFind}) t->SetEnabled(false);
    // A value typed and not left is kept as if left, when its edit takes
    // it; a refused one is not. A temperature or coefficient its edit
    // refuses goes back to the value it had when entered, as leaving it
    // would make it, and the result with it.
    double taken = 0;
    for (TFloatEdit* e : {FE_TempRref, FE_AlphaRref, FE_BetaRref, FE_TempRx, FE_AlphaRx, FE_BetaRx})
        if (!EditAccepts(e, taken)) e->SetValue(e->EntryValue());
    for (TFloatEdit* e : {FE_R20, FE_TempRref, FE_AlphaRref, FE_BetaRref, FE_TempRx, FE_AlphaRx, FE_BetaRx})
        TakeEditValue(e);

    // What is typed into the archive or the reference list and not left
    // yet is kept as if it had been left; what cannot be kept is named.
    if (FDataBase && FDataBase->Connected()) {
        for (TDataSet* d : std::initializer_list<TDataSet*>{FDataBase->DataSet_Archive(), FDataBase->ADOQueryRref()}) {
            try {
                PostPendingEdits(d);
            } catch (const Exception& e) {
                MessageDlg(QStringLiteral("Изменения не сохранены:\n") + e.Message(), mtError, TMsgDlgButtons{mbOK});
                d->Cancel();
            }
        }
    }

    try {
        // Every key in memory first, then the file written once; but not
        // over what another hand has written there since the start read it.
        TMemIniFile ini(SettingsFileName());
        if (!ini.Refused() && FSettingsWatch && FSettingsWatch->ChangedElsewhere()) {
            MessageDlg(ChangedElsewhereText(ini.FileName()), mtWarning, TMsgDlgButtons{mbOK});
        } else {
            WriteSettings(ini);
            ini.UpdateFile();
        }
    } catch (const Exception& e) {
        // The changes since the start are lost: the user learns why.
        ShowSettingsNotWritten(e);
    }
    // Header changes that no close of the header dialog has written (those
    // of an extraction) do not end with the program.
    try {
        if (FormCSMData) FormCSMData->ApplyCache();
    } catch (const Exception& e) {
        MessageDlg(QStringLiteral("Данные протокола поверки не записаны в базу данных:\n") + e.Message(), mtError,
                   TMsgDlgButtons{mbOK});
    }

    StopExchangeU();
    StopExchangeI();
    // Choosing no port forgets the device's caption, which the failure
    // message of its close names.
    const String captionI = USBCaptionI, captionU = USBCaptionU;
    // "нет подключения" closes the port (and a USB device) of each.
    const struct {
        TMenuItem* NoPort;
        Byte Port;
        const char16_t* Model;
    } ports[] = {{NoPortU, PortNumberU, u" (TZ651К/Р)"}, {NoPortI, PortNumberI, u" (TZ651С)"}};
    for (const auto& p : ports) {
        try {
            p.NoPort->Click();
        } catch (const Exception&) {
            MessageDlg(QStringLiteral("Невозможно закрыть COM") + QString::number(p.Port) + String::fromUtf16(p.Model),
                       mtError, TMsgDlgButtons{mbOK});
        }
    }
    const struct {
        TUSB* Device;
        const String* Caption;
    } devices[] = {{LinkState.UsbDeviceI, &captionI}, {LinkState.UsbDeviceU, &captionU}};
    for (const auto& d : devices) {
        if (d.Device->FT_HANDLE == 0) continue;
        if (d.Device->Close_USB_Device() != FT_OK)
            MessageDlg(QStringLiteral("Невозможно закрыть ") + *d.Caption, mtError, TMsgDlgButtons{mbOK});
        d.Device->FT_HANDLE = 0;
    }
    CanClose = true;
}
