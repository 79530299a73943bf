// The archive window and the reference list as the program makes them: the
// stored protocols listed with their texts, the start on the kept record,
// deleting a protocol with its readings (all or nothing), extracting a
// protocol into the main window (and refusing one that cannot be taken
// over whole), and the reference list's four buttons.
#include "tests/archivewin/ProgramFixture.h"

#include "archive/UnitArchive.h"
#include "archive/UnitCSMData.h"
#include "archive/UnitListRref.h"
#include "controls/DBCtrlsLx.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxSelection.h"
#include "gridext/DBGridLxFindDlgs.h"
#include "gridext/PrnDbglx.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/Clock.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"
#include "tests/archive/SqlProbe.h"
#include "tests/archivewin/RedText.h"
#include "tests/grid/GridMenuWatch.h"
#include "tests/support/CalendarDay.h"
#include "tests/support/ScopedDesktop.h"

#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>
#include <QTimer>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#include <sqlite3.h>
#include <sys/stat.h>

#include <tuple>

using namespace TestHooks;

namespace {

class ArchiveWindowTest : public ProgramTest {
protected:
    // Typed into a grid's current cell: the first key opens the cell's
    // editor, which takes it from the queue.
    static void TypeIntoCell(const String& Text) {
        TypeText(Text.left(1));
        ProcessEvents();
        TypeText(Text.mid(1));
    }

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
    // them far off and, of more than four asked for, rejected as the run
    // rejected them; returns its id.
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
            Db().ExecSQL(QStringLiteral("insert into data_archive (id_archive, U20, Uizm, miss, num) values (?, ?, 0, ?, ?)"),
                         {Variant(id), Variant(i < 2 ? 0.5 + i : 0.001 * (i % 3)), Variant(NumMeas > 4 && i < 2),
                          Variant(i + 1)});
        return id;
    }

    static String Count(const String& Sql) { return TSqlProbe(DataBaseFileName()).Value(Sql); }

    // The archive window as the program makes it at its start, then shown
    // with the main window's tool button.
    void OpenArchive() {
        Archive = TCustomForm::Create<TFormArchive>(nullptr);
        FormArchive = Archive;
        Main->TB_Archive->Click();
        ProcessEvents();
    }
    TSqliteQuery* Rows() const { return Archive->DataSet_Archive(); }

    // "Начать компарирование" clicked on a range whose Rоп suits it: the
    // start is refused with a message beginning with Says, and the result
    // shown stays.
    void StartClicked(const String& Says) {
        Main->Combo_Res->SetItemIndex(3);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->FE_R20->SetValue(1.0);
        // Both instruments answer, as far as the button cares.
        Main->LinkState.LinkReadyI = Main->LinkState.LinkReadyU = true;
        Main->TB_Compare->SetEnabled(true);
        const String sigma = Main->L_Sigma->Caption();
        const int before = Boxes.Count();
        TestHooks::Click(Main->TB_Compare, TPoint(Main->TB_Compare->Width() / 2, Main->TB_Compare->Height() / 2));
        ASSERT_EQ(Boxes.Count(), before + 1);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(Says)) << Boxes.Last().Text.toStdString();
        EXPECT_EQ(Main->L_Sigma->Caption(), sigma);
        EXPECT_EQ(Main->Phase, 0);
    }
};

TEST_F(ArchiveWindowTest, ListsTheStoredProtocolsWithTheirTexts) {
    Start();
    Store(7, 10.0002, 10000.123456789, 4, 4);
    Store(3, 1.00003, 0.99998, 4, 4, "18");
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    // Nothing of the archive is read before the window shows.
    ASSERT_NE(Rows(), nullptr);
    EXPECT_FALSE(Rows()->Active());
    EXPECT_FALSE(Archive->DataSet_DataArchive()->Active());
    // The main window's tool button shows it, not modally.
    Main->TB_Archive->Click();
    ProcessEvents();
    EXPECT_TRUE(Archive->Visible());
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
    EXPECT_EQ(Archive->Caption(), QStringLiteral("Архив"));
    EXPECT_EQ(Archive->DBGridLx->DataRowCount(), 2);
    Snapshot(Archive, "archive-window");
}

// A column that names no alignment shows its cells as its field does: the
// float Ro at the right, like any number; "A", set left, at the left. The
// person walks to the column with Tab and reads the row below.
TEST_F(ArchiveWindowTest, RoKeepsItsNumbersAlignmentAndASetColumnItsOwn) {
    Start();
    for (const char* numb : {"17", "18"}) Store(5, 100, 100.01, 2, 2, numb);
    Main->DataBase().ExecSQL(QStringLiteral("update archive set Ro = 1.5, A = 1.5"));
    Restart();
    OpenArchive();
    TDBGridLx* grid = Archive->DBGridLx;
    ASSERT_EQ(grid->DataRowCount(), 2);
    const struct {
        const char* Field;
        bool Right;
    } cases[] = {{"Ro", true}, {"A", false}};
    const int top = grid->TopDataOffset();
    const TRect first = grid->CellRect(1, top);
    Click(grid, TPoint(first.Left + 3, first.Top + first.Height() / 2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        const String field = QString::fromLatin1(c.Field);
        const int target = grid->FindFieldColumn(field)->Index();
        for (int i = 0; i < 30 && grid->SelectedField()->FieldName() != field; ++i) {
            const bool back = grid->SelectedIndex() > target;
            PressKey(VK_TAB, back ? TShiftState{ssShift} : TShiftState());
        }
        ASSERT_EQ(grid->SelectedField()->FieldName(), field);
        ProcessEvents();
        // The other row's cell, clear of the focus and the selection.
        const TRect r = grid->CellRect(grid->Col(), top + 1);
        const TPoint at = grid->ClientToScreen(TPoint(r.Left, r.Top));
        const QImage img = GrabScreen(TRect(at.X, at.Y, at.X + r.Width() - 1, at.Y + r.Height() - 1));
        int left = img.width(), right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "the cell shows its number";
        const int gapLeft = left, gapRight = img.width() - 1 - right;
        if (c.Right) {
            EXPECT_LT(gapRight, 6);
            EXPECT_GT(gapLeft, gapRight);
        } else {
            EXPECT_LT(gapLeft, 6);
            EXPECT_GT(gapRight, gapLeft);
        }
        Snapshot(Archive, c.Right ? "archive-ro-right" : "archive-a-left");
    }
}

// The indicator title shows a drop-down sign and, pressed, opens the grid's
// menu under itself; the window holds a printing component for its grid.
TEST_F(ArchiveWindowTest, IndicatorTitleMenuAndThePrintingComponent) {
    Start();
    Store(7, 10.0002, 10000.1, 4, 4);
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    Main->TB_Archive->Click();
    ProcessEvents();
    TDBGridLx* grid = Archive->DBGridLx;
    const TRect cell = grid->CellRect(0, 0);
    auto signPicture = [&] {
        ProcessEvents();
        const TPoint at = grid->ClientToScreen(TPoint(cell.Right - 12, cell.Top));
        return GrabScreen(TRect(at.X, at.Y, at.X + 12, at.Y + cell.Height()));
    };
    const QImage withSign = signPicture();
    grid->SetShowIndicatorTitleDropDownSign(false);
    const QImage plain = signPicture();
    grid->SetShowIndicatorTitleDropDownSign(true);
    EXPECT_NE(withSign, plain) << "the sign is drawn in the title's right 12 pixels";
    Snapshot(Archive, "archive-window-indicator-title");

    {
        // The menu shows under the title as a window of its own; Esc closes it.
        TMenuWatch person;
        Click(grid, TPoint(cell.Left + 3, cell.Top + 3));
        ASSERT_TRUE(person.Seen.Shown);
        EXPECT_TRUE(person.Seen.TopLevel);
        const TPoint under = grid->ClientToScreen(TPoint(cell.Left, cell.Bottom));
        EXPECT_EQ(person.Seen.Geometry.topLeft(), QPoint(under.X, under.Y));
    }

    TPrintDBGridLx* print = Archive->PrintDBGridLx1;
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->DBGridLx(), grid);
    EXPECT_EQ(print->Options(), TPrintDBGridLxOptions());
    EXPECT_EQ(print->Units(), MM);
    for (TPageColontitle* c : {print->PageHeader(), print->PageFooter()}) {
        EXPECT_EQ(c->Font()->Name(), QStringLiteral("Tahoma"));
        EXPECT_EQ(c->Font()->Height(), -11);
    }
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
            TIniFile ini(SettingsFileName());
            ini.WriteInteger(QStringLiteral("Data"), QStringLiteral("RecNoArchive"), c.Kept);
        }
        Archive = TCustomForm::Create<TFormArchive>(nullptr);
        FormArchive = Archive;
        // Kept as it would be if the window had shown.
        EXPECT_EQ(Archive->RecNoToKeep(), c.Expected);
        Main->TB_Archive->Click();
        EXPECT_EQ(Rows()->RecNo(), c.Expected);
        EXPECT_EQ(Archive->RecNoToKeep(), c.Expected);
    }
}

