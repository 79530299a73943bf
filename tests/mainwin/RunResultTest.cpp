// A comparison's result stays its own. After a run the window is set up for
// the next one (another range, current, N, Rоп), the program is closed and
// started again, a protocol is taken back from the archive, a box's stage is
// stored from the tool button: what is shown, printed and stored is always
// worked out from the run's own readings, rejections, range, Rоп, current
// and voltage, corrected only by Rоп and the temperatures and coefficients
// typed on its own range, and never by a value the window refuses.
#include "tests/mainwin/RunResultFixture.h"

#include "app/UnitSettings.h"
#include "ranges/Ranges.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

#include <cmath>

namespace {

using namespace TestHooks;

const String ResultUnknown = QStringLiteral("???????");

// Range "10 Ом - 100 Ом", Rоп 100 Ом, "10мА", N = 5 against Rx = 100,01 Ом:
// every reading is 0,01 %.
class RunResult : public RunResultTest {
protected:
    void StartOnHundredOhms(std::map<String, String> More = {}) {
        std::map<String, String> keys = {{QStringLiteral("Resistance"), QStringLiteral("5")},
                                         {QStringLiteral("R20 Value"), QStringLiteral("100")},
                                         {QStringLiteral("NumMeas"), QStringLiteral("5")}};
        for (const auto& [k, v] : More) keys[k] = v;
        WriteSettings(keys);
        Start();
    }
    // The run's result as the end shows it.
    void ExpectTheRunsResult() {
        EXPECT_EQ(Main()->L_Rx->Caption(), QStringLiteral("100,01Ом"));
        EXPECT_EQ(Main()->L_Sigma->Caption(), QStringLiteral("0,01%"));
        EXPECT_EQ(Main()->L_SigmaCompare->Caption(), QStringLiteral("0,000042%"));
    }
    void ExpectNoResult() {
        EXPECT_EQ(Main()->L_Rx->Caption(), ResultUnknown);
        EXPECT_EQ(Main()->L_Sigma->Caption(), ResultUnknown);
        EXPECT_EQ(Main()->L_SigmaCompare->Caption(), ResultUnknown);
    }
    // Cross-tab line k of a box protocol: decade, stage, Rx, error,
    // correction (as printed, without the blanks of the number formats).
    static std::vector<String> BoxLine(const report::TPreparedReport& r, int k) {
        std::vector<String> out;
        for (int c = 0; c < 5; ++c)
            out.push_back(Text(r, QStringLiteral("Cross.%1.%2").arg(k).arg(c).toLatin1().constData()).trimmed());
        return out;
    }

    // The nums of the readings a protocol lists.
    static std::vector<int> ListedReadings(const report::TPreparedReport& r) {
        std::vector<int> nums;
        for (const report::TPage& p : r.Pages)
            for (const report::TPlacedText& t : p.Texts)
                if (t.Name == QStringLiteral("DataNum")) nums.push_back(t.Text().toInt());
        return nums;
    }

    // The columns of the last stored protocol, "|"-joined.
    static String LastStored(const char* Columns) {
        return Sql(QStringLiteral("SELECT ") + QString::fromLatin1(Columns) +
                   QStringLiteral(" FROM archive ORDER BY id DESC LIMIT 1"));
    }

    // A command of the menu bar: its menu dropped down with a click on the
    // bar, then the item clicked where the menu shows it.
    void ChooseMenu(TMenuItem* Menu, TMenuItem* Item) {
        QMenuBar* bar = Main()->View()->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == Menu->ShownCaption()) top = a;
        ASSERT_NE(top, nullptr) << Menu->Caption().toStdString();
        const QPoint barAt = bar->mapToGlobal(bar->actionGeometry(top).center());
        ASSERT_TRUE(ClickScreen(TPoint(barAt.x(), barAt.y())));
        QMenu* menu = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 3000))
            << "the menu did not drop down";
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == Item->ShownCaption() || a->text().startsWith(Item->ShownCaption() + u'\t')) item = a;
        ASSERT_NE(item, nullptr) << Item->Caption().toStdString();
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center());
        ASSERT_TRUE(ClickScreen(TPoint(at.x(), at.y())));
        ProcessEvents();
    }
};

