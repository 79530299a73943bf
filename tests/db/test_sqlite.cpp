// The SQLite data sets against real files: field classes from declared
// types, immediate and batch writing seen from a second connection, failed
// writes leaving the file as it was, and the errors for unusable files.

#include "platform/db/SqliteDataSet.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Drives the connection, query and command classes against SQLite files in a temporary folder, and
// compares what the data set holds in memory with what the file holds. A test usually builds a
// TDbFile, opens the archive table through the fixture's connection, changes records, and then
// asks Peek or Count, which open the file again on their own connection. Under ltOptimistic a Post
// or Delete is expected in the file at once; under ltBatchOptimistic changes wait in memory until
// UpdateBatch, and CancelBatch or a rollback decides what becomes of them. The last tests bring
// about failures on purpose and compare the message raised, including the path it names.
const char* const CreateArchive =
    "CREATE TABLE archive (id INTEGER PRIMARY KEY AUTOINCREMENT, date1 DATETIME, Rx_type TEXT(12), "
    "Rx DOUBLE, miss BOOLEAN, num SMALLINT, stage TINYINT, price CURRENCY, description TEXT, "
    "numb VARCHAR(10) UNIQUE, cnt INTEGER)";

// The order of the members matters: path is made from folder, so folder comes first, and conn
// comes last so that it is destroyed before the folder that holds its file.
struct TDbFile {
    TTempFolder folder;
    String path = folder.File("db.sqlite");
    TSqliteConnection conn{nullptr};
    TDbFile() {
        conn.Open(path);
        conn.ExecSQL(CreateArchive);
    }
    // Reads one value through a separate connection, as another program would.
    Variant Peek(const String& sql, const std::vector<Variant>& params = {}) {
        // A connection of its own sees committed data only, so a write still inside an open
        // transaction on conn does not show here.
        TSqliteConnection other(nullptr);
        other.Open(path);
        TSqliteQuery q(nullptr);
        q.SetConnection(&other);
        q.SetSQL(sql);
        q.SetParams(params);
        q.Open();
        // Gives the first column of the first row. A missing row and an empty cell both come back
        // as Null, so a caller expecting Null must know which of the two its SQL can yield.
        Variant v = q.IsEmpty() ? Variant::Null() : q.Fields()->Fields(0)->AsVariant();
        q.Close();
        return v;
    }
    // An aggregate without GROUP BY returns one row even for an empty table, so the Null branch of
    // Peek is not met here.
    int Count() { return Peek("SELECT count(*) FROM archive").AsInteger(); }
};

// There is no ORDER BY; the tests count on rows coming in id order, which is how SQLite walks the
// table. The query keeps a pointer to the connection, so callers declare the connection first and
// the query is destroyed before it.
void OpenArchive(TSqliteQuery& q, TSqliteConnection& c, TLockType lock = ltOptimistic) {
    q.SetConnection(&c);
    q.SetSQL("select * from archive");
    q.SetLockType(lock);
    q.Open();
}