TEST_F(ArchiveWindowTest, DeletingAProtocolRemovesItsReadingsAndNoKeepsBoth) {
    Start();
    Store(3, 1, 1, 16, 18);
    const long long other = Store(3, 1, 1, 4, 4, "18");
    Restart();
    OpenArchive();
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
    OpenArchive();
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

    // A finished comparison's result to store, on a range whose window
    // takes the Rоп shown.
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->TakeRunResult();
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
    // Rx as the protocol was stored with it, in kilo-ohms.
    EXPECT_NEAR(Main->ResultRx, 50.0125, 1e-9);
    EXPECT_TRUE(Main->L_Rx->Caption().endsWith(QStringLiteral("кОм")));
    EXPECT_TRUE(Main->L_Sigma->Caption().endsWith(u'%'));
    // The 18 readings in `data`, the two far ones rejected as stored.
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
        Main->TakeRunResult();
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
        OpenArchive();
        Boxes.Answers = {mrYes};
        Archive->NExtractClick(nullptr);
        EXPECT_EQ(Main->Combo_Res->ItemIndex(), c.Range);
        EXPECT_EQ(Main->L_Sigma->Caption(), sigma);
        EXPECT_EQ(Main->L_Rx->Caption(), rx);
        EXPECT_EQ(Main->L_SigmaCompare->Caption(), uncertainty);
        EXPECT_DOUBLE_EQ(Main->ResultRx, resultRx);
        // A correction works it out again on the meter's range it states;
        // a change of the settings is the next run's and leaves it as it is.
        Main->CorrectRunResult();
        EXPECT_EQ(Main->L_SigmaCompare->Caption(), uncertainty);
        Main->FE_R20Change(Main->FE_R20);
        EXPECT_EQ(Main->RunResult.MeterRange, (ownRange + c.MeterRangeShift) % MeterRangeCount);
        EXPECT_EQ(Main->L_SigmaCompare->Caption(), uncertainty);

        Boxes.Boxes.clear();
        Quit();
        delete Archive;
        Archive = nullptr;
    }
}

// The list is read when the window first shows; a protocol the main window
// stored before that is the current record then, as it is when the window
// has been shown before.
TEST_F(ArchiveWindowTest, AProtocolStoredBeforeTheWindowShowsIsItsCurrentRecord) {
    Start();
    for (int i = 0; i < 3; ++i) Store(3, 1, 1, 4, 4);
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    TSqliteQuery* q = Db().ADOQuery();
    Db().ClearData();
    if (q->Active()) q->Close();
    q->Open();
    for (int i = 0; i < 5; ++i) {
        q->Append();
        q->FieldByName(QStringLiteral("num"))->SetAsInteger(i + 1);
        q->FieldByName(QStringLiteral("U20"))->SetAsFloat(0.01 + i * 0.0001);
        q->FieldByName(QStringLiteral("miss"))->SetAsBoolean(false);
        q->Post();
    }
    // A range whose window takes the Rоп shown.
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->CalcMiss();
    q->UpdateBatch();
    Main->print_Rx();
    Main->TakeRunResult();  // a finished comparison's result to store
    Main->PutInArchive();
    Main->TB_Archive->Click();
    ProcessEvents();
    EXPECT_EQ(Rows()->RecNo(), 4);
    EXPECT_EQ(Archive->DataSet_DataArchive()->RecordCount(), 5);
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("Rref_pref"))->AsString().isEmpty(), false);
    Quit();
    EXPECT_EQ(TIniFile(SettingsFileName()).ReadInteger(QStringLiteral("Data"), QStringLiteral("RecNoArchive"), 0), 4);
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

// A file the start refuses (an archive rebuilt without its key: every
// protocol stored there would get no number) is closed at once. The archive
// window lists nothing and says why; extraction, deletion and storing each
// say why they cannot run, asking nothing first; the file keeps every byte.
TEST_F(ArchiveWindowTest, ARefusedFileStaysClosedWhateverIsClicked) {
    Start();
    Store(3, 1, 1, 4, 4);
    Store(8, 10.0002, 50012.5, 16, 18, "18");
    Quit();
    TSqlProbe(DataBaseFileName())
        .Exec("CREATE TABLE a2 AS SELECT * FROM archive; DROP TABLE archive; ALTER TABLE a2 RENAME TO archive");
    const QByteArray before = ReadFileBytes(DataBaseFileName());
    Boxes.Boxes.clear();
    Start();
    ASSERT_EQ(Boxes.Count(), 1);
    const String refusal = Boxes.Last().Text;
    EXPECT_TRUE(refusal.contains(QStringLiteral("не подходит программе"))) << refusal.toStdString();
    Boxes.DefaultAnswer = mrYes;  // "Да" to any question that may come

    // The archive: nothing listed, and why.
    OpenArchive();
    ASSERT_EQ(Boxes.Count(), 2);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Протоколы архива не показаны.\n") + refusal);
    EXPECT_EQ(Rows(), nullptr);
    EXPECT_EQ(Archive->DBGridLx->DataSource(), nullptr);
    // Its buttons, clicked: each says why, without asking first.
    const struct {
        TControl* Button;
        const char16_t* Says;
    } buttons[] = {{Archive->TB_FromArchive, u"Протокол не извлечён.\n"}, {Archive->ToolButton2, u"Протокол не удалён.\n"}};
    for (const auto& b : buttons) {
        const int before = Boxes.Count();
        Click(b.Button, TPoint(b.Button->Width() / 2, b.Button->Height() / 2));
        ASSERT_EQ(Boxes.Count(), before + 1);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_EQ(Boxes.Last().Text, String::fromUtf16(b.Says) + refusal);
    }
    EXPECT_TRUE(Archive->Visible());
    // The reference list's buttons.
    List = TCustomForm::Create<TFormListRref>(nullptr);
    FormListRref = List;
    EXPECT_EQ(Boxes.Count(), 4);  // made at the start: nothing said again
    List->Show();
    for (TButton* b : {List->B_InTable, List->B_FromTable, List->B_Add, List->B_Delete}) {
        const int before = Boxes.Count();
        Click(b, TPoint(b->Width() / 2, b->Height() / 2));
        ASSERT_EQ(Boxes.Count(), before + 1) << b->Name().toStdString();
        EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Список Rоп недоступен.\n") + refusal);
    }
    // Storing a finished comparison's result (of a range that takes the
    // Rоп shown).
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->TakeRunResult();
    Click(Main->TB_PutInArchive, TPoint(Main->TB_PutInArchive->Width() / 2, Main->TB_PutInArchive->Height() / 2));
    EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Протокол не помещён в архив.\n") + refusal))
        << Boxes.Last().Text.toStdString();
    // A comparison does not start: its readings would have nowhere to go.
    StartClicked(QStringLiteral("Компарирование не начато: его показания некуда записать.\n") + refusal);
    // The header dialog shows nothing and keeps nothing.
    ASSERT_TRUE(WithDialog([&] {
        Focus(Dialog->E_numb);
        TypeText(QStringLiteral("12/3"));
        PressKey(VK_ESCAPE);
    }));
    Quit();
    EXPECT_TRUE(ReadFileBytes(DataBaseFileName()) == before);
}

// A file that cannot be written is opened for reading: the start says so
// once, the archive lists its protocols read-only, and extraction, deletion
// and storing each say that nothing can be stored. The file keeps every byte.
TEST_F(ArchiveWindowTest, AReadOnlyFileIsShownAndNothingIsStoredInIt) {
    Start();
    Store(8, 10.0002, 50012.5, 16, 18);
    Store(3, 1.00003, 0.99998, 4, 4, "18");
    Quit();
    const QByteArray file = QFile::encodeName(DataBaseFileName());
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    const QByteArray before = ReadFileBytes(DataBaseFileName());
    Boxes.Boxes.clear();
    Start();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtWarning);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("недоступен для записи"))) << Boxes.Last().Text.toStdString();
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("только для чтения"))) << Boxes.Last().Text.toStdString();
    Boxes.DefaultAnswer = mrYes;

    OpenArchive();
    EXPECT_EQ(Boxes.Count(), 1);
    ASSERT_NE(Rows(), nullptr);
    EXPECT_EQ(Rows()->RecordCount(), 2);
    EXPECT_EQ(Archive->DBGridLx->DataRowCount(), 2);
    Rows()->First();
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("Rref_pref"))->AsString(), QStringLiteral("10,0002кОм"));
    EXPECT_FALSE(Rows()->CanModify());
    // A cell typed into stays as it is.
    TDBGridLx* grid = Archive->DBGridLx;
    const TRect cell = grid->CellRect(3, grid->TopRow());
    Click(grid, TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    TypeIntoCell(QStringLiteral("99"));
    PressKey(VK_RETURN);
    EXPECT_EQ(Rows()->State(), dsBrowse);

    const String readOnly = QStringLiteral("\nФайл базы данных \"%1\" доступен только для чтения").arg(DataBaseFileName());
    const struct {
        TControl* Button;
        const char16_t* Says;
    } buttons[] = {{Archive->TB_FromArchive, u"Протокол не извлечён."}, {Archive->ToolButton2, u"Протокол не удалён."}};
    for (const auto& b : buttons) {
        const int before = Boxes.Count();
        Click(b.Button, TPoint(b.Button->Width() / 2, b.Button->Height() / 2));
        ASSERT_EQ(Boxes.Count(), before + 1);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(String::fromUtf16(b.Says) + readOnly)) << Boxes.Last().Text.toStdString();
    }
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->TakeRunResult();
    Click(Main->TB_PutInArchive, TPoint(Main->TB_PutInArchive->Width() / 2, Main->TB_PutInArchive->Height() / 2));
    EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Протокол не помещён в архив.") + readOnly))
        << Boxes.Last().Text.toStdString();
    EXPECT_EQ(Rows()->RecordCount(), 2);
    StartClicked(QStringLiteral("Компарирование не начато: его показания некуда записать.") + readOnly);
    Quit();
    EXPECT_TRUE(ReadFileBytes(DataBaseFileName()) == before);
    ::chmod(file.constData(), 0644);
}

