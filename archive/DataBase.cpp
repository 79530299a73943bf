#include "archive/DataBase.h"

#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Declared types: COUNTER keys use AUTOINCREMENT so that a number once handed
// out is never reused (a reading left behind must not attach itself to a
// later protocol). Text columns are declared TEXT(n) for their TEXT affinity;
// a long text is plain TEXT (a declared "MEMO" would get NUMERIC affinity and
// turn "007" into 7).
struct TColumnDef {
    const char* Name;
    const char* Type;
};

constexpr const char* CounterKey = "INTEGER PRIMARY KEY AUTOINCREMENT";

const TColumnDef DataColumns[] = {
    {"id", CounterKey}, {"num", "SMALLINT"}, {"U20", "DOUBLE"}, {"Uizm", "DOUBLE"}, {"miss", "BOOLEAN"},
};

const TColumnDef ArchiveColumns[] = {
    {"id", CounterKey},          {"date1", "DATETIME"},      {"Rref_type", "TEXT(12)"},
    {"Rref_num", "TEXT(12)"},    {"Rref", "DOUBLE"},         {"Rref_temp", "DOUBLE"},
    {"Rref_alpha", "DOUBLE"},    {"Rref_beta", "DOUBLE"},    {"num_meas", "SMALLINT"},
    {"interval", "SMALLINT"},    {"equal", "BOOLEAN"},       {"without_term", "BOOLEAN"},
    {"single_zero", "BOOLEAN"},  {"Rx_type", "TEXT(12)"},    {"Rx_num", "TEXT(12)"},
    {"Rx", "DOUBLE"},            {"Rx_power", "TEXT(7)"},    {"Rx_temp", "DOUBLE"},
    {"Rx_alpha", "DOUBLE"},      {"Rx_beta", "DOUBLE"},      {"A", "DOUBLE"},
    {"sigma", "TEXT(255)"},      {"Combo_Res", "TINYINT"},   {"Combo_Current", "TINYINT"},
    {"numb", "TEXT(10)"},        {"name", "TEXT(30)"},       {"description", "TEXT(255)"},
    {"sigmacompare", "TEXT(255)"}, {"decade", "TEXT(9)"},    {"stage", "TINYINT"},
    {"error", "DOUBLE"},         {"correction", "DOUBLE"},   {"Ro", "DOUBLE"},
    {"RoAdd", "BOOLEAN"},        {"Rnominal", "DOUBLE"},
};

const TColumnDef DataArchiveColumns[] = {
    {"id_archive", "INTEGER"}, {"id", CounterKey}, {"U20", "DOUBLE"},
    {"Uizm", "DOUBLE"},        {"miss", "BOOLEAN"}, {"num", "SMALLINT"},
};

// The order in which the start-up check has always created the table.
const TColumnDef RrefColumns[] = {
    {"id", CounterKey}, {"res", "DOUBLE"}, {"numb", "TEXT(12)"}, {"type", "TEXT(12)"},
};

const TColumnDef CsmDataColumns[] = {
    {"id", CounterKey},          {"NameCSM", "TEXT(50)"},   {"dep", "TEXT(255)"},
    {"numb", "TEXT(10)"},        {"data_protocol", "DATETIME"}, {"description", "TEXT(255)"},
    {"means", "TEXT"},           {"temp", "DOUBLE"},        {"humidity", "DOUBLE"},
    {"pressure", "DOUBLE"},      {"Uac", "DOUBLE"},         {"metodika", "TEXT(255)"},
    {"qualification", "TEXT(50)"}, {"name", "TEXT(30)"},
};

// The narrowest `decade` that holds the eight-character decade texts, and
// the width an upgraded column gets.
constexpr int MinDecadeSize = 8;
constexpr const char* UpgradedDecadeType = "TEXT(9)";

