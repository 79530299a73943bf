// The operator waits for these: the extended protocol of a comparison with
// 1000 readings laid out and written as PDF, and as XLSX; and a long text
// without a blank (a memo of the header pasted whole) broken into lines,
// whose time a character is compared at two lengths, each length in a
// fresh process, the two in turn (BENCH_REPORT_ROUNDS pairs, 15).
#include "archive/Reports.h"
#include "bench/BenchRun.h"
#include "platform/core/SysUtils.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportText.h"
#include "tests/protocols/ProtocolSamples.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

namespace {

std::vector<TProtocolReading> Readings() {
    std::vector<TProtocolReading> rows;
    for (int i = 1; i <= 1000; ++i) rows.push_back({i, 0.0123 + (i % 7 - 3) * 1e-5, (i % 7 - 3) * 1e-5});
    return rows;
}

void Run(benchmark::State& state, report::TExportFormat format) {
    QTemporaryDir dir;
    const auto data = ReadingsDataSet(Readings());
    const String file = dir.filePath(QStringLiteral("Протокол") + report::ExportExtension(format));
    for (auto _ : state) {
        const auto r = ExtendedProtocol(Measures(true), Header(), *data);
        report::Export(r->Prepare(), format, file);
    }
}

void BM_ExtendedProtocol1000ToPdf(benchmark::State& state) { Run(state, report::efPdf); }
void BM_ExtendedProtocol1000ToXlsx(benchmark::State& state) { Run(state, report::efXlsx); }
void BM_ExtendedProtocol1000Layout(benchmark::State& state) {
    const auto data = ReadingsDataSet(Readings());
    for (auto _ : state) {
        const auto r = ExtendedProtocol(Measures(true), Header(), *data);
        benchmark::DoNotOptimize(r->Prepare().Pages.size());
    }
}

// A text of one "word": every line is a cut between characters.
String Unbroken(int Length) {
    String s;
    s.reserve(Length);
    for (int i = 0; i < Length; ++i) s += QChar(u'А' + i % 32);
    return s;
}

void BM_WrapUnbrokenText(benchmark::State& state) {
    const report::TTextMeasure m(QStringLiteral("Arial"), 10, false, false);
    const String text = Unbroken(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(m.Wrap(text, 170).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Processor seconds per character of the best of a few runs, the font's
// set-up made before them.
double WrapSecondsPerChar(int Length) {
    const report::TTextMeasure m(QStringLiteral("Arial"), 10, false, false);
    benchmark::DoNotOptimize(m.Wrap(QStringLiteral("АБВ"), 170).size());
    const String text = Unbroken(Length);
    double best = 1e9;
    for (int run = 0; run < 5; ++run)
        best = std::min(best, benchrun::Seconds([&] { benchmark::DoNotOptimize(m.Wrap(text, 170).size()); }));
    return best / Length;
}

BENCHMARK(BM_WrapUnbrokenText)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtendedProtocol1000Layout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtendedProtocol1000ToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtendedProtocol1000ToXlsx)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    if (argc > 3 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "wrap") {
        benchrun::Emit("per_char", WrapSecondsPerChar(std::atoi(argv[3])));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Breaking grows linearly with the length: the time per character of a
    // ten times longer text stays about the same.
    const auto pairs = benchrun::RunPairs({"wrap", "40000"}, {"wrap", "4000"}, benchrun::PairCount("BENCH_REPORT_ROUNDS"));
    std::vector<double> ms4k, ms40k;
    for (const auto& [a, b] : pairs) {
        ms40k.push_back(a.Value("per_char") * 40000 * 1e3);
        ms4k.push_back(b.Value("per_char") * 4000 * 1e3);
    }
    std::printf("wrap of a text without a blank: 4000 characters %.1f ms, 40000 characters %.1f ms of processor time "
                "(medians of the best of five)\n",
                benchrun::Median(ms4k), benchrun::Median(ms40k));
    benchrun::PrintRatio("wrap time per character, 40000 / 4000 characters without a blank (fresh processes)",
                         benchrun::Ratios(pairs, benchrun::ValueOf("per_char")), "goal <= 2, linear");
    return 0;
}