TEST(SqliteFields, DeclaredTypesChooseFieldClasses) {
    TDbFile db;
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn);
    struct TCase {
        const char* Name;
        TFieldType Type;
        // A Size of 0 means the size is not compared. The declared length decides between the text
        // classes: TEXT(12) gives a wide string of 12, while plain TEXT gives a memo. TINYINT has
        // no type of its own here and shares ftSmallint.
        int Size;
    } cases[] = {
        {"id", ftAutoInc, 0},        {"date1", ftDateTime, 0}, {"Rx_type", ftWideString, 12},
        {"Rx", ftFloat, 0},          {"miss", ftBoolean, 0},   {"num", ftSmallint, 0},
        {"stage", ftSmallint, 0},    {"price", ftCurrency, 0}, {"description", ftWideMemo, 0},
        {"numb", ftWideString, 10},  {"cnt", ftInteger, 0},
    };
    // The loop below looks fields up by name and would not notice an extra column; the count does.
    ASSERT_EQ(q.FieldCount(), static_cast<int>(std::size(cases)));
    for (const TCase& c : cases) {
        TField* f = q.FieldByName(c.Name);
        EXPECT_EQ(f->DataType(), c.Type) << c.Name;
        if (c.Size) {
            EXPECT_EQ(f->Size(), c.Size) << c.Name;
        }
    }
    // DataType is only a reported value, so the class of the object is checked as well;
    // dynamic_cast gives null for a field of another class.
    EXPECT_NE(dynamic_cast<TAutoIncField*>(q.FieldByName("id")), nullptr);
    EXPECT_NE(dynamic_cast<TWideStringField*>(q.FieldByName("Rx_type")), nullptr);
    EXPECT_NE(dynamic_cast<TMemoField*>(q.FieldByName("description")), nullptr);
    EXPECT_NE(dynamic_cast<TCurrencyField*>(q.FieldByName("price")), nullptr);
    EXPECT_NE(dynamic_cast<TBooleanField*>(q.FieldByName("miss")), nullptr);
    // The file hands out the id, so the field refuses edits.
    EXPECT_FALSE(q.FieldByName("id")->CanModify());
    // The query was given nothing but SQL, so the table name has to come from the statement.
    EXPECT_EQ(q.TableName(), "archive");
}

TEST(SqliteWriting, ImmediateWritesEachPostAndDelete) {
    TDbFile db;
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn);
    // Milliseconds are zero because the stored text is compared below to the whole second.
    const TDateTime when = EncodeDate(2023, 5, 12) + EncodeTime(14, 30, 5, 0);
    q.Append();
    q.FieldByName("date1")->SetAsDateTime(when);
    // The quotes and the comment mark would break a statement that had this value pasted into its
    // text; it must come back unchanged.
    q.FieldByName("Rx_type")->SetAsString("O'Brien\"; --");
    q.FieldByName("Rx")->SetAsFloat(10000.25);
    q.FieldByName("miss")->SetAsBoolean(true);
    q.Post();
    const int id = q.FieldByName("id")->AsInteger();
    EXPECT_GT(id, 0);  // readable at once
    EXPECT_EQ(db.Count(), 1);
    EXPECT_EQ(db.Peek("SELECT Rx_type FROM archive WHERE id = ?", {Variant(id)}).AsString(), "O'Brien\"; --");
    // Joining an empty text makes the column an expression without a declared type, so the stored
    // text itself is seen and not a converted date. Adding 0 to miss below does the same for the
    // boolean.
    EXPECT_EQ(db.Peek("SELECT date1 || '' FROM archive").AsString(), "2023-05-12 14:30:05");
    EXPECT_EQ(db.Peek("SELECT miss + 0 FROM archive").AsInteger(), 1);

    q.Append();
    q.FieldByName("Rx_type")->SetAsString("second");
    q.Post();
    EXPECT_EQ(q.FieldByName("id")->AsInteger(), id + 1);
    // Back to the first row, which the edit and then the delete act on; the row named "second" is
    // the one left.
    q.First();
    q.Edit();
    q.FieldByName("Rx")->SetAsFloat(1.5);
    q.Post();
    EXPECT_DOUBLE_EQ(db.Peek("SELECT Rx FROM archive WHERE id = ?", {Variant(id)}).AsDouble(), 1.5);
    q.Delete();
    EXPECT_EQ(db.Count(), 1);

    // A second query reads back what was written, types included.
    TSqliteQuery again(nullptr);
    OpenArchive(again, db.conn);
    EXPECT_EQ(again.RecordCount(), 1);
    EXPECT_EQ(again.FieldByName("Rx_type")->AsString(), "second");
    // Reopening reads the row from the file again. Rx was not set before its Post, so it must be
    // stored as NULL and not as 0.
    q.Close();
    q.Open();
    q.Locate("id", Variant(id + 1), {});
    EXPECT_TRUE(q.FieldByName("Rx")->IsNull());
}

