// The result arithmetic of a comparison: deviations and the rejection of the
// two farthest readings, the digit counts behind the Rx text, the number-text
// trimmer, Rx with its temperature correction and the uncertainty rule; then
// the result texts of the main window over a readings table.
#include "app/UnitMain.h"
#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::vector<TReadingRow> Rows(std::initializer_list<double> u20) {
    std::vector<TReadingRow> rows;
    for (double u : u20) rows.push_back({u, 0, false});
    return rows;
}

TEST(ReadingStatistics, TwoFarthestOfSevenAreRejectedFirstInOrderOnTies) {
    std::vector<TReadingRow> rows = Rows({1.0, 1.0, 1.0, 1.0, 1.0, 5.0, -3.0});
    const double z = RejectOutliers(rows, 7);  // N = 5
    EXPECT_DOUBLE_EQ(z, 1.0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(rows[i].miss) << i;
        EXPECT_DOUBLE_EQ(rows[i].Uizm, 0.0) << i;
    }
    EXPECT_TRUE(rows[5].miss);
    EXPECT_TRUE(rows[6].miss);
    // The rejected rows keep the deviation of the first mean.
    EXPECT_DOUBLE_EQ(rows[5].Uizm, 4 / 1.01);
    EXPECT_DOUBLE_EQ(rows[6].Uizm, -4 / 1.01);
}

TEST(ReadingStatistics, DeviationsAreNotRecomputedBetweenTheTwoRejections) {
    // Against the first mean (15) the second farthest is -25 (-40); with the
    // mean recomputed without 100 it would be 30 instead.
    std::vector<TReadingRow> rows = Rows({100, 30, 0, 0, 0, 0, -25});
    const double z1 = 15;
    const double z = RejectOutliers(rows, 7);
    EXPECT_TRUE(rows[0].miss);
    EXPECT_TRUE(rows[6].miss);
    EXPECT_FALSE(rows[1].miss);
    EXPECT_DOUBLE_EQ(z, 6.0);
    EXPECT_DOUBLE_EQ(rows[6].Uizm, (-25 - z1) / (z1 / 100 + 1));
    EXPECT_DOUBLE_EQ(rows[1].Uizm, (30 - z) / (z / 100 + 1));
}

TEST(ReadingStatistics, FourReadingsAreAllKept) {
    std::vector<TReadingRow> rows = Rows({1.0, 2.0, 3.0, 10.0});
    const double z = RejectOutliers(rows, 4);
    EXPECT_DOUBLE_EQ(z, 4.0);
    for (const TReadingRow& r : rows) {
        EXPECT_FALSE(r.miss);
        EXPECT_DOUBLE_EQ(r.Uizm, (r.U20 - 4.0) / 1.04);
    }
}

TEST(ReadingStatistics, DegenerateTablesStayBounded) {
    std::vector<TReadingRow> none;
    EXPECT_DOUBLE_EQ(RejectOutliers(none, 7), 0.0);
    // Two rows with a count above four: one stays, the mean is defined.
    std::vector<TReadingRow> two = Rows({1.0, 3.0});
    EXPECT_DOUBLE_EQ(RejectOutliers(two, 7), 3.0);
    EXPECT_TRUE(two[0].miss);
    EXPECT_FALSE(two[1].miss);
    // A mean of -100 % gives no deviation rather than a division by zero.
    EXPECT_DOUBLE_EQ(ReadingDeviation(-50, -100), 0.0);
}

TEST(ResultDigits, LeadingDigitPlace) {
    const struct {
        double v;
        int p;
    } cases[] = {
        {123.456, -2}, {9.7, -1}, {0.0123, 2}, {350, -3}, {250, -2}, {5, -1}, {3, 0}, {1, 0},
        {0.5, 1},      {0.1, 1},  {0.099, 2},  {4.1576e-5, 5},
        // Not positive or not a number: bounded.
        {0, 0},        {-5, 0},   {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingDigitPlace(c.v), c.p) << c.v;
    // A value far below anything shown: the search stops.
    EXPECT_EQ(LeadingDigitPlace(1e-300), 30);
}

TEST(ResultTexts, CutZero) {
    const TFormatSettings saved = FormatSettings();
    SetFormatSettings(TFormatSettings::Russian());
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"100,012300", u"100,0123"}, {u"5,000", u"5"}, {u"0,000", u"0"}, {u"-0,000001", u"-0,000001"},
        {u"100", u"100"},  // no decimals: nothing to trim
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFormMain::CutZero(String::fromUtf16(c.in)), String::fromUtf16(c.out)) << String::fromUtf16(c.in).toStdString();
    // The separator is the regional one.
    SetFormatSettings(TFormatSettings::Point());
    EXPECT_EQ(TFormMain::CutZero(QStringLiteral("20.00")), QStringLiteral("20"));
    EXPECT_EQ(TFormMain::CutZero(QStringLiteral("20,00")), QStringLiteral("20,00"));
    SetFormatSettings(saved);
}

TEST(ResultRx, TemperatureCorrectionOnlyWithoutThermostat) {
    TThermalData t;
    t.TempRref = 23;
    t.AlphaRref = 10;
    t.TempRx = 20;
    EXPECT_NEAR(ComputeRx(100, true, t, 0.01), 100.0130003, 1e-9);
    EXPECT_NEAR(ComputeRx(100, false, t, 0.01), 100.01, 1e-12);
    t.BetaRref = 1;
    EXPECT_NEAR(ComputeRx(100, true, t, 0.01), 100 * 1.000039 * 1.0001, 1e-9);
    // Rx's own coefficients divide.
    t = TThermalData();
    t.TempRx = 25;
    t.AlphaRx = 2;
    t.BetaRx = 1;
    EXPECT_NEAR(ComputeRx(100, true, t, 0), 100 / (1 + 10e-6 + 25e-6), 1e-9);
}

