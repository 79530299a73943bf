#pragma once
// The system's file through SQLite: a connection, a command for statements
// that return nothing, and a query data set whose rows are read into memory
// as they are needed and written back either at once (each Post and Delete)
// or in one transaction by UpdateBatch. Every value is bound, never pasted
// into SQL.

#include "platform/db/MemDataSet.h"

#include <QHash>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

// What an engine result means, in the user's words for the results a user
// meets (a full disk, a read-only file, a file that does not open, a busy
// or damaged database, a file that is no database); the engine's own text
// for any other. Db, when given, supplies that text.
String SqliteResultText(int Code, sqlite3* Db = nullptr);

class TSqliteQuery;
class TSqliteStmt;

class TSqliteConnection : public TComponent {
public:
    explicit TSqliteConnection(TComponent* AOwner);
    ~TSqliteConnection() override;

    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value);
    // Milliseconds to wait for another program's lock (default 5000).
    int BusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int Value);

    // Opens the file, creating it when absent. Raises EDatabaseError naming
    // the file when it is not a database, is locked, or cannot be written.
    // A read-only connection opens an existing file for reading only and
    // never writes to it (a write raises).
    void Open();
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    void Open(const String& FileName) { SetFileName(FileName); Open(); }
    void Close();
    bool Connected() const { return FDb != nullptr; }

    // A transaction of the program's own. Rows the query data sets of this
    // connection post, delete or write by UpdateBatch while it is open are
    // kept in memory as usual; RollbackTrans takes them back out of memory
    // as well (and puts batch changes back into the cache), so that what
    // the data sets show stays what the file holds.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // Runs a statement that returns no rows with the values bound to its
    // parameters in order; returns the number of rows it changed.
    int ExecSQL(const String& Sql, const std::vector<Variant>& Params = {});
    std::int64_t LastInsertRowId() const;
    void GetTableNames(TStrings* List) const;

    sqlite3* Handle() const { return FDb; }
    // Raises the error of the last call with a text naming the file.
    [[noreturn]] void RaiseError(int Code, const String& Context = String()) const;
    void CheckConnected() const;

    // Reads the rest of every result its query data sets are still
    // reading. Runs before anything is written through the connection: a
    // statement left open would see the change half-way, and would keep the
    // engine from ending the write's own transaction.
    void FinishReads();

private:
    friend class TSqliteQuery;
    // Ends the program's transaction in the query data sets' memory.
    void TransactionEnded(bool Committed);

    // How many columns make the table's primary key; the statements that
    // ask are prepared once a connection (the engine prepares them again
    // should the tables change) and reset after each use, so that they hold
    // no read open. The answer for a table of the main database is kept
    // until its schema changes: a query reopened for every new filter would
    // otherwise ask each time.
    int KeyColumnCount(const String& Table, bool MainDatabase);
    // A statement of the connection's own, prepared at its first use.
    sqlite3_stmt* Prepared(sqlite3_stmt*& Kept, const char* Sql);
    // Steps a statement that answers one number and makes it ready again.
    int StepForNumber(sqlite3_stmt* Stmt, const String& Context);

    sqlite3* FDb = nullptr;
    sqlite3_stmt* FKeyCountStmt = nullptr;
    sqlite3_stmt* FSchemaVersionStmt = nullptr;
    struct TKeyCount {
        int SchemaVersion;
        int Count;
    };
    QHash<String, TKeyCount> FKeyCounts;
    String FFileName;
    int FBusyTimeout = 5000;
    std::uint64_t FBusySince = 0;  // when the statement waiting now met the lock
    std::uint64_t FBusySlept = 0;  // and how long it has slept since
    static int BusyWait(void* Self, int Count);
    bool FReadOnly = false;
    bool FAppTrans = false;               // BeginTrans was called and not yet ended
    std::vector<TSqliteQuery*> FQueries;  // query data sets using this connection
};

// A statement that returns nothing.
class TSqliteCommand : public TComponent {
public:
    explicit TSqliteCommand(TComponent* AOwner);
    TSqliteConnection* Connection() const { return FConnection; }
    void SetConnection(TSqliteConnection* Value) { FConnection = Value; }
    const String& CommandText() const { return FCommandText; }
    void SetCommandText(const String& Value) { FCommandText = Value; }
    std::vector<Variant>& Params() { return FParams; }
    void SetParams(const std::vector<Variant>& Value) { FParams = Value; }
    int Execute();

private:
    TSqliteConnection* FConnection = nullptr;
    String FCommandText;
    std::vector<Variant> FParams;
};

enum TLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };

class TSqliteQuery : public TMemDataSet {
public:
    explicit TSqliteQuery(TComponent* AOwner);
    ~TSqliteQuery() override;