// Values another tool may have left that the window cannot take: the
// extraction refuses the whole protocol with one message naming the value,
// and nothing of the window, the readings or the header changes.
TEST_F(ArchiveWindowTest, AnOddValueRefusesTheWholeProtocolAndIsNamed) {
    const struct {
        const char* Name;
        const char* Spoil;  // applied to the stored protocol and its readings
        const char16_t* Named;
    } cases[] = {
        {"range beyond a byte", "update archive set Combo_Res = 2147483648", u"«Combo_Res» (2147483648)"},
        {"readings without values", "update data_archive set U20 = null, Uizm = null, miss = null",
         u"нет значения «U20» показания 1"},
        {"count beyond 32 bits", "update archive set num_meas = 2147483648", u"«num_meas» (2147483648)"},
        {"a temperature of -2^63", "update archive set Rref_temp = -9223372036854775808.0", u"«Rref_temp»"},
        {"an interval of 1e300", "update archive set interval = 1e300", u"«interval»"},
        {"a flag that is no flag", "update archive set without_term = 'может быть'", u"«without_term»"},
        {"a type longer than its edit", "update archive set Rx_type = 'МС3006-0123456789'", u"«Rx_type» длиннее 12"},
        {"a reading's number beyond 16 bits", "update data_archive set num = 70000 where num = 2", u"«num» показания 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        Db().ExecSQL(QStringLiteral("delete from archive"));
        Db().ExecSQL(QStringLiteral("delete from data_archive"));
        Store(8, 10.0002, 50012.5, 16, 18);
        TSqlProbe(DataBaseFileName()).Exec(QStringLiteral("PRAGMA ignore_check_constraints = ON; ") + QString::fromUtf8(c.Spoil));
        Db().ExecSQL(QStringLiteral("delete from data"));
        Db().ExecSQL(QStringLiteral("insert into data (num, U20, Uizm, miss) values (1, 0.25, 0, 0)"));
        Restart();
        Main->Combo_Res->SetItemIndex(3);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->FE_R20->SetValue(1.00003);
        const String sigma = Main->L_Sigma->Caption();
        const String header = Count(QStringLiteral("select count(*) from csm_data"));
        Archive = TCustomForm::Create<TFormArchive>(nullptr);
        FormArchive = Archive;
        Main->TB_Archive->Click();
        ProcessEvents();
        Boxes.Boxes.clear();
        Boxes.Answers = {mrYes, mrOk};
        const QByteArray file = ReadFileBytes(DataBaseFileName());
        Click(Archive->TB_FromArchive, TPoint(Archive->TB_FromArchive->Width() / 2, Archive->TB_FromArchive->Height() / 2));
        EXPECT_TRUE(ReadFileBytes(DataBaseFileName()) == file) << "the file changed";
        ASSERT_EQ(Boxes.Count(), 2);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_TRUE(Boxes.Last().Text.startsWith(QStringLiteral("Протокол не извлечён: "))) << Boxes.Last().Text.toStdString();
        EXPECT_TRUE(Boxes.Last().Text.contains(String::fromUtf16(c.Named))) << Boxes.Last().Text.toStdString();
        EXPECT_TRUE(Archive->Visible());
        EXPECT_EQ(Main->Combo_Res->ItemIndex(), 3);
        EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), 1.00003);
        EXPECT_DOUBLE_EQ(Main->FE_TempRref->Value(), 0);
        EXPECT_EQ(Main->L_Sigma->Caption(), sigma);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from data")), QStringLiteral("1"));
        EXPECT_EQ(Count(QStringLiteral("select count(*) from csm_data")), header);
        Boxes.Boxes.clear();
        Quit();
        delete Archive;
        Archive = nullptr;
    }
}

// The header the user typed for the protocols to come survives the
// extraction of an older protocol stored without one: the header dialog
// still shows it and the next protocol stored carries it. A protocol with a
// header of its own brings that header back, as before.
TEST_F(ArchiveWindowTest, ExtractionNeverEmptiesTheHeaderTheUserTyped) {
    Start();
    const long long older = Store(3, 1, 1, 4, 4);
    Db().ExecSQL(QStringLiteral("update archive set numb = null, date1 = null, description = '', name = null where id = ?"),
                 {Variant(older)});
    const long long own = Store(3, 1, 1, 4, 4, "42");
    Restart();
    ASSERT_TRUE(WithDialog([&] {
        for (const auto& [control, typed] : {std::pair<TWinControl*, const char16_t*>{Dialog->E_numb, u"17/5"},
                                             {Dialog->DTE_data_protocol, u"01022025"},
                                             {Dialog->E_description, u"АО Вектор"},
                                             {Dialog->E_name, u"Сидоров"}}) {
            Focus(control);
            TypeText(String::fromUtf16(typed));
        }
        PressKey(VK_ESCAPE);
    }));
    auto header = [&] { return Count(QStringLiteral("select numb || '|' || data_protocol || '|' || description || '|' || name from csm_data")); };
    const String typed = header();
    ASSERT_EQ(typed, QStringLiteral("17/5|2025-02-01|АО Вектор|Сидоров"));

    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    auto extract = [&](long long Id) {
        Main->TB_Archive->Click();
        ProcessEvents();
        ASSERT_TRUE(Rows()->Locate(QStringLiteral("id"), Variant(Id), {}));
        Boxes.Answers = {mrYes};
        Click(Archive->TB_FromArchive, TPoint(Archive->TB_FromArchive->Width() / 2, Archive->TB_FromArchive->Height() / 2));
        EXPECT_FALSE(Archive->Visible());
    };
    Boxes.Boxes.clear();
    extract(older);
    EXPECT_EQ(Boxes.Count(), 1);  // the question only
    EXPECT_EQ(header(), typed);
    ASSERT_TRUE(WithDialog([&] {
        EXPECT_EQ(Dialog->E_numb->Text(), QStringLiteral("17/5"));
        EXPECT_EQ(Dialog->DTE_data_protocol->Text(), QStringLiteral("01.02.2025"));
        EXPECT_EQ(Dialog->E_description->Text(), QStringLiteral("АО Вектор"));
        EXPECT_EQ(Dialog->E_name->Text(), QStringLiteral("Сидоров"));
        PressKey(VK_ESCAPE);
    }));
    // The extracted result stored again carries the typed header.
    Boxes.Answers = {mrYes};
    Click(Main->TB_PutInArchive, TPoint(Main->TB_PutInArchive->Width() / 2, Main->TB_PutInArchive->Height() / 2));
    EXPECT_EQ(Count(QStringLiteral("select numb || '|' || date1 || '|' || description || '|' || name from archive "
                                   "where id = (select max(id) from archive)")),
              typed);
    // A protocol with a header of its own brings it back.
    extract(own);
    EXPECT_EQ(header(), QStringLiteral("42|2024-03-05|ООО Ромашка|Петров"));
}

// A protocol with a header of its own brings back all of it: a value it was
// stored without (no owner, no date) is not filled in from the header the
// user typed for another, so that its extended protocol prints again as it
// was stored.
TEST_F(ArchiveWindowTest, AnExtractedProtocolsHeaderIsItsOwnWhole) {
    Start();
    const long long own = Store(3, 1, 1, 4, 4, "42");
    Db().ExecSQL(QStringLiteral("update archive set description = null, date1 = null where id = ?"), {Variant(own)});
    Restart();
    ASSERT_TRUE(WithDialog([&] {
        for (const auto& [control, typed] : {std::pair<TWinControl*, const char16_t*>{Dialog->E_numb, u"17/5"},
                                             {Dialog->DTE_data_protocol, u"01022025"},
                                             {Dialog->E_description, u"АО Вектор"},
                                             {Dialog->E_name, u"Сидоров"}}) {
            Focus(control);
            TypeText(String::fromUtf16(typed));
        }
        PressKey(VK_ESCAPE);
    }));
    auto header = [&] {
        return Count(QStringLiteral("select ifnull(numb, '') || '|' || ifnull(data_protocol, '') || '|' || "
                                    "ifnull(description, '') || '|' || ifnull(name, '') from csm_data"));
    };
    ASSERT_EQ(header(), QStringLiteral("17/5|2025-02-01|АО Вектор|Сидоров"));

    OpenArchive();
    ASSERT_TRUE(Rows()->Locate(QStringLiteral("id"), Variant(own), {}));
    Boxes.Answers = {mrYes};
    Click(Archive->TB_FromArchive, TPoint(Archive->TB_FromArchive->Width() / 2, Archive->TB_FromArchive->Height() / 2));
    EXPECT_FALSE(Archive->Visible());
    EXPECT_EQ(header(), QStringLiteral("42|||Петров"));
    ASSERT_TRUE(WithDialog([&] {
        EXPECT_EQ(Dialog->E_numb->Text(), QStringLiteral("42"));
        EXPECT_EQ(Dialog->E_description->Text(), String());
        EXPECT_EQ(Dialog->E_name->Text(), QStringLiteral("Петров"));
        PressKey(VK_ESCAPE);
    }));
    // Stored again, it is the protocol it was.
    Boxes.Answers = {mrYes};
    Click(Main->TB_PutInArchive, TPoint(Main->TB_PutInArchive->Width() / 2, Main->TB_PutInArchive->Height() / 2));
    EXPECT_EQ(Count(QStringLiteral("select ifnull(numb, '') || '|' || ifnull(date1, '') || '|' || "
                                   "ifnull(description, '') || '|' || ifnull(name, '') from archive where id = "
                                   "(select max(id) from archive)")),
              QStringLiteral("42|||Петров"));
}

