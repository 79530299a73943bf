// Float formatting sits on every grid repaint and report line; the settings
// file is read at every start.

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

const double kValues[] = {0, 1.5, -1234.5678, 0.09 * 10, 123456789.125, 1e-7, 2.0 / 3, 1e20};

void BM_FloatToStrGeneral(benchmark::State& state) {
    const TFormatSettings fs = TFormatSettings::Russian();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStrF(kValues[i++ % std::size(kValues)], ffGeneral, 15, 0, fs));
    }
}
BENCHMARK(BM_FloatToStrGeneral);

void BM_FloatToStrFNumber(benchmark::State& state) {
    const TFormatSettings fs = TFormatSettings::Russian();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStrF(kValues[i++ % std::size(kValues)], ffNumber, 15, 2, fs));
    }
}
BENCHMARK(BM_FloatToStrFNumber);

void BM_FormatFloat(benchmark::State& state) {
    const TFormatSettings fs = TFormatSettings::Russian();
    const String formats[] = {QStringLiteral("#,##0.00"), QStringLiteral("0.000E+00"),
                              QStringLiteral("0.00;(0.00);\"ноль\"")};
    const String& format = formats[state.range(0)];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(format, kValues[i++ % std::size(kValues)], fs));
    }
}
BENCHMARK(BM_FormatFloat)->Arg(0)->Arg(1)->Arg(2);


// A settings file of a million lines (another tool's leftovers, or a file
// grown by hand): opening it and reading a key.
String BigIniFile(int Lines) {
    static QTemporaryDir dir;
    const String name = dir.filePath(QStringLiteral("big%1.ini").arg(Lines));
    if (QFile::exists(name)) return name;
    QByteArray text;
    text.reserve(Lines * 24);
    for (int i = 0; i < Lines; ++i) {
        if (i % 100 == 0) text += "[Section" + QByteArray::number(i / 100) + "]\n";
        else text += "Key" + QByteArray::number(i) + "=Значение " + QByteArray::number(i) + "\n";
    }
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return name;
}

void BM_IniFileOpenAndRead(benchmark::State& state) {
    const String name = BigIniFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TIniFile ini(name);
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Section9999"), QStringLiteral("Key999950"), String()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IniFileOpenAndRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The goal: a file of a million lines opens in well under a second.
    const String name = BigIniFile(1000000);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        TIniFile ini(name);
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Section9999"), QStringLiteral("Key999950"), String()));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("ratio settings file of 10^6 lines opened and read / 1 s: %.2f (%.0f ms; goal <= 0.5)\n", best, best * 1e3);
    return 0;
}
