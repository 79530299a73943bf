// The ohmmeter mode against the simulated instruments: the window opened
// from the main window's tool button, the run started and stopped from its
// button, Rx or its per-cent deviation shown reading by reading with the
// circle blinking, nothing stored, the run stopped when the window closes,
// and the watchdog that leaves an active ohmmeter window alone.
#include "tests/mainwin/MainWinFixture.h"

#include "app/UnitMeter.h"
#include "app/UnitSettings.h"
#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Graphics.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/WindowPlace.h"
#include "platform/ui/ExtCtrls.h"
#include "ranges/Ranges.h"

#include <QImage>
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
    // The tool button sets the mode, whether or not the start was taken.
    EXPECT_TRUE(Main->ComparisonState.OhmmeterMode);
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

// The tool button sets the ohmmeter mode, with the window waiting for its
// own start: a start from the main window meanwhile is the ohmmeter's run
// (nothing stored, no end), and the ohmmeter's button stops it. Every stop
// clears the mode, so that the next start from the main window is a
// comparison that stores its readings. The mode alone takes no readings: a
// protocol may still be stored while the window waits, and the main
// window's result stays its own.
TEST_F(OhmmeterTest, ToolButtonSetsTheModeUntilAStop) {
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Main->TB_Meter->Click();
    EXPECT_TRUE(Main->ComparisonState.OhmmeterMode);
    EXPECT_EQ(Main->Phase, 0);
    Main->NStart_Compare->Click();
    ASSERT_TRUE(Blinks(4));
    EXPECT_EQ(Main->ComparisonState.NextNum, 1);
    EXPECT_NE(Meter->L_Ohm->Caption(), QStringLiteral("---------Ом"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("???????"));
    TestHooks::Click(Meter->B_OhmMeter, TPoint(Meter->B_OhmMeter->Width() / 2, Meter->B_OhmMeter->Height() / 2));
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_FALSE(Main->ComparisonState.OhmmeterMode);

    Boxes.Answers = {mrNo};  // the end's question: not yet
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() == 1 && Settled(); }, 30000));
    EXPECT_EQ(Main->ComparisonState.NextNum, 3);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Компарирование закончено.\nДобавить протокол в архив?"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));

    // The window waiting again: the comparison's protocol is still stored,
    // and a change of a temperature shows on the main window, not there.
    Main->TB_Meter->Click();
    EXPECT_TRUE(Main->ComparisonState.OhmmeterMode);
    const String waiting = Meter->L_Ohm->Caption();
    Boxes.Answers = {mrYes};
    Main->TB_PutInArchive->Click();
    EXPECT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Поместить протокол в архив?"));
    TDataBase db(Main->DataBase().FileName());
    db.Open();
    TSqliteQuery* a = db.DataSet_Archive();
    a->Open();
    EXPECT_EQ(a->RecordCount(), 1);
    Main->FE_TempRx->SetValue(25);
    Main->FE_AlphaRx->SetValue(10);
    EXPECT_EQ(Meter->L_Ohm->Caption(), waiting);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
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
    const int taken = Main->ComparisonState.ReadingCount;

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
    // Its readings went with it: the ohmmeter run left the comparison's
    // readings, not yet stored when it started, where they were.
    TSqliteQuery r(nullptr);
    r.SetConnection(db.Connection());
    r.SetSQL(QStringLiteral("SELECT count(*), max(U20) FROM data_archive"));
    r.Open();
    EXPECT_EQ(r.Fields()->Fields(0)->AsInteger(), taken);
    EXPECT_LT(r.Fields()->Fields(1)->AsFloat(), 0.03);
    r.Close();
}

// A value shown stays the value of its range only: the range changed on the
// main window while the window is open gives "---------" with the new
// unit (and the new width) at once, and "Режим омметра" pressed then keeps
// it, until "Запустить" brings readings of the new range.
TEST_F(OhmmeterTest, ARangeChangedWhileOpenShowsNoValueOfTheOldRange) {
    MakeWindows();
    Connect(trUsb);
    Choose(5, 100);
    Main->Show();
    auto press = [](TControl* Button) { TestHooks::Click(Button, TPoint(Button->Width() / 2, Button->Height() / 2)); };
    press(Main->TB_Meter);
    ASSERT_TRUE(Meter->Visible());
    press(Meter->B_OhmMeter);
    ASSERT_TRUE(Blinks(2));
    press(Meter->B_OhmMeter);
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    ASSERT_TRUE(Meter->L_Ohm->Caption().startsWith(QStringLiteral("100,01"))) << Meter->L_Ohm->Caption().toStdString();

    const struct {
        const char* Name;
        Word Key;
        int Range;
        int Width;
    } steps[] = {{"the highest range", VK_END, 10, 293}, {"the lowest range", VK_HOME, 0, 293 + 66}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.Name);
        Main->Combo_Res->SetFocus();
        TestHooks::PressKey(st.Key);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Main->Combo_Res->ItemIndex(), st.Range);
        const String unit = Dig[st.Range].pref;
        EXPECT_EQ(Meter->L_Ohm->Caption(), QStringLiteral("---------") + unit);
        EXPECT_EQ(Meter->Label3->Caption(), unit);
        EXPECT_EQ(Meter->Width(), st.Width);
        press(Main->TB_Meter);
        EXPECT_TRUE(Meter->Visible());
        EXPECT_EQ(Meter->L_Ohm->Caption(), QStringLiteral("---------") + unit);
        EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
    }
    EXPECT_EQ(Boxes.Count(), 0);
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

