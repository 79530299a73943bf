// The program's start and close over the largest settings files it still
// writes back, in the shapes that cost a reader the most (many sections,
// long lines, many short lines, other encodings and line ends), against its
// start and close without a settings file: each run a fresh process of the
// program as linked (start_program), from the moment it was asked for until
// its main window, painted, has been closed as "Выход" closes it, with the
// settings file written back; then the next start and close over the file
// that close wrote (the window's keys now in it). The goal: every shape
// within 0.3 s of the start and close without a file. Also the peak memory
// of each shape's runs above the runs without a file, in times the file's
// size.
//
// BENCH_SETTINGS_RUNS sets the runs of each shape (5); the table gives the
// median of them.

#include "archive/DataBase.h"
#include "bench/BenchRun.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace benchrun;

namespace {

// Room left for what the close adds to the file (every key of the main
// window and the other windows): the file written back stays within the
// largest file taken.
constexpr qsizetype Headroom = 16 * 1024;
constexpr qsizetype Size = TMemIniFile::MaxFileSize - Headroom;

// a, b, ... z, aa, ab...: the shortest names that are all different.
QByteArray Letters(int i) {
    QByteArray n;
    for (++i; i > 0; i = (i - 1) / 26) n.prepend(char('a' + (i - 1) % 26));
    return n;
}

// The head, then line(0), line(1)... as long as they fit, then a comment to the size.
QByteArray Lines(const std::function<QByteArray(int)>& Line, qsizetype To, const QByteArray& Head = "[Data]\nNumMeas=12\n") {
    QByteArray b = Head;
    for (int i = 0;; ++i) {
        const QByteArray l = Line(i);
        if (b.size() + l.size() >= To) break;
        b += l;
    }
    return b + QByteArray(To - b.size() - 1, ';') + '\n';
}

QByteArray Fill(const QByteArray& Line, qsizetype To) {
    return Lines([&](int) { return Line; }, To);
}

QByteArray Utf16(qsizetype To) {
    String t = QStringLiteral("[Data]\r\nNumMeas=12\r\n");
    const String line = QStringLiteral("Rx type=Р331, мера сопротивления\r\n");
    while ((t.size() + line.size()) * 2 + 2 < To) t += line;
    t += String((To - 2) / 2 - t.size() - 1, u';') + u'\n';
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
}

struct TShape {
    const char* Name;
    QByteArray File;  // empty: no settings file
};

std::vector<TShape> Shapes() {
    // Windows-1251 is written back in Windows-1251, a byte a Russian
    // letter: the largest size of the other shapes.
    const QByteArray cp1251 =
        Fill("; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xF0\xE0\xE1\xEE\xF7\xE5\xE3\xEE \xEC\xE5\xF1\xF2\xE0\n", Size);
    return {
        {"no settings file", QByteArray()},
        {"settings lines", Lines(
                               [](int i) {
                                   return i % 100 == 0 ? "[Section" + QByteArray::number(i / 100) + "]\n"
                                                       : "Key" + QByteArray::number(i) + "=Значение " +
                                                             QByteArray::number(i) + "\n";
                               },
                               Size)},
        {"settings lines, CR LF", Fill("Rx number=№ 0042, мера сопротивления\r\n", Size)},
        {"Russian comments", Fill("; Настройки рабочего места поверителя\n", Size)},
        {"short keys", Fill("k=v\n", Size)},
        {"blank lines", Fill("\n", Size)},
        {"one long line", "[Data]\nNumMeas=12\n;" + QByteArray(Size - 21, 'x') + '\n'},
        {"section headers [a]..[z]", Lines([](int i) { return "[" + QByteArray(1, char('a' + i % 26)) + "]\n"; }, Size)},
        {"section headers [abcd]", Fill("[abcd]\n", Size)},
        {"section headers, all different", Lines([](int i) { return '[' + Letters(i) + "]\n"; }, Size)},
        {"section headers [s0], [s1], ...", Lines([](int i) { return "[s" + QByteArray::number(i) + "]\n"; }, Size)},
        {"one line x[[[[... after [Data]", "[Data]\nx" + QByteArray(Size - 9, '[') + '\n'},
        {"lines of a stray byte, UTF-8 mark", "\xEF\xBB\xBF" + Fill("\xFF\n", Size - 3)},
        {"UTF-16", Utf16(Size)},
        {"Windows-1251", cp1251},
    };
}

bool Put(const QString& File, const QByteArray& Bytes) {
    QFile::remove(File);
    if (Bytes.isEmpty()) return true;
    QFile f(File);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* runsText = std::getenv("BENCH_SETTINGS_RUNS");
    const int runs = runsText && *runsText ? std::max(1, std::atoi(runsText)) : 5;
    QTemporaryDir home;
    const QString ini = home.filePath(QStringLiteral("Comparison.ini"));
    {
        // The program's own database, as its first start makes it.
        QCoreApplication app(argc, argv);
        SetFormatSettings(TFormatSettings::Russian());
        TDataBase db(home.filePath(QStringLiteral("db.sqlite")));
        db.Open();
        db.Close();
    }
    std::printf("machine load (1 min) at the start: %.1f on %ld processors\n", LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    const std::string program = Sibling("start_program");
    auto asked = [] {
        char at[64];
        std::snprintf(at, sizeof at, "%.9f", WallSeconds());
        return std::string(at);
    };
    const std::vector<TShape> shapes = Shapes();
    // Each shape as put there (its first start and close) and then as that
    // close left it (the next start and close, with the window's keys in
    // the file): the shapes in turn, round after round, so that a busy
    // moment of the machine falls on all of them alike.
    struct TRuns {
        std::vector<double> Times[2], Peaks[2];
        int Boxes = 0, Written = 0;
    };
    std::vector<TRuns> results(shapes.size());
    for (int r = 0; r < runs; ++r) {
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            if (!Put(ini, shapes[s].File)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(ini));
                return 1;
            }
            for (int again = 0; again < 2; ++again) {
                const TChild c = RunChild({home.path().toStdString(), asked(), "--close"}, program);
                if (!c.Ok) continue;
                results[s].Times[again].push_back(c.Value("closed_wall"));
                results[s].Peaks[again].push_back(c.PeakKiB);
                results[s].Boxes = std::max(results[s].Boxes, int(c.Value("boxes")));
                // The close wrote the file: it holds the window's keys now.
                TMemIniFile back(ini);
                if (again == 0 && back.ValueExists(QStringLiteral("Data"), QStringLiteral("RecNoArchive")))
                    ++results[s].Written;
            }
        }
    }
    std::printf("\nstart and close of the program, per shape, median of %d runs, in seconds (settings files of %lld "
                "bytes, %lld below the largest taken); then the next start and close over the file that close wrote; "
                "peak memory above the runs without a file:\n",
                runs, static_cast<long long>(Size), static_cast<long long>(Headroom));
    std::printf("%-36s %9s %8s %8s %8s %8s %11s %7s %8s\n", "shape", "bytes", "first", "+s", "next", "+s", "peak +MiB",
                "x file", "written");
    const double base[2] = {Median(results[0].Times[0]), Median(results[0].Times[1])};
    const double basePeak = std::min(Median(results[0].Peaks[0]), Median(results[0].Peaks[1]));
    bool met = true;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const TRuns& r = results[s];
        const double first = Median(r.Times[0]), next = Median(r.Times[1]);
        const double mem = (std::max(Median(r.Peaks[0]), Median(r.Peaks[1])) - basePeak) / 1024;
        const double size = double(shapes[s].File.size());
        std::printf("%-36s %9lld %8.3f %+8.3f %8.3f %+8.3f %11.1f %7.1f %5d/%d%s\n", shapes[s].Name,
                    static_cast<long long>(shapes[s].File.size()), first, first - base[0], next, next - base[1], mem,
                    size > 0 ? mem * 1024 * 1024 / size : 0.0, r.Written, int(r.Times[0].size()),
                    r.Boxes ? "  (a message box)" : "");
        if (s > 0 && (first - base[0] > 0.3 || next - base[1] > 0.3)) met = false;
    }
    std::printf("goal: every shape's start and close within 0.3 s of the start and close without a file: %s\n",
                met ? "met" : "NOT MET");
    return 0;
}
