/*
 * Runs TDataBase against real SQLite files and checks the schema it creates, the values its
 * columns accept, the upgrade of older files, and the refusal of files it cannot use. The column
 * lists at the top are the expected schema; they also drive the loops that try out single columns
 * and the SQL for the older archive table. Changes are mostly looked at through TSqlProbe, opened
 * on the same file by name, so a check sees what is in the file and not what TDataBase holds.
 * Upgrade tests write an old file, then call Open and CheckSchema in that order. Tests of refusals
 * compare the file's bytes before and after.
 */
#include "archive/DataBase.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "tests/archive/SqlProbe.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <random>
#include <sys/stat.h>

namespace {

// An entry is name, declared type and key flag, the form TSqlProbe::Columns is compared with. The
// order counts too, because the lists are compared whole.
const QStringList DataCols = {"id|INTEGER|1", "num|SMALLINT|0", "U20|DOUBLE|0", "Uizm|DOUBLE|0", "miss|BOOLEAN|0"};

// Rnominal must stay the last entry: OldArchiveSql leaves out the last one to get the older table.
// decade is TEXT(9) here and TEXT(7) there.
const QStringList ArchiveCols = {
    "id|INTEGER|1",           "date1|DATETIME|0",     "Rref_type|TEXT(12)|0",   "Rref_num|TEXT(12)|0",
    "Rref|DOUBLE|0",          "Rref_temp|DOUBLE|0",   "Rref_alpha|DOUBLE|0",    "Rref_beta|DOUBLE|0",
    "num_meas|SMALLINT|0",    "interval|SMALLINT|0",  "equal|BOOLEAN|0",        "without_term|BOOLEAN|0",
    "single_zero|BOOLEAN|0",  "Rx_type|TEXT(12)|0",   "Rx_num|TEXT(12)|0",      "Rx|DOUBLE|0",
    "Rx_power|TEXT(7)|0",     "Rx_temp|DOUBLE|0",     "Rx_alpha|DOUBLE|0",      "Rx_beta|DOUBLE|0",
    "A|DOUBLE|0",             "sigma|TEXT(255)|0",    "Combo_Res|TINYINT|0",    "Combo_Current|TINYINT|0",
    "numb|TEXT(10)|0",        "name|TEXT(30)|0",      "description|TEXT(255)|0", "sigmacompare|TEXT(255)|0",
    "decade|TEXT(9)|0",       "stage|TINYINT|0",      "error|DOUBLE|0",         "correction|DOUBLE|0",
    "Ro|DOUBLE|0",            "RoAdd|BOOLEAN|0",      "Rnominal|DOUBLE|0",
};

// The key is the second column here, not the first. id_archive holds the id of a row in archive
// and is the column that has to be indexed.
const QStringList DataArchiveCols = {"id_archive|INTEGER|0", "id|INTEGER|1", "U20|DOUBLE|0",
                                     "Uizm|DOUBLE|0",        "miss|BOOLEAN|0", "num|SMALLINT|0"};

// An older file may lack this table altogether; the upgrade then adds it empty.
const QStringList RrefCols = {"id|INTEGER|1", "res|DOUBLE|0", "numb|TEXT(12)|0", "type|TEXT(12)|0"};

// means is declared TEXT without a length, so code that picks out the text columns has to match
// the start of the type, not a form with brackets.
const QStringList CsmDataCols = {
    "id|INTEGER|1",         "NameCSM|TEXT(50)|0",   "dep|TEXT(255)|0",       "numb|TEXT(10)|0",
    "data_protocol|DATETIME|0", "description|TEXT(255)|0", "means|TEXT|0",   "temp|DOUBLE|0",
    "humidity|DOUBLE|0",    "pressure|DOUBLE|0",    "Uac|DOUBLE|0",          "metodika|TEXT(255)|0",
    "qualification|TEXT(50)|0", "name|TEXT(30)|0",
};

// Only a pointer to the list is kept. The lists are constants of the whole program, so the pointer
// cannot outlive them.
struct TTableCase {
    const char* Table;
    const QStringList* Columns;
};
// A table added here also changes the count of "5" in ExpectCurrentSchema.
const TTableCase Tables[] = {{"data", &DataCols},
                             {"archive", &ArchiveCols},
                             {"data_archive", &DataArchiveCols},
                             {"Rref", &RrefCols},
                             {"csm_data", &CsmDataCols}};

// Opens the file on its own, so it works both after the TDataBase is gone and while it is still
// open. The ASSERT inside ends only this helper; the calling test goes on.
void ExpectCurrentSchema(const String& file) {
    TSqlProbe p(file);
    for (const TTableCase& t : Tables) {
        const String name = QString::fromLatin1(t.Table);
        EXPECT_EQ(p.Columns(name), *t.Columns) << t.Table;
        // Keys are never handed out twice.
        EXPECT_TRUE(p.Value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(name))
                        .contains(QStringLiteral("AUTOINCREMENT")))
            << t.Table;
    }
    // sqlite_sequence is left out because SQLite makes it by itself as soon as a table uses
    // AUTOINCREMENT. A leftover table from a rebuild, for example, would make the count 6.
    EXPECT_EQ(p.Value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"), "5");
    // An INTEGER PRIMARY KEY is the row number itself and has no index of its own, so the list
    // holds just the one index made on purpose.
    const auto idx = p.Rows("PRAGMA index_list(data_archive)");
    // Has to be an ASSERT: with an empty list the next line would read idx[0] out of bounds.
    ASSERT_EQ(idx.size(), 1u);
    // Field 1 of index_list is the index name, and field 2 of index_info is the name of the
    // indexed column.
    EXPECT_EQ(p.Rows(QStringLiteral("PRAGMA index_info(\"%1\")").arg(idx[0][1]))[0][2], "id_archive");
}

// The two parts are joined without a separator, so the folder name has to end with its own.
// COMPARISON_HOME is read from the environment and has to be the start of that folder.
TEST(DataBase, FileIsInTheProgramFolder) {
    EXPECT_EQ(DataBaseFileName(), ProgramFolder() + "db.sqlite");
    EXPECT_TRUE(ProgramFolder().startsWith(QString::fromLocal8Bit(qgetenv("COMPARISON_HOME"))));
}

TEST(DataBase, MissingFileIsCreatedWithEveryTable) {
    TTempFolder dir;
    {
        TDataBase db(dir.File("db.sqlite"));
        db.Open();
        EXPECT_TRUE(db.Connected());
    }
    // Read after the block has ended the TDataBase, so what counts is what stayed in the file.
    ExpectCurrentSchema(dir.File("db.sqlite"));
}

// A file of zero bytes exists but has no tables. Open therefore has to look at the content; a test
// for a missing file alone would leave it without a schema.
TEST(DataBase, EmptyFileGetsEveryTable) {
    TTempFolder dir;
    WriteFileBytes(dir.File("db.sqlite"), {});
    TDataBase db(dir.File("db.sqlite"));
    db.Open();
    ExpectCurrentSchema(dir.File("db.sqlite"));
}

// SQLite can create a missing file but not the folders above it, so this open has to fail.
TEST(DataBase, FileInAMissingFolderIsReportedAndNotCreated) {
    TTempFolder dir;
    const String file = dir.File("no/such/folder/db.sqlite");
    TDataBase db(file);
    try {
        db.Open();
        // FAIL records the failure and returns from the test, so the handler below does not take
        // it for the expected error.
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
    }
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(FileExists(file));
}

// Every text column keeps what it is given as text ("007" stays "007").
TEST(DataBase, TextColumnsKeepText) {
    TTempFolder dir;
    TDataBase db(dir.File("db.sqlite"));
    db.Open();
    TSqlProbe p(db.FileName());
    for (const TTableCase& t : Tables) {
        for (const String& col : *t.Columns) {
            const QStringList parts = col.split(u'|');
            // "numb|TEXT(10)|0" splits into "numb", "TEXT(10)" and "0". Comparing only the start
            // accepts all lengths and also the plain TEXT of means.
            if (!parts[1].startsWith(QStringLiteral("TEXT"))) continue;
            SCOPED_TRACE((String(t.Table) + u'.' + parts[0]).toStdString());
            // Table and column names cannot be bound as parameters, so they are pasted in quotes;
            // only the value is bound. The other columns of the row are not given.
            db.ExecSQL(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(t.Table, parts[0]),
                       {Variant(QStringLiteral("007"))});
            // last_insert_rowid() belongs to a connection, and the probe has inserted nothing
            // itself, so it gives 0 here. The row is found by max(id), and r.back() is the newest
            // one.
            const auto r = p.Rows(QStringLiteral("SELECT typeof(\"%2\"), \"%2\" FROM \"%1\" WHERE id = last_insert_rowid() "
                                                 "OR id = (SELECT max(id) FROM \"%1\")")
                                      .arg(t.Table, parts[0]));
            ASSERT_FALSE(r.empty());
            // In a column with numeric affinity "007" would be stored as the integer 7, and typeof
            // would show it.
            EXPECT_EQ(r.back()[0], "text");
            EXPECT_EQ(r.back()[1], "007");
        }
    }
}

// Byte, 16-bit and 32-bit columns keep their bounds and refuse what lies
// beyond them (a stage of -1 is an error, not a stored -1); null is allowed.
TEST(DataBase, IntegerColumnsRefuseValuesOutOfRange) {
    // long long is needed for the steps beyond the bounds: -2147483648 - 1 does not fit into 32
    // bits. SQLite does not enforce these declared widths itself, so the refusal must come from
    // the table definition or from TDataBase.
    struct TRange { const char* Type; long long Min, Max; };
    const TRange ranges[] = {
        {"TINYINT", 0, 255}, {"SMALLINT", -32768, 32767}, {"INTEGER", -2147483648LL, 2147483647LL}};
    TTempFolder dir;
    TDataBase db(dir.File("db.sqlite"));
    db.Open();
    TSqlProbe p(db.FileName());
    // Counts the columns really tried, so the test cannot pass just because no type name matched a
    // range.
    int checked = 0;
    for (const TTableCase& t : Tables) {
        for (const String& col : *t.Columns) {
            const QStringList parts = col.split(u'|');
            if (parts[2] != "0") continue;  // the key is the engine's
            for (const TRange& r : ranges) {
                if (parts[1] != r.Type) continue;
                SCOPED_TRACE((String(t.Table) + u'.' + parts[0]).toStdString());
                ++checked;
                const String insert = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(t.Table, parts[0]);
                for (long long v : {r.Min, r.Max}) db.ExecSQL(insert, {Variant(v)});
                db.ExecSQL(insert, {Variant()});
                for (long long v : {r.Min - 1, r.Max + 1})
                    EXPECT_THROW(db.ExecSQL(insert, {Variant(v)}), EDatabaseError) << v;
                EXPECT_THROW(db.ExecSQL(insert, {Variant(QStringLiteral("x"))}), EDatabaseError);
                // Counts only rows with a value in the tested column: the two bounds make 2, and
                // the null row is left out. A refused value that was stored all the same would
                // make it 3.
                const String kept = QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" IS NOT NULL");
                EXPECT_EQ(p.Value(kept.arg(t.Table, parts[0])), "2");
                p.Exec(QStringLiteral("DELETE FROM \"%1\"").arg(t.Table));
            }
        }
    }
    // num, num_meas, interval, Combo_Res, Combo_Current, stage, id_archive, num.
    EXPECT_EQ(checked, 8);
}

