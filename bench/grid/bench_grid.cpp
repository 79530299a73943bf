// The data grid over an SQLite table against what a Linux user would
// otherwise pick, at 10^5 and 10^6 rows (10^7 for the open):
// - opening to the first page painted as the event loop delivers it to the
//   screen, each side in a fresh process: the grid over its query data set
//   against QTableView over a lazy QSqlQueryModel (held to goals: time and
//   memory growth), and for information over a typed vector model reserved
//   to the row count and over a vector of QVariant; then the memory after
//   browsing a hundred pages;
// - paging down through every record and painting one page (10^5 rows,
//   against QTableView over the typed vector model);
// - the first sort and the first filter a user waits for, each the first
//   action of a fresh process, through the input path to the painted frame:
//   a click on a title over loaded rows against a bare ORDER BY of the same
//   rows; a condition typed into the filter row over loaded rows against a
//   bare scan with the same condition; a number condition typed into the
//   filter row of a query that filters through its WHERE against a line
//   edit and a QTableView over a lazy QSqlQueryModel given the typed WHERE
//   (each painting its frame; the bare WHERE's first rows for information);
//   the memory a finished sort keeps;
// - sorting and filtering repeated (the second time in a process): rows in
//   memory against a bare statement run from the file (information),
//   against std::sort and a loop over the same rows held typed, and the
//   reopening ways.
// Every side runs in a fresh process of its own, the sides in turn (A B,
// B A), and what it waits for is timed there. The bare SQLite side opens
// its connection with the flags of the data set's (no mutex) and reads
// each cell once, as the data set does. Every ratio is the median and
// interquartile range of pairwise ratios of processor time, of at least
// 15 pairs (BENCH_GRID_ROUNDS, BENCH_GRID_FIRST_ROUNDS), with its goal.

#include "bench/BareKeep.h"
#include "bench/BenchRun.h"
#include "bench/app/StartWatch.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxFilterRow.h"
#include "gridcore/LxLibADO.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace benchrun;

namespace {

const int Width = 1024, Height = 768;
// The grid's data row step, so that both sides show as many rows a page.
int RowStep = 18;
int Rounds = MinPairs;
// Pairs of fresh processes for the first sort and filter.
int FirstRounds = MinPairs;

String FileFor(const QString& Dir, int Rows) { return Dir + QStringLiteral("/bench-%1.sqlite").arg(Rows); }

void CreateFile(const String& Path, int Rows) {
    TSqliteConnection c(nullptr);
    c.Open(Path);
    c.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER, a REAL, b REAL, d1 DATETIME, "
              "d2 DATETIME, name TEXT(40), note TEXT(60))");
    sqlite3* db = c.Handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (n, a, b, d1, d2, name, note) VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1);
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    auto word = [&](int len) {
        std::string s;
        for (int k = 0; k < len; ++k) s += letters[rng() % 26];
        // Some capitals, so that case matters to the order.
        if (rng() % 3 == 0) s[0] = static_cast<char>(s[0] - 32);
        return s;
    };
    for (int i = 0; i < Rows; ++i) {
        const TDateTime d = EncodeDate(2020, 1, 1) + (rng() % 1500);
        sqlite3_bind_int64(st, 1, rng() % 100000);
        sqlite3_bind_double(st, 2, u(rng) * 1000);
        sqlite3_bind_double(st, 3, u(rng) - 0.5);
        char iso[32];
        int y, m, dd;
        DecodeDate(d, y, m, dd);
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, dd);
        sqlite3_bind_text(st, 4, iso, -1, SQLITE_TRANSIENT);
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:00", y, m, dd, int(rng() % 24), int(rng() % 60));
        sqlite3_bind_text(st, 5, iso, -1, SQLITE_TRANSIENT);
        const std::string name = word(10 + int(rng() % 20)), note = word(20 + int(rng() % 30));
        sqlite3_bind_text(st, 6, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, note.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------- the grid side

struct TGridSide {
    std::unique_ptr<TForm> Form;
    TSqliteConnection* Conn = nullptr;
    TSqliteQuery* Query = nullptr;
    TDataSource* Source = nullptr;
    TDBGridLx* Grid = nullptr;

    // Made, shown and painted as the event loop delivers the paint.
    void Open(const String& Path, const char* Sql = "select * from t") {
        startwatch::TPaintWatch watch;
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, Width, Height);
        Conn = new TSqliteConnection(Form.get());
        Conn->Open(Path);
        Query = new TSqliteQuery(Form.get());
        Query->SetConnection(Conn);
        Query->SetSQL(QString::fromLatin1(Sql));
        Query->Open();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Query);
        Grid = new TDBGridLx(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, Width, Height);
        Grid->SetDataSource(Source);
        Form->Show();
        startwatch::RunUntilPainted(watch, [&] { return Grid->HandleAllocated() ? Grid->Handle() : nullptr; });
    }
    // A whole paint of the window into an image, as the screen would get it.
    void Paint() { benchmark::DoNotOptimize(Grid->Handle()->grab()); }
    void PageDown() {
        TestHooks::PressKeyTo(Grid, VK_NEXT);
        Paint();
    }
    int PageDownToEnd() {
        Query->First();
        Paint();
        int pages = 0;
        while (!Query->Eof()) {
            PageDown();
            ++pages;
        }
        return pages;
    }
    void Close() { Form.reset(); }
};

// ---------------------------------------------------------------- the Qt side

