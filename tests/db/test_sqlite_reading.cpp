// A query data set over a large result reads its rows as they are needed:
// the opening reads the first ones, walking on reads more, and whatever
// needs every row (the count, the last record, an order, a filter, a search,
// a change) reads the rest. What it shows is always what a whole read at
// the opening would show, and a write through the connection never meets a
// read left open.

#include "platform/db/SqliteDataSet.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

namespace {

constexpr int FileRows = 5000;

struct TBigFile {
    TTempFolder folder;
    String path = folder.File("db.sqlite");
    TSqliteConnection conn{nullptr};
    TBigFile() {
        conn.Open(path);
        conn.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER, name TEXT(20))");
        // Row i is named "r<i>"; n runs down, so that an order by n
        // reverses the stored one.
        conn.ExecSQL("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                     "INSERT INTO t (n, name) SELECT ? + 1 - i, 'r' || i FROM c",
                     {Variant(FileRows), Variant(FileRows)});
    }
    // What another program reading the file sees now.
    int CountInFile(const char* Where = "1") {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT count(*) FROM t WHERE %1").arg(QString::fromLatin1(Where)).toUtf8().constData(),
                           -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }
};

void OpenAll(TSqliteQuery& q, TSqliteConnection& c) {
    q.SetConnection(&c);
    q.SetSQL("select * from t");
    q.Open();
}

bool PartlyRead(const TSqliteQuery& q) {
    return !q.AllRecordsFetched() && q.FetchedRecordCount() > 0 && q.FetchedRecordCount() < FileRows;
}

TEST(SqliteReading, OpeningReadsTheFirstRowsAndWalkingReadsTheRest) {
    TBigFile f;
    TSqliteQuery q(nullptr);
    OpenAll(q, f.conn);
    ASSERT_TRUE(PartlyRead(q)) << q.FetchedRecordCount();
    const std::size_t partBytes = q.StorageBytes();
    EXPECT_EQ(q.FieldByName("name")->AsString(), "r1");
    EXPECT_EQ(q.RecNo(), 1);
    int seen = 0;
    for (; !q.Eof(); q.Next()) {
        ++seen;
        ASSERT_EQ(q.FieldByName("id")->AsInteger(), seen);
    }
    EXPECT_EQ(seen, FileRows);
    EXPECT_TRUE(q.AllRecordsFetched());
    EXPECT_EQ(q.RecNo(), FileRows);
    // Memory follows what was read: the first rows take a small part.
    EXPECT_LT(partBytes * 5, q.StorageBytes());
}