String QuoteName(const String& name) {
    String q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The engine stores any integer in any integer column; the file's byte,
// 16-bit and 32-bit columns refuse what they cannot hold, so that a value out
// of range is reported instead of being kept. Null passes.
String RangeCheck(const TColumnDef& col) {
    struct TRange { const char* Type; long long Min, Max; };
    static const TRange ranges[] = {
        {"TINYINT", 0, 255}, {"SMALLINT", -32768, 32767}, {"INTEGER", -2147483648LL, 2147483647LL}};
    for (const TRange& r : ranges)
        if (qstrcmp(col.Type, r.Type) == 0)
            return QStringLiteral(" CHECK (%1 BETWEEN %2 AND %3)")
                .arg(QuoteName(QString::fromLatin1(col.Name)))
                .arg(r.Min)
                .arg(r.Max);
    return String();
}

template <std::size_t N>
String CreateTableSql(const char* table, const TColumnDef (&cols)[N]) {
    String sql = QStringLiteral("CREATE TABLE ") + QuoteName(QString::fromLatin1(table)) + QStringLiteral(" (");
    for (std::size_t i = 0; i < N; ++i) {
        if (i) sql += QStringLiteral(", ");
        sql += QuoteName(QString::fromLatin1(cols[i].Name)) + u' ' + QString::fromLatin1(cols[i].Type) +
               RangeCheck(cols[i]);
    }
    return sql + u')';
}

struct TStmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using TStmt = std::unique_ptr<sqlite3_stmt, TStmtDeleter>;

String ColumnText(sqlite3_stmt* s, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, col)) : String();
}

// The character size of a declared TEXT(n) type; -1 when it states none.
int DeclaredTextSize(const String& type) {
    const int open = type.indexOf(u'(');
    const int close = type.indexOf(u')', open + 1);
    if (open < 0 || close < 0) return -1;
    bool ok = false;
    const int n = type.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok ? n : -1;
}

struct TColumnInfo {
    String Name, Type, Default;
    bool NotNull = false;
    int Pk = 0;
};

bool SameName(const String& a, const String& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

String ReadOnlyMessage(const String& file) {
    return QStringLiteral("Файл базы данных \"%1\" недоступен для записи.\nАрхив открыт только для чтения: протоколы "
                          "можно смотреть и печатать, но ничего нельзя сохранить в архив, удалить из него или извлечь "
                          "из него.\nФайл оставлен без изменений.")
        .arg(file);
}

String NotADataBaseMessage(const String& file) {
    return QStringLiteral("Файл \"%1\" не является базой данных программы или повреждён.\nФайл оставлен без изменений.")
        .arg(file);
}

// Whether the file (and its folder, where the engine keeps its journal) may
// be written. A file without any write permission bit counts as read-only
// even for a user whom the system would let write it anyway.
bool CanWrite(const String& file) {
    const QByteArray path = file.toLocal8Bit();
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    if (::access(path.constData(), W_OK) != 0) return false;
    String folder = ExtractFilePath(file);
    if (folder.isEmpty()) folder = QStringLiteral(".");
    return ::access(folder.toLocal8Bit().constData(), W_OK) == 0;
}

// Reads the header and the schema over a read-only connection, which can
// never write to the file. Only a foreign or damaged file answers false;
// a lock or any other trouble is left to the real connection to report.
bool LooksLikeDataBase(const String& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(raw);
        sqlite3_finalize(raw);
    }
    sqlite3_close_v2(db);
    return rc != SQLITE_NOTADB && rc != SQLITE_CORRUPT;
}

}  // namespace

String DataBaseFileName() { return ProgramFolder() + QStringLiteral("db.sqlite"); }

