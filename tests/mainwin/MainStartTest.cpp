// The main window's start and close over the files of the program folder:
// every key of the settings file read into the window and written back,
// defaults for missing and damaged values, the ports restored, the last
// result shown again from the database, a database that cannot be used, and
// a settings file that cannot be written.
#include "tests/mainwin/MainWinFixture.h"

#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "ranges/Ranges.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <functional>

using namespace TestHooks;

namespace {

struct TKey {
    const char16_t* Section;
    const char16_t* Key;
    const char16_t* Value;
};

class MainStartTest : public MainWindowTest {
protected:
    static String IniPath() { return SettingsFileName(); }
    static String DbPath() { return DataBaseFileName(); }

    static void ClearFolder() {
        QDir(IniPath()).removeRecursively();
        QFile::remove(IniPath());
        QFile::remove(DbPath());
    }

    void SetUp() override {
        // Every test starts from an empty program folder, whatever ran
        // before it in this process.
        ClearFolder();
        MainWindowTest::SetUp();
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        ClearFolder();
    }

    static void WriteKeys(std::initializer_list<TKey> keys) {
        TMemIniFile ini(IniPath());
        for (const TKey& k : keys)
            ini.WriteString(String::fromUtf16(k.Section), String::fromUtf16(k.Key), String::fromUtf16(k.Value));
        ini.UpdateFile();
    }

    // The program's start over the files as they are now: the main window,
    // then the monitor that reads what the main window read for it.
    void Restart() {
        delete Main;
        Main = nullptr;
        FormMain = nullptr;
        delete FormInterface;
        FormInterface = nullptr;
        ProcessEvents();
        Main = TCustomForm::Create<TFormMain>(nullptr);
        FormMain = Main;
        Main->TimerUSBFind->SetEnabled(false);
        FormInterface = TCustomForm::Create<TFormInterface>(nullptr);
    }

    static void Snapshot(TWinControl* Window, const char* Name) {
        const String folder = SnapshotFolder();
        if (!folder.isEmpty()) {
            EXPECT_FALSE(SaveWindowPicture(Window, folder, QString::fromUtf8(Name)).isEmpty());
        }
    }
};

TEST_F(MainStartTest, FirstStartWithoutSettingsFileTakesTheDefaults) {
    Restart();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Main->Combo_Res->ItemIndex(), 0);
    EXPECT_EQ(Main->Combo_Current->ItemIndex(), 0);
    EXPECT_EQ(Main->Combo_Current->Text(), QStringLiteral("10 А"));
    EXPECT_EQ(Main->Combo_Power->Text(), QStringLiteral("100мВт"));
    // Rоп is the default of "R20 Value", not the range's nominal.
    EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), 1.0);
    EXPECT_EQ(Main->FE_R20->Digits(), Dig[0].decimal);
    EXPECT_EQ(Main->IE_NumMeas->Value(), 8);
    EXPECT_TRUE(Main->CB_SetZero->Checked());
    EXPECT_FALSE(Main->IE_Interval->Visible());
    EXPECT_EQ(Main->IE_Interval->Value(), 10);
    EXPECT_FALSE(Main->CB_Termostated->Checked());
    EXPECT_FALSE(Main->Panel_WithoutTermostat->Visible());
    EXPECT_TRUE(Main->NoPortI->Checked());
    EXPECT_TRUE(Main->NoPortU->Checked());
    EXPECT_EQ(Main->PortNumberI, 0);
    EXPECT_EQ(Main->PortNumberU, 0);
    EXPECT_EQ(Main->Top(), 0);
    EXPECT_EQ(Main->Left(), 0);
    EXPECT_EQ(Main->Height(), 700);
    EXPECT_EQ(Main->LinkState.RetryPause, 1000);
    EXPECT_EQ(Main->LinkState.MeterAddress, 1);
    EXPECT_TRUE(Main->NAutosearchUSB->Checked());
    EXPECT_FALSE(Main->NUseExtendedProtocol->Checked());
    EXPECT_FALSE(Main->CB_magazine->Checked());
    EXPECT_TRUE(Main->ShowUSBExchange);
    EXPECT_EQ(Main->L_BandU->Caption(), QStringLiteral("100mV"));
    EXPECT_EQ(Main->L_Error->Caption(), QStringLiteral("0,0006%"));
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("???????"));
    for (int r = 0; r < RangeCount; ++r) {
        EXPECT_EQ(Main->TableDigits[r], Dig[r].decimal) << r;
        EXPECT_DOUBLE_EQ(Main->Rnom[r], Dig[r].nom) << r;
    }
    EXPECT_EQ(MonitorSettings.Width, 530);
    EXPECT_FALSE(Main->NShowParcels->Checked());
    // The database is there from the start.
    EXPECT_TRUE(QFile::exists(DbPath()));
    Main->Show();
    Snapshot(Main, "main-first-start");
    Main->Hide();

    // Closed at once: the Rоп the start put there is kept without a word,
    // though it lies outside the range's window; one the operator changes
    // is checked at the close as always.
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(TMemIniFile(IniPath()).ReadString(QStringLiteral("Data"), QStringLiteral("R20 Value"), String()),
              QStringLiteral("1"));
    Main->FE_R20->SetValue(2);
    ASSERT_TRUE(Main->CloseQuery());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Rоп действительное должно находиться")));
}

