// The data layer against plain sqlite3 on one file of 100 000 rows: loading,
// sorting, filtering, locating and walking, each beside its bare SQLite
// counterpart, then the ratios and the memory a loaded row costs.

#include "platform/db/SqliteDataSet.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>

namespace {

const int Rows = 100000;
QString DbPath;

void CreateFile() {
    TSqliteConnection c(nullptr);
    c.Open(DbPath);
    c.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, a REAL, b REAL, c REAL, name TEXT(50), d DATETIME)");
    c.BeginTrans();
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1);
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < Rows; ++i) {
        QString name;
        int len = 20 + static_cast<int>(rng() % 31);
        for (int k = 0; k < len; ++k) name += QChar(letters[rng() % 26]);
        TDateTime d = EncodeDate(2020, 1, 1) + (rng() % 1500) + EncodeTime(rng() % 24, rng() % 60, rng() % 60, 0);
        c.ExecSQL("INSERT INTO t (a, b, c, name, d) VALUES (?, ?, ?, ?, ?)",
                  {Variant(u(rng)), Variant(u(rng) * 1000), Variant(u(rng) - 0.5), Variant(name), Variant::FromDate(d)});
    }
    c.ExecSQL("INSERT INTO t (a, b, c, name, d) VALUES (0.5, 1, 2, 'needle in the haystack', '2024-01-01')");
    c.CommitTrans();
}

sqlite3* RawOpen() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(DbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    return db;
}

// Steps a statement to the end, reading every column as the data set does.
std::int64_t StepAll(sqlite3* db, const char* sql, const char* text = nullptr) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (text) sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
    std::int64_t sum = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sum += sqlite3_column_int64(st, i); break;
            case SQLITE_FLOAT: sum += static_cast<std::int64_t>(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT: sum += sqlite3_column_bytes(st, i) + sqlite3_column_text(st, i)[0]; break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

struct TOpenQuery {
    TSqliteConnection conn{nullptr};
    TSqliteQuery q{nullptr};
    TOpenQuery() {
        conn.Open(DbPath);
        q.SetConnection(&conn);
        q.SetSQL("SELECT * FROM t");
        q.Open();
    }
};

const char* const FilterText = "[a] > 0.5 AND [name] Like 'k%'";
const char* const WhereSql = "SELECT * FROM t WHERE a > 0.5 AND name LIKE 'k%'";

void Sqlite_Step(benchmark::State& state) {
    sqlite3* db = RawOpen();
    for (auto _ : state) benchmark::DoNotOptimize(StepAll(db, "SELECT * FROM t"));
    sqlite3_close(db);
}
void DataSet_Load(benchmark::State& state) {
    TSqliteConnection conn(nullptr);
    conn.Open(DbPath);
    TSqliteQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("SELECT * FROM t");
    for (auto _ : state) {
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
        state.PauseTiming();
        q.Close();
        state.ResumeTiming();
    }
}
void Sqlite_OrderBy(benchmark::State& state) {
    sqlite3* db = RawOpen();
    for (auto _ : state) benchmark::DoNotOptimize(StepAll(db, "SELECT * FROM t ORDER BY b"));
    sqlite3_close(db);
}
void DataSet_Sort(benchmark::State& state) {
    TOpenQuery o;
    for (auto _ : state) {
        o.q.SetSort("[b]");
        state.PauseTiming();
        o.q.SetSort("");
        state.ResumeTiming();
    }
}
void Sqlite_Where(benchmark::State& state) {
    sqlite3* db = RawOpen();
    for (auto _ : state) benchmark::DoNotOptimize(StepAll(db, WhereSql));
    sqlite3_close(db);
}
void DataSet_Filter(benchmark::State& state) {
    TOpenQuery o;
    o.q.SetFilter(FilterText);
    for (auto _ : state) {
        o.q.SetFiltered(true);
        benchmark::DoNotOptimize(o.q.RecordCount());
        state.PauseTiming();
        o.q.SetFiltered(false);
        state.ResumeTiming();
    }
}
void Sqlite_FindText(benchmark::State& state) {
    sqlite3* db = RawOpen();
    for (auto _ : state) benchmark::DoNotOptimize(StepAll(db, "SELECT * FROM t WHERE name = ?", "needle in the haystack"));
    sqlite3_close(db);
}
void DataSet_Locate(benchmark::State& state) {
    TOpenQuery o;
    for (auto _ : state) {
        o.q.First();
        benchmark::DoNotOptimize(o.q.Locate("name", Variant("needle in the haystack"), {}));
    }
}
void DataSet_Walk(benchmark::State& state) {
    TOpenQuery o;
    TField* a = o.q.FieldByName("a");
    for (auto _ : state) {
        double sum = 0;
        for (o.q.First(); !o.q.Eof(); o.q.Next()) sum += a->AsFloat();
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(Sqlite_Step)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSet_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_OrderBy)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSet_Sort)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_Where)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSet_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_FindText)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSet_Locate)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSet_Walk)->Unit(benchmark::kMillisecond);

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Times;  // processor seconds per iteration: steadier than the wall clock on a busy machine
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) Times[r.benchmark_name()] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

