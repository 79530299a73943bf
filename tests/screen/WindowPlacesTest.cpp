// Window places kept in "Comparison.ini" on a desktop larger than the pinned
// screen of the other test programs, with a second monitor right of the
// first: a place on either monitor comes back as it was; a place off every
// monitor (a monitor unplugged since, a file edited by hand) comes back on
// the nearest one.

#include "tests/archivewin/ProgramFixture.h"

#include "app/ProgramWindows.h"
#include "app/UnitMeter.h"
#include "archive/UnitArchive.h"
#include "archive/UnitListRref.h"
#include "archive/UnitPutInArchiveMagazine.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "tests/screen/Desktop.h"

#include <QWidget>

#include <functional>
#include <string>

namespace {

class WindowPlacesTest : public ProgramTest {
protected:
    TDesktopScreen Desktop;
    TFormOhmmeter* Meter = nullptr;
    String IniPath() const { return Home.Path() + QStringLiteral("Comparison.ini"); }
    void WritePlace(const String& Section, int Left, int Top) {
        TMemIniFile ini(IniPath());
        ini.WriteInteger(Section, QStringLiteral("Left"), Left);
        ini.WriteInteger(Section, QStringLiteral("Top"), Top);
        ini.UpdateFile();
    }
    void TearDown() override {
        delete Meter;
        Meter = nullptr;
        ProgramTest::TearDown();
    }
};

}  // namespace

TEST_F(WindowPlacesTest, TheMainWindowComesBackWhereItWasOnEitherMonitor) {
    ASSERT_TRUE(Desktop.HasSecond()) << TDesktopScreen::Needed;
    Start();
    const int w = Main->Width(), h = Main->Height();
    const struct {
        int Left, Top;
        int ExpectedLeft, ExpectedTop;
    } cases[] = {
        {1500, 200, 1500, 200},                  // on the first monitor, right of 1024
        {2500, 300, 2500, 300},                  // on the second monitor
        {5000, 300, 3200 - w, 300},              // right of both: at the second's right edge
        {1500, 5000, 1500, 1080 - h},            // under the first: at its bottom
        {-4000, 100, 0, 100},                    // left of both: at the first's left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Left) + "," + std::to_string(c.Top));
        Quit();  // the main window keeps its place when it closes
        WritePlace(QStringLiteral("Form"), c.Left, c.Top);
        Start();
        ASSERT_EQ(Main->Height(), h);
        EXPECT_EQ(Main->Left(), c.ExpectedLeft);
        EXPECT_EQ(Main->Top(), c.ExpectedTop);
        ASSERT_TRUE(Main->CloseQuery());
        TMemIniFile ini(IniPath());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), -1), c.ExpectedLeft);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), -1), c.ExpectedTop);
    }
}

// The ohmmeter window comes back at its place; on its first start it stands
// at the first monitor's corner, wherever the main window is.
TEST_F(WindowPlacesTest, TheOhmmeterWindowComesBackWhereItWas) {
    ASSERT_TRUE(Desktop.FirstIsLarge()) << TDesktopScreen::Needed;
    Start();
    Main->SetBounds(500, 100, Main->Width(), Main->Height());
    Meter = TCustomForm::Create<TFormOhmmeter>(nullptr);
    FormOhmmeter = Meter;
    EXPECT_EQ(Meter->Left(), 0) << "at the corner";
    EXPECT_EQ(Meter->Top(), 0);
    delete Meter;
    WritePlace(QStringLiteral("Ohmmeter"), 1500, 600);
    Meter = TCustomForm::Create<TFormOhmmeter>(nullptr);
    FormOhmmeter = Meter;
    EXPECT_EQ(Meter->Left(), 1500);
    EXPECT_EQ(Meter->Top(), 600);
}

namespace {

// The program's windows as the program makes them at its start, the main
// window shown at the top left corner of the first monitor; the other
// windows opened with their buttons, as the operator opens them.
class OtherWindowPlacesTest : public ::testing::Test {
protected:
    TDesktopScreen Desktop;
    TOwnProgramFolder Home;
    TestHooks::TMessageBoxRecorder Boxes;

    void SetUp() override {
        ASSERT_TRUE(Desktop.HasSecond()) << TDesktopScreen::Needed;
        FT_SetBackend(std::make_shared<TSimUsbBus>());
    }
    void TearDown() override {
        TCustomForm::ModalFormHook = nullptr;
        Quit();
        FT_SetBackend(nullptr);
    }

    void Start() {
        CreateProgramWindows();
        FormMain->TimerUSBFind->SetEnabled(false);
        FormMain->Show();
        TestHooks::ProcessEvents();
    }
    void Quit() {
        if (!FormMain) return;
        bool canClose = false;
        FormMain->FormCloseQuery(FormMain, canClose);
        EXPECT_TRUE(canClose);
        FormMain->Hide();
        FreeProgramWindows();
        TestHooks::ProcessEvents();
    }