// The inserts get 1 and 2, row 2 is deleted, and the next insert must get 3. Without AUTOINCREMENT
// SQLite would take the highest existing id plus one and hand out 2 again.
TEST(DataBase, KeysAreNeverReused) {
    TTempFolder dir;
    TDataBase db(dir.File("db.sqlite"));
    db.Open();
    TSqlProbe p(db.FileName());
    for (const TTableCase& t : Tables) {
        db.ExecSQL(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t.Table));
        db.ExecSQL(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t.Table));
        db.ExecSQL(QStringLiteral("DELETE FROM \"%1\" WHERE id = 2").arg(t.Table));
        db.ExecSQL(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t.Table));
        EXPECT_EQ(p.Value(QStringLiteral("SELECT max(id) FROM \"%1\"").arg(t.Table)), "3") << t.Table;
    }
}

TEST(DataBase, ValuesAreBoundNotPasted) {
    TTempFolder dir;
    TDataBase db(dir.File("db.sqlite"));
    db.Open();
    // Pasted into the statement, the quote and bracket would end the VALUES list and the rest
    // would run as SQL. Bound, it is plain text and comes back unchanged.
    const String hostile = QStringLiteral("x'); DROP TABLE archive; --\"");
    db.ExecSQL("INSERT INTO Rref (type, numb, res) VALUES (?, ?, ?)", {Variant(hostile), Variant(), Variant(1.5)});
    TSqlProbe p(db.FileName());
    // The probe shows null as the text "NULL" and numbers in their text form, so the whole row can
    // be compared as strings.
    EXPECT_EQ(p.Rows("SELECT type, numb, res FROM Rref"), (std::vector<QStringList>{{hostile, "NULL", "1.5"}}));
    EXPECT_EQ(p.Value("SELECT count(*) FROM sqlite_master WHERE name = 'archive'"), "1");
    // A second statement in one call is refused before anything runs.
    EXPECT_THROW(db.ExecSQL("DELETE FROM Rref; DROP TABLE archive"), EDatabaseError);
    EXPECT_EQ(p.Value("SELECT count(*) FROM Rref"), "1");
    // An error found by SQLite while preparing the statement arrives as the same exception type.
    EXPECT_THROW(db.ExecSQL("SELECT * FROM no_such_table"), EDatabaseError);
}