// A range chosen after the run puts its result aside: on the other range
// nothing of it is shown, corrected, stored or printed, and the stores and
// prints name the range that has no result. Its own range chosen again
// brings it back, with the Rоп that range keeps and the temperatures and
// coefficients as they stand then, to be stored and printed; so does a
// restart on the other range followed by the run's range.
TEST_F(RunResult, ARangeChosenAfterTheRunPutsItsResultAside) {
    StartOnHundredOhms({{QStringLiteral("Termostated"), QStringLiteral("1")}});
    ASSERT_TRUE(Main()->FE_TempRx->Visible());
    ASSERT_TRUE(Run(mrNo));
    ExpectTheRunsResult();
    // Rоп corrected on the run's range: Rx = 100,02 · 1,0001.
    TypeInto(Main()->FE_R20, QStringLiteral("100,02"));
    Leave();
    ASSERT_EQ(Main()->L_Rx->Caption(), QStringLiteral("100,030002Ом"));

    Choose(Main()->Combo_Res, 6);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->Label6->Caption(), QStringLiteral("кОм"));
    ExpectNoResult();
    // What is typed on that range works nothing out from its Rоп; the
    // temperature and α of Rx stand ready for the result's return.
    TypeInto(Main()->FE_R20, QStringLiteral("0,99"));
    Leave();
    TypeInto(Main()->FE_TempRx, QStringLiteral("50"));
    Leave();
    TypeInto(Main()->FE_AlphaRx, QStringLiteral("99"));
    Leave();
    ExpectNoResult();

    const String why = QStringLiteral("Для предела «100 Ом - 1кОм» нет результата компарирования.\n");
    int before = Boxes.Count();
    StoreByButton();
    ASSERT_EQ(Boxes.Count(), before + 1);
    EXPECT_EQ(Boxes.Last().Text, why + QStringLiteral("Протокол нельзя поместить в архив."));
    PrintByButton();
    ASSERT_EQ(Boxes.Count(), before + 2);
    EXPECT_EQ(Boxes.Last().Text, why + QStringLiteral("Протокол нельзя напечатать."));
    Boxes.Answers.clear();
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), "0");
    EXPECT_TRUE(Printed.empty());

    // Its own range again: Rоп 100,02 as the range kept it, t 50 °C and
    // α 99 of Rx: Rx = 100,02 · 1,0001 / (1 + 99 · 30 · 10⁻⁶).
    const String rx = QStringLiteral("99,733793Ом");
    Choose(Main()->Combo_Res, 5);
    if (HasFatalFailure()) return;
    EXPECT_DOUBLE_EQ(Main()->FE_R20->Value(), 100.02);
    EXPECT_EQ(Main()->L_Rx->Caption(), rx);
    EXPECT_EQ(Main()->L_Sigma->Caption(), QStringLiteral("0,01%"));
    EXPECT_NE(Main()->L_SigmaCompare->Caption(), ResultUnknown);
    StoreByButton();
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Поместить протокол в архив?"));
    EXPECT_EQ(LastStored("Combo_Res || '|' || Combo_Current || '|' || Rref || '|' || Rx_temp || '|' || Rx_alpha || "
                         "'|' || without_term || '|' || sigma"),
              QStringLiteral("5|0|100.02|50.0|99.0|1|0,01%"));
    EXPECT_NEAR(LastStored("Rx").toDouble(), 100.02 * 1.0001 / (1 + 99 * 30e-6), 1e-9);
    PrintByButton();
    ASSERT_EQ(Printed.size(), 1u);
    EXPECT_EQ(Text(Printed[0], "MemoR20"), QStringLiteral("Rоп=100,02000 Ом"));
    EXPECT_EQ(Text(Printed[0], "MemoResultRx"), QStringLiteral("Rx=") + rx);

    // Closed on the other range and started again: put aside still, and
    // back on its own range.
    Choose(Main()->Combo_Res, 6);
    if (HasFatalFailure()) return;
    Restart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->Combo_Res->ItemIndex(), 6);
    ExpectNoResult();
    before = Boxes.Count();
    StoreByButton();
    ASSERT_EQ(Boxes.Count(), before + 1);
    EXPECT_EQ(Boxes.Last().Text, why + QStringLiteral("Протокол нельзя поместить в архив."));
    Boxes.Answers.clear();
    Choose(Main()->Combo_Res, 5);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->L_Rx->Caption(), rx);
    StoreByButton();
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), "2");
    EXPECT_NEAR(LastStored("Rx").toDouble(), 100.02 * 1.0001 / (1 + 99 * 30e-6), 1e-9);
}

