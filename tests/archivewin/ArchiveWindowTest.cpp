// The archive window and the reference list as the program makes them: the
// stored protocols listed with their texts, the start on the kept record,
// deleting a protocol with its readings (all or nothing), extracting a
// protocol into the main window (and refusing one that cannot be taken
// over whole), and the reference list's four buttons.
#include "tests/archivewin/ProgramFixture.h"

#include "app/Ranges.h"
#include "app/edits/FlEdit.h"
#include "app/edits/NumEdit.h"
#include "archive/UnitArchive.h"
#include "archive/UnitCSMData.h"
#include "archive/UnitListRref.h"
#include "grid/DBGridLx.h"
#include "gridext/DBGridLxFindDlgs.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "controls/DBCtrlsLx.h"
#include "platform/ui/StdCtrls.h"
#include "tests/archive/SqlProbe.h"
#include "tests/archivewin/RedText.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

using namespace TestHooks;

namespace {

class ArchiveWindowTest : public ProgramTest {
protected:
    TFormArchive* Archive = nullptr;
    TFormListRref* List = nullptr;

    void TearDown() override {
        // The main window goes first, as at the program's end.
        ProgramTest::TearDown();
        delete List;
        delete Archive;
        List = nullptr;
        Archive = nullptr;
    }

    // The program's windows up to the archive window and the list.
    void StartAll() {
        Start();
        Archive = TCustomForm::Create<TFormArchive>(nullptr);
        FormArchive = Archive;
        List = TCustomForm::Create<TFormListRref>(nullptr);
        FormListRref = List;
    }

    TDataBase& Db() { return Main->DataBase(); }

    // A protocol of the given range with Count readings, the first two of
    // them far off; returns its id.
    long long Store(int Range, double Rref, double Rx, int NumMeas, int Count, const char* Numb = "17") {
        Db().ExecSQL(QStringLiteral("insert into archive (date1, numb, description, name, Rref_type, Rref_num, Rref, "
                                    "Rref_temp, Rref_alpha, Rref_beta, num_meas, interval, without_term, "
                                    "single_zero, sigma, Rx_type, Rx_num, Rx, Rx_temp, Rx_alpha, Rx_beta, "
                                    "Combo_Res, Combo_Current) values "
                                    "('2024-03-05', ?, 'ООО Ромашка', 'Петров', 'Р331', '0042', ?, 21.5, 0.001, "
                                    "0.0002, ?, 7, 1, 0, '0,0012%', 'МС3006', '1234', ?, 22.5, 0.003, 0.0004, ?, 0)"),
                     {Variant(QString::fromLatin1(Numb)), Variant(Rref), Variant(NumMeas), Variant(Rx),
                      Variant(Range)});
        TSqlProbe probe(DataBaseFileName());
        const long long id = probe.Value(QStringLiteral("select max(id) from archive")).toLongLong();
        for (int i = 0; i < Count; ++i)
            Db().ExecSQL(QStringLiteral("insert into data_archive (id_archive, U20, Uizm, miss, num) values (?, ?, 0, 0, ?)"),
                         {Variant(id), Variant(i < 2 ? 0.5 + i : 0.001 * (i % 3)), Variant(i + 1)});
        return id;
    }