// Every key the main window reads and writes: what it reads at the start
// it writes back at the close, into a file that was taken away meanwhile.
TEST_F(MainStartTest, EveryKeyReadAtStartIsWrittenBackAtClose) {
    const std::initializer_list<TKey> keys = {
        {u"Data", u"DELAY_REPEAT", u"350"},
        {u"Data", u"process USB", u"0"},
        {u"Data", u"auto start", u"1"},
        {u"Form", u"Top", u"40"},
        {u"Form", u"Left", u"50"},
        {u"Form", u"Height", u"640"},
        {u"Form", u"ShortCutStartCompare", u"3"},
        {u"Form", u"ShortCutStopCompare", u"4"},
        {u"FormI", u"Width", u"600"},
        {u"FormI", u"Height", u"80"},
        {u"FormI", u"ShowWindow", u"1"},
        {u"Rref", u"Rref type", u"Р331"},
        {u"Rref", u"Rref number", u"123"},
        {u"Rref", u"Temperature Rref", u"21,5"},
        {u"Rref", u"Alpha Rref", u"1,25"},
        {u"Rref", u"Beta Rref", u"-0,5"},
        {u"Rx", u"Rx type", u"МС3006"},
        {u"Rx", u"Rx number", u"77"},
        {u"Rx", u"Temperature Rx", u"19,75"},
        {u"Rx", u"Alpha Rx", u"2"},
        {u"Rx", u"Beta Rx", u"0,125"},
        {u"Data", u"Resistance", u"4"},
        {u"Data", u"Current", u"2"},
        {u"Data", u"Termostated", u"1"},
        {u"Data", u"U address", u"17"},
        {u"Data", u"NumMeas", u"12"},
        {u"Data", u"SetZero", u"0"},
        {u"Data", u"Interval", u"5"},
        {u"Data", u"COM_U", u"0"},
        {u"Data", u"COM_I", u"0"},
        {u"Data", u"FormCOM_U", u"11"},
        {u"Data", u"FormCOM_I", u"9"},
        {u"Data", u"R20 Value", u"9,87"},
        {u"Data", u"Sigma", u"0,0123"},
        {u"Data", u"Rx_real", u"12,34"},
        {u"Data", u"ExtRep", u"1"},
        {u"Data", u"AutosearchUSB", u"0"},
        {u"Data", u"Magazines", u"1"},
        {u"Data", u"RecNoCSM", u"3"},
        {u"FormArchive", u"Width", u"800"},
        {u"FormArchive", u"Height", u"350"},
        {u"FormArchive", u"Top", u"10"},
        {u"FormArchive", u"Left", u"20"},
        {u"FormPutInArchiveMagazine", u"Top", u"110"},
        {u"FormPutInArchiveMagazine", u"Left", u"120"},
        {u"FormPutInArchiveMagazine", u"AutoDetect/RememberDecade", u"1"},
        {u"FormListRref", u"Top", u"30"},
        {u"FormListRref", u"Left", u"40"},
        {u"Data", u"USB_U", u"TZ651K USB (№ TZ2024U17)"},
        {u"Data", u"USB_I", u"TZ651C USB (№ TZ2024I42)"},
        {u"Rnom", u"Rnom3", u"0,95"},
        {u"Rnom", u"Rnom10", u"9,5"},
        {u"TableDigits", u"0", u"9"},
        {u"TableDigits", u"4", u"7"},
        {u"Data", u"RecNoArchive", u"5"},
    };
    WriteKeys(keys);
    WriteKeys({{u"Ohmmeter", u"Ohmmeter Mode", u"1"}});
    Restart();
    EXPECT_EQ(Boxes.Count(), 0);

    // What the window shows of them.
    EXPECT_EQ(Main->LinkState.RetryPause, 350);
    EXPECT_EQ(Main->Combo_Res->ItemIndex(), 4);
    EXPECT_EQ(Main->Combo_Current->Text(), QStringLiteral("50мА"));
    EXPECT_EQ(Main->FE_R20->Text(), QStringLiteral("9,8700000"));
    EXPECT_TRUE(Main->Panel_WithoutTermostat->Visible());
    EXPECT_EQ(Main->LinkState.MeterAddress, 17);
    EXPECT_EQ(Main->IE_NumMeas->Value(), 12);
    EXPECT_TRUE(Main->IE_Interval->Visible());
    EXPECT_FALSE(Main->ComparisonState.SingleZero);
    EXPECT_EQ(Main->IE_Interval->Value(), 5);
    EXPECT_EQ(Main->FormCOMNumberU, 11);
    EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("Р331"));
    EXPECT_EQ(Main->Rx_Number->Text(), QStringLiteral("77"));
    EXPECT_DOUBLE_EQ(Main->FE_TempRx->Value(), 19.75);
    EXPECT_DOUBLE_EQ(Main->FE_BetaRref->Value(), -0.5);
    EXPECT_DOUBLE_EQ(Main->Rnom[3], 0.95);
    EXPECT_EQ(Main->TableDigits[0], 9);
    EXPECT_EQ(Main->Top(), 40);
    EXPECT_EQ(Main->Left(), 50);
    EXPECT_EQ(Main->Height(), 640);
    EXPECT_EQ(FormInterface->SavedWidth(), 600);
    EXPECT_TRUE(Main->NShowParcels->Checked());
    EXPECT_FALSE(Main->ShowUSBExchange);
    EXPECT_FALSE(Main->NAutosearchUSB->Checked());
    EXPECT_TRUE(Main->NUseExtendedProtocol->Checked());
    EXPECT_TRUE(Main->CB_magazine->Checked());
    EXPECT_EQ(Main->USBCaptionU, QStringLiteral("TZ651K USB (№ TZ2024U17)"));
    EXPECT_DOUBLE_EQ(Main->ResultRx, 12.34);

    ASSERT_TRUE(QFile::remove(IniPath()));
    WriteKeys({{u"Ohmmeter", u"Ohmmeter Mode", u"1"}});
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(Boxes.Count(), 0);

    TMemIniFile ini(IniPath());
    for (const TKey& k : keys)
        EXPECT_EQ(ini.ReadString(String::fromUtf16(k.Section), String::fromUtf16(k.Key), QStringLiteral("<none>")),
                  String::fromUtf16(k.Value))
            << String::fromUtf16(k.Section).toStdString() << "/" << String::fromUtf16(k.Key).toStdString();
    // The keys left at their defaults are written too; the ohmmeter's own
    // section is that window's business.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Rnom"), QStringLiteral("Rnom5"), String()), QStringLiteral("100"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TableDigits"), QStringLiteral("10"), String()), QStringLiteral("6"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Ohmmeter"), QStringLiteral("Ohmmeter Mode"), String()),
              QStringLiteral("1"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Data"), QStringLiteral("Ro")));
}

