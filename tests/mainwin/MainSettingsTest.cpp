// The settings of a comparison on the main window: each range and current
// row gives the calibrator's band and level, the meter's input range and the
// error texts; the lists follow the range; Rоп is kept per range and checked
// when left; N, the interval and the options behave as the operator meets them.
#include "tests/mainwin/MainWinFixture.h"

#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "ranges/Ranges.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <cmath>

using namespace TestHooks;

namespace {

class MainSettingsTest : public MainWindowTest {
protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        // The settings file some of these write goes with the test.
        QFile::remove(SettingsFileName());
    }

    // The operator picks a range, then a row of the current list.
    void Choose(int range, int item, double rref) {
        Main->Combo_Res->SetItemIndex(range);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->FE_R20->SetValue(rref);
        Main->Combo_Current->SetItemIndex(item);
        Main->Combo_CurrentChange(Main->Combo_Current);
    }

    static void TypeInto(TCustomEdit* Edit, const String& Text) {
        Edit->SetFocus();
        Edit->SelectAll();
        TypeText(Text);
    }

    static void Snapshot(TWinControl* Window, const char* Name) {
        const String folder = SnapshotFolder();
        if (!folder.isEmpty()) {
            EXPECT_FALSE(SaveWindowPicture(Window, folder, QString::fromUtf8(Name)).isEmpty());
        }
    }
};

struct TRowCase {
    int Range, Item;
    double Rref;
    const char16_t* Shown;  // the current list's item
    Byte Band, Level;
    double ExpectedU;
    Byte MeterRange;
    const char16_t* BandU;
    const char16_t* Error;
    const char16_t* Caption;  // of the current list
};

TEST_F(MainSettingsTest, EachRowGivesItsCalibratorSettingMeterRangeAndError) {
    const TRowCase cases[] = {
        {0, 0, 0.001, u"10 А", 4, 5, 0.01, 0, u"100mV", u"0,0006%", u"Ток"},
        {3, 5, 1, u"70мА", 2, 4, 0.005 / 0.07, 0, u"100mV", nullptr, u"Ток"},
        {4, 0, 10, u"100мА", 2, 5, 1.0, 1, u"1V", u"0,00011%", u"Ток"},
        {4, 3, 10, u"30мА", 2, 2, 3.0, 2, u"10V", u"0,00013%", u"Ток"},
        {5, 3, 100, u"1мА", 0, 5, 0.1, 0, u"100mV", u"0,00024%", u"Ток"},
        {6, 1, 0.5, u"10 В", 5, 3, 5.0, 2, u"10V", u"0,00012%", u"Напряжение"},
        {7, 0, 10, u"20 В", 5, 5, 10.0, 2, u"10V", u"0,00011%", u"Напряжение"},
        {9, 0, 10, u"10 В", 5, 3, 10 / 1.01, 2, u"10V", u"0,0011%", u"Напряжение"},
        {10, 0, 10, u"10 В", 5, 3, 10 / 1.001, 2, u"10V", u"0,0101%", u"Напряжение"},
    };
    for (const TRowCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "range " << c.Range << " item " << c.Item);
        Choose(c.Range, c.Item, c.Rref);
        EXPECT_EQ(Main->Combo_Current->Text(), String::fromUtf16(c.Shown));
        const TComp& row = Comp[CompRowIndex(c.Range, c.Item)];
        EXPECT_EQ(Main->Combo_Power->Text(), row.Pow_Str);
        EXPECT_EQ(Main->Sources.CalBand, c.Band);
        EXPECT_EQ(Main->Sources.CalLevel, c.Level);
        EXPECT_EQ(Main->ComparisonState.ChosenLevel, c.Level);
        EXPECT_DOUBLE_EQ(Main->CurrentA, row.Curr_Float);
        EXPECT_NEAR(Main->ExpectedU, c.ExpectedU, 1e-12);
        EXPECT_EQ(Main->Sources.MeterRange, c.MeterRange);
        EXPECT_EQ(Main->L_BandU->Caption(), String::fromUtf16(c.BandU));
        if (c.Error) {
            EXPECT_EQ(Main->L_Error->Caption(), String::fromUtf16(c.Error));
        }
        EXPECT_EQ(Main->Label2->Caption(), String::fromUtf16(c.Caption));
        EXPECT_EQ(Main->Label6->Caption(), Dig[c.Range].pref);
        if (c.Range == 9) Snapshot(Main, "main-settings-range9");
    }
}