    static String Count(const String& Sql) { return TSqlProbe(DataBaseFileName()).Value(Sql); }
    TSqliteQuery* Rows() const { return Archive->DataSet_Archive(); }
};

TEST_F(ArchiveWindowTest, ListsTheStoredProtocolsWithTheirTexts) {
    Start();
    Store(7, 10.0002, 10000.123456789, 4, 4);
    Store(3, 1.00003, 0.99998, 4, 4, "18");
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    ASSERT_NE(Rows(), nullptr);
    ASSERT_EQ(Rows()->RecordCount(), 2);
    EXPECT_EQ(Archive->DBGridLx->DataSet(), Rows());
    Rows()->First();
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("Rref_pref"))->AsString(), QStringLiteral("10,0002кОм"));
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("Rx"))->DisplayText(), QStringLiteral("10000,12346"));
    Rows()->Next();
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("Rref_pref"))->AsString(), QStringLiteral("1,00003Ом"));

    // Columns in their order with their titles.
    TDBGridColumnsLx* c = Archive->DBGridLx->Columns();
    ASSERT_EQ(c->Count(), 27);
    EXPECT_EQ(c->GetColumn(4)->Title()->Caption(), QStringLiteral("Rx, Ом"));
    EXPECT_EQ(c->GetColumn(7)->Title()->Caption(), QStringLiteral("A"));
    EXPECT_EQ(c->GetColumn(20)->FieldName(), QStringLiteral("Rref_pref"));
    EXPECT_FALSE(c->GetColumn(20)->Title()->TitleButton());
    EXPECT_EQ(c->GetColumn(21)->PickList()->Count(), 11);
    EXPECT_EQ(c->GetColumn(22)->PickList()->Count(), 12);

    // The main window's tool button shows it, not modally.
    Main->TB_Archive->Click();
    ProcessEvents();
    EXPECT_TRUE(Archive->Visible());
    EXPECT_EQ(Archive->Caption(), QStringLiteral("Архив"));
    Snapshot(Archive, "archive-window");
}

TEST_F(ArchiveWindowTest, StartsOnTheKeptRecordOrTheFirst) {
    Start();
    for (int i = 0; i < 3; ++i) Store(3, 1, 1, 4, 4);
    const struct {
        int Kept;
        int Expected;
    } cases[] = {{2, 2}, {3, 3}, {0, 1}, {-4, 1}, {9, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kept);
        delete Archive;
        Archive = nullptr;
        Db().DataSet_Archive()->Close();
        {
            TIniFile ini(ArchiveIniFileName());
            ini.WriteInteger(QStringLiteral("Data"), QStringLiteral("RecNoArchive"), c.Kept);
        }
        Archive = TCustomForm::Create<TFormArchive>(nullptr);
        EXPECT_EQ(Rows()->RecNo(), c.Expected);
        EXPECT_EQ(Archive->RecNoToKeep(), c.Expected);
    }
}

TEST_F(ArchiveWindowTest, DeletingAProtocolRemovesItsReadingsAndNoKeepsBoth) {
    Start();
    Store(3, 1, 1, 16, 18);
    const long long other = Store(3, 1, 1, 4, 4, "18");
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    Rows()->First();

    Boxes.Answers = {mrNo};
    Archive->ToolButton2->Click();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Caption, QStringLiteral("Подтвердите"));
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Удалить данные по выбранному\nпротоколу из архива?"));
    EXPECT_EQ(Boxes.Last().DefaultButton, 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from data_archive")), QStringLiteral("22"));

    Boxes.Answers = {mrYes};
    Archive->ToolButton2->Click();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("1"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from data_archive")), QStringLiteral("4"));
    EXPECT_EQ(Count(QStringLiteral("select distinct id_archive from data_archive")), QString::number(other));
    EXPECT_FALSE(Db().Connection()->InTransaction());
    EXPECT_EQ(Rows()->RecordCount(), 1);
}

TEST_F(ArchiveWindowTest, AFailedDeleteKeepsTheProtocolAndItsReadings) {
    Start();
    Store(3, 1, 1, 4, 4);
    // The protocol's row refuses to go after its readings went.
    Db().ExecSQL(QStringLiteral("create trigger keep before delete on archive begin select raise(abort, 'занято'); end"));
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    Boxes.Answers = {mrYes};
    EXPECT_ANY_THROW(Archive->ToolButton2Click(nullptr));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("1"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from data_archive")), QStringLiteral("4"));
    EXPECT_FALSE(Db().Connection()->InTransaction());
    EXPECT_EQ(Rows()->RecordCount(), 1);
    EXPECT_EQ(Archive->DataSet_DataArchive()->RecordCount(), 4);
    EXPECT_FALSE(Rows()->ControlsDisabled());
}

// A protocol whose key is NULL (a table whose id the engine does not number)
// is never deleted by that key: a search for NULL would take every reading
// of the file with it. Storing into such a table is taken back whole.
TEST_F(ArchiveWindowTest, NoProtocolIsStoredOrDeletedByANullKey) {
    Start();
    Store(3, 1, 1, 4, 4);
    Db().Close();
    TSqlProbe(DataBaseFileName())
        .Exec("CREATE TABLE a2 AS SELECT * FROM archive; DROP TABLE archive; ALTER TABLE a2 RENAME TO archive; "
              "INSERT INTO archive (numb, Rref, Rx, num_meas, Combo_Res, Combo_Current) VALUES ('99', 1, 1, 4, 3, 0); "
              "INSERT INTO data_archive (id_archive, U20, Uizm, miss, num) VALUES (NULL, 0.001, 0, 0, 1)");
    Db().Open();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    Archive->Show();
    ProcessEvents();
    ASSERT_TRUE(Rows()->Locate(QStringLiteral("numb"), Variant(QStringLiteral("99")), {}));
    Boxes.Answers = {mrYes};
    Click(Archive->ToolButton2, TPoint(Archive->ToolButton2->Width() / 2, Archive->ToolButton2->Height() / 2));
    ProcessEvents();
    ASSERT_EQ(Boxes.Count(), 2);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("нет номера записи"))) << Boxes.Last().Text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from data_archive")), QStringLiteral("5"));
    EXPECT_FALSE(Db().Connection()->InTransaction());

    Boxes.Boxes.clear();
    EXPECT_ANY_THROW(Main->PutInArchive());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from data_archive")), QStringLiteral("5"));
    EXPECT_FALSE(Db().Connection()->InTransaction());
}