// A range column declared as a float holding 1e300 is refused at the start
// in Russian; the archive window then says why it lists nothing, and no
// message in another language shows.
TEST_F(ArchiveWindowTest, AFloatRangeColumnIsRefusedInRussian) {
    Start();
    Store(3, 1, 1, 4, 4);
    Quit();
    TSqlProbe(DataBaseFileName())
        .Exec("ALTER TABLE archive DROP COLUMN Combo_Res; ALTER TABLE archive ADD COLUMN Combo_Res DOUBLE; "
              "UPDATE archive SET Combo_Res = 1e300");
    const QByteArray before = ReadFileBytes(DataBaseFileName());
    Boxes.Boxes.clear();
    Start();
    OpenArchive();
    ASSERT_EQ(Boxes.Count(), 2);
    EXPECT_TRUE(Boxes.Boxes.front().Text.contains(QStringLiteral("столбец Combo_Res не целочисленный")))
        << Boxes.Boxes.front().Text.toStdString();
    for (const auto& b : Boxes.Boxes) EXPECT_FALSE(b.Text.contains(QStringLiteral("Overflow"))) << b.Text.toStdString();
    Quit();
    EXPECT_TRUE(ReadFileBytes(DataBaseFileName()) == before);
}

// A store the file refuses says in Russian what happened; the engine's own
// words come last, as a detail, and no statement is shown.
TEST_F(ArchiveWindowTest, ARefusedStoreSaysInRussianWhy) {
    const struct {
        const char* Name;
        std::function<void(TDataBase&)> Spoil;
        const char16_t* Says;
    } cases[] = {
        // Every number of the protocols' key handed out.
        {"numbers exhausted",
         [](TDataBase& db) {
             db.ExecSQL(QStringLiteral("update sqlite_sequence set seq = 9223372036854775807 where name = 'archive'"));
         },
         u"номера записей таблицы «archive» исчерпаны"},
        // The file may not grow by a page: the engine's full disk.
        {"disk full",
         [](TDataBase& db) { sqlite3_exec(db.Handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr); },
         u"на диске нет места"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        Db().ExecSQL(QStringLiteral("delete from archive"));
        Db().ExecSQL(QStringLiteral("delete from sqlite_sequence"));  // numbers handed out by a case before
        Store(3, 1, 1, 4, 4);
        Db().ExecSQL(QStringLiteral("delete from data"));
        Db().ExecSQL(QStringLiteral("insert into data (num, U20, Uizm, miss) with recursive n(i) as (select 1 union all "
                                    "select i + 1 from n where i < 600) select i, 0.001, 0, 0 from n"));
        Restart();
        // The comparison's end, as far as storing cares.
        Main->Combo_Res->SetItemIndex(3);
        Main->Combo_ResChange(Main->Combo_Res);
        Main->TakeRunResult();
        c.Spoil(Db());
        const String stored = Count(QStringLiteral("select count(*) from archive"));
        Boxes.Boxes.clear();
        Boxes.Answers = {mrYes};
        Click(Main->TB_PutInArchive, TPoint(Main->TB_PutInArchive->Width() / 2, Main->TB_PutInArchive->Height() / 2));
        ASSERT_EQ(Boxes.Count(), 2);
        const String text = Boxes.Last().Text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Протокол не помещён в архив.\nДанные не записаны в базу данных")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(String::fromUtf16(c.Says))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Запрос"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("INSERT"))) << text.toStdString();
        // Words of another language only in the detail, after everything else.
        const int detail = text.indexOf(QStringLiteral("\nПодробности: "));
        ASSERT_GT(detail, 0);
        EXPECT_FALSE(text.left(detail).contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}(?![^«]*»)")))) << text.toStdString();
        EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), stored);
        Boxes.Boxes.clear();
        Quit();
    }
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

// The grid's menu opens as a person opens it, either reading way, after a
// fresh start: a right click on a protocol's row, the right button held,
// moved and let go, Shift+F10 and the menu key. It stands at the click (its
// reading-start corner there), under the current cell for the keys, and
// holds "Извлечь из архива" only, which asks the extraction question as
// the tool button does and extracts on "Да".
TEST_F(ArchiveWindowTest, TheGridsMenuOpensByMouseAndKeysAndExtractsInBothDirections) {
    Start();
    for (int i = 0; i < 3; ++i) Store(3, 1.00003, 0.99998, 4, 4, std::to_string(30 + i).c_str());
    Restart();
    OpenArchive();
    TDBGridLx* grid = Archive->DBGridLx;
    ASSERT_EQ(grid->DataRowCount(), 3);
    const String question = QStringLiteral("Извлечь протокол из архива?\nДанные текущего протокола будут потеряны.");
    const auto centre = [](const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); };
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        SetSysLocaleMiddleEast(rtl);
        Archive->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        ASSERT_EQ(grid->UseRightToLeftAlignment(), rtl);
        const TRect cell = grid->CellBoundsRect(grid->IndicatorOffset() + 2, grid->TopDataOffset() + (rtl ? 2 : 1));
        const TPoint at = grid->ClientToScreen(centre(cell));
        const auto expectMenuAt = [&](const TMenuSeen& Seen, TPoint P, const char* How) {
            SCOPED_TRACE(How);
            ASSERT_TRUE(Seen.Shown);
            EXPECT_TRUE(Seen.TopLevel);
            EXPECT_EQ(Seen.Items, QStringList{QStringLiteral("Извлечь из архива")});
            EXPECT_EQ(Seen.Geometry.top(), P.Y);
            EXPECT_EQ(rtl ? Seen.Geometry.left() + Seen.Geometry.width() : Seen.Geometry.left(), P.X);
        };
        {
            TMenuWatch person;
            ASSERT_TRUE(ClickScreen(at, mbRight));
            expectMenuAt(person.Seen, at, "a right click");
        }
        {
            TMenuWatch person;
            const TPoint released(at.X + (rtl ? -12 : 12), at.Y + 3);
            ASSERT_TRUE(PressScreen(at, mbRight));
            DragScreen(TPoint(at.X + (rtl ? -6 : 6), at.Y + 1));
            DragScreen(released);
            EXPECT_FALSE(person.Seen.Shown) << "nothing while the button is held";
            ReleaseScreen(released);
            expectMenuAt(person.Seen, released, "the right button held and let go");
        }
        // The keys go to the grid in the active window, its cell current.
        Archive->Handle()->activateWindow();
        ASSERT_TRUE(ClickScreen(at));
        const TPoint under = grid->ClientToScreen(TPoint(rtl ? cell.Right : cell.Left, cell.Bottom));
        for (const auto& [key, shift, how] : {std::tuple{VK_F10, TShiftState{ssShift}, "Shift+F10"},
                                              std::tuple{VK_APPS, TShiftState(), "the menu key"}}) {
            // (The offscreen platform gives the focus back to no widget
            // when a menu closes.)
            grid->SetFocus();
            ProcessEvents();
            ASSERT_TRUE(grid->Focused());
            TMenuWatch person;
            PressKey(key, shift);
            expectMenuAt(person.Seen, under, how);
        }
        // Its item asks the extraction question; "Нет" keeps all as it is.
        Boxes.Answers = {mrNo};
        const int asked = Boxes.Count();
        {
            TMenuWatch person({QStringLiteral("Извлечь из архива")});
            ASSERT_TRUE(ClickScreen(at, mbRight));
        }
        ASSERT_EQ(Boxes.Count(), asked + 1);
        EXPECT_EQ(Boxes.Last().Text, question);
        EXPECT_TRUE(Archive->Visible());
    }
    // "Да": the current protocol is extracted and the window closes.
    SetSysLocaleMiddleEast(false);
    Archive->SetBiDiMode(bdLeftToRight);
    ProcessEvents();
    const TPoint at = grid->ClientToScreen(
        centre(grid->CellBoundsRect(grid->IndicatorOffset() + 2, grid->TopDataOffset() + 1)));
    ASSERT_TRUE(ClickScreen(at));
    const String numb = Rows()->FieldByName(QStringLiteral("numb"))->AsString();
    Boxes.Answers = {mrYes};
    {
        TMenuWatch person({QStringLiteral("Извлечь из архива")});
        ASSERT_TRUE(ClickScreen(at, mbRight));
    }
    EXPECT_FALSE(Archive->Visible());
    EXPECT_EQ(Count(QStringLiteral("select numb from csm_data")), numb);
}

TEST_F(ArchiveWindowTest, WindowPlacesAndTheRecordAreKeptInTheSettings) {
    Start();
    for (int i = 0; i < 3; ++i) Store(3, 1, 1, 4, 4);
    Quit();
    {
        TIniFile ini(SettingsFileName());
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
    Main->TB_Archive->Click();
    Archive->SetBounds(30, 40, 900, 320);
    Rows()->SetRecNo(3);
    Quit();
    TIniFile ini(SettingsFileName());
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
    Main->TB_Archive->Click();
    TColumnLx* c = numbColumn();
    ASSERT_TRUE(c);
    c->SetWidth(123);
    Archive->DBGridLx->TitleButtonClick(c, false);
    ASSERT_EQ(c->Title()->SortMarker(), smDownLx);
    Rows()->First();
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("numb"))->AsString(), "1");
    Archive->Close();
    Quit();
    EXPECT_FALSE(TIniFile(SettingsFileName()).ReadString(QStringLiteral("ArchiveParams"),
                                                           QStringLiteral("DBGridLx.numb"), String()).isEmpty());
    // At the next start the width and the marker come back, and the rows are
    // in the marker's order, not in the order they were stored.
    StartAll();
    Main->TB_Archive->Click();
    c = numbColumn();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Width(), 123);
    EXPECT_EQ(c->Title()->SortMarker(), smDownLx);
    Rows()->First();
    EXPECT_EQ(Rows()->FieldByName(QStringLiteral("numb"))->AsString(), "1");
}