TEST(SqliteWriting, ReadBackOfDatesAndBooleans) {
    TDbFile db;
    db.conn.ExecSQL("INSERT INTO archive (date1, miss, Rx_type) VALUES ('2020-02-29', -1, 'a'), ('2021-01-02 03:04:05', 0, 'b')");
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn);
    // A date without a time reads as midnight, so the value equals EncodeDate alone.
    EXPECT_DOUBLE_EQ(q.FieldByName("date1")->AsDateTime(), EncodeDate(2020, 2, 29));
    EXPECT_TRUE(q.FieldByName("miss")->AsBoolean());  // an imported true of -1 reads as true
    q.Next();
    EXPECT_DOUBLE_EQ(q.FieldByName("date1")->AsDateTime(), EncodeDate(2021, 1, 2) + EncodeTime(3, 4, 5, 0));
    EXPECT_FALSE(q.FieldByName("miss")->AsBoolean());
}

// Date texts across the calendar read back as the encoders give them; a
// text that is no date reads as empty.
TEST(SqliteWriting, DateTextsReadBackAcrossTheCalendar) {
    struct TCase {
        const char* Text;
        // Dates count in days from 1899-12-30, and the year 1 lies about -693,593 days from it, so
        // -1e9 cannot be mistaken for a real date in the table.
        TDateTime Expected;  // -1e9: no date
    };
    // The cases sit on the edges: day zero itself, the first and last years, and the century rule,
    // by which 1600 and 2000 have a 29 February but 1900 does not. Hour 24 is refused along with
    // impossible days and months.
    const TCase cases[] = {
        {"1899-12-30", 0},
        {"0001-01-01", EncodeDate(1, 1, 1)},
        {"1600-02-29", EncodeDate(1600, 2, 29)},
        {"1900-03-01 00:00", EncodeDate(1900, 3, 1)},
        {"2000-02-29T12:00:00", EncodeDate(2000, 2, 29) + EncodeTime(12, 0, 0, 0)},
        {"2024-12-31 23:59:59.999", EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 59, 999)},
        {"9999-12-31", EncodeDate(9999, 12, 31)},
        {"1900-02-29", -1e9},
        {"2023-02-29", -1e9},
        {"2023-04-31", -1e9},
        {"2023-13-01", -1e9},
        {"0000-01-01", -1e9},
        {"2023-01-01 24:00", -1e9},
    };
    TDbFile db;
    // One row for each case in the order of the table; the reading loop below walks the data set
    // and the cases side by side and relies on that order.
    for (const TCase& c : cases) db.conn.ExecSQL("INSERT INTO archive (date1) VALUES (?)", {Variant(String(c.Text))});
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Comparing doubles with == is sound here, as the marker is copied from the table and not
        // computed.
        if (c.Expected == -1e9) EXPECT_TRUE(q.FieldByName("date1")->IsNull());
        else EXPECT_DOUBLE_EQ(q.FieldByName("date1")->AsDateTime(), c.Expected);
        q.Next();
    }
}

// Reopening after the file changed shows the file as it is now, whether the
// result grew or shrank and its texts got longer or shorter.
TEST(SqliteWriting, ReopenShowsTheChangedFile) {
    TDbFile db;
    for (int i = 0; i < 50; ++i) db.conn.ExecSQL("INSERT INTO archive (description, cnt) VALUES (?, ?)", {Variant(String("short")), Variant(i)});
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn);
    EXPECT_EQ(q.RecordCount(), 50);
    // Round 0 deletes 17 of the 50 rows and adds 40, leaving 73. Round 1 deletes 31 (17 of the
    // first rows and 14 of those added, whose cnt starts at 1000) and adds 40, leaving 82.
    for (int round = 0; round < 2; ++round) {
        // First texts far longer than "short", then texts of one character, so that lengths left
        // over from the earlier read would show.
        const String text = round == 0 ? String(300, u'ж') : String("x");
        db.conn.ExecSQL("DELETE FROM archive WHERE cnt % 3 = ?", {Variant(round)});
        db.conn.ExecSQL("UPDATE archive SET description = ?", {Variant(text)});
        for (int i = 0; i < 40; ++i) db.conn.ExecSQL("INSERT INTO archive (description, cnt) VALUES (?, ?)", {Variant(text), Variant(1000 + i)});
        q.Close();
        q.Open();
        EXPECT_EQ(q.RecordCount(), db.Count());
        int n = 0;
        // Walking counts the rows apart from RecordCount, and ASSERT ends the test at the first
        // wrong text instead of reporting dozens.
        for (q.First(); !q.Eof(); q.Next(), ++n) ASSERT_EQ(q.FieldByName("description")->AsString(), text);
        EXPECT_EQ(n, db.Count());
    }
}

