// The program's start as its entry point makes it, in a program linked as
// the program is: run by bench_start as "--child HOME ASKED_AT", it
// reports the time from the moment it was asked for until its main window
// is painted, its processor time then, its memory once idle, and the main
// window's size (for the peer). Run by bench_settings_start as "--child HOME
// ASKED_AT --close", it closes its main window as soon as it is painted, as
// "Выход" does (the settings file written back), and reports the time from
// the moment it was asked for until the close is done, and how many message
// boxes it showed on the way (each answered at once).

#include "app/Program.h"
#include "app/ProgramWindows.h"
#include "app/UnitMain.h"
#include "bench/BenchRun.h"
#include "bench/app/StartWatch.h"
#include "platform/core/Heap.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace benchrun;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 4 || std::string(argv[1]) != "--child") return 2;
    qputenv("COMPARISON_HOME", argv[2]);
    const double askedAt = std::atof(argv[3]);
    QApplication app(argc, argv);
    SetUpProgramHeap();
    startwatch::TPaintWatch watch;
    // A box of the start (a settings file refused, say) would wait for a
    // person; the close's run answers each at once and counts them.
    const bool close = argc > 4 && std::string(argv[4]) == "--close";
    std::unique_ptr<TestHooks::TMessageBoxRecorder> boxes;
    if (close) boxes = std::make_unique<TestHooks::TMessageBoxRecorder>();
    InstallTranslations();
    CreateProgramWindows();
    FormMain->Show();
    startwatch::RunUntilPainted(watch, [] { return FormMain->Handle(); });
    Emit("shown_wall", WallSeconds() - askedAt);
    Emit("shown_cpu", CpuSeconds());
    if (close) {
        FormMain->Close();
        Emit("closed_wall", WallSeconds() - askedAt);
        Emit("closed_cpu", CpuSeconds());
        Emit("boxes", boxes->Count());
        std::fflush(stdout);
        std::_Exit(0);  // the program's end after its close is not measured
    }
    // Idle in the program's own message loop, as its entry point runs it,
    // for as long as the peer's loop runs (see startwatch::Settle).
    QTimer::singleShot(startwatch::IdleMs, [] {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        Emit("idle_rss", ResidentKiB());
        Emit("width", FormMain->Handle()->width());
        Emit("height", FormMain->Handle()->height());
        std::fflush(stdout);
        std::_Exit(0);  // the measurement is done; the program's end is not measured
    });
    Application->Run();
    return 1;
}