TEST(ResultUncertainty, SmallerVoltageOnlyWhenWithinATenthOfAPerCent) {
    const double e1 = MeterRelError(1, 1.0);  // 0.00011
    const struct {
        double ux, uref, expected;
    } cases[] = {
        {1.0001, 1.0, e1},                                      // Ux above, within: Uоп's error
        {1.0, 1.0001, e1},                                      // Ux below, within: Ux's error
        {1.0, 1.0, e1},                                         // equal
        {1.01, 1.0, MeterRelError(1, 1.01) + e1},               // apart: both
        {0.5, 1.0, MeterRelError(1, 0.5) + e1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ComparisonUncertainty(c.ux, c.uref, 1), c.expected) << c.ux;
    EXPECT_TRUE(std::isnan(ComparisonUncertainty(0, 1, 1)));
    // A range code outside the table reads as the nearest one.
    EXPECT_DOUBLE_EQ(ComparisonUncertainty(1, 1, 5), MeterRelError(2, 1));
}

TEST(ResultBox, StageOfRx) {
    const struct {
        double rx;
        int range, stage;
    } cases[] = {
        {500, 9, 5},      // 500 кОм in the decade 1 МОм
        {5.04, 7, 5},     // 5,04 кОм in 10 кОм
        {0.0071, 1, 7},   // 7,1 мОм in 10 мОм
        {100.01, 5, 10},  // the top of its decade
        {2.5, 4, 2},      // a tie goes to the even stage
    };
    for (const auto& c : cases) EXPECT_EQ(BoxStageOf(c.rx, c.range), c.stage) << c.rx;
    EXPECT_EQ(BoxStageOf(5, 11), 0);
}

// The main window's result texts over a readings table: range "10 Ом - 100 Ом",
// Rоп 100, "10мА", N = 5, readings 0,01 % five times, then 0,05 % and -0,03 %.
class ResultWindow : public ::testing::Test {
protected:
    std::unique_ptr<TDataBase> Db;
    std::unique_ptr<TFormMain> Main;

    void SetUp() override {
        SetFormatSettings(TFormatSettings::Russian());
        Db = std::make_unique<TDataBase>(ProgramFolder() + QStringLiteral("result-test.sqlite"));
        Db->Open();
        Db->ClearData();
        Main.reset(TCustomForm::Create<TFormMain>(nullptr));
        Main->TimerUSBFind->SetEnabled(false);
        Main->SetDataBase(Db.get());
        Main->Combo_Res->SetItemIndex(5);
        for (int k = 0; k < CompRowCount(5); ++k) Main->Combo_Current->Items()->Add(Comp[Dig[5].first + k].Curr_Str);
        Main->Combo_Current->SetItemIndex(0);
        Main->FE_R20->SetValue(100);
        Main->CurrentA = 0.01;
        Main->CompError = MeterRelError(1, 1.0);
        Main->Sources.MeterRange = 1;
        Main->ComparisonState.ReadingCount = 7;
        TSqliteQuery* q = Db->ADOQuery();
        q->Open();
        int num = 1;
        for (double u : {0.01, 0.01, 0.01, 0.01, 0.01, 0.05, -0.03}) {
            q->Append();
            q->FieldByName(QStringLiteral("num"))->SetAsInteger(num++);
            q->FieldByName(QStringLiteral("U20"))->SetAsFloat(u);
            q->FieldByName(QStringLiteral("miss"))->SetAsBoolean(false);
            q->Post();
        }
    }
    void TearDown() override {
        Db->ADOQuery()->CancelBatch();
        Main.reset();
        Db.reset();
    }
};

TEST_F(ResultWindow, TextsOfTheWorkedExample) {
    Main->CalcMiss();
    EXPECT_NEAR(Main->ResultZ, 0.01, 1e-15);
    Main->print_Rx();
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("0,01%"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), QStringLiteral("0,000042%"));  // δ/√7
    // The two rejected rows are flagged in the table, the cursor is on the last row.
    TSqliteQuery* q = Db->ADOQuery();
    EXPECT_EQ(q->RecNo(), 7);
    q->First();
    std::vector<bool> miss;
    for (; !q->Eof(); q->Next()) miss.push_back(q->FieldByName(QStringLiteral("miss"))->AsBoolean());
    EXPECT_EQ(miss, (std::vector<bool>{false, false, false, false, false, true, true}));

    // With the count of five readings the uncertainty is δ/√5.
    Main->ComparisonState.ReadingCount = 5;
    Main->print_Rx();
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), QStringLiteral("0,000049%"));
}

TEST_F(ResultWindow, TemperatureCorrectionAppliesWhenLatched) {
    Main->CalcMiss();
    Main->FE_TempRref->SetValue(23);
    Main->FE_AlphaRref->SetValue(10);
    Main->FE_TempRx->SetValue(20);
    Main->print_Rx();
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));  // in a thermostat: no correction
    Main->ComparisonState.NoThermostat = true;
    Main->print_Rx();
    EXPECT_NEAR(Main->ResultRx, 100.0130003, 1e-9);
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,013Ом"));
}

}  // namespace