struct TDamagedCase {
    const char16_t* Section;
    const char16_t* Key;
    const char16_t* Value;
    const char* What;
    std::function<bool(TFormMain*)> HasDefault;
};

TEST_F(MainStartTest, DamagedValuesGiveTheDefaults) {
    const TDamagedCase cases[] = {
        {u"Data", u"Resistance", u"42", "range", [](TFormMain* m) { return m->Combo_Res->ItemIndex() == 0; }},
        {u"Data", u"Resistance", u"-1", "range", [](TFormMain* m) { return m->Combo_Res->ItemIndex() == 0; }},
        {u"Data", u"Current", u"99", "current", [](TFormMain* m) { return m->Combo_Current->ItemIndex() == 0; }},
        {u"Data", u"NumMeas", u"-3", "N", [](TFormMain* m) { return m->IE_NumMeas->Value() == 8; }},
        {u"Data", u"NumMeas", u"пять", "N", [](TFormMain* m) { return m->IE_NumMeas->Value() == 8; }},
        {u"Data", u"Interval", u"0", "interval", [](TFormMain* m) { return m->IE_Interval->Value() == 10; }},
        {u"Data", u"U address", u"999", "address", [](TFormMain* m) { return m->LinkState.MeterAddress == 1; }},
        {u"Data", u"DELAY_REPEAT", u"abc", "pause", [](TFormMain* m) { return m->LinkState.RetryPause == 1000; }},
        {u"Data", u"DELAY_REPEAT", u"-5", "pause", [](TFormMain* m) { return m->LinkState.RetryPause == 1000; }},
        {u"Data", u"R20 Value", u"xyz", "Rоп", [](TFormMain* m) { return m->FE_R20->Value() == 1.0; }},
        {u"Data", u"R20 Value", u"1e308", "Rоп", [](TFormMain* m) { return m->FE_R20->Value() == 1.0; }},
        {u"Data", u"FormCOM_U", u"300", "port typed", [](TFormMain* m) { return m->FormCOMNumberU == 0; }},
        {u"Data", u"COM_I", u"-2", "port", [](TFormMain* m) { return m->NoPortI->Checked() && m->PortNumberI == 0; }},
        {u"TableDigits", u"0", u"99", "decimals",
         [](TFormMain* m) { return m->TableDigits[0] == 10 && m->FE_R20->Digits() == 10; }},
        {u"Rnom", u"Rnom5", u"-4", "Rnom", [](TFormMain* m) { return m->Rnom[5] == 100; }},
        {u"Form", u"Height", u"-5", "height", [](TFormMain* m) { return m->Height() == 700; }},
        {u"Rref", u"Temperature Rref", u"80", "temperature", [](TFormMain* m) { return m->FE_TempRref->Value() == 0; }},
    };
    for (const TDamagedCase& c : cases) {
        QFile::remove(IniPath());
        WriteKeys({{c.Section, c.Key, c.Value}});
        Restart();
        EXPECT_TRUE(c.HasDefault(Main)) << c.What << " from " << String::fromUtf16(c.Value).toStdString();
        EXPECT_EQ(Boxes.Count(), 0) << c.What;
    }
}