TDataBase::TDataBase(const String& fileName)
    : FFileName(fileName),
      FConnection(std::make_unique<TSqliteConnection>(nullptr)),
      FQuery(std::make_unique<TSqliteQuery>(nullptr)),
      FQueryCSM(std::make_unique<TSqliteQuery>(nullptr)),
      FArchive(std::make_unique<TSqliteQuery>(nullptr)),
      FDataArchive(std::make_unique<TSqliteQuery>(nullptr)),
      FSelectMagazine(std::make_unique<TSqliteQuery>(nullptr)),
      FQueryRref(std::make_unique<TSqliteQuery>(nullptr)),
      FDSArchive(std::make_unique<TDataSource>(nullptr)),
      FDSDataArchive(std::make_unique<TDataSource>(nullptr)),
      FDSSelectMagazine(std::make_unique<TDataSource>(nullptr)),
      FDSRref(std::make_unique<TDataSource>(nullptr)) {
    FConnection->SetName(QStringLiteral("ADOConnection"));
    FConnection->SetFileName(FFileName);
    struct TSetup {
        TSqliteQuery* Query;
        const char* Name;
        const char* Sql;
        TLockType Lock;
    };
    const TSetup setups[] = {
        {FQuery.get(), "ADOQuery", "select * from data", ltBatchOptimistic},
        {FQueryCSM.get(), "ADOQueryCSM", "select * from csm_data", ltBatchOptimistic},
        {FArchive.get(), "DataSet_Archive", "select * from archive", ltOptimistic},
        {FDataArchive.get(), "DataSet_DataArchive", "select * from data_archive", ltOptimistic},
        {FSelectMagazine.get(), "DataSet_SelectMagazine", "", ltOptimistic},
        {FQueryRref.get(), "ADOQueryRref", "SELECT * FROM Rref ORDER BY res", ltOptimistic},
    };
    for (const TSetup& s : setups) {
        s.Query->SetName(QString::fromLatin1(s.Name));
        s.Query->SetConnection(FConnection.get());
        s.Query->SetSQL(QString::fromLatin1(s.Sql));
        s.Query->SetLockType(s.Lock);
    }
    FDSArchive->SetName(QStringLiteral("DS_Archive"));
    FDSArchive->SetDataSet(FArchive.get());
    FDSDataArchive->SetName(QStringLiteral("DS_DataArchive"));
    FDSDataArchive->SetDataSet(FDataArchive.get());
    FDSSelectMagazine->SetName(QStringLiteral("DS_SelectMagazine"));
    FDSSelectMagazine->SetDataSet(FSelectMagazine.get());
    FDSRref->SetName(QStringLiteral("DS_Rref"));
    FDSRref->SetDataSet(FQueryRref.get());
    // The readings shown are those of the current archive row.
    FDataArchive->SetMasterSource(FDSArchive.get());
    FDataArchive->SetMasterFields(QStringLiteral("id"));
    FDataArchive->SetIndexFieldNames(QStringLiteral("id_archive"));
}

void PostPendingEdits(TDataSet* DataSet) {
    if (DataSet && DataSet->Active()) DataSet->CheckBrowseMode();
}

TDataBase::~TDataBase() {
    // Undo the links before the parts go, so none points at a freed one.
    FDataArchive->SetMasterSource(nullptr);
    for (TDataSource* ds : {FDSArchive.get(), FDSDataArchive.get(), FDSSelectMagazine.get(), FDSRref.get()})
        ds->SetDataSet(nullptr);
}

bool TDataBase::Connected() const { return FConnection->Connected(); }

sqlite3* TDataBase::Handle() const { return FConnection->Handle(); }

bool TDataBase::HeldElsewhere(const String& FileName) {
    if (!FileExists(FileName)) return false;
    // Connections of its own that wait for nothing and write nothing (a
    // store cut short is left to the real connection, which says what it
    // needs): a reading meets a writer's exclusive lock, the start of a
    // write any other writer's.
    const QByteArray name = FileName.toUtf8();
    const auto ask = [&](int Flags, const char* Sql) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(name.constData(), &db, Flags, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, Sql, nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        return rc & 0xFF;
    };
    const int read = ask(SQLITE_OPEN_READONLY, "SELECT count(*) FROM sqlite_master");
    if (read != SQLITE_OK || !CanWrite(FileName)) return read == SQLITE_BUSY || read == SQLITE_LOCKED;
    const int write = ask(SQLITE_OPEN_READWRITE, "BEGIN IMMEDIATE; ROLLBACK");
    return write == SQLITE_BUSY || write == SQLITE_LOCKED;
}

void TDataBase::CloseDataSets() {
    // The detail first, then its master.
    for (TSqliteQuery* q : {FDataArchive.get(), FArchive.get(), FSelectMagazine.get(), FQueryRref.get(),
                            FQueryCSM.get(), FQuery.get()})
        q->Close();
}