TEST(DataBase, ClearDataEmptiesTheTableInTheFileAtOnce) {
    TTempFolder dir;
    TDataBase db(dir.File("db.sqlite"));
    db.Open();
    TSqlProbe p(db.FileName());
    // The rows are written by the probe, so ClearData has to delete what is in the file and cannot
    // rely on rows it has loaded.
    p.Exec("INSERT INTO data (num, U20, Uizm, miss) VALUES (1, 0.5, 0.1, 0), (2, 0.6, 0.2, 1)");
    p.Exec("INSERT INTO archive (Rx) VALUES (10)");
    db.ClearData();
    EXPECT_EQ(p.Value("SELECT count(*) FROM data"), "0");
    // Only data is emptied; a protocol already in archive has to survive.
    EXPECT_EQ(p.Value("SELECT count(*) FROM archive"), "1");
}

// ------------------------------------------------------------------ upgrade

// The `archive` of an older file: no `Rnominal`, `decade` of 7 characters.
String OldArchiveSql() {
    String sql = "CREATE TABLE archive (";
    // Stops one short of the end, which leaves out Rnominal.
    for (int i = 0; i < ArchiveCols.size() - 1; ++i) {
        const QStringList parts = ArchiveCols[i].split(u'|');
        if (i) sql += ", ";
        // "A|DOUBLE|0" becomes "A" DOUBLE. The key gets its full AUTOINCREMENT clause, because the
        // list holds only its type, and decade gets the shorter length.
        sql += u'"' + parts[0] + "\" " +
               (parts[0] == "id" ? String("INTEGER PRIMARY KEY AUTOINCREMENT")
                                 : parts[0] == "decade" ? String("TEXT(7)") : parts[1]);
    }
    return sql + u')';
}

