// A finished comparison stored in the archive: the protocol row and its
// readings, the resistance-box dialog's choices and Ro rows, refusals, and
// a failure part-way that must leave nothing behind.

#include "tests/mainwin/MainWinFixture.h"

#include "archive/DataBase.h"
#include "archive/UnitPutInArchiveMagazine.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "ranges/Ranges.h"

#include <cmath>

namespace {

using TRows = std::vector<QStringList>;

// One reading as it is put into the run's data table and later expected back from `data_archive`.
// The same list serves both purposes, so changing a value changes the input and the expectation
// together.
struct TReading {
    int Num;
    double U20, Uizm;
    bool Miss;
};
// Uizm is U20 less 0.01: 0.011 gives 0.001 and 0.0095 gives -0.0005, so a zero and a negative
// value are stored too. Both states of `Miss` occur. The reading numbered 3 has to stay, with
// others before it, because the half-way failure test makes the insertion of exactly that number
// fail.
const std::vector<TReading> Readings = {
    {1, 0.011, 0.001, true}, {2, 0.01, 0.0, false}, {3, 0.0105, 0.0005, false}, {4, 0.0095, -0.0005, true}};

class MainArchive : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the dialog would be created over a main window that may not be ready.
        if (HasFatalFailure()) return;
        Box = TCustomForm::Create<TFormPutInArchiveMagazine>(nullptr);
        FormPutInArchiveMagazine = Box;
    }
    void TearDown() override {
        // The hook is static and outlives the test, while the lambdas put into it refer to the
        // fixture and to locals of the test body. It is cleared before the dialog they use is
        // deleted.
        TCustomForm::ModalFormHook = nullptr;
        delete Box;
        MainWindowTest::TearDown();
    }

    // What a finished comparison leaves: the readings in `data`, the
    // result and the texts of the window.
    void Finished(int range, double rref, double rx, bool thermal) {
        // Sets the controls first and takes the result last, so the result is taken from a
        // completely filled window. `rx` is in the unit of the range, not always in ohms: 50.0012
        // on range 8 is expected in the archive as 50001.2. Each call appends the readings again,
        // so a test calls this once.
        Main->Combo_Res->SetItemIndex(range);
        // The list of currents may be empty for a range, and then there is no item to select.
        if (Main->Combo_Current->Items()->Count() > 0) Main->Combo_Current->SetItemIndex(0);
        Main->FE_R20->SetValue(rref);
        Main->IE_NumMeas->SetValue(2);
        Main->IE_Interval->SetValue(7);
        Main->Rref_Type->SetText(QStringLiteral("Р331"));
        Main->Rref_Number->SetText(QStringLiteral("1234"));
        Main->Rx_Type->SetText(QStringLiteral("МСР-60"));
        Main->Rx_Number->SetText(QStringLiteral("77"));
        Main->CB_Termostated->SetChecked(thermal);
        Main->FE_TempRx->SetValue(21.5);
        Main->FE_TempRref->SetValue(20.5);
        Main->FE_AlphaRref->SetValue(1.5);
        Main->FE_BetaRref->SetValue(-0.5);
        Main->FE_AlphaRx->SetValue(2.5);
        Main->FE_BetaRx->SetValue(-1.5);
        Main->L_Sigma->SetCaption(QStringLiteral("0,01%"));
        Main->L_SigmaCompare->SetCaption(QStringLiteral("0,000042%"));
        Main->ResultRx = rx;
        // "без термостата" as the run was started with.
        Main->ComparisonState.NoThermostat = thermal;
        Main->TakeRunResult();
        TSqliteQuery* q = Main->DataBase().ADOQuery();
        // Rows can only be appended to an open dataset; one that is already open is kept as it is.
        if (!q->Active()) q->Open();
        for (const TReading& r : Readings) {
            q->Append();
            q->FieldByName("num")->SetAsInteger(r.Num);
            q->FieldByName("U20")->SetAsFloat(r.U20);
            q->FieldByName("Uizm")->SetAsFloat(r.Uizm);
            q->FieldByName("miss")->SetAsBoolean(r.Miss);
            q->Post();
        }
        q->UpdateBatch();
    }

    // The file as a second connection reads it.
    TRows FileRows(const String& sql) const {
        // A separate SQLite connection sees only what has been committed. Rows that the main
        // window holds in memory or in an open transaction are therefore not counted as stored.
        TDataBase db(Main->DataBase().FileName());
        db.Open();
        TSqliteQuery q(nullptr);
        q.SetConnection(db.Connection());
        q.SetSQL(sql);
        q.Open();
        TRows rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            // Fields become text so that whole rows can be compared. A null turns into the word
            // NULL, which keeps it apart from 0 and from an empty string. Floats get 15
            // significant digits and a decimal point whatever the locale, so `Num` can parse them
            // back.
            for (int i = 0; i < q.FieldCount(); ++i) {
                const TField* f = q.Fields()->Fields(i);
                if (f->IsNull()) row << QStringLiteral("NULL");
                else if (f->DataType() == ftFloat) row << QString::number(f->AsFloat(), 'g', 15);
                else if (f->DataType() == ftBoolean) row << (f->AsBoolean() ? "1" : "0");
                else row << f->AsString();
            }
            rows.push_back(row);
        }
        q.Close();
        return rows;
    }
    int Count(const char* table) const {
        // A count query yields one row even for an empty table, so the first cell is there to
        // read. The table name is pasted into the SQL as it stands, so pass a plain literal.
        return FileRows(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table))[0][0].toInt();
    }
    static double Num(const QString& s) { return s.toDouble(); }

    // The dialog, when it shows, gets the choice and the button.
    void DriveBox(int decade, int stage, TButton* TFormPutInArchiveMagazine::*button) {
        // The arguments are captured by value because the hook runs after this method has
        // returned, when the dialog opens. Other modal forms are ignored. -2 means "leave the
        // dialog's own choice"; -1 could not serve for that, as it is the item index for no
        // selection.
        TCustomForm::ModalFormHook = [=, this](TCustomForm* f) {
            if (f != Box) return;
            ++BoxShown;
            if (decade != -2) Box->CB_Decades->SetItemIndex(decade);
            if (stage != -2) Box->CB_Stage->SetItemIndex(stage);
            (Box->*button)->Click();
        };
    }

    // Owned by the fixture. A test that deletes the dialog has to put a new one here, because
    // TearDown deletes whatever this points to.
    TFormPutInArchiveMagazine* Box = nullptr;
    int BoxShown = 0;
};