// A cell of the archive typed into and not left yet is posted when the
// window closes, and when the program closes with the window open.
TEST_F(ArchiveWindowTest, ACellEditIsPostedWhenTheWindowOrTheProgramCloses) {
    Start();
    Store(3, 1, 1, 4, 4);
    Quit();
    for (const char* name : {"Сидоров", "Кузнецов"}) {
        SCOPED_TRACE(name);
        StartAll();
        Archive->Show();
        ProcessEvents();
        TDBGridLx* grid = Archive->DBGridLx;
        TColumnLx* c = grid->FindFieldColumn(QStringLiteral("name"));
        ASSERT_TRUE(c);
        const TRect cell = grid->CellRect(grid->DataToGridColumn(c->Index()), grid->TopDataOffset());
        Click(grid, TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
        ASSERT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("name"));
        TypeIntoCell(QString::fromUtf8(name));
        if (QString::fromUtf8(name) == QStringLiteral("Сидоров")) {
            Click(Archive->TB_Exit);
            EXPECT_FALSE(Archive->Visible());
        }
        Quit();
        EXPECT_EQ(Count(QStringLiteral("select name from archive")), QString::fromUtf8(name));
        delete List;
        delete Archive;
        List = nullptr;
        Archive = nullptr;
    }
    EXPECT_EQ(Boxes.Count(), 0);
}

// A measure's number typed at full speed into the closed "№ меры" cell, as
// a barcode scanner types it, or waiting while the program was busy: the
// first key opens the cell, and every character keeps its place, on the
// screen and in the stored protocol.
TEST_F(ArchiveWindowTest, AMeasureNumberTypedAtFullSpeedKeepsItsOrder) {
    Start();
    Store(3, 1, 1, 4, 4);
    Quit();
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued while busy" : "typed without a pause");
        StartAll();
        Archive->Show();
        ProcessEvents();
        TDBGridLx* grid = Archive->DBGridLx;
        TColumnLx* c = grid->FindFieldColumn(QStringLiteral("Rx_num"));
        ASSERT_TRUE(c);
        ASSERT_EQ(c->Title()->Caption(), QStringLiteral("№ меры"));
        const TRect cell = grid->CellRect(grid->DataToGridColumn(c->Index()), grid->TopDataOffset());
        ASSERT_TRUE(
            ClickScreen(grid->ClientToScreen(TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2))));
        ProcessEvents();
        ASSERT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("Rx_num"));
        ASSERT_FALSE(grid->InplaceEditor() && grid->InplaceEditor()->Visible());
        if (queued) {
            for (const char k : {'Q', 'W', 'E', 'R', 'T', 'Y'}) QueueKeyPress(Word(k));
        } else {
            TypeText(QStringLiteral("qwerty"));
        }
        ProcessEvents();
        ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->Visible());
        EXPECT_EQ(grid->InplaceEditor()->Text(), QStringLiteral("qwerty"));
        Snapshot(Archive, queued ? "archive_typed_ahead_queued" : "archive_typed_ahead");
        Quit();
        EXPECT_EQ(Count(QStringLiteral("select Rx_num from archive")), QStringLiteral("qwerty"));
        delete List;
        delete Archive;
        List = nullptr;
        Archive = nullptr;
    }
    EXPECT_EQ(Boxes.Count(), 0);
}

// A protocol's date in the archive, as a person changes it: the cell's
// calendar (Alt+Down) with its year box open (a click on the year) takes the
// digits typed, Enter takes the typed year and Esc gives it up, the calendar
// staying open; closed with the box open, it opens again on its days. The
// cell and the stored date are left alone. In both reading directions.
TEST_F(ArchiveWindowTest, ADateCellsCalendarYearBoxTakesTheKeysTypedInTheCell) {
    Start();
    Store(3, 1, 1, 4, 4);
    Quit();
    const String stored = Count(QStringLiteral("select date1 from archive"));
    const TRightToLeftAllowed rightToLeft;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        StartAll();
        Archive->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Main->TB_Archive->Click();
        ProcessEvents();
        TDBGridLx* grid = Archive->DBGridLx;
        ASSERT_EQ(grid->UseRightToLeftAlignment(), rtl);
        TColumnLx* c = grid->FindFieldColumn(QStringLiteral("date1"));
        ASSERT_TRUE(c);
        ASSERT_EQ(c->Title()->Caption(), QStringLiteral("Дата"));
        const TRect cell = grid->CellRect(grid->DataToGridColumn(c->Index()), grid->TopDataOffset());
        ASSERT_TRUE(
            ClickScreen(grid->ClientToScreen(TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2))));
        ProcessEvents();
        ASSERT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("date1"));
        PressKey(VK_F2);
        ProcessEvents();
        auto* e = dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor());
        ASSERT_TRUE(e && e->Visible());
        const String shown = e->Text();
        ASSERT_EQ(shown, QStringLiteral("05.03.2024"));
        PressKey(VK_DOWN, TShiftState{ssAlt});
        ProcessEvents();
        ASSERT_TRUE(e->ListVisible());
        TPopupMonthCalendarLx* cal = e->PopupMonthCalendar();
        ASSERT_TRUE(cal && cal->Handle()->isVisible());
        ASSERT_TRUE(OpenCalendarYearBox(cal));
        TypeText(QStringLiteral("2025"));
        EXPECT_EQ(e->Text(), shown) << "the digits are the year box's";
        Snapshot(Archive, rtl ? "archive_date_year_box_rtl" : "archive_date_year_box");
        PressKey(VK_RETURN);
        ProcessEvents();
        EXPECT_TRUE(e->ListVisible()) << "Enter finishes the year, the calendar stays";
        EXPECT_FALSE(cal->YearBoxOpen());
        EXPECT_EQ(cal->Calendar()->yearShown(), 2025);
        ASSERT_TRUE(OpenCalendarYearBox(cal));
        TypeText(QStringLiteral("1999"));
        PressKey(VK_ESCAPE);
        ProcessEvents();
        EXPECT_TRUE(e->ListVisible()) << "Esc closes the year box only";
        EXPECT_FALSE(cal->YearBoxOpen());
        EXPECT_EQ(cal->Calendar()->yearShown(), 2025);
        // Closed by its button with the year box open, it opens on its days.
        ASSERT_TRUE(OpenCalendarYearBox(cal));
        TControl* b = e->ButtonControl(0);
        ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
        ProcessEvents();
        ASSERT_FALSE(e->ListVisible());
        PressKey(VK_DOWN, TShiftState{ssAlt});
        ProcessEvents();
        ASSERT_TRUE(e->ListVisible());
        EXPECT_FALSE(cal->YearBoxOpen()) << "the calendar opens on its days";
        PressKey(VK_ESCAPE);
        ProcessEvents();
        EXPECT_FALSE(e->ListVisible());
        EXPECT_EQ(e->Text(), shown);
        PressKey(VK_ESCAPE);
        ProcessEvents();
        Quit();
        EXPECT_EQ(Count(QStringLiteral("select date1 from archive")), stored);
        delete List;
        delete Archive;
        List = nullptr;
        Archive = nullptr;
    }
    EXPECT_EQ(Boxes.Count(), 0);
}

// Protocols stored while the archive window was hidden take their places
// in the order its sort marker shows when it is shown again.
TEST_F(ArchiveWindowTest, StoredProtocolsTakeTheirPlacesInTheMarkedSort) {
    Start();
    for (double rx : {300.0, 100.0, 200.0}) Store(5, 100, rx, 2, 2);
    Quit();
    StartAll();
    Main->TB_Archive->Click();
    ProcessEvents();
    TColumnLx* c = Archive->DBGridLx->FindFieldColumn(QStringLiteral("Rx"));
    ASSERT_TRUE(c);
    Archive->DBGridLx->TitleButtonClick(c, false);
    const TSortMarkerLx marker = c->Title()->SortMarker();
    ASSERT_NE(marker, smNoneLx);
    Click(Archive->TB_Exit);
    ASSERT_FALSE(Archive->Visible());

    // A finished comparison of Rx 150 Ом stored from the main window.
    Main->Combo_Res->SetItemIndex(5);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->ResultRx = 150;
    Main->TakeRunResult();
    Boxes.Answers = {mrYes};
    Main->TB_PutInArchive->Click();
    ASSERT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("4"));

    Main->TB_Archive->Click();
    ProcessEvents();
    std::vector<double> shown;
    for (Rows()->First(); !Rows()->Eof(); Rows()->Next()) shown.push_back(Rows()->FieldByName(QStringLiteral("Rx"))->AsFloat());
    const std::vector<double> sorted = marker == smUpLx ? std::vector<double>{300, 200, 150, 100}
                                                          : std::vector<double>{100, 150, 200, 300};
    EXPECT_EQ(shown, sorted);
    EXPECT_EQ(c->Title()->SortMarker(), marker);
}

// A condition in the filter row that is no number for a number column is
// refused in Russian, as everything the program says.
TEST_F(ArchiveWindowTest, AFilterThatIsNoNumberIsRefusedInRussian) {
    Start();
    Store(5, 100, 100.01, 2, 2);
    Quit();
    StartAll();
    Main->TB_Archive->Click();
    ProcessEvents();
    TDBGridLx* grid = Archive->DBGridLx;
    TColumnLx* c = grid->FindFieldColumn(QStringLiteral("Rx"));
    ASSERT_TRUE(c);
    const TRect cell = grid->CellRect(grid->DataToGridColumn(c->Index()), grid->TopDataOffset() - 1);
    Click(grid, TPoint(cell.Left + 8, cell.Top + cell.Height() / 2));
    ProcessEvents();
    ASSERT_NE(grid->FilterEdit(), nullptr);
    TypeText(QStringLiteral("abc"));
    PressKey(VK_RETURN);
    ProcessEvents();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("'abc' не является правильным числом")))
        << Boxes.Last().Text.toStdString();
    // Nothing in English but what was typed.
    EXPECT_FALSE(String(Boxes.Last().Text).remove(QStringLiteral("abc")).contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
        << Boxes.Last().Text.toStdString();
}