void TDataBase::Close() {
    CloseDataSets();
    FConnection->Close();
}

void TDataBase::RaiseEngineError() {
    FConnection->RaiseError(Handle() ? sqlite3_extended_errcode(Handle()) : SQLITE_NOMEM);
}

String TDataBase::ReadOnlyNotice() const { return ReadOnlyMessage(FFileName); }

void TDataBase::CheckWritable(const String& What) const {
    if (FReadOnly)
        throw EDatabaseError(What + QStringLiteral("\nФайл базы данных \"%1\" доступен только для чтения: в нём "
                                                   "ничего нельзя сохранить или изменить.")
                                        .arg(FFileName));
}

void TDataBase::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    FConnection->SetReadOnly(Value);
    // The data sets of a file that cannot be written take no changes.
    const std::pair<TSqliteQuery*, TLockType> locks[] = {
        {FQuery.get(), ltBatchOptimistic}, {FQueryCSM.get(), ltBatchOptimistic},
        {FArchive.get(), ltOptimistic},    {FDataArchive.get(), ltOptimistic},
        {FSelectMagazine.get(), ltOptimistic}, {FQueryRref.get(), ltOptimistic},
    };
    for (const auto& [q, lock] : locks) q->SetLockType(Value ? ltReadOnly : lock);
}

void TDataBase::Open() {
    // A refused file is never opened again: whatever is asked of it later,
    // it stays as it was.
    if (!FRefusal.isEmpty()) throw EDatabaseError(FRefusal);
    if (Connected()) return;
    SetReadOnly(false);
    if (!FileExists(FFileName)) {
        FConnection->Open();
        try {
            CreateTables();
        } catch (...) {
            // The file is our own empty creation; nothing of the user's is lost.
            FConnection->Close();
            DeleteFile(FFileName);
            throw;
        }
        return;
    }
    if (!LooksLikeDataBase(FFileName)) {
        FRefusal = NotADataBaseMessage(FFileName);
        throw EDatabaseError(FRefusal);
    }
    // A file that cannot be written is still read: its protocols are shown.
    SetReadOnly(!CanWrite(FFileName));
    FConnection->Open();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(Handle(), "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr) != SQLITE_OK)
        RaiseEngineError();
    TStmt stmt(raw);
    if (sqlite3_step(raw) != SQLITE_ROW) RaiseEngineError();
    const bool empty = sqlite3_column_int(raw, 0) == 0;
    stmt.reset();
    // A file of no tables at all (an interrupted first start) holds nothing
    // to lose and gets the tables a new file has.
    if (empty && !FReadOnly) CreateTables();
}

void TDataBase::ExecSQL(const String& sql, const std::vector<Variant>& params) {
    // One statement per call: the engine would skip a second one unseen.
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    FConnection->CheckConnected();
    if (sqlite3_prepare_v2(Handle(), utf8.constData(), utf8.size(), &raw, &tail) == SQLITE_OK) {
        sqlite3_finalize(raw);
        while (tail && (*tail == ' ' || *tail == '\n' || *tail == '\r' || *tail == '\t' || *tail == ';')) ++tail;
        if (tail && *tail) throw EDatabaseError(QStringLiteral("Only one statement may be executed at a time"));
    }
    FConnection->ExecSQL(sql, params);
}

void TDataBase::ExecSQL(const String& sql) { ExecSQL(sql, std::vector<Variant>()); }

void TDataBase::ClearData() {
    CheckWritable(QStringLiteral("Показания нельзя записать в базу данных."));
    ExecSQL(QStringLiteral("DELETE FROM data"));
}

bool TDataBase::TableExists(const String& name) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(Handle(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)", -1,
                           &raw, nullptr) != SQLITE_OK)
        RaiseEngineError();
    TStmt stmt(raw);
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(raw, 1, n.constData(), n.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) RaiseEngineError();
    return rc == SQLITE_ROW;
}