// Range, Rоп, ResultRx, thermostat, the answer: what the file holds then.
struct TOfferCase {
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores.
    const char* Name;
    int Range;
    double Rref, ResultRx;
    bool Thermal;
    TModalResult Answer;
    double StoredRx;  // ohms; unused when nothing is stored
};

class MainArchiveOffer : public MainArchive, public ::testing::WithParamInterface<TOfferCase> {};

TEST_P(MainArchiveOffer, StoredWithItsReadingsOrNotAtAll) {
    const TOfferCase& c = GetParam();
    Finished(c.Range, c.Rref, c.ResultRx, c.Thermal);
    Boxes.Answers = {c.Answer};
    Main->OfferArchive();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Компарирование закончено.\nДобавить протокол в архив?"));
    // Closing the question counts as a refusal, the same as No: neither table may have gained a
    // row.
    if (c.Answer != mrYes) {
        EXPECT_EQ(Count("archive"), 0);
        EXPECT_EQ(Count("data_archive"), 0);
        return;
    }
    const TRows a = FileRows(
        "SELECT id, Rref_type, Rref_num, Rref, Combo_Res, num_meas, interval, without_term, sigma, "
        "sigmacompare, Rx_type, Rx_num, Rx, Rx_temp, Rref_temp, Rref_alpha, Rref_beta, Rx_alpha, Rx_beta, "
        "decade, stage, error, correction FROM archive");
    ASSERT_EQ(a.size(), 1u);
    const QStringList& r = a[0];
    EXPECT_EQ(r[1], QStringLiteral("Р331"));
    EXPECT_EQ(r[2], QStringLiteral("1234"));
    EXPECT_DOUBLE_EQ(Num(r[3]), c.Rref);
    EXPECT_EQ(r[4].toInt(), c.Range);
    EXPECT_EQ(r[5], "2");
    EXPECT_EQ(r[6], "7");
    EXPECT_EQ(r[7].toInt() != 0, c.Thermal);
    EXPECT_EQ(r[8], QStringLiteral("0,01%"));
    EXPECT_EQ(r[9], QStringLiteral("0,000042%"));
    EXPECT_EQ(r[10], QStringLiteral("МСР-60"));
    EXPECT_EQ(r[11], QStringLiteral("77"));
    // The archive keeps ohms whatever the range. The result 50.0012 of range 8 is multiplied by
    // 1000, hence a small tolerance rather than exact equality.
    EXPECT_NEAR(Num(r[12]), c.StoredRx, 1e-9);
    EXPECT_DOUBLE_EQ(Num(r[13]), 21.5);
    EXPECT_DOUBLE_EQ(Num(r[14]), 20.5);
    // Without "без термостата" the coefficients are not part of the result.
    const std::vector<double> ab = c.Thermal ? std::vector<double>{1.5, -0.5, 2.5, -1.5} : std::vector<double>{0, 0, 0, 0};
    // Columns 15 to 18 are the alpha and beta of Rref, then those of Rx. `Finished` always fills
    // in non-zero coefficients, so the zeros expected without the flag show that the window's
    // values were deliberately left out.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(Num(r[15 + i]), ab[i]) << i;
    // Columns 19 to 22 are decade, stage, error and correction. They belong to a resistance box,
    // and an ordinary protocol leaves them null rather than zero.
    for (int i = 19; i < 23; ++i) EXPECT_EQ(r[i], "NULL") << i;

    const TRows d = FileRows("SELECT id_archive, num, U20, Uizm, miss FROM data_archive ORDER BY id");
    ASSERT_EQ(d.size(), Readings.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        // Each reading must carry the id of the archive row just stored; that is the link between
        // the two tables.
        EXPECT_EQ(d[i][0], r[0]);
        EXPECT_EQ(d[i][1].toInt(), Readings[i].Num);
        EXPECT_DOUBLE_EQ(Num(d[i][2]), Readings[i].U20);
        EXPECT_DOUBLE_EQ(Num(d[i][3]), Readings[i].Uizm);
        EXPECT_EQ(d[i][4].toInt() != 0, Readings[i].Miss);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainArchiveOffer,
    ::testing::Values(TOfferCase{"Ohms", 5, 100, 100.01, true, mrYes, 100.01},
                      TOfferCase{"KiloOhmsWithoutThermostat", 8, 50, 50.0012, false, mrYes, 50001.2},
                      TOfferCase{"Refused", 5, 100, 100.01, true, mrNo, 0},
                      TOfferCase{"ClosedUnanswered", 5, 100, 100.01, true, mrCancel, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainArchive, ToolButtonAsksFirst) {
    EXPECT_EQ(Main->TB_PutInArchive->Hint(), QStringLiteral("Добавить в архив"));
    Finished(5, 100, 100.01, true);
    // No comes first: the row found after Yes can then only come from the second click, and the
    // refusal is shown not to use up the finished run.
    for (TModalResult answer : {mrNo, mrYes}) {
        Boxes.Answers = {answer};
        Main->TB_PutInArchive->Click();
        ASSERT_EQ(Boxes.Count(), answer == mrNo ? 1 : 2);
        EXPECT_EQ(Boxes.Last().Caption, QStringLiteral("Подтвердите"));
        EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Поместить протокол в архив?"));
        EXPECT_EQ(Boxes.Last().DefaultButton, 1);
        EXPECT_EQ(Count("archive"), answer == mrNo ? 0 : 1);
    }
}

// Decade item, stage, stored Rx: the box columns.
struct TBoxCase {
    const char* Name;
    int Range;
    double ResultRx;
    int Decade, Stage;
    const char* DecadeText;
    double Error;  // NaN: none
    double Correction;
};

class MainArchiveBox : public MainArchive, public ::testing::WithParamInterface<TBoxCase> {};

// The nominal is the stage times a tenth of the chosen decade. The error is the deviation from it
// in percent, and the correction is the nominal less the result, in ohms, so a result that is too
// high gives a negative correction.
TEST_P(MainArchiveBox, StoresDecadeStageAndDeviation) {
    const TBoxCase& c = GetParam();
    // With this box checked the dialog takes the place of the yes/no question, which is why one
    // dialog and no message box are expected.
    Main->CB_magazine->SetChecked(true);
    Finished(c.Range, Dig[c.Range].nom, c.ResultRx, true);
    DriveBox(c.Decade, c.Stage, &TFormPutInArchiveMagazine::B_Yes);
    Main->OfferArchive();
    EXPECT_EQ(BoxShown, 1);
    EXPECT_EQ(Boxes.Count(), 0);
    const TRows a = FileRows("SELECT decade, stage, error, correction FROM archive");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][0], QString::fromUtf8(c.DecadeText));
    EXPECT_EQ(a[0][1].toInt(), c.Stage);
    // NaN compares unequal to everything, so the case without an error must be sorted out before
    // the numeric comparison.
    if (std::isnan(c.Error)) EXPECT_EQ(a[0][2], "NULL");
    else EXPECT_NEAR(Num(a[0][2]), c.Error, 1e-9);
    EXPECT_NEAR(Num(a[0][3]), c.Correction, 1e-9);
    EXPECT_EQ(Count("data_archive"), int(Readings.size()));
}

// First case: 0.5001 on range 6 is 500.1 ohms, and stage 5 of 1 kOhm is 500, so the error is 0.1 /
// 500 = 0.02 % and the correction -0.1. Second: stage 5 of 0.1 Ohm is 0.05, so 0.0502 gives 0.4 %
// and -0.0002; the decade picked in the dialog counts here, not the range. Third: the nominal is
// 0, which cannot be divided by, so the error is null while the correction is still -0.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainArchiveBox,
    ::testing::Values(TBoxCase{"KiloOhmStage5", 6, 0.5001, 6, 5, "1кОм", 0.02, -0.1},
                      TBoxCase{"CommaBecomesPoint", 3, 0.0502, 2, 5, "0.1 Ом", 0.4, -0.0002},
                      TBoxCase{"StageZeroHasNoRelativeError", 6, 0.0003, 6, 0, "1кОм", NAN, -0.3}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainArchive, AddAsRoStoresOneRoRowAndNoProtocol) {
    Main->CB_magazine->SetChecked(true);
    Finished(8, 50, 12.5, false);
    DriveBox(-2, -2, &TFormPutInArchiveMagazine::B_AddAsRo);
    Main->OfferArchive();
    EXPECT_EQ(BoxShown, 1);
    const TRows a = FileRows("SELECT decade, stage, error, correction, Rx, Combo_Res FROM archive");
    ASSERT_EQ(a.size(), 1u);
    // 12.5 on range 8 becomes 12500 ohms. Decade holds the mark "Ro", stage, error and correction
    // are zero rather than null, and the range stays null.
    EXPECT_EQ(a[0], (QStringList{"Ro", "0", "0", "0", "12500", "NULL"}));
    // The readings are stored with an Ro row as well.
    EXPECT_EQ(Count("data_archive"), int(Readings.size()));
}

TEST_F(MainArchive, NoOrYesWithoutStageStoresNothing) {
    Main->CB_magazine->SetChecked(true);
    Finished(4, 10, 12.3, true);
    // With the automatic choice 12,3 Ом lies outside the stages of "10 Ом".
    TCustomForm::ModalFormHook = [this](TCustomForm* f) {
        if (f != Box) return;
        ++BoxShown;
        EXPECT_EQ(Box->CB_Decades->ItemIndex(), 4);
        EXPECT_EQ(Box->CB_Stage->ItemIndex(), -1);
        Box->B_Yes->Click();  // refused: the dialog stays
        EXPECT_EQ(Box->ModalResult(), mrNone);
        Box->B_No->Click();
    };
    Main->OfferArchive();
    EXPECT_EQ(BoxShown, 1);
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Count("archive"), 0);
    EXPECT_EQ(Count("data_archive"), 0);
}

