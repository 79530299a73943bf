// The program on a desktop of two monitors, the first 1920 x 1080 and the
// second 1280 x 1024 right of it (the test program's CTest entry gives Qt's
// offscreen platform that desktop; under a real X server of 1920 x 1080 the
// cases of the first monitor run as well). The screen is the desktop's own
// here, not the pinned one of the other test programs: drop-downs open under
// their edit wherever it stands and stay on its monitor, tool tips stay on
// the monitor of the mouse, centred windows open on the monitor of the
// window they belong to.

#include "controls/CalculatorLx.h"
#include "controls/DBCtrlsLx.h"
#include "controls/ToolCtrlsLx.h"
#include "gridext/PrnDbglx.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/archivewin/ProgramFixture.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/grid/GridEditorHelpers.h"
#include "tests/screen/Desktop.h"
#include "tests/support/TestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace TestHooks;

namespace {

TRect ScreenRectOf(QWidget* w) {
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return TRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
}

std::string Text(const TRect& r) {
    return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) + ", " +
           std::to_string(r.Bottom) + ")";
}

class DesktopTest : public ::testing::Test {
protected:
    TDesktopScreen Desktop;
    void SetUp() override { ASSERT_TRUE(Desktop.FirstIsLarge()) << TDesktopScreen::Needed; }
};

}  // namespace

// What the layer tells of the screen is the desktop's: both monitors, the
// primary first, the virtual desktop over both; a pinned screen answers
// itself whatever the desktop.
TEST_F(DesktopTest, TheScreenIsTheDesktopsOwn) {
    ASSERT_TRUE(Desktop.HasSecond()) << TDesktopScreen::Needed;
    EXPECT_EQ(Screen->Width(), 1920);
    EXPECT_EQ(Screen->Height(), 1080);
    EXPECT_EQ(Screen->WorkAreaRect(), FirstMonitor);
    EXPECT_EQ(Screen->DesktopRect(), TRect(0, 0, 3200, 1080));
    ASSERT_EQ(Screen->MonitorCount(), 2);
    EXPECT_EQ(Screen->Monitors(0).BoundsRect, FirstMonitor);
    EXPECT_TRUE(Screen->Monitors(0).Primary);
    EXPECT_EQ(Screen->Monitors(1).BoundsRect, SecondMonitor);
    EXPECT_EQ(Screen->Monitors(1).WorkareaRect, SecondMonitor);
    EXPECT_FALSE(Screen->Monitors(1).Primary);
    EXPECT_EQ(Screen->Monitors(1).MonitorNum, 1);
    const struct {
        const char* What;
        TPoint At;
        int Monitor;
    } points[] = {
        {"on the first", TPoint(1500, 500), 0},    {"on the second", TPoint(2500, 500), 1},
        {"left of both", TPoint(-300, 500), 0},    {"under the second", TPoint(2500, 1050), 1},
        {"far right", TPoint(9000, 9000), 1},      {"the first's last column", TPoint(1919, 0), 0},
    };
    for (const auto& p : points) EXPECT_EQ(Screen->MonitorFromPoint(p.At).MonitorNum, p.Monitor) << p.What;
    const struct {
        const char* What;
        TRect R;
        int Monitor;
    } rects[] = {
        {"mostly on the second", TRect(1800, 100, 2100, 200), 1},
        {"mostly on the first", TRect(1700, 100, 2000, 200), 0},
        {"off both, nearer the second", TRect(4000, 2000, 4100, 2100), 1},
        {"an empty rectangle on the second", TRect(2500, 300, 2500, 300), 1},
    };
    for (const auto& r : rects) EXPECT_EQ(Screen->MonitorFromRect(r.R).MonitorNum, r.Monitor) << r.What;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);

    TMetricsProfile pinned = MetricsProfile();
    pinned.PinnedScreen = true;
    SetMetricsProfile(pinned);
    EXPECT_EQ(Screen->MonitorCount(), 1);
    EXPECT_EQ(Screen->DesktopRect(), TRect(0, 0, pinned.ScreenWidth, pinned.ScreenHeight));
    EXPECT_EQ(Screen->MonitorFromPoint(TPoint(2500, 500)).WorkareaRect,
              TRect(0, 0, pinned.ScreenWidth, pinned.WorkAreaHeight));
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

