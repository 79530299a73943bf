// The data grid against Qt's QTableView over a QAbstractTableModel that reads
// the same SQLite table with bare sqlite3: opening to the first painted page,
// paging down through every record, and painting one full page, on a window
// of 1024 x 768 on the offscreen platform; sorting by title markers and
// filtering by the filter row against the same ORDER BY or WHERE run bare. Each comparison also runs the two
// sides alternately and prints the median of the pairwise ratios.

#include "bench/BenchTiming.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxFilterRow.h"
#include "gridext/LxLibADO.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

const int Rows = 100000;
const int Width = 1024, Height = 768;
QString DbPath;
// The grid's data row step, so that both sides show as many rows a page.
int RowStep = 17;

void CreateFile() {
    TSqliteConnection c(nullptr);
    c.Open(DbPath);
    c.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER, a REAL, b REAL, d1 DATETIME, "
              "d2 DATETIME, name TEXT(40), note TEXT(60))");
    c.BeginTrans();
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1);
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    auto word = [&](int len) {
        QString s;
        for (int k = 0; k < len; ++k) s += QChar(letters[rng() % 26]);
        return s;
    };
    for (int i = 0; i < Rows; ++i) {
        const TDateTime d = EncodeDate(2020, 1, 1) + (rng() % 1500);
        c.ExecSQL("INSERT INTO t (n, a, b, d1, d2, name, note) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {Variant(int(rng() % 100000)), Variant(u(rng) * 1000), Variant(u(rng) - 0.5), Variant::FromDate(d),
                   Variant::FromDate(d + EncodeTime(rng() % 24, rng() % 60, 0, 0)), Variant(word(10 + rng() % 20)),
                   Variant(word(20 + rng() % 30))});
    }
    c.CommitTrans();
}

// ---------------------------------------------------------------- the grid side

struct TGridSide {
    std::unique_ptr<TForm> Form;
    TSqliteConnection* Conn = nullptr;
    TSqliteQuery* Query = nullptr;
    TDataSource* Source = nullptr;
    TDBGridLx* Grid = nullptr;

    void Open() {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, Width, Height);
        Conn = new TSqliteConnection(Form.get());
        Conn->Open(DbPath);
        Query = new TSqliteQuery(Form.get());
        Query->SetConnection(Conn);
        Query->SetSQL("select * from t");
        Query->Open();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Query);
        Grid = new TDBGridLx(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, Width, Height);
        Grid->SetDataSource(Source);
        Form->Show();
        Paint();
    }
    // A whole paint of the window into an image, as the screen would get it.
    void Paint() { benchmark::DoNotOptimize(Grid->Handle()->grab()); }
    int PageDownToEnd() {
        Query->First();
        Paint();
        int pages = 0;
        while (!Query->Eof()) {
            TestHooks::PressKeyTo(Grid, VK_NEXT);
            Paint();
            ++pages;
        }
        return pages;
    }
    void Close() { Form.reset(); }
};

// ---------------------------------------------------------------- the Qt side

class TSqliteModel : public QAbstractTableModel {
public:
    explicit TSqliteModel(const QString& Path) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(Path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select * from t", -1, &st, nullptr);
        FCols = sqlite3_column_count(st);
        for (int i = 0; i < FCols; ++i) FNames << QString::fromUtf8(sqlite3_column_name(st, i));
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < FCols; ++i) {
                switch (sqlite3_column_type(st, i)) {
                    case SQLITE_INTEGER: FCells.emplace_back(qlonglong(sqlite3_column_int64(st, i))); break;
                    case SQLITE_FLOAT: FCells.emplace_back(sqlite3_column_double(st, i)); break;
                    case SQLITE_NULL: FCells.emplace_back(); break;
                    default:
                        FCells.emplace_back(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
                }
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(FCells.size() / FCols); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return FCols; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return QVariant();
        return FCells[std::size_t(i.row()) * FCols + i.column()];
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return QVariant();
        return o == Qt::Horizontal ? QVariant(FNames.value(s)) : QVariant(s + 1);
    }
private:
    int FCols = 0;
    QStringList FNames;
    std::vector<QVariant> FCells;
};

struct TQtSide {
    std::unique_ptr<TSqliteModel> Model;
    std::unique_ptr<QTableView> View;
    void Open() {
        Model = std::make_unique<TSqliteModel>(DbPath);
        View = std::make_unique<QTableView>();
        View->setModel(Model.get());
        View->verticalHeader()->setMinimumSectionSize(1);
        View->verticalHeader()->setDefaultSectionSize(RowStep);
        View->resize(Width, Height);
        View->show();
        View->setCurrentIndex(Model->index(0, 0));
        Paint();
    }
    void Paint() { benchmark::DoNotOptimize(View->grab()); }
    int PageDownToEnd() {
        View->setCurrentIndex(Model->index(0, 0));
        Paint();
        const int last = Model->rowCount() - 1;
        int pages = 0;
        while (View->currentIndex().row() < last) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(View.get(), &press);
            Paint();
            ++pages;
        }
        return pages;
    }
    void Close() {
        View.reset();
        Model.reset();
    }
};