TEST_F(MainStartTest, PortsAreRestoredAndAPortBeyondTheMenuIsOpenedThroughComDots) {
    ServeComPorts();
    {
        TMemIniFile ini(IniPath());
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM7"),
                        QString::fromStdString(Server->DevicePath(sdMeter)));
        ini.UpdateFile();
    }
    WriteKeys({{u"Data", u"COM_I", u"1"},
               {u"Data", u"COM_U", u"7"},
               {u"Data", u"DELAY_REPEAT", u"20"},
               {u"Data", u"Resistance", u"3"},
               {u"Data", u"R20 Value", u"1"}});
    Restart();
    EXPECT_TRUE(Main->COM_I1->Checked());
    EXPECT_TRUE(Main->COM_Ux->Checked());
    EXPECT_EQ(Main->COM_Ux->Tag(), 7);
    EXPECT_EQ(Main->PortNumberU, 7);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Main->LinkState.LinkReadyI);
    EXPECT_TRUE(Main->LinkState.LinkReadyU);
    EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (COM7)"));
    // Both links ready: the start is offered.
    EXPECT_TRUE(Main->NStart_Compare->Enabled());

    // The close lets both ports go and keeps their numbers.
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_TRUE(Main->NoPortU->Checked());
    EXPECT_EQ(Main->LinkState.PortHandleU, INVALID_HANDLE_VALUE);
    TMemIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("COM_U"), 0), 7);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("COM_I"), 0), 1);
}

// The devices the instruments were linked to over USB are linked again as
// soon as the device search finds them.
TEST_F(MainStartTest, UsbDevicesOfTheLastRunAreLinkedAgainWhenFound) {
    PlugUsb(sdMeter);
    PlugUsb(sdCalibrator);
    const String captionU = Caption(DescriptionU, SerialU), captionI = Caption(DescriptionI, SerialI);
    TMemIniFile ini(IniPath());
    ini.WriteString(QStringLiteral("Data"), QStringLiteral("USB_U"), captionU);
    ini.WriteString(QStringLiteral("Data"), QStringLiteral("USB_I"), captionI);
    ini.WriteString(QStringLiteral("Data"), QStringLiteral("DELAY_REPEAT"), QStringLiteral("20"));
    ini.UpdateFile();
    Restart();
    EXPECT_EQ(Main->USBCaptionU, captionU);
    EXPECT_EQ(Main->USBCaptionI, captionI);
    // The search the start arms fires.
    Main->TimerUSBFind->Timer();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Main->LinkState.UsbItemU, UsbItem(sdMeter, captionU));
    EXPECT_EQ(Main->LinkState.UsbItemI, UsbItem(sdCalibrator, captionI));
    EXPECT_TRUE(Main->LinkState.LinkReadyU);
    EXPECT_TRUE(Main->LinkState.LinkReadyI);
}