    static void Press(TControl* c) {
        ASSERT_TRUE(c->Visible()) << c->Name().toStdString();
        ASSERT_TRUE(TestHooks::ClickScreen(c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2))))
            << c->Name().toStdString();
        TestHooks::ProcessEvents();
    }

    // Opens the window as the operator does; returns it (nullptr when it
    // did not open) with the place it showed at in ShownAt, taken while it
    // was up (a modal window is gone when the click returns).
    using TOpen = std::function<TForm*(TRect& ShownAt)>;

    // Each case: the place in the file, the program started, the window
    // opened. A place on either monitor is kept as saved; a place off both
    // comes onto a monitor, the whole window within its work area.
    void CheckPlaces(const char* Section, const TOpen& Open) {
        struct TCase {
            const char* What;
            int Left, Top;
            bool Kept;
        };
        const TCase cases[] = {
            {"on the first monitor, right of 1024", 1500, 200, true},
            {"on the second monitor", 2500, 300, true},
            {"right of both", 5000, 300, false},
            {"under the first", 1500, 5000, false},
            {"left of and above both", -4000, -500, false},
            {"a damaged file", 2147483647, -2147483647 - 1, false},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.What);
            {
                TMemIniFile ini(SettingsFileName());
                ini.WriteInteger(QString::fromLatin1(Section), QStringLiteral("Left"), c.Left);
                ini.WriteInteger(QString::fromLatin1(Section), QStringLiteral("Top"), c.Top);
                ini.UpdateFile();
            }
            Start();
            TRect shown;
            TForm* window = Open(shown);
            ASSERT_NE(window, nullptr) << "the window did not open"
                                       << (Boxes.Count() ? ": " + Boxes.Last().Text.toStdString() : std::string());
            if (c.Kept) {
                EXPECT_EQ(shown.Left, c.Left);
                EXPECT_EQ(shown.Top, c.Top);
            } else {
                bool inside = false;
                for (int i = 0; i < Screen->MonitorCount(); ++i) {
                    const TRect work = Screen->Monitors(i).WorkareaRect;
                    inside = inside || (shown.Left >= work.Left && shown.Top >= work.Top && shown.Right <= work.Right &&
                                        shown.Bottom <= work.Bottom);
                }
                EXPECT_TRUE(inside) << "shown at " << shown.Left << ", " << shown.Top << " - " << shown.Right << ", "
                                    << shown.Bottom;
            }
            Quit();
        }
    }

    // The window's place on the screen while it is up: its frame, and the
    // window system's window within it.
    static TRect OnScreen(TForm* Window) {
        const TRect frame = Window->BoundsRect();
        const QWidget* w = Window->Handle();
        EXPECT_TRUE(Window->Visible() && w->isVisible());
        const QRect g = w->geometry();
        EXPECT_TRUE(g.left() >= frame.Left && g.top() >= frame.Top && g.left() + g.width() <= frame.Right &&
                    g.top() + g.height() <= frame.Bottom)
            << "the window shows at " << g.left() << ", " << g.top() << " off its frame at " << frame.Left << ", "
            << frame.Top;
        return frame;
    }
};

}  // namespace

TEST_F(OtherWindowPlacesTest, TheArchiveWindowShowsOnAMonitor) {
    CheckPlaces("FormArchive", [](TRect& Shown) -> TForm* {
        Press(FormMain->TB_Archive);
        if (!FormArchive->Visible()) return nullptr;
        Shown = OnScreen(FormArchive);
        return FormArchive;
    });
}

// A size no screen holds, as a damaged or hand-edited file may have it:
// the window still opens, on a monitor, at a size a screen holds.
TEST_F(OtherWindowPlacesTest, TheArchiveWindowTakesASizeAScreenHolds) {
    const struct {
        int Width, Height;
    } cases[] = {{2147483647, 2147483647}, {-5, -2147483647 - 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        {
            TMemIniFile ini(SettingsFileName());
            ini.WriteInteger(QStringLiteral("FormArchive"), QStringLiteral("Width"), c.Width);
            ini.WriteInteger(QStringLiteral("FormArchive"), QStringLiteral("Height"), c.Height);
            ini.UpdateFile();
        }
        Start();
        Press(FormMain->TB_Archive);
        ASSERT_TRUE(FormArchive->Visible());
        const TRect shown = OnScreen(FormArchive);
        EXPECT_GE(shown.Width(), 100);
        EXPECT_GE(shown.Height(), 100);
        EXPECT_LE(shown.Width(), 10000);
        EXPECT_LE(shown.Height(), 10000);
        Quit();
    }
}

TEST_F(OtherWindowPlacesTest, TheReferenceListShowsOnAMonitor) {
    CheckPlaces("FormListRref", [](TRect& Shown) -> TForm* {
        Press(FormMain->B_ListRref);
        if (!FormListRref->Visible()) return nullptr;
        Shown = OnScreen(FormListRref);
        return FormListRref;
    });
}

// The box's dialog opens when a result is put into the archive with
// "Магазин" checked: a result of the 1 Ом range, whose Rоп of 1 Ом the
// main window starts with.
TEST_F(OtherWindowPlacesTest, TheResistanceBoxDialogShowsOnAMonitor) {
    {
        TMemIniFile ini(SettingsFileName());
        ini.WriteInteger(QStringLiteral("Data"), QStringLiteral("Resistance"), 3);
        ini.UpdateFile();
    }
    CheckPlaces("FormPutInArchiveMagazine", [](TRect& Shown) -> TForm* {
        FormMain->TakeRunResult();
        // The check stays from the case before.
        if (!FormMain->CB_magazine->Checked()) Press(FormMain->CB_magazine);
        if (!FormMain->CB_magazine->Checked()) return nullptr;
        TForm* shown = nullptr;
        TCustomForm::ModalFormHook = [&](TCustomForm* f) {
            if (f == FormPutInArchiveMagazine) {
                shown = FormPutInArchiveMagazine;
                Shown = OnScreen(FormPutInArchiveMagazine);
            }
            f->Close();
        };
        Press(FormMain->TB_PutInArchive);
        TCustomForm::ModalFormHook = nullptr;
        return shown;
    });
}
