// The operator waits for these: the extended protocol of a comparison with
// 1000 readings laid out and written as PDF, and as XLSX; and a long text
// without a blank (a memo of the header pasted whole) broken into lines.
#include "archive/Reports.h"
#include "platform/core/SysUtils.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportText.h"
#include "tests/protocols/ProtocolSamples.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

std::vector<TProtocolReading> Readings() {
    std::vector<TProtocolReading> rows;
    for (int i = 1; i <= 1000; ++i) rows.push_back({i, 0.0123 + (i % 7 - 3) * 1e-5, (i % 7 - 3) * 1e-5});
    return rows;
}

void Run(benchmark::State& state, void (*write)(const report::TPreparedReport&, const String&), const char* ext) {
    QTemporaryDir dir;
    const auto data = ReadingsDataSet(Readings());
    const String file = dir.filePath(QStringLiteral("Протокол.") + QString::fromLatin1(ext));
    for (auto _ : state) {
        const auto r = ExtendedProtocol(Measures(true), Header(), *data);
        write(r->Prepare(), file);
    }
}

void BM_ExtendedProtocol1000ToPdf(benchmark::State& state) { Run(state, report::ExportPdf, "pdf"); }
void BM_ExtendedProtocol1000ToXlsx(benchmark::State& state) { Run(state, report::ExportXlsx, "xlsx"); }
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

// Seconds per character of the best of a few runs.
double WrapSecondsPerChar(int Length) {
    const report::TTextMeasure m(QStringLiteral("Arial"), 10, false, false);
    const String text = Unbroken(Length);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(m.Wrap(text, 170).size());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Breaking grows linearly with the length: the time per character of a
    // ten times longer text stays about the same.
    const double perChar4k = WrapSecondsPerChar(4000), perChar40k = WrapSecondsPerChar(40000);
    std::printf("ratio wrap time per character, 40000 / 4000 characters without a blank: %.2f "
                "(%.1f ms and %.1f ms in all; goal <= 2, linear)\n",
                perChar40k / perChar4k, perChar4k * 4000 * 1e3, perChar40k * 40000 * 1e3);
    return 0;
}
