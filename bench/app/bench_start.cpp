// The program's start with 10^4 stored protocols against a plain Qt main
// window (a menu, a tool bar of 16 buttons, a QTableView and a status bar)
// in a program linked with Qt Widgets alone, each run a fresh process in
// turn: the time from the moment the process was asked for until its main
// window is painted (the dynamic loader's work included) and the memory
// once idle. Then the program's start with a large archive against its
// start with an empty one, each run a fresh process: the time until the main window is painted
// (from the moment the process was asked for) and the memory once it is
// idle, with 10^4 stored protocols (10^5 readings) against none. Both
// folders hold the program's file as its first start makes it, so that the
// empty side does not pay for making the file and its tables. Then,
// over the large archive, the time from a click on the main window's
// archive button to the archive window's first paint; and, as its peer in
// a process started the same way, a plain Qt window of the same size
// (a tool bar and a QTableView over a lazy QSqlQueryModel of the same
// list) from its show to its first paint, and an empty Qt window of the
// same size: what any Qt window pays to appear beside a painted main
// window (on an X server, a new top-level window is mapped and exposed by
// the server before it can paint).
//
// "Painted" is the paint the screen gets, driven by the event loop: the
// loop runs until the window's paint has been delivered, as a person waits
// for it; nothing is painted a second time to measure it.
//
// BENCH_START_ROUNDS sets the pairs of the program against the plain
// window and of the windows' first paints (15); the program with a large
// archive against itself with an empty one has three times as many.

#include "app/ProgramWindows.h"
#include "app/UnitMain.h"
#include "archive/DataBase.h"
#include "archive/UnitArchive.h"
#include "bench/BenchRun.h"
#include "bench/app/StartWatch.h"
#include "grid/DBGridLx.h"
#include "platform/core/Heap.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace benchrun;

namespace {

constexpr int Protocols = 10000;
constexpr int ReadingsEach = 10;

// The program's own file, as its first start makes it, with the protocols.
void CreateArchive(const QString& Home, int Count) {
    TDataBase db(Home + QStringLiteral("/db.sqlite"));
    db.Open();
    if (Count == 0) {
        db.Close();
        return;
    }
    db.ExecSQL(QStringLiteral("BEGIN"));
    db.ExecSQL(QStringLiteral(
                   "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                   "INSERT INTO archive (date1, numb, description, name, Rref_type, Rref_num, Rref, Rref_temp, "
                   "Rref_alpha, Rref_beta, num_meas, interval, without_term, single_zero, sigma, Rx_type, Rx_num, Rx, "
                   "Rx_power, Rx_temp, Rx_alpha, Rx_beta, Combo_Res, Combo_Current, sigmacompare, decade, stage, "
                   "error, correction, Rnominal) "
                   "SELECT date('2015-01-01', '+' || (i / 5) || ' days'), i % 1000, 'ООО Ромашка, лаборатория ' || (i % 37), "
                   "'Петров', 'Р331', '00' || (i % 97), 10.0002, 20 + (i % 5) * 0.1, 0.001, 0.0002, 8, 10, i % 2, 1, "
                   "'0,00' || (i % 9) || '%', 'МС3006', '1' || i, 10000.123 + i * 0.001, '100мВт', 22.5, 0.003, "
                   "0.0004, i % 11, i % 3, '0,0005%', '', 0, 0, 0, 0 FROM c"),
               {Variant(Count)});
    db.ExecSQL(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                              "INSERT INTO data_archive (id_archive, U20, Uizm, miss, num) "
                              "SELECT i / ? + 1, 0.001 * (i % 7), 0.0001 * (i % 5), i % 10 = 0, i % ? + 1 FROM c"),
               {Variant(Count * ReadingsEach - 1), Variant(ReadingsEach), Variant(ReadingsEach)});
    db.ExecSQL(QStringLiteral("COMMIT"));
    db.Close();
}

using startwatch::RunUntilPainted;
using startwatch::TPaintWatch;

// The plain Qt peer of the archive window: built before the click, as the
// program builds its window at the start; its list is read when it shows.
struct TPeerWindow {
    QWidget Window;
    QToolBar* Bar = nullptr;
    QTableView* View = nullptr;
    QSqlQueryModel Model;
    QSqlDatabase Db;