// Each temperature or coefficient typed corrects the result at once, before
// its edit is left. A text its edit refuses never enters it: the result
// stays as the last value taken left it, the store and the print refuse in
// the edit's own words, and the close keeps the value the edit had when it
// was entered, as leaving it would, the result with it.
TEST_F(RunResult, TemperaturesTypedCorrectTheResultAtOnce) {
    StartOnHundredOhms({{QStringLiteral("Termostated"), QStringLiteral("1")}});
    ASSERT_TRUE(Main()->FE_TempRx->Visible());
    ASSERT_TRUE(Run(mrNo));
    ExpectTheRunsResult();

    TypeInto(Main()->FE_TempRx, QStringLiteral("50"));
    TypeInto(Main()->FE_AlphaRx, QStringLiteral("99"));
    ASSERT_TRUE(Main()->FE_AlphaRx->Focused());
    // Rx = 100 · 1,0001 / (1 + 99 · 30 · 10⁻⁶)
    EXPECT_EQ(Main()->L_Rx->Caption(), QStringLiteral("99,71385Ом"));
    Leave();

    // "-100" lies below α's limit; on the way "-10" was taken:
    // Rx = 100 · 1,0001 / (1 − 10 · 30 · 10⁻⁶).
    TypeInto(Main()->FE_AlphaRx, QStringLiteral("-100"));
    ASSERT_EQ(Main()->FE_AlphaRx->Text(), QStringLiteral("-100"));
    EXPECT_EQ(Main()->L_Rx->Caption(), QStringLiteral("100,040012Ом"));
    const String refusal = QStringLiteral("Введите число от -99 до 99.");
    const int before = Boxes.Count();
    StoreByButton();
    ASSERT_EQ(Boxes.Count(), before + 1);
    EXPECT_EQ(Boxes.Last().Text, refusal);
    PrintByButton();
    ASSERT_EQ(Boxes.Count(), before + 2);
    EXPECT_EQ(Boxes.Last().Text, refusal);
    Boxes.Answers.clear();
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), "0");
    EXPECT_TRUE(Printed.empty());
    EXPECT_TRUE(Main()->FE_AlphaRx->Focused());

    Quit();
    TMemIniFile ini(SettingsFileName());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Rx"), QStringLiteral("Alpha Rx"), String()), QStringLiteral("99"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Result"), QStringLiteral("Alpha Rx"), String()), QStringLiteral("99"));
    Start();
    if (HasFatalFailure()) return;
    EXPECT_DOUBLE_EQ(Main()->FE_AlphaRx->Value(), 99);
    EXPECT_EQ(Main()->L_Rx->Caption(), QStringLiteral("99,71385Ом"));
}

// The settings of the next run chosen after a run (current, N, the zero
// setting, "без термостата") leave the result, its protocol and its print as
// the run had them; Rоп typed and left on the run's range corrects it.
TEST_F(RunResult, SettingsOfTheNextRunLeaveTheResultItsOwn) {
    StartOnHundredOhms();
    ASSERT_TRUE(Run(mrNo));
    ExpectTheRunsResult();

    Choose(Main()->Combo_Current, 2);  // "5мА"
    if (HasFatalFailure()) return;
    TypeInto(Main()->IE_NumMeas, QStringLiteral("3"));
    Leave();
    Press(Main()->CB_SetZero);
    ASSERT_TRUE(Main()->IE_Interval->Visible());
    TypeInto(Main()->IE_Interval, QStringLiteral("4"));
    Leave();
    Press(Main()->CB_Termostated);
    ASSERT_TRUE(Main()->CB_Termostated->Checked());
    ExpectTheRunsResult();

    // Rоп corrected: Rx = 100,02 · 1,0001.
    TypeInto(Main()->FE_R20, QStringLiteral("100,02"));
    Leave();
    EXPECT_EQ(Main()->L_Rx->Caption(), QStringLiteral("100,030002Ом"));
    EXPECT_EQ(Main()->L_Sigma->Caption(), QStringLiteral("0,01%"));

    StoreByButton();
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Поместить протокол в архив?"));
    EXPECT_EQ(LastStored("Combo_Res || '|' || Combo_Current || '|' || Rx_power || '|' || num_meas || '|' || interval "
                         "|| '|' || single_zero || '|' || without_term || '|' || Rref || '|' || sigma"),
              QStringLiteral("5|0|10мВт|5|10|1|0|100.02|0,01%"));
    EXPECT_NEAR(LastStored("Rx").toDouble(), 100.02 * 1.0001, 1e-9);
    EXPECT_EQ(LastStored("sigmacompare"), Main()->L_SigmaCompare->Caption());

    PrintByButton();
    ASSERT_EQ(Printed.size(), 1u);
    const report::TPreparedReport& p = Printed[0];
    EXPECT_EQ(Text(p, "MemoCurrent"), QStringLiteral("Ток компарирования Iк=10мА"));
    EXPECT_EQ(Text(p, "MemoPower"), QStringLiteral("Рном=10мВт"));
    EXPECT_EQ(Text(p, "MemoNumMeas"), QStringLiteral("Число измерений N=5"));
    EXPECT_EQ(Text(p, "MemoErrorN"), QStringLiteral("Погрешность компарирования при N измерениях 0,0000492%"));
    EXPECT_EQ(Text(p, "MemoR20"), QStringLiteral("Rоп=100,02000 Ом"));
    EXPECT_EQ(Text(p, "MemoResultRx"), QStringLiteral("Rx=100,030002Ом"));
    // The run took no temperature correction: no temperatures printed.
    EXPECT_EQ(Text(p, "MemoTempRx"), QStringLiteral("<none>"));
}