// Values another tool left in the file (a range beyond any integer the
// column's type holds, text in number columns) read as empty cells; the
// archive still lists every protocol, new protocols are stored and the
// header dialog opens. The odd values themselves stay in the file.
TEST_F(ArchiveWindowTest, OddStoredValuesShowEmptyAndTheRestWorks) {
    Start();
    const long long odd = Store(3, 1, 1, 4, 4);
    Store(3, 1, 1, 4, 4, "18");
    TSqlProbe(DataBaseFileName())
        .Exec(QStringLiteral("PRAGMA ignore_check_constraints = ON; "
                             "UPDATE archive SET Combo_Res = 10000000000, Rx_temp = 'тепло', date1 = 'вчера', "
                             "without_term = 'может быть' WHERE id = %1; "
                             "INSERT INTO csm_data (NameCSM, temp, humidity) VALUES ('ЦСМ', 'abc', '55.5')")
                  .arg(odd));
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    Archive->Show();
    ProcessEvents();
    EXPECT_EQ(Boxes.Count(), 0) << (Boxes.Count() ? Boxes.Last().Text.toStdString() : std::string());
    ASSERT_EQ(Rows()->RecordCount(), 2);
    EXPECT_EQ(Archive->DBGridLx->DataRowCount(), 2);
    ASSERT_TRUE(Rows()->Locate(QStringLiteral("id"), Variant(odd), {}));
    for (const char* name : {"Combo_Res", "Rx_temp", "date1", "without_term"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Rows()->FieldByName(QString::fromLatin1(name))->IsNull());
        EXPECT_EQ(Rows()->FieldByName(QString::fromLatin1(name))->DisplayText(), String());
    }
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("Rx"))->AsFloat(), 1.0);

    Main->PutInArchive();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("3"));
    EXPECT_EQ(Count(QStringLiteral("select Combo_Res from archive where id = %1").arg(odd)), QStringLiteral("10000000000"));

    // The header: the text that is no number shows empty, the number
    // written with a point is read.
    ASSERT_TRUE(WithDialog([&] {
        EXPECT_EQ(Dialog->NE_temp->Text(), String());
        EXPECT_EQ(Dialog->ADOQueryCSM()->FieldByName(QStringLiteral("humidity"))->AsFloat(), 55.5);
        PressKey(VK_ESCAPE);
    }));
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(Count(QStringLiteral("select temp from csm_data")), QStringLiteral("abc"));
}

