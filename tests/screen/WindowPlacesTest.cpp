// Window places kept in "Comparison.ini" on a desktop larger than the pinned
// screen of the other test programs, with a second monitor right of the
// first: a place on either monitor comes back as it was; a place off every
// monitor comes back on the nearest one.

#include "tests/archivewin/ProgramFixture.h"

#include "app/UnitMeter.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "tests/screen/Desktop.h"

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
// right of the main window when the main window's monitor has room there.
TEST_F(WindowPlacesTest, TheOhmmeterWindowComesBackWhereItWas) {
    ASSERT_TRUE(Desktop.FirstIsLarge()) << TDesktopScreen::Needed;
    Start();
    Main->SetBounds(500, 100, Main->Width(), Main->Height());
    Meter = TCustomForm::Create<TFormOhmmeter>(nullptr);
    FormOhmmeter = Meter;
    EXPECT_EQ(Meter->Left(), 500 + Main->Width()) << "beside the main window, on its right";
    EXPECT_EQ(Meter->Top(), 100);
    delete Meter;
    WritePlace(QStringLiteral("Ohmmeter"), 1500, 600);
    Meter = TCustomForm::Create<TFormOhmmeter>(nullptr);
    FormOhmmeter = Meter;
    EXPECT_EQ(Meter->Left(), 1500);
    EXPECT_EQ(Meter->Top(), 600);
}