class MainRestoreTest : public MainStartTest {
protected:
    // The readings of a finished run of N = 5 (seven rows) as its end
    // stored them: five of 0,01 % and two strays, which it rejected.
    static void StoreRun() {
        TDataBase db(DbPath());
        db.Open();
        const double u20[] = {0.01, 0.01, 0.01, 0.01, 0.01, 0.08, -0.03};
        const double first = 0.1 / 7;  // the mean the rejection started from
        int num = 1;
        for (double v : u20) {
            const bool rejected = num > 5;
            const double dev = rejected ? (v - first) / (first / 100 + 1) : 0.0;
            db.ExecSQL(QStringLiteral("insert into data (num, U20, Uizm, miss) values (?, ?, ?, ?)"),
                       {Variant(num++), Variant(v), Variant(dev), Variant(rejected)});
        }
        db.Close();
    }
    static std::vector<bool> FileMisses() {
        TDataBase db(DbPath());
        db.Open();
        TSqliteQuery* q = db.ADOQuery();
        q->Open();
        std::vector<bool> misses;
        for (q->First(); !q->Eof(); q->Next()) misses.push_back(q->FieldByName(QStringLiteral("miss"))->AsBoolean());
        q->Close();
        db.Close();
        return misses;
    }
};

// N is 2 today; the run took seven rows and rejected two of them: the result
// is shown as the run showed it.
TEST_F(MainRestoreTest, LastResultIsShownAgainAsTheRunShowedIt) {
    StoreRun();
    WriteKeys({{u"Data", u"Sigma", u"0,01"},
               {u"Data", u"Rx_real", u"100,01"},
               {u"Data", u"Resistance", u"5"},
               {u"Data", u"R20 Value", u"100"},
               {u"Data", u"NumMeas", u"2"}});
    Restart();
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Main->RunResult.ReadingCount, 7);
    EXPECT_NEAR(Main->ResultZ, 0.01, 1e-12);
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("0,01%"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), QStringLiteral("0,000042%"));
    EXPECT_EQ(FileMisses(), (std::vector<bool>{false, false, false, false, false, true, true}));
    Main->Show();
    Snapshot(Main, "main-restored-result");
    Main->Hide();
}

// Rоп taken out of the edit is refused there (0 is outside the range's
// window), and stays out of the result and out of the settings file: the
// close keeps the stored result and the last Rоп the edit took, the next
// start shows them again, and a temperature edited then works the result
// out from that Rоп. The start after that still shows the readings' result.
TEST_F(MainRestoreTest, ARefusedRrefNeverEntersTheStoredResult) {
    StoreRun();
    WriteKeys({{u"Data", u"Sigma", u"0,01"},
               {u"Data", u"Rx_real", u"100,01"},
               {u"Data", u"Resistance", u"5"},
               {u"Data", u"R20 Value", u"100"},
               {u"Data", u"Termostated", u"1"},
               {u"Data", u"NumMeas", u"5"}});
    Restart();
    Main->Show();
    ProcessEvents();
    ASSERT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    const String delta = Main->L_SigmaCompare->Caption();
    ASSERT_NE(delta, QStringLiteral("???????"));
    auto press = [](TControl* c) { Click(c, TPoint(c->Width() / 2, c->Height() / 2)); };
    const String refusal = QStringLiteral("Rоп действительное должно находиться\nв пределах от 9Ом до 101Ом");

    press(Main->FE_R20);
    PressKey(VK_END);
    for (int i = 0; i < 12; ++i) PressKey(VK_BACK);
    press(Main->FE_TempRx);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, refusal);
    ASSERT_EQ(Main->FE_R20->Text(), QStringLiteral("0,00000"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(TMemIniFile(IniPath()).ReadString(QStringLiteral("Data"), QStringLiteral("Rx_real"), String()),
              QStringLiteral("100,01"));

    // The next start shows the Rоп the edit last took, and the result.
    Restart();
    Connect(trUsb);
    Main->Show();
    ProcessEvents();
    ASSERT_DOUBLE_EQ(Main->FE_R20->Value(), 100);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), delta);
    ASSERT_TRUE(Main->TB_Compare->Enabled());
    press(Main->FE_TempRx);
    PressKey(VK_END);
    for (int i = 0; i < 8; ++i) PressKey(VK_BACK);
    TypeText(QStringLiteral("21"));
    PressKey(VK_TAB);
    ASSERT_DOUBLE_EQ(Main->FE_TempRx->Value(), 21);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), delta);
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(TMemIniFile(IniPath()).ReadString(QStringLiteral("Data"), QStringLiteral("Rx_real"), String()),
              QStringLiteral("100,01"));

    Restart();
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("0,01%"));
}