TEST_F(ArchiveWindowTest, SeveralRowsAreAskedOneByOneAndNoStopsTheRest) {
    Start();
    for (int i = 0; i < 3; ++i) Store(3, 1, 1, 4, 4);
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    Archive->Show();
    ProcessEvents();
    ASSERT_EQ(Archive->DBGridLx->DataRowCount(), 3);
    std::vector<TBookmark> marks;
    for (Rows()->First(); !Rows()->Eof(); Rows()->Next()) marks.push_back(Rows()->Bookmark());
    Boxes.Answers = {mrYes, mrNo};
    Archive->DeleteRows(marks);
    EXPECT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from data_archive")), QStringLiteral("8"));
    // The list works again and shows what is left.
    EXPECT_FALSE(Rows()->ControlsDisabled());
    EXPECT_EQ(Rows()->RecordCount(), 2);
    EXPECT_EQ(Archive->DBGridLx->DataRowCount(), 2);
}

TEST_F(ArchiveWindowTest, ExtractionMakesTheProtocolTheCurrentComparison) {
    Start();
    Store(8, 10.0002, 50012.5, 16, 18);
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    Main->TB_Archive->Click();
    Boxes.Answers = {mrYes};
    Archive->TB_FromArchive->Click();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Извлечь протокол из архива?\nДанные текущего протокола будут потеряны."));
    EXPECT_FALSE(Archive->Visible());

    EXPECT_EQ(Main->Combo_Res->ItemIndex(), 8);
    EXPECT_EQ(Main->Label6->Caption(), QStringLiteral("кОм"));
    EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), 10.0002);
    EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("Р331"));
    EXPECT_EQ(Main->Rx_Number->Text(), QStringLiteral("1234"));
    EXPECT_EQ(Main->IE_NumMeas->Value(), 16);
    EXPECT_TRUE(Main->CB_Termostated->Checked());
    EXPECT_DOUBLE_EQ(Main->FE_TempRx->Value(), 22.5);
    // Rx is computed again from Rоп and the readings, in kilo-ohms.
    EXPECT_NEAR(Main->ResultRx, 10.0002, 0.01);
    EXPECT_TRUE(Main->L_Rx->Caption().endsWith(QStringLiteral("кОм")));
    EXPECT_TRUE(Main->L_Sigma->Caption().endsWith(u'%'));
    // The 18 readings in `data`, the two far ones rejected again.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from data")), QStringLiteral("18"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from data where miss")), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("select numb from csm_data")), QStringLiteral("17"));
}

