// Grouping 10^5 records of an in-memory table by two columns in a data grid
// (building the group tree) and expanding every group, against sorting the
// same records by the same two columns. Each side is the first action of a
// fresh process that has filled its table beforehand; the two run in turn,
// and the median and interquartile range of the pairwise ratios of
// processor time are printed (BENCH_GROUPING_ROUNDS pairs, 15).

#include "bench/BenchRun.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxGroups.h"
#include "gridcore/DBGridLxGrouping.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Times grouping and sorting over one shared kind of fixture, a filled table shown through a grid.
// The main function takes one of three paths: a child process that runs one side and emits its
// times, a breakdown of grouping into phases, or the default run of the registered benchmarks
// followed by pairs of child processes. The benchmarks and the phase run reach their fixture
// through a global pointer set beforehand, while a child builds its own. Every repeat has to start
// ungrouped or unsorted, so each action has a matching undo.
const int Rows = 100000;

struct TFixture {
    TMemTableLx* Data = nullptr;
    TForm* Form = nullptr;
    TDBGridLx* Grid = nullptr;
    TFixture() {
        Data = new TMemTableLx(nullptr);
        Data->FieldDefs()->Add("id", ftInteger);
        Data->FieldDefs()->Add("a", ftInteger);
        Data->FieldDefs()->Add("b", ftWideString, 20);
        Data->FieldDefs()->Add("v", ftFloat);
        Data->Open();
        // The fixed seed gives both sides of a pair the same records, so their times differ by the
        // work and not by the data.
        std::mt19937 rng(7);
        const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa"};
        Data->DisableControls();
        for (int i = 0; i < Rows; ++i) {
            Data->Append();
            Data->FieldByName("id")->SetAsInteger(i + 1);
            Data->FieldByName("a")->SetAsInteger(static_cast<int>(rng() % 100));
            // Ten words with a digit from 0 to 4, such as "alpha3", make 50 possible values. With
            // 100 values of "a" that is at most 5000 inner groups, about 20 records in each.
            Data->FieldByName("b")->SetAsString(QString::fromLatin1(words[rng() % 10]) + QString::number(rng() % 5));
            Data->FieldByName("v")->SetAsFloat((rng() % 100000) / 7.0);
            Data->Post();
        }
        Data->EnableControls();
        Data->First();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 1024, 768);
        auto* source = new TDataSource(Form);
        source->SetDataSet(Data);
        Grid = new TDBGridLx(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 1000, 740);
        Grid->SetDataSource(source);
        Form->Show();
        // Handles the events left by showing the form here, before any timing starts.
        TestHooks::ProcessEvents();
        // The order of the calls sets the nesting: "a" is the outer level, "b" the inner one.
        // Grouping stays inactive until GroupAndExpand.
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("a"));
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("b"));
    }
    ~TFixture() {
        // The form goes first because its data source and grid still refer to the table.
        delete Form;
        delete Data;
    }
    void GroupAndExpand() {
        Grid->DataGrouping()->SetActive(true);
        TGridGroupDataTreeLx* t = Grid->DataGrouping()->GroupDataTree();
        t->ExpandLevel(1);
        t->ExpandLevel(2);
        // Tests for fewer and not for unequal, so a count above Rows passes. A failure only prints
        // a message and the run goes on.
        if (Grid->ShownRowCount() < Rows) std::fprintf(stderr, "grouping lost rows\n");
    }
    void Ungroup() { Grid->DataGrouping()->SetActive(false); }
    void Sort() { Data->SetSort("a, b"); }
    void Unsort() { Data->SetSort(""); }
};

// Borrowed from a local in main; the benchmarks use it without a null check, so it must be set
// before they run.
TFixture* Fix = nullptr;

void BM_GroupTwoColumnsAndExpandAll(benchmark::State& state) {
    for (auto _ : state) {
        Fix->GroupAndExpand();
        // The undo is kept out of the measured time, yet must happen before the next iteration,
        // which would otherwise find the grouping already active.
        state.PauseTiming();
        Fix->Ungroup();
        state.ResumeTiming();
    }
}

void BM_SortTwoColumns(benchmark::State& state) {
    for (auto _ : state) {
        Fix->Sort();
        state.PauseTiming();
        Fix->Unsort();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_GroupTwoColumnsAndExpandAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortTwoColumns)->Unit(benchmark::kMillisecond)->Iterations(5);

double WallSeconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One side in a process of its own: the table filled and shown, then the
// grouping or the sort, done again as a user does it again (the repeated
// time), the first time for information.
int Child(const std::string& Side) {
    TFixture fixture;
    // Any name other than "group" selects the sort.
    const bool group = Side == "group";
    const benchrun::TRepeated r = benchrun::Repeated(
        benchrun::RepeatRuns(Rows), [&](int) { group ? fixture.GroupAndExpand() : fixture.Sort(); },
        [&](int Run) {
            // Run 0 finds the fresh fixture neither grouped nor sorted, so there is nothing to
            // undo.
            if (Run == 0) return;
            if (group) fixture.Ungroup();
            else fixture.Unsort();
        });
    // The names "first" and "cpu" must match those AlternatingRatio asks for.
    benchrun::Emit("first", r.First);
    benchrun::Emit("cpu", r.Again);
    return 0;
}

void AlternatingRatio() {
    const auto pairs = benchrun::RunPairs({"group"}, {"sort"}, benchrun::PairCount("BENCH_GROUPING_ROUNDS"));
    // Group time is divided by sort time: 300 ms against 200 ms gives 1.5, within the goal of 2.0.
    // Both ratios come from the same pairs.
    benchrun::PrintRatio("group by two columns and expand all 10^5 records / sort by the same two columns (repeated)",
                         benchrun::Ratios(pairs, benchrun::ValueOf("cpu")), "goal <= 2.0");
    benchrun::PrintRatio("group by two columns and expand all 10^5 records / sort by the same two columns, the first time "
                         "in a fresh process",
                         benchrun::Ratios(pairs, benchrun::ValueOf("first")), "information");
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--child") return Child(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (qgetenv("BENCH_GROUPING_PHASES") == "1") {
        TFixture fixture;
        Fix = &fixture;
        for (int k = 0; k < 3; ++k) {
            const double a = WallSeconds([] { Fix->Grid->DataGrouping()->SetActive(true); });
            const double b = WallSeconds([] { Fix->Grid->DataGrouping()->GroupDataTree()->ExpandLevel(1); });
            const double c = WallSeconds([] { Fix->Grid->DataGrouping()->GroupDataTree()->ExpandLevel(2); });
            // Timed with both levels expanded, before Ungroup resets the grid for the next of the
            // three rounds.
            const double d = WallSeconds([] { Fix->Grid->DataGrouping()->GroupDataTree()->RebuildFlatVisibleList(); });
            Fix->Ungroup();
            std::printf("phases: build %.1f ms, expand 1 %.1f ms, expand 2 %.1f ms, flat list %.1f ms\n", a * 1e3,
                        b * 1e3, c * 1e3, d * 1e3);
        }
        return 0;
    }
    {
        // The inner scope destroys this fixture before the child processes are run.
        TFixture fixture;
        Fix = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        Fix = nullptr;
    }
    benchmark::Shutdown();
    AlternatingRatio();
    return 0;
}