namespace {

// Runs the body inside one write transaction; any failure rolls it all back.
template <typename F>
void InTransaction(TDataBase& db, F&& body) {
    db.ExecSQL(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body();
        db.ExecSQL(QStringLiteral("COMMIT"));
    } catch (...) {
        if (!sqlite3_get_autocommit(db.Handle())) sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<TColumnInfo> TableColumns(sqlite3* db, const String& table) {
    std::vector<TColumnInfo> cols;
    sqlite3_stmt* raw = nullptr;
    const QByteArray sql = (QStringLiteral("PRAGMA table_info(") + QuoteName(table) + u')').toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &raw, nullptr) != SQLITE_OK)
        throw EDatabaseError(SqliteResultText(sqlite3_extended_errcode(db), db));
    TStmt stmt(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        TColumnInfo c;
        c.Name = ColumnText(raw, 1);
        c.Type = ColumnText(raw, 2);
        c.NotNull = sqlite3_column_int(raw, 3) != 0;
        c.Default = ColumnText(raw, 4);
        c.Pk = sqlite3_column_int(raw, 5);
        cols.push_back(c);
    }
    if (rc != SQLITE_DONE) throw EDatabaseError(SqliteResultText(rc, db));
    return cols;
}

// Rows are tied together and deleted by their keys: a key the engine does
// not number itself (anything but a lone INTEGER PRIMARY KEY) leaves every
// new protocol and its readings with a NULL id, and a reference column
// without integer affinity never equals the key it points at. Such a file
// is refused before anything is stored in it.
bool IsRowKey(const std::vector<TColumnInfo>& cols, const char* name) {
    int pkCount = 0;
    for (const TColumnInfo& c : cols) pkCount += c.Pk > 0 ? 1 : 0;
    for (const TColumnInfo& c : cols)
        if (SameName(c.Name, QString::fromLatin1(name)))
            return pkCount == 1 && c.Pk == 1 && c.Type.trimmed().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
    return true;  // a missing column is named as missing
}

bool HasIntegerAffinity(const std::vector<TColumnInfo>& cols, const char* name) {
    for (const TColumnInfo& c : cols)
        if (SameName(c.Name, QString::fromLatin1(name))) return c.Type.contains(QStringLiteral("INT"), Qt::CaseInsensitive);
    return true;
}

void KeyLacks(const String& table, const std::vector<TColumnInfo>& cols, QStringList& lacks) {
    if (!IsRowKey(cols, "id"))
        lacks << QStringLiteral("в таблице %1 столбец id не является целочисленным первичным ключом").arg(table);
    if (SameName(table, QStringLiteral("data_archive")) && !HasIntegerAffinity(cols, "id_archive"))
        lacks << QStringLiteral("в таблице %1 столбец id_archive не целочисленный").arg(table);
}

// The kind of value a column keeps by its declared type, by the engine's
// own rules: INT anywhere makes whole numbers, CHAR, CLOB or TEXT texts.
bool DeclaredInteger(const String& type) { return type.contains(QStringLiteral("INT"), Qt::CaseInsensitive); }

bool DeclaredText(const String& type) {
    if (DeclaredInteger(type)) return false;
    for (const char* t : {"CHAR", "CLOB", "TEXT"})
        if (type.contains(QString::fromLatin1(t), Qt::CaseInsensitive)) return true;
    return false;
}

bool IntegerColumn(const TColumnDef& def) {
    for (const char* t : {"TINYINT", "SMALLINT", "INTEGER"})
        if (qstrcmp(def.Type, t) == 0) return true;
    return false;
}

bool NumberColumn(const TColumnDef& def) { return qstrcmp(def.Type, "DOUBLE") == 0 || qstrcmp(def.Type, "BOOLEAN") == 0; }

// Columns the program keeps whole numbers or numbers in must be declared
// so: a number column declared as text turns every number into a text, and
// a whole-number column declared as a float takes 1e300 as it stands. The
// keys are asked for by KeyLacks.
void TypeLacks(const String& table, const TColumnDef* defs, std::size_t count, const std::vector<TColumnInfo>& have,
               QStringList& lacks) {
    for (std::size_t i = 0; i < count; ++i) {
        const TColumnDef& def = defs[i];
        const String name = QString::fromLatin1(def.Name);
        if (name == QStringLiteral("id") || (SameName(table, QStringLiteral("data_archive")) && name == QStringLiteral("id_archive")))
            continue;
        const auto c = std::find_if(have.begin(), have.end(), [&](const TColumnInfo& h) { return SameName(h.Name, name); });
        if (c == have.end()) continue;
        if (IntegerColumn(def) && !DeclaredInteger(c->Type))
            lacks << QStringLiteral("в таблице %1 столбец %2 не целочисленный (%3)").arg(table, c->Name, c->Type.isEmpty() ? QStringLiteral("без типа") : c->Type);
        else if (NumberColumn(def) && DeclaredText(c->Type))
            lacks << QStringLiteral("в таблице %1 столбец %2 текстовый (%3), а не числовой").arg(table, c->Name, c->Type);
    }
}

}  // namespace

