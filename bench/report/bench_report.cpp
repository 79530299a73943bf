// The operator waits for these: the extended protocol of a comparison with
// 1000 readings laid out and written as PDF, and as XLSX.
#include "archive/Reports.h"
#include "platform/core/SysUtils.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

TProtocolMeasures Measures() {
    TProtocolMeasures m;
    m.RrefType = QStringLiteral("Р331");
    m.RrefNumber = QStringLiteral("1234");
    m.RxType = QStringLiteral("МСР-60");
    m.RxNumber = QStringLiteral("77");
    m.PowerRx = QStringLiteral("0,1 Вт");
    m.Current = QStringLiteral("1 мА");
    m.R20 = QStringLiteral("10,0002");
    m.R20Unit = QStringLiteral("кОм");
    m.Error = QStringLiteral("0,0005%");
    m.ErrorN = QStringLiteral("0,000016%");
    m.NumMeas = QStringLiteral("1000");
    m.TempRref = m.TempRx = QStringLiteral("20");
    m.AlphaRref = m.AlphaRx = QStringLiteral("1,5");
    m.BetaRref = m.BetaRx = QStringLiteral("-0,5");
    m.SigmaX = QStringLiteral("0,0123%");
    m.SigmaCompare = QStringLiteral("0,000016%");
    m.Rx = QStringLiteral("10,00143 кОм");
    m.Thermal = true;
    return m;
}

TProtocolHeader Header() {
    TProtocolHeader h;
    h.NameCSM = QStringLiteral("ФБУ «Ростест-Москва»");
    h.dep = QStringLiteral("Отдел электрических измерений");
    h.numb = QStringLiteral("12");
    h.data_protocol = Variant::FromDate(EncodeDate(2023, 5, 12));
    h.means = QStringLiteral("компаратор-вольтметр TZ651К №20240017, калибратор TZ651С №20240042");
    h.temp = Variant(21.5);
    h.humidity = Variant(55.0);
    h.pressure = Variant(101.3);
    h.Uac = Variant(220.0);
    h.metodika = QStringLiteral("МИ 1695-87");
    h.qualification = QStringLiteral("инженер");
    h.name = QStringLiteral("Иванов И.И.");
    return h;
}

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
        const auto r = ExtendedProtocol(Measures(), Header(), *data);
        write(r->Prepare(), file);
    }
}

void BM_ExtendedProtocol1000ToPdf(benchmark::State& state) { Run(state, report::ExportPdf, "pdf"); }
void BM_ExtendedProtocol1000ToXlsx(benchmark::State& state) { Run(state, report::ExportXlsx, "xlsx"); }
void BM_ExtendedProtocol1000Layout(benchmark::State& state) {
    const auto data = ReadingsDataSet(Readings());
    for (auto _ : state) {
        const auto r = ExtendedProtocol(Measures(), Header(), *data);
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