TEST(SqliteWriting, ImmediateFailureKeepsTheRecordBeingEdited) {
    TDbFile db;
    db.conn.ExecSQL("INSERT INTO archive (numb) VALUES ('A1')");
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn);
    q.Append();
    q.FieldByName("numb")->SetAsString("A1");  // violates UNIQUE
    EXPECT_THROW(q.Post(), EDatabaseError);
    // The failed Post leaves the data set in insert state with the typed values, so the user can
    // correct the record and post it again.
    EXPECT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.FieldByName("numb")->AsString(), "A1");
    EXPECT_EQ(db.Count(), 1);
    // No second Append: the same record is corrected and posted, which is why the data set ends
    // with 2 rows and not 3.
    q.FieldByName("numb")->SetAsString("A2");
    q.Post();
    EXPECT_EQ(db.Count(), 2);
    EXPECT_EQ(q.RecordCount(), 2);
}

TEST(SqliteWriting, BatchWritesOnlyOnUpdateBatchInOneGo) {
    TDbFile db;
    db.conn.ExecSQL("INSERT INTO archive (numb, cnt) VALUES ('x', 1), ('y', 2)");
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn, ltBatchOptimistic);
    // The batch mixes the three kinds of change: an edit of "x", a delete of "y" and two new rows.
    // The file should go from 2 rows to 2 - 1 + 2 = 3.
    q.Edit();
    q.FieldByName("cnt")->SetAsInteger(10);
    q.Post();
    q.Next();
    q.Delete();
    for (const char* n : {"p", "q"}) {
        q.Append();
        q.FieldByName("numb")->SetAsString(n);
        q.Post();
        EXPECT_TRUE(q.FieldByName("id")->IsNull());  // numbered by the file at UpdateBatch
    }
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(db.Count(), 2);
    EXPECT_EQ(db.Peek("SELECT cnt FROM archive WHERE numb = 'x'").AsInteger(), 1);
    EXPECT_THROW(q.Close(), EDatabaseError);  // posted changes are not dropped silently
    // The refused Close must leave the data set open, or the pending changes could no longer be
    // written.
    EXPECT_TRUE(q.Active());

    q.UpdateBatch();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(db.Count(), 3);
    EXPECT_EQ(db.Peek("SELECT cnt FROM archive WHERE numb = 'x'").AsInteger(), 10);
    // The id is the primary key and not NULL in a stored row, so Null here means that row "y" is
    // gone.
    EXPECT_TRUE(db.Peek("SELECT id FROM archive WHERE numb = 'y'").IsNull());
    q.Last();
    // The number the file gave to the new row has been brought back into the record in memory.
    EXPECT_EQ(q.FieldByName("id")->AsInteger(), db.Peek("SELECT id FROM archive WHERE numb = 'q'").AsInteger());
    q.Close();
}

