#pragma once
// The program's windows, made and freed as the program makes and frees them,
// against the simulated instruments on pseudo-terminals (COM1 the
// calibrator, COM2 the meter), driven the way a person drives them: clicks
// at the places the screen shows, keys into the control that has the focus.
// Message boxes are recorded and answered; every protocol preview is caught
// with its prepared pages.

#include "app/ProgramWindows.h"
#include "app/UnitMain.h"
#include "archive/UnitArchive.h"
#include "archive/UnitPutInArchiveMagazine.h"
#include "grid/DBGridLx.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "platform/usb/FTD2XX.h"
#include "platform/usb/SimUsb.h"
#include "tests/archive/SqlProbe.h"
#include "tests/support/TestSupport.h"
#include "tools/instrument-sim/SimServer.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class RunResultTest : public ::testing::Test {
protected:
    TOwnProgramFolder Home;
    TSimBench Bench{BenchSettings()};
    TSimServer Server{Bench};
    TestHooks::TMessageBoxRecorder Boxes;
    // Every protocol shown in a preview, as prepared.
    std::vector<report::TPreparedReport> Printed;

    // The simulated measures; a test of its own may give others.
    virtual TSimSettings BenchSettings() const { return TSimSettings(); }

    void SetUp() override {
        FT_SetBackend(std::make_shared<TSimUsbBus>());
        std::string error;
        ASSERT_TRUE(Server.Open(error)) << error;
        Server.Start();
        report::TReportPreview::ShowHook = [this](report::TReportPreview& p) { Printed.push_back(p.Prepared()); };
    }
    void TearDown() override {
        TCustomForm::ModalFormHook = nullptr;
        report::TReportPreview::ShowHook = nullptr;
        if (FormMain) Quit();
        Server.Stop();
        FT_SetBackend(nullptr);
    }

    // The settings the operator left at the last close: the simulator's
    // lines as COM1 and COM2, and the given keys of section "Data".
    void WriteSettings(const std::map<String, String>& Data) {
        TMemIniFile ini(SettingsFileName());
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"),
                        QString::fromStdString(Server.DevicePath(sdCalibrator)));
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM2"),
                        QString::fromStdString(Server.DevicePath(sdMeter)));
        std::map<String, String> keys = {{QStringLiteral("COM_I"), QStringLiteral("1")},
                                         {QStringLiteral("COM_U"), QStringLiteral("2")},
                                         {QStringLiteral("DELAY_REPEAT"), QStringLiteral("20")},
                                         {QStringLiteral("AutosearchUSB"), QStringLiteral("0")}};
        for (const auto& [k, v] : Data) keys[k] = v;
        for (const auto& [k, v] : keys) ini.WriteString(QStringLiteral("Data"), k, v);
        // The other windows beside the main window (at the screen's top left
        // corner), where the operator keeps them: each is seen where it is.
        const struct {
            const char* Section;
            int Left, Top;
        } places[] = {{"FormArchive", 380, 0}, {"FormPutInArchiveMagazine", 380, 420}, {"FormListRref", 380, 620}};
        for (const auto& p : places) {
            ini.WriteInteger(QString::fromLatin1(p.Section), QStringLiteral("Left"), p.Left);
            ini.WriteInteger(QString::fromLatin1(p.Section), QStringLiteral("Top"), p.Top);
        }
        ini.UpdateFile();
    }

    TFormMain* Main() const { return FormMain; }

    // The program's windows as the program makes them, the main window
    // shown; waits until both instruments are linked.
    void Start() {
        CreateProgramWindows();
        FormMain->TimerUSBFind->SetEnabled(false);
        FormMain->Show();
        TestHooks::ProcessEvents();
        ASSERT_TRUE(TestHooks::WaitFor(
            [] { return FormMain->TB_Compare->Enabled() && !FormMain->IdentificationU.isEmpty(); }, 30000))
            << "the instruments were not linked";
        // The instruments' pauses shortened; the sequence is the same.
        FormMain->SettlingPauseMs = 20;
        FormMain->PollIntervalMs = 10;
    }
    // The main window's close, then the windows freed as at the program's end.
    void Quit() {
        TestHooks::ProcessEvents();
        bool canClose = false;
        FormMain->FormCloseQuery(FormMain, canClose);
        EXPECT_TRUE(canClose);
        FormMain->Hide();
        FreeProgramWindows();
        TestHooks::ProcessEvents();
    }
    void Restart() {
        Quit();
        Start();
    }

    // ------------------------------------------------------------ a person's input

    static TPoint Centre(TControl* c) { return c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)); }
    // A click at the control's middle, where the screen shows it.
    static void Press(TControl* c) {
        ASSERT_TRUE(c->Visible());
        ASSERT_TRUE(TestHooks::ClickScreen(Centre(c))) << c->Name().toStdString();
        TestHooks::ProcessEvents();
    }
    // The list dropped down with a click, the item reached with the arrow
    // keys and taken with Enter.
    static void Choose(TComboBox* c, int Index) {
        Press(c);
        QComboBox* box = c->ComboBox();
        ASSERT_TRUE(TestHooks::WaitFor([box] { return box->view() && box->view()->isVisible(); }, 3000))
            << c->Name().toStdString() << ": the list did not drop down";
        const int from = box->view()->currentIndex().row();
        for (int i = from; i < Index; ++i) TestHooks::PressKey(VK_DOWN);
        for (int i = from; i > Index; --i) TestHooks::PressKey(VK_UP);
        TestHooks::PressKey(VK_RETURN);
        TestHooks::ProcessEvents();
        ASSERT_TRUE(TestHooks::WaitFor([box] { return !box->view()->isVisible(); }, 3000));
        ASSERT_EQ(c->ItemIndex(), Index) << c->Name().toStdString();
    }
    // A click into the edit, all its text selected and typed over.
    static void TypeInto(TWinControl* e, const String& Text) {
        Press(e);
        ASSERT_TRUE(e->Focused()) << e->Name().toStdString();
        TestHooks::PressKey(Word('A'), TShiftState{ssCtrl});
        TestHooks::TypeText(Text);
        TestHooks::ProcessEvents();
    }
    // Tab: the focus goes on, the edit is left.
    static void Leave() {
        TestHooks::PressKey(VK_TAB);
        TestHooks::ProcessEvents();
    }

    // "Начать компарирование" pressed; the end's question (or the box
    // dialog, when the test drives it) answered. False when it did not end.
    bool Run(TModalResult EndAnswer = mrNo) {
        const int before = Boxes.Count(), shown = BoxShown;
        Boxes.Answers.push_back(EndAnswer);
        Press(FormMain->TB_Compare);
        return TestHooks::WaitFor(
            [&] {
                const TLinkState& l = FormMain->LinkState;
                return FormMain->Phase == 0 && !FormMain->TimerCommand->Enabled() &&
                       (Boxes.Count() > before || BoxShown > shown) && !l.ExchangingI && !l.ExchangingU &&
                       !FormMain->TimerPrd->Enabled() && !FormMain->TimerPriem->Enabled();
            },
            60000);
    }
    // The times the box's dialog showed (counted by the test's hook).
    int BoxShown = 0;

    // The store button, its question answered.
    void StoreByButton(TModalResult Answer = mrYes) {
        Boxes.Answers.push_back(Answer);
        Press(FormMain->TB_PutInArchive);
    }
    void PrintByButton() { Press(FormMain->TB_Print); }

    // The texts of a prepared protocol by object name ("<none>" when absent).
    static String Text(const report::TPreparedReport& r, const char* Name) {
        for (const report::TPage& p : r.Pages)
            if (const report::TPlacedText* t = p.Find(QString::fromLatin1(Name))) return t->Text();
        return QStringLiteral("<none>");
    }

    static String Sql(const String& Query) { return TSqlProbe(DataBaseFileName()).Value(Query); }
};