    explicit TPeerWindow(const QString& Home) {
        Window.setWindowTitle(QStringLiteral("Архив"));
        Window.setFont(QFont(QStringLiteral("Tahoma"), 8));
        Window.setGeometry(0, 0, 970, 300);
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        Bar = new QToolBar(&Window);
        for (const char16_t* t : {u"Закрыть", u"Извлечь из архива", u"Удалить протокол"})
            Bar->addAction(QString::fromUtf16(t));
        layout->addWidget(Bar);
        View = new QTableView(&Window);
        QFont bold = View->horizontalHeader()->font();
        bold.setBold(true);
        View->horizontalHeader()->setFont(bold);
        layout->addWidget(View);
        Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        Db.setDatabaseName(Home + QStringLiteral("/db.sqlite"));
        Db.open();
    }
    void Show() {
        Model.setQuery(QStringLiteral("select * from archive"), Db);
        View->setModel(&Model);
        Window.show();
    }
};

// The program's start as its entry point makes it, in this process: how
// long until its main window is painted, and its memory when idle; then,
// with Then "click", the archive window shown by its button, with "peer",
// the plain Qt window shown, with "bare", an empty one.
int ChildStart(const QString& Home, double AskedAt, const std::string& Then, int argc, char** argv) {
    qputenv("COMPARISON_HOME", Home.toUtf8());
    QApplication app(argc, argv);
    SetUpProgramHeap();
    TPaintWatch watch;
    CreateProgramWindows();
    FormMain->Show();
    RunUntilPainted(watch, [] { return FormMain->Handle(); });
    Emit("shown_wall", WallSeconds() - AskedAt);
    Emit("shown_cpu", CpuSeconds());
    startwatch::Settle();
    Emit("idle_rss", ResidentKiB());
    if (Then == "click") {
        const double w0 = WallSeconds(), c0 = CpuSeconds();
        TestHooks::Click(FormMain->TB_Archive);
        RunUntilPainted(watch, [] {
            TWinControl* grid = FormArchive->DBGridLx;
            return grid->HandleAllocated() ? grid->Handle() : nullptr;
        });
        Emit("archive_wall", WallSeconds() - w0);
        Emit("archive_cpu", CpuSeconds() - c0);
        Emit("archive_rows", FormArchive->DataSet_Archive()->FetchedRecordCount());
    } else if (Then == "bare") {
        QWidget bare;
        bare.setGeometry(0, 0, 970, 300);
        for (int i = 0; i < 20; ++i) TestHooks::ProcessEvents();
        const double w0 = WallSeconds(), c0 = CpuSeconds();
        bare.show();
        RunUntilPainted(watch, [&] { return &bare; });
        Emit("bare_wall", WallSeconds() - w0);
        Emit("bare_cpu", CpuSeconds() - c0);
    } else if (Then == "peer") {
        TPeerWindow peer(Home);
        for (int i = 0; i < 20; ++i) TestHooks::ProcessEvents();
        const double w0 = WallSeconds(), c0 = CpuSeconds();
        peer.Show();
        RunUntilPainted(watch, [&] { return peer.View->viewport(); });
        Emit("peer_wall", WallSeconds() - w0);
        Emit("peer_cpu", CpuSeconds() - c0);
        Emit("peer_rows", peer.Model.rowCount());
    }
    std::fflush(stdout);
    std::_Exit(0);  // the measurement is done; the program's end is not measured
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 5 && std::string(argv[1]) == "--child")
        return ChildStart(QString::fromUtf8(argv[3]), std::atof(argv[4]), argv[5], argc, argv);