// After a refused condition the filter row shows the condition the list is
// filtered by: the one applied before (or none), not the refused text,
// both in the cell's editor and in the cell once it is left.
TEST_F(ArchiveWindowTest, ARefusedFilterGivesBackTheAppliedCondition) {
    Start();
    for (double rx : {100.01, 250.0, 300.0}) Store(5, 100, rx, 2, 2);
    Quit();
    StartAll();
    Main->TB_Archive->Click();
    ProcessEvents();
    TDBGridLx* grid = Archive->DBGridLx;
    TColumnLx* c = grid->FindFieldColumn(QStringLiteral("Rx"));
    ASSERT_TRUE(c);
    const int index = c->Index();
    // Where the column's cells are on the screen now.
    auto cellAt = [&](int row) {
        const TRect r = grid->CellRect(grid->DataToGridColumn(index), row);
        return TPoint(r.Left + 8, r.Top + r.Height() / 2);
    };
    const struct {
        const char* Name;
        const char16_t* Typed;
        bool Refused;
        const char16_t* Shown;  // the condition the filter row shows afterwards
        int Rows;
    } steps[] = {
        {"refused with no condition applied", u"abc", true, u"", 3},
        {"a condition applied", u"<260", false, u"<260", 2},
        {"refused over it", u"abc", true, u"<260", 2},
        {"the condition cleared", u"", false, u"", 3},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.Name);
        const int boxes = Boxes.Count();
        Click(grid, cellAt(grid->TopDataOffset() - 1));
        ProcessEvents();
        ASSERT_NE(grid->FilterEdit(), nullptr);
        ASSERT_EQ(grid->FilterCol(), index);
        // What the cell holds is taken away key by key, on both sides of the
        // caret, then the new text typed.
        for (int i = grid->FilterEdit()->Text().size(); i > 0; --i) {
            PressKey(VK_DELETE);
            PressKey(VK_BACK);
        }
        ASSERT_EQ(grid->FilterEdit()->Text(), String());
        TypeText(String::fromUtf16(st.Typed));
        PressKey(VK_RETURN);
        ProcessEvents();
        EXPECT_EQ(Boxes.Count(), boxes + (st.Refused ? 1 : 0));
        EXPECT_EQ(c->STFilter()->ExpressionStr(), String::fromUtf16(st.Shown));
        EXPECT_EQ(grid->FilterEdit()->Text(), String::fromUtf16(st.Shown));
        EXPECT_EQ(Rows()->RecordCount(), st.Rows);
        // Left for the list, the cell keeps showing it.
        Click(grid, cellAt(grid->TopDataOffset()));
        ProcessEvents();
        EXPECT_EQ(grid->FilterCellText(index), String::fromUtf16(st.Shown));
        EXPECT_EQ(Rows()->RecordCount(), st.Rows);
    }
    Snapshot(Archive, "archive-refused-filter");
}

// The result columns "Z, %" and "σ, %" hold texts of 255 characters in the
// file but short numbers in fact: they open as wide as such a number, so
// that the columns after them (Rоп, "Декада", "Ступень") are in reach; a
// width the user gave them and the layout kept comes back as it was.
TEST_F(ArchiveWindowTest, ResultColumnsOpenAsWideAsTheirNumbers) {
    Start();
    Store(5, 100, 100.01, 2, 2);
    Db().ExecSQL(QStringLiteral("update archive set sigma = '-999,9999999%', sigmacompare = '0,000123%'"));
    Quit();
    StartAll();
    Main->TB_Archive->Click();
    ProcessEvents();
    TDBGridLx* grid = Archive->DBGridLx;
    TCanvas* canvas = grid->Canvas();
    canvas->Font()->Assign(grid->Font());
    for (const char* field : {"sigma", "sigmacompare"}) {
        SCOPED_TRACE(field);
        TColumnLx* c = grid->FindFieldColumn(QString::fromLatin1(field));
        ASSERT_TRUE(c);
        const String value = Rows()->FieldByName(QString::fromLatin1(field))->AsString();
        // The whole number shows, and not much more than it.
        EXPECT_GE(c->Width(), canvas->TextWidth(value) + 4);
        EXPECT_LE(c->Width(), 2 * canvas->TextWidth(value) + 8);
    }
    // Rоп, the decade and the stage within a few screens of the window's
    // left edge, not thousands of pixels away.
    int left = 0;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        TColumnLx* c = grid->Columns()->GetColumn(i);
        if (c->FieldName() == QStringLiteral("stage")) break;
        left += c->Width();
    }
    EXPECT_LT(left, 2200);
    // Scrolled to the right, the decade's column is on the screen with the
    // result columns.
    const int sigmaCol = grid->DataToGridColumn(grid->FindFieldColumn(QStringLiteral("sigma"))->Index());
    grid->SetLeftCol(sigmaCol);
    ProcessEvents();
    const TRect decade =
        grid->CellRect(grid->DataToGridColumn(grid->FindFieldColumn(QStringLiteral("decade"))->Index()),
                       grid->TopDataOffset());
    EXPECT_GT(decade.Right, decade.Left);
    EXPECT_LE(decade.Right, grid->ClientWidth());
    Snapshot(Archive, "archive-result-columns");

    // A width of the user's, kept by the layout, comes back.
    grid->FindFieldColumn(QStringLiteral("sigma"))->SetWidth(400);
    Archive->Close();
    Quit();
    delete List;
    delete Archive;
    List = nullptr;
    Archive = nullptr;
    StartAll();
    Main->TB_Archive->Click();
    ProcessEvents();
    EXPECT_EQ(Archive->DBGridLx->FindFieldColumn(QStringLiteral("sigma"))->Width(), 400);
}

// A hand-damaged layout section is passed over: the window comes up with
// its own columns and lists the protocols, without a message.
TEST_F(ArchiveWindowTest, ADamagedLayoutIsIgnored) {
    Start();
    Store(3, 1, 1, 4, 4);
    Quit();
    {
        TIniFile ini(SettingsFileName());
        const char* const damaged[][2] = {{"DBGridLx.numb", "x,y,z"},         {"DBGridLx.Rx", "0,-40,9,7"},
                                          {"DBGridLx.date1", "99,99999999999"}, {"DBGridLx", "\x01\x02"},
                                          {"DBGridLx.nosuch", "0,10,0,0,0,7,0,0,1"}};
        for (const auto& d : damaged)
            ini.WriteString(QStringLiteral("ArchiveParams"), QString::fromLatin1(d[0]), QString::fromLatin1(d[1]));
    }
    StartAll();
    Main->TB_Archive->Click();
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

    // The second Ctrl+F opens the find window over the archive, modal: the
    // key's own call waits while the person works in it and closes it.
    struct TSeen {
        bool Shown = false;
        TCustomDBGridLx* Grid = nullptr;
        String Text, FindIn, Found;
    } seen;
    QObject scope;
    QTimer person;
    person.setInterval(5);
    QObject::connect(&person, &QTimer::timeout, [&] {
        TDBGridLxFindDlg* find = DBGridLxFindDlg();
        if (seen.Shown || !find || !find->HandleAllocated() || QApplication::activeModalWidget() != find->Handle() ||
            !find->Handle()->isVisible())
            return;
        seen.Shown = true;
        seen.Grid = find->Grid();
        seen.Text = find->cbText->Text();
        seen.FindIn = find->cbFindIn->Text();
        QTimer::singleShot(0, &scope, [&, find] {
            find->cbText->SetText(String());
            PressKeyTo(find->cbText, '7');
            find->cbMatchinType->SetItemIndex(1);  // the whole cell
            PressKeyTo(find->cbText, VK_RETURN);
            seen.Found = numb();
            TButton* close = find->bCancel;
            ClickScreen(close->ClientToScreen(TPoint(close->Width() / 2, close->Height() / 2)));
        });
    });
    person.start();
    PressKey('F', TShiftState{ssCtrl});
    person.stop();
    ProcessEvents();
    EXPECT_FALSE(grid->InplaceSearching());
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Grid, grid);
    EXPECT_EQ(seen.Text, String());  // the find window starts empty
    EXPECT_EQ(seen.FindIn, QStringLiteral("№"));  // the column searched by typing
    EXPECT_EQ(seen.Found, QStringLiteral("7"));
    EXPECT_EQ(numb(), QStringLiteral("7"));
    EXPECT_FALSE(DBGridLxFindDlg()->Handle()->isVisible());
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

// While readings come in, the list cannot change the Rоп they are computed
// from: the button says so and the main window keeps its values.
TEST_F(ListRrefTest, AnEntryDoesNotBecomeTheReferenceWhileMeasuring) {
    StartAll();
    Add(100.004, "Р3030");
    Entries()->Close();
    Entries()->Open();
    OnRange(5, 100);
    Main->Rref_Type->SetText(QStringLiteral("старый"));
    TestHooks::Click(Main->B_ListRref);
    ASSERT_TRUE(List->Visible());
    for (const bool ohmmeter : {false, true}) {
        SCOPED_TRACE(ohmmeter);
        // An ohmmeter run or a comparison: readings come in either way.
        Main->ComparisonState.OhmmeterMode = ohmmeter;
        Main->Phase = 3;
        Boxes.Boxes.clear();
        TestHooks::Click(List->B_FromTable);
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Rоп нельзя изменить, пока идёт измерение."));
        EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), 100);
        EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("старый"));
        Main->Phase = 0;
        Main->ComparisonState.OhmmeterMode = false;
    }
    // Measuring no more: the entry is taken.
    Boxes.Boxes.clear();
    TestHooks::Click(List->B_FromTable);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_DOUBLE_EQ(Main->FE_R20->Value(), 100.004);
    EXPECT_EQ(Main->Rref_Type->Text(), QStringLiteral("Р3030"));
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

