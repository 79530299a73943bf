// The SQLite connection, statements and value binding.

#include "platform/db/SqliteUtil.h"

#include "platform/core/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

bool IsNotWritable(int rc) {
    int p = rc & 0xFF;
    return p == SQLITE_READONLY || p == SQLITE_CANTOPEN || p == SQLITE_IOERR || p == SQLITE_PERM || p == SQLITE_FULL;
}

// The table whose auto-numbered key has handed out its last number: the
// engine then answers as if the disk were full. Empty when none has.
String ExhaustedCounter(sqlite3* Db) {
    if (!Db) return String();
    sqlite3_stmt* st = nullptr;
    String table;
    if (sqlite3_prepare_v2(Db, "SELECT name FROM sqlite_sequence WHERE seq >= 9223372036854775807 LIMIT 1", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return table;
}

// The folder a file lies in, as its name gives it.
String FolderOf(const String& FileName) {
    const qsizetype slash = FileName.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : FileName.left(slash);
}

int Digits(const char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

// ----------------------------------------------------------------- helpers

String SqliteResultText(int Code, sqlite3* Db) {
    switch (Code & 0xFF) {
    case SQLITE_FULL: return QStringLiteral("база данных или диск заполнены");
    case SQLITE_READONLY: return QStringLiteral("попытка записи в базу данных, открытую только для чтения");
    case SQLITE_CANTOPEN: return QStringLiteral("файл базы данных не удаётся открыть");
    case SQLITE_BUSY: return QStringLiteral("база данных занята другой программой");
    case SQLITE_LOCKED: return QStringLiteral("таблица базы данных заблокирована");
    case SQLITE_CORRUPT: return QStringLiteral("файл базы данных повреждён");
    case SQLITE_NOTADB: return QStringLiteral("файл не является базой данных");
    case SQLITE_IOERR: return QStringLiteral("ошибка чтения или записи диска");
    case SQLITE_PERM: return QStringLiteral("нет разрешения на доступ к файлу");
    case SQLITE_NOMEM: return QStringLiteral("не хватает памяти");
    default: break;
    }
    // A result met only through a fault of the program: the engine's own
    // words name what it could not do (a missing table, a failed constraint).
    return QString::fromUtf8(Db ? sqlite3_errmsg(Db) : sqlite3_errstr(Code));
}

String QuoteIdent(const String& Name) {
    String n = Name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

String DateTimeToIso(TDateTime Value) {
    int y, m, d, h, mi, s, ms;
    DecodeDate(Value, y, m, d);
    DecodeTime(Value, h, mi, s, ms);
    String date = QString::asprintf("%04d-%02d-%02d", y, m, d);
    if (h == 0 && mi == 0 && s == 0 && ms == 0) return date;
    if (ms == 0) return date + QString::asprintf(" %02d:%02d:%02d", h, mi, s);
    return date + QString::asprintf(" %02d:%02d:%02d.%03d", h, mi, s, ms);
}

bool IsoToDateTime(const char* t, std::size_t n, TDateTime& Out) {
    if (n < 10 || t[4] != '-' || t[7] != '-') return false;
    int y = Digits(t, 4), m = Digits(t + 5, 2), d = Digits(t + 8, 2);
    static const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[m - 1] + (m == 2 && leap ? 1 : 0)) return false;
    // Every date cell of a loaded table comes through here, so the day
    // number is counted directly (proleptic Gregorian, days from
    // 1899-12-30) rather than through a calendar object.
    const int ya = m <= 2 ? y - 1 : y;
    const int era = ya / 400;
    const int yoe = ya - era * 400;
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const TDateTime date = static_cast<double>(era * 146097 + doe - 693899);
    Out = date;
    if (n == 10) return true;
    if ((t[10] != ' ' && t[10] != 'T') || n < 16 || t[13] != ':') return false;
    int h = Digits(t + 11, 2), mi = Digits(t + 14, 2), s = 0, ms = 0;
    if (n >= 19) {
        if (t[16] != ':') return false;
        s = Digits(t + 17, 2);
        if (n > 20 && t[19] == '.') {
            int k = 0, scale = 100;
            for (std::size_t i = 20; i < n && k < 3; ++i, ++k, scale /= 10) {
                if (t[i] < '0' || t[i] > '9') return false;
                ms += (t[i] - '0') * scale;
            }
        }
    }
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
    Out = date + static_cast<double>(((h * 60 + mi) * 60 + s) * 1000 + ms) / 86400000.0;
    return true;
}

TSqliteStmt::TSqliteStmt(const TSqliteConnection& Conn, const String& Sql) : FConn(Conn) {
    Conn.CheckConnected();
    QByteArray sql = Sql.toUtf8();
    int rc = sqlite3_prepare_v2(Conn.Handle(), sql.constData(), static_cast<int>(sql.size()), &FStmt, nullptr);
    if (rc != SQLITE_OK) Conn.RaiseError(rc, Sql);
}

void TSqliteStmt::Bind(int Index, const Variant& v) {
    int rc;
    if (v.IsNullOrEmpty()) {
        rc = sqlite3_bind_null(FStmt, Index);
    } else {
        switch (v.VarType()) {
        case varBoolean:
            rc = sqlite3_bind_int(FStmt, Index, v.AsBoolean() ? 1 : 0);
            break;
        case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
        case varLongWord: case varInt64:
            rc = sqlite3_bind_int64(FStmt, Index, v.AsInt64());
            break;
        case varSingle: case varDouble: case varCurrency:
            rc = sqlite3_bind_double(FStmt, Index, v.AsDouble());
            break;
        case varDate: {
            QByteArray t = DateTimeToIso(v.AsDateTime()).toUtf8();
            rc = sqlite3_bind_text(FStmt, Index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            QByteArray t = v.AsString().toUtf8();
            rc = sqlite3_bind_text(FStmt, Index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) FConn.RaiseError(rc);
}

void TSqliteStmt::BindAll(const std::vector<Variant>& Values) {
    const int n = sqlite3_bind_parameter_count(FStmt);
    if (static_cast<int>(Values.size()) > n)
        throw EDatabaseError(QStringLiteral("Лишние значения параметров: в запросе %1, передано %2")
                                 .arg(n).arg(Values.size()));
    for (std::size_t i = 0; i < Values.size(); ++i) Bind(static_cast<int>(i) + 1, Values[i]);
}

bool TSqliteStmt::Step() {
    int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    FConn.RaiseError(rc, QString::fromUtf8(sqlite3_sql(FStmt)));
}

int TSqliteStmt::Exec() {
    while (Step()) {
    }
    return sqlite3_changes(FConn.Handle());
}

// ------------------------------------------------------------- connection

TSqliteConnection::TSqliteConnection(TComponent* AOwner) : TComponent(AOwner) {}

TSqliteConnection::~TSqliteConnection() {
    Close();
    for (TSqliteQuery* q : FQueries) q->FConnection = nullptr;
}

void TSqliteConnection::SetFileName(const String& Value) {
    if (Value == FFileName) return;
    Close();
    FFileName = Value;
}

void TSqliteConnection::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    Close();
    FReadOnly = Value;
}

void TSqliteConnection::SetBusyTimeout(int Value) { FBusyTimeout = Value; }

// Another program holds the file: the statement waits for its lock up to
// the time allowed, in short sleeps at first (a writer's lock is mostly
// gone at once), and the windows show that the program waits.
int TSqliteConnection::BusyWait(void* Self, int Count) {
    auto* c = static_cast<TSqliteConnection*>(Self);
    if (c->FBusyTimeout <= 0) return 0;
    const std::uint64_t now = GetTickCount64();
    if (Count == 0) {
        c->FBusySince = now;
        c->FBusySlept = 0;
        OutsideWait::Begins();
    }
    // By the clock, or by the sleeps themselves should the clock stand still.
    const std::uint64_t timeout = static_cast<std::uint64_t>(c->FBusyTimeout);
    const std::uint64_t waited = std::max<std::uint64_t>(now - c->FBusySince, c->FBusySlept);
    if (waited >= timeout) {
        OutsideWait::GivenUp();
        return 0;
    }
    static constexpr std::uint32_t Delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const std::uint32_t delay = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        Delays[std::min<std::size_t>(static_cast<std::size_t>(Count), std::size(Delays) - 1)], timeout - waited));
    Sleep(delay);
    c->FBusySlept += delay;
    return 1;
}

void TSqliteConnection::CheckConnected() const {
    if (!FDb) throw EDatabaseError(QStringLiteral("Нет соединения с базой данных «%1»").arg(FFileName));
}

void TSqliteConnection::RaiseError(int Code, const String& Context) const {
    const String detail = SqliteResultText(Code, FDb);
    String msg;
    if (Code == SQLITE_READONLY_ROLLBACK) {
        // A store cut short by a crash left its journal; the engine undoes
        // the store before anything is read, and may not write here.
        throw EDatabaseError(
            QStringLiteral("База данных «%1» не открыта: запись в неё была прервана сбоем и ждёт завершения, а для "
                           "этого программе нужно право записи в папку «%2» и в файл базы данных. Ничего не потеряно: "
                           "всё, что было записано до сбоя, цело, а прерванную запись хранит файл «%1-journal» — не "
                           "удаляйте его. Разрешите запись и запустите программу снова: запись будет завершена, и "
                           "база данных откроется.")
                .arg(FFileName, FolderOf(FFileName)));
    }
    if ((Code & 0xFF) == SQLITE_NOTADB)
        msg = QStringLiteral("Файл «%1» не является базой данных").arg(FFileName);
    else if ((Code & 0xFF) == SQLITE_CORRUPT)
        msg = QStringLiteral("Файл базы данных «%1» повреждён").arg(FFileName);
    else if (IsBusy(Code))
        msg = QStringLiteral("База данных «%1» заблокирована другой программой; повторите действие позже").arg(FFileName);
    else if (IsNotWritable(Code)) {
        // What the user can act on first; the engine's result only as a detail.
        const int primary = Code & 0xFF;
        const String exhausted = primary == SQLITE_FULL ? ExhaustedCounter(FDb) : String();
        const String why = !exhausted.isEmpty()
                               ? QStringLiteral("номера записей таблицы «%1» исчерпаны").arg(exhausted)
                           : primary == SQLITE_FULL     ? QStringLiteral("на диске нет места")
                           : primary == SQLITE_READONLY ? QStringLiteral("файл доступен только для чтения")
                           : primary == SQLITE_IOERR    ? QStringLiteral("ошибка чтения или записи диска")
                                                        : QStringLiteral("нет доступа к файлу");
        msg = QStringLiteral("Данные не записаны в базу данных «%1»: %2.\nПодробности: %3").arg(FFileName, why, detail);
    }
    else if ((Code & 0xFF) == SQLITE_CONSTRAINT)
        msg = QStringLiteral("Данные не записаны в базу данных «%1»: нарушено ограничение (%2)").arg(FFileName, detail);
    else
        msg = QStringLiteral("Ошибка базы данных «%1»: %2").arg(FFileName, detail);
    // The statement helps with a fault of the program, not with a full disk.
    if (!Context.isEmpty() && !IsBusy(Code) && (Code & 0xFF) != SQLITE_NOTADB && (Code & 0xFF) != SQLITE_CORRUPT &&
        !IsNotWritable(Code))
        msg += QStringLiteral("\nЗапрос: ") + Context;
    throw EDatabaseError(msg);
}

void TSqliteConnection::Open() {
    if (FDb) return;
    if (FFileName.isEmpty()) throw EDatabaseError(QStringLiteral("Не задано имя файла базы данных"));
    // A file that exists must start with the database header; anything else
    // would be taken for an empty database by the engine.
    QFileInfo info(FFileName);
    if (info.exists() && info.isFile() && info.size() > 0) {
        QFile f(FFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Невозможно открыть файл базы данных «%1»: %2").arg(FFileName, f.errorString()));
        QByteArray head = f.read(16);
        if (head != QByteArray("SQLite format 3\0", 16))
            throw EDatabaseError(QStringLiteral("Файл «%1» не является базой данных").arg(FFileName));
    }
    QByteArray name = FFileName.toUtf8();
    sqlite3* db = nullptr;
    // The program uses a connection from one thread only: without the
    // connection's own lock every call reading a cell is a plain call, which
    // loading a whole table makes several times per cell.
    const int mode = FReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(name.constData(), &db, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const String detail = SqliteResultText(rc, db);
        sqlite3_close(db);
        throw EDatabaseError(QStringLiteral("Невозможно открыть или создать файл базы данных «%1» (%2)").arg(FFileName, detail));
    }
    FDb = db;
    sqlite3_busy_handler(FDb, &TSqliteConnection::BusyWait, this);
    sqlite3_extended_result_codes(FDb, 1);
    try {
        if (!FReadOnly && sqlite3_db_readonly(FDb, "main") == 1)
            throw EDatabaseError(QStringLiteral("Файл базы данных «%1» доступен только для чтения: изменения в него записать нельзя").arg(FFileName));
        // Reading the schema finds a damaged or foreign file and a lock held
        // by another program now rather than at the first query.
        TSqliteStmt check(*this, QStringLiteral("PRAGMA schema_version"));
        check.Step();
        ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));
    } catch (...) {
        sqlite3_close(FDb);
        FDb = nullptr;
        throw;
    }
}

void TSqliteConnection::FinishReads() {
    std::vector<TSqliteQuery*> queries = FQueries;
    for (TSqliteQuery* q : queries)
        if (q->FFetchStmt) q->FetchAllRows();
}

void TSqliteConnection::Close() {
    if (!FDb) return;
    // The data sets keep every row of their results, as if read whole.
    std::vector<TSqliteQuery*> queries = FQueries;
    for (TSqliteQuery* q : queries) {
        if (!q->FFetchStmt && !q->FRangeStmt) continue;
        try {
            q->FinishReading();
        } catch (...) {
            // Closing goes on (it may run in a destructor); the rows read
            // until the error stay, the rest is not read.
            q->EndReading();
            q->EndRangeReading();
        }
    }
    sqlite3_finalize(FKeyCountStmt);
    FKeyCountStmt = nullptr;
    sqlite3_finalize(FSchemaVersionStmt);
    FSchemaVersionStmt = nullptr;
    FKeyCounts.clear();
    sqlite3_close_v2(FDb);  // an open transaction is rolled back by the engine
    FDb = nullptr;
    if (FAppTrans) TransactionEnded(false);
}

sqlite3_stmt* TSqliteConnection::Prepared(sqlite3_stmt*& Kept, const char* Sql) {
    if (!Kept) {
        TSqliteStmt st(*this, QString::fromLatin1(Sql));
        Kept = st.Release();
    }
    return Kept;
}

int TSqliteConnection::StepForNumber(sqlite3_stmt* Stmt, const String& Context) {
    const int rc = sqlite3_step(Stmt);
    const int n = rc == SQLITE_ROW ? sqlite3_column_int(Stmt, 0) : 0;
    sqlite3_reset(Stmt);
    sqlite3_clear_bindings(Stmt);
    if (rc != SQLITE_ROW) RaiseError(rc, Context);
    return n;
}

int TSqliteConnection::KeyColumnCount(const String& Table, bool MainDatabase) {
    int version = 0;
    if (MainDatabase) {
        version = StepForNumber(Prepared(FSchemaVersionStmt, "PRAGMA main.schema_version"), Table);
        const auto known = FKeyCounts.constFind(Table);
        if (known != FKeyCounts.cend() && known->SchemaVersion == version) return known->Count;
    }
    sqlite3_stmt* st = Prepared(FKeyCountStmt, "SELECT count(*) FROM pragma_table_info(?1, ?2) WHERE pk > 0");
    const QByteArray name = Table.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (MainDatabase) sqlite3_bind_text(st, 2, "main", -1, SQLITE_STATIC);
    const int n = StepForNumber(st, Table);
    if (MainDatabase) FKeyCounts.insert(Table, TKeyCount{version, n});
    return n;
}

void TSqliteConnection::TransactionEnded(bool Committed) {
    FAppTrans = false;
    std::vector<TSqliteQuery*> queries = FQueries;
    for (TSqliteQuery* q : queries) q->TransactionEnded(Committed);
}

void TSqliteConnection::BeginTrans() {
    ExecSQL(QStringLiteral("BEGIN"));
    FAppTrans = true;
}

void TSqliteConnection::CommitTrans() {
    // When the commit fails the transaction stays open (or the engine has
    // already rolled it back); the program then calls RollbackTrans.
    ExecSQL(QStringLiteral("COMMIT"));
    if (FAppTrans) TransactionEnded(true);
}

void TSqliteConnection::RollbackTrans() {
    // The engine may have rolled the transaction back by itself (a full
    // disk, an I/O error); the rows in memory must follow all the same.
    if (InTransaction() || !FAppTrans) ExecSQL(QStringLiteral("ROLLBACK"));
    if (FAppTrans) TransactionEnded(false);
}
bool TSqliteConnection::InTransaction() const { return FDb && sqlite3_get_autocommit(FDb) == 0; }

int TSqliteConnection::ExecSQL(const String& Sql, const std::vector<Variant>& Params) {
    CheckConnected();
    FinishReads();
    TSqliteStmt st(*this, Sql);
    st.BindAll(Params);
    return st.Exec();
}

std::int64_t TSqliteConnection::LastInsertRowId() const {
    CheckConnected();
    return sqlite3_last_insert_rowid(FDb);
}

void TSqliteConnection::GetTableNames(TStrings* List) const {
    List->Clear();
    TSqliteStmt st(*this, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (st.Step()) List->Add(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.Get(), 0))));
}

// ---------------------------------------------------------------- command

TSqliteCommand::TSqliteCommand(TComponent* AOwner) : TComponent(AOwner) {}

int TSqliteCommand::Execute() {
    if (!FConnection) throw EDatabaseError(QStringLiteral("Не задано соединение с базой данных"));
    return FConnection->ExecSQL(FCommandText, FParams);
}