// ---------------------------------------------------------------- benchmarks

void BM_GridOpenToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        TGridSide g;
        g.Open();
        state.PauseTiming();
        g.Close();
        state.ResumeTiming();
    }
}
void BM_QtOpenToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        TQtSide q;
        q.Open();
        state.PauseTiming();
        q.Close();
        state.ResumeTiming();
    }
}
void BM_GridPageDownToEnd(benchmark::State& state) {
    TGridSide g;
    g.Open();
    for (auto _ : state) g.PageDownToEnd();
    g.Close();
}
void BM_QtPageDownToEnd(benchmark::State& state) {
    TQtSide q;
    q.Open();
    for (auto _ : state) q.PageDownToEnd();
    q.Close();
}
void BM_GridPaintPage(benchmark::State& state) {
    TGridSide g;
    g.Open();
    for (auto _ : state) g.Paint();
    g.Close();
}
void BM_QtPaintPage(benchmark::State& state) {
    TQtSide q;
    q.Open();
    for (auto _ : state) q.Paint();
    q.Close();
}
BENCHMARK(BM_GridOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QtOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridPageDownToEnd)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_QtPageDownToEnd)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridPaintPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtPaintPage)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- alternating ratios

using bench::CpuSeconds;
using bench::Median;
using bench::Seconds;

void Report(const char* Name, const std::vector<double>& Ratios) {
    std::printf("ratio %-22s grid/QTableView median %.3f of processor time over %zu pairs (goal <= 1.0)\n", Name, Median(Ratios),
                Ratios.size());
}

void AlternatingRatios(int Rounds) {
    std::vector<double> open, page, paint;
    for (int k = 0; k < Rounds; ++k) {
        TGridSide g;
        TQtSide q;
        const double go = Seconds([&] { g.Open(); });
        const double qo = Seconds([&] { q.Open(); });
        open.push_back(go / qo);
        int gPages = 0, qPages = 0;
        const double gp = Seconds([&] { gPages = g.PageDownToEnd(); });
        const double qp = Seconds([&] { qPages = q.PageDownToEnd(); });
        if (k == 0) std::printf("pages to the end: grid %d, QTableView %d\n", gPages, qPages);
        page.push_back(gp / qp);
        const int n = 50;
        const double gt = Seconds([&] { for (int i = 0; i < n; ++i) g.Paint(); });
        const double qt = Seconds([&] { for (int i = 0; i < n; ++i) q.Paint(); });
        paint.push_back(gt / qt);
        g.Close();
        q.Close();
    }
    Report("open-to-first-paint", open);
    Report("page-down-to-end", page);
    Report("paint-one-page", paint);
}

// ---------------------------------------------------------------- sorting

// The same ORDER BY statement run bare: every row stepped and every column
// read, as loading the rows would.
void BareOrderBy(const char* Sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(DbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, Sql, -1, &st, nullptr);
    const int cols = sqlite3_column_count(st);
    double sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < cols; ++i) {
            if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(st, i);
            else
                sink += sqlite3_column_double(st, i);
        }
    benchmark::DoNotOptimize(sink);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Markers set on the titles as clicks would leave them, then the grid's
// sorting entry point: the behaviour centre hands the markers to the
// query's features (its Sort text with SortLocal, else its ORDER BY line
// and a reopen).
void GridSort(TGridSide& g, bool Descending, bool TwoColumns) {
    TDBGridColumnsLx* cols = g.Grid->Columns();
    TColumnLx* first = nullptr;
    for (int i = 0; i < cols->Count(); ++i) cols->GetColumn(i)->Title()->SetSortMarker(smNoneLx);
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnLx* c = cols->GetColumn(i);
        if (c->FieldName() == (TwoColumns ? "name" : "n")) first = c;
    }
    first->Title()->SetSortMarker(Descending ? smUpLx : smDownLx);
    if (TwoColumns)
        for (int i = 0; i < cols->Count(); ++i)
            if (cols->GetColumn(i)->FieldName() == "a")
                cols->GetColumn(i)->Title()->SetSortMarker(Descending ? smDownLx : smUpLx);
    g.Grid->FireSortMarkingChanged();
}