// A person clicks the drop-down button of an edit: the drop-down (a list, a
// calculator, a month calendar) opens right under the edit where the edit
// stands, at x 1500 of the first monitor or on the second; at a monitor's
// right edge it ends there rather than on the next monitor, and at its
// bottom it opens above the edit.
TEST_F(DesktopTest, DropDownsOpenAtTheirEditOnTheMonitorItStandsOn) {
    struct TKind {
        const char* What;
        std::function<TCustomDBEditLx*(TForm*)> Make;
        std::function<QWidget*(TCustomDBEditLx*)> Shown;
    };
    const TKind kinds[] = {
        {"list",
         [](TForm* f) {
             auto* e = new TDBComboBoxLx(f);
             e->SetParent(f);
             e->Items()->SetText(QStringLiteral("первый\nвторой\nтретий\nчетвёртый\n"));
             e->DropDownBox()->SetWidth(260);
             return e;
         },
         [](TCustomDBEditLx* e) {
             auto* c = static_cast<TDBComboBoxLx*>(e);
             return c->ListVisible() ? c->PopupListbox()->Handle() : nullptr;
         }},
        {"calculator",
         [](TForm* f) {
             auto* e = new TDBNumberEditLx(f);
             e->SetParent(f);
             e->EditButton()->SetVisible(true);
             return e;
         },
         [](TCustomDBEditLx* e) {
             auto* n = static_cast<TDBNumberEditLx*>(e);
             return n->CalculatorVisible() ? n->GetDropDownCalculator()->Handle() : nullptr;
         }},
        {"calendar",
         [](TForm* f) {
             auto* e = new TDBDateTimeEditLx(f);
             e->SetParent(f);
             e->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
             return e;
         },
         [](TCustomDBEditLx* e) {
             auto* d = static_cast<TDBDateTimeEditLx*>(e);
             return d->CalendarVisible() ? d->DropDownCalendar()->Handle() : nullptr;
         }},
    };
    enum TSide { sdUnder, sdAtRightEdge, sdAbove };
    const struct {
        const char* What;
        TPoint Edit;  // the edit's top left on the screen, about
        bool Second;
        TSide Side;
    } places[] = {
        {"at x 1500 of the first monitor", TPoint(1500, 400), false, sdUnder},
        {"at the first monitor's right edge", TPoint(1920 - 160, 400), false, sdAtRightEdge},
        {"on the second monitor", TPoint(2500, 300), true, sdUnder},
        {"at the second monitor's right edge", TPoint(3200 - 160, 300), true, sdAtRightEdge},
        {"at the second monitor's bottom", TPoint(2500, 1024 - 40), true, sdAbove},
    };
    for (const auto& place : places) {
        if (place.Second && !Desktop.HasSecond()) {
            ADD_FAILURE() << TDesktopScreen::Needed;
            continue;
        }
        for (const TKind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.What) + " " + place.What);
            TForm form(nullptr);
            form.SetBorderStyle(bsNone);
            form.SetBounds(place.Edit.X - 5, place.Edit.Y - 5, 160, 35);
            TCustomDBEditLx* e = kind.Make(&form);
            e->SetBounds(5, 5, 150, 21);
            form.Show();
            e->SetFocus();
            ProcessEvents();
            const TRect edit = ScreenRectOf(e->Handle());
            ASSERT_LE(std::abs(edit.Left - place.Edit.X), 10) << Text(edit);
            TControl* button = MainButtonOf(e);
            ASSERT_TRUE(ClickScreen(button->ClientToScreen(ButtonPoint(button, bpWholeLx))));
            ProcessEvents();
            QWidget* shown = kind.Shown(e);
            ASSERT_NE(shown, nullptr) << "no drop-down";
            ASSERT_TRUE(shown->isWindow() && shown->isVisible());
            const TRect r = ScreenRectOf(shown);
            const TRect monitor = place.Second ? SecondMonitor : FirstMonitor;
            EXPECT_TRUE(r.Left >= monitor.Left && r.Right <= monitor.Right && r.Top >= monitor.Top &&
                        r.Bottom <= monitor.Bottom)
                << Text(r) << " on the edit's monitor " << Text(monitor);
            if (place.Side == sdAbove) EXPECT_EQ(r.Bottom, edit.Top) << Text(r);
            else EXPECT_EQ(r.Top, edit.Bottom) << Text(r);
            if (place.Side == sdAtRightEdge) EXPECT_EQ(r.Right, monitor.Right) << Text(r);
            else EXPECT_EQ(r.Left, edit.Left) << Text(r);
            EXPECT_EQ(WindowAtScreen(TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2)), shown);
            if (const String folder = SnapshotFolder(); !folder.isEmpty() && place.Side == sdUnder && !place.Second)
                GrabScreen(TRect(edit.Left - 20, edit.Top - 20, r.Right + 20, r.Bottom + 20))
                    .save(folder + "/screen_" + kind.What + "_at_1500.png");
            PressKey(VK_ESCAPE);
            ProcessEvents();
            EXPECT_FALSE(shown->isVisible());
        }
    }
}