TEST(SqliteWriting, FailingBatchIsRolledBackAndKept) {
    TDbFile db;
    db.conn.ExecSQL("INSERT INTO archive (numb) VALUES ('dup')");
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn, ltBatchOptimistic);
    // This edit and the row "ok" are valid by themselves; only the second "dup" breaks UNIQUE.
    // Without a rollback of the whole batch, valid changes written before the failure would stay
    // in the file.
    q.Edit();
    q.FieldByName("cnt")->SetAsInteger(5);
    q.Post();
    for (const char* n : {"ok", "dup"}) {
        q.Append();
        q.FieldByName("numb")->SetAsString(n);
        q.Post();
    }
    EXPECT_THROW(q.UpdateBatch(), EDatabaseError);
    // Nothing half-written: the file is as before and the cache is whole.
    EXPECT_EQ(db.Count(), 1);
    EXPECT_TRUE(db.Peek("SELECT cnt FROM archive").IsNull());
    EXPECT_TRUE(q.UpdatesPending());
    // One loaded row and two appended ones: the failure removed none of them from memory.
    EXPECT_EQ(q.RecordCount(), 3);
    // The last record is the duplicate. Renaming it is enough for the same batch to pass.
    q.Last();
    q.Edit();
    q.FieldByName("numb")->SetAsString("fixed");
    q.Post();
    q.UpdateBatch();
    EXPECT_EQ(db.Count(), 3);
    // The edit made before the failed attempt was still in the cache and went out with the second
    // one.
    EXPECT_EQ(db.Peek("SELECT cnt FROM archive WHERE numb = 'dup'").AsInteger(), 5);
}

TEST(SqliteWriting, CancelBatchRestoresTheLoadedRows) {
    TDbFile db;
    db.conn.ExecSQL("INSERT INTO archive (numb, cnt) VALUES ('x', 1), ('y', 2)");
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn, ltBatchOptimistic);
    q.Edit();
    q.FieldByName("cnt")->SetAsInteger(7);
    q.Post();
    q.Last();
    q.Delete();
    q.Append();
    q.FieldByName("numb")->SetAsString("new");
    q.Post();
    // One call has to undo an edit, a delete and an insert together, and "y" must return to its
    // old place after "x".
    q.CancelBatch();
    EXPECT_FALSE(q.UpdatesPending());
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName("cnt")->AsInteger(), 1);
    q.Next();
    EXPECT_EQ(q.FieldByName("numb")->AsString(), "y");
}

// Rows as the data set shows them, "numb:cnt" in the current order.
std::string Rows(TSqliteQuery& q) {
    std::string s;
    // Walks the data set itself, so it is left past the last record; callers move to a record
    // again before reading fields.
    q.First();
    for (; !q.Eof(); q.Next())
        s += (s.empty() ? "" : " ") + q.FieldByName("numb")->AsString().toStdString() + ":" +
             q.FieldByName("cnt")->AsString().toStdString();
    return s;
}