// A protocol taken back shows the result it was stored with, also when the
// meter measured on another range than the settings give, and when more
// readings were taken than asked for.
TEST_F(ArchiveWindowTest, AnExtractedProtocolShowsTheResultItWasStoredWith) {
    const struct {
        const char* Name;
        int Range;
        double Rref;
        int NumMeas;
        std::vector<double> U20;
        int MeterRangeShift;  // of the range the meter reported, from the settings' one
    } cases[] = {
        {"the meter on another range", 5, 100, 2, {0.0101, 0.0099}, 1},
        {"two more readings than asked for", 8, 99.5, 5, {0.0101, 0.0099, 0.05, 0.01, 0.0102, -0.03, 0.0098}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        Db().ExecSQL(QStringLiteral("delete from archive"));
        Main->Combo_Res->SetItemIndex(c.Range);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->FE_R20->SetValue(c.Rref);
        Main->IE_NumMeas->SetValue(c.NumMeas);
        Main->FE_R20Change(Main->FE_R20);
        const int ownRange = Main->Sources.MeterRange;
        // The run as it ends: the readings stored, the range the meter
        // reported with them, the result computed and shown.
        TSqliteQuery* q = Db().ADOQuery();
        Db().ClearData();
        if (q->Active()) q->Close();
        q->Open();
        for (size_t i = 0; i < c.U20.size(); ++i) {
            q->Append();
            q->FieldByName(QStringLiteral("num"))->SetAsInteger(int(i) + 1);
            q->FieldByName(QStringLiteral("U20"))->SetAsFloat(c.U20[i]);
            q->FieldByName(QStringLiteral("miss"))->SetAsBoolean(false);
            q->Post();
        }
        Main->Sources.MeterRange = static_cast<Byte>((ownRange + c.MeterRangeShift) % MeterRangeCount);
        Main->CalcMiss();
        q->UpdateBatch();
        Main->print_Rx();
        const String sigma = Main->L_Sigma->Caption(), rx = Main->L_Rx->Caption(),
                     uncertainty = Main->L_SigmaCompare->Caption();
        const double resultRx = Main->ResultRx;
        ASSERT_TRUE(uncertainty.endsWith(u'%'));
        if (c.MeterRangeShift != 0) ASSERT_NE(Main->UncertaintyText(ownRange), uncertainty);
        Main->PutInArchive();
        EXPECT_EQ(Count(QStringLiteral("select sigmacompare from archive")), uncertainty);

        // Back on another range after a restart, then extracted.
        Restart();
        Main->Combo_Res->SetItemIndex(3);
        Main->Combo_ResChange(Main->Combo_Res);
        Archive = TCustomForm::Create<TFormArchive>(nullptr);
        FormArchive = Archive;
        Boxes.Answers = {mrYes};
        Archive->NExtractClick(nullptr);
        EXPECT_EQ(Main->Combo_Res->ItemIndex(), c.Range);
        EXPECT_EQ(Main->L_Sigma->Caption(), sigma);
        EXPECT_EQ(Main->L_Rx->Caption(), rx);
        EXPECT_EQ(Main->L_SigmaCompare->Caption(), uncertainty);
        EXPECT_DOUBLE_EQ(Main->ResultRx, resultRx);
        // A temperature edit states it again on the same range; a change of
        // the settings makes the meter's range the settings' one again.
        Main->print_Rx();
        EXPECT_EQ(Main->L_SigmaCompare->Caption(), uncertainty);
        Main->FE_R20Change(Main->FE_R20);
        EXPECT_EQ(Main->ResultMeterRange, -1);

        Boxes.Boxes.clear();
        Quit();
        delete Archive;
        Archive = nullptr;
    }
}

TEST_F(ArchiveWindowTest, ARefusedExtractionChangesNothing) {
    const struct {
        const char* Name;
        const char* Spoil;  // applied to the stored protocol (id 1)
        bool Running;
    } cases[] = {
        {"no readings", "delete from data_archive", false},
        {"range outside the table", "update archive set Combo_Res = 15", false},
        {"current outside the range's rows", "update archive set Combo_Current = 9", false},
        {"Rx not a number", "update archive set Rx = 'много'", false},
        {"a reading not a number", "update data_archive set U20 = '1,5' where num = 3", false},
        {"no reference value", "update archive set Rref = null", false},
        {"a comparison runs", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        Db().ExecSQL(QStringLiteral("delete from archive"));
        Db().ExecSQL(QStringLiteral("delete from data_archive"));
        Store(8, 10.0002, 50012.5, 16, 18);
        if (*c.Spoil) Db().ExecSQL(QString::fromUtf8(c.Spoil));
        Db().ExecSQL(QStringLiteral("delete from data"));
        Db().ExecSQL(QStringLiteral("insert into data (num, U20, Uizm, miss) values (1, 0.25, 0, 0)"));
        Restart();
        Main->Combo_Res->SetItemIndex(3);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->FE_R20->SetValue(1.00003);
        const String sigma = Main->L_Sigma->Caption();
        Archive = TCustomForm::Create<TFormArchive>(nullptr);
        FormArchive = Archive;
        if (c.Running) Main->Phase = 3;
        Archive->Show();
        Boxes.Answers = {mrYes, mrOk};
        Archive->NExtractClick(nullptr);
        ASSERT_EQ(Boxes.Count(), 2);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Протокол"))) << Boxes.Last().Text.toStdString();
        EXPECT_TRUE(Archive->Visible());
        EXPECT_EQ(Main->Combo_Res->ItemIndex(), 3);
        EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), 1.00003);
        EXPECT_EQ(Main->L_Sigma->Caption(), sigma);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from data")), QStringLiteral("1"));
        Main->Phase = 0;
        Boxes.Boxes.clear();
        Quit();
        delete Archive;
        Archive = nullptr;
    }
}

TEST_F(ArchiveWindowTest, AnEmptyArchiveHasNothingToExtractOrDelete) {
    StartAll();
    Boxes.Answers = {mrYes};
    Archive->Show();
    Archive->NExtractClick(nullptr);
    EXPECT_FALSE(Archive->Visible());
    Boxes.Boxes.clear();
    Archive->ToolButton2->Click();
    EXPECT_EQ(Boxes.Count(), 0);
}

