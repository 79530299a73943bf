/*
 * Checks the datasets TDataBase provides, above all the moment at which an edit reaches the file.
 * Those in batch mode, ADOQuery and ADOQueryCSM, keep posted rows in a cache until UpdateBatch;
 * the archive and reference datasets write at Post or Delete. The readings in DataSet_DataArchive
 * follow the current row of DataSet_Archive through a master link. OpenArchiveDataSets opens the
 * archive side and first upgrades an older file. After an edit, TSqlProbe reads the file by name
 * to tell stored rows from cached ones.
 */
#include "archive/DataBase.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "tests/archive/SqlProbe.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using TRows = std::vector<QStringList>;

// The test framework builds a new fixture for each test, so each one starts with a file just
// created by Open.
class DataSets : public ::testing::Test {
protected:
    void SetUp() override { Db.Open(); }
    // Must stay above Db: members are built in this order, and Db's initializer asks Dir for the
    // path. Destruction runs the other way, so the database goes before its folder.
    TTempFolder Dir;
    TDataBase Db{Dir.File("db.sqlite")};
};

// Adds one row and posts it, leaving the query open on it. For a query in batch mode the row is
// then only in the cache; the caller decides when UpdateBatch writes it.
void AppendReading(TSqliteQuery* q, int num, double u20, double uizm, bool miss) {
    q->Append();
    q->FieldByName("num")->SetAsInteger(num);
    q->FieldByName("U20")->SetAsFloat(u20);
    q->FieldByName("Uizm")->SetAsFloat(uizm);
    q->FieldByName("miss")->SetAsBoolean(miss);
    q->Post();
}

// Looks at the datasets as they are after Open alone: their settings are in place, but none is
// active yet.
TEST_F(DataSets, StatementsAndWritingModes) {
    struct TCase { TSqliteQuery* Query; const char* Name; const char* Sql; TLockType Lock; };
    const TCase cases[] = {
        {Db.ADOQuery(), "ADOQuery", "select * from data", ltBatchOptimistic},
        {Db.ADOQueryCSM(), "ADOQueryCSM", "select * from csm_data", ltBatchOptimistic},
        {Db.DataSet_Archive(), "DataSet_Archive", "select * from archive", ltOptimistic},
        {Db.DataSet_DataArchive(), "DataSet_DataArchive", "select * from data_archive", ltOptimistic},
        {Db.DataSet_SelectMagazine(), "DataSet_SelectMagazine", "", ltOptimistic},
        {Db.ADOQueryRref(), "ADOQueryRref", "SELECT * FROM Rref ORDER BY res", ltOptimistic},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.Query->Name(), c.Name);
        EXPECT_EQ(c.Query->SQL(), c.Sql) << c.Name;
        EXPECT_EQ(c.Query->LockType(), c.Lock) << c.Name;
        EXPECT_EQ(c.Query->Connection(), Db.Connection()) << c.Name;
        EXPECT_FALSE(c.Query->Active()) << c.Name;
    }
    // The archive window's data sources, and the readings as the detail of the archive row.
    struct TSourceCase { TDataSource* Source; const char* Name; TSqliteQuery* Query; };
    const TSourceCase sources[] = {
        {Db.DS_Archive(), "DS_Archive", Db.DataSet_Archive()},
        {Db.DS_DataArchive(), "DS_DataArchive", Db.DataSet_DataArchive()},
        {Db.DS_SelectMagazine(), "DS_SelectMagazine", Db.DataSet_SelectMagazine()},
        {Db.DS_Rref(), "DS_Rref", Db.ADOQueryRref()},
    };
    for (const TSourceCase& s : sources) {
        EXPECT_EQ(s.Source->Name(), s.Name);
        EXPECT_EQ(s.Source->DataSet(), s.Query) << s.Name;
    }
    // The id of the current archive row is matched with id_archive of the readings.
    EXPECT_EQ(Db.DataSet_DataArchive()->MasterSource(), Db.DS_Archive());
    EXPECT_EQ(Db.DataSet_DataArchive()->MasterFields(), "id");
    EXPECT_EQ(Db.DataSet_DataArchive()->IndexFieldNames(), "id_archive");
    // The others must have no master, or they would show only part of their rows.
    for (TSqliteQuery* q :
         {Db.ADOQuery(), Db.ADOQueryCSM(), Db.DataSet_Archive(), Db.DataSet_SelectMagazine(), Db.ADOQueryRref()})
        EXPECT_EQ(q->MasterSource(), nullptr) << q->Name().toStdString();
}

