// The ohmmeter mode against the simulated instruments: the window opened
// from the main window's tool button, the run started and stopped from its
// button, Rx or its per-cent deviation shown reading by reading with the
// circle blinking, nothing stored, the run stopped when the window closes,
// and the watchdog that leaves an active ohmmeter window alone.
#include "tests/mainwin/MainWinFixture.h"

#include "app/Ranges.h"
#include "app/UnitMeter.h"
#include "app/UnitSettings.h"
#include "app/edits/FlEdit.h"
#include "app/edits/NumEdit.h"
#include "archive/DataBase.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ExtCtrls.h"

#include <QWidget>

#include <cmath>

namespace {

class OhmmeterTest : public MainWindowTest {
protected:
    TFormOhmmeter* Meter = nullptr;
    TFormSettings* Settings = nullptr;

    void SetUp() override {
        MainWindowTest::SetUp();
        Main->SettlingPauseMs = 20;
    }
    // The windows as the program makes them, after the main window.
    void MakeWindows() {
        Meter = TCustomForm::Create<TFormOhmmeter>(nullptr);
        FormOhmmeter = Meter;
        Settings = TCustomForm::Create<TFormSettings>(nullptr);
        FormSettings = Settings;
    }
    void TearDown() override {
        // A run still going ends before the windows go.
        if (Main->Phase != 0) {
            Main->NStop->Click();
            WaitIdle();
        }
        delete Settings;
        FormSettings = nullptr;
        delete Meter;
        FormOhmmeter = nullptr;
        MainWindowTest::TearDown();
    }

    // Range "10 Ом - 100 Ом", "10мА", Rоп as given, through the window's
    // own handlers.
    void Choose(int range, double rref) {
        Main->Combo_Res->SetItemIndex(range);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->Combo_Current->SetItemIndex(0);
        Main->Combo_CurrentChange(Main->Combo_Current);
        Main->FE_R20->SetValue(rref);
        Main->IE_NumMeas->SetValue(2);
        Main->FE_R20Change(Main->FE_R20);
    }

    bool Settled() const {
        return Idle() && Main->Phase == 0 && !Main->TimerCommand->Enabled() && !Main->TimerQuery->Enabled() &&
               !Main->TimerReadADC->Enabled();
    }

    // Readings keep coming: the circle changes its visibility n times.
    bool Blinks(int n) {
        bool last = Meter->S_Visual->Visible();
        int changes = 0;
        return TestHooks::WaitFor(
            [&] {
                if (Meter->S_Visual->Visible() != last) {
                    last = !last;
                    ++changes;
                }
                return changes >= n;
            },
            30000);
    }
};

struct TModeRun {
    const char* Name;
    int Mode;
    double Nominal;
};

class OhmmeterModeRun : public OhmmeterTest, public ::testing::WithParamInterface<TModeRun> {};

// Rx = 100,01 Ом against Rоп = 100 Ом.
TEST_P(OhmmeterModeRun, ShowsEveryReadingUntilStopped) {
    const TModeRun& run = GetParam();
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Meter->CB_Mode->SetItemIndex(run.Mode);
    Meter->CB_ModeChange(Meter->CB_Mode);
    Meter->SFE_Nom->SetValue(run.Nominal);

    // Opened without the automatic start: waiting, nothing runs yet.
    Main->TB_Meter->Click();
    EXPECT_TRUE(Meter->Visible());
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
    EXPECT_EQ(Meter->L_Ohm->Caption(), run.Mode ? QStringLiteral("---------%") : QStringLiteral("---------Ом"));
    EXPECT_EQ(Main->Phase, 0);

    Meter->B_OhmMeter->Click();
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Остановить"));
    EXPECT_TRUE(Main->ComparisonState.OhmmeterMode);
    ASSERT_TRUE(Blinks(6));
    const int count = Main->ComparisonState.ReadingCount;
    const int decimals = LeadingDigitPlace(100.01) + LeadingDigitPlace(Main->CompError / std::sqrt(double(count))) + 2;
    const String expected = run.Mode ? FloatToStrF((100.01 - run.Nominal) / run.Nominal * 100, ffFixed, 10, 5) + u'%'
                                     : FloatToStrF(100.01, ffFixed, 10, decimals) + QStringLiteral("Ом");
    EXPECT_EQ(Meter->L_Ohm->Caption(), expected);
    // More readings than N, none stored, the main window's result untouched.
    EXPECT_EQ(Main->ComparisonState.NextNum, 1);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("???????"));
    TestHooks::SaveWindowPicture(Meter, SnapshotFolder(),
                                 QStringLiteral("ohmmeter_run_") + QString::fromUtf8(run.Name));