namespace {

class DesktopGridTest : public TGridTest {
protected:
    TDesktopScreen Desktop;
};

}  // namespace

// A grid's pick list opens under its cell at x 1500 of the first monitor,
// not pulled to the left.
TEST_F(DesktopGridTest, AGridCellsListOpensUnderItsCellAtX1500) {
    ASSERT_TRUE(Desktop.FirstIsLarge()) << TDesktopScreen::Needed;
    MakeData(3);
    MakeGrid(300, 150);
    Form->SetBounds(1400, 300, 340, 190);
    ProcessEvents();
    Grid->Columns()->GetColumn(1)->PickList()->SetText("Альфа\nБета\nБраво\nГамма\nДельта\n");
    auto* e = OpenCellEditor(Grid, 1);
    ASSERT_TRUE(e);
    ASSERT_GE(e->ClientToScreen(TPoint(0, 0)).X, 1400);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    ExpectDropDownUnderCell(e->PickListBox(), e);
    PressKey(VK_ESCAPE);
}

// The print preview of a grid opens maximised on the monitor of the grid's
// window: a person clicks the window's button that previews the grid, on
// the second monitor, then, the preview closed, on the first, then on the
// second again. Nothing of the preview shows on the other monitor.
TEST_F(DesktopGridTest, ThePrintPreviewOpensOnTheMonitorOfItsGrid) {
    ASSERT_TRUE(Desktop.HasSecond()) << TDesktopScreen::Needed;
    MakeData(3);
    MakeGrid(300, 150);
    TPrintDBGridLx print(Form);
    print.SetDBGridLx(Grid);
    auto* button = new TButton(Form);
    button->SetParent(Form);
    button->SetBounds(5, 158, 100, 25);
    button->SetCaption(QStringLiteral("Просмотр"));
    button->OnClick = [&print](TObject*) { print.Preview(); };
    const struct {
        const char* What;
        int GridLeft;
        TRect Monitor, Other;
    } places[] = {
        {"on the second monitor", 2300, SecondMonitor, FirstMonitor},
        {"then on the first", 300, FirstMonitor, SecondMonitor},
        {"then on the second again", 2300, SecondMonitor, FirstMonitor},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.What);
        Form->SetBounds(place.GridLeft, 200, 340, 190);
        ProcessEvents();
        ASSERT_TRUE(ClickScreen(button->ClientToScreen(TPoint(50, 12))));
        ProcessEvents();
        const TRect m = place.Monitor;
        QWidget* preview = WindowAtScreen(TPoint((m.Left + m.Right) / 2, m.Bottom - 100));
        ASSERT_NE(preview, nullptr) << "no window there";
        ASSERT_NE(preview, Form->Handle());
        EXPECT_TRUE(preview->isMaximized());
        const TRect r = ScreenRectOf(preview);
        EXPECT_TRUE(r.Left >= m.Left && r.Right <= m.Right && r.Top >= m.Top && r.Bottom <= m.Bottom) << Text(r);
        EXPECT_GT(r.Width(), m.Width() - 100) << Text(r);
        EXPECT_GT(r.Height(), m.Height() - 100) << Text(r);
        const TRect o = place.Other;
        EXPECT_NE(WindowAtScreen(TPoint((o.Left + o.Right) / 2, o.Bottom - 100)), preview) << "on the other monitor";
        PressKey(VK_ESCAPE);
        ProcessEvents();
        ASSERT_FALSE(preview->isVisible());
    }
}