TEST_F(DataSets, ReadingsReachTheFileOnlyAtTheBatchUpdate) {
    TSqliteQuery* q = Db.ADOQuery();
    q->Open();
    AppendReading(q, 1, 0.00123, 0.0001, false);
    AppendReading(q, 2, -0.5, -0.25, true);
    TSqlProbe p(Db.FileName());
    // Both rows are posted, yet the file still has none.
    EXPECT_EQ(p.Value("SELECT count(*) FROM data"), "0");
    EXPECT_TRUE(q->UpdatesPending());

    q->UpdateBatch();
    // The key is not compared, only used to check that rows are written in the order they were
    // added. Booleans are stored as 0 and 1.
    EXPECT_EQ(p.Rows("SELECT num, U20, Uizm, miss FROM data ORDER BY id"),
              (TRows{{"1", "0.00123", "0.0001", "0"}, {"2", "-0.5", "-0.25", "1"}}));

    // A later flag set in the cache waits for the next batch as well.
    q->First();
    q->Edit();
    q->FieldByName("miss")->SetAsBoolean(true);
    q->Post();
    // The cached row already says true while the file keeps the old 0 until the next batch.
    EXPECT_EQ(p.Value("SELECT miss FROM data WHERE num = 1"), "0");
    q->UpdateBatch();
    EXPECT_EQ(p.Value("SELECT miss FROM data WHERE num = 1"), "1");
}

TEST_F(DataSets, HeaderEditsReachTheFileOnlyAtTheBatchUpdate) {
    TSqliteQuery* q = Db.ADOQueryCSM();
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    q->Append();
    q->FieldByName("NameCSM")->SetAsString(QStringLiteral("ЦСМ"));
    q->FieldByName("numb")->SetAsString(QStringLiteral("007"));
    q->FieldByName("data_protocol")->SetAsDateTime(EncodeDate(2023, 5, 12));
    q->FieldByName("means")->SetAsString(QStringLiteral("Р3003\nМС3050"));
    q->Post();
    TSqlProbe p(Db.FileName());
    EXPECT_EQ(p.Value("SELECT count(*) FROM csm_data"), "0");
    q->UpdateBatch();
    // A date without a time is stored as the date alone, the number keeps its leading zeros as
    // text, and the line break in means survives.
    EXPECT_EQ(p.Rows("SELECT NameCSM, numb, typeof(numb), data_protocol, means FROM csm_data"),
              (TRows{{"ЦСМ", "007", "text", "2023-05-12", "Р3003\nМС3050"}}));
}

TEST_F(DataSets, CachedChangesAreNotDroppedByClosing) {
    TSqliteQuery* q = Db.ADOQuery();
    q->Open();
    AppendReading(q, 1, 0.1, 0.0, false);
    // Closing has to fail here, since the posted row exists only in the cache. The connection must
    // remain usable afterwards, because the batch below is written through it.
    EXPECT_THROW(Db.Close(), EDatabaseError);
    q->UpdateBatch();
    Db.Close();
    EXPECT_FALSE(Db.Connected());
    TSqlProbe p(Db.FileName());
    EXPECT_EQ(p.Value("SELECT count(*) FROM data"), "1");
}

TEST_F(DataSets, ArchiveRowsAreWrittenAtOnceWithTheirNumber) {
    Db.OpenArchiveDataSets();
    TSqliteQuery* a = Db.DataSet_Archive();
    TSqlProbe p(Db.FileName());
    p.Exec("INSERT INTO archive (Rx) VALUES (1)");
    p.Exec("DELETE FROM archive");  // number 1 is spent

    a->Append();
    a->FieldByName("date1")->SetAsDateTime(EncodeDate(2023, 5, 12));
    a->FieldByName("Rref")->SetAsFloat(10.0002);
    a->FieldByName("Rx")->SetAsFloat(10000.5);
    a->FieldByName("Combo_Res")->SetAsInteger(7);
    a->FieldByName("Rx_power")->SetAsString(QStringLiteral("10мВт"));
    a->FieldByName("without_term")->SetAsBoolean(true);
    a->Post();
    // The number is known right after posting, as storing the readings needs it.
    EXPECT_EQ(a->FieldByName("id")->AsInteger(), 2);
    EXPECT_EQ(p.Rows("SELECT id, date1, Rref, Rx, Combo_Res, Rx_power, without_term FROM archive"),
              (TRows{{"2", "2023-05-12", "10.0002", "10000.5", "7", "10мВт", "1"}}));

    // The row just added is edited without reopening, so the update has to find it by the id
    // fetched at Post.
    a->Edit();
    a->FieldByName("sigma")->SetAsString(QStringLiteral("0,0012%"));
    a->Post();
    EXPECT_EQ(p.Value("SELECT sigma FROM archive WHERE id = 2"), "0,0012%");
    a->Delete();
    EXPECT_EQ(p.Value("SELECT count(*) FROM archive"), "0");
}