// An older file: `data`, the old `archive` with three protocols (the third
// deleted again), their readings, `csm_data`, no `Rref`.
void BuildOldFile(const String& file) {
    TSqlProbe p(file);
    p.Exec("CREATE TABLE data (id INTEGER PRIMARY KEY AUTOINCREMENT, num SMALLINT, U20 DOUBLE, Uizm DOUBLE, miss BOOLEAN)");
    p.Exec(OldArchiveSql());
    p.Exec("CREATE TABLE data_archive (id_archive INTEGER, id INTEGER PRIMARY KEY AUTOINCREMENT, U20 DOUBLE, "
           "Uizm DOUBLE, miss BOOLEAN, num SMALLINT)");
    // Has just three of the columns in CsmDataCols; CheckSchema is expected to accept the file all
    // the same.
    p.Exec("CREATE TABLE csm_data (id INTEGER PRIMARY KEY AUTOINCREMENT, NameCSM TEXT(50), means TEXT)");
    // Dropping a table drops its indexes with it, so an upgrade that rebuilds archive has to make
    // this one again.
    p.Exec("CREATE INDEX archive_numb ON archive (numb)");
    // The values are ones a careless copy would change: "007", decimal commas, Cyrillic text,
    // dates with and without a time, and nulls.
    p.Exec("INSERT INTO archive (date1, Rref_type, Rref, Combo_Res, decade, stage, sigma, numb, Rx_power, without_term) "
           "VALUES ('2023-05-12', 'Р331', 10.0002, 7, '1кОм', 3, '0,0012%', '007', '10мВт', 1), "
           "('2023-05-13 10:20:30', 'МС3050', 1.5, 3, 'Ro', 0, '-0,5%', '12/3', '1 Вт', 0), "
           "('2023-05-14', 'x', 2, 4, NULL, NULL, NULL, NULL, NULL, NULL)");
    // Deleted only after it was inserted, so the highest id left is 2 while SQLite remembers 3 as
    // the last number given out.
    p.Exec("DELETE FROM archive WHERE id = 3");
    p.Exec("INSERT INTO data_archive (id_archive, U20, Uizm, miss, num) VALUES (1, 0.001, 0.0001, 0, 1), "
           "(1, 0.002, -0.0001, 1, 2), (2, 0.5, 0, 0, 1)");
    p.Exec("INSERT INTO csm_data (NameCSM, means) VALUES ('ЦСМ', '007')");
}