sqlite3* BareOpen(const String& Path) {
    sqlite3* db = nullptr;
    // The flags of the data set's own connection.
    sqlite3_open_v2(Path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

// A row as a program that knows its table would hold it.
struct TRow {
    qint64 Id = 0, N = 0;
    double A = 0, B = 0;
    QString D1, D2, Name, Note;
};

QString TextOf(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Every row of the table into a vector reserved to their number.
std::vector<TRow> ReadTypedRows(const String& Path) {
    sqlite3* db = BareOpen(Path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from t", -1, &st, nullptr);
    sqlite3_step(st);
    std::vector<TRow> rows;
    rows.reserve(static_cast<std::size_t>(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "select * from t", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        TRow r;
        r.Id = sqlite3_value_int64(sqlite3_column_value(st, 0));
        r.N = sqlite3_value_int64(sqlite3_column_value(st, 1));
        r.A = sqlite3_value_double(sqlite3_column_value(st, 2));
        r.B = sqlite3_value_double(sqlite3_column_value(st, 3));
        r.D1 = TextOf(sqlite3_column_value(st, 4));
        r.D2 = TextOf(sqlite3_column_value(st, 5));
        r.Name = TextOf(sqlite3_column_value(st, 6));
        r.Note = TextOf(sqlite3_column_value(st, 7));
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

const char* const Titles[] = {"id", "n", "a", "b", "d1", "d2", "name", "note"};

class TTypedModel : public QAbstractTableModel {
public:
    explicit TTypedModel(const String& Path) : FRows(ReadTypedRows(Path)) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(FRows.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 8; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return QVariant();
        const TRow& r = FRows[std::size_t(i.row())];
        switch (i.column()) {
        case 0: return r.Id;
        case 1: return r.N;
        case 2: return r.A;
        case 3: return r.B;
        case 4: return r.D1;
        case 5: return r.D2;
        case 6: return r.Name;
        default: return r.Note;
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return QVariant();
        return o == Qt::Horizontal ? QVariant(QString::fromLatin1(Titles[s])) : QVariant(s + 1);
    }

private:
    std::vector<TRow> FRows;
};

// Cells as QVariant in a vector grown as the rows come.
class TVariantModel : public QAbstractTableModel {
public:
    explicit TVariantModel(const String& Path) {
        sqlite3* db = BareOpen(Path);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select * from t", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < 8; ++i) {
                sqlite3_value* v = sqlite3_column_value(st, i);
                switch (sqlite3_value_type(v)) {
                case SQLITE_INTEGER: FCells.emplace_back(qlonglong(sqlite3_value_int64(v))); break;
                case SQLITE_FLOAT: FCells.emplace_back(sqlite3_value_double(v)); break;
                case SQLITE_NULL: FCells.emplace_back(); break;
                default: FCells.emplace_back(TextOf(v));
                }
            }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(FCells.size() / 8); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 8; }
    QVariant data(const QModelIndex& i, int role) const override {
        return role == Qt::DisplayRole ? FCells[std::size_t(i.row()) * 8 + i.column()] : QVariant();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return QVariant();
        return o == Qt::Horizontal ? QVariant(QString::fromLatin1(Titles[s])) : QVariant(s + 1);
    }

private:
    std::vector<QVariant> FCells;
};

struct TQtSide {
    std::unique_ptr<QAbstractItemModel> Model;
    std::unique_ptr<QTableView> View;
    // Made, shown and painted as the event loop delivers the paint.
    void Open(std::unique_ptr<QAbstractItemModel> M) {
        startwatch::TPaintWatch watch;
        Model = std::move(M);
        View = std::make_unique<QTableView>();
        View->setModel(Model.get());
        View->verticalHeader()->setMinimumSectionSize(1);
        View->verticalHeader()->setDefaultSectionSize(RowStep);
        View->resize(Width, Height);
        View->show();
        View->setCurrentIndex(Model->index(0, 0));
        startwatch::RunUntilPainted(watch, [&] { return View->viewport(); });
    }
    void Paint() { benchmark::DoNotOptimize(View->grab()); }
    void PageDown() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(View.get(), &press);
        Paint();
    }
    int PageDownToEnd() {
        View->setCurrentIndex(Model->index(0, 0));
        Paint();
        int pages = 0;
        // A lazy model grows as the view reaches its end.
        while (View->currentIndex().row() < Model->rowCount() - 1 || Model->canFetchMore(QModelIndex())) {
            PageDown();
            ++pages;
        }
        return pages;
    }
    void Close() {
        View.reset();
        Model.reset();
    }
};

std::unique_ptr<QAbstractItemModel> LazySqlModel(const String& Path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(Path);
    db.open();
    auto m = std::make_unique<QSqlQueryModel>();
    m->setQuery(QStringLiteral("select * from t"), db);
    return m;
}

// ---------------------------------------------------------------- children

// One side of an opening, in a process of its own: the time from nothing
// to the first page painted as the event loop delivers it, the memory
// then, and after browsing.
int ChildOpen(const std::string& Side, const String& Path, int BrowsePages) {
    const double rss0 = ResidentKiB();
    const TUsageSince usage;
    const double c0 = CpuSeconds(), w0 = WallSeconds();
    TGridSide grid;
    TQtSide qt;
    if (Side == "grid") grid.Open(Path);
    else if (Side == "sqlmodel") qt.Open(LazySqlModel(Path));
    else if (Side == "typed") qt.Open(std::make_unique<TTypedModel>(Path));
    else qt.Open(std::make_unique<TVariantModel>(Path));
    Emit("cpu", CpuSeconds() - c0);
    Emit("wall", WallSeconds() - w0);
    usage.Emit();
    Emit("rss", ResidentKiB());
    Emit("growth", ResidentKiB() - rss0);
    for (int i = 0; i < BrowsePages; ++i) {
        if (Side == "grid") grid.PageDown();
        else qt.PageDown();
    }
    Emit("browsed", ResidentKiB());
    grid.Close();
    qt.Close();
    return 0;
}

// ---------------------------------------------------------------- sorting

struct TSortKind {
    const char* Label;
    const char* Column;   // the first title marked
    const char* Second;   // the second (descending), or none
    const char* OrderBy;  // the bare statement's order
};
// Texts order without regard to case on both sides.
const TSortKind SortKinds[] = {
    {"text", "name", nullptr, "name COLLATE NOCASE"},
    {"number", "n", nullptr, "n"},
    {"two-columns", "name", "a", "name COLLATE NOCASE, a DESC"},
};

// As many rows as a query data set reads at its opening, and as a lazy
// QSqlQueryModel fetches at once.
constexpr int FirstRows = 256;

// A statement run bare: every row stepped (or the first Limit) and every
// cell read once.
double BareQuery(sqlite3* Db, const String& Sql, int Limit = -1) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(Db, Sql.toUtf8().constData(), -1, &st, nullptr);
    const int cols = sqlite3_column_count(st);
    double sink = 0;
    while (Limit-- != 0 && sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < cols; ++i) {
            sqlite3_value* v = sqlite3_column_value(st, i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER: sink += double(sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: sink += sqlite3_value_double(v); break;
            case SQLITE_TEXT: sink += sqlite3_value_bytes(v) + sqlite3_value_text(v)[0]; break;
            default: break;
            }
        }
    sqlite3_finalize(st);
    return sink;
}

// Markers set on the titles as clicks would leave them, then the grid's
// sorting entry point: the behaviour centre hands the markers to the
// query's features (its Sort text with SortLocal, else its ORDER BY line
// and a reopen).
void GridSort(TGridSide& g, const TSortKind& K) {
    TDBGridColumnsLx* cols = g.Grid->Columns();
    for (int i = 0; i < cols->Count(); ++i) cols->GetColumn(i)->Title()->SetSortMarker(smNoneLx);
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnLx* c = cols->GetColumn(i);
        if (c->FieldName() == K.Column) c->Title()->SetSortMarker(smDownLx);
        if (K.Second && c->FieldName() == K.Second) c->Title()->SetSortMarker(smUpLx);
    }
    g.Grid->FireSortMarkingChanged();
}

void UnsortGrid(TGridSide& g) {
    TDBGridColumnsLx* cols = g.Grid->Columns();
    for (int i = 0; i < cols->Count(); ++i) cols->GetColumn(i)->Title()->SetSortMarker(smNoneLx);
    g.Grid->FireSortMarkingChanged();
}

void PrepareSortGrid(TGridSide& g, bool Local) {
    TDBGridLxOptions o = g.Grid->OptionsLx();
    o.Include(dghAutoSortMarking);
    o.Include(dghMultiSortMarking);
    g.Grid->SetOptionsLx(o);
    g.Grid->SetSortLocal(Local);
    // Defined columns keep their markers when the query reopens.
    TDBGridColumnsLx* cols = g.Grid->Columns();
    cols->BeginUpdate();
    for (const char* f : Titles) {
        TColumnLx* c = cols->Add();
        c->SetFieldName(QString::fromLatin1(f));
        c->Title()->SetTitleButton(true);  // a click on the title sorts
    }
    cols->EndUpdate();
    if (!Local) {
        g.Query->Close();
        g.Query->SetSQL("select * from t\nORDER BY id");
        g.Query->Open();
    }
}

// The same rows sorted by a program that holds them typed.
void StdSort(std::vector<TRow>& Rows, const TSortKind& K) {
    const bool text = std::string(K.Column) == "name";
    if (!text) {
        std::sort(Rows.begin(), Rows.end(), [](const TRow& a, const TRow& b) { return a.N < b.N; });
    } else if (!K.Second) {
        std::sort(Rows.begin(), Rows.end(),
                  [](const TRow& a, const TRow& b) { return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0; });
    } else {
        std::sort(Rows.begin(), Rows.end(), [](const TRow& a, const TRow& b) {
            const int c = QString::compare(a.Name, b.Name, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.A > b.A;
        });
    }
}

// Loading every row and sorting, in a process of its own, until the
// sorted rows are there (what is freed afterwards is not timed on either
// side).
int ChildLoadSort(const std::string& Side, const String& Path, int Kind) {
    const TSortKind& K = SortKinds[Kind];
    const TUsageSince usage;
    const double c0 = CpuSeconds();
    if (Side == "dataset") {
        TSqliteConnection conn(nullptr);
        conn.Open(Path);
        TSqliteQuery q(nullptr);
        q.SetConnection(&conn);
        q.SetSQL("select * from t");
        q.SetSort(K.Second ? QStringLiteral("[%1], [%2] DESC").arg(QString::fromLatin1(K.Column), QString::fromLatin1(K.Second))
                           : QStringLiteral("[%1]").arg(QString::fromLatin1(K.Column)));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
        Emit("cpu", CpuSeconds() - c0);
        usage.Emit();
    } else {
        sqlite3* db = BareOpen(Path);
        const String sql = QStringLiteral("select * from t order by ") + QString::fromLatin1(K.OrderBy);
        if (Side == "kept") benchmark::DoNotOptimize(barekeep::KeepAll(db, sql.toUtf8().constData()));
        else benchmark::DoNotOptimize(BareQuery(db, sql));
        Emit("cpu", CpuSeconds() - c0);
        usage.Emit();
        sqlite3_close(db);
    }
    return 0;
}

// The mean time of a call made Batch times, given its turn.
constexpr int Batch = 8;
double Batched(const std::function<void(int)>& f) {
    const double t0 = CpuSeconds();
    for (int j = 0; j < Batch; ++j) f(j);
    return (CpuSeconds() - t0) / Batch;
}

std::string Rows10(int Rows) { return Rows >= 10000000 ? "10^7" : Rows >= 1000000 ? "10^6" : "10^5"; }

// A sort repeated in a process of its own, each kind of sort RepeatRuns
// times and the repeated time emitted as "cpuK" (K the kind's index): the
// grid sorting its loaded rows ("local"), std::sort of the same rows held
// typed ("std"), the bare ORDER BY of every row ("bare"), the grid's ORDER
// BY and reopen ("reopen") and the bare ORDER BY's first rows
// ("bare-first").
int ChildSortRepeat(const std::string& Side, const String& Path, int Rows) {
    const int runs = RepeatRuns(Rows);
    auto emitKind = [](std::size_t Kind, const TRepeated& R) { Emit(("cpu" + std::to_string(Kind)).c_str(), R.Again); };
    auto orderBy = [](const TSortKind& K) { return QStringLiteral("select * from t order by ") + QString::fromLatin1(K.OrderBy); };
    if (Side == "local" || Side == "reopen") {
        const bool local = Side == "local";
        TGridSide g;
        g.Open(Path);
        PrepareSortGrid(g, local);
        if (local) g.Query->Last();  // every row in memory
        for (std::size_t k = 0; k < std::size(SortKinds); ++k)
            emitKind(k, Repeated(runs, [&](int) { GridSort(g, SortKinds[k]); }, [&](int) {
                         if (local) UnsortGrid(g);
                     }));
        g.Close();
    } else if (Side == "std") {
        const std::vector<TRow> stored = ReadTypedRows(Path);
        std::vector<TRow> typed;
        // The copy is not timed: the sort is.
        for (std::size_t k = 0; k < std::size(SortKinds); ++k)
            emitKind(k, Repeated(runs, [&](int) { StdSort(typed, SortKinds[k]); }, [&](int) { typed = stored; }));
    } else {
        sqlite3* db = BareOpen(Path);
        const int limit = Side == "bare-first" ? FirstRows : -1;
        for (std::size_t k = 0; k < std::size(SortKinds); ++k)
            emitKind(k, Repeated(runs, [&](int) { benchmark::DoNotOptimize(BareQuery(db, orderBy(SortKinds[k]), limit)); }));
        sqlite3_close(db);
    }
    return 0;
}

// Sort of loaded rows, of the same rows in a typed vector, through the
// grid's ORDER BY and reopen, all against the bare ORDER BY, each side in a
// process of its own; with both sizes, the growth of the in-memory sort's
// time from the one to the other, the two sizes run in the same rounds.
void SortRatios(const std::vector<std::pair<String, int>>& Files) {
    const char* sides[] = {"local", "std", "bare", "reopen", "bare-first"};
    const std::size_t n = std::size(sides);
    std::vector<TSide> all;
    for (const auto& [path, rows] : Files)
        for (const char* side : sides) all.push_back({{"sort-repeat", side, path.toStdString(), std::to_string(rows)}});
    const auto rounds = RunRounds(all, Rounds);
    for (std::size_t f = 0; f < Files.size(); ++f) {
        const std::string size = Rows10(Files[f].second);
        const std::size_t local = f * n, std = local + 1, bare = local + 2, reopen = local + 3, bareFirst = local + 4;
        for (std::size_t k = 0; k < std::size(SortKinds); ++k) {
            const auto cpu = ValueOf("cpu" + std::to_string(k));
            const std::string what = "sort " + std::string(SortKinds[k].Label) + " " + size + ": ";
            PrintRatio(what + "rows in memory / bare ORDER BY run from the file, every row (repeated)",
                       RoundRatios(rounds, local, bare, cpu), "information");
            // Repeated in one process, where a sort may find the memory the
            // last one freed: the sorts a user waits for are the first ones.
            PrintRatio(what + "rows in memory / std::sort of the same typed rows (repeated)", RoundRatios(rounds, local, std, cpu),
                       "information");
            PrintRatio(what + "ORDER BY and reopen, first rows / bare ORDER BY, as many rows (repeated)",
                       RoundRatios(rounds, reopen, bareFirst, cpu), "goal <= 1.5");
        }
    }
    if (Files.size() == 2)
        for (std::size_t k = 0; k < std::size(SortKinds); ++k)
            PrintRatio(std::string("sort ") + SortKinds[k].Label + " rows in memory, repeated: time at 10^6 / time at 10^5",
                       RoundRatios(rounds, n, 0, ValueOf("cpu" + std::to_string(k))), "information");
    for (const auto& [path, rows] : Files) {
        // A process each side, a tenth of a second at 10^5 rows: a pause of
        // the machine's own moves a pair, so there three times the pairs.
        const int pairs = rows > 100000 ? Rounds : 3 * Rounds;
        for (std::size_t k = 0; k < std::size(SortKinds); ++k) {
            const std::string p = path.toStdString(), kind = std::to_string(k);
            const auto rounds = RunRounds({{{"load-sort", "dataset", p, kind}}, {{"load-sort", "bare", p, kind}},
                                           {{"load-sort", "kept", p, kind}}},
                                          pairs);
            const std::string what = "sort " + std::string(SortKinds[k].Label) + " " + Rows10(rows) + ": load and sort ";
            std::vector<double> faults, bareFaults, keptFaults;
            for (const auto& r : rounds) {
                faults.push_back(r[0].Value("faults"));
                bareFaults.push_back(r[1].Value("faults"));
                keptFaults.push_back(r[2].Value("faults"));
            }
            std::printf("%s(fresh process): %.0f page faults; bare ORDER BY keeping nothing %.0f, keeping every cell %.0f "
                        "(medians)\n",
                        what.c_str(), Median(faults), Median(bareFaults), Median(keptFaults));
            // The rows a data set loads are kept: the bare statement's peer
            // that keeps as much is the one the goal is held against (as
            // the loading's own is); the one that keeps nothing writes a
            // tenth of the memory.
            PrintRatio(what + "(fresh process) / bare ORDER BY keeping every cell (fresh process)", RoundRatios(rounds, 0, 2, ValueOf("cpu")),
                       "goal <= 1.0");
            PrintRatio(what + "(fresh process) / bare ORDER BY keeping nothing (fresh process)", RoundRatios(rounds, 0, 1, ValueOf("cpu")),
                       "information: the bare side keeps no row");
        }
    }
}

// ---------------------------------------------------------------- filtering

// A condition as the filter row takes it when typed and confirmed by Enter,
// then, when Count, the number of rows the grid's data set now shows (a
// reopened query reads every row for it, so the reopening side, measured
// against the bare statement's first rows, is not asked).
int GridFilter(TGridSide& g, const char* Field, const QString& Text, bool Count = true) {
    TDBGridColumnsLx* cols = g.Grid->Columns();
    // Typed into one filter cell; the others, already as wanted, are left.
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnLx* c = cols->GetColumn(i);
        const QString wanted = c->FieldName() == Field ? Text : QString();
        if (c->STFilter()->ExpressionStr() != wanted) c->STFilter()->SetExpressionStr(wanted);
    }
    g.Grid->ApplyFilter();
    return Count ? g.Query->RecordCount() : g.Query->FetchedRecordCount();
}

void PrepareFilterGrid(TGridSide& g, bool Local) {
    g.Grid->STFilter()->SetVisible(true);
    g.Grid->STFilter()->SetLocal(Local);
    TDBGridColumnsLx* cols = g.Grid->Columns();
    cols->BeginUpdate();
    for (const char* f : Titles) cols->Add()->SetFieldName(QString::fromLatin1(f));
    cols->EndUpdate();
    if (Local) {
        g.Query->Last();  // every row in memory
    } else {
        g.Query->Close();
        g.Query->SetSQL("select * from t WHERE\n/*FILTER*/ (1=1)");
        g.Query->Open();
    }
}

struct TFilterKind {
    const char* Label;
    const char* Field;
};
const TFilterKind FilterKinds[] = {{"number-greater", "n"}, {"text-like", "name"}};

// The condition of a round, as typed into the filter row and as a WHERE;
// Other gives a second one of the same kind.
struct TFilterCondition {
    int Limit;       // a number condition: greater than
    QString Prefix;  // a text condition: beginning with
    QString Text;
    String Where;
    TFilterCondition(const TFilterKind& K, int Round, bool Other = false)
        : Limit((Round % 2 ? 50000 : 40000) + (Other ? 1 : 0)),
          Prefix((Round % 2 != 0) != Other ? QStringLiteral("ab") : QStringLiteral("cd")) {
        const bool number = std::string(K.Field) == "n";
        Text = number ? QStringLiteral("> %1").arg(Limit) : QStringLiteral("~%1%").arg(Prefix);
        Where = QStringLiteral("select * from t where ") +
                (number ? QStringLiteral("n > %1").arg(Limit) : QStringLiteral("name like '%1%'").arg(Prefix));
    }
};

// A filter repeated in a process of its own, each kind of condition set
// RepeatRuns times (the round's condition in turn), the repeated time
// emitted as "cpuK": the grid filtering its loaded rows ("local"), a loop
// over the same rows held typed ("loop"), the bare WHERE over every row
// ("bare"); and the reopening ways, each run timed over a batch of
// reopenings with the kind's two conditions in turn: the grid's WHERE and
// reopen ("reopen"), the bare WHERE's first rows ("bare-first"), and a lazy
// QSqlQueryModel given the new statement in a QTableView laid out again
// ("lazy").
int ChildFilterRepeat(const std::string& Side, const String& Path, int Rows) {
    const int runs = RepeatRuns(Rows);
    auto emitKind = [](std::size_t Kind, double Seconds_) { Emit(("cpu" + std::to_string(Kind)).c_str(), Seconds_); };
    if (Side == "local") {
        TGridSide g;
        g.Open(Path);
        PrepareFilterGrid(g, true);
        for (std::size_t k = 0; k < std::size(FilterKinds); ++k) {
            const TFilterKind& K = FilterKinds[k];
            int shown = 0;
            emitKind(k, Repeated(runs, [&](int j) { shown = GridFilter(g, K.Field, TFilterCondition(K, j).Text); }).Again);
            Emit(("shown" + std::to_string(k)).c_str(), shown);
        }
        g.Close();
    } else if (Side == "loop") {
        const std::vector<TRow> typed = ReadTypedRows(Path);
        for (std::size_t k = 0; k < std::size(FilterKinds); ++k) {
            const TFilterKind& K = FilterKinds[k];
            const bool number = std::string(K.Field) == "n";
            emitKind(k, Repeated(runs, [&](int j) {
                            const TFilterCondition c(K, j);
                            std::vector<const TRow*> kept;
                            for (const TRow& r : typed)
                                if (number ? r.N > c.Limit : r.Name.startsWith(c.Prefix, Qt::CaseInsensitive)) kept.push_back(&r);
                            benchmark::DoNotOptimize(kept.size());
                        }).Again);
        }
    } else if (Side == "bare") {
        sqlite3* db = BareOpen(Path);
        for (std::size_t k = 0; k < std::size(FilterKinds); ++k)
            emitKind(k, Repeated(runs, [&](int j) {
                            benchmark::DoNotOptimize(BareQuery(db, TFilterCondition(FilterKinds[k], j).Where));
                        }).Again);
        sqlite3_close(db);
    } else {
        // A reopening lasts a tenth of a millisecond: each run is timed over
        // a batch of them, the kind's two conditions in turn.
        TGridSide reopen;
        TQtSide lazy;
        sqlite3* db = nullptr;
        if (Side == "reopen") {
            reopen.Open(Path);
            PrepareFilterGrid(reopen, false);
        } else if (Side == "lazy") {
            lazy.Open(LazySqlModel(Path));
        } else {
            db = BareOpen(Path);
        }
        auto* lazyModel = static_cast<QSqlQueryModel*>(lazy.Model.get());
        for (std::size_t k = 0; k < std::size(FilterKinds); ++k) {
            const TFilterKind& K = FilterKinds[k];
            std::vector<double> batches;
            for (int run = 0; run < runs; ++run) {
                const TFilterCondition c[2] = {TFilterCondition(K, run), TFilterCondition(K, run, true)};
                // The grid lays itself out at once; the view's layout, put
                // off to its next events, is done at once too (no side paints).
                const double t = Batched([&](int j) {
                    if (Side == "reopen") {
                        GridFilter(reopen, K.Field, c[j % 2].Text, false);
                    } else if (Side == "lazy") {
                        lazyModel->setQuery(c[j % 2].Where, QSqlDatabase::database());
                        lazy.View->doItemsLayout();
                    } else {
                        benchmark::DoNotOptimize(BareQuery(db, c[j % 2].Where, FirstRows));
                    }
                });
                if (run > 0 || runs == 1) batches.push_back(t);
            }
            emitKind(k, Median(batches));
        }
        if (db) sqlite3_close(db);
        reopen.Close();
        lazy.Close();
    }
    return 0;
}

void FilterRatios(const String& Path, int Rows) {
    const std::string size = Rows10(Rows), path = Path.toStdString();
    const char* sides[] = {"local", "loop", "bare", "reopen", "bare-first", "lazy"};
    std::vector<TSide> all;
    for (const char* side : sides) all.push_back({{"filter-repeat", side, path, std::to_string(Rows)}});
    const auto rounds = RunRounds(all, Rounds);
    for (std::size_t k = 0; k < std::size(FilterKinds); ++k) {
        const auto cpu = ValueOf("cpu" + std::to_string(k));
        const std::string what = "filter " + std::string(FilterKinds[k].Label) + " " + size + ": ";
        std::vector<double> reopenMs, bareFirstMs;
        for (const auto& r : rounds) {
            reopenMs.push_back(cpu(r[3]) * 1000);
            bareFirstMs.push_back(cpu(r[4]) * 1000);
        }
        std::printf("%s%.0f rows shown; WHERE and reopen %.3f ms, bare WHERE's first rows %.3f ms (medians)\n", what.c_str(),
                    rounds.empty() ? 0.0 : rounds.front()[0].Value("shown" + std::to_string(k)), Median(reopenMs),
                    Median(bareFirstMs));
        PrintRatio(what + "rows in memory / bare WHERE run from the file, every row (repeated)", RoundRatios(rounds, 0, 2, cpu),
                   "information");
        PrintRatio(what + "rows in memory / a loop over the same typed rows (repeated)", RoundRatios(rounds, 0, 1, cpu),
                   "goal <= 3.0");
        PrintRatio(what + "WHERE and reopen, first rows / bare WHERE, as many rows (repeated)", RoundRatios(rounds, 3, 4, cpu),
                   "information");
        PrintRatio(what + "WHERE and reopen / a lazy QSqlQueryModel given the same WHERE, in a QTableView (repeated)",
                   RoundRatios(rounds, 3, 5, cpu), "goal <= 1.0");
    }
}

// ---------------------------------------------------------------- the first action

// What a user waits for the first time, as the first action of a fresh
// process, from the input (a title click, a typed condition and Enter) to
// the painted frame. The bare side's process runs its statement from the
// file as its first action (its connection opened in the timing).

// The paints the grid's window gets from the event loop, as the screen
// gets them.
class TPaintCount : public QObject {
public:
    explicit TPaintCount(QWidget* Widget) : FWidget(Widget) { qApp->installEventFilter(this); }
    ~TPaintCount() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override {
        if (Event->type() == QEvent::Paint && Object == FWidget) ++Count;
        return false;
    }

private:
    QWidget* FWidget;
};

// Runs the event loop until the grid's window has been painted since the
// counter was made (each action here changes what the grid shows).
[[gnu::noinline]] void UntilPainted(const TPaintCount& Paints) {
    for (int i = 0; i < 1000 && Paints.Count == 0; ++i) TestHooks::ProcessEvents();
}

TColumnLx* ColumnOf(TGridSide& g, const char* Field) { return g.Grid->FindFieldColumn(QString::fromLatin1(Field)); }

// The middle of a column's title, where a person clicks.
TPoint TitlePoint(TGridSide& g, const char* Field) {
    const TRect t = g.Grid->CellRect(g.Grid->ColumnIndexToGridCol(ColumnOf(g, Field)->Index()), 0);
    return TPoint((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2);
}

// The click on the title (Ctrl and three clicks for two columns) to the
// painted frame.
[[gnu::noinline]] void SortAction(TGridSide& g, const TSortKind& K, TPoint First, TPoint Second, const TPaintCount& Paints) {
    if (!K.Second) {
        TestHooks::Click(g.Grid, First);
    } else {
        // Ctrl held: the first title, the second twice (descending), then
        // Ctrl released applies both.
        TestHooks::Click(g.Grid, First, mbLeft, TShiftState{ssCtrl});
        TestHooks::Click(g.Grid, Second, mbLeft, TShiftState{ssCtrl});
        TestHooks::Click(g.Grid, Second, mbLeft, TShiftState{ssCtrl});
        TestHooks::KeyUp(VK_CONTROL);
    }
    UntilPainted(Paints);
}

int ChildSortFirst(const std::string& Side, const String& Path, int Kind) {
    const TSortKind& K = SortKinds[Kind];
    if (Side == "bare") {
        const double c0 = CpuSeconds();
        sqlite3* db = BareOpen(Path);
        benchmark::DoNotOptimize(BareQuery(db, QStringLiteral("select * from t order by ") + QString::fromLatin1(K.OrderBy)));
        sqlite3_close(db);
        Emit("cpu", CpuSeconds() - c0);
        return 0;
    }
    TGridSide g;
    g.Open(Path);
    PrepareSortGrid(g, true);
    g.Query->Last();
    g.Query->First();
    g.Grid->SetFocus();
    TestHooks::ProcessEvents();
    g.Paint();
    const TPoint first = TitlePoint(g, K.Column), second = K.Second ? TitlePoint(g, K.Second) : first;
    const double rss0 = ResidentKiB();
    const TPaintCount paints(g.Grid->Handle());
    const double c0 = CpuSeconds();
    SortAction(g, K, first, second, paints);
    Emit("cpu", CpuSeconds() - c0);
    const double rows = g.Query->RecordCount();
    Emit("kept", (ResidentKiB() - rss0) * 1024.0 / rows);
    // The order is checked: the first row shown is the bare statement's.
    Emit("marked", ColumnOf(g, K.Column)->Title()->SortMarker() == smDownLx ? 1 : 0);
    Emit("first_ok", [&] {
        sqlite3* db = BareOpen(Path);
        sqlite3_stmt* st = nullptr;
        const String sql = QStringLiteral("select id from t order by %1, id limit 1").arg(QString::fromLatin1(K.OrderBy));
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        sqlite3_step(st);
        const qint64 id = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        g.Query->First();
        return g.Query->FieldByName("id")->AsLargeInt() == id ? 1.0 : 0.0;
    }());
    g.Close();
    return 0;
}

// The first title click against the bare ORDER BY, each kind at every
// size in the same rounds, so that the growth from 10^5 to 10^6 rows is a
// ratio of pairs run in turn too.
void SortFirstRatios(const std::vector<std::pair<String, int>>& Files) {
    for (std::size_t k = 0; k < std::size(SortKinds); ++k) {
        std::vector<TSide> all;
        for (const auto& [path, rows] : Files)
            for (const char* side : {"grid", "bare"}) all.push_back({{"sort-first", side, path.toStdString(), std::to_string(k)}});
        const auto rounds = RunRounds(all, FirstRounds);
        for (std::size_t f = 0; f < Files.size(); ++f) {
            const std::size_t grid = 2 * f, bare = grid + 1;
            std::vector<double> ms, bareMs, kept;
            bool ok = true;
            for (const auto& r : rounds) {
                ms.push_back(r[grid].Value("cpu") * 1000);
                bareMs.push_back(r[bare].Value("cpu") * 1000);
                kept.push_back(r[grid].Value("kept"));
                ok = ok && r[grid].Value("marked") == 1 && r[grid].Value("first_ok") == 1;
            }
            const std::string what = "sort " + std::string(SortKinds[k].Label) + " " + Rows10(Files[f].second) + ": ";
            std::printf("%sfirst title click %.1f ms of processor time, bare ORDER BY %.1f ms (medians)%s\n", what.c_str(),
                        Median(ms), Median(bareMs), ok ? "" : "; THE GRID DID NOT SHOW THE ORDER");
            PrintRatio(what + "first title click over loaded rows, to the painted frame / bare ORDER BY (fresh processes)",
                       RoundRatios(rounds, grid, bare, ValueOf("cpu")), "goal <= 0.5");
            const TSpread k0 = Spread(kept);
            std::printf("goal %skept after the first sort %.1f (%.1f-%.1f) bytes a row, median (IQR) of %zu (goal <= 16: the "
                        "row order and 8 bytes a row)\n",
                        what.c_str(), k0.Median, k0.Low, k0.High, k0.Count);
        }
        // n log n from 10^5 to 10^6 rows: 10 * 6 / 5.
        if (Files.size() == 2)
            PrintRatio(std::string("sort ") + SortKinds[k].Label + " first title click: time at 10^6 / time at 10^5",
                       RoundRatios(rounds, 2, 0, ValueOf("cpu")), "goal <= 13.2, n log n gives 12.0");
    }
}

[[gnu::noinline]] void EnterToPaint(const TPaintCount& Paints) {
    TestHooks::PressKey(VK_RETURN);
    UntilPainted(Paints);
}

// The filter row's cell of a column clicked and the condition typed (with
// the paints that asks for), then Enter, to the painted frame; returns the
// processor time from Enter on, what the user waits for.
[[gnu::noinline]] double TypeFilter(TGridSide& g, TPoint Cell, const QString& Text, TPaintCount& Paints) {
    TestHooks::Click(g.Grid, Cell);
    TestHooks::TypeText(Text);
    TestHooks::ProcessEvents();
    Paints.Count = 0;
    return Seconds([&] { EnterToPaint(Paints); });
}

int Matching(const String& Path, const String& Where) {
    sqlite3* db = BareOpen(Path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QString(Where).replace(QStringLiteral("select *"), QStringLiteral("select count(*)")).toUtf8().constData(), -1,
                       &st, nullptr);
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// The same first condition as a Linux user's window would take it: a line
// edit above a QTableView over a lazy QSqlQueryModel of the whole table; the
// condition is typed into the edit and Enter gives the model the statement
// with it as its WHERE, and the view shows the first rows again. The time
// from Enter to the view's painted frame.
int ViewFilterFirst(const String& Path, const TFilterCondition& C) {
    QWidget window;
    window.setGeometry(0, 0, Width, Height);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* edit = new QLineEdit(&window);
    auto* view = new QTableView(&window);
    layout->addWidget(edit);
    layout->addWidget(view);
    std::unique_ptr<QAbstractItemModel> model = LazySqlModel(Path);
    auto* sqlModel = static_cast<QSqlQueryModel*>(model.get());
    view->setModel(sqlModel);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(RowStep);
    QObject::connect(edit, &QLineEdit::returnPressed, [&] {
        sqlModel->setQuery(QStringLiteral("select * from t where n ") + edit->text(), QSqlDatabase::database());
    });
    window.show();
    window.activateWindow();
    edit->setFocus();
    TestHooks::ProcessEvents();
    benchmark::DoNotOptimize(window.grab());
    TestHooks::TypeText(C.Text);
    TestHooks::ProcessEvents();
    int paints = 0;
    struct TViewPaints : QObject {
        QWidget* Target;
        int* Count;
        TViewPaints(QWidget* T, int* N) : Target(T), Count(N) { qApp->installEventFilter(this); }
        ~TViewPaints() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* Object, QEvent* Event) override {
            if (Event->type() == QEvent::Paint && Object == Target) ++*Count;
            return false;
        }
    } watch(view->viewport(), &paints);
    const double c0 = CpuSeconds();
    TestHooks::PressKey(VK_RETURN);
    for (int i = 0; i < 1000 && paints == 0; ++i) TestHooks::ProcessEvents();
    Emit("cpu", CpuSeconds() - c0);
    Emit("ok", paints > 0 && sqlModel->rowCount() > 0 && sqlModel->query().lastQuery() == C.Where ? 1 : 0);
    return 0;
}

// Kind: an index in FilterKinds; Way: "local" (over loaded rows, against a
// bare scan of every row) or "sql" (the query's WHERE and a reopen, against
// the bare WHERE's first rows).
int ChildFilterFirst(const std::string& Side, const String& Path, int Kind, const std::string& Way) {
    const TFilterKind& K = FilterKinds[Kind];
    const TFilterCondition c(K, 0);
    if (Side == "bare") {
        const double c0 = CpuSeconds();
        sqlite3* db = BareOpen(Path);
        benchmark::DoNotOptimize(BareQuery(db, c.Where, Way == "sql" ? FirstRows : -1));
        sqlite3_close(db);
        Emit("cpu", CpuSeconds() - c0);
        return 0;
    }
    if (Side == "view") return ViewFilterFirst(Path, c);
    const bool local = Way == "local";
    TGridSide g;
    g.Open(Path);
    PrepareFilterGrid(g, local);
    g.Query->First();
    g.Grid->SetFocus();
    TestHooks::ProcessEvents();
    g.Paint();
    const TRect cell = g.Grid->CellRect(g.Grid->DataToGridColumn(ColumnOf(g, K.Field)->Index()), g.Grid->TopDataOffset() - 1);
    TPaintCount paints(g.Grid->Handle());
    const double c0 = CpuSeconds();
    const double waited = TypeFilter(g, TPoint(cell.Left + 6, (cell.Top + cell.Bottom) / 2), c.Text, paints);
    Emit("input_cpu", CpuSeconds() - c0);
    Emit("cpu", waited);
    // The frame's part: one paint of the grid as it now is.
    Emit("paint_cpu", Seconds([&] { g.Paint(); }));
    // Checked after the timing: the rows shown are the rows the condition takes.
    Emit("ok", g.Query->RecordCount() == Matching(Path, c.Where) ? 1 : 0);
    g.Close();
    return 0;
}

void FilterFirstRatios(const String& Path, int Rows) {
    const std::string size = Rows10(Rows), path = Path.toStdString();
    for (const char* way : {"local", "sql"})
        for (std::size_t k = 0; k < std::size(FilterKinds); ++k) {
            const bool local = std::string(way) == "local";
            const bool text = std::string(FilterKinds[k].Field) == "name";
            const auto pairs = RunPairs({"filter-first", "grid", path, std::to_string(k), way},
                                        {"filter-first", "bare", path, std::to_string(k), way}, FirstRounds);
            const auto r = Ratios(pairs, ValueOf("cpu"));
            std::vector<double> ms, inputMs, paintMs, bareMs;
            bool ok = true;
            for (const auto& [a, b] : pairs) {
                ms.push_back(a.Value("cpu") * 1000);
                inputMs.push_back(a.Value("input_cpu") * 1000);
                paintMs.push_back(a.Value("paint_cpu") * 1000);
                bareMs.push_back(b.Value("cpu") * 1000);
                ok = ok && a.Value("ok") == 1;
            }
            const std::string what = "filter " + std::string(FilterKinds[k].Label) + " " + size + ": ";
            // A number condition through the WHERE also against the window a
            // Linux user would otherwise have, which paints its frame too.
            if (!local && !text) {
                const auto viewPairs = RunPairs({"filter-first", "grid", path, std::to_string(k), way},
                                                {"filter-first", "view", path, std::to_string(k), way}, FirstRounds);
                const auto rv = Ratios(viewPairs, ValueOf("cpu"));
                std::vector<double> gridMs, viewMs;
                bool viewOk = true;
                for (const auto& [a, b] : viewPairs) {
                    gridMs.push_back(a.Value("cpu") * 1000);
                    viewMs.push_back(b.Value("cpu") * 1000);
                    viewOk = viewOk && b.Value("ok") == 1;
                }
                std::printf("%sfirst typed condition through WHERE and a reopen: grid %.2f ms, QTableView over a lazy "
                            "QSqlQueryModel given the typed WHERE %.2f ms, Enter to the painted frame (medians)%s\n",
                            what.c_str(), Median(gridMs), Median(viewMs), viewOk ? "" : "; THE VIEW DID NOT SHOW THE ROWS");
                PrintRatio(what + "first typed condition, WHERE and reopen, Enter to the painted frame / the same in a "
                                  "QTableView over a lazy QSqlQueryModel (fresh processes)",
                           rv, "goal <= 1.2");
            }
            std::printf("%sfirst typed condition %s: from Enter to the painted frame %.2f ms of processor time (from the "
                        "click into the filter cell %.2f ms; a paint of the grid alone %.2f ms), bare %.2f ms (medians)%s\n",
                        what.c_str(), local ? "over loaded rows" : "through WHERE and a reopen", Median(ms), Median(inputMs),
                        Median(paintMs), Median(bareMs), ok ? "" : "; THE GRID DID NOT SHOW THE ROWS");
            if (local)
                PrintRatio(what + "first typed condition over loaded rows, Enter to the painted frame / bare WHERE scan (fresh processes)",
                           r, text ? "goal <= 1.0" : "information");
            else
                PrintRatio(what + "first typed condition, WHERE and reopen, Enter to the painted frame / bare WHERE's first rows, "
                                  "which paints nothing",
                           r, "information");
        }
}

// ---------------------------------------------------------------- opening

void OpenRatios(const String& Path, int Rows) {
    const std::string size = Rows10(Rows), path = Path.toStdString();
    const char* peers[][2] = {{"sqlmodel", "lazy QSqlQueryModel"},
                              {"typed", "typed vector model reserved to the rows"},
                              {"variant", "vector of QVariant grown as read"}};
    for (const auto& p : peers) {
        // The eager peers read every row: for information, and not at 10^7.
        const bool lazy = std::string(p[0]) == "sqlmodel";
        if (!lazy && Rows > 1000000) continue;
        const auto pairs = RunPairs({"open", "grid", path, "100"}, {"open", p[0], path, "100"}, Rounds);
        const std::string who = std::string(" / QTableView over a ") + p[1];
        PrintRatio("open to first paint " + size + ", processor time: grid" + who, Ratios(pairs, ValueOf("cpu")),
                   lazy ? "goal <= 0.9" : "information");
        PrintRatio("open to first paint " + size + ", wall time: grid" + who, Ratios(pairs, ValueOf("wall")), "information");
        PrintRatio("open to first paint " + size + ", memory growth: grid" + who, Ratios(pairs, ValueOf("growth")),
                   lazy ? "goal <= 1.0" : "information");
        PrintRatio("open to first paint " + size + ", resident memory: grid" + who, Ratios(pairs, ValueOf("rss")), "information");
        PrintRatio("after 100 pages down " + size + ", resident memory: grid" + who, Ratios(pairs, ValueOf("browsed")),
                   lazy ? "goal <= 1.0" : "information");
        if (lazy) {
            std::vector<double> ms, peerMs, kb, peerKb;
            for (const auto& pr : pairs) {
                ms.push_back(pr.first.Value("cpu") * 1000);
                peerMs.push_back(pr.second.Value("cpu") * 1000);
                kb.push_back(pr.first.Value("growth"));
                peerKb.push_back(pr.second.Value("growth"));
            }
            std::vector<double> user, peerUser, system, peerSystem, faults, peerFaults;
            for (const auto& pr : pairs) {
                user.push_back(pr.first.Value("user") * 1000);
                peerUser.push_back(pr.second.Value("user") * 1000);
                system.push_back(pr.first.Value("system") * 1000);
                peerSystem.push_back(pr.second.Value("system") * 1000);
                faults.push_back(pr.first.Value("faults"));
                peerFaults.push_back(pr.second.Value("faults"));
            }
            std::printf("open to first paint %s: grid %.1f ms of processor time (%.0f ms user, %.0f ms system, %.0f page "
                        "faults), +%.0f KiB; lazy QSqlQueryModel %.1f ms (%.0f ms user, %.0f ms system, %.0f page faults), "
                        "+%.0f KiB (medians)\n",
                        size.c_str(), Median(ms), Median(user), Median(system), Median(faults), Median(kb), Median(peerMs),
                        Median(peerUser), Median(peerSystem), Median(peerFaults), Median(peerKb));
        }
    }
}

// Browsing the same hundred pages at both sizes: memory follows what was
// read, not the table.
void BrowseGrowth(const String& Small, const String& Large) {
    // Opening reads as much of either file, so the two differ by little
    // more than noise: three times the pairs, for a steady median.
    const auto pairs =
        RunPairs({"open", "grid", Large.toStdString(), "100"}, {"open", "grid", Small.toStdString(), "100"}, 3 * Rounds);
    PrintRatio("after 100 pages down, resident memory: grid over 10^6 rows / grid over 10^5 rows", Ratios(pairs, ValueOf("browsed")),
               "goal <= 1.1");
    PrintRatio("open to first paint, processor time: grid over 10^6 rows / grid over 10^5 rows", Ratios(pairs, ValueOf("cpu")),
               "goal <= 1.1");
}

// ---------------------------------------------------------------- paging

// Paging down to the end and painting one page fifty times, in a process
// of its own, the rows (held typed, for the view) read beforehand.
int ChildPage(const std::string& Side, const String& Path) {
    TGridSide g;
    TQtSide q;
    if (Side == "grid") g.Open(Path);
    else q.Open(std::make_unique<TTypedModel>(Path));
    int pages = 0;
    Emit("page", Seconds([&] { pages = Side == "grid" ? g.PageDownToEnd() : q.PageDownToEnd(); }));
    Emit("pages", pages);
    Emit("paint", Seconds([&] {
             for (int i = 0; i < 50; ++i) {
                 if (Side == "grid") g.Paint();
                 else q.Paint();
             }
         }));
    g.Close();
    q.Close();
    return 0;
}

void PagingRatios(const String& Path) {
    const auto pairs = RunPairs({"page", "grid", Path.toStdString()}, {"page", "typed", Path.toStdString()}, Rounds);
    if (!pairs.empty())
        std::printf("pages to the end: grid %.0f, QTableView %.0f\n", pairs.front().first.Value("pages"),
                    pairs.front().second.Value("pages"));
    PrintRatio("page down to the end 10^5: grid / QTableView over the typed vector model (fresh processes)",
               Ratios(pairs, ValueOf("page")), "goal <= 1.0");
    PrintRatio("paint one page 10^5: grid / QTableView over the typed vector model (fresh processes)",
               Ratios(pairs, ValueOf("paint")), "goal <= 1.0");
}

void BM_GridPaintPage(benchmark::State& state, const String& Path) {
    TGridSide g;
    g.Open(Path);
    for (auto _ : state) g.Paint();
    g.Close();
}

int Child(int argc, char** argv) {
    const std::string what = argc > 2 ? argv[2] : "";
    if (what == "open" && argc > 5) return ChildOpen(argv[3], QString::fromUtf8(argv[4]), std::atoi(argv[5]));
    if (what == "load-sort" && argc > 5) return ChildLoadSort(argv[3], QString::fromUtf8(argv[4]), std::atoi(argv[5]));
    if (what == "sort-first" && argc > 5) return ChildSortFirst(argv[3], QString::fromUtf8(argv[4]), std::atoi(argv[5]));
    if (what == "sort-repeat" && argc > 5) return ChildSortRepeat(argv[3], QString::fromUtf8(argv[4]), std::atoi(argv[5]));
    if (what == "filter-repeat" && argc > 5)
        return ChildFilterRepeat(argv[3], QString::fromUtf8(argv[4]), std::atoi(argv[5]));
    if (what == "page" && argc > 4) return ChildPage(argv[3], QString::fromUtf8(argv[4]));
    if (what == "filter-first" && argc > 6)
        return ChildFilterFirst(argv[3], QString::fromUtf8(argv[4]), std::atoi(argv[5]), argv[6]);
    std::fprintf(stderr, "unknown child %s\n", what.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    InitLxLibADO();
    if (argc > 1 && std::string(argv[1]) == "--child") return Child(argc, argv);

    Rounds = PairCount("BENCH_GRID_ROUNDS");
    FirstRounds = PairCount("BENCH_GRID_FIRST_ROUNDS");
    const QByteArray only = qgetenv("BENCH_GRID_ONLY");  // open, browse, page, sort, filter; empty: all
    auto want = [&](const char* part) { return only.isEmpty() || only.split(',').contains(part); };
    QTemporaryDir temp;
    // BENCH_GRID_FOLDER keeps the files there, and uses those already made.
    const QString folder = qEnvironmentVariableIsEmpty("BENCH_GRID_FOLDER") ? temp.path() : qEnvironmentVariable("BENCH_GRID_FOLDER");
    struct {
        QString p;
        const QString& path() const { return p; }
    } dir{folder};
    auto createFile = [](const String& Path, int Rows) {
        if (!QFileInfo::exists(Path)) CreateFile(Path, Rows);
    };
    std::vector<int> sizes = {100000, 1000000};
    if (qgetenv("BENCH_GRID_SMALL_ONLY") == "1") sizes = {100000};
    // The open is also measured at 10^7 rows (a file of about a gigabyte).
    const bool huge = want("open") && sizes.size() > 1 && qgetenv("BENCH_GRID_NO_HUGE") != "1";
    for (int rows : sizes) createFile(FileFor(dir.path(), rows), rows);
    if (huge) createFile(FileFor(dir.path(), 10000000), 10000000);
    const String small = FileFor(dir.path(), 100000);
    {
        TGridSide g;
        g.Open(small);
        RowStep = g.Grid->StdDefaultRowHeight() + 1;
        g.Close();
    }
    std::printf("machine load (1 min) at the start: %.1f on %ld processors\n", LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    benchmark::RegisterBenchmark("GridPaintPage/100000", [&](benchmark::State& s) { BM_GridPaintPage(s, small); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (int rows : sizes)
        if (want("open")) OpenRatios(FileFor(dir.path(), rows), rows);
    if (huge) OpenRatios(FileFor(dir.path(), 10000000), 10000000);
    if (want("browse") && sizes.size() > 1) BrowseGrowth(small, FileFor(dir.path(), 1000000));
    if (want("page")) PagingRatios(small);
    std::vector<std::pair<String, int>> files;
    for (int rows : sizes) files.emplace_back(FileFor(dir.path(), rows), rows);
    if (want("sort")) SortFirstRatios(files);
    for (int rows : sizes)
        if (want("filter")) FilterFirstRatios(FileFor(dir.path(), rows), rows);
    if (want("sort")) SortRatios(files);
    for (int rows : sizes)
        if (want("filter")) FilterRatios(FileFor(dir.path(), rows), rows);
    std::printf("machine load (1 min) at the end: %.1f\n", LoadAverage());
    return 0;
}