    Meter->B_OhmMeter->Click();
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_FALSE(Main->ComparisonState.OhmmeterMode);
    EXPECT_TRUE(Main->NStart_Compare->Enabled());
    EXPECT_EQ(Boxes.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, OhmmeterModeRun,
                         ::testing::Values(TModeRun{"Resistance", 0, 100}, TModeRun{"Percent", 1, 100},
                                           TModeRun{"PercentOf99", 1, 99.5}),
                         [](const ::testing::TestParamInfo<TModeRun>& i) { return std::string(i.param.Name); });

// Closing the window during a run stops it, resets the instruments and
// writes the window's section.
TEST_F(OhmmeterTest, ClosingTheWindowStopsTheRun) {
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Main->TB_Meter->Click();
    Meter->CB_Mode->SetItemIndex(1);
    Meter->CB_ModeChange(Meter->CB_Mode);
    Meter->SFE_Nom->SetValue(100.5);
    Meter->B_OhmMeter->Click();
    ASSERT_TRUE(Blinks(2));
    const int resets = Bench.FramesTaken(sdCalibrator);
    Meter->Close();
    EXPECT_FALSE(Meter->Visible());
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    // The stop's resets: the calibrator took one more frame, a reset.
    EXPECT_GT(Bench.FramesTaken(sdCalibrator), resets);
    EXPECT_EQ(Bench.LastRequest(sdCalibrator).at(4), cmdReset);
    TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
    EXPECT_EQ(ini.ReadInteger("Ohmmeter", "Ohmmeter Mode", -1), 1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Ohmmeter", "Rnom Ohmmeter", -1), 100.5);
    EXPECT_EQ(ini.ReadInteger("Ohmmeter", "Left", -1), Meter->Left());
    EXPECT_EQ(ini.ReadInteger("Ohmmeter", "Top", -1), Meter->Top());
}

struct TAutoStart {
    const char* Name;
    double Rref;
    bool Runs;
};

class OhmmeterAutoStart : public OhmmeterTest, public ::testing::WithParamInterface<TAutoStart> {};

// With the automatic start the tool button starts the run at once; a start
// the main window refuses leaves the button reading "Запустить".
TEST_P(OhmmeterAutoStart, ToolButtonStartsTheRun) {
    const TAutoStart& c = GetParam();
    MakeWindows();
    Connect(trUsb);
    Choose(5, c.Rref);
    Settings->CB_OhmmeterAutoStartMeas->SetChecked(true);
    Main->TB_Meter->Click();
    EXPECT_TRUE(Meter->Visible());
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), c.Runs ? QStringLiteral("Остановить") : QStringLiteral("Запустить"));
    EXPECT_EQ(Main->ComparisonState.OhmmeterMode, c.Runs);
    if (c.Runs) {
        ASSERT_TRUE(Blinks(2));
        EXPECT_EQ(Boxes.Count(), 0);
    } else {
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Rоп действительное должно находиться")));
        EXPECT_EQ(Main->Phase, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OhmmeterAutoStart,
                         ::testing::Values(TAutoStart{"Accepted", 100, true}, TAutoStart{"RrefRefused", 5, false}),
                         [](const ::testing::TestParamInfo<TAutoStart>& i) { return std::string(i.param.Name); });

// The window idle beside the main window: a comparison started there
// stores its readings, and the ohmmeter's button cannot take it over.
TEST_F(OhmmeterTest, ComparisonBesideAnIdleWindowStoresItsReadings) {
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Main->TB_Meter->Click();
    EXPECT_FALSE(Main->ComparisonState.OhmmeterMode);
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->Phase == 3; }, 30000));
    Meter->B_OhmMeter->Click();
    EXPECT_FALSE(Main->ComparisonState.OhmmeterMode);
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() == 1 && Settled(); }, 30000));
    EXPECT_EQ(Main->ComparisonState.NextNum, 3);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Компарирование закончено.\nДобавить протокол в архив?"));
}