// Gives the rows as text in id order. The columns are named by the caller, so a dump made before
// the upgrade can be compared with one made after a column was added. They go into the SQL as they
// are and must already be quoted.
QByteArray ArchiveDump(TSqlProbe& p, const String& columns) {
    QByteArray out;
    for (const QStringList& r : p.Rows("SELECT " + columns + " FROM archive ORDER BY id")) out += r.join(u'|').toUtf8() + '\n';
    return out;
}

TEST(DataBase, OlderFileIsUpgradedWithItsRowsIntact) {
    TTempFolder dir;
    const String file = dir.File("db.sqlite");
    BuildOldFile(file);
    QByteArray before, readingsBefore;
    String oldColumns;
    {
        TSqlProbe p(file);
        QStringList names;
        // Keeps the part before the first bar: "decade|TEXT(7)|0" gives "decade" in quotes.
        for (const String& c : p.Columns("archive")) names << u'"' + c.section(u'|', 0, 0) + u'"';
        oldColumns = names.join(", ");
        before = ArchiveDump(p, oldColumns);
        for (const QStringList& r : p.Rows("SELECT * FROM data_archive ORDER BY id")) readingsBefore += r.join(u'|').toUtf8();
    }

    TDataBase db(file);
    db.Open();
    db.CheckSchema();

    TSqlProbe p(file);
    EXPECT_EQ(p.Columns("archive"), ArchiveCols);
    EXPECT_EQ(p.Columns("Rref"), RrefCols);
    EXPECT_EQ(p.Value("SELECT count(*) FROM Rref"), "0");
    // Uses the column names noted before the upgrade, so the added Rnominal does not count as a
    // difference.
    EXPECT_EQ(ArchiveDump(p, oldColumns), before);
    // The upgrade makes up no value for the new column; both remaining rows have null in it.
    EXPECT_EQ(p.Rows("SELECT Rnominal FROM archive"), (std::vector<QStringList>{{"NULL"}, {"NULL"}}));
    EXPECT_EQ(p.Value("SELECT typeof(numb) FROM archive WHERE id = 1"), "text");
    QByteArray readingsAfter;
    for (const QStringList& r : p.Rows("SELECT * FROM data_archive ORDER BY id")) readingsAfter += r.join(u'|').toUtf8();
    EXPECT_EQ(readingsAfter, readingsBefore);
    // The index of the old table is kept.
    EXPECT_EQ(p.Value("SELECT tbl_name FROM sqlite_master WHERE name = 'archive_numb'"), "archive");
    EXPECT_EQ(p.Value("PRAGMA integrity_check"), "ok");
    // The number of the deleted third protocol is not handed out again.
    db.ExecSQL("INSERT INTO archive (decade) VALUES (?)", {Variant(QStringLiteral("0,001 Ом"))});
    // The numbering goes on after 3, the deleted row. If a rebuild lost SQLite's counter, this row
    // would get 3.
    EXPECT_EQ(p.Value("SELECT max(id) FROM archive"), "4");
    // The text has 8 characters, too long for the old TEXT(7) and within the new TEXT(9).
    EXPECT_EQ(p.Value("SELECT decade FROM archive WHERE id = 4"), "0,001 Ом");
}

TEST(DataBase, UpgradingTwiceChangesNothing) {
    TTempFolder dir;
    const String file = dir.File("db.sqlite");
    BuildOldFile(file);
    {
        TDataBase db(file);
        db.Open();
        db.CheckSchema();
    }
    const QByteArray once = ReadFileBytes(file);
    {
        TDataBase db(file);
        db.Open();
        db.CheckSchema();
        db.CheckSchema();
        // This counter covers inserted, updated and deleted rows but not changes to the schema,
        // which is why the bytes are compared as well.
        EXPECT_EQ(sqlite3_total_changes(db.Handle()), 0);
    }
    EXPECT_EQ(ReadFileBytes(file), once);
}