// What the value shows when it is drawn: the columns of the display that
// carry ink (dark pixels), as the screen shows them.
struct TInk {
    int First = -1, Last = -1;  // relative to the display's left edge; -1 none
};

TInk InkOf(TControl* Display) {
    const TPoint o = Display->ClientToScreen(TPoint(0, 0));
    const QImage img = TestHooks::GrabScreen(TRect(o.X, o.Y, o.X + Display->Width(), o.Y + Display->Height()));
    TInk ink;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 100) {
                if (ink.First < 0) ink.First = x;
                ink.Last = x;
                break;
            }
    return ink;
}

class OhmmeterLongestValue : public OhmmeterTest, public ::testing::WithParamInterface<int> {};

// At every range the whole value shows: Rx at both ends of Rоп's window (the
// lower end has the most decimals, the upper the most integer digits) and
// the per-cent deviation from the smallest nominal (the longest per-cent
// text). The run is started and stopped with the window's button; the
// value's ink never touches the display's left edge (where a cut value
// loses its leading digits), ends before the circle, and the circle stays
// inside the window.
TEST_P(OhmmeterLongestValue, ShowsWholeAtEitherEndOfTheRange) {
    const int range = GetParam();
    const TDig& dig = Dig[range];
    const double ohms = dig.pref == QStringLiteral("кОм") ? 1000.0 : 1.0;
    MakeWindows();
    Connect(trUsb);
    Main->TB_Meter->Click();
    ASSERT_TRUE(Meter->Visible());
    // On the two highest ranges Rx goes up to the range's decade, far above
    // the reference measure.
    const bool high = range >= 9;
    const struct {
        const char* Name;
        double Share;  // of the range's nominal
        bool Percent;
        bool Decade;  // Rx at the range's decade rather than near Rоп
    } runs[] = {{"low", 0.09, false, false},
                {"high", 1.01, false, high},
                {"percent", 1.01, true, high}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Name);
        const double rref = run.Share * dig.nom;
        // The measures on the bench as the range has them: the voltages stay
        // within the meter's inputs.
        Bench.SetRref(rref * ohms);
        Bench.SetRx((run.Decade ? dig.decade : rref * ohms) * 1.0001993);
        Choose(range, rref);
        Meter->CB_Mode->SetItemIndex(run.Percent ? 1 : 0);
        Meter->CB_ModeChange(Meter->CB_Mode);
        Meter->SFE_Nom->SetValue(Meter->SFE_Nom->Min());
        TestHooks::Click(Meter->B_OhmMeter, TPoint(Meter->B_OhmMeter->Width() / 2, Meter->B_OhmMeter->Height() / 2));
        ASSERT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Остановить"));
        ASSERT_TRUE(Blinks(2));
        const String shown = Meter->L_Ohm->Caption();
        ASSERT_NE(shown.left(9), QStringLiteral("---------"));
        TestHooks::ProcessEvents();
        const TInk ink = InkOf(Meter->L_Ohm);
        ASSERT_GE(ink.First, 0) << shown.toStdString();
        EXPECT_GT(ink.First, 0) << shown.toStdString();
        EXPECT_LT(Meter->L_Ohm->Left() + ink.Last, Meter->S_Visual->Left()) << shown.toStdString();
        TCanvas* c = Meter->L_Ohm->Canvas();
        c->Font()->Assign(Meter->L_Ohm->Font());
        EXPECT_LE(c->TextWidth(shown), Meter->L_Ohm->Width()) << shown.toStdString();
        EXPECT_LE(Meter->S_Visual->Left() + Meter->S_Visual->Width(), Meter->ClientWidth());
        TestHooks::SaveWindowPicture(Meter, SnapshotFolder(),
                                     QStringLiteral("ohmmeter-longest-range%1-%2").arg(range).arg(run.Name));
        TestHooks::Click(Meter->B_OhmMeter, TPoint(Meter->B_OhmMeter->Width() / 2, Meter->B_OhmMeter->Height() / 2));
        ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    }
    EXPECT_EQ(Boxes.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, OhmmeterLongestValue, ::testing::Range(0, RangeCount));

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

// The first start has no stored place: the window opens at the screen's
// corner, wherever the main window stands.
TEST_F(OhmmeterTest, FirstStartOpensAtTheScreensCorner) {
    Main->SetBounds(40, 30, Main->Width(), Main->Height());
    MakeWindows();
    Main->TB_Meter->SetEnabled(true);
    Main->Show();
    TestHooks::ProcessEvents();
    TestHooks::Click(Main->TB_Meter, TPoint(Main->TB_Meter->Width() / 2, Main->TB_Meter->Height() / 2));
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Meter->Visible(); }));
    const TPoint corner = VisibleWindowPlace(0, 0, Meter->Width(), Meter->Height());
    EXPECT_EQ(Meter->Left(), corner.X);
    EXPECT_EQ(Meter->Top(), corner.Y);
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