// The ohmmeter leaves the last comparison's readings in the table, and so
// their result as well: after an ohmmeter run over another measure the
// window shows the comparison's R, Z and δк again, and its protocol is
// printed and stored with them, not with "???????" or the ohmmeter's Rx.
TEST_F(OhmmeterTest, TheComparisonsResultOutlastsAnOhmmeterRun) {
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Boxes.Answers = {mrNo};  // the end's question: not yet
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() == 1 && Settled(); }, 30000));
    const String rx = Main->L_Rx->Caption(), z = Main->L_Sigma->Caption(), d = Main->L_SigmaCompare->Caption();
    ASSERT_EQ(rx, QStringLiteral("100,01Ом"));
    const double resultRx = Main->ResultRx;

    Bench.SetRx(100.05);
    Main->TB_Meter->Click();
    Meter->B_OhmMeter->Click();
    ASSERT_TRUE(Blinks(3));
    EXPECT_NE(Meter->L_Ohm->Caption(), QStringLiteral("---------Ом"));
    Meter->B_OhmMeter->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_EQ(Main->L_Rx->Caption(), rx);
    EXPECT_EQ(Main->L_Sigma->Caption(), z);
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), d);
    EXPECT_DOUBLE_EQ(Main->ResultRx, resultRx);
    EXPECT_FALSE(Main->L_Unfinished->Visible());

    std::vector<report::TPreparedReport> shown;
    report::TReportPreview::ShowHook = [&](report::TReportPreview& p) { shown.push_back(p.Prepared()); };
    Main->TB_Print->Click();
    report::TReportPreview::ShowHook = nullptr;
    ASSERT_EQ(shown.size(), 1u);
    const report::TPlacedText* printed = nullptr;
    for (const report::TPage& p : shown[0].Pages)
        if (!printed) printed = p.Find(QStringLiteral("MemoResultRx"));
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->Text(), QStringLiteral("Rx=") + rx);

    Boxes.Answers = {mrYes};
    Main->TB_PutInArchive->Click();
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Поместить протокол в архив?"));
    TDataBase db(Main->DataBase().FileName());
    db.Open();
    TSqliteQuery* a = db.DataSet_Archive();
    a->Open();
    ASSERT_EQ(a->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(a->FieldByName(QStringLiteral("Rx"))->AsFloat(), resultRx);
    EXPECT_EQ(a->FieldByName(QStringLiteral("sigma"))->AsString(), z);
    EXPECT_EQ(a->FieldByName(QStringLiteral("sigmacompare"))->AsString(), d);
}

struct TWidthCase {
    int Range;
    int Extra;
};

class OhmmeterWidth : public OhmmeterTest, public ::testing::WithParamInterface<TWidthCase> {};

// The two lowest ranges widen the window for their longer values; a saved
// nominal of 0 gives way to Rоп of the main window.
TEST_P(OhmmeterWidth, LowRangesWidenTheWindow) {
    {
        TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
        ini.WriteFloat("Ohmmeter", "Rnom Ohmmeter", 0);
    }
    MakeWindows();
    const int range = GetParam().Range, w = GetParam().Extra;
    Main->Combo_Res->SetItemIndex(range);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->FE_R20->SetValue(Dig[range].nom);
    Meter->Show();
    EXPECT_EQ(Meter->Width(), 293 + w);
    EXPECT_EQ(Meter->S_Visual->Left(), 262 + w);
    EXPECT_EQ(Meter->L_Ohm->Width(), 248 + w);
    EXPECT_EQ(Meter->L_Ohm->Left(), 8);
    EXPECT_EQ(Meter->L_Ohm->Caption(), QStringLiteral("---------") + Dig[range].pref);
    EXPECT_EQ(Meter->Label3->Caption(), Dig[range].pref);
    EXPECT_DOUBLE_EQ(Meter->SFE_Nom->Value(), Main->FE_R20->Value());
}

INSTANTIATE_TEST_SUITE_P(Ranges, OhmmeterWidth,
                         ::testing::Values(TWidthCase{0, 66}, TWidthCase{1, 33}, TWidthCase{5, 0}, TWidthCase{9, 0}));

// No reading for the watchdog's time: with the ohmmeter window active it
// only switches itself off; otherwise the run stops with the message.
TEST_F(OhmmeterTest, WatchdogLeavesAnActiveOhmmeterAlone) {
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Main->TB_Meter->Click();
    Meter->B_OhmMeter->Click();
    ASSERT_TRUE(Blinks(1));
    Meter->Handle()->activateWindow();
    ASSERT_TRUE(TestHooks::WaitFor([] { return Screen->ActiveForm() == FormOhmmeter; }, 5000));
    Main->TimerTimeOutQuery->SetEnabled(true);
    Main->TimerTimeOutQueryTimer(Main->TimerTimeOutQuery);
    EXPECT_FALSE(Main->TimerTimeOutQuery->Enabled());
    EXPECT_NE(Main->Phase, 0);
    EXPECT_FALSE(FormMessage->Visible());
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Остановить"));

    Main->Show();
    Main->Handle()->activateWindow();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Screen->ActiveForm() == Main; }, 5000));
    Main->TimerTimeOutQueryTimer(Main->TimerTimeOutQuery);
    EXPECT_TRUE(FormMessage->Visible());
    EXPECT_EQ(FormMessage->Label1->Caption(), QStringLiteral("Компарирование НЕ завершено!"));
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
}