// The next start shows the last result with the run's own
// parameters, whatever the window was set to for the next run at the close;
// a result ended by a range change stays ended.
TEST_F(RunResult, TheStartShowsTheLastResultAsTheRunHadIt) {
    StartOnHundredOhms();
    ASSERT_TRUE(Run(mrNo));
    ExpectTheRunsResult();
    Choose(Main()->Combo_Current, 2);  // "5мА"
    if (HasFatalFailure()) return;
    TypeInto(Main()->IE_NumMeas, QStringLiteral("3"));
    Leave();

    Restart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->Combo_Current->Text(), QStringLiteral("5мА"));
    EXPECT_EQ(Main()->IE_NumMeas->Value(), 3);
    ExpectTheRunsResult();
    EXPECT_EQ(Sql("SELECT group_concat(miss, '') FROM data"), "1100000");
    StoreByButton();
    EXPECT_EQ(LastStored("Combo_Res || '|' || Combo_Current || '|' || Rx_power || '|' || num_meas || '|' || Rref "
                         "|| '|' || Rx || '|' || sigma || '|' || sigmacompare"),
              QStringLiteral("5|0|10мВт|5|100.0|100.01|0,01%|0,000042%"));
    PrintByButton();
    ASSERT_EQ(Printed.size(), 1u);
    EXPECT_EQ(Text(Printed[0], "MemoCurrent"), QStringLiteral("Ток компарирования Iк=10мА"));
    EXPECT_EQ(Text(Printed[0], "MemoResultRx"), QStringLiteral("Rx=100,01Ом"));

    // Closed on another range: nothing of the 100 Ом run is worked out
    // again with that range's Rоп.
    Choose(Main()->Combo_Res, 6);
    if (HasFatalFailure()) return;
    Restart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->Combo_Res->ItemIndex(), 6);
    ExpectNoResult();
    const int before = Boxes.Count();
    StoreByButton();
    ASSERT_EQ(Boxes.Count(), before + 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Для предела «100 Ом - 1кОм» нет результата компарирования.\n"
                                                "Протокол нельзя поместить в архив."));
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), "1");
}

// An Rоп its range refuses stays out of the result, the protocol and
// the settings file: the store and the print refuse in the edit's own words,
// the close keeps the last Rоп the edit took, and after the next start the
// temperatures and coefficients typed correct the result. A temperature
// typed outside its limits and not left is refused the same way.
TEST_F(RunResult, ARefusedValueEntersNoResultProtocolOrSettings) {
    StartOnHundredOhms({{QStringLiteral("Termostated"), QStringLiteral("1")}});
    ASSERT_TRUE(Main()->FE_TempRx->Visible());
    ASSERT_TRUE(Run(mrNo));
    ExpectTheRunsResult();

    const String refusal = QStringLiteral("Rоп действительное должно находиться\nв пределах от 9Ом до 101Ом");
    TypeInto(Main()->FE_R20, QStringLiteral("0"));
    Leave();
    ASSERT_EQ(Boxes.Last().Text, refusal);
    ASSERT_TRUE(Main()->FE_R20->Focused());
    ASSERT_EQ(Main()->FE_R20->Text(), QStringLiteral("0,00000"));
    ExpectTheRunsResult();
    int before = Boxes.Count();
    StoreByButton();
    ASSERT_EQ(Boxes.Count(), before + 1);  // no question: the refusal
    EXPECT_EQ(Boxes.Last().Text, refusal);
    EXPECT_TRUE(Main()->FE_R20->Focused());
    PrintByButton();
    ASSERT_EQ(Boxes.Count(), before + 2);
    EXPECT_EQ(Boxes.Last().Text, refusal);
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), "0");
    EXPECT_TRUE(Printed.empty());

    Quit();
    EXPECT_EQ(TMemIniFile(SettingsFileName()).ReadString(QStringLiteral("Data"), QStringLiteral("R20 Value"), String()),
              QStringLiteral("100"));
    Start();
    if (HasFatalFailure()) return;
    EXPECT_DOUBLE_EQ(Main()->FE_R20->Value(), 100);
    ExpectTheRunsResult();
    TypeInto(Main()->FE_TempRx, QStringLiteral("50"));
    Leave();
    TypeInto(Main()->FE_AlphaRx, QStringLiteral("99"));
    Leave();
    // Rx = 100 · 1,0001 / (1 + 99 · 30 · 10⁻⁶)
    const double rx = 100 * 1.0001 / (1 + 99 * 30e-6);
    EXPECT_NEAR(Main()->ResultRx, rx, 1e-9);
    EXPECT_EQ(Main()->L_Rx->Caption(), QStringLiteral("99,71385Ом"));

    // A temperature typed below its limit, the edit not left.
    TypeInto(Main()->FE_TempRref, QStringLiteral("-60"));
    before = Boxes.Count();
    StoreByButton();
    ASSERT_EQ(Boxes.Count(), before + 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Введите число от -50 до 50."));
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), "0");
    TypeInto(Main()->FE_TempRref, QStringLiteral("20"));
    StoreByButton();
    EXPECT_EQ(LastStored("Rref || '|' || Rx_temp || '|' || Rx_alpha || '|' || Rref_temp || '|' || without_term"),
              QStringLiteral("100.0|50.0|99.0|20.0|1"));
    EXPECT_NEAR(LastStored("Rx").toDouble(), rx, 1e-9);
}

