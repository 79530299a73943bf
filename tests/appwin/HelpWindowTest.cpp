// The help: the opener handed the bare file name in the program's folder,
// nothing said when the file is missing or the opener does not start, and
// the help window with its text.
#include "app/UnitHelp.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The fixture swaps the global HelpLauncher for a lambda that notes its arguments in Launches and
// answers with Starts, so no real opener runs. The parameterised test prepares the folder and
// Starts from its case, calls OpenHelpFile and reads the note back. The window test at the end
// does without the fixture and drives a TFormHelp directly.
struct TLaunch {
    String Program, Argument, Folder;
};

class HelpFile : public ::testing::Test {
protected:
    // A program folder of the test's own, so that the settings file it
    // writes is nobody else's.
    TOwnProgramFolder Home;
    TestHooks::TMessageBoxRecorder Boxes;
    std::vector<TLaunch> Launches;
    // The launcher reads this at the moment of the call, so a test may change it after SetUp.
    bool Starts = true;
    TProgramLauncher Saved;

    void SetUp() override {
        Saved = HelpLauncher;
        // The lambda holds this fixture's address, so TearDown must put the saved launcher back
        // before the fixture dies.
        HelpLauncher = [this](const String& p, const String& a, const String& f) {
            Launches.push_back({p, a, f});
            return Starts;
        };
    }
    void TearDown() override {
        HelpLauncher = Saved;
    }

    // The file is closed when f goes out of scope, so it is complete on disk before OpenHelpFile
    // runs.
    static void PutHelpFile() {
        QFile f(ProgramFolder() + HelpFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ITSF");
    }
};

struct THelpCase {
    const char* Name;
    bool FilePresent;
    bool OpenerStarts;
};

const THelpCase HelpCases[] = {
    {"Opens", true, true},
    {"OpenerDoesNotStart", true, false},
    {"FileMissing", false, false},
};

class HelpCasesTest : public HelpFile, public ::testing::WithParamInterface<THelpCase> {};

TEST_P(HelpCasesTest, OpenerGetsTheBareNameInTheProgramFolder) {
    const THelpCase& c = GetParam();
    if (c.FilePresent) PutHelpFile();
    Starts = c.OpenerStarts;
    // The result follows the launcher's answer, not the file: in OpenerDoesNotStart the file is
    // there and false is still expected.
    EXPECT_EQ(OpenHelpFile(), c.OpenerStarts);
    // One launch is expected in FileMissing too; stopping here on failure keeps Launches[0] below
    // within range.
    ASSERT_EQ(Launches.size(), 1u);
    EXPECT_EQ(Launches[0].Program, QStringLiteral("xdg-open"));
    EXPECT_EQ(Launches[0].Argument, QStringLiteral("Comparison.chm"));
    EXPECT_EQ(Launches[0].Folder, ProgramFolder());
    EXPECT_EQ(Boxes.Count(), 0) << "nothing is reported";
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpCasesTest, ::testing::ValuesIn(HelpCases),
                         [](const ::testing::TestParamInfo<THelpCase>& i) { return std::string(i.param.Name); });

TEST(HelpWindow, ShowsItsTextAndClosesOnEsc) {
    auto* help = TCustomForm::Create<TFormHelp>(nullptr);
    FormHelp = help;
    EXPECT_EQ(help->Caption(), QStringLiteral("Справка"));
    EXPECT_EQ(help->BorderStyle(), bsSizeable);
    EXPECT_EQ(help->Width(), 421);
    EXPECT_EQ(help->Height(), 476);
    EXPECT_TRUE(help->KeyPreview());
    EXPECT_TRUE(help->Memo1->ReadOnly());
    EXPECT_EQ(help->Memo1->ScrollBars(), ssVertical);
    EXPECT_EQ(help->Memo1->Align(), alClient);
    EXPECT_TRUE(help->Memo1->Text().contains(QStringLiteral("\"Связь\"")));
    EXPECT_TRUE(help->Memo1->Text().contains(QStringLiteral("USB")));
    EXPECT_TRUE(help->Memo1->Text().contains(QStringLiteral("Адрес")));
    help->Show();
    TestHooks::SaveWindowPicture(help, SnapshotFolder(), QStringLiteral("help_window"));
    // With the focus in the memo, Esc has to take effect from a child control, not only from the
    // form itself.
    help->Memo1->SetFocus();
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(help->Visible());
    // Cleared before the delete, so the global does not point at a destroyed form while the last
    // events run.
    FormHelp = nullptr;
    delete help;
    TestHooks::ProcessEvents();
}

}  // namespace