TEST(SqliteTransactions, RollbackTakesThePostedRowsOutOfMemoryToo) {
    struct TCase {
        const char* Name;
        bool Commit;
        const char* Rows;  // what the data set shows afterwards (and the file holds)
    } cases[] = {
        {"rolled back", false, "x:1 y:2"},
        {"committed", true, "x:5 new:3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDbFile db;
        db.conn.ExecSQL("INSERT INTO archive (numb, cnt) VALUES ('x', 1), ('y', 2)");
        TSqliteQuery q(nullptr);
        OpenArchive(q, db.conn);
        // From here the posts reach the file inside a transaction, so memory and file can part
        // ways if the rollback touches only the file.
        db.conn.BeginTrans();
        q.Edit();
        q.FieldByName("cnt")->SetAsInteger(5);
        q.Post();
        q.Last();
        q.Delete();
        q.Append();
        q.FieldByName("numb")->SetAsString("new");
        q.FieldByName("cnt")->SetAsInteger(3);
        q.Post();
        // With "x" and "y" holding 1 and 2, the new row gets 3.
        const int newId = q.FieldByName("id")->AsInteger();
        q.Append();  // the row whose Post would have failed, left pending
        q.FieldByName("numb")->SetAsString("pending");
        if (c.Commit) {
            // On commit the unfinished record is cancelled by hand; on rollback the data set must
            // drop it by itself to be back in dsBrowse.
            q.Cancel();
            db.conn.CommitTrans();
        } else {
            db.conn.RollbackTrans();
        }
        EXPECT_FALSE(db.conn.InTransaction());
        EXPECT_EQ(q.State(), dsBrowse);
        EXPECT_EQ(Rows(q), c.Rows);
        // A new query has no rows in memory from before, so it shows what the table holds now.
        TSqliteQuery fresh(nullptr);
        OpenArchive(fresh, db.conn);
        EXPECT_EQ(Rows(fresh), c.Rows);
        // The number the rolled-back row had is handed out again by the
        // file; the data set must not show a second row with it.
        q.Append();
        q.FieldByName("numb")->SetAsString("after");
        q.Post();
        // AUTOINCREMENT keeps its counter in a table that is rolled back too: after the rollback
        // the next number is 3 again, after the commit it is 4.
        EXPECT_EQ(q.FieldByName("id")->AsInteger(), c.Commit ? newId + 1 : newId);
        // A stale "new" row left in memory would share the number 3 with "after" and could be
        // found in its place.
        EXPECT_EQ(q.Locate("id", Variant(newId), {}), true);
        EXPECT_EQ(q.FieldByName("numb")->AsString(), c.Commit ? "new" : "after");
        q.Edit();
        q.FieldByName("cnt")->SetAsInteger(9);
        q.Post();  // writes the row the data set shows, and only that one
        EXPECT_EQ(db.Peek("SELECT count(*) FROM archive WHERE cnt = 9").AsInteger(), 1);
    }
}

TEST(SqliteTransactions, RollbackPutsAWrittenBatchBackIntoTheCache) {
    TDbFile db;
    db.conn.ExecSQL("INSERT INTO archive (numb, cnt) VALUES ('x', 1)");
    TSqliteQuery q(nullptr);
    OpenArchive(q, db.conn, ltBatchOptimistic);
    db.conn.BeginTrans();
    q.Edit();
    q.FieldByName("cnt")->SetAsInteger(2);
    q.Post();
    q.Append();
    q.FieldByName("numb")->SetAsString("new");
    q.Post();
    // Writes the batch inside the open transaction. The cache counts as empty afterwards, yet the
    // data set must still remember the batch in case of a rollback.
    q.UpdateBatch();
    EXPECT_FALSE(q.UpdatesPending());
    q.Edit();  // cached after the batch: the new row changes again
    q.FieldByName("cnt")->SetAsInteger(4);
    q.Post();
    db.conn.RollbackTrans();
    EXPECT_EQ(db.Count(), 1);
    EXPECT_TRUE(db.Peek("SELECT cnt FROM archive").AsInteger() == 1);
    // Nothing the user posted is lost: it is all pending again.
    EXPECT_TRUE(q.UpdatesPending());
    // The rows carry the latest values: "new" shows 4 from the edit made after the batch, not the
    // empty cnt it was written with.
    EXPECT_EQ(Rows(q), "x:2 new:4");
    q.Last();
    EXPECT_TRUE(q.FieldByName("id")->IsNull());  // its number went with the rollback
    // The row "new" has to go out as an insert again, since the rollback removed it from the file
    // and an update would find nothing to change.
    q.UpdateBatch();
    TSqliteQuery fresh(nullptr);
    OpenArchive(fresh, db.conn);
    EXPECT_EQ(Rows(fresh), "x:2 new:4");
}

TEST(SqliteTransactions, RollbackWithoutTransactionStillRaises) {
    TDbFile db;
    // No BeginTrans came before, so both calls must raise instead of passing quietly.
    EXPECT_THROW(db.conn.RollbackTrans(), EDatabaseError);
    EXPECT_THROW(db.conn.CommitTrans(), EDatabaseError);
}

TEST(SqliteQueryParams, PositionalAndNamedValuesAreBound) {
    TDbFile db;
    db.conn.ExecSQL("INSERT INTO archive (numb, cnt) VALUES (?, ?), (?, ?)", {Variant("a'b"), Variant(1), Variant("c"), Variant(2)});
    TSqliteQuery q(nullptr);
    q.SetConnection(&db.conn);
    // Mixes a positional and a named parameter. "a'b" is matched by its name and "c" by its cnt of
    // 2, so a value bound to the wrong place changes the count of rows.
    q.SetSQL("SELECT numb, cnt * 2 AS twice FROM archive WHERE numb = ? OR cnt = :n");
    q.SetParams({Variant("a'b")});
    q.SetParam("n", Variant(2));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("twice")->AsInteger(), 2);
    // A computed column has no declared type to go by, and its whole number comes as ftLargeint.
    EXPECT_EQ(q.FieldByName("twice")->DataType(), ftLargeint);
    TSqliteCommand cmd(nullptr);
    cmd.SetConnection(&db.conn);
    cmd.SetCommandText("DELETE FROM archive WHERE numb = ?");
    cmd.SetParams({Variant("a'b")});
    // Execute returns the number of rows the statement changed.
    EXPECT_EQ(cmd.Execute(), 1);
    TStringList tables;
    db.conn.GetTableNames(&tables);
    EXPECT_GE(tables.IndexOf("archive"), 0);
}