void TDataBase::CreateTables() {
    InTransaction(*this, [this] {
        ExecSQL(CreateTableSql("data", DataColumns));
        ExecSQL(CreateTableSql("archive", ArchiveColumns));
        ExecSQL(CreateTableSql("data_archive", DataArchiveColumns));
        // The readings of a protocol are found through their `id_archive`.
        ExecSQL(QStringLiteral("CREATE INDEX \"data_archive_id_archive\" ON \"data_archive\" (\"id_archive\")"));
        ExecSQL(CreateTableSql("Rref", RrefColumns));
        ExecSQL(CreateTableSql("csm_data", CsmDataColumns));
    });
}

void TDataBase::CheckTables() {
    FConnection->CheckConnected();
    struct TTable {
        const char* Name;
        const TColumnDef* Columns;
        std::size_t Count;
    };
    const TTable tables[] = {
        {"data", DataColumns, std::size(DataColumns)},
        {"archive", ArchiveColumns, std::size(ArchiveColumns)},
        {"data_archive", DataArchiveColumns, std::size(DataArchiveColumns)},
        {"csm_data", CsmDataColumns, std::size(CsmDataColumns)},
    };
    QStringList lacks;
    for (const TTable& t : tables) {
        const String table = QString::fromLatin1(t.Name);
        if (!TableExists(table)) {
            lacks << QStringLiteral("нет таблицы %1").arg(table);
            continue;
        }
        const std::vector<TColumnInfo> have = TableColumns(Handle(), table);
        QStringList missing;
        for (std::size_t i = 0; i < t.Count; ++i) {
            const String name = QString::fromLatin1(t.Columns[i].Name);
            // An older archive gets its Rnominal from CheckSchema.
            if (table == QStringLiteral("archive") && name == QStringLiteral("Rnominal")) continue;
            const bool found = std::any_of(have.begin(), have.end(), [&](const TColumnInfo& c) { return SameName(c.Name, name); });
            if (!found) missing << name;
        }
        if (missing.size() == 1) lacks << QStringLiteral("в таблице %1 нет столбца %2").arg(table, missing.front());
        else if (!missing.isEmpty()) lacks << QStringLiteral("в таблице %1 нет столбцов %2").arg(table, missing.join(QStringLiteral(", ")));
        KeyLacks(table, have, lacks);
        TypeLacks(table, t.Columns, t.Count, have, lacks);
    }
    // The reference list is made by the schema upgrade when it is missing;
    // one that is there must have a key that is a key.
    if (TableExists(QStringLiteral("Rref"))) {
        const std::vector<TColumnInfo> have = TableColumns(Handle(), QStringLiteral("Rref"));
        KeyLacks(QStringLiteral("Rref"), have, lacks);
        TypeLacks(QStringLiteral("Rref"), RrefColumns, std::size(RrefColumns), have, lacks);
    }
    if (lacks.isEmpty()) return;
    // Nothing of a refused file is ever read or written again: the
    // connection goes, and every later Open says why.
    FRefusal = QStringLiteral("Файл базы данных \"%1\" не подходит программе:\n%2.\nФайл оставлен без изменений; архив "
                              "недоступен.")
                   .arg(FFileName, lacks.join(QStringLiteral(";\n")));
    Close();
    throw EDatabaseError(FRefusal);
}