// Enter in the dialog stores a stage only when the automatic choice found
// one with a nominal: with stage 0 or none it stores nothing (a stage 0 row
// would later block the box's protocol with Ro).
TEST_F(MainArchive, EnterStoresOnlyAChosenStage) {
    // `Rx` is in the unit of its range: 0.0003 on range 6 is 0.3 ohms, nearest to stage 0. The two
    // cases that store nothing come first, so the running count goes 0, 0, 1.
    struct {
        int Range;
        double Rx;
        int Stage;
        bool Stored;
    } cases[] = {{6, 0.0003, 0, false}, {4, 12.3, -1, false}, {6, 0.5001, 5, true}};
    Main->CB_magazine->SetChecked(true);
    Finished(6, 1, 0.0003, true);
    int stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stage);
        // The result of a run on that range.
        Main->Combo_Res->SetItemIndex(c.Range);
        // The result is replaced directly instead of calling `Finished` again, which would append
        // the four readings a second time.
        Main->RunResult.Range = c.Range;
        Main->RunResult.Rx = c.Rx;
        TCustomForm::ModalFormHook = [&](TCustomForm* f) {
            if (f != Box) return;
            EXPECT_EQ(Box->CB_Stage->ItemIndex(), c.Stage);
            // Enter presses the default button, so the outcome is decided by which button the
            // dialog made the default once the stage was chosen.
            EXPECT_EQ(Box->B_Yes->Default(), c.Stored);
            EXPECT_EQ(Box->B_No->Default(), !c.Stored);
            TestHooks::PressKey(VK_RETURN);
        };
        Main->OfferArchive();
        EXPECT_EQ(Box->ModalResult(), c.Stored ? mrYes : mrNo);
        if (c.Stored) ++stored;
        EXPECT_EQ(Count("archive"), stored);
    }
    EXPECT_EQ(Boxes.Count(), 0);
}

