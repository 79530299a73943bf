/*
 * Opens a database file straight through the SQLite C API, so that tests can change and read it
 * without the program's own data layer. One handle is opened in the constructor, shared by the
 * methods and closed in the destructor. Queries run through Rows, which turns the cells into text;
 * Value and Columns only pick from its result. SQLite errors are thrown as std::runtime_error. The
 * free functions read, write and generate raw bytes, and build a small database through the same
 * probe.
 */
#include "tests/archive/SqlProbe.h"

#include <QFile>
#include <random>
#include <stdexcept>

TSqlProbe::TSqlProbe(const String& file) {
    if (sqlite3_open_v2(file.toUtf8().constData(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // The text belongs to the connection, so it is copied before the close. The close is
        // needed here because a constructor that throws gets no destructor call.
        const std::string msg = sqlite3_errmsg(FDb);
        sqlite3_close_v2(FDb);
        throw std::runtime_error(msg);
    }
    // A lock held by another connection is waited for up to 5 seconds before a statement fails as
    // busy.
    sqlite3_busy_timeout(FDb, 5000);
}

TSqlProbe::~TSqlProbe() { sqlite3_close_v2(FDb); }

// Runs several statements separated by semicolons, stopping at the first failure; those already
// finished stay in effect unless a transaction encloses them.
void TSqlProbe::Exec(const String& sql) {
    char* err = nullptr;
    if (sqlite3_exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw std::runtime_error(msg + " in: " + sql.toStdString());
    }
}

std::vector<QStringList> TSqlProbe::Rows(const String& sql) {
    sqlite3_stmt* s = nullptr;
    // Only the first statement of the text is compiled; anything after it is ignored.
    if (sqlite3_prepare_v2(FDb, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(FDb));
    std::vector<QStringList> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            // A null has no text pointer to read, hence the separate case. A stored text 'NULL'
            // looks the same in the result.
            if (sqlite3_column_type(s, c) == SQLITE_NULL) row << QStringLiteral("NULL");
            else row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        }
        rows.push_back(row);
    }
    sqlite3_finalize(s);
    // An error partway through throws instead of returning the rows read so far.
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(FDb));
    return rows;
}

String TSqlProbe::Value(const String& sql) {
    const auto rows = Rows(sql);
    return rows.empty() || rows[0].isEmpty() ? String() : rows[0][0];
}

QStringList TSqlProbe::Columns(const String& table) {
    QStringList cols;
    // Fields 1, 2 and 5 of table_info are name, declared type and key position: "id|INTEGER|1" for
    // a key, "num|SMALLINT|0" otherwise.
    for (const QStringList& r : Rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        cols << r[1] + u'|' + r[2] + u'|' + r[5];
    return cols;
}

QByteArray ReadFileBytes(const String& file) {
    QFile f(file);
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void WriteFileBytes(const String& file, const QByteArray& bytes) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.toStdString());
}

QByteArray RandomBytes(int n, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray b(n, '\0');
    for (char& c : b) c = static_cast<char>(gen() & 0xFF);
    return b;
}

// A file of an older version: no `Rref`, no `Rnominal`, `decade` of seven
// characters, one protocol with its reading.
void BuildOlderDataBaseFile(const String& File) {
    TSqlProbe p(File);
    p.Exec("CREATE TABLE data (id INTEGER PRIMARY KEY AUTOINCREMENT, num SMALLINT, U20 DOUBLE, Uizm DOUBLE, "
           "miss BOOLEAN)");
    p.Exec("CREATE TABLE archive (id INTEGER PRIMARY KEY AUTOINCREMENT, date1 DATETIME, Rref_type TEXT(12), "
           "Rref_num TEXT(12), Rref DOUBLE, Rref_temp DOUBLE, Rref_alpha DOUBLE, Rref_beta DOUBLE, "
           "num_meas SMALLINT, interval SMALLINT, equal BOOLEAN, without_term BOOLEAN, single_zero BOOLEAN, "
           "Rx_type TEXT(12), Rx_num TEXT(12), Rx DOUBLE, Rx_power TEXT(7), Rx_temp DOUBLE, Rx_alpha DOUBLE, "
           "Rx_beta DOUBLE, A DOUBLE, sigma TEXT(255), Combo_Res TINYINT, Combo_Current TINYINT, numb TEXT(10), "
           "name TEXT(30), description TEXT(255), sigmacompare TEXT(255), decade TEXT(7), stage TINYINT, "
           "error DOUBLE, correction DOUBLE, Ro DOUBLE, RoAdd BOOLEAN)");
    p.Exec("CREATE TABLE data_archive (id_archive INTEGER, id INTEGER PRIMARY KEY AUTOINCREMENT, U20 DOUBLE, "
           "Uizm DOUBLE, miss BOOLEAN, num SMALLINT)");
    p.Exec("CREATE TABLE csm_data (id INTEGER PRIMARY KEY AUTOINCREMENT, NameCSM TEXT(50), dep TEXT(255), "
           "numb TEXT(10), data_protocol DATETIME, description TEXT(255), means TEXT, temp DOUBLE, "
           "humidity DOUBLE, pressure DOUBLE, Uac DOUBLE, metodika TEXT(255), qualification TEXT(50), "
           "name TEXT(30))");
    p.Exec("INSERT INTO archive (Rref_type, Rref, Combo_Res, decade, numb) VALUES ('Р331', 10.0002, 7, '1кОм', '7')");
    // The 1 matches the protocol above, the first row numbered in a new table.
    p.Exec("INSERT INTO data_archive (id_archive, U20, Uizm, miss, num) VALUES (1, 0.001, 0.0001, 0, 1)");
}