TEST_F(ArchiveWindowTest, ADoubleClickAsksTheExtractionQuestion) {
    Start();
    Store(3, 1, 1, 4, 4);
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    Boxes.Answers = {mrNo};
    ASSERT_TRUE(Archive->DBGridLx->OnDblClick);
    Archive->DBGridLx->OnDblClick(Archive->DBGridLx);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Извлечь протокол из архива?\nДанные текущего протокола будут потеряны."));
}

TEST_F(ArchiveWindowTest, WindowPlacesAndTheRecordAreKeptInTheSettings) {
    Start();
    for (int i = 0; i < 3; ++i) Store(3, 1, 1, 4, 4);
    Quit();
    {
        TIniFile ini(ArchiveIniFileName());
        ini.WriteInteger(QStringLiteral("FormArchive"), QStringLiteral("Width"), 800);
        ini.WriteInteger(QStringLiteral("FormArchive"), QStringLiteral("Height"), 350);
        ini.WriteInteger(QStringLiteral("FormArchive"), QStringLiteral("Left"), 20);
        ini.WriteInteger(QStringLiteral("FormListRref"), QStringLiteral("Left"), 40);
    }
    StartAll();
    EXPECT_EQ(Archive->Width(), 800);
    EXPECT_EQ(Archive->Height(), 350);
    EXPECT_EQ(Archive->Left(), 20);
    EXPECT_EQ(List->Left(), 40);
    Archive->SetBounds(30, 40, 900, 320);
    Rows()->SetRecNo(3);
    Quit();
    TIniFile ini(ArchiveIniFileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("FormArchive"), QStringLiteral("Width"), 0), 900);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("FormArchive"), QStringLiteral("Top"), 0), 40);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("RecNoArchive"), 0), 3);
}

TEST_F(ArchiveWindowTest, TheColumnLayoutAndItsSortAreKeptAcrossARestart) {
    Start();
    for (const char* numb : {"2", "3", "1"}) Store(3, 1, 1, 4, 4, numb);
    Quit();
    auto numbColumn = [this]() -> TColumnLx* {
        for (int i = 0; i < Archive->DBGridLx->Columns()->Count(); ++i)
            if (Archive->DBGridLx->Columns()->GetColumn(i)->FieldName() == QStringLiteral("numb"))
                return Archive->DBGridLx->Columns()->GetColumn(i);
        return nullptr;
    };
    StartAll();
    TColumnLx* c = numbColumn();
    ASSERT_TRUE(c);
    c->SetWidth(123);
    Archive->DBGridLx->TitleButtonClick(c, false);
    ASSERT_EQ(c->Title()->SortMarker(), smDownLx);
    Rows()->First();
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("numb"))->AsString(), "1");
    Archive->Close();
    Quit();
    EXPECT_FALSE(TIniFile(ArchiveIniFileName()).ReadString(QStringLiteral("ArchiveParams"),
                                                           QStringLiteral("DBGridLx.numb"), String()).isEmpty());
    // At the next start the width and the marker come back, and the rows are
    // in the marker's order, not in the order they were stored.
    StartAll();
    c = numbColumn();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Width(), 123);
    EXPECT_EQ(c->Title()->SortMarker(), smDownLx);
    Rows()->First();
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("numb"))->AsString(), "1");
}