TEST(SqliteReading, WhatNeedsEveryRowReadsTheRest) {
    struct TCase {
        const char* Name;
        std::function<void(TSqliteQuery&)> Act;
        const char* Name_;  // the current record's name afterwards
        int Shown;          // records shown
    } cases[] = {
        {"RecordCount", [](TSqliteQuery& q) { EXPECT_EQ(q.RecordCount(), FileRows); }, "r1", FileRows},
        {"Last", [](TSqliteQuery& q) { q.Last(); }, "r5000", FileRows},
        {"SetRecNo beyond the rows read", [](TSqliteQuery& q) { q.SetRecNo(4000); }, "r4000", -1},
        {"Locate beyond the rows read", [](TSqliteQuery& q) { EXPECT_TRUE(q.Locate("name", Variant("r4321"), {})); }, "r4321", -1},
        {"Lookup beyond the rows read",
         [](TSqliteQuery& q) { EXPECT_EQ(q.Lookup("name", Variant("r4999"), "n").AsInteger(), 2); }, "r1", -1},
        {"Sort", [](TSqliteQuery& q) {
             q.SetSort("[n]");
             q.First();
         }, "r5000", FileRows},
        {"Filter", [](TSqliteQuery& q) {
             q.SetFilter("[n] < 3");
             q.SetFiltered(true);
         }, "r4999", 2},
        {"Append", [](TSqliteQuery& q) {
             q.Append();
             q.FieldByName("name")->SetAsString("new");
             q.Post();
             q.Prior();
         }, "r5000", FileRows + 1},
        {"Delete", [](TSqliteQuery& q) { q.Delete(); }, "r2", FileRows - 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBigFile f;
        TSqliteQuery q(nullptr);
        OpenAll(q, f.conn);
        ASSERT_TRUE(PartlyRead(q));
        c.Act(q);
        EXPECT_EQ(q.FieldByName("name")->AsString(), c.Name_);
        if (c.Shown >= 0) {
            EXPECT_TRUE(q.AllRecordsFetched());
            EXPECT_EQ(q.FetchedRecordCount(), c.Shown);
        }
    }
}

TEST(SqliteReading, FetchMoreReadsOnlyWhatIsAskedFor) {
    TBigFile f;
    TSqliteQuery q(nullptr);
    OpenAll(q, f.conn);
    const int before = q.FetchedRecordCount();
    const int came = q.FetchMoreRecords(1);
    EXPECT_GE(came, 1);
    EXPECT_EQ(q.FetchedRecordCount(), before + came);
    EXPECT_LT(q.FetchedRecordCount(), FileRows);
    while (q.FetchMoreRecords(1000) > 0) {
    }
    EXPECT_TRUE(q.AllRecordsFetched());
    EXPECT_EQ(q.FetchedRecordCount(), FileRows);
    EXPECT_EQ(q.FetchMoreRecords(10), 0);
}

// A statement left open on the connection would see a row written through
// it half-way (the row would show twice: once as written, once read), and
// would keep the engine from finishing the write's own transaction.
TEST(SqliteReading, AWriteThroughTheConnectionFindsNoReadOpen) {
    TBigFile f;
    TSqliteQuery q(nullptr);
    OpenAll(q, f.conn);
    TSqliteQuery other(nullptr);
    OpenAll(other, f.conn);
    ASSERT_TRUE(PartlyRead(q));
    ASSERT_TRUE(PartlyRead(other));
    f.conn.ExecSQL("INSERT INTO t (n, name) VALUES (0, 'written')");
    EXPECT_TRUE(q.AllRecordsFetched());
    EXPECT_TRUE(other.AllRecordsFetched());
    // In the file at once, for any other program to read.
    EXPECT_EQ(f.CountInFile(), FileRows + 1);
    // The data sets show the result of their opening, each row once.
    EXPECT_EQ(q.RecordCount(), FileRows);
    EXPECT_FALSE(q.Locate("name", Variant("written"), {}));
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), FileRows + 1);
}

TEST(SqliteReading, APostedRowIsWrittenAndShownOnce) {
    TBigFile f;
    TSqliteQuery q(nullptr);
    OpenAll(q, f.conn);
    TSqliteQuery other(nullptr);
    OpenAll(other, f.conn);
    ASSERT_TRUE(PartlyRead(other));
    q.Edit();
    q.FieldByName("name")->SetAsString("changed");
    q.Post();
    EXPECT_EQ(f.CountInFile("name = 'changed'"), 1);
    EXPECT_TRUE(other.AllRecordsFetched());
    EXPECT_EQ(other.RecordCount(), FileRows);
    EXPECT_EQ(q.RecordCount(), FileRows);
    EXPECT_EQ(q.FieldByName("name")->AsString(), "changed");
}

TEST(SqliteReading, ClosingTheConnectionKeepsEveryRow) {
    TBigFile f;
    TSqliteQuery q(nullptr);
    OpenAll(q, f.conn);
    ASSERT_TRUE(PartlyRead(q));
    f.conn.Close();
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), FileRows);
    q.Last();
    EXPECT_EQ(q.FieldByName("name")->AsString(), "r5000");
}

TEST(SqliteReading, ReopeningStartsAfresh) {
    TBigFile f;
    TSqliteQuery q(nullptr);
    OpenAll(q, f.conn);
    q.Last();
    q.Close();
    q.Open();
    EXPECT_TRUE(PartlyRead(q));
    EXPECT_EQ(q.FieldByName("name")->AsString(), "r1");
}

// ---------------------------------------------------------------- ranges

