/*
 * Builds the program's forms through the application object and later deletes them through the
 * same global pointers. The main form comes first because DataComm can only be judged missing once
 * that form has run its own start. OwnComm records whether the serial module belongs to this
 * block, and the teardown relies on that to clear DataComm only when it is ours.
 */
#include "app/ProgramWindows.h"

#include "app/Program.h"
#include "app/UnitHelp.h"
#include "app/UnitMain.h"
#include "app/UnitMessage.h"
#include "app/UnitMeter.h"
#include "app/UnitSettings.h"
#include "archive/UnitArchive.h"
#include "archive/UnitCSMData.h"
#include "archive/UnitListRref.h"
#include "archive/UnitPutInArchiveMagazine.h"
#include "link/UnitAddrDevice.h"
#include "link/UnitCOM.h"
#include "link/UnitInterface.h"
#include "link/UnitParam.h"
#include "link/comm.h"
#include "platform/ui/Forms.h"

#include <memory>

namespace {

// The serial data module this block made; none when the main window's own
// stands.
std::unique_ptr<TDataComm> OwnComm;

template <typename T>
void Free(T*& Form) {
    // The pointer is taken by reference, so the global itself is cleared; a second call deletes
    // null, which does nothing.
    delete Form;
    Form = nullptr;
}

}  // namespace

void CreateProgramWindows() {
    Application->CreateForm(FormMain);
    if (!DataComm) {
        OwnComm = std::make_unique<TDataComm>();
        DataComm = OwnComm.get();
    }
    Application->CreateForm(FormParam);
    Application->CreateForm(FormDevice);
    Application->CreateForm(FormInterface);
    Application->CreateForm(FormHelp);
    Application->CreateForm(FormCOM);
    Application->CreateForm(FormArchive);
    Application->CreateForm(FormMessage);
    Application->CreateForm(FormCSMData);
    Application->CreateForm(FormOhmmeter);
    Application->CreateForm(FormPutInArchiveMagazine);
    Application->CreateForm(FormListRref);
    Application->CreateForm(FormSettings);
    SetApplicationTitle();
}

void FreeProgramWindows() {
    // Dropped before the delete, so the application never holds a pointer to a destroyed main
    // form.
    if (Application->MainForm() == FormMain) Application->SetMainForm(nullptr);
    Free(FormMain);
    Free(FormSettings);
    Free(FormListRref);
    Free(FormPutInArchiveMagazine);
    Free(FormOhmmeter);
    Free(FormCSMData);
    Free(FormMessage);
    Free(FormArchive);
    Free(FormCOM);
    Free(FormHelp);
    Free(FormInterface);
    Free(FormDevice);
    Free(FormParam);
    // A module owned by the main window is already gone by now, its destructor having cleared
    // DataComm; this handles only the block's own.
    if (OwnComm && DataComm == OwnComm.get()) DataComm = nullptr;
    OwnComm.reset();
}