    TSqliteConnection* Connection() const { return FConnection; }
    void SetConnection(TSqliteConnection* Value);
    // The statement; setting it closes an open query.
    const String& SQL() const { return FSQL; }
    void SetSQL(const String& Value);
    // Values of "?" parameters in order, and of named ones (":name").
    std::vector<Variant>& Params() { return FParams; }
    void SetParams(const std::vector<Variant>& Value) { FParams = Value; }
    void SetParam(const String& Name, const Variant& Value);
    // ltOptimistic (the default) writes each Post and Delete at once;
    // ltBatchOptimistic keeps them until UpdateBatch or CancelBatch;
    // ltReadOnly refuses changes.
    TLockType LockType() const { return FLockType; }
    void SetLockType(TLockType Value);
    // The table changes are written to: found from the statement's columns.
    const String& TableName() const { return FTable; }

    bool CanModify() const override;
    bool AllRecordsFetched() const override { return FFetchStmt == nullptr; }
    // Writes every cached change in one transaction; on failure nothing of
    // it reaches the file and the cache is kept, so it can be tried again.
    void UpdateBatch();
    // Drops the cached changes and shows the rows as they were loaded.
    void CancelBatch();
    bool UpdatesPending() const { return !FPending.empty(); }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void LoadRows() override;
    int FetchRows(int Count) override;
    void RowsForView(const std::vector<int>* RangeColumns, const std::vector<Variant>* RangeKey) override;
    // A query shows its result as read, never arranged anew.
    bool ViewMayStayStoredOrder() const override { return true; }
    void BeforeWrite(TWriteKind Kind, TRowId Row, std::vector<Variant>& Values) override;
    void AfterWrite(TWriteKind Kind, TRowId Row, const std::vector<Variant>& OldValues) override;
    void CheckCanClose() override;

private:
    struct TPending {
        TWriteKind Kind = wkInsert;
        std::vector<Variant> Original;  // values as loaded, for updates and deletes
        std::uint64_t Seq = 0;
    };
    // A change written to the file inside the program's transaction, to be
    // taken back from memory when that transaction is rolled back.
    struct TUndo {
        TWriteKind Kind = wkInsert;
        TRowId Row = -1;
        std::vector<Variant> Old;  // values before an update or a delete
    };
    friend class TSqliteConnection;
    void TransactionEnded(bool Committed);
    // Adds a cached change to a pending log the way AfterWrite does.
    static void MergePending(std::map<TRowId, TPending>& Log, TRowId Row, const TPending& Newer);
    void Describe(sqlite3_stmt* Stmt, bool HasRow);
    // What ReadRows does with the primary key of each row it reads.
    enum TRowKeys { rkNone, rkRemember, rkSkipRemembered };
    // Appends up to Count rows of a statement standing on a row to the
    // columns (not yet made rows) and returns how many came; Finished tells
    // whether the statement has no row left.
    std::size_t ReadRows(sqlite3_stmt* Stmt, std::size_t Count, bool& Finished, TRowKeys Keys = rkNone);
    // Reads up to Count rows of the result being read, ending the reading
    // at its last row.
    std::size_t ReadFetched(std::size_t Count);
    void EndReading();
    void FinishReading();
    // A detail reads its master's ranges one by one, each when it is first
    // shown, through its statement narrowed to the range.
    bool PrepareRangeReading(sqlite3_stmt* Stmt);
    void ReadRange(const std::vector<Variant>& Key);
    // Whether the row of that key was read with a range (or written) and
    // is shown still.
    bool RangeRowShown(std::int64_t Key) const;
    // Every row not read with a range, once the view is no longer a range.
    void ReadRest();
    void EndRangeReading();
    void WriteInsert(std::vector<Variant>& Values);
    void WriteUpdate(const std::vector<Variant>& Original, const std::vector<Variant>& Values);
    void WriteDelete(const std::vector<Variant>& Original);
    String KeyCondition(const std::vector<Variant>& Original, std::vector<Variant>& Params) const;
    int AutoIncColumn() const;

    TSqliteConnection* FConnection = nullptr;
    String FSQL;
    std::vector<Variant> FParams;
    std::map<String, Variant> FNamedParams;
    TLockType FLockType = ltOptimistic;
    String FTable;
    std::vector<String> FOrigins;  // per column: the table column it comes from, empty for expressions
    std::vector<int> FKeyCols;     // primary-key columns present in the result
    // The result still being read, on its next unread row; none once every
    // row has been read.
    sqlite3_stmt* FFetchStmt = nullptr;
    // While reading by ranges: the narrowed statement, the range columns it
    // was made for, the ranges read, and the primary keys of their rows.
    std::unique_ptr<TSqliteStmt> FRangeStmt;
    std::vector<int> FRangeColumns;
    std::unordered_set<std::string> FRangesRead;
    std::unordered_map<std::int64_t, TRowId> FRangeRows;  // key -> stored row
    std::optional<std::int64_t> FInsertedKey;               // of the row being written
    // What the last whole read held: the next one (the same statement
    // reopened to sort or filter, as a rule) reserves that much at once.
    std::size_t FLastRows = 0;
    std::vector<std::size_t> FLastTextBytes;
    std::map<TRowId, TPending> FPending;
    std::uint64_t FSeq = 0;
    std::vector<TUndo> FTransUndo;                        // immediate writes in the transaction
    std::vector<std::map<TRowId, TPending>> FTransBatches;  // batches written in the transaction
};