// Range, result in ohms: the automatic decade and stage.
TEST_F(MainArchive, AutomaticChoiceOfDecadeAndStage) {
    // The stage is the nearest tenth of the decade, from 0 to 10: 6.96 on the 10 Ohm decade gives
    // 7, and 100 on the 100 Ohm decade gives the last one, 10. A result of 12.3 is past the end
    // and gives -1, no selection. 0.04 on the 1 kOhm decade is 40 ohms, under half a step of 100,
    // so it gives 0.
    struct {
        int Range;
        double Rx;
        int Decade, Stage;
    } cases[] = {{9, 500, 9, 5}, {4, 6.96, 4, 7}, {4, 12.3, 4, -1}, {5, 100, 5, 10}, {6, 0.04, 6, 0}};
    for (const auto& c : cases) {
        Main->Combo_Res->SetItemIndex(c.Range);
        Main->ResultRx = c.Rx;
        // A stage that no case expects, so a choice left over from before cannot pass for the
        // automatic one.
        Box->CB_Stage->SetItemIndex(3);
        Box->AutoChoose();
        EXPECT_EQ(Box->CB_Decades->ItemIndex(), c.Decade) << c.Range << " " << c.Rx;
        EXPECT_EQ(Box->CB_Stage->ItemIndex(), c.Stage) << c.Range << " " << c.Rx;
    }
}