// The tables Open creates must already be what CheckSchema asks for; otherwise the first check
// would rewrite a brand-new file.
TEST(DataBase, NewFileNeedsNoUpgrade) {
    TTempFolder dir;
    const String file = dir.File("db.sqlite");
    { TDataBase db(file); db.Open(); }
    const QByteArray created = ReadFileBytes(file);
    {
        TDataBase db(file);
        db.Open();
        db.CheckSchema();
    }
    EXPECT_EQ(ReadFileBytes(file), created);
}

// SQLite compares table names without regard to case. A check looking for exactly "Rref" would
// miss RREF, and its CREATE TABLE would then fail because the table exists.
TEST(DataBase, ReferenceTableIsFoundWhateverItsCase) {
    TTempFolder dir;
    const String file = dir.File("db.sqlite");
    BuildOldFile(file);
    { TSqlProbe p(file); p.Exec("CREATE TABLE RREF (id INTEGER PRIMARY KEY AUTOINCREMENT, res DOUBLE, numb TEXT(12), type TEXT(12))"); p.Exec("INSERT INTO RREF (res) VALUES (9.5)"); }
    TDataBase db(file);
    db.Open();
    db.CheckSchema();
    TSqlProbe p(file);
    EXPECT_EQ(p.Value("SELECT res FROM Rref"), "9.5");
}

// The check is one transaction: when a step fails, the earlier steps are undone.
TEST(DataBase, FailedUpgradeLeavesTheFileAsItWas) {
    TTempFolder dir;
    const String file = dir.File("db.sqlite");
    { TSqlProbe p(file); p.Exec("CREATE TABLE data (id INTEGER PRIMARY KEY AUTOINCREMENT, num SMALLINT)"); }
    const QByteArray before = ReadFileBytes(file);
    TDataBase db(file);
    db.Open();
    EXPECT_THROW(db.CheckSchema(), EDatabaseError);  // no `archive`
    // Autocommit is off while a transaction is open, so a true value shows that the failed check
    // ended its own.
    EXPECT_TRUE(sqlite3_get_autocommit(db.Handle()));
    db.Close();
    EXPECT_EQ(ReadFileBytes(file), before);
}

// ---------------------------------------------------- files never overwritten

TEST(DataBase, FileThatIsNotADataBaseIsReportedAndLeftUntouched) {
    // The last case has a valid start: the length of 16 takes in the zero byte after the 15
    // characters, and noise fills it up to 4096 bytes. Looking at the first bytes alone would not
    // reveal it.
    const QByteArray cases[] = {
        RandomBytes(4096, 1),
        RandomBytes(100000, 2),
        QByteArray("[Data]\r\nRecNoArchive=3\r\n"),
        QByteArray("SQLite format 3", 16) + RandomBytes(4080, 3),
    };
    for (const QByteArray& content : cases) {
        TTempFolder dir;
        const String file = dir.File("db.sqlite");
        WriteFileBytes(file, content);
        TDataBase db(file);
        try {
            // Either call may be the one that throws, since SQLite reads the file only when it
            // needs to and may notice bad content late.
            db.Open();
            db.CheckSchema();
            // ADD_FAILURE does not return, so the remaining cases still run.
            ADD_FAILURE() << "accepted a file of " << content.size() << " bytes";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("не является базой данных"))) << e.Message().toStdString();
        }
        EXPECT_FALSE(db.Connected());
        // Close has to put up with a connection that is already closed.
        db.Close();
        EXPECT_EQ(ReadFileBytes(file), content);
        // No journal, backup or renamed copy may be left beside the file.
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"db.sqlite"});
    }
}

