// The data layer against plain sqlite3 on files of 10^5 and 10^6 rows:
// loading every row (each side in a fresh process), and sorting, filtering,
// locating and walking rows already in memory against the bare statement
// that gives the same rows from the file; then the memory a loaded row
// costs. The bare side opens its connection with the data set's flags (no
// mutex) and reads each cell once, as the data set does. Loading is set
// against bare loops that keep every cell they read, typed and column by
// column (the same work: a loaded table is one that is kept), in vectors
// reserved to the result's size told them beforehand (which the data set
// is not told) or grown as the rows come; and, for information, against one
// that only steps and reads (less work than loading). The work on rows in
// memory is timed in fresh processes too: one loads the rows (untimed) and
// times the sort, the filter, the locate and the walk, the other runs the
// bare statements; the two run in turn. Each ratio is the median and
// interquartile range of pairwise ratios of processor time, with its goal.

#include "bench/BareKeep.h"
#include "bench/BenchRun.h"
#include "platform/db/SqliteDataSet.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

using namespace benchrun;
using namespace barekeep;

namespace {

int Rounds = MinPairs;
QString SmallPath;  // the 10^5 file, for the Google Benchmark table

void CreateFile(const QString& Path, int Rows) {
    TSqliteConnection c(nullptr);
    c.Open(Path);
    c.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, a REAL, b REAL, c REAL, name TEXT(50), d DATETIME)");
    sqlite3* db = c.Handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t (a, b, c, name, d) VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1);
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < Rows; ++i) {
        std::string name;
        const int len = 20 + static_cast<int>(rng() % 31);
        for (int k = 0; k < len; ++k) name += letters[rng() % 26];
        char d[32];
        std::snprintf(d, sizeof d, "%04d-%02d-%02d %02d:%02d:%02d", 2020 + int(rng() % 4), 1 + int(rng() % 12),
                      1 + int(rng() % 28), int(rng() % 24), int(rng() % 60), int(rng() % 60));
        sqlite3_bind_double(st, 1, u(rng));
        sqlite3_bind_double(st, 2, u(rng) * 1000);
        sqlite3_bind_double(st, 3, u(rng) - 0.5);
        sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, d, -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "INSERT INTO t (a, b, c, name, d) VALUES (0.5, 1, 2, 'needle in the haystack', '2024-01-01')",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

sqlite3* RawOpen(const QString& Path) {
    sqlite3* db = nullptr;
    // The flags of the data set's own connection.
    sqlite3_open_v2(Path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

// Steps a statement to the end, reading every cell once, as the data set does.
std::int64_t StepAll(sqlite3* db, const char* sql, const char* text = nullptr) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (text) sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
    std::int64_t sum = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = sqlite3_column_value(st, i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER: sum += sqlite3_value_int64(v); break;
            case SQLITE_FLOAT: sum += static_cast<std::int64_t>(sqlite3_value_double(v)); break;
            case SQLITE_TEXT: sum += sqlite3_value_bytes(v) + sqlite3_value_text(v)[0]; break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

struct TLoaded {
    TSqliteConnection conn{nullptr};
    TSqliteQuery q{nullptr};
    explicit TLoaded(const QString& Path) {
        conn.Open(Path);
        q.SetConnection(&conn);
        q.SetSQL("SELECT * FROM t");
        q.Open();
        q.Last();  // every row in memory
        q.First();
    }
};

const char* const FilterText = "[a] > 0.5 AND [name] Like 'k%'";
const char* const WhereSql = "SELECT * FROM t WHERE a > 0.5 AND name LIKE 'k%'";

// ---------------------------------------------------------------- the table

void Sqlite_Step(benchmark::State& state) {
    sqlite3* db = RawOpen(SmallPath);
    for (auto _ : state) benchmark::DoNotOptimize(StepAll(db, "SELECT * FROM t"));
    sqlite3_close(db);
}
void DataSet_LoadEveryRow(benchmark::State& state) {
    TSqliteConnection conn(nullptr);
    conn.Open(SmallPath);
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
void DataSet_OpenFirstRows(benchmark::State& state) {
    TSqliteConnection conn(nullptr);
    conn.Open(SmallPath);
    TSqliteQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("SELECT * FROM t");
    for (auto _ : state) {
        q.Open();
        benchmark::DoNotOptimize(q.FetchedRecordCount());
        state.PauseTiming();
        q.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(Sqlite_Step)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSet_LoadEveryRow)->Unit(benchmark::kMillisecond);
BENCHMARK(DataSet_OpenFirstRows)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- children

int ChildLoad(const std::string& Side, const QString& Path) {
    const double before = ResidentKiB();
    const double c0 = CpuSeconds();
    if (Side == "dataset") {
        TSqliteConnection conn(nullptr);
        conn.Open(Path);
        TSqliteQuery q(nullptr);
        q.SetConnection(&conn);
        q.SetSQL("SELECT * FROM t");
        q.Open();
        const int rows = q.RecordCount();
        Emit("cpu", CpuSeconds() - c0);
        Emit("resident_per_row", (ResidentKiB() - before) * 1024 / rows);
        Emit("stored_per_row", static_cast<double>(q.StorageBytes()) / rows);
    } else if (Side == "kept" || Side == "kept-reserved") {
        TResultSize size;
        if (Side == "kept-reserved") {
            // Measured before the clock starts, on a connection of its own.
            sqlite3* pre = RawOpen(Path);
            size = MeasureResult(pre, "SELECT * FROM t");
            sqlite3_close(pre);
        }
        const double k0 = CpuSeconds();
        sqlite3* db = RawOpen(Path);
        const std::size_t kept = KeepAll(db, "SELECT * FROM t", Side == "kept" ? nullptr : &size);
        Emit("cpu", CpuSeconds() - k0);
        Emit("kept_per_row", static_cast<double>(kept));
        sqlite3_close(db);
    } else {
        sqlite3* db = RawOpen(Path);
        benchmark::DoNotOptimize(StepAll(db, "SELECT * FROM t"));
        sqlite3_close(db);
        Emit("cpu", CpuSeconds() - c0);
    }
    return 0;
}

// The work on rows in memory, in a process of its own: the data set's rows
// loaded before the clock starts, or the bare statements from the file;
// each action is repeated (RepeatRuns) and its repeated time emitted, as
// the actions were once timed over and over in one process.
int ChildInMemory(const std::string& Side, const QString& Path, int Rows) {
    const int runs = RepeatRuns(Rows);
    if (Side == "dataset") {
        TLoaded o(Path);
        TField* a = o.q.FieldByName("a");
        Emit("sort", Repeated(runs, [&](int) { o.q.SetSort("[b]"); }, [&](int) { o.q.SetSort(""); }).Again);
        o.q.SetSort("");
        o.q.SetFilter(FilterText);
        Emit("filter", Repeated(
                           runs,
                           [&](int) {
                               o.q.SetFiltered(true);
                               benchmark::DoNotOptimize(o.q.RecordCount());
                           },
                           [&](int) { o.q.SetFiltered(false); })
                           .Again);
        o.q.SetFiltered(false);
        Emit("locate", Repeated(runs, [&](int) {
                           o.q.First();
                           benchmark::DoNotOptimize(o.q.Locate("name", Variant("needle in the haystack"), {}));
                       }).Again);
        Emit("walk", Repeated(runs, [&](int) {
                         double sum = 0;
                         for (o.q.First(); !o.q.Eof(); o.q.Next()) sum += a->AsFloat();
                         benchmark::DoNotOptimize(sum);
                     }).Again);
        return 0;
    }
    sqlite3* db = RawOpen(Path);
    auto run = [&](const char* Sql, const char* Text = nullptr) {
        return Repeated(runs, [&](int) { benchmark::DoNotOptimize(StepAll(db, Sql, Text)); }).Again;
    };
    Emit("sort", run("SELECT * FROM t ORDER BY b"));
    Emit("filter", run(WhereSql));
    Emit("locate", run("SELECT * FROM t WHERE name = ?", "needle in the haystack"));
    Emit("walk", run("SELECT * FROM t"));
    sqlite3_close(db);
    return 0;
}

double RawBytesPerRow(const QString& Path) {
    sqlite3* db = RawOpen(Path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sum(8 + 8 * 3 + length(CAST(name AS BLOB)) + length(CAST(d AS BLOB))), count(*) FROM t", -1, &st,
                       nullptr);
    sqlite3_step(st);
    const double raw = sqlite3_column_double(st, 0) / sqlite3_column_double(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return raw;
}

// ---------------------------------------------------------------- ratios

void Ratios(const QString& Path, const std::string& Size, int Rows) {
    // The same work: every cell kept, in vectors reserved beforehand to the
    // result's size (which the data set does not know), and grown as read.
    const auto keptPairs =
        RunPairs({"load", "dataset", Path.toStdString()}, {"load", "kept-reserved", Path.toStdString()}, Rounds);
    PrintRatio("load every row " + Size + " (fresh process each): data set / bare step keeping every cell, sizes known",
               benchrun::Ratios(keptPairs, ValueOf("cpu")), "goal <= 1.5");
    const auto grownPairs = RunPairs({"load", "dataset", Path.toStdString()}, {"load", "kept", Path.toStdString()}, Rounds);
    PrintRatio("load every row " + Size + " (fresh process each): data set / bare step keeping every cell, vectors grown",
               benchrun::Ratios(grownPairs, ValueOf("cpu")), "for information: the bare side as most programs keep rows");
    const auto pairs = RunPairs({"load", "dataset", Path.toStdString()}, {"load", "bare", Path.toStdString()}, Rounds);
    PrintRatio("load every row " + Size + " (fresh process each): data set / bare step keeping nothing",
               benchrun::Ratios(pairs, ValueOf("cpu")), "for information: the bare side stores no value");
    std::vector<double> resident, stored;
    const double raw = RawBytesPerRow(Path);
    for (const auto& p : pairs) {
        resident.push_back(p.first.Value("resident_per_row"));
        stored.push_back(p.first.Value("stored_per_row"));
    }
    std::vector<double> keptBytes;
    for (const auto& p : grownPairs) keptBytes.push_back(p.second.Value("kept_per_row"));
    std::printf("memory per loaded row %s: %.1f bytes resident (stored rows %.1f), raw data %.1f bytes, kept by the bare "
                "loop %.1f bytes\n",
                Size.c_str(), Median(resident), Median(stored), raw, Median(keptBytes));
    std::vector<double> perRaw;
    for (double r : resident) perRaw.push_back(r / raw);
    PrintRatio("memory per loaded row " + Size + ": resident growth / raw data", perRaw, "goal <= 2");

    const auto inMemory = RunPairs({"in-memory", "dataset", Path.toStdString(), std::to_string(Rows)},
                                   {"in-memory", "bare", Path.toStdString(), std::to_string(Rows)}, Rounds);
    PrintRatio("sort by a number " + Size + ": rows in memory / bare ORDER BY run from the file (repeated)",
               benchrun::Ratios(inMemory, ValueOf("sort")), "goal <= 1.0");
    PrintRatio("filter " + Size + ": rows in memory / bare WHERE run from the file (repeated)",
               benchrun::Ratios(inMemory, ValueOf("filter")),
               "goal <= 1.0");
    PrintRatio("locate a text " + Size + ": rows in memory / bare WHERE run from the file (repeated)",
               benchrun::Ratios(inMemory, ValueOf("locate")), "for information: a scan against an unindexed scan");
    PrintRatio("walk every record " + Size + ": rows in memory / bare step run from the file (repeated)",
               benchrun::Ratios(inMemory, ValueOf("walk")), "for information: record by record through fields");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    if (argc > 4 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "load")
        return ChildLoad(argv[3], QString::fromUtf8(argv[4]));
    if (argc > 5 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "in-memory")
        return ChildInMemory(argv[3], QString::fromUtf8(argv[4]), std::atoi(argv[5]));
    Rounds = PairCount("BENCH_DB_ROUNDS");
    QTemporaryDir dir;
    SmallPath = dir.filePath("bench-100000.sqlite");
    const QString large = dir.filePath("bench-1000000.sqlite");
    CreateFile(SmallPath, 100000);
    const bool both = qgetenv("BENCH_DB_SMALL_ONLY") != "1";
    if (both) CreateFile(large, 1000000);
    std::printf("machine load (1 min) at the start: %.1f on %ld processors\n", LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Ratios(SmallPath, "10^5", 100000);
    if (both) Ratios(large, "10^6", 1000000);
    std::printf("machine load (1 min) at the end: %.1f\n", LoadAverage());
    return 0;
}