TEST(SqliteConnectionErrors, NotADatabase) {
    TTempFolder folder;
    String path = folder.File("notes.sqlite");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("This is a text file, not a database at all.\n");
    // Closing writes the buffered text to disk before the connection reads the file.
    f.close();
    TSqliteConnection c(nullptr);
    try {
        c.Open(path);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Файл «%1» не является базой данных").arg(path));
    }
    // A failed Open must not leave the connection looking open.
    EXPECT_FALSE(c.Connected());
}

TEST(SqliteConnectionErrors, LockedByAnotherProgram) {
    TDbFile db;
    // The exclusive lock keeps other connections from reading as well as writing. SQLite opens
    // files lazily, so Open has to read something from the file for the lock to be noticed there.
    db.conn.ExecSQL("BEGIN EXCLUSIVE");
    db.conn.ExecSQL("INSERT INTO archive (numb) VALUES ('z')");
    TSqliteConnection other(nullptr);
    // Without waiting time the lock is reported at once.
    other.SetBusyTimeout(0);
    try {
        other.Open(db.path);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("заблокирована"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(db.path));
    }
    db.conn.ExecSQL("ROLLBACK");
    // The same object is used again, so the failed attempt must have left it fit for another Open.
    other.Open(db.path);
    EXPECT_TRUE(other.Connected());
}