// The kept result comes back with its own range, Rоп and current whatever
// the window was set to at the close (shown once its range is chosen), and
// only beside the readings it was worked out from: readings of a run whose
// close never came (a crash after the run) show no result rather than the
// older one.
TEST_F(MainRestoreTest, TheKeptResultComesBackOnlyWithItsOwnReadings) {
    StoreRun();
    std::vector<TKey> keys = {{u"Data", u"Resistance", u"6"}, {u"Data", u"R20 Value", u"1"},
                              {u"Data", u"Current", u"1"},    {u"Result", u"Complete", u"1"},
                              {u"Result", u"Resistance", u"5"}, {u"Result", u"Current", u"0"},
                              {u"Result", u"R20 Value", u"100"}, {u"Result", u"NumMeas", u"5"},
                              {u"Result", u"Readings", u"7"},  {u"Result", u"Meter range", u"1"},
                              {u"Result", u"Sigma", u"0,01"},  {u"Result", u"Rx_real", u"100,01"}};
    for (const char16_t* k : {u"Temperature Rref", u"Alpha Rref", u"Beta Rref", u"Temperature Rx", u"Alpha Rx", u"Beta Rx"})
        keys.push_back({u"Result", k, u"0"});
    for (const TKey& k : keys) WriteKeys({k});
    Restart();
    EXPECT_EQ(Main->Combo_Res->ItemIndex(), 6);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("???????"));
    EXPECT_TRUE(Main->RunResult.Complete);
    EXPECT_EQ(Main->RunResult.Range, 5);
    EXPECT_DOUBLE_EQ(Main->RunResult.Rref, 100);
    // Its range chosen: the list dropped down with a click, one item up.
    Main->Show();
    ProcessEvents();
    QComboBox* list = Main->Combo_Res->ComboBox();
    ASSERT_TRUE(ClickScreen(Main->Combo_Res->ClientToScreen(
        TPoint(Main->Combo_Res->Width() / 2, Main->Combo_Res->Height() / 2))));
    ASSERT_TRUE(WaitFor([list] { return list->view() && list->view()->isVisible(); }, 3000));
    PressKey(VK_UP);
    PressKey(VK_RETURN);
    ProcessEvents();
    ASSERT_EQ(Main->Combo_Res->ItemIndex(), 5);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), QStringLiteral("0,000042%"));
    Main->Hide();
    // Another result than these readings give.
    WriteKeys({{u"Result", u"Sigma", u"0,02"}, {u"Result", u"Rx_real", u"100,02"}});
    Restart();
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("???????"));
    EXPECT_FALSE(Main->RunResult.Complete);
    EXPECT_EQ(Boxes.Count(), 0);
}

// A file of an older version keeps only the result's Z and Rx: they come
// back only beside the readings that give that Z; beside the readings of
// another run no result shows, not that run's Z with the older Rx.
TEST_F(MainRestoreTest, AnOlderFilesResultComesBackOnlyWithItsOwnReadings) {
    StoreRun();
    const auto start = [this](const char16_t* Sigma, const char16_t* Rx) {
        WriteKeys({{u"Data", u"Sigma", Sigma},
                   {u"Data", u"Rx_real", Rx},
                   {u"Data", u"Resistance", u"5"},
                   {u"Data", u"R20 Value", u"100"},
                   {u"Data", u"NumMeas", u"5"}});
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        ASSERT_FALSE(ini.readAll().contains("[Result]"));
        ini.close();
        Restart();
    };
    start(u"0,01", u"100,01");
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("0,01%"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    QFile::remove(IniPath());
    start(u"0,02", u"100,02");
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("???????"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("???????"));
    EXPECT_FALSE(Main->RunResult.Complete);
    EXPECT_EQ(Boxes.Count(), 0);
}

TEST_F(MainRestoreTest, NoResultIsShownWithoutRowsOrWithoutAResult) {
    // Rows, but the last close left no result.
    StoreRun();
    WriteKeys({{u"Data", u"Sigma", u"0"},
               {u"Data", u"Rx_real", u"100,01"},
               {u"Data", u"Resistance", u"5"},
               {u"Data", u"R20 Value", u"100"}});
    Restart();
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("???????"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("???????"));
    // A result, but no rows.
    QFile::remove(DbPath());
    WriteKeys({{u"Data", u"Sigma", u"0,01"}});
    Restart();
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("???????"));
    EXPECT_EQ(Boxes.Count(), 0);
}