// The start puts every saved setting back as it was saved; no
// change handler moves the current list of a half-restored window.
TEST_F(RunResult, TheStartKeepsTheVoltageAsSaved) {
    StartOnHundredOhms();
    Choose(Main()->Combo_Res, 7);
    if (HasFatalFailure()) return;
    Choose(Main()->Combo_Current, 0);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Main()->Combo_Current->Text(), QStringLiteral("20 В"));
    ASSERT_EQ(Main()->Combo_Power->Text(), QStringLiteral("10мВт"));
    Restart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->Combo_Res->ItemIndex(), 7);
    EXPECT_DOUBLE_EQ(Main()->FE_R20->Value(), 10);
    EXPECT_EQ(Main()->Combo_Current->Text(), QStringLiteral("20 В"));
    EXPECT_EQ(Main()->Combo_Power->Text(), QStringLiteral("10мВт"));
    EXPECT_EQ(Main()->Label2->Caption(), QStringLiteral("Напряжение"));
}

// A protocol taken from the archive, and the last result at the next
// start, show exactly the rejections, Z and Rx they were stored with. These
// seven readings of N = 5 lost the 4th and the 6th; a second rejection over
// the stored flags would lose the 1st and the 6th and move Z.
TEST_F(RunResult, TheStoredRejectionsComeBackWithTheProtocol) {
    StartOnHundredOhms();
    const std::vector<double> u20 = {-0.0086, -0.01102, -0.00876, -0.0113, -0.01013, -0.00635, -0.0113};
    const std::vector<bool> miss = {false, false, false, true, false, true, false};
    double all = 0, kept = 0;
    for (std::size_t i = 0; i < u20.size(); ++i) {
        all += u20[i] / 7;
        if (!miss[i]) kept += u20[i] / 5;
    }
    ASSERT_NEAR(kept, -0.009962, 1e-12);
    {
        TSqlProbe p(DataBaseFileName());
        p.Exec(QStringLiteral("INSERT INTO archive (id, Rref_type, Rref_num, Rref, Rref_temp, Rref_alpha, Rref_beta, "
                              "num_meas, interval, without_term, single_zero, sigma, Rx_type, Rx_num, Rx, Rx_temp, "
                              "Rx_alpha, Rx_beta, Combo_Res, Combo_Current, sigmacompare, Rx_power) VALUES (1, 'Р331', "
                              "'12', 100, 20, 0, 0, 5, 10, 0, 1, '-0,009962%', 'МС3006', '77', %1, 20, 0, 0, 5, 0, "
                              "'0,000042%', '10мВт')")
                   .arg(100 * (1 + kept / 100), 0, 'g', 17));
        for (std::size_t i = 0; i < u20.size(); ++i) {
            const double z = miss[i] ? all : kept;
            p.Exec(QStringLiteral("INSERT INTO data_archive (id_archive, U20, Uizm, miss, num) VALUES (1, %1, %2, %3, %4)")
                       .arg(u20[i], 0, 'g', 17)
                       .arg((u20[i] - z) / (z / 100 + 1), 0, 'g', 17)
                       .arg(miss[i] ? 1 : 0)
                       .arg(i + 1));
        }
    }
    auto expectTheStoredResult = [&] {
        EXPECT_EQ(Sql("SELECT group_concat(miss, '') FROM (SELECT miss FROM data ORDER BY num)"), "0001010");
        EXPECT_EQ(Main()->L_Sigma->Caption(), QStringLiteral("-0,009962%"));
        EXPECT_EQ(Main()->L_Rx->Caption(), QStringLiteral("99,990038Ом"));
        EXPECT_EQ(Main()->L_SigmaCompare->Caption(), QStringLiteral("0,000042%"));
    };

    // Taken back through the archive window: its row clicked, then
    // "Извлечь из архива", "Да".
    Press(Main()->TB_Archive);
    ASSERT_TRUE(FormArchive->Visible());
    TDBGridLx* grid = FormArchive->DBGridLx;
    const TRect cell = grid->CellRect(grid->DataToGridColumn(0), grid->TopDataOffset());
    ASSERT_TRUE(ClickScreen(grid->ClientToScreen(TPoint(cell.Left + 5, cell.Top + cell.Height() / 2))));
    ProcessEvents();
    ASSERT_EQ(grid->DataRowCount(), 1);
    Boxes.Answers.push_back(mrYes);
    const int before = Boxes.Count();
    Press(FormArchive->TB_FromArchive);
    ASSERT_EQ(Boxes.Count(), before + 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Извлечь протокол из архива?\nДанные текущего протокола будут потеряны."));
    ASSERT_FALSE(FormArchive->Visible());
    expectTheStoredResult();
    PrintByButton();
    ASSERT_EQ(Printed.size(), 1u);
    EXPECT_EQ(ListedReadings(Printed[0]), (std::vector<int>{1, 2, 3, 5, 7}));
    EXPECT_EQ(Text(Printed[0], "MemoSigmaX"), QStringLiteral("Z=-0,009962%"));

    // The next start shows the same result from the same readings.
    Restart();
    if (HasFatalFailure()) return;
    expectTheStoredResult();
    PrintByButton();
    ASSERT_EQ(Printed.size(), 2u);
    EXPECT_EQ(ListedReadings(Printed[1]), (std::vector<int>{1, 2, 3, 5, 7}));
}

// A box's stage stored from the tool button is the stage measured:
// the button offers the box's dialog with the decade and stage of the
// result, not a choice left from an earlier measurement, and the box's
// protocol prints it so.
TEST_F(RunResult, ABoxStageStoredFromTheButtonIsTheStageMeasured) {
    StartOnHundredOhms();
    TFormPutInArchiveMagazine* box = FormPutInArchiveMagazine;
    int decade = -1, stage = -1;
    TCustomForm::ModalFormHook = [&](TCustomForm* f) {
        if (f != box) return;
        ++BoxShown;
        decade = box->CB_Decades->ItemIndex();
        stage = box->CB_Stage->ItemIndex();
        Press(box->B_Yes);
    };
    // Stage 10 of the decade "100 Ом", stored at the end of its run.
    Bench.SetRx(100.0);
    Press(Main()->CB_magazine);
    ASSERT_TRUE(Main()->CB_magazine->Checked());
    ASSERT_TRUE(Run());
    ASSERT_EQ(BoxShown, 1);
    EXPECT_EQ(decade, 5);
    EXPECT_EQ(stage, 10);

    // Then 999,92 Ом on "100 Ом - 1кОм", measured without "магазины" and
    // not stored at the end; "магазины", then the store button.
    Press(Main()->CB_magazine);
    Bench.SetRref(1000);
    Bench.SetRx(999.92);
    Choose(Main()->Combo_Res, 6);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Run(mrNo));
    ASSERT_EQ(Main()->L_Rx->Caption(), QStringLiteral("0,99992кОм"));
    Press(Main()->CB_magazine);
    StoreByButton();
    Boxes.Answers.clear();
    ASSERT_EQ(BoxShown, 2);
    EXPECT_EQ(decade, 6);
    EXPECT_EQ(stage, 10);
    EXPECT_EQ(Sql("SELECT decade || '|' || stage || '|' || Combo_Res FROM archive ORDER BY id DESC LIMIT 1"),
              QStringLiteral("1кОм|10|6"));
    EXPECT_NEAR(Sql("SELECT error FROM archive ORDER BY id DESC LIMIT 1").toDouble(), -0.008, 1e-9);
    EXPECT_NEAR(Sql("SELECT correction FROM archive ORDER BY id DESC LIMIT 1").toDouble(), 0.08, 1e-9);

    // The box's protocol: no Ro measured, printed all the same.
    Boxes.Answers.push_back(mrYes);
    PrintByButton();
    ASSERT_EQ(Printed.size(), 1u);
    EXPECT_EQ(BoxLine(Printed[0], 0), (std::vector<String>{"100 Ом", "10", "100", "0", "0"}));
    EXPECT_EQ(BoxLine(Printed[0], 1), (std::vector<String>{"1кОм", "10", "999,92", "-0,008", "0,08"}));
}

}  // namespace

