#pragma once
// The program's windows over a program folder of the test's own: the main
// window, then the header dialog in the order the program makes them, and
// the program's end (the main window's close, every window freed). Message
// boxes are recorded and answered.

#include "app/UnitMain.h"
#include "archive/DataBase.h"
#include "archive/UnitCSMData.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TestHooks.h"
#include "platform/usb/FTD2XX.h"
#include "platform/usb/SimUsb.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class ProgramTest : public ::testing::Test {
protected:
    TOwnProgramFolder Home;
    TestHooks::TMessageBoxRecorder Boxes;
    TFormMain* Main = nullptr;
    TFormCSMData* Dialog = nullptr;

    void SetUp() override { FT_SetBackend(std::make_shared<TSimUsbBus>()); }
    void TearDown() override {
        Quit();
        FT_SetBackend(nullptr);
    }

    void Start() {
        Main = TCustomForm::Create<TFormMain>(nullptr);
        FormMain = Main;
        Main->TimerUSBFind->SetEnabled(false);
        Dialog = TCustomForm::Create<TFormCSMData>(nullptr);
        FormCSMData = Dialog;
    }

    void Quit() {
        if (!Main) return;
        bool canClose = false;
        Main->FormCloseQuery(Main, canClose);
        EXPECT_TRUE(canClose);
        // The main window goes first, as at the program's end.
        delete Main;
        Main = nullptr;
        FormMain = nullptr;
        delete Dialog;
        Dialog = nullptr;
        TestHooks::ProcessEvents();
    }

    void Restart() {
        Quit();
        Start();
    }

    // Opens the header dialog as the operator does, with its tool button,
    // and runs Act while it is shown; closes it afterwards when Act did not.
    // False when the dialog never showed.
    bool WithDialog(const std::function<void()>& Act) {
        bool shown = false;
        TCustomForm::ModalFormHook = [&](TCustomForm* f) {
            shown = f == Dialog && Dialog->Visible();
            Act();
            if (Dialog->ModalResult() == mrNone) Dialog->Close();
        };
        Main->TB_CSMdata->Click();
        TCustomForm::ModalFormHook = nullptr;
        return shown;
    }

    static void Focus(TWinControl* Control) {
        Control->SetFocus();
        TestHooks::ProcessEvents();
    }

    static void Snapshot(TWinControl* Window, const char* Name) {
        const String folder = SnapshotFolder();
        if (!folder.isEmpty()) {
            EXPECT_FALSE(TestHooks::SaveWindowPicture(Window, folder, QString::fromUtf8(Name)).isEmpty());
        }
    }
};