TEST_F(DataSets, ReferenceListIsOrderedAndWrittenAtOnce) {
    TSqlProbe p(Db.FileName());
    // Inserted out of order: sorted by res the values are 0.9999, 100.01 and 10000.2, which gives
    // numb 2, 3, 1.
    p.Exec("INSERT INTO Rref (res, type, numb) VALUES (10000.2, 'Р331', '1'), (0.9999, 'Р310', '2'), (100.01, 'Р321', '3')");
    Db.OpenArchiveDataSets();
    TSqliteQuery* r = Db.ADOQueryRref();
    QStringList order;
    for (r->First(); !r->Eof(); r->Next()) order << r->FieldByName("numb")->AsString();
    EXPECT_EQ(order, QStringList({"2", "3", "1"}));
    r->Append();
    r->FieldByName("res")->SetAsFloat(1.00002);
    r->FieldByName("type")->SetAsString(QStringLiteral("Р321"));
    r->Post();
    EXPECT_EQ(r->RecNo(), 4);  // stays at the end until reopened
    EXPECT_EQ(p.Value("SELECT count(*) FROM Rref WHERE res = 1.00002"), "1");
    // The appended row is still the current one, so this deletes it and the three original rows
    // remain.
    r->Delete();
    EXPECT_EQ(p.Value("SELECT count(*) FROM Rref"), "3");
}

TEST_F(DataSets, ReadingsFollowTheArchiveRow) {
    TSqlProbe p(Db.FileName());
    p.Exec("INSERT INTO archive (id, Rx) VALUES (5, 1.0), (9, 2.0)");
    // The reading for 7 has no archive row and must not turn up under any protocol. The two
    // readings for 5 are not next to each other, so they have to be selected, not read as a block.
    p.Exec("INSERT INTO data_archive (id_archive, num, U20) VALUES (5, 1, 0.1), (9, 1, 0.7), (5, 2, 0.2), (7, 1, 9.9)");
    Db.OpenArchiveDataSets();
    TSqliteQuery* a = Db.DataSet_Archive();
    TSqliteQuery* d = Db.DataSet_DataArchive();
    EXPECT_EQ(d->MasterDataSet(), a);

    // Walks the detail rows as they stand and writes each as archive id and voltage, such as
    // "5:0,1". AsString uses a decimal comma here, while the probe shows a point.
    auto shown = [d] {
        QStringList out;
        for (d->First(); !d->Eof(); d->Next())
            out << d->FieldByName("id_archive")->AsString() + u':' + d->FieldByName("U20")->AsString();
        return out;
    };
    a->First();
    EXPECT_EQ(shown(), QStringList({"5:0,1", "5:0,2"}));
    // Only the archive is moved; the readings have to follow without being reopened.
    a->Next();
    EXPECT_EQ(shown(), QStringList({"9:0,7"}));

    // A reading added here belongs to the current archive row, in the file at once.
    d->Append();
    d->FieldByName("num")->SetAsInteger(2);
    d->FieldByName("U20")->SetAsFloat(0.8);
    d->Post();
    // The four readings inserted above took ids 1 to 4, so this finds only the new one. Its
    // id_archive was never set here and must come from the master row, 9.
    EXPECT_EQ(p.Rows("SELECT id_archive, num, U20 FROM data_archive WHERE id > 4"), (TRows{{"9", "2", "0.8"}}));
    EXPECT_EQ(shown(), QStringList({"9:0,7", "9:0,8"}));
    a->First();
    EXPECT_EQ(shown(), QStringList({"5:0,1", "5:0,2"}));
}

TEST_F(DataSets, OpeningTheArchiveUpgradesAnOlderFileFirst) {
    // SetUp has already created a current file, so it is closed and deleted before the old one is
    // built under the same name.
    Db.Close();
    DeleteFile(Db.FileName());
    {
        TSqlProbe p(Db.FileName());
        p.Exec("CREATE TABLE data (id INTEGER PRIMARY KEY AUTOINCREMENT, num SMALLINT)");
        p.Exec("CREATE TABLE archive (id INTEGER PRIMARY KEY AUTOINCREMENT, Rx DOUBLE, decade TEXT(7))");
        p.Exec("CREATE TABLE data_archive (id_archive INTEGER, id INTEGER PRIMARY KEY AUTOINCREMENT, U20 DOUBLE)");
        p.Exec("INSERT INTO archive (Rx, decade) VALUES (10, '1кОм')");
    }
    Db.Open();
    // The upgrade has to come before the queries are opened: fields are made from the columns
    // found then, so Rnominal and the longer decade would otherwise be missing from the dataset.
    Db.OpenArchiveDataSets();
    EXPECT_TRUE(Db.ADOQueryRref()->Active());
    EXPECT_TRUE(Db.ADOQueryRref()->IsEmpty());
    TSqliteQuery* a = Db.DataSet_Archive();
    ASSERT_TRUE(a->Active());
    ASSERT_NE(a->FindField("Rnominal"), nullptr);
    // The size comes from the declared type, TEXT(9) after the upgrade instead of TEXT(7).
    EXPECT_EQ(a->FieldByName("decade")->Size(), 9);
    EXPECT_EQ(a->FieldByName("decade")->AsString(), QStringLiteral("1кОм"));
    EXPECT_TRUE(Db.DataSet_DataArchive()->Active());
}

}  // namespace