namespace {

// The store button while readings are coming in asks nothing whose answer
// could not be followed: it says at once that nothing can be stored now.
TEST_F(RunResult, TheStoreButtonDuringARunAsksNothing) {
    StartOnHundredOhms();
    ASSERT_TRUE(Run(mrNo));
    ExpectTheRunsResult();
    TypeInto(Main()->IE_NumMeas, QStringLiteral("500"));
    Leave();
    Press(Main()->TB_Compare);
    ASSERT_TRUE(TestHooks::WaitFor([] { return FormMain->Phase == 3 && FormMain->ComparisonState.NextNum > 3; }, 30000));
    const int before = Boxes.Count();
    Boxes.Answers.push_back(mrYes);
    Press(Main()->TB_PutInArchive);
    ASSERT_EQ(Boxes.Count(), before + 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Протокол нельзя поместить в архив, пока идёт измерение."));
    Boxes.Answers.clear();
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), QStringLiteral("0"));
    Press(Main()->TB_Stop);
    ASSERT_TRUE(TestHooks::WaitFor([] { return FormMain->Phase == 0; }, 30000));
}

}  // namespace

namespace {

// With "Запомнить декаду" the decade stays the one the operator chose and
// the stage offered is the one the result lies at in it, from the tool
// button as at the end of the run: never a stage left in the list by an
// earlier choice.
TEST_F(RunResult, ARememberedDecadeGetsTheStageMeasuredInIt) {
    StartOnHundredOhms();
    TFormPutInArchiveMagazine* box = FormPutInArchiveMagazine;
    Bench.SetRref(1000);
    Bench.SetRx(999.92);
    Choose(Main()->Combo_Res, 6);
    if (HasFatalFailure()) return;
    Press(Main()->CB_magazine);
    ASSERT_TRUE(Main()->CB_magazine->Checked());
    // At the end: "Запомнить декаду", then the decade "10кОм"; not stored.
    std::vector<std::pair<int, int>> offered;
    std::function<void()> act;
    TCustomForm::ModalFormHook = [&](TCustomForm* f) {
        if (f != box) return;
        ++BoxShown;
        offered.emplace_back(box->CB_Decades->ItemIndex(), box->CB_Stage->ItemIndex());
        act();
    };
    act = [&] {
        Press(box->RB_rememberdecade);
        ASSERT_TRUE(box->RB_rememberdecade->Checked());
        Choose(box->CB_Decades, 7);
        Press(box->B_No);
    };
    ASSERT_TRUE(Run());
    ASSERT_EQ(BoxShown, 1);
    EXPECT_EQ(offered[0], std::make_pair(6, 10));
    EXPECT_EQ(box->CB_Stage->ItemIndex(), 10);
    // The decade written is the one the radio button found.
    EXPECT_EQ(TIniFile(SettingsFileName()).ReadInteger(QStringLiteral("FormPutInArchiveMagazine"), QStringLiteral("Decade"), -1), 6);

    // The store button: 999,92 Ом is stage 1 of "10кОм".
    act = [&] { Press(box->B_Yes); };
    StoreByButton();
    Boxes.Answers.clear();
    ASSERT_EQ(BoxShown, 2);
    EXPECT_EQ(offered[1], std::make_pair(7, 1));
    EXPECT_EQ(Sql("SELECT decade || '|' || stage || '|' || Combo_Res FROM archive ORDER BY id DESC LIMIT 1"),
              QStringLiteral("10кОм|1|6"));
    EXPECT_NEAR(Sql("SELECT error FROM archive ORDER BY id DESC LIMIT 1").toDouble(), -0.008, 1e-9);
    EXPECT_NEAR(Sql("SELECT correction FROM archive ORDER BY id DESC LIMIT 1").toDouble(), 0.08, 1e-9);

    // In "1МОм" the result lies below stage 0,5: stage 0, which Enter does
    // not store.
    act = [&] {
        Choose(box->CB_Decades, 9);
        Press(box->RB_rememberdecade);  // already chosen: nothing changes
        Press(box->B_No);
    };
    StoreByButton();
    EXPECT_EQ(TIniFile(SettingsFileName()).ReadInteger(QStringLiteral("FormPutInArchiveMagazine"), QStringLiteral("Decade"), -1), 6);
    act = [&] {
        EXPECT_EQ(box->CB_Stage->ItemIndex(), 0);
        EXPECT_FALSE(box->B_Yes->Default());
        PressKey(VK_RETURN);
    };
    StoreByButton();
    Boxes.Answers.clear();
    ASSERT_EQ(BoxShown, 4);
    EXPECT_EQ(offered[3], std::make_pair(9, 0));
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), QStringLiteral("1"));
}