// A hand-damaged layout section is passed over: the window comes up with
// its own columns and lists the protocols, without a message.
TEST_F(ArchiveWindowTest, ADamagedLayoutIsIgnored) {
    Start();
    Store(3, 1, 1, 4, 4);
    Quit();
    {
        TIniFile ini(ArchiveIniFileName());
        const char* const damaged[][2] = {{"DBGridLx.numb", "x,y,z"},         {"DBGridLx.Rx", "0,-40,9,7"},
                                          {"DBGridLx.date1", "99,99999999999"}, {"DBGridLx", "\x01\x02"},
                                          {"DBGridLx.nosuch", "0,10,0,0,0,7,0,0,1"}};
        for (const auto& d : damaged)
            ini.WriteString(QStringLiteral("ArchiveParams"), QString::fromLatin1(d[0]), QString::fromLatin1(d[1]));
    }
    StartAll();
    EXPECT_EQ(Boxes.Count(), 0);
    TDBGridColumnsLx* c = Archive->DBGridLx->Columns();
    ASSERT_EQ(c->Count(), 27);
    EXPECT_EQ(c->GetColumn(0)->FieldName(), QStringLiteral("numb"));
    EXPECT_EQ(c->GetColumn(1)->FieldName(), QStringLiteral("date1"));
    EXPECT_EQ(c->GetColumn(4)->Width(), 93);
    EXPECT_EQ(c->GetColumn(4)->Title()->SortMarker(), smNoneLx);
    for (int i = 0; i < c->Count(); ++i) EXPECT_TRUE(c->GetColumn(i)->Visible()) << i;
    EXPECT_EQ(Rows()->RecordCount(), 1);
}

// Ctrl+F in the list starts a search by typing, from the first row; Ctrl+F
// again takes the typed text into the find window, which goes on from there.
TEST_F(ArchiveWindowTest, CtrlFSearchesByTypingAndThenInTheFindWindow) {
    Start();
    for (const char* numb : {"12", "31", "35", "7"}) Store(3, 1, 1, 4, 4, numb);
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    Main->TB_Archive->Click();
    TDBGridLx* grid = Archive->DBGridLx;
    grid->SetSelectedIndex(grid->FindFieldColumn(QStringLiteral("numb"))->Index());
    Archive->Handle()->activateWindow();
    grid->SetFocus();
    ProcessEvents();
    ASSERT_TRUE(grid->Focused());
    Rows()->Last();
    auto numb = [this] { return Rows()->FieldByName(QStringLiteral("numb"))->AsString(); };

    PressKey('F', TShiftState{ssCtrl});
    EXPECT_TRUE(grid->InplaceSearching());
    TypeText(QStringLiteral("3"));
    EXPECT_EQ(numb(), QStringLiteral("31"));
    TypeText(QStringLiteral("5"));
    EXPECT_EQ(numb(), QStringLiteral("35"));
    EXPECT_NE(Rows()->State(), dsEdit);  // searching, not typing into the cell
    PressKey(VK_RETURN, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(numb(), QStringLiteral("35"));  // nothing above begins with "35"

    PressKey('F', TShiftState{ssCtrl});
    ProcessEvents();
    EXPECT_FALSE(grid->InplaceSearching());
    TDBGridLxFindDlg* find = DBGridLxFindDlg();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->Handle()->isVisible());
    EXPECT_EQ(find->Grid(), grid);
    EXPECT_EQ(find->cbText->Text(), QStringLiteral("35"));
    find->cbText->SetText(QStringLiteral("7"));
    find->cbMatchinType->SetItemIndex(1);  // the whole cell
    EXPECT_EQ(find->cbFindIn->Text(), QStringLiteral("№"));  // the column searched by typing
    PressKeyTo(find->cbText, VK_RETURN);
    EXPECT_EQ(numb(), QStringLiteral("7"));
    find->Close();
    ProcessEvents();
}

// ------------------------------------------------------------ the reference list

class ListRrefTest : public ArchiveWindowTest {
protected:
    void OnRange(int Range, double Rref) {
        Main->Combo_Res->SetItemIndex(Range);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->FE_R20->SetValue(Rref);
    }
    TSqliteQuery* Entries() const { return List->ADOQueryRref(); }
    void Add(double Res, const char* Type) {
        Db().ExecSQL(QStringLiteral("insert into Rref (res, numb, type) values (?, '7', ?)"),
                     {Variant(Res), Variant(QString::fromUtf8(Type))});
    }
};

TEST_F(ListRrefTest, TakesTheReferenceIntoTheListInOhms) {
    StartAll();
    OnRange(7, 10.0005);
    Main->Rref_Type->SetText(QStringLiteral("Р331"));
    List->B_InTable->Click();
    EXPECT_EQ(Count(QStringLiteral("select res || ' ' || type from Rref")), QStringLiteral("10000.5 Р331"));
    Main->B_ListRref->Click();
    EXPECT_TRUE(List->Visible());
    EXPECT_EQ(List->Caption(), QStringLiteral("Список Rоп"));
    Snapshot(List, "reference-list");
}