TEST_F(MainSettingsTest, ErrorAtNReadingsAndTheCountTakenFollowN) {
    Choose(4, 0, 10);  // CompError 0,00011 %
    const struct {
        int N;
        const char16_t* ErrorN;
        int Count;
    } cases[] = {{8, u"0,0000389%", 10}, {4, u"0,000055%", 4}, {2, u"0,0000778%", 2}, {1, u"0,00011%", 1}};
    for (const auto& c : cases) {
        Main->IE_NumMeas->SetValue(c.N);
        EXPECT_EQ(Main->L_ErrorN->Caption(), String::fromUtf16(c.ErrorN)) << c.N;
        EXPECT_EQ(Main->ComparisonState.ReadingCount, c.Count) << c.N;
        EXPECT_EQ(Main->ComparisonState.ReadingsLeft, c.Count) << c.N;
    }
    // N = 0 (still being typed) leaves the count as it was.
    Main->IE_NumMeas->SetValue(0);
    EXPECT_EQ(Main->ComparisonState.ReadingCount, 1);
    EXPECT_EQ(Main->L_ErrorN->Caption(), QStringLiteral("0,00011%"));
}

TEST_F(MainSettingsTest, RangeChangeKeepsTheItemWhenTheNewListHasItAndRopPerRange) {
    Choose(3, 3, 0.95);  // "0.3 А"
    Main->Combo_Res->SetItemIndex(4);
    Main->Combo_ResChange(Main->Combo_Res);
    EXPECT_EQ(Main->Combo_Current->ItemIndex(), 3);
    EXPECT_EQ(Main->Combo_Current->Text(), QStringLiteral("30мА"));
    EXPECT_EQ(Main->Combo_Power->ItemIndex(), 3);
    EXPECT_EQ(Main->Combo_Current->Items()->Count(), CompRowCount(4));
    // From "70мА" of range 3 to range 6, which has two rows: both lists go
    // back to their first item.
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->Combo_Current->SetItemIndex(5);
    Main->Combo_CurrentChange(Main->Combo_Current);
    Main->Combo_Res->SetItemIndex(6);
    Main->Combo_ResChange(Main->Combo_Res);
    EXPECT_EQ(Main->Combo_Current->ItemIndex(), 0);
    EXPECT_EQ(Main->Combo_Power->ItemIndex(), 0);
    EXPECT_EQ(Main->Combo_Current->Items()->Count(), 2);
    EXPECT_EQ(Main->Combo_Power->Items()->Strings(1), QStringLiteral("25мВт"));
    EXPECT_EQ(Main->Label6->Caption(), QStringLiteral("кОм"));
    // Each range shows its own decimals and the Rоп it was left with.
    EXPECT_EQ(Main->FE_R20->Digits(), Dig[6].decimal);
    EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), Dig[6].nom);
    EXPECT_DOUBLE_EQ(Main->Rnom[3], 0.95);
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), 0.95);
    EXPECT_EQ(Main->FE_R20->Text(), QStringLiteral("0,9500000"));
}

TEST_F(MainSettingsTest, TwentyVoltsGiveWayToTenBelowTheirRop) {
    const struct {
        int Range;
        double Rref;
        int ItemAfter;
    } cases[] = {{7, 9.5, 1}, {7, 9.6, 0}, {8, 95, 1}, {8, 96, 0}};
    for (const auto& c : cases) {
        Choose(c.Range, 0, c.Rref);
        EXPECT_EQ(Main->Combo_Current->ItemIndex(), c.ItemAfter) << c.Range << " " << c.Rref;
        EXPECT_EQ(Main->Combo_Power->ItemIndex(), c.ItemAfter) << c.Range << " " << c.Rref;
        EXPECT_EQ(Main->Sources.CalLevel, Comp[CompRowIndex(c.Range, c.ItemAfter)].mul);
    }
}