    const int rounds = PairCount("BENCH_START_ROUNDS");
    QTemporaryDir large, empty;
    {
        QCoreApplication app(argc, argv);
        SetFormatSettings(TFormatSettings::Russian());
        CreateArchive(large.path(), Protocols);
        CreateArchive(empty.path(), 0);
    }
    std::printf("machine load (1 min) at the start: %.1f on %ld processors\n", LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN));
    {
        // The program against the plain Qt main window, each started anew.
        const std::string program = Sibling("start_program"), peer = Sibling("start_peer");
        auto asked = [] {
            char at[64];
            std::snprintf(at, sizeof at, "%.9f", WallSeconds());
            return std::string(at);
        };
        const TChild probe = RunChild({large.path().toStdString(), asked()}, program);
        const std::string w = std::to_string(int(probe.Value("width"))), h = std::to_string(int(probe.Value("height")));
        std::vector<double> cpuR, wallR, memR, progMs, peerMs, progKiB, peerKiB;
        for (int k = 0; k < rounds; ++k) {
            TChild a, b;
            auto runA = [&] { a = RunChild({large.path().toStdString(), asked()}, program); };
            auto runB = [&] { b = RunChild({asked(), w, h}, peer); };
            if (k % 2 == 0) {
                runA();
                runB();
            } else {
                runB();
                runA();
            }
            if (!a.Ok || !b.Ok) continue;
            cpuR.push_back(a.Value("shown_cpu") / b.Value("shown_cpu"));
            wallR.push_back(a.Value("shown_wall") / b.Value("shown_wall"));
            memR.push_back(a.Value("idle_rss") / b.Value("idle_rss"));
            progMs.push_back(a.Value("shown_cpu") * 1000);
            peerMs.push_back(b.Value("shown_cpu") * 1000);
            progKiB.push_back(a.Value("idle_rss"));
            peerKiB.push_back(b.Value("idle_rss"));
        }
        std::printf("start with %d protocols to the painted main window: %.1f ms of processor time, %.0f KiB when idle; "
                    "plain Qt main window of %sx%s: %.1f ms, %.0f KiB (medians)\n",
                    Protocols, Median(progMs), Median(progKiB), w.c_str(), h.c_str(), Median(peerMs), Median(peerKiB));
        PrintRatio("start to the painted main window, processor time: program with 10^4 protocols / plain Qt main window",
                   cpuR, "goal <= 1.05");
        PrintRatio("start to the painted main window, wall time: program with 10^4 protocols / plain Qt main window", wallR,
                   "information");
        PrintRatio("resident memory when idle after the start: program with 10^4 protocols / plain Qt main window", memR,
                   "goal <= 1.1");
    }
    std::vector<double> time, cpu, memory, archiveMs, archiveCpuMs, peerMs, peerCpuMs, peerRatio, bareMs, bareCpuMs;
    // The program against itself differs by little next to what a busy
    // machine adds to a start's wall time: three times as many pairs, the
    // windows' first paints in the first rounds only.
    const int selfRounds = 3 * rounds;
    for (int k = 0; k < selfRounds; ++k) {
        auto run = [&](const QString& Home, const char* Then) {
            char at[64];
            std::snprintf(at, sizeof at, "%.9f", WallSeconds());
            return RunChild({"start", Home.toStdString(), at, Then});
        };
        TChild a, b, peer, bare;
        const bool windows = k < rounds;
        if (k % 2 == 0) {
            a = run(large.path(), windows ? "click" : "no");
            b = run(empty.path(), "no");
            if (windows) {
                peer = run(large.path(), "peer");
                bare = run(large.path(), "bare");
            }
        } else {
            if (windows) {
                bare = run(large.path(), "bare");
                peer = run(large.path(), "peer");
            }
            b = run(empty.path(), "no");
            a = run(large.path(), windows ? "click" : "no");
        }
        if (bare.Ok) {
            bareMs.push_back(bare.Value("bare_wall") * 1000);
            bareCpuMs.push_back(bare.Value("bare_cpu") * 1000);
        }
        if (peer.Ok && a.Ok && peer.Value("peer_wall") > 0) {
            peerMs.push_back(peer.Value("peer_wall") * 1000);
            peerCpuMs.push_back(peer.Value("peer_cpu") * 1000);
            peerRatio.push_back(a.Value("archive_wall") / peer.Value("peer_wall"));
        }
        if (!a.Ok || !b.Ok) continue;
        time.push_back(a.Value("shown_wall") / b.Value("shown_wall"));
        cpu.push_back(a.Value("shown_cpu") / b.Value("shown_cpu"));
        memory.push_back(a.Value("idle_rss") / b.Value("idle_rss"));
        if (windows) {
            archiveMs.push_back(a.Value("archive_wall") * 1000);
            archiveCpuMs.push_back(a.Value("archive_cpu") * 1000);
        }
        if (k == 0)
            std::printf("start with %d protocols: main window painted after %.0f ms (%.0f ms of processor time), %.0f KiB "
                        "resident when idle; with an empty archive %.0f ms (%.0f ms), %.0f KiB; the archive window showed "
                        "%.0f rows, the plain Qt window %.0f\n",
                        Protocols, a.Value("shown_wall") * 1000, a.Value("shown_cpu") * 1000, a.Value("idle_rss"),
                        b.Value("shown_wall") * 1000, b.Value("shown_cpu") * 1000, b.Value("idle_rss"),
                        a.Value("archive_rows"), peer.Value("peer_rows"));
    }
    PrintRatio("start to the painted main window, wall time: 10^4 protocols / empty archive", time, "goal <= 1.1");
    PrintRatio("start to the painted main window, processor time: 10^4 protocols / empty archive", cpu, "goal <= 1.1");
    PrintRatio("resident memory when idle after the start: 10^4 protocols / empty archive", memory, "goal <= 1.1");
    // A time held to a bound: its median and interquartile range.
    auto spread = [](const std::vector<double>& v) {
        const TSpread s = Spread(v);
        char text[96];
        std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", s.Median, s.Low, s.High);
        return std::string(text);
    };
    std::printf("goal archive window's first paint after the click, 10^4 protocols: %s ms wall, %s ms of processor "
                "time, median (IQR) of %zu runs (goal <= 50 ms)\n",
                spread(archiveMs).c_str(), spread(archiveCpuMs).c_str(), archiveMs.size());
    std::printf("goal plain Qt window (tool bar, QTableView over a lazy QSqlQueryModel of the same list), first paint "
                "after its show, same start: %s ms wall, %s ms of processor time, median (IQR) of %zu runs (the same "
                "goal <= 50 ms: what any window pays)\n",
                spread(peerMs).c_str(), spread(peerCpuMs).c_str(), peerMs.size());
    std::printf("goal empty Qt window of the same size, first paint after its show, same start: %s ms wall, %s ms "
                "of processor time, median (IQR) of %zu runs (the same goal <= 50 ms: the platform's own part, a new "
                "top-level window mapped and exposed)\n",
                spread(bareMs).c_str(), spread(bareCpuMs).c_str(), bareMs.size());
    PrintRatio("archive window's first paint after the click / plain Qt window's, wall time", peerRatio,
               "goal: both <= 50 ms");
    std::printf("machine load (1 min) at the end: %.1f\n", LoadAverage());
    return 0;
}
