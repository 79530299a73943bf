#pragma once
// The database file of the workstation: the readings of the current
// comparison, the archive of protocols with their readings, the list of
// reference measures and the header of the verification protocol. One
// connection serves every data set of the program.

#include "platform/core/Types.h"

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
class Variant;
class TSqliteConnection;
class TSqliteQuery;
class TDataSource;

// "db.sqlite" in the program's folder.
String DataBaseFileName();

class TDataSet;
// What is typed into a row of an open data set and not left yet (a grid
// cell being edited, a row being added) is written as leaving the row would
// write it; a row added and left empty goes. Raises when the row cannot be
// written, and the row then stays as typed.
void PostPendingEdits(TDataSet* DataSet);

class TDataBase {
public:
    explicit TDataBase(const String& fileName = DataBaseFileName());
    ~TDataBase();
    TDataBase(const TDataBase&) = delete;
    TDataBase& operator=(const TDataBase&) = delete;

    const String& FileName() const { return FFileName; }
    // Whether another program holds the file in a transaction of its own,
    // so that opening, reading or writing it now would wait; asked without
    // waiting, and without holding anything afterwards.
    static bool HeldElsewhere(const String& FileName);

    // The number of characters a text column of `archive` holds (its
    // declared TEXT(n)); 0 when the column states none or is not a text.
    static int ArchiveTextSize(const String& column);

    // Connects to the file. A missing file is created with every table. A
    // file that cannot be written is opened for reading only (ReadOnly):
    // its data sets refuse changes and nothing is ever written to it. A
    // file that is not a database raises EDatabaseError with a message
    // naming the file, is left untouched and stays refused (Refusal): every
    // later Open raises that message again without touching the file.
    void Open();
    // Closes the data sets and the connection. Cached changes not yet
    // written raise EDatabaseError rather than vanish.
    void Close();
    bool Connected() const;
    // Why the file is not used, in the user's words; empty while it is.
    const String& Refusal() const { return FRefusal; }
    // Whether the file is open for reading only.
    bool ReadOnly() const { return FReadOnly; }
    // What the start says of a file opened for reading only.
    String ReadOnlyNotice() const;
    // Raises EDatabaseError beginning with What (a sentence saying what is
    // not done) when the file is open for reading only.
    void CheckWritable(const String& What) const;

    // Start-up check: creates `Rref` when missing and brings `archive` to
    // its current columns (`Rnominal`, a `decade` of 9 characters) on an
    // older file, all in one transaction. A current file is not written,
    // nor is a file open for reading only.
    void CheckSchema();
    // The archive window's start: the check, then the reference list, the
    // archive and its readings are opened, in that order.
    void OpenArchiveDataSets();

    // Executes one statement that returns no rows, with its values bound to
    // the '?' parameters in order. Errors raise EDatabaseError.
    void ExecSQL(const String& sql, const std::vector<Variant>& params);
    void ExecSQL(const String& sql);
    // Start-up check of the file's tables: raises EDatabaseError naming, in
    // Russian, every table and column the program needs and the file lacks
    // (what CheckSchema adds itself is not asked for), and every column
    // whose declared type cannot hold what the program keeps there (a whole
    // number, a number). Nothing is written; a refused file is closed and
    // stays refused.
    void CheckTables();
    // Empties `data` in the file at once.
    void ClearData();

    // One value of a row as the file holds it, whatever the column's
    // declared type says.
    struct TStoredValue {
        enum TKind { skNull, skInteger, skReal, skText, skBlob };
        TKind Kind = skNull;
        long long Integer = 0;
        double Real = 0;
        String Text;
        bool IsNumber() const { return Kind == skInteger || Kind == skReal; }
        double Number() const { return Kind == skInteger ? static_cast<double>(Integer) : Real; }
    };
    // The columns of the `archive` row of that id, by name (lower case), as
    // the file holds them; empty when there is no such row.
    std::vector<std::pair<String, TStoredValue>> StoredProtocol(long long Id);
    // `U20`, `Uizm`, `miss` and `num` of every reading of the protocol of
    // that id, in the order they were stored.
    std::vector<std::vector<TStoredValue>> StoredReadings(long long Id);

    TSqliteConnection* Connection() const { return FConnection.get(); }
    sqlite3* Handle() const;

    // The data sets, each with its statement and writing mode:
    // the readings of the comparison ("select * from data"), written in one
    // batch by UpdateBatch;
    TSqliteQuery* ADOQuery() const { return FQuery.get(); }
    // the protocol header ("select * from csm_data"), written in one batch;
    TSqliteQuery* ADOQueryCSM() const { return FQueryCSM.get(); }
    // the archive ("select * from archive"), each Post and Delete at once;
    TSqliteQuery* DataSet_Archive() const { return FArchive.get(); }
    // the readings of the current archive row ("select * from data_archive"),
    // at once; a new reading gets the archive row's `id` as its `id_archive`;
    TSqliteQuery* DataSet_DataArchive() const { return FDataArchive.get(); }
    // the box protocol's own statements, at once;
    TSqliteQuery* DataSet_SelectMagazine() const { return FSelectMagazine.get(); }
    // the reference list ("SELECT * FROM Rref ORDER BY res"), at once.
    TSqliteQuery* ADOQueryRref() const { return FQueryRref.get(); }

    TDataSource* DS_Archive() const { return FDSArchive.get(); }
    TDataSource* DS_DataArchive() const { return FDSDataArchive.get(); }
    TDataSource* DS_SelectMagazine() const { return FDSSelectMagazine.get(); }
    TDataSource* DS_Rref() const { return FDSRref.get(); }

private:
    void CreateTables();
    void RebuildArchive();
    bool TableExists(const String& name);
    [[noreturn]] void RaiseEngineError();
    void CloseDataSets();
    void SetReadOnly(bool Value);

    String FFileName;
    String FRefusal;
    bool FReadOnly = false;
    // Declared before the data sets so that it is destroyed after them.
    std::unique_ptr<TSqliteConnection> FConnection;
    std::unique_ptr<TSqliteQuery> FQuery, FQueryCSM, FArchive, FDataArchive, FSelectMagazine, FQueryRref;
    std::unique_ptr<TDataSource> FDSArchive, FDSDataArchive, FDSSelectMagazine, FDSRref;
};