TEST_F(MainSettingsTest, CurrentAndPowerListsMoveTogether) {
    Choose(4, 0, 10);
    Main->Combo_Power->SetItemIndex(2);
    Main->Combo_PowerChange(Main->Combo_Power);
    EXPECT_EQ(Main->Combo_Current->ItemIndex(), 2);
    EXPECT_DOUBLE_EQ(Main->CurrentA, 0.05);
    Main->Combo_Current->SetItemIndex(4);
    Main->Combo_CurrentChange(Main->Combo_Current);
    EXPECT_EQ(Main->Combo_Power->ItemIndex(), 4);
    EXPECT_DOUBLE_EQ(Main->CurrentA, 0.01);
}

TEST_F(MainSettingsTest, RopOutsideItsWindowIsRefusedWhenLeft) {
    Main->Show();
    Choose(3, 0, 0.9);
    Main->FE_R20->SetFocus();
    Main->IE_NumMeas->SetFocus();  // 0,09 <= 0,9 <= 1,01: accepted
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Main->ActiveControl(), Main->IE_NumMeas);

    Main->FE_R20->SetFocus();
    Main->FE_R20->SetValue(1.02);
    Main->IE_NumMeas->SetFocus();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_EQ(Boxes.Last().Text,
              QStringLiteral("Rоп действительное должно находиться\nв пределах от 0,09Ом до 1,01Ом"));
    EXPECT_EQ(Main->ActiveControl(), Main->FE_R20);
    Main->Hide();
}

// A keypad gives a point where the regional separator is a comma: every
// float edit of the program takes either, typed or pasted; a text that still
// is no number is refused with a message when left, never cut to one.
TEST_F(MainSettingsTest, FloatEditsTakeAPointAsWellAndRefuseWhatIsNoNumber) {
    Main->Show();
    Choose(5, 0, 100);
    TypeInto(Main->FE_R20, QStringLiteral("99.995"));
    PressKey(VK_TAB);
    EXPECT_EQ(Main->FE_R20->Text(), QStringLiteral("99,99500"));
    EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), 99.995);
    EXPECT_EQ(Boxes.Count(), 0);

    Click(Main->CB_Termostated);
    ASSERT_TRUE(Main->FE_TempRref->Visible());
    TypeInto(Main->FE_TempRref, QStringLiteral("23.5"));
    PressKey(VK_TAB);
    EXPECT_EQ(Main->FE_TempRref->Text(), QStringLiteral("23,50"));

    TypeInto(Main->FE_BetaRx, String());
    QGuiApplication::clipboard()->setText(QStringLiteral("-0.125"));
    PressKey('V', {ssCtrl});
    EXPECT_EQ(Main->FE_BetaRx->Text(), QStringLiteral("-0,125"));
    PressKey(VK_TAB);
    EXPECT_DOUBLE_EQ(Main->FE_BetaRx->Value(), -0.125);

    // "1E0", then its last digit taken away: "1E" is no number.
    TypeInto(Main->FE_R20, QStringLiteral("10"));
    PressKey(VK_HOME);
    PressKey(VK_RIGHT);
    TypeText(QStringLiteral("E"));
    PressKey(VK_END);
    PressKey(VK_BACK);
    ASSERT_EQ(Main->FE_R20->Text(), QStringLiteral("1E"));
    PressKey(VK_TAB);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Введите число от 0 до 101."));
    EXPECT_EQ(Main->ActiveControl(), Main->FE_R20);
    EXPECT_EQ(Main->FE_R20->Text(), QStringLiteral("99,99500"));
    Main->Hide();
}