// Makes a file unwritable even for the superuser where the file system
// allows it; false when it cannot be done here.
bool MakeUnwritable(const String& path, bool on) {
    QByteArray p = QFile::encodeName(path);
    // Permission bits do not stop the superuser, hence the immutable flag below as a second means.
    if (on) ::chmod(p.constData(), 0444);
    // Reading rights are enough for the flag calls and are still there after mode 0444.
    int fd = ::open(p.constData(), O_RDONLY);
    if (fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // The flags are read first and one bit is changed, so the others the file carries are
            // kept.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    // The mode is restored after the flag is cleared, because an immutable file refuses a change
    // of mode.
    if (!on) ::chmod(p.constData(), 0644);
    // The results of the calls above are not relied on; trying to open the file for writing shows
    // whether the wanted state was reached.
    int probe = ::open(p.constData(), O_RDWR);
    if (probe >= 0) ::close(probe);
    return on ? probe < 0 : probe >= 0;
}

TEST(SqliteConnectionErrors, ReadOnlyFile) {
    TDbFile db;
    db.conn.Close();
    if (!MakeUnwritable(db.path, true)) {
        // The attempt may have worked in part, leaving mode 0444 without the flag, so it is undone
        // before skipping.
        MakeUnwritable(db.path, false);
        GTEST_SKIP() << "the file cannot be made read-only here";
    }
    TSqliteConnection c(nullptr);
    try {
        c.Open(db.path);
        // FAIL would return at once and pass over the call that makes the file writable again, and
        // an immutable file could not be deleted with its folder.
        ADD_FAILURE() << "opened a read-only file";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Файл базы данных «%1» доступен только для чтения: изменения в него записать нельзя").arg(db.path));
    }
    MakeUnwritable(db.path, false);
}

// Each result of the engine a user meets reads in Russian, with nothing of
// the engine's English; a result met only through a fault of the program
// keeps the engine's words, which name what failed.
TEST(SqliteConnectionErrors, ResultsAUserMeetsAreSaidInRussian) {
    const struct {
        const char* Name;
        std::function<void(TDbFile&, String&)> Fail;  // raises; may name another file
        const char* Says;                            // %1: the file
    } cases[] = {
        {"full disk",
         [](TDbFile& db, String&) {
             // SQLite does not set the limit below the pages already in use, so the file can
             // hardly grow. The 2000 rows of 100 digits are about 200,000 bytes and all differ, so
             // space runs out and UNIQUE is not what fails.
             db.conn.ExecSQL("PRAGMA max_page_count = 3");
             db.conn.ExecSQL("INSERT INTO archive (numb) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 2000) SELECT printf('%.100d', i) FROM n");
         },
         "Данные не записаны в базу данных «%1»: на диске нет места.\nПодробности: база данных или диск заполнены"},
        {"read-only",
         [](TDbFile& db, String&) {
             // Read-only mode is chosen while the connection is closed. Opening then succeeds, and
             // the insert is what raises.
             db.conn.Close();
             db.conn.SetReadOnly(true);
             db.conn.Open();
             db.conn.ExecSQL("INSERT INTO archive (numb) VALUES ('x')");
         },
         "Данные не записаны в базу данных «%1»: файл доступен только для чтения.\nПодробности: попытка записи в базу "
         "данных, открытую только для чтения"},
        {"cannot open",
         [](TDbFile& db, String& file) {
             // SQLite creates a missing file but not a missing folder. The path is handed back
             // through file, as the message names this one and not the fixture's.
             file = db.folder.File("нет такой папки/db.sqlite");
             TSqliteConnection c(nullptr);
             c.Open(file);
         },
         "Невозможно открыть или создать файл базы данных «%1» (файл базы данных не удаётся открыть)"},
        {"busy",
         [](TDbFile& db, String&) {
             // The transaction stays open when the exception leaves the lambda; the end of the
             // loop rolls it back.
             db.conn.ExecSQL("BEGIN EXCLUSIVE");
             db.conn.ExecSQL("INSERT INTO archive (numb) VALUES ('z')");
             TSqliteConnection other(nullptr);
             other.SetBusyTimeout(0);
             other.Open(db.path);
         },
         "База данных «%1» заблокирована другой программой; повторите действие позже"},
        {"damaged",
         [](TDbFile& db, String&) {
             db.conn.ExecSQL("INSERT INTO archive (numb) VALUES ('x')");
             // Closed first, so that the bytes are changed behind no open connection and the next
             // Open reads them anew.
             db.conn.Close();
             QFile f(db.path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // An ASSERT in a lambda returns from the lambda only; the missing exception is then
             // reported by the loop.
             ASSERT_TRUE(f.seek(4096));  // every page past the header and the schema
             // Overwrites to the old end of the file, so its length still agrees with the header
             // and the damage lies in the page contents.
             f.write(QByteArray(f.size() - 4096, '\xFF'));
             f.close();
             db.conn.Open();
             db.conn.ExecSQL("SELECT count(*) FROM archive");
         },
         "Файл базы данных «%1» повреждён"},
        {"not a database",
         [](TDbFile& db, String& file) {
             file = db.folder.File("notes.sqlite");
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("This is a text file, not a database at all.\n");
             f.close();
             TSqliteConnection c(nullptr);
             c.Open(file);
         },
         "Файл «%1» не является базой данных"},
        {"another result",
         [](TDbFile& db, String&) { db.conn.ExecSQL("SELECT * FROM nowhere"); },
         "Ошибка базы данных «%1»: no such table: nowhere\nЗапрос: SELECT * FROM nowhere"},
    };
    // A new file for each case, since the failures leave their files limited, locked or damaged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDbFile db;
        String file = db.path;
        try {
            c.Fail(db, file);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Says).arg(file)) << e.Message().toStdString();
        }
        if (db.conn.Connected() && db.conn.InTransaction()) db.conn.ExecSQL("ROLLBACK");
    }
}

}  // namespace