// "добавить строку" puts the operator into the new row's first cell; what
// is typed there and not left yet is kept when the window closes, and when
// the program closes.
TEST_F(ListRrefTest, AnAddedRowIsTypedIntoAndKeptWhenTheWindowOrTheProgramCloses) {
    StartAll();
    List->Show();
    ProcessEvents();
    TDBGridLx* grid = List->DBGridLxRref;
    struct {
        const char* Type;
        const char* Numb;
        bool ByProgram;
    } rows[] = {{"Р3030", "0042", false}, {"Р331", "17", true}};
    int count = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Type);
        Click(List->B_Add);
        EXPECT_EQ(List->ActiveControl(), grid);
        ASSERT_TRUE(grid->SelectedField());
        EXPECT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("type"));
        TypeIntoCell(QString::fromUtf8(r.Type));
        PressKey(VK_TAB);
        TypeIntoCell(QString::fromUtf8(r.Numb));
        if (r.ByProgram) {
            Quit();
        } else {
            List->Close();
            EXPECT_FALSE(List->Visible());
        }
        ++count;
        EXPECT_EQ(Count(QStringLiteral("select count(*) from Rref")), QString::number(count));
        EXPECT_EQ(Count(QStringLiteral("select type || ' ' || numb from Rref order by id desc limit 1")),
                  QString::fromUtf8(r.Type) + u' ' + QString::fromUtf8(r.Numb));
        if (!r.ByProgram) List->Show();
    }
    EXPECT_EQ(Boxes.Count(), 0);
}

// A value the list cannot take keeps the window open with the reason.
TEST_F(ListRrefTest, AValueTheListCannotTakeKeepsTheWindowOpen) {
    StartAll();
    List->Show();
    ProcessEvents();
    Click(List->B_Add);
    for (int i = 0; i < 2; ++i) PressKey(VK_TAB);
    ASSERT_EQ(List->DBGridLxRref->SelectedField()->FieldName(), QStringLiteral("res"));
    TypeIntoCell(QStringLiteral("1-2"));
    List->Close();
    EXPECT_TRUE(List->Visible());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("Значение «1-2» поля «res» не является числом")))
        << Boxes.Last().Text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Rref")), QStringLiteral("0"));
}

// Another program holds the database while the operator opens the archive,
// takes a protocol back from it, and stores one: each of them waits for the
// lock with the wait cursor over the windows, then says that the database
// is held; the message shows with the windows' own cursor again.
TEST_F(ArchiveWindowTest, ALockedDatabaseShowsTheWaitCursorWhileTheProgramWaits) {
    Start();
    Store(3, 1, 1, 4, 4);
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    Main->Show();
    ProcessEvents();
    const auto cursor = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::ArrowCursor;
    };
    // The cursor over the windows at each message box.
    std::vector<Qt::CursorShape> atBoxes;
    TMessageBoxHook recorder = SetMessageBoxHook(nullptr);
    SetMessageBoxHook([&](const TMessageBoxInfo& Info) {
        atBoxes.push_back(cursor());
        return recorder(Info);
    });
    const auto centre = [](TControl* c) { return TPoint(c->Width() / 2, c->Height() / 2); };
    // The operator's action while another program holds the file: the
    // cursor over the windows each time the wait looks at the clock (which
    // moves half a second a look, so that the five seconds the program
    // waits are over at once), and the message the action ends with.
    const auto whileHeld = [&](const char* What, const std::function<void()>& Act) {
        SCOPED_TRACE(What);
        TSqlProbe other(DataBaseFileName());
        other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        std::vector<Qt::CursorShape> waiting;
        std::uint64_t now = 1000000;
        Clock::SetTickSource([&] {
            waiting.push_back(cursor());
            return now += 500;
        });
        const int before = Boxes.Count();
        atBoxes.clear();
        Act();
        Clock::SetTickSource({});
        other.Exec(QStringLiteral("ROLLBACK"));
        EXPECT_GE(std::count(waiting.begin(), waiting.end(), Qt::WaitCursor), 5);
        ASSERT_GT(Boxes.Count(), before);
        EXPECT_TRUE(Boxes.Last().Text.contains(QStringLiteral("заблокирована другой программой")))
            << Boxes.Last().Text.toStdString();
        ASSERT_FALSE(atBoxes.empty());
        EXPECT_NE(atBoxes.back(), Qt::WaitCursor);
        ProcessEvents();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    };
    whileHeld("the archive opened", [&] { Click(Main->TB_Archive, centre(Main->TB_Archive)); });
    Archive->Close();
    ProcessEvents();
    Click(Main->TB_Archive, centre(Main->TB_Archive));
    ProcessEvents();
    ASSERT_TRUE(Archive->Visible());
    ASSERT_EQ(Rows()->RecordCount(), 1);
    whileHeld("a protocol taken back", [&] {
        Boxes.Answers = {mrYes};
        Click(Archive->TB_FromArchive, centre(Archive->TB_FromArchive));
    });
    // Taken back once the file is free: the main window holds a result.
    Boxes.Answers = {mrYes};
    Click(Archive->TB_FromArchive, centre(Archive->TB_FromArchive));
    ASSERT_FALSE(Archive->Visible());
    ASSERT_TRUE(Main->ResultShown());
    whileHeld("a protocol stored", [&] {
        Boxes.Answers = {mrYes};
        Click(Main->TB_PutInArchive, centre(Main->TB_PutInArchive));
    });
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("1"));
    SetMessageBoxHook(recorder);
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

// ------------------------------------------------------------ grid lines read either way