// The window states the units of what it shows: α per °C and β per °C²
// over their columns, and the power the chosen row puts on the measures.
TEST_F(MainSettingsTest, UnitsOfTheCoefficientsAndTheChosenPowerAreShown) {
    Main->Show();
    Choose(5, 0, 100);
    EXPECT_EQ(Main->L_PRx->Caption(), QStringLiteral("10мВт"));
    Main->Combo_Power->SetFocus();
    PressKey(VK_DOWN);
    ASSERT_EQ(Main->Combo_Power->ItemIndex(), 1);
    EXPECT_EQ(Main->L_PRx->Caption(), Main->Combo_Power->Text());
    EXPECT_NE(Main->L_PRx->Caption(), QStringLiteral("10мВт"));

    Click(Main->CB_Termostated);
    ASSERT_TRUE(Main->Panel_WithoutTermostat->Visible());
    const struct {
        TLabel* Unit;
        TFloatEdit* Edits[2];
        const char16_t* Text;
    } columns[] = {{Main->L_AlphaUnit, {Main->FE_AlphaRref, Main->FE_AlphaRx}, u"α, ppm/°C"},
                   {Main->L_BetaUnit, {Main->FE_BetaRref, Main->FE_BetaRx}, u"β, ppm/°C²"}};
    for (const auto& c : columns) {
        EXPECT_EQ(c.Unit->Caption(), String::fromUtf16(c.Text));
        EXPECT_TRUE(c.Unit->Visible());
        for (TFloatEdit* e : c.Edits) {
            // Over its column, above the first row.
            EXPECT_EQ(c.Unit->Left(), e->Left());
            EXPECT_LE(c.Unit->Top() + c.Unit->Height(), Main->FE_AlphaRref->Top());
        }
    }
    // Nothing else on the panel names a unit of the coefficients.
    for (int i = 0; i < Main->Panel_WithoutTermostat->ControlCount(); ++i)
        if (auto* l = dynamic_cast<TLabel*>(Main->Panel_WithoutTermostat->Controls(i)); l && l->Caption().contains(u"ppm"))
            EXPECT_TRUE(l == Main->L_AlphaUnit || l == Main->L_BetaUnit) << l->Caption().toStdString();
    Snapshot(Main, "mainwin-coefficient-units");
    Main->Hide();
}

TEST_F(MainSettingsTest, NAndIntervalAreCorrectedWhenLeftAndTakeDigitsOnly) {
    Main->Show();
    Main->CB_SetZero->SetChecked(false);
    ASSERT_TRUE(Main->IE_Interval->Visible());
    TypeInto(Main->IE_NumMeas, QStringLiteral("1"));
    Main->IE_Interval->SetFocus();
    EXPECT_EQ(Main->IE_NumMeas->Value(), 2);

    TypeInto(Main->IE_Interval, QStringLiteral("0"));
    Main->IE_NumMeas->SetFocus();
    EXPECT_EQ(Main->IE_Interval->Value(), 1);

    // Signs, letters and Enter are dropped; digits and Backspace are taken.
    TypeInto(Main->IE_NumMeas, QStringLiteral("-1a2+"));
    EXPECT_EQ(Main->IE_NumMeas->Text(), QStringLiteral("12"));
    PressKey(VK_BACK);
    EXPECT_EQ(Main->IE_NumMeas->Text(), QStringLiteral("1"));
    Main->Hide();
}