TEST_F(MainStartTest, DamagedDatabaseIsNamedAndLeftAlone) {
    const QByteArray junk = QByteArray("this is no database of ours\n").repeated(200);
    {
        QFile f(DbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    WriteKeys({{u"Data", u"Resistance", u"5"},
               {u"Data", u"R20 Value", u"100"},
               {u"Data", u"Sigma", u"0,01"},
               {u"Data", u"Rx_real", u"100,01"}});
    Restart();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("db.sqlite"))) << Boxes.Last().Text.toStdString();
    // The rest of the start has been done; the window works.
    EXPECT_EQ(Main->Combo_Res->ItemIndex(), 5);
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("???????"));
    ASSERT_TRUE(Main->CloseQuery());
    QFile f(DbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
}

TEST_F(MainStartTest, CloseWritesTheSettingsEvenAfterTheRopBox) {
    // Rоп 1,0 lies outside the window of range 0. As the first start's
    // close wrote it, the next start's close keeps it without a word too.
    WriteKeys({{u"Data", u"R20 Value", u"1"}});
    Restart();
    ASSERT_TRUE(Main->CloseQuery());
    EXPECT_EQ(Boxes.Count(), 0);
    // Changed and still outside: the box, and the settings are written;
    // the refused value is not kept, the one the start read is.
    Main->FE_R20->SetValue(2);
    ASSERT_TRUE(Main->CloseQuery());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Rоп действительное должно находиться")));
    TMemIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Data"), QStringLiteral("NumMeas"), String()), QStringLiteral("8"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Form"), QStringLiteral("Height"), String()), QStringLiteral("700"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Data"), QStringLiteral("R20 Value"), String()), QStringLiteral("1"));
}

// A value typed into an edit and not left when the program closes is kept
// as leaving the edit would make it: N below 2 as 2, beyond its maximum as
// the maximum, the interval below 1 as 1, a temperature or coefficient its
// edit refuses as the value the edit had when it was entered. The next
// start then shows what the close kept.
TEST_F(MainStartTest, AValueTypedAndNotLeftIsKeptAsLeavingMakesIt) {
    const struct {
        const char* Edit;
        const char16_t* Typed;
        const char16_t* Section;
        const char16_t* Key;
        const char16_t* Kept;
        double Shown;  // by the edit after the next start
    } cases[] = {
        {"IE_NumMeas", u"0", u"Data", u"NumMeas", u"2", 2},
        {"IE_NumMeas", u"1", u"Data", u"NumMeas", u"2", 2},
        {"IE_NumMeas", u"99999999999", u"Data", u"NumMeas", u"1000000", 1000000},
        {"IE_Interval", u"0", u"Data", u"Interval", u"1", 1},
        {"IE_Interval", u"", u"Data", u"Interval", u"1", 1},
        {"FE_TempRx", u"-60", u"Rx", u"Temperature Rx", u"19,75", 19.75},
        {"FE_AlphaRref", u"-100", u"Rref", u"Alpha Rref", u"1,25", 1.25},
    };
    auto valueOf = [](TComponent* Edit) {
        if (auto* i = dynamic_cast<TIntEdit*>(Edit)) return double(i->Value());
        return dynamic_cast<TFloatEdit*>(Edit)->Value();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Edit << " " << String::fromUtf16(c.Typed).toStdString());
        WriteKeys({{u"Data", u"NumMeas", u"12"},
                   {u"Data", u"SetZero", u"0"},
                   {u"Data", u"Interval", u"5"},
                   {u"Data", u"Termostated", u"1"},
                   {u"Rx", u"Temperature Rx", u"19,75"},
                   {u"Rref", u"Alpha Rref", u"1,25"}});
        Restart();
        Main->Show();
        ProcessEvents();
        auto* edit = dynamic_cast<TWinControl*>(Main->FindComponent(QString::fromLatin1(c.Edit)));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->Visible());
        ASSERT_TRUE(ClickScreen(edit->ClientToScreen(TPoint(edit->Width() / 2, edit->Height() / 2))));
        ProcessEvents();
        ASSERT_TRUE(edit->Focused());
        PressKey(Word('A'), TShiftState{ssCtrl});
        PressKey(VK_DELETE);
        TypeText(String::fromUtf16(c.Typed));
        ProcessEvents();
        ASSERT_TRUE(edit->Focused());
        ASSERT_TRUE(Main->CloseQuery());
        EXPECT_EQ(Boxes.Count(), 0);
        EXPECT_EQ(TMemIniFile(IniPath()).ReadString(String::fromUtf16(c.Section), String::fromUtf16(c.Key), String()),
                  String::fromUtf16(c.Kept));
        Main->Hide();
        Restart();
        EXPECT_EQ(Boxes.Count(), 0);
        EXPECT_DOUBLE_EQ(valueOf(Main->FindComponent(QString::fromLatin1(c.Edit))), c.Shown);
    }
}