namespace {

// The grid's client area as a person sees it.
QImage SeenGrid(TDBGridLx* Grid) {
    ProcessEvents();
    const TPoint o = Grid->ClientToScreen(TPoint(0, 0));
    return GrabScreen(TRect(o.X, o.Y, o.X + Grid->ClientWidth(), o.Y + Grid->ClientHeight()));
}

// Read from right to left, a grid of the program's windows shows every line
// of its left-to-right picture at the mirrored place: the lines right of
// and under every cell, titles, record marks and data alike. The window is
// red behind the grid, so a line the grid leaves out shows red.
void ExpectLinesMirrored(TCustomForm* Window, TDBGridLx* Grid, const char* Snapshot) {
    Window->SetColor(clRed);
    SetSysLocaleMiddleEast(false);
    Window->SetBiDiMode(bdLeftToRight);
    const QImage ltr = SeenGrid(Grid);
    std::vector<TPoint> lines;
    const int rows = Grid->TopDataOffset() + Grid->DataRowCount();
    for (int col = 0; col < Grid->ColCount(); ++col)
        for (int row = 0; row < rows; ++row) {
            const TRect r = Grid->CellRect(col, row);
            if (r.IsEmpty()) continue;
            for (int y = r.Top; y < r.Bottom && r.Right < ltr.width(); ++y) lines.push_back(TPoint(r.Right, y));
            for (int x = r.Left; x < std::min(r.Right, ltr.width()) && r.Bottom < ltr.height(); ++x)
                lines.push_back(TPoint(x, r.Bottom));
        }
    ASSERT_GT(lines.size(), 500u);
    SetSysLocaleMiddleEast(true);
    Window->SetBiDiMode(bdRightToLeft);
    ProcessEvents();
    ASSERT_TRUE(Grid->UseRightToLeftAlignment());
    const QImage rtl = SeenGrid(Grid);
    if (const String folder = SnapshotFolder(); !folder.isEmpty())
        SaveWindowPicture(Window, folder, QString::fromUtf8(Snapshot));
    SetSysLocaleMiddleEast(false);
    ASSERT_EQ(ltr.size(), rtl.size());
    const QRgb red = 0xFF0000;
    int wrong = 0, shownRed = 0;
    for (const TPoint& p : lines) {
        const QRgb l = ltr.pixel(p.X, p.Y) & 0xFFFFFF, r = rtl.pixel(ltr.width() - 1 - p.X, p.Y) & 0xFFFFFF;
        shownRed += (l == red) + (r == red);
        if (l != r && ++wrong <= 5)
            ADD_FAILURE() << "line pixel " << p.X << "," << p.Y << ": left to right " << std::hex << l
                          << ", right to left " << r;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(shownRed, 0) << "the window behind the grid shows through its lines";
    for (int y = 0; y < rtl.height(); ++y)
        for (int x = 0; x < rtl.width(); ++x)
            if ((rtl.pixel(x, y) & 0xFFFFFF) == red) {
                ADD_FAILURE() << "the window shows through the right-to-left grid at " << x << "," << y;
                return;
            }
}

class GridLinesTest : public ArchiveWindowTest {};

TEST_F(GridLinesTest, TheReadingsGridShowsItsLinesInBothReadingDirections) {
    Start();
    Main->DataBase().ExecSQL(QStringLiteral("delete from data"));
    for (int i = 1; i <= 4; ++i)
        Main->DataBase().ExecSQL(QStringLiteral("insert into data (num, U20, Uizm, miss) values (?, ?, 0.0001, ?)"),
                                 {Variant(i), Variant(0.001 * i), Variant(i == 2)});
    Restart();
    Main->Show();
    ProcessEvents();
    ASSERT_EQ(Main->DBGridLx->DataRowCount(), 4);
    ExpectLinesMirrored(Main, Main->DBGridLx, "main-readings-rtl");
}

TEST_F(GridLinesTest, TheArchiveGridShowsItsLinesInBothReadingDirections) {
    Start();
    for (int i = 0; i < 4; ++i) Store(3, 1.00003, 0.99998, 2, 2, std::to_string(20 + i).c_str());
    Restart();
    OpenArchive();
    ASSERT_EQ(Archive->DBGridLx->DataRowCount(), 4);
    ExpectLinesMirrored(Archive, Archive->DBGridLx, "archive-rtl");
}

}  // namespace

// Three protocols picked with Ctrl and the mouse: the current one in the
// selection colour, the other two in its light tint; grey once the window
// loses the focus.
TEST_F(ArchiveWindowTest, PickedProtocolsAreTintedAndGreyWithoutTheFocus) {
    Start();
    for (int i = 0; i < 5; ++i) Store(3, 1, 1, 4, 4, std::to_string(20 + i).c_str());
    Restart();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    Main->TB_Archive->Click();
    ProcessEvents();
    TDBGridLx* g = Archive->DBGridLx;
    ASSERT_EQ(g->DataRowCount(), 5);
    const int top = g->TopDataOffset();
    // Picked on the record marks at the left.
    auto mark = [&](int DataRow) {
        const TRect r = g->CellRect(0, top + DataRow);
        return TPoint(r.Left + 3, r.Top + r.Height() / 2);
    };
    Click(g, mark(0));
    Click(g, mark(2), mbLeft, TShiftState{ssCtrl});
    Click(g, mark(4), mbLeft, TShiftState{ssCtrl});
    KeyUp(VK_CONTROL);
    ProcessEvents();
    ASSERT_EQ(g->SelectedRows()->Count(), 3);
    const int col = g->Col();
    // A cell's colour: its bottom-left corner inside the lines, clear of text.
    TPoint ImgAt;
    auto grab = [&] {
        ImgAt = Archive->ClientToScreen(TPoint(0, 0));
        return GrabScreen(TRect(ImgAt.X, ImgAt.Y, ImgAt.X + Archive->ClientWidth(), ImgAt.Y + Archive->ClientHeight()));
    };
    auto colour = [&](const QImage& Img, int DataRow) {
        const TRect r = g->CellRect(col, top + DataRow);
        const TPoint p0 = g->ClientToScreen(TPoint(0, 0));
        const QRgb p = Img.pixel(r.Left + 1 + p0.X - ImgAt.X, r.Bottom - 2 + p0.Y - ImgAt.Y);
        return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    };
    QImage img = grab();
    Snapshot(Archive, "archive-three-picked-focused");
    EXPECT_EQ(colour(img, 4), TColor(ColorToRGB(clHighlight)));
    EXPECT_EQ(colour(img, 0), TColor(0xEACACA));
    EXPECT_EQ(colour(img, 2), TColor(0xEACACA));
    EXPECT_EQ(colour(img, 1), TColor(ColorToRGB(clWindow)));
    // Another window takes the focus: a click into its edit.
    TForm other(nullptr);
    other.SetBounds(Archive->Left(), Archive->Top() + Archive->Height() + 10, 200, 60);
    auto* edit = new TEdit(&other);
    edit->SetParent(&other);
    edit->SetBounds(10, 10, 150, 22);
    other.Show();
    ProcessEvents();
    Click(edit, TPoint(20, 10));
    ProcessEvents();
    ASSERT_FALSE(g->Focused());
    img = grab();
    Snapshot(Archive, "archive-three-picked-unfocused");
    EXPECT_EQ(colour(img, 4), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(colour(img, 0), TColor(0xD4D4D4));
    EXPECT_EQ(colour(img, 2), TColor(0xD4D4D4));
    EXPECT_EQ(colour(img, 1), TColor(ColorToRGB(clWindow)));
}

// The archive grid's own scroll bars look like every other scroll bar of
// the program: along each bar the groove shows the button highlight and the
// button face dot by dot in turn, not the grid's white, whichever side the
// window reads from (the vertical bar then stands at the grid's left).
TEST_F(ArchiveWindowTest, TheGridsScrollBarsShowADottedGrooveInBothDirections) {
    Start();
    for (int i = 0; i < 40; ++i) Store(3, 1.00003, 0.99998, 2, 2, "18");
    const QRgb light = ColorToQColor(clBtnHighlight).rgb(), face = ColorToQColor(clBtnFace).rgb();
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        SetSysLocaleMiddleEast(rtl);
        OpenArchive();
        Archive->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        ProcessEvents();
        TDBGridLx* grid = Archive->DBGridLx;
        ASSERT_EQ(grid->UseRightToLeftAlignment(), rtl);
        Snapshot(Archive, rtl ? "archive-scroll-bars-rtl" : "archive-scroll-bars");
        for (const int kind : {SB_VERT, SB_HORZ}) {
            SCOPED_TRACE(kind == SB_VERT ? "vertical" : "horizontal");
            QScrollBar* bar = grid->ScrollBarWidget(kind);
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(bar->isVisible());
            const QPoint o = bar->mapToGlobal(QPoint(0, 0));
            const QImage img = GrabScreen(TRect(o.x(), o.y(), o.x() + bar->width(), o.y() + bar->height()));
            if (kind == SB_VERT) {
                const int gridLeft = grid->ClientToScreen(TPoint(0, 0)).X;
                if (rtl) EXPECT_LT(o.x(), gridLeft);
                else EXPECT_GE(o.x(), gridLeft + grid->ClientWidth());
            }
            // Along the bar's middle line, past its arrow buttons: the two
            // colours in turn wherever the thumb is not.
            const bool vert = kind == SB_VERT;
            const int length = vert ? img.height() : img.width(), across = vert ? img.width() : img.height();
            auto at = [&](int i) { return vert ? img.pixel(across / 2, i) : img.pixel(i, across / 2); };
            int turns = 0, white = 0;
            for (int i = across + 1; i + 1 < length - across; ++i) {
                const QRgb a = at(i), b = at(i + 1);
                if ((a == light && b == face) || (a == face && b == light)) ++turns;
                if (a == ColorToQColor(clWindow).rgb() && b == a) ++white;
            }
            EXPECT_GT(turns, length / 4) << "a dotted groove";
            EXPECT_EQ(white, 0) << "no plain white";
            // A scroll bar of the program's own of the same size, standing
            // where the grid's bar is, shows the same pixels.
            TForm other(nullptr);
            other.SetBorderStyle(bsNone);
            other.SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
            other.SetBounds(o.x(), o.y(), bar->width(), bar->height());
            auto* alone = new TScrollBar(&other);
            alone->SetParent(&other);
            alone->SetKind(vert ? sbVertical : sbHorizontal);
            alone->SetBounds(0, 0, bar->width(), bar->height());
            other.Show();
            other.SetActiveControl(nullptr);  // as the grid's bar, it has not the focus
            ProcessEvents();
            QScrollBar* w = alone->Bar();
            {
                QSignalBlocker block(w);
                w->setRange(bar->minimum(), bar->maximum());
                w->setPageStep(bar->pageStep());
                w->setValue(bar->value());
                w->setLayoutDirection(bar->layoutDirection());
            }
            ProcessEvents();
            EXPECT_EQ(w->grab().toImage(), bar->grab().toImage());
        }
        delete Archive;
        Archive = nullptr;
        FormArchive = nullptr;
        SetSysLocaleMiddleEast(false);
    }
}

// The list takes the keys as the window opens, the first time after the
// start as every time after: Ctrl+End goes to the last protocol at once.
TEST_F(ArchiveWindowTest, TheListTakesTheKeysAsTheWindowOpens) {
    Start();
    for (const char* numb : {"12", "31", "35", "7"}) Store(3, 1, 1, 4, 4, numb);
    Restart();
    Main->Show();
    ProcessEvents();
    Archive = TCustomForm::Create<TFormArchive>(nullptr);
    FormArchive = Archive;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        Click(Main->TB_Archive, TPoint(Main->TB_Archive->Width() / 2, Main->TB_Archive->Height() / 2));
        ProcessEvents();
        ASSERT_TRUE(Archive->Showing());
        EXPECT_TRUE(Archive->DBGridLx->Focused());
        Rows()->First();
        PressKey(VK_END, TShiftState{ssCtrl});
        EXPECT_EQ(Rows()->RecNo(), 4);
        Click(Archive->TB_Exit, TPoint(Archive->TB_Exit->Width() / 2, Archive->TB_Exit->Height() / 2));
        ProcessEvents();
        ASSERT_FALSE(Archive->Showing());
    }
}

// The deletion and extraction questions belong to the archive window they
// ask about (it has the keys back when they close), and open centred on the
// main window: asked by Ctrl+Delete in the list as by the tool buttons.
TEST_F(ArchiveWindowTest, TheQuestionsBelongToTheArchiveWindow) {
    Start();
    Store(3, 1, 1, 4, 4);
    Restart();
    Application->SetMainForm(Main);  // as the program makes it; it clears itself as it goes
    Main->Show();
    OpenArchive();
    ASSERT_TRUE(Archive->Showing());
    const struct {
        const char* Way;
        std::function<void()> Ask;
        const char* Text;
    } ways[] = {
        {"Ctrl+Delete", [] { PressKey(VK_DELETE, TShiftState{ssCtrl}); }, "Удалить данные по выбранному\nпротоколу из архива?"},
        {"delete button", [this] { Click(Archive->ToolButton2, TPoint(5, 5)); }, "Удалить данные по выбранному\nпротоколу из архива?"},
        {"extract button", [this] { Click(Archive->TB_FromArchive, TPoint(5, 5)); },
         "Извлечь протокол из архива?\nДанные текущего протокола будут потеряны."},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.Way);
        Focus(Archive->DBGridLx);
        Boxes.Answers = {mrNo};
        const int before = Boxes.Count();
        w.Ask();
        ASSERT_EQ(Boxes.Count(), before + 1);
        EXPECT_EQ(Boxes.Last().Text, QString::fromUtf8(w.Text));
        EXPECT_EQ(Boxes.Last().Parent, Archive);
        EXPECT_EQ(Boxes.Last().CentreOn, Main);
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from archive")), QStringLiteral("1"));
}