void TDataBase::CheckSchema() {
    FConnection->CheckConnected();
    // A file that cannot be written is read as it is.
    if (FReadOnly) return;
    InTransaction(*this, [this] {
        if (!TableExists(QStringLiteral("Rref"))) ExecSQL(CreateTableSql("Rref", RrefColumns));

        if (!TableExists(QStringLiteral("archive"))) throw EDatabaseError(QStringLiteral("no such table: archive"));
        std::vector<TColumnInfo> cols = TableColumns(Handle(), QStringLiteral("archive"));
        bool hasNominal = false;
        for (const TColumnInfo& c : cols) hasNominal = hasNominal || SameName(c.Name, QStringLiteral("Rnominal"));
        if (!hasNominal) ExecSQL(QStringLiteral("ALTER TABLE archive ADD COLUMN \"Rnominal\" DOUBLE"));

        for (const TColumnInfo& c : cols) {
            if (!SameName(c.Name, QStringLiteral("decade"))) continue;
            const int size = DeclaredTextSize(c.Type);
            if (size >= 0 && size < MinDecadeSize) RebuildArchive();
        }
    });
}

// The engine cannot change a column's declared type in place: the table is
// rebuilt with every column, row, index and trigger it had, `decade` widened,
// and the key counter kept so that no protocol number is handed out twice.
// Runs inside the caller's transaction.
void TDataBase::RebuildArchive() {
    const std::vector<TColumnInfo> cols = TableColumns(Handle(), QStringLiteral("archive"));

    String tableSql;
    std::vector<String> dependents;  // indexes and triggers, to be recreated
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(Handle(),
                               "SELECT type, sql FROM sqlite_master WHERE lower(tbl_name) = 'archive' "
                               "AND sql IS NOT NULL",
                               -1, &raw, nullptr) != SQLITE_OK)
            RaiseEngineError();
        TStmt stmt(raw);
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            if (ColumnText(raw, 0) == QStringLiteral("table")) tableSql = ColumnText(raw, 1);
            else dependents.push_back(ColumnText(raw, 1));
        }
        if (rc != SQLITE_DONE) RaiseEngineError();
    }
    const bool autoIncrement = tableSql.contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);

    int pkCount = 0;
    for (const TColumnInfo& c : cols) pkCount += c.Pk > 0 ? 1 : 0;

    const String temp = QStringLiteral("archive_upgrade");
    String create = QStringLiteral("CREATE TABLE ") + QuoteName(temp) + QStringLiteral(" (");
    String names;
    std::vector<String> pkNames(static_cast<std::size_t>(pkCount));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const TColumnInfo& c = cols[i];
        const String type = SameName(c.Name, QStringLiteral("decade")) ? QString::fromLatin1(UpgradedDecadeType) : c.Type;
        if (i) { create += QStringLiteral(", "); names += QStringLiteral(", "); }
        names += QuoteName(c.Name);
        create += QuoteName(c.Name);
        if (!type.isEmpty()) create += u' ' + type;
        if (c.Pk > 0 && pkCount == 1) {
            create += QStringLiteral(" PRIMARY KEY");
            if (autoIncrement) create += QStringLiteral(" AUTOINCREMENT");
        } else if (c.Pk > 0 && c.Pk <= pkCount) {
            pkNames[static_cast<std::size_t>(c.Pk - 1)] = QuoteName(c.Name);
        }
        if (c.NotNull) create += QStringLiteral(" NOT NULL");
        if (!c.Default.isEmpty()) create += QStringLiteral(" DEFAULT (") + c.Default + u')';
    }
    if (pkCount > 1) create += QStringLiteral(", PRIMARY KEY (") + pkNames.front() + [&] {
        String rest;
        for (std::size_t k = 1; k < pkNames.size(); ++k) rest += QStringLiteral(", ") + pkNames[k];
        return rest;
    }() + u')';
    create += u')';

    // The highest number ever handed out, which may exceed the highest
    // one still present.
    sqlite3_int64 seq = -1;
    if (TableExists(QStringLiteral("sqlite_sequence"))) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(Handle(), "SELECT seq FROM sqlite_sequence WHERE lower(name) = 'archive'", -1, &raw,
                               nullptr) != SQLITE_OK)
            RaiseEngineError();
        TStmt stmt(raw);
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) seq = sqlite3_column_int64(raw, 0);
        else if (rc != SQLITE_DONE) RaiseEngineError();
    }

    ExecSQL(create);
    ExecSQL(QStringLiteral("INSERT INTO ") + QuoteName(temp) + QStringLiteral(" (") + names +
            QStringLiteral(") SELECT ") + names + QStringLiteral(" FROM archive"));
    ExecSQL(QStringLiteral("DROP TABLE archive"));
    ExecSQL(QStringLiteral("ALTER TABLE ") + QuoteName(temp) + QStringLiteral(" RENAME TO archive"));
    for (const String& sql : dependents) ExecSQL(sql);
    if (autoIncrement && seq >= 0) {
        ExecSQL(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'archive'"));
        ExecSQL(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) "
                               "VALUES ('archive', max(?, (SELECT coalesce(max(rowid), 0) FROM archive)))"),
                {Variant(static_cast<long long>(seq))});
    }
}