// Protocols 1..100, each with ten readings; reading v of protocol p is
// p * 100 + v.
struct TArchiveFile {
    TTempFolder folder;
    String path = folder.File("db.sqlite");
    TSqliteConnection conn{nullptr};
    TSqliteQuery archive{nullptr}, readings{nullptr};
    TDataSource source{nullptr};
    int rowsRead = 0;  // rows the connection's statements have returned
    TArchiveFile() {
        conn.Open(path);
        conn.ExecSQL("CREATE TABLE archive (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT(10))");
        conn.ExecSQL("CREATE TABLE data_archive (id_archive INTEGER, id INTEGER PRIMARY KEY AUTOINCREMENT, v DOUBLE)");
        conn.ExecSQL("CREATE INDEX data_archive_id_archive ON data_archive (id_archive)");
        conn.ExecSQL("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 100) "
                     "INSERT INTO archive (name) SELECT 'p' || i FROM c");
        // Interleaved, as protocols stored over time are not.
        conn.ExecSQL("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 999) "
                     "INSERT INTO data_archive (id_archive, v) SELECT i % 100 + 1, (i % 100 + 1) * 100 + i / 100 FROM c");
        sqlite3_trace_v2(conn.Handle(), SQLITE_TRACE_ROW, [](unsigned, void* me, void*, void*) {
            ++static_cast<TArchiveFile*>(me)->rowsRead;
            return 0;
        }, this);
        archive.SetConnection(&conn);
        archive.SetSQL("select * from archive");
        readings.SetConnection(&conn);
        readings.SetSQL("select * from data_archive");
        source.SetDataSet(&archive);
        readings.SetMasterSource(&source);
        readings.SetMasterFields("id");
        readings.SetIndexFieldNames("id_archive");
        archive.Open();
    }
    ~TArchiveFile() { readings.SetMasterSource(nullptr); }
    std::string Values() {
        std::string s;
        for (readings.First(); !readings.Eof(); readings.Next())
            s += (s.empty() ? "" : " ") + std::to_string(readings.FieldByName("v")->AsInteger());
        return s;
    }
};

TEST(SqliteReadingRanges, ADetailReadsOnlyTheRangesItShows) {
    TArchiveFile f;
    const int before = f.rowsRead;
    f.readings.Open();
    EXPECT_EQ(f.Values(), "100 101 102 103 104 105 106 107 108 109");
    // The readings of the one protocol shown, and a few rows that describe
    // the columns: nothing like the thousand readings of the file.
    const int opened = f.rowsRead;
    EXPECT_LE(opened - before, 20);
    f.archive.SetRecNo(50);
    EXPECT_EQ(f.Values(), "5000 5001 5002 5003 5004 5005 5006 5007 5008 5009");
    const int shown = f.rowsRead;
    EXPECT_EQ(shown - opened, 10);
    f.archive.First();
    EXPECT_EQ(f.Values(), "100 101 102 103 104 105 106 107 108 109");
    EXPECT_EQ(f.rowsRead, shown);  // read once
    // A master with no key yet shows no readings.
    f.archive.Append();
    EXPECT_EQ(f.readings.RecordCount(), 0);
    f.archive.Cancel();
    EXPECT_EQ(f.readings.RecordCount(), 10);
}

TEST(SqliteReadingRanges, WithoutItsMasterTheDetailShowsEveryRowOnce) {
    TArchiveFile f;
    f.readings.Open();
    f.archive.SetRecNo(3);
    EXPECT_EQ(f.readings.RecordCount(), 10);
    // A reading written into the shown range: shown once, with the key.
    f.readings.Append();
    f.readings.FieldByName("v")->SetAsFloat(399);
    f.readings.Post();
    EXPECT_EQ(f.readings.FieldByName("id_archive")->AsInteger(), 3);
    f.readings.SetMasterSource(nullptr);
    EXPECT_EQ(f.readings.RecordCount(), 1001);
    EXPECT_TRUE(f.readings.Locate("v", Variant(399), {}));
    int threeHundreds = 0;
    for (f.readings.First(); !f.readings.Eof(); f.readings.Next())
        threeHundreds += f.readings.FieldByName("id_archive")->AsInteger() == 3 ? 1 : 0;
    EXPECT_EQ(threeHundreds, 11);
    f.readings.SetMasterSource(&f.source);
    EXPECT_EQ(f.Values(), "300 301 302 303 304 305 306 307 308 309 399");
    f.archive.SetRecNo(4);
    EXPECT_EQ(f.readings.RecordCount(), 10);
}

TEST(SqliteReadingRanges, RolledBackRowsLeaveTheRangesAsTheFileHoldsThem) {
    TArchiveFile f;
    f.readings.Open();
    f.conn.BeginTrans();
    f.readings.Append();
    f.readings.FieldByName("v")->SetAsFloat(199);
    f.readings.Post();
    f.conn.RollbackTrans();
    EXPECT_EQ(f.Values(), "100 101 102 103 104 105 106 107 108 109");
    f.readings.SetMasterSource(nullptr);
    EXPECT_EQ(f.readings.RecordCount(), 1000);
}

}  // namespace