TEST_F(MainArchive, RememberedDecadeIsWrittenAndKeptAtTheNextStart) {
    Box->CB_Decades->SetItemIndex(5);
    Box->RB_rememberdecade->SetChecked(true);
    EXPECT_FALSE(Box->RB_autodetect->Checked());
    TIniFile ini(SettingsFileName());
    EXPECT_EQ(ini.ReadInteger("FormPutInArchiveMagazine", "Decade", -1), 5);
    ini.WriteBool("FormPutInArchiveMagazine", "AutoDetect/RememberDecade", true);

    // For this range and result the automatic choice would be decade 9 and stage 5, so finding
    // decade 5 below shows that the remembered one was used.
    Main->Combo_Res->SetItemIndex(9);
    Main->ResultRx = 500;
    // The settings are read when the dialog is created, so a new one stands for the next start of
    // the program.
    delete Box;
    Box = TCustomForm::Create<TFormPutInArchiveMagazine>(nullptr);
    EXPECT_TRUE(Box->RB_rememberdecade->Checked());
    EXPECT_EQ(Box->CB_Decades->ItemIndex(), 5);
    EXPECT_EQ(Box->CB_Stage->ItemIndex(), 10);

    // Out of the list: the first decade.
    ini.WriteInteger("FormPutInArchiveMagazine", "Decade", 40);
    delete Box;
    Box = TCustomForm::Create<TFormPutInArchiveMagazine>(nullptr);
    EXPECT_EQ(Box->CB_Decades->ItemIndex(), 0);
    const String pictures = SnapshotFolder();
    if (!pictures.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(Box, pictures, "FormPutInArchiveMagazine").isEmpty());
    }
}