TEST_F(ListRrefTest, AnEmptyListSaysSo) {
    StartAll();
    Boxes.Answers = {mrOk};
    List->B_FromTable->Click();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Нет данных для Rоп!"));
    EXPECT_EQ(Boxes.Last().Type, mtError);
}

TEST_F(ListRrefTest, AnEntryBecomesTheReferenceWhenItSuitsTheRange) {
    const struct {
        int Range;
        double Res;
        double Shown;  // 0: refused
    } cases[] = {
        {3, 1.00003, 1.00003}, {3, 10, 0}, {7, 10000.5, 10.0005}, {9, 9999.8, 9.9998},
        {6, 500, 0.5},  // kilo-ohms even below 900 ohms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Res);
        StartAll();
        Db().ExecSQL(QStringLiteral("delete from Rref"));
        Add(c.Res, "Р3030");
        Entries()->Close();
        Entries()->Open();
        OnRange(c.Range, Dig[c.Range].nom);
        Main->Rref_Type->SetText(QStringLiteral("старый"));
        Boxes.Answers = {mrOk};
        List->B_FromTable->Click();
        if (c.Shown == 0) {
            ASSERT_EQ(Boxes.Count(), 1);
            EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Для предела \"") + Main->Combo_Res->Text() +
                                             QStringLiteral("\" Rоп действительное должно находиться в пределах от "
                                                            "0,09Ом до 1,01Ом"));
            EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), Dig[c.Range].nom);
            EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("старый"));
        } else {
            EXPECT_EQ(Boxes.Count(), 0);
            EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), c.Shown);
            EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("Р3030"));
        }
        Boxes.Boxes.clear();
        Quit();
        delete List;
        delete Archive;
        List = nullptr;
        Archive = nullptr;
    }
}

TEST_F(ListRrefTest, RowsAreAddedAndDeletedAtOnce) {
    StartAll();
    Add(1, "a");
    Add(2, "b");
    Entries()->Close();
    Entries()->Open();
    List->B_Delete->Click();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Rref")), QStringLiteral("1"));
    List->B_Add->Click();
    EXPECT_EQ(Entries()->State(), dsInsert);
    Entries()->FieldByName(QStringLiteral("res"))->SetAsFloat(3);
    Entries()->Post();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Rref")), QStringLiteral("2"));
}

}  // namespace

// ------------------------------------------------------------ the main window's readings

namespace {

class ReadingsTableTest : public ProgramTest {};

TEST_F(ReadingsTableTest, RejectedReadingsAreDrawnRed) {
    Start();
    Main->DataBase().ExecSQL(QStringLiteral("delete from data"));
    for (int i = 1; i <= 3; ++i)
        Main->DataBase().ExecSQL(QStringLiteral("insert into data (num, U20, Uizm, miss) values (?, ?, 0.0001, ?)"),
                                 {Variant(i), Variant(0.001 * i), Variant(i == 2)});
    Restart();
    TDBGridLx* grid = Main->DBGridLx;
    ASSERT_EQ(grid->DataSet(), Main->DataBase().ADOQuery());
    ASSERT_EQ(grid->Columns()->Count(), 3);
    EXPECT_EQ(grid->Columns()->GetColumn(1)->Title()->Caption(),
              QStringLiteral("Измеренная относительная разность Z, %"));
    Main->Show();
    ProcessEvents();
    EXPECT_EQ(Main->LastRejectedFontColor, clRed);
    // Only the second data row shows red text.
    const QImage image = grid->View()->grab().toImage();
    const int top = grid->CellRect(1, grid->TopDataOffset()).Top;
    const int h = grid->CellRect(1, grid->TopDataOffset()).Height();
    const int w = grid->Width();
    EXPECT_EQ(RedTextPixels(image, QRect(0, top, w, h)), 0);
    EXPECT_GT(RedTextPixels(image, QRect(0, top + h, w, h)), 0);
    EXPECT_EQ(RedTextPixels(image, QRect(0, top + 2 * h, w, h)), 0);
    Snapshot(Main, "main-readings");
}

}  // namespace