// Processor time of the process: on a loaded machine it varies far less
// than the wall clock.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Loading against stepping bare, run alternately (A B A B ...): the median
// of the pairwise ratios of processor time.
void PrintAlternatingLoad(int Rounds) {
    TSqliteConnection conn(nullptr);
    conn.Open(DbPath);
    sqlite3* db = RawOpen();
    std::vector<double> ratios;
    for (int k = 0; k < Rounds; ++k) {
        TSqliteQuery q(nullptr);  // a fresh data set: nothing known of the result
        q.SetConnection(&conn);
        q.SetSQL("SELECT * FROM t");
        double t0 = CpuSeconds();
        q.Open();
        const double ours = CpuSeconds() - t0;
        t0 = CpuSeconds();
        benchmark::DoNotOptimize(StepAll(db, "SELECT * FROM t"));
        const double bare = CpuSeconds() - t0;
        ratios.push_back(ours / bare);
    }
    sqlite3_close(db);
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio load-fresh-data-set / bare step median %.3f of processor time over %d pairs (goal <= 1.5)\n",
                ratios[ratios.size() / 2], Rounds);
}

void PrintMemory() {
    sqlite3* db = RawOpen();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sum(8 + 8 * 3 + length(CAST(name AS BLOB)) + length(CAST(d AS BLOB))), count(*) FROM t", -1, &st, nullptr);
    sqlite3_step(st);
    const double raw = sqlite3_column_double(st, 0) / sqlite3_column_double(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    TSqliteConnection conn(nullptr);
    conn.Open(DbPath);
    TSqliteQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("SELECT * FROM t");
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    q.Open();
    const std::size_t after = mallinfo2().uordblks;
    const double perRow = static_cast<double>(after - before) / q.RecordCount();
    std::printf("memory per loaded row: %.1f bytes (heap growth; stored rows %.1f), raw data %.1f bytes: %.2fx (goal <= 2)\n",
                perRow, static_cast<double>(q.StorageBytes()) / q.RecordCount(), raw, perRow / raw);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DbPath = dir.filePath("bench.sqlite");
    SetFormatSettings(TFormatSettings::Russian());
    CreateFile();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* theirs, const char* goal) {
        auto a = reporter.Times.find(ours), b = reporter.Times.find(theirs);
        if (a == reporter.Times.end() || b == reporter.Times.end() || b->second <= 0) return;
        std::printf("%-16s / %-16s = %5.2f  (%s)\n", ours, theirs, a->second / b->second, goal);
    };
    std::printf("\nRatios of processor time against plain sqlite3 on the same file (%d rows):\n", Rows);
    ratio("DataSet_Load", "Sqlite_Step", "goal <= 1.5");
    ratio("DataSet_Sort", "Sqlite_OrderBy", "goal <= 1");
    ratio("DataSet_Filter", "Sqlite_Where", "goal <= 1");
    ratio("DataSet_Locate", "Sqlite_FindText", "for information");
    ratio("DataSet_Walk", "Sqlite_Step", "for information");
    PrintAlternatingLoad(15);
    PrintMemory();
    benchmark::Shutdown();
    return 0;
}
