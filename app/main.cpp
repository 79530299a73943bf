// The program block: the application, every window once in its order, the
// title, and the message loop. There are no command-line options.

#include "app/Program.h"
#include "app/UnitHelp.h"
#include "app/UnitMain.h"
#include "app/UnitMessage.h"
#include "app/UnitMeter.h"
#include "app/UnitSettings.h"
#include "archive/UnitCSMData.h"
#include "archive/UnitPutInArchiveMagazine.h"
#include "link/UnitAddrDevice.h"
#include "link/UnitCOM.h"
#include "link/UnitInterface.h"
#include "link/UnitParam.h"
#include "link/comm.h"
#include "platform/core/Clock.h"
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

    Application->CreateForm(FormMain);
    // The serial data module; the main window may have made one already
    // while it restored the ports, and that one stays.
    std::unique_ptr<TDataComm> comm;
    if (!DataComm) {
        comm = std::make_unique<TDataComm>();
        DataComm = comm.get();
    }
    Application->CreateForm(FormParam);
    Application->CreateForm(FormDevice);
    Application->CreateForm(FormInterface);
    Application->CreateForm(FormHelp);
    Application->CreateForm(FormCOM);
    // The archive window (TFormArchive) comes here once it is built.
    Application->CreateForm(FormMessage);
    Application->CreateForm(FormCSMData);
    Application->CreateForm(FormOhmmeter);
    Application->CreateForm(FormPutInArchiveMagazine);
    // The reference list (TFormListRref) comes here once it is built.
    Application->CreateForm(FormSettings);
    SetApplicationTitle();

    const QByteArray closeWhenLinked = qgetenv("COMPARISON_CLOSE_WHEN_LINKED");
    if (!closeWhenLinked.isEmpty()) CloseWhenLinked(FormMain, closeWhenLinked.toInt());

    Application->Run();
    // The main window goes first: as it lets the other windows go it still
    // finds them (the rest are freed with the application, last made first).
    delete FormMain;
    if (DataComm == comm.get()) DataComm = nullptr;
    return ExitCode;
}
