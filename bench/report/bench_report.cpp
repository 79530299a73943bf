// The operator waits for these: the extended protocol of a comparison with
// 1000 readings laid out and written as PDF, and as XLSX.
#include "archive/Reports.h"
#include "platform/core/SysUtils.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "tests/protocols/ProtocolSamples.h"

#include <QApplication>
#include <QTemporaryDir>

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
    return 0;
}
