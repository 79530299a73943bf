// Float formatting sits on every grid repaint and report line; the settings
// file is read at every start.

#include "bench/BenchRun.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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


// The largest settings file the program takes (another tool's leftovers, or
// a file grown by hand), in two shapes: settings lines, and nothing but
// one-letter section headers, the shape with the most sections a byte.
// Opening it and reading a key, then changing one and writing it back.
String LargestIniFile(bool Headers) {
    static QTemporaryDir dir;
    const String name = dir.filePath(Headers ? QStringLiteral("headers.ini") : QStringLiteral("lines.ini"));
    const qsizetype size = TMemIniFile::MaxFileSize - 1;
    QByteArray text;
    text.reserve(size);
    for (int i = 0; text.size() < size - 40; ++i) {
        if (Headers) text += "[" + QByteArray(1, char('a' + i % 26)) + "]\n";
        else if (i % 100 == 0) text += "[Section" + QByteArray::number(i / 100) + "]\n";
        else text += "Key" + QByteArray::number(i) + "=Значение " + QByteArray::number(i) + "\n";
    }
    text += QByteArray(size - text.size() - 1, ';') + '\n';
    QFile f(name);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return name;
}

// Seconds to open the file, read a key, change one and write it back.
double ReadAndWriteBack(const String& Name) {
    const auto t0 = std::chrono::steady_clock::now();
    {
        TMemIniFile ini(Name);
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Section99"), QStringLiteral("Key9950"), String()));
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("NumMeas"), QStringLiteral("12"));
        ini.UpdateFile();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_IniFileReadAndWriteBack(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const String name = LargestIniFile(state.range(0) != 0);
        state.ResumeTiming();
        ReadAndWriteBack(name);
    }
}
BENCHMARK(BM_IniFileReadAndWriteBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The goal: the largest file taken is read and written back in well
    // under a second (each run on a fresh copy of the file).
    for (const bool headers : {false, true}) {
        std::vector<double> times;
        for (int run = 0; run < benchrun::MinPairs; ++run) times.push_back(ReadAndWriteBack(LargestIniFile(headers)));
        benchrun::PrintRatio(headers ? "largest settings file taken (section headers), read and written back / 1 s"
                                     : "largest settings file taken (settings lines), read and written back / 1 s",
                             times, "goal <= 0.5");
    }
    // A file of 10^6 lines is refused by its size, unread.
    const String huge = QDir(QFileInfo(LargestIniFile(false)).path()).filePath(QStringLiteral("huge.ini"));
    {
        QFile f(huge);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int i = 0; i < 1000000; ++i) f.write("Key=Значение\n");
    }
    std::vector<double> refused;
    for (int run = 0; run < benchrun::MinPairs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        TMemIniFile ini(huge);
        benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Data"), QStringLiteral("NumMeas"), String()));
        refused.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    benchrun::PrintRatio("settings file of 10^6 lines opened (refused by its size) / 1 s", refused, "goal <= 0.5");
    return 0;
}