// A number above what N or the interval can be (beyond the 32-bit
// integers too) stops at the maximum when the edit is left, and so does a
// start straight from the edit; it never turns into the minimum.
TEST_F(MainSettingsTest, NAndIntervalAboveTheirMaximumStopThere) {
    Main->Show();
    Choose(5, 0, 100);
    Main->CB_SetZero->SetChecked(false);
    const struct {
        TIntEdit* Edit;
        TIntEdit* Next;
        const char16_t* Typed;
    } cases[] = {
        {Main->IE_NumMeas, Main->IE_Interval, u"3000000000"},
        {Main->IE_NumMeas, Main->IE_Interval, u"99999999999999999999999"},
        {Main->IE_NumMeas, Main->IE_Interval, u"1000001"},
        {Main->IE_Interval, Main->IE_NumMeas, u"3000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String::fromUtf16(c.Typed).toStdString());
        TypeInto(c.Edit, String::fromUtf16(c.Typed));
        PressKey(VK_TAB);
        EXPECT_EQ(c.Edit->Text(), QStringLiteral("1000000"));
    }
    // While typed, the error at N readings is that of the maximum.
    TypeInto(Main->IE_NumMeas, QStringLiteral("3000000000"));
    EXPECT_EQ(Main->L_ErrorN->Caption(),
              TFormMain::CutZero(FloatToStrF(Main->CompError / std::sqrt(1e6), ffFixed, 4, 7)) + u'%');
    // A start from the menu, the focus still in the edit: the run takes the
    // maximum.
    Connect(trUsb);
    ASSERT_EQ(Main->ActiveControl(), Main->IE_NumMeas);
    Main->NStart_Compare->Click();
    EXPECT_EQ(Main->IE_NumMeas->Text(), QStringLiteral("1000000"));
    EXPECT_EQ(Main->ComparisonState.ReadingCount, 1000002);
    EXPECT_EQ(Main->Phase, 1);
    Main->NStop->Click();
    EXPECT_TRUE(WaitIdle());
    Main->Hide();
}

TEST_F(MainSettingsTest, ThermostatAndZeroSettingOptionsShowTheirControls) {
    Main->CB_Termostated->SetChecked(true);
    EXPECT_TRUE(Main->Panel_WithoutTermostat->Visible());
    EXPECT_TRUE(Main->Panel_WithoutTermostat->Enabled());
    Main->CB_SetZero->SetChecked(false);
    EXPECT_FALSE(Main->ComparisonState.SingleZero);
    EXPECT_TRUE(Main->L_Interval->Visible());
    EXPECT_TRUE(Main->IE_Interval->Visible());
    Snapshot(Main, "main-settings-thermostat");
    Main->CB_Termostated->SetChecked(false);
    EXPECT_FALSE(Main->Panel_WithoutTermostat->Visible());
    EXPECT_FALSE(Main->Panel_WithoutTermostat->Enabled());
    Main->CB_SetZero->SetChecked(true);
    EXPECT_TRUE(Main->ComparisonState.SingleZero);
    EXPECT_FALSE(Main->IE_Interval->Visible());
}

TEST_F(MainSettingsTest, TemperatureChangesRecomputeAShownResultOnly) {
    Choose(5, 0, 100);
    Main->ResultZ = 0.01;
    Main->ComparisonState.NoThermostat = true;
    Main->ComparisonState.ReadingCount = 7;
    Main->CB_Termostated->SetChecked(true);
    // No result yet: nothing is shown.
    Main->FE_TempRref->SetValue(23);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("???????"));
    // A finished run's result: Rx is worked out again.
    Main->ResultRx = 100.01;
    Main->TakeRunResult();
    Main->TB_Compare->SetEnabled(true);
    Main->FE_AlphaRref->SetValue(10);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,013Ом"));
    // Also while no start is possible (the instruments unlinked): a
    // correction left out would file the new coefficient beside the old Rx.
    Main->TB_Compare->SetEnabled(false);
    Main->FE_BetaRref->SetValue(1);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,0139Ом"));
    EXPECT_DOUBLE_EQ(Main->RunResult.Thermal.BetaRref, 1);
}

TEST_F(MainSettingsTest, SettingsOfARunningComparisonStayAsItStarted) {
    Choose(4, 0, 10);
    Main->IE_NumMeas->SetValue(8);
    Main->Phase = 3;
    Main->ComparisonState.SkipCount = 2;
    Main->IE_NumMeas->SetValue(20);
    Main->Combo_Current->SetItemIndex(3);
    Main->Combo_CurrentChange(Main->Combo_Current);
    EXPECT_EQ(Main->ComparisonState.ReadingCount, 10);
    EXPECT_EQ(Main->ComparisonState.SkipCount, 2);
    EXPECT_EQ(Main->Sources.CalLevel, 5);
    EXPECT_EQ(Main->Sources.MeterRange, 1);
    Main->Phase = 0;
}

TEST_F(MainSettingsTest, SettingsCommandWritesTheRetryPauseAtOnce) {
    int preset = -1;
    Main->LinkState.RetryPause = 700;
    Main->AskRetryPause = [&preset](int Preset, int& Value) {
        preset = Preset;
        Value = 250;
        return true;
    };
    Main->N12->Click();
    EXPECT_EQ(preset, 700);
    EXPECT_EQ(Main->LinkState.RetryPause, 250);
    TIniFile ini(SettingsFileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("DELAY_REPEAT"), 0), 250);
}

TEST_F(MainSettingsTest, WidthIsHeldAndExitClosesTheWindow) {
    EXPECT_EQ(Main->Width(), TFormMain::FixedWidth);
    Main->SetWidth(500);
    EXPECT_EQ(Main->Width(), TFormMain::FixedWidth);
    Main->SetHeight(650);
    EXPECT_EQ(Main->Height(), 650);
    Main->Show();
    Choose(0, 0, 0.001);
    Main->N16->Click();
    EXPECT_FALSE(Main->Visible());
    EXPECT_TRUE(Main->LinkState.Closing);
}

}  // namespace