// A tool tip stays whole on the monitor the mouse is on: at the first
// monitor's right edge it ends there, not on the second monitor; at the
// second's right edge it ends at that edge.
TEST_F(DesktopTest, ToolTipsStayOnTheMonitorOfTheMouse) {
    ASSERT_TRUE(Desktop.HasSecond()) << TDesktopScreen::Needed;
    const int pause = Application->HintPause();
    Application->SetHintPause(10);
    for (const TRect monitor : {FirstMonitor, SecondMonitor}) {
        SCOPED_TRACE(Text(monitor));
        TForm form(nullptr);
        form.SetBorderStyle(bsNone);
        form.SetBounds(monitor.Right - 60, 500, 60, 40);
        auto* b = new TButton(&form);
        b->SetParent(&form);
        b->SetBounds(5, 5, 50, 25);
        b->SetHint(QStringLiteral("Подсказка длиннее, чем место до края экрана"));
        b->SetShowHint(true);
        form.Show();
        ProcessEvents();
        ASSERT_TRUE(MoveMouseScreen(b->ClientToScreen(TPoint(40, 12))));
        ASSERT_TRUE(WaitFor([] {
            THintWindow* w = Application->HintWindow();
            return w && w->View() && w->View()->isVisible();
        }));
        const TRect tip = ScreenRectOf(Application->HintWindow()->View());
        EXPECT_EQ(tip.Right, monitor.Right) << Text(tip);
        EXPECT_GT(tip.Width(), 200);
        EXPECT_GE(tip.Left, monitor.Left);
        Application->CancelHint();
    }
    Application->SetHintPause(pause);
}

// A window centred on the screen opens on the monitor of the window that is
// active, and one centred on another window stays on that window's monitor.
TEST_F(DesktopTest, CentredWindowsOpenOnTheMonitorOfTheirWindow) {
    ASSERT_TRUE(Desktop.HasSecond()) << TDesktopScreen::Needed;
    TForm main(nullptr);
    main.SetBounds(3200 - 300, 200, 300, 400);
    main.Show();
    Application->SetMainForm(&main);
    main.SetFocus();
    ProcessEvents();
    const struct {
        const char* What;
        TPosition Position;
        TRect Expected;
    } cases[] = {
        {"centred on the screen", poScreenCenter, TRect(1920 + (1280 - 400) / 2, (1024 - 200) / 2, 0, 0)},
        {"centred on the main window, kept on its monitor", poMainFormCenter, TRect(3200 - 400, 300, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TForm dialog(nullptr);
        dialog.SetBounds(0, 0, 400, 200);
        dialog.SetPosition(c.Position);
        dialog.Show();
        ProcessEvents();
        EXPECT_EQ(dialog.Left(), c.Expected.Left);
        EXPECT_EQ(dialog.Top(), c.Expected.Top);
    }
    Application->SetMainForm(nullptr);
}

namespace {

class DesktopProgramTest : public ProgramTest {
protected:
    TDesktopScreen Desktop;
};

}  // namespace

// The header dialog of the program opens centred on the main window each
// time the operator clicks its tool button: on the first monitor, then, the
// main window moved, on the second, then back on the first.
TEST_F(DesktopProgramTest, TheHeaderDialogOpensCentredOnTheMainWindowWhereverItWent) {
    ASSERT_TRUE(Desktop.HasSecond()) << TDesktopScreen::Needed;
    Start();
    Main->Show();
    // As in the program: the main window is the application's.
    Application->SetMainForm(Main);
    const struct {
        const char* What;
        int MainLeft;
        TRect Monitor;
    } places[] = {
        {"on the first monitor", 300, FirstMonitor},
        {"moved to the second", 2200, SecondMonitor},
        {"moved back to the first", 600, FirstMonitor},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.What);
        Main->SetBounds(place.MainLeft, 100, Main->Width(), Main->Height());
        ProcessEvents();
        bool shown = false;
        TRect seen;
        TCustomForm::ModalFormHook = [&](TCustomForm* f) {
            shown = f == Dialog && f->Handle()->isVisible();
            seen = ScreenRectOf(f->Handle());
            f->Close();
        };
        const bool clicked = ClickScreen(Main->TB_CSMdata->ClientToScreen(TPoint(5, 5)));
        TCustomForm::ModalFormHook = nullptr;
        ASSERT_TRUE(clicked);
        ASSERT_TRUE(shown) << "no header dialog";
        const TRect main = ScreenRectOf(Main->Handle());
        EXPECT_LE(std::abs((seen.Left + seen.Right) / 2 - (main.Left + main.Right) / 2), 2) << Text(seen);
        EXPECT_LE(std::abs((seen.Top + seen.Bottom) / 2 - (main.Top + main.Bottom) / 2), 2) << Text(seen);
        const TRect m = place.Monitor;
        EXPECT_TRUE(seen.Left >= m.Left && seen.Right <= m.Right) << Text(seen);
    }
    Application->SetMainForm(nullptr);
}