namespace {

// A file from elsewhere may already hold the largest key: the set opens and
// shows it, and no number after it is made up.
TEST(SqliteReading, TheLargestKeyInTheFileOpensWithoutANumberAfterIt) {
    TTempFolder folder;
    TSqliteConnection conn(nullptr);
    conn.Open(folder.File("db.sqlite"));
    conn.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT(20))");
    conn.ExecSQL("INSERT INTO t (id, name) VALUES (9223372036854775807, 'last')");
    TSqliteQuery q(nullptr);
    OpenAll(q, conn);
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("name")->AsString(), QStringLiteral("last"));
    EXPECT_EQ(q.FieldByName("id")->AsVariant().AsInt64(), std::numeric_limits<std::int64_t>::max());
}

}  // namespace

// A large result whose first empty cells come late, whose texts are
// Cyrillic and whose keys repeat: every cell reads back as stored, an empty
// one stays empty through a change of its neighbours, and the read-out
// columns take new rows and new empty cells after the whole read.
TEST(SqliteReading, LateEmptyCellsAndRowsAddedAfterTheWholeRead) {
    constexpr int Many = 40000, FirstEmpty = 30001;
    TTempFolder folder;
    TSqliteConnection conn(nullptr);
    conn.Open(folder.File("db.sqlite"));
    conn.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER, x REAL, name TEXT(30))");
    conn.ExecSQL("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                 "INSERT INTO t (n, x, name) SELECT CASE WHEN i >= ? AND i % 2 = 0 THEN NULL ELSE i % 7 END, "
                 "CASE WHEN i >= ? AND i % 3 = 0 THEN NULL ELSE i / 4.0 END, "
                 "CASE WHEN i >= ? AND i % 5 = 0 THEN NULL ELSE 'Ёж ' || (i % 11) END FROM c",
                 {Variant(Many), Variant(FirstEmpty), Variant(FirstEmpty), Variant(FirstEmpty)});
    TSqliteQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("select * from t");
    q.Open();
    ASSERT_EQ(q.RecordCount(), Many);
    auto check = [&](int i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(q.Locate("id", Variant(i), {}));
        const bool late = i >= FirstEmpty;
        EXPECT_EQ(q.FieldByName("n")->IsNull(), late && i % 2 == 0);
        if (!(late && i % 2 == 0)) EXPECT_EQ(q.FieldByName("n")->AsInteger(), i % 7);
        EXPECT_EQ(q.FieldByName("x")->IsNull(), late && i % 3 == 0);
        if (!(late && i % 3 == 0)) EXPECT_DOUBLE_EQ(q.FieldByName("x")->AsFloat(), i / 4.0);
        EXPECT_EQ(q.FieldByName("name")->IsNull(), late && i % 5 == 0);
        if (!(late && i % 5 == 0)) EXPECT_EQ(q.FieldByName("name")->AsString(), QStringLiteral("Ёж %1").arg(i % 11));
    };
    for (int i : {1, 2, 3, 5, 30000, 30001, 30002, 30003, 30005, 30030, 39999, 40000}) check(i);

    // Sorting puts the empty names first, equal names keep the stored order,
    // and case does not part "ёж" from "Ёж".
    q.SetSort("[name], [id]");
    q.First();
    EXPECT_TRUE(q.FieldByName("name")->IsNull());
    EXPECT_EQ(q.FieldByName("id")->AsInteger(), 30005);
    q.SetSort("");

    // A row added after the whole read, with empty cells in columns that
    // had none before it, and one with values after it.
    q.Append();
    q.FieldByName("n")->SetAsInteger(77);
    q.FieldByName("name")->SetAsString(QStringLiteral("ёж новый"));
    q.Post();
    const int added = q.FieldByName("id")->AsInteger();
    EXPECT_EQ(added, Many + 1);
    EXPECT_TRUE(q.FieldByName("x")->IsNull());
    for (int k = 0; k < 3; ++k) {
        q.Append();
        q.FieldByName("x")->SetAsFloat(0.5 + k);
        q.Post();
    }
    // Changing a row's neighbours leaves its empty cell empty.
    ASSERT_TRUE(q.Locate("id", Variant(30006), {}));
    q.Edit();
    q.FieldByName("name")->SetAsString(QStringLiteral("ЁЖ"));
    q.Post();
    check(30002);
    check(30001);
    ASSERT_TRUE(q.Locate("id", Variant(added), {}));
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 77);
    EXPECT_EQ(q.FieldByName("name")->AsString(), QStringLiteral("ёж новый"));
    EXPECT_EQ(q.RecordCount(), Many + 4);

    // What was written is what the file holds when read again.
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), Many + 4);
    ASSERT_TRUE(q.Locate("id", Variant(30006), {}));
    EXPECT_EQ(q.FieldByName("name")->AsString(), QStringLiteral("ЁЖ"));
    ASSERT_TRUE(q.Locate("id", Variant(Many + 4), {}));
    EXPECT_DOUBLE_EQ(q.FieldByName("x")->AsFloat(), 2.5);
    EXPECT_TRUE(q.FieldByName("name")->IsNull());
    check(39999);
}