void TDataBase::OpenArchiveDataSets() {
    CheckSchema();
    // An older file read as it is may have no reference list yet.
    if (!FReadOnly || TableExists(QStringLiteral("Rref"))) FQueryRref->Open();
    FArchive->Open();
    FDataArchive->Open();
}

int TDataBase::ArchiveTextSize(const String& column) {
    for (const TColumnDef& c : ArchiveColumns)
        if (SameName(QString::fromLatin1(c.Name), column)) return std::max(0, DeclaredTextSize(QString::fromLatin1(c.Type)));
    return 0;
}

namespace {

TDataBase::TStoredValue StoredValue(sqlite3_stmt* s, int col) {
    TDataBase::TStoredValue v;
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER:
        v.Kind = TDataBase::TStoredValue::skInteger;
        v.Integer = sqlite3_column_int64(s, col);
        break;
    case SQLITE_FLOAT:
        v.Kind = TDataBase::TStoredValue::skReal;
        v.Real = sqlite3_column_double(s, col);
        break;
    case SQLITE_TEXT:
        v.Kind = TDataBase::TStoredValue::skText;
        v.Text = ColumnText(s, col);
        break;
    case SQLITE_BLOB: v.Kind = TDataBase::TStoredValue::skBlob; break;
    default: break;
    }
    return v;
}

}  // namespace

std::vector<std::pair<String, TDataBase::TStoredValue>> TDataBase::StoredProtocol(long long Id) {
    FConnection->CheckConnected();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(Handle(), "SELECT * FROM archive WHERE id = ?", -1, &raw, nullptr) != SQLITE_OK)
        RaiseEngineError();
    TStmt stmt(raw);
    sqlite3_bind_int64(raw, 1, Id);
    std::vector<std::pair<String, TStoredValue>> row;
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(raw); ++c)
            row.emplace_back(QString::fromUtf8(sqlite3_column_name(raw, c)).toLower(), StoredValue(raw, c));
    } else if (rc != SQLITE_DONE) {
        RaiseEngineError();
    }
    return row;
}

std::vector<std::vector<TDataBase::TStoredValue>> TDataBase::StoredReadings(long long Id) {
    FConnection->CheckConnected();
    sqlite3_stmt* raw = nullptr;
    // The key is the row's own number, so its order is the order of storing.
    if (sqlite3_prepare_v2(Handle(), "SELECT U20, Uizm, miss, num FROM data_archive WHERE id_archive = ? ORDER BY id", -1,
                           &raw, nullptr) != SQLITE_OK)
        RaiseEngineError();
    TStmt stmt(raw);
    sqlite3_bind_int64(raw, 1, Id);
    std::vector<std::vector<TStoredValue>> rows;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<TStoredValue> r;
        for (int c = 0; c < 4; ++c) r.push_back(StoredValue(raw, c));
        rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) RaiseEngineError();
    return rows;
}