TEST(DataBase, ReadOnlyFileIsReportedAndLeftUntouched) {
    TTempFolder dir;
    const String file = dir.File("db.sqlite");
    BuildOldFile(file);  // one the check would otherwise upgrade
    const QByteArray before = ReadFileBytes(file);
    // Without the write bits gone there would be nothing to test, so a failed chmod ends the test
    // here.
    ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0444), 0);
    TDataBase db(file);
    // Opened for reading: its protocols can be looked at.
    db.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(db.ReadOnly());
    EXPECT_TRUE(db.ReadOnlyNotice().contains(file)) << db.ReadOnlyNotice().toStdString();
    EXPECT_TRUE(db.ReadOnlyNotice().contains(QStringLiteral("недоступен для записи"))) << db.ReadOnlyNotice().toStdString();
    db.OpenArchiveDataSets();  // read as it is: no upgrade, no reference list made
    // The old file held three protocols and one was deleted.
    EXPECT_EQ(db.DataSet_Archive()->RecordCount(), 2);
    EXPECT_FALSE(db.DataSet_Archive()->CanModify());
    EXPECT_FALSE(db.ADOQuery()->CanModify());
    // The old file has no Rref table and none may be created here, so this query has to stay
    // closed instead of failing.
    EXPECT_FALSE(db.ADOQueryRref()->Active());
    // Nothing is written, and every attempt says why.
    try {
        db.ClearData();
        ADD_FAILURE() << "emptied a read-only file";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("доступен только для чтения"))) << e.Message().toStdString();
    }
    EXPECT_THROW(db.ExecSQL(QStringLiteral("DELETE FROM archive")), EDatabaseError);
    db.Close();
    EXPECT_EQ(ReadFileBytes(file), before);
    ::chmod(file.toLocal8Bit().constData(), 0644);
}

}  // namespace

namespace {

// A file made with the current tables, one column dropped from one of them
// (or a table dropped), is named at the start check and left as it was.
TEST(DataBase, StartCheckNamesWhatTheFileLacks) {
    // Sql damages a current file, and Expected is the part of the message that must name the
    // missing table or column.
    const struct {
        const char* Sql;
        const char* Expected;
    } cases[] = {
        {"ALTER TABLE data DROP COLUMN miss", "в таблице data нет столбца miss"},
        {"ALTER TABLE archive DROP COLUMN Rx", "в таблице archive нет столбца Rx"},
        {"DROP TABLE data_archive", "нет таблицы data_archive"},
        {"ALTER TABLE csm_data DROP COLUMN dep", "в таблице csm_data нет столбца dep"},
    };
    for (const auto& c : cases) {
        TTempFolder dir;
        const String file = dir.File("db.sqlite");
        {
            TDataBase db(file);
            db.Open();
            db.CheckTables();  // the current file passes
        }
        // The probe is a temporary and is gone at the end of this statement, before the bytes are
        // read for comparison.
        TSqlProbe(file).Exec(QString::fromLatin1(c.Sql));
        const QByteArray before = ReadFileBytes(file);
        TDataBase db(file);
        db.Open();
        try {
            db.CheckTables();
            ADD_FAILURE() << "passed: " << c.Sql;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Expected))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(file));
        }
        // The refused file is let go at once and never opened again.
        EXPECT_FALSE(db.Connected());
        // The reason is kept after the file is let go; the second Open below has to fail with
        // exactly this text.
        EXPECT_EQ(db.Refusal().isEmpty(), false);
        try {
            db.Open();
            ADD_FAILURE() << "opened again: " << c.Sql;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), db.Refusal());
        }
        EXPECT_FALSE(db.Connected());
        db.Close();
        EXPECT_EQ(ReadFileBytes(file), before) << c.Sql;
    }
    // Several at once are all named; an older archive without Rnominal
    // is not refused (the archive's own check adds it).
    TTempFolder dir;
    const String file = dir.File("db.sqlite");
    {
        TDataBase db(file);
        db.Open();
    }
    {
        TSqlProbe p(file);
        p.Exec("ALTER TABLE archive DROP COLUMN Rx_temp");
        p.Exec("ALTER TABLE archive DROP COLUMN Rnominal");
        p.Exec("ALTER TABLE archive DROP COLUMN sigma");
    }
    TDataBase db(file);
    db.Open();
    try {
        db.CheckTables();
        ADD_FAILURE() << "passed";
    } catch (const EDatabaseError& e) {
        // Columns missing from one table share one message, with the plural word and the names in
        // a row; a single one gets the singular form, as in the cases above.
        EXPECT_TRUE(e.Message().contains("в таблице archive нет столбцов Rx_temp, sigma")) << e.Message().toStdString();
    }
}

}  // namespace