// Fewer decimals of Rоп chosen in the settings after a run round what the
// edit shows, not the run's Rоп: the result, its protocol and what the next
// start shows stay worked out from the Rоп the run had, also after a range
// change and back, after two restarts and after more decimals are chosen
// again, and the protocol prints that Rоп whole; an Rоп typed then corrects
// it.
TEST_F(RunResult, FewerDecimalsOfRopLeaveTheRunsOwnRop) {
    WriteSettings({{QStringLiteral("Resistance"), QStringLiteral("6")},
                   {QStringLiteral("R20 Value"), QStringLiteral("1")},
                   {QStringLiteral("NumMeas"), QStringLiteral("5")}});
    Bench.SetRref(1000);
    Bench.SetRx(1000.1);
    Start();
    if (HasFatalFailure()) return;
    // "100 Ом - 1кОм" shows Rоп with 7 decimals.
    TypeInto(Main()->FE_R20, QStringLiteral("0,9999876"));
    Leave();
    ASSERT_TRUE(Run(mrNo));
    // Rx = 0,9999876 · 1,0001 кОм
    const double rx = 0.9999876 * 1.0001;
    const String shown = Main()->L_Rx->Caption();
    ASSERT_EQ(shown, QStringLiteral("1,0000876кОм"));

    // "Главная" → "Настройки...": the decimals of the range's Rоп chosen
    // (item 0 of the list is "5", item 2 "7").
    auto chooseDecimals = [&](int Item, const String& Decimals) {
        TFormSettings* settings = FormSettings;
        bool asked = false;
        TCustomForm::ModalFormHook = [&](TCustomForm* f) {
            if (f != settings) return;
            asked = true;
            // Moved aside, off the main window, as a person drags it to see
            // both.
            settings->SetBounds(700, 320, settings->Width(), settings->Height());
            ProcessEvents();
            TValueListEditor* v = settings->ValueListEditor1;
            // The range's row clicked, its list of decimals dropped down
            // with a click and the item chosen; Enter closes the window.
            const TRect key = v->CellRect(0, 7);
            EXPECT_TRUE(ClickScreen(v->ClientToScreen(TPoint(key.Left + 5, key.Top + key.Height() / 2))));
            ProcessEvents();
            EXPECT_EQ(v->Row(), 7);
            if (v->Row() == 7) Choose(v->Editor(), Item);
            EXPECT_EQ(v->Values(7), Decimals);
            PressKey(VK_RETURN);
            ProcessEvents();
            // Enter ends the window; never one left waiting when the keys
            // went elsewhere.
            EXPECT_NE(settings->ModalResult(), mrNone);
            if (settings->ModalResult() == mrNone) settings->SetModalResult(mrCancel);
        };
        ChooseMenu(Main()->NMain, Main()->N12);
        TCustomForm::ModalFormHook = nullptr;
        EXPECT_TRUE(asked);
        EXPECT_FALSE(settings->Visible());
    };
    chooseDecimals(0, QStringLiteral("5"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(Main()->FE_R20->Text(), QStringLiteral("0,99999"));
    EXPECT_EQ(Main()->L_Rx->Caption(), shown);
    StoreByButton();
    EXPECT_EQ(LastStored("Rref"), QStringLiteral("0.9999876"));
    EXPECT_NEAR(LastStored("Rx").toDouble(), rx * 1000, 1e-9);

    // A range change and back, two restarts.
    Choose(Main()->Combo_Res, 5);
    if (HasFatalFailure()) return;
    Choose(Main()->Combo_Res, 6);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->L_Rx->Caption(), shown);
    Restart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->L_Rx->Caption(), shown);
    Restart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->FE_R20->Text(), QStringLiteral("0,99999"));
    EXPECT_EQ(Main()->L_Rx->Caption(), shown);
    StoreByButton();
    EXPECT_EQ(Sql("SELECT count(*) FROM archive"), "2");
    EXPECT_EQ(LastStored("Rref"), QStringLiteral("0.9999876"));
    EXPECT_NEAR(LastStored("Rx").toDouble(), rx * 1000, 1e-9);
    // The protocol prints the run's Rоп whole beside its Rx.
    PrintByButton();
    ASSERT_EQ(Printed.size(), 1u);
    EXPECT_EQ(Text(Printed[0], "MemoR20"), QStringLiteral("Rоп=0,9999876 кОм"));
    EXPECT_EQ(Text(Printed[0], "MemoResultRx"), QStringLiteral("Rx=") + shown);

    // More decimals again show the edit's rounded Rоп with them; the
    // result keeps its own.
    chooseDecimals(2, QStringLiteral("7"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(Main()->FE_R20->Text(), QStringLiteral("0,9999900"));
    EXPECT_EQ(Main()->L_Rx->Caption(), shown);
    Restart();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Main()->L_Rx->Caption(), shown);
    PrintByButton();
    ASSERT_EQ(Printed.size(), 2u);
    EXPECT_EQ(Text(Printed[1], "MemoR20"), QStringLiteral("Rоп=0,9999876 кОм"));

    // Another Rоп typed is a correction: Rx = 0,99997 · 1,0001 кОм.
    TypeInto(Main()->FE_R20, QStringLiteral("0,99997"));
    Leave();
    EXPECT_EQ(Main()->L_Rx->Caption(), QStringLiteral("1,00007кОм"));
}

