// The program block: the application, every window once in its order, the
// title, and the message loop. There are no command-line options.

#include "app/Program.h"
#include "app/ProgramWindows.h"
#include "app/UnitMain.h"
#include "platform/core/Clock.h"
#include "platform/core/Heap.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <QApplication>

#include <memory>

namespace {

// For the end-to-end test: with COMPARISON_CLOSE_WHEN_LINKED set, the main
// window closes itself (as the operator's "Выход" does) once both
// instruments are linked, the meter has said who it is and no exchange runs.
// After the number of milliseconds the variable gives, it closes anyway and
// the program ends with ExitNotLinked.
constexpr int ExitNotLinked = 3;
int ExitCode = 0;

void CloseWhenLinked(TFormMain* main, int limitMs) {
    auto* poll = new TTimer(main);
    poll->SetInterval(50);
    auto started = std::make_shared<Int64>(static_cast<Int64>(GetTickCount64()));
    poll->OnTimer = [main, poll, started, limitMs](TObject*) {
        const TLinkState& s = main->LinkState;
        const bool linked = s.LinkReadyI && s.LinkReadyU && !main->IdentificationU.isEmpty() && !s.ExchangingI &&
                            !s.ExchangingU && !main->TimerPrd->Enabled() && !main->TimerPriem->Enabled();
        const bool late = static_cast<Int64>(GetTickCount64()) - *started > limitMs;
        if (!linked && !late) return;
        poll->SetEnabled(false);
        if (!linked) ExitCode = ExitNotLinked;
        main->N16->Click();
    };
    poll->SetEnabled(true);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("COMPARISON_EXIT_AT_ONCE")) return 0;
    SetUpProgramHeap();
    InstallTranslations();

    CreateProgramWindows();

    const QByteArray closeWhenLinked = qgetenv("COMPARISON_CLOSE_WHEN_LINKED");
    if (!closeWhenLinked.isEmpty()) CloseWhenLinked(FormMain, closeWhenLinked.toInt());

    Application->Run();
    FreeProgramWindows();
    return ExitCode;
}