// The key of a table is asked for at every opening, and a table made anew
// with another key on the same connection is known by its new key; an
// empty result shows no record and takes a new one.
TEST(SqliteReading, ATableMadeAnewIsKnownByItsNewKeyAndAnEmptyResultTakesARecord) {
    TTempFolder folder;
    TSqliteConnection conn(nullptr);
    conn.Open(folder.File("db.sqlite"));
    conn.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, name TEXT(10))");
    TSqliteQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("select * from t");
    q.Open();
    EXPECT_EQ(q.FieldByName("id")->DataType(), ftAutoInc);
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.Eof());
    q.Append();
    q.FieldByName("k")->SetAsInteger(5);
    q.FieldByName("name")->SetAsString(QStringLiteral("Щука"));
    q.Post();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("id")->AsInteger(), 1);
    q.Close();

    conn.ExecSQL("DROP TABLE t");
    conn.ExecSQL("CREATE TABLE t (id INTEGER, k INTEGER, name TEXT(10), PRIMARY KEY (id, k))");
    conn.ExecSQL("INSERT INTO t VALUES (1, 1, 'а'), (1, 2, 'б')");
    q.Open();
    // Two columns make the key now: neither is numbered by the engine.
    EXPECT_EQ(q.FieldByName("id")->DataType(), ftInteger);
    ASSERT_EQ(q.RecordCount(), 2);
    q.Last();
    q.Edit();
    q.FieldByName("name")->SetAsString(QStringLiteral("в"));
    q.Post();
    q.Close();
    q.Open();
    q.First();
    EXPECT_EQ(q.FieldByName("name")->AsString(), QStringLiteral("а"));
    q.Next();
    EXPECT_EQ(q.FieldByName("name")->AsString(), QStringLiteral("в"));
}

// The key is known anew when another program makes the table again, and a
// query naming the main database's table is not misled by a temporary
// table of the same name.
TEST(SqliteReading, TheKeyFollowsTheTableAnotherProgramMakesAnewAndIgnoresATemporaryNamesake) {
    TTempFolder folder;
    const String path = folder.File("db.sqlite");
    TSqliteConnection conn(nullptr);
    conn.Open(path);
    conn.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER)");
    TSqliteQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("select * from t");
    q.Open();
    EXPECT_EQ(q.FieldByName("id")->DataType(), ftAutoInc);
    q.Close();

    {
        TSqliteConnection other(nullptr);
        other.Open(path);
        other.ExecSQL("DROP TABLE t");
        other.ExecSQL("CREATE TABLE t (id INTEGER, k INTEGER, PRIMARY KEY (id, k))");
    }
    q.Open();
    EXPECT_EQ(q.FieldByName("id")->DataType(), ftInteger);
    EXPECT_FALSE(q.FieldByName("id")->ReadOnly());
    q.Close();

    {
        TSqliteConnection other(nullptr);
        other.Open(path);
        other.ExecSQL("DROP TABLE t");
        other.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER)");
    }
    conn.ExecSQL("CREATE TEMP TABLE t (id INTEGER, k INTEGER, PRIMARY KEY (id, k))");
    q.SetSQL("select * from main.t");
    q.Open();
    EXPECT_EQ(q.FieldByName("id")->DataType(), ftAutoInc);
    q.Close();
    q.SetSQL("select * from t");
    q.Open();
    EXPECT_EQ(q.FieldByName("id")->DataType(), ftInteger);
}