void SortRatios(int Rounds, bool Local) {
    std::vector<double> one, two;
    TGridSide g;
    g.Open();
    TDBGridLxOptions o = g.Grid->OptionsLx();
    o.Include(dghAutoSortMarking);
    o.Include(dghMultiSortMarking);
    g.Grid->SetOptionsLx(o);
    g.Grid->SetSortLocal(Local);
    if (!Local) {
        // Defined columns keep their markers when the query reopens.
        TDBGridColumnsLx* cols = g.Grid->Columns();
        cols->BeginUpdate();
        for (const char* f : {"id", "n", "a", "b", "d1", "d2", "name", "note"}) cols->Add()->SetFieldName(f);
        cols->EndUpdate();
        g.Query->Close();
        g.Query->SetSQL("select * from t\nORDER BY id");
        g.Query->Open();
    }
    for (int k = 0; k < Rounds; ++k) {
        const bool desc = k % 2 == 1;
        const double g1 = Seconds([&] { GridSort(g, desc, false); });
        const double b1 = Seconds([&] { BareOrderBy(desc ? "select * from t order by n desc" : "select * from t order by n"); });
        one.push_back(g1 / b1);
        const double g2 = Seconds([&] { GridSort(g, desc, true); });
        const double b2 = Seconds([&] {
            BareOrderBy(desc ? "select * from t order by name desc, a" : "select * from t order by name, a desc");
        });
        two.push_back(g2 / b2);
    }
    if (Local)
        std::printf("sort text of the query: %s\n", qPrintable(g.Query->Sort()));
    else
        std::printf("statement of the query: %s\n", qPrintable(g.Query->SQL()));
    g.Close();
    const char* how = Local ? "in memory" : "ORDER BY + reopen";
    std::printf("ratio sort-one-column %-18s grid/bare SQLite median %.3f over %zu pairs (goal <= 1.5)\n", how,
                Median(one), one.size());
    std::printf("ratio sort-two-columns %-17s grid/bare SQLite median %.3f over %zu pairs (goal <= 1.5)\n", how,
                Median(two), two.size());
}

// ---------------------------------------------------------------- filtering

// Every row of a bare WHERE statement stepped and every column read.
void BareWhere(const QString& Sql) { BareOrderBy(Sql.toUtf8().constData()); }

// A condition as the filter row takes it when typed and confirmed by Enter,
// then the number of rows the grid's data set now shows.
int GridFilter(TGridSide& g, const char* Field, const QString& Text) {
    TDBGridColumnsLx* cols = g.Grid->Columns();
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnLx* c = cols->GetColumn(i);
        c->STFilter()->SetExpressionStr(c->FieldName() == Field ? Text : QString());
    }
    g.Grid->ApplyFilter();
    return g.Query->RecordCount();
}

void FilterRatios(int Rounds, bool Local) {
    std::vector<double> greater, like;
    TGridSide g;
    g.Open();
    g.Grid->STFilter()->SetVisible(true);
    g.Grid->STFilter()->SetLocal(Local);
    TDBGridColumnsLx* cols = g.Grid->Columns();
    cols->BeginUpdate();
    for (const char* f : {"id", "n", "a", "b", "d1", "d2", "name", "note"}) cols->Add()->SetFieldName(f);
    cols->EndUpdate();
    if (!Local) {
        g.Query->Close();
        g.Query->SetSQL("select * from t WHERE\n/*FILTER*/ (1=1)");
        g.Query->Open();
    }
    int rows = 0;
    for (int k = 0; k < Rounds; ++k) {
        const int limit = k % 2 ? 50000 : 40000;
        const QString prefix = k % 2 ? QStringLiteral("ab") : QStringLiteral("cd");
        const double g1 = Seconds([&] { rows = GridFilter(g, "n", QStringLiteral("> %1").arg(limit)); });
        const double b1 = Seconds([&] { BareWhere(QStringLiteral("select * from t where n > %1").arg(limit)); });
        if (k == 0) std::printf("rows with n > %d: %d\n", limit, rows);
        greater.push_back(g1 / b1);
        const double g2 = Seconds([&] { rows = GridFilter(g, "name", QStringLiteral("~%1%").arg(prefix)); });
        const double b2 =
            Seconds([&] { BareWhere(QStringLiteral("select * from t where name like '%1%'").arg(prefix)); });
        if (k == 0) std::printf("rows with name like %s%%: %d\n", qPrintable(prefix), rows);
        like.push_back(g2 / b2);
    }
    if (Local)
        std::printf("filter text of the query: %s\n", qPrintable(g.Query->Filter()));
    else
        std::printf("statement of the query: %s\n", qPrintable(g.Query->SQL()));
    g.Close();
    const char* how = Local ? "in memory" : "WHERE + reopen";
    std::printf("ratio filter-number-greater %-14s grid/bare SQLite median %.3f over %zu pairs (goal <= 1.5)\n", how,
                Median(greater), greater.size());
    std::printf("ratio filter-text-like %-19s grid/bare SQLite median %.3f over %zu pairs (goal <= 1.5)\n", how,
                Median(like), like.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    QTemporaryDir dir;
    DbPath = dir.filePath("bench.sqlite");
    CreateFile();
    {
        TGridSide g;
        g.Open();
        RowStep = g.Grid->StdDefaultRowHeight() + 1;
        g.Close();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int rounds = 5;
    if (const QByteArray r = qgetenv("BENCH_GRID_ROUNDS"); !r.isEmpty()) rounds = std::max(0, r.toInt());
    // BENCH_GRID_SORT_ONLY=1 leaves out the paging comparison.
    if (rounds > 0 && qgetenv("BENCH_GRID_SORT_ONLY") != "1") AlternatingRatios(rounds);
    InitLxLibADO();
    if (rounds > 0) {
        SortRatios(rounds * 2, true);
        SortRatios(rounds * 2, false);
        FilterRatios(rounds * 2, true);
        FilterRatios(rounds * 2, false);
    }
    return 0;
}