TEST_F(MainArchive, FailureHalfWayLeavesNothing) {
    Finished(5, 100, 100.01, true);
    {
        TDataBase db(Main->DataBase().FileName());
        db.Open();
        // The trigger is stored in the file, so it also acts on the main window's connection. It
        // fires at the third reading, after the archive row and two readings have gone in. ABORT
        // undoes only the failing statement and leaves the transaction open, so the earlier rows
        // disappear only if `PutInArchive` rolls them back itself.
        db.ExecSQL("CREATE TRIGGER refuse BEFORE INSERT ON data_archive WHEN NEW.num = 3 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    EXPECT_ANY_THROW(Main->PutInArchive());
    EXPECT_EQ(Count("archive"), 0);
    EXPECT_EQ(Count("data_archive"), 0);
    // The datasets in memory must be clean as well as the file: a row left in them, or one still
    // being edited, could go in with the next attempt.
    TSqliteQuery* archive = Main->DataBase().DataSet_Archive();
    EXPECT_EQ(archive->State(), dsBrowse);
    EXPECT_TRUE(archive->IsEmpty());
    EXPECT_TRUE(Main->DataBase().DataSet_DataArchive()->IsEmpty());

    // Once the cause is gone the same protocol goes in whole, once.
    {
        TDataBase db(Main->DataBase().FileName());
        db.Open();
        db.ExecSQL("DROP TRIGGER refuse");
    }
    // `Finished` is not called again: the failed attempt must have left the readings of the run in
    // place.
    Main->PutInArchive();
    EXPECT_EQ(Count("archive"), 1);
    EXPECT_EQ(Count("data_archive"), int(Readings.size()));
}

// A measure's type and number take no more characters than their archive
// columns hold; the protocol then goes in with what was typed.
TEST_F(MainArchive, TypeAndNumberStopAtTheirColumnsLength) {
    Finished(5, 100, 100.01, true);
    Main->Show();
    TestHooks::ProcessEvents();
    for (TEdit* e : {Main->Rref_Type, Main->Rref_Number, Main->Rx_Type, Main->Rx_Number}) {
        SCOPED_TRACE(e->Name().toStdString());
        // `Finished` has already filled the field, so it is emptied first; the click then gives it
        // the focus for the typing. Of the 13 characters typed, 12 remain.
        e->SetText(String());
        TestHooks::Click(e, TPoint(5, 5));
        TestHooks::TypeText(QStringLiteral("МСР60-1234567"));
        EXPECT_EQ(e->Text(), QStringLiteral("МСР60-123456"));
    }
    Boxes.Answers = {mrYes};
    TestHooks::Click(Main->TB_PutInArchive, TPoint(8, 8));
    ASSERT_EQ(Boxes.Count(), 1);
    const TRows a = FileRows("SELECT Rref_type, Rref_num, Rx_type, Rx_num FROM archive");
    ASSERT_EQ(a.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[0][i], QStringLiteral("МСР60-123456"));
}

// A text longer than its column (one kept in an older settings file) is
// refused in the program's language, and nothing of the protocol is stored.
TEST_F(MainArchive, ATooLongTextIsRefusedInRussian) {
    Finished(5, 100, 100.01, true);
    Main->Show();
    // Setting the text from code gets round the limit on typing, so all 13 characters reach the
    // archive's own length check.
    Main->Rx_Type->SetText(QStringLiteral("МСР60-1234567"));
    Boxes.Answers = {mrYes};
    TestHooks::Click(Main->TB_PutInArchive, TPoint(8, 8));
    // The first box is the question, the second the refusal that names the column and both
    // lengths.
    ASSERT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Протокол не помещён в архив.\nТекст поля «Rx_type» слишком длинный: "
                                                "символов 13, допускается не более 12."));
    EXPECT_EQ(Count("archive"), 0);
    EXPECT_EQ(Count("data_archive"), 0);
}

TEST_F(MainArchive, RefusedWhileAComparisonRuns) {
    Finished(5, 100, 100.01, true);
    // A non-zero phase stands for a comparison in progress. `PutInArchive` must throw even though
    // a complete result is ready, and the phase is set back before the window is torn down.
    Main->Phase = 3;
    EXPECT_ANY_THROW(Main->PutInArchive());
    Main->Phase = 0;
    EXPECT_EQ(Count("archive"), 0);
}

}  // namespace
