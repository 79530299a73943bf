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


// The largest settings file the program takes and writes back with its keys
// (another tool's leftovers, or a file grown by hand; 16 KB are left for
// the keys), in the shapes that cost a reader the most: settings
// lines; one-letter section headers, the shape with the most sections a
// byte; four-letter headers, all alike; numbered headers, all different;
// one line of brackets after [Data]; blank lines; a line of a stray byte
// each in a file marked UTF-8; Russian comments in Windows-1251, written
// back in it.
enum TIniShape {
    isLines,
    isHeaders,
    isFourLetterHeaders,
    isNumberedHeaders,
    isBrackets,
    isBlankLines,
    isStrayBytes,
    isWindows1251
};
const char* const IniShapeNames[] = {"settings lines",    "section headers [a]..[z]", "section headers [abcd]",
                                     "section headers [s0], [s1], ...", "one line x[[[[... after [Data]",
                                     "blank lines",       "lines of a stray byte, UTF-8 mark", "Windows-1251"};

String LargestIniFile(TIniShape Shape) {
    static QTemporaryDir dir;
    const String name = dir.filePath(QStringLiteral("shape%1.ini").arg(int(Shape)));
    const qsizetype size = TMemIniFile::MaxFileSize - 16 * 1024;
    QByteArray text;
    text.reserve(size);
    if (Shape == isStrayBytes) text += "\xEF\xBB\xBF";
    if (Shape != isLines && Shape != isHeaders) text += "[Data]\nNumMeas=12\n";
    if (Shape == isBrackets) text += 'x' + QByteArray(size - text.size() - 42, '[') + '\n';
    for (int i = 0; text.size() < size - 40; ++i) {
        switch (Shape) {
        case isLines:
            if (i % 100 == 0) text += "[Section" + QByteArray::number(i / 100) + "]\n";
            else text += "Key" + QByteArray::number(i) + "=Значение " + QByteArray::number(i) + "\n";
            break;
        case isHeaders: text += "[" + QByteArray(1, char('a' + i % 26)) + "]\n"; break;
        case isFourLetterHeaders: text += "[abcd]\n"; break;
        case isNumberedHeaders: text += "[s" + QByteArray::number(i) + "]\n"; break;
        case isBlankLines: text += "\n"; break;
        case isStrayBytes: text += "\xFF\n"; break;
        case isWindows1251:
            // "; Настройки рабочего места"
            text += "; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xF0\xE0\xE1\xEE\xF7\xE5\xE3\xEE \xEC\xE5\xF1\xF2\xE0\n";
            break;
        case isBrackets: break;
        }
    }
    text += QByteArray(size - text.size() - 1, ';') + '\n';
    QFile f(name);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return name;
}

// The keys the program looks for at its start and writes at its close,
// section by section: about a hundred lookups each time.
const struct {
    const char* Section;
    int Keys;
} ProgramKeys[] = {{"Data", 30}, {"Form", 5}, {"FormI", 3}, {"Rref", 5}, {"Rx", 5}, {"Rnom", 11},
                   {"TableDigits", 11}, {"FormArchive", 4}, {"FormPutInArchiveMagazine", 3}, {"FormListRref", 2},
                   {"Ohmmeter", 4}, {"ArchiveParams", 27}};

// Seconds to open the file and read the program's keys, as its start does,
// then to open it again, write them all and write the file back, as its
// close does.
double ReadAndWriteBack(const String& Name) {
    const auto t0 = std::chrono::steady_clock::now();
    {
        TMemIniFile ini(Name);
        for (const auto& s : ProgramKeys)
            for (int k = 0; k < s.Keys; ++k)
                benchmark::DoNotOptimize(
                    ini.ReadString(QString::fromLatin1(s.Section), QStringLiteral("Key%1").arg(k), String()));
    }
    {
        TMemIniFile ini(Name);
        for (const auto& s : ProgramKeys)
            for (int k = 0; k < s.Keys; ++k)
                ini.WriteString(QString::fromLatin1(s.Section), QStringLiteral("Key%1").arg(k), QStringLiteral("12"));
        ini.UpdateFile();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_IniFileReadAndWriteBack(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const String name = LargestIniFile(TIniShape(state.range(0)));
        state.ResumeTiming();
        ReadAndWriteBack(name);
    }
}
BENCHMARK(BM_IniFileReadAndWriteBack)->DenseRange(isLines, isWindows1251)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The goal: the largest file taken, in every shape, has the program's
    // keys read and is written back with them in a tenth of a second (each
    // run on a fresh copy of the file).
    for (int shape = isLines; shape <= isWindows1251; ++shape) {
        std::vector<double> times;
        for (int run = 0; run < benchrun::MinPairs; ++run)
            times.push_back(ReadAndWriteBack(LargestIniFile(TIniShape(shape))));
        benchrun::PrintRatio(std::string("largest settings file written back (") + IniShapeNames[shape] +
                                 "), the program's keys read, written and written back / 1 s",
                             times, "goal <= 0.1");
    }
    // A file of 10^6 lines is refused by its size, unread.
    const String huge = QDir(QFileInfo(LargestIniFile(isLines)).path()).filePath(QStringLiteral("huge.ini"));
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