// A folder where the settings file should be gives the defaults; the start
// says what stands there, and that nothing is written into it.
TEST_F(MainStartTest, SettingsFileThatCannotBeReadGivesTheDefaultsAndIsNamed) {
    ASSERT_TRUE(QDir().mkdir(IniPath()));
    Restart();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Вместо файла настроек «%1» находится папка.").arg(IniPath())))
        << Boxes.Last().Text.toStdString();
    EXPECT_EQ(Main->IE_NumMeas->Value(), 8);
    EXPECT_EQ(Main->LinkState.RetryPause, 1000);
}

TEST_F(MainStartTest, SettingsFileThatCannotBeWrittenIsReportedAndTheCloseGoesOn) {
    WriteKeys({{u"Data", u"Resistance", u"3"}, {u"Data", u"R20 Value", u"1"}});
    Restart();
    // A folder where the file should be: nothing can be written there.
    ASSERT_TRUE(QFile::remove(IniPath()));
    ASSERT_TRUE(QDir().mkdir(IniPath()));
    EXPECT_TRUE(Main->CloseQuery());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Невозможно сохранение настроек в файле Comparison.ini\n"
                                                            "Вместо файла настроек «%1» находится папка.")
                                                 .arg(IniPath())))
        << Boxes.Last().Text.toStdString();
    EXPECT_TRUE(Main->LinkState.Closing);
    EXPECT_TRUE(Main->NoPortU->Checked());
}

// Once the main window has started, the screen's cursors 14000 and 14001
// are the program's own pictures: a control showing 14000 shows the hand
// that points with its forefinger under the mouse, and a drag whose cursor
// is 14001 shows the arrow carrying a box over a place that takes it.
TEST_F(MainStartTest, DragAndDropCursorsAreTheProgramsOwnPictures) {
    auto picture = [](const QCursor& c) { return c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
    const QImage hand = QImage(QStringLiteral(":/RX_HANDCUR.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage drag = QImage(QStringLiteral(":/RX_DRAGCUR.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(hand.size(), QSize(32, 32));
    ASSERT_EQ(drag.size(), QSize(32, 32));

    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(300, 200, 300, 200);
    auto* source = new TPanel(form.get());
    source->SetParent(form.get());
    source->SetBounds(10, 10, 100, 100);
    source->SetCursor(14000);
    source->SetDragCursor(14001);
    source->OnMouseDown = [source](TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false); };
    auto* target = new TPanel(form.get());
    target->SetParent(form.get());
    target->SetBounds(150, 10, 100, 100);
    target->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; };
    form->Show();
    ProcessEvents();

    const TPoint from = source->ClientToScreen(TPoint(50, 50));
    ASSERT_TRUE(MoveMouseScreen(from));
    const QCursor over = source->Handle()->cursor();
    EXPECT_EQ(picture(over), hand) << "the hand over the control";
    EXPECT_EQ(over.hotSpot(), QPoint(10, 2)) << "the forefinger's tip";

    ASSERT_TRUE(PressScreen(from));
    const TPoint to = target->ClientToScreen(TPoint(50, 50));
    DragScreen(TPoint(from.X + 20, from.Y));
    DragScreen(to);
    ASSERT_TRUE(source->Dragging());
    const QCursor* shown = QGuiApplication::overrideCursor();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(picture(*shown), drag) << "the arrow carrying a box while dragging";
    EXPECT_EQ(shown->hotSpot(), QPoint(2, 2)) << "the arrow's tip";
    ReleaseScreen(to);
    ProcessEvents();
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
