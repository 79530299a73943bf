// Float formatting sits on every grid repaint and report line; the settings
// file is read at every start.

#include "bench/BenchRun.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

#include <QFile>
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


// Settings files: one of the size of the largest the program reads
// (TMemIniFile::MaxFileSize, some thirty thousand lines grown by hand or
// left by another tool), and one of a million lines, which is no settings
// file and is refused by its size, unread. Lines of 0 ask for the largest.
String BigIniFile(int Lines) {
    static QTemporaryDir dir;
    const String name = dir.filePath(QStringLiteral("big%1.ini").arg(Lines));
    if (QFile::exists(name)) return name;
    QByteArray text;
    text.reserve(Lines > 0 ? Lines * 34 : TMemIniFile::MaxFileSize);
    for (int i = 0; Lines <= 0 || i < Lines; ++i) {
        QByteArray line;
        if (i % 100 == 0) line = "[Section" + QByteArray::number(i / 100) + "]\n";
        else line = "Key" + QByteArray::number(i) + "=Значение " + QByteArray::number(i) + "\n";
        if (Lines <= 0 && text.size() + line.size() > TMemIniFile::MaxFileSize) break;
        text += line;
    }
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return name;
}

// Opens the file and reads the key of its last section but one.
void OpenAndRead(const String& Name) {
    TIniFile ini(Name);
    benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("Section299"), QStringLiteral("Key29950"), String()));
}

void BM_IniFileOpenAndRead(benchmark::State& state) {
    const String name = BigIniFile(static_cast<int>(state.range(0)));
    for (auto _ : state) OpenAndRead(name);
    state.SetBytesProcessed(state.iterations() * QFile(name).size());
}
BENCHMARK(BM_IniFileOpenAndRead)->Arg(10000)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The goal: any settings file opens in well under a second, the largest
    // the program reads as much as one it refuses.
    auto ratios = [](const String& Name) {
        std::vector<double> r;
        for (int run = 0; run < benchrun::MinPairs; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            OpenAndRead(Name);
            r.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return r;
    };
    const String largest = BigIniFile(0), huge = BigIniFile(1000000);
    std::printf("settings files: the largest read %lld bytes, the refused one of 10^6 lines %lld bytes\n",
                static_cast<long long>(QFile(largest).size()), static_cast<long long>(QFile(huge).size()));
    benchrun::PrintRatio("settings file of the largest size read (1 MB) opened and a key read / 1 s", ratios(largest),
                         "goal <= 0.5");
    benchrun::PrintRatio("settings file of 10^6 lines opened (refused by its size) / 1 s", ratios(huge), "goal <= 0.5");
    return 0;
}