// A value pasted with more decimals than its edit shows counts as leaving
// the edit makes it, rounded to them: the result it corrects at once, the
// protocol stored before the edit is left and the edit once left agree.
TEST_F(RunResult, APastedValueCountsAsItsEditTakesIt) {
    StartOnHundredOhms({{QStringLiteral("Termostated"), QStringLiteral("1")}});
    ASSERT_TRUE(Main()->FE_TempRx->Visible());
    ASSERT_TRUE(Run(mrNo));
    ExpectTheRunsResult();
    TypeInto(Main()->FE_AlphaRx, QStringLiteral("10"));
    Leave();
    // 25,5551 °C into the edit of two decimals: 25,56 °C,
    // Rx = 100 · 1,0001 / (1 + 10 · 5,56 · 10⁻⁶).
    const String rx = QStringLiteral("100,00444Ом");
    TypeInto(Main()->FE_TempRx, String());
    QGuiApplication::clipboard()->setText(QStringLiteral("25,5551"));
    PressKey('V', TShiftState{ssCtrl});
    ProcessEvents();
    ASSERT_EQ(Main()->FE_TempRx->Text(), QStringLiteral("25,5551"));
    EXPECT_EQ(Main()->L_Rx->Caption(), rx);
    StoreByButton();
    EXPECT_EQ(LastStored("Rx_temp"), QStringLiteral("25.56"));
    EXPECT_NEAR(LastStored("Rx").toDouble(), 100 * 1.0001 / (1 + 10 * 5.56e-6), 1e-9);
    PrintByButton();
    ASSERT_EQ(Printed.size(), 1u);
    EXPECT_EQ(Text(Printed[0], "MemoTempRx"), QStringLiteral("t=25,56°C"));
    Leave();
    EXPECT_EQ(Main()->FE_TempRx->Text(), QStringLiteral("25,56"));
    EXPECT_EQ(Main()->L_Rx->Caption(), rx);
}

}  // namespace