// The meter's USB device pulled out during an ohmmeter run: the window goes
// with its run, and the next start from the main window is a comparison
// that stores its readings and ends.
TEST_F(OhmmeterTest, DeviceGoneHidesTheWindowAndEndsItsRun) {
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Main->TB_Meter->Click();
    Meter->B_OhmMeter->Click();
    ASSERT_TRUE(Blinks(2));
    Bus->Unplug(SerialU);
    ASSERT_TRUE(TestHooks::WaitFor([this] { return FormMessage->Visible() && Main->Phase == 0; }, 10000));
    EXPECT_FALSE(Meter->Visible());
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
    EXPECT_FALSE(Main->ComparisonState.OhmmeterMode);
    EXPECT_TRUE(Main->Combo_Res->Enabled() && Main->Combo_Power->Enabled() && Main->FE_R20->Enabled());

    // Plugged in again, the search links it by itself.
    PlugUsb(sdMeter);
    Main->NUSBFind->Click();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Main->NStart_Compare->Enabled());
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() == 1 && Settled(); }, 30000));
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Компарирование закончено.\nДобавить протокол в архив?"));
    EXPECT_EQ(Main->ComparisonState.NextNum, 3);
    EXPECT_NE(Main->L_Sigma->Caption(), QStringLiteral("???????"));
}

// A permanently overloaded input (Rx 25 times Rоп: the relative difference
// does not fit the meter's number) during an ohmmeter run: after the few
// tolerated overloads the run stops with the overload message, as a
// comparison does; every run tolerates the same few.
TEST_F(OhmmeterTest, OverloadStopsTheRunWithItsMessage) {
    Bench.SetRx(2500);
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Main->Combo_Current->SetItemIndex(3);  // 1 mA: the zeroing voltages stay in range
    Main->Combo_CurrentChange(Main->Combo_Current);
    Main->TB_Meter->Click();
    for (int run = 0; run < 2; ++run) {
        const int shown = Boxes.Count();
        Meter->B_OhmMeter->Click();
        ASSERT_TRUE(TestHooks::WaitFor([&] { return Boxes.Count() > shown && Settled(); }, 30000)) << run;
        EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Перегрузка по входу! Компарирование остановлено."));
        EXPECT_EQ(Boxes.Count(), shown + 1);
        EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
        EXPECT_FALSE(Main->ComparisonState.OhmmeterMode);
        EXPECT_TRUE(Main->Combo_Res->Enabled() && Main->FE_R20->Enabled());
        // The meter was reset after the third overloaded reading.
        EXPECT_EQ(Bench.LastRequest(sdCalibrator).at(4), cmdReset);
        Main->NStop->Click();
        ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    }
}

// The first start has no stored place: the window opens beside the main
// window, not over its menu.
TEST_F(OhmmeterTest, FirstStartOpensBesideTheMainWindow) {
    Main->SetBounds(40, 30, Main->Width(), Main->Height());
    MakeWindows();
    Main->TB_Meter->SetEnabled(true);
    Main->TB_Meter->Click();
    ASSERT_TRUE(Meter->Visible());
    EXPECT_EQ(Meter->Left(), Main->Left() + Main->Width());
    EXPECT_EQ(Meter->Top(), Main->Top());
}

// A day at the bench in small: a comparison of 10 readings, then an
// ohmmeter run as long as 60 seconds of readings at the program's pace (400
// readings, one poll and one read each, polled at once here). The main
// window ends with the Qt objects it began with: nothing grows with use.
TEST_F(OhmmeterTest, ComparisonAndLongOhmmeterRunLeaveTheObjectCount) {
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Main->IE_NumMeas->SetValue(8);  // ten readings: N and the two extra
    Boxes.DefaultAnswer = mrNo;
    TestHooks::ProcessEvents();
    const auto objects = [this] { return Main->View()->findChildren<QObject*>().size(); };
    const qsizetype before = objects();

    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() == 1 && Settled(); }, 60000));
    EXPECT_EQ(Main->ComparisonState.NextNum, 11);

    constexpr int ReadingsIn60s = 60000 / (120 + 30);
    Main->PollIntervalMs = 1;
    Main->TimerReadADC->SetInterval(1);
    Main->TB_Meter->Click();
    Meter->B_OhmMeter->Click();
    const int start = Bench.FramesTaken(sdMeter);
    ASSERT_TRUE(
        TestHooks::WaitFor([&] { return Bench.FramesTaken(sdMeter) - start >= 2 * ReadingsIn60s; }, 300000));
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Остановить"));
    Meter->B_OhmMeter->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_EQ(Boxes.Count(), 1);
    TestHooks::ProcessEvents();
    EXPECT_EQ(objects(), before);
}

}  // namespace
