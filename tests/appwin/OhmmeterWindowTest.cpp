// The ohmmeter window by itself: its layout, the two modes, and its section
// of the settings file read when it is made and written when it closes.
#include "app/UnitMeter.h"
#include "numedits/FlEdit.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class OhmmeterWindow : public ::testing::Test {
protected:
    // A program folder of the test's own, so that the settings file it
    // writes is nobody else's.
    TOwnProgramFolder Home;
    TFormOhmmeter* Meter = nullptr;
    String IniName;

    void SetUp() override {
        IniName = ProgramFolder() + QStringLiteral("Comparison.ini");
    }
    void Create() {
        delete Meter;
        Meter = TCustomForm::Create<TFormOhmmeter>(nullptr);
        FormOhmmeter = Meter;
    }
    void TearDown() override {
        delete Meter;
        FormOhmmeter = nullptr;
        TestHooks::ProcessEvents();
    }
};

TEST_F(OhmmeterWindow, IsLaidOutAsASmallDialog) {
    Create();
    EXPECT_EQ(Meter->Caption(), QStringLiteral("Омметр"));
    EXPECT_EQ(Meter->BorderStyle(), bsDialog);
    EXPECT_EQ(Meter->ClientWidth(), 287);
    EXPECT_EQ(Meter->Parent(), nullptr);
    EXPECT_EQ(Meter->L_Ohm->Alignment(), taRightJustify);
    EXPECT_EQ(Meter->L_Ohm->Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(Meter->L_Ohm->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Meter->S_Visual->Shape(), stCircle);
    EXPECT_EQ(Meter->S_Visual->Width(), 17);
    EXPECT_EQ(Meter->S_Visual->Height(), 17);
    EXPECT_EQ(Meter->S_Visual->Brush()->Color(), clBlack);
    EXPECT_EQ(Meter->B_OhmMeter->Caption(), QStringLiteral("Запустить"));
    ASSERT_EQ(Meter->CB_Mode->Items()->Count(), 2);
    EXPECT_EQ(Meter->CB_Mode->Items()->Strings(0), QStringLiteral("Сопротивление"));
    EXPECT_EQ(Meter->CB_Mode->Items()->Strings(1), QStringLiteral("Проценты от номинала"));
    EXPECT_EQ(Meter->SFE_Nom->Digits(), 9);
    EXPECT_DOUBLE_EQ(Meter->SFE_Nom->Min(), 0.0001);
    EXPECT_DOUBLE_EQ(Meter->SFE_Nom->Max(), 1000);
    EXPECT_DOUBLE_EQ(Meter->SFE_Nom->Value(), 100);
    EXPECT_EQ(Meter->Label2->Caption(), QStringLiteral("Rном:"));
}

struct TModeCase {
    int Mode;
    int Height;
    const char* Text;
    bool NominalShown;
};

class OhmmeterModes : public OhmmeterWindow, public ::testing::WithParamInterface<TModeCase> {};

// The mode shows or hides the nominal and sets the height and the text
// before the first reading.
TEST_P(OhmmeterModes, ModeSetsNominalTextAndHeight) {
    const TModeCase& c = GetParam();
    Create();
    Meter->CB_Mode->SetItemIndex(c.Mode);
    Meter->CB_ModeChange(Meter->CB_Mode);
    EXPECT_EQ(Meter->Height(), c.Height);
    EXPECT_EQ(Meter->L_Ohm->Caption(), QString::fromUtf8(c.Text));
    EXPECT_EQ(Meter->SFE_Nom->Visible(), c.NominalShown);
    EXPECT_EQ(Meter->Label2->Visible(), c.NominalShown);
    Meter->Show();
    // Whatever is shown lies inside the window.
    for (TControl* ctl : std::initializer_list<TControl*>{Meter->L_Ohm, Meter->B_OhmMeter, Meter->CB_Mode,
                                                          Meter->SFE_Nom, Meter->S_Visual})
        if (ctl->Visible()) {
            EXPECT_LE(ctl->Top() + ctl->Height(), Meter->ClientHeight()) << ctl->Name().toStdString();
        }
    TestHooks::SaveWindowPicture(Meter, SnapshotFolder(),
                                 c.Mode ? QStringLiteral("ohmmeter_percent_alone") : QStringLiteral("ohmmeter_alone"));
}

INSTANTIATE_TEST_SUITE_P(Modes, OhmmeterModes,
                         ::testing::Values(TModeCase{0, 135, "---------Ом", false},
                                           TModeCase{1, 159, "---------%", true}));

// Mode, nominal and position go to the section "Ohmmeter" when the window
// closes and come back when it is made again.
TEST_F(OhmmeterWindow, SectionRoundTrip) {
    Create();
    EXPECT_EQ(Meter->CB_Mode->ItemIndex(), 0);
    Meter->Show();
    Meter->CB_Mode->SetItemIndex(1);
    Meter->CB_ModeChange(Meter->CB_Mode);
    Meter->SFE_Nom->SetValue(12.5);
    Meter->SetBounds(140, 90, Meter->Width(), Meter->Height());
    Meter->Close();
    EXPECT_FALSE(Meter->Visible());
    {
        TIniFile ini(IniName);
        EXPECT_EQ(ini.ReadInteger("Ohmmeter", "Ohmmeter Mode", -1), 1);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("Ohmmeter", "Rnom Ohmmeter", -1), 12.5);
        EXPECT_EQ(ini.ReadInteger("Ohmmeter", "Top", -1), 90);
        EXPECT_EQ(ini.ReadInteger("Ohmmeter", "Left", -1), 140);
        // The values are written as the settings file keeps them.
        EXPECT_EQ(ini.ReadString("Ohmmeter", "Rnom Ohmmeter", ""), QStringLiteral("12,5"));
    }
    Create();
    EXPECT_EQ(Meter->CB_Mode->ItemIndex(), 1);
    EXPECT_TRUE(Meter->SFE_Nom->Visible());
    EXPECT_DOUBLE_EQ(Meter->SFE_Nom->Value(), 12.5);
    EXPECT_EQ(Meter->Top(), 90);
    EXPECT_EQ(Meter->Left(), 140);
}

// A mode the list does not have reads as the first.
TEST_F(OhmmeterWindow, UnknownModeReadsAsResistance) {
    {
        TIniFile ini(IniName);
        ini.WriteInteger("Ohmmeter", "Ohmmeter Mode", 7);
    }
    Create();
    EXPECT_EQ(Meter->CB_Mode->ItemIndex(), 0);
    EXPECT_FALSE(Meter->SFE_Nom->Visible());
}

// A settings file that cannot be written: the window says so and closes.
TEST_F(OhmmeterWindow, UnwritableSettingsAreReportedAndTheWindowCloses) {
    ASSERT_TRUE(QDir().mkpath(IniName));  // a folder where the file should be
    TestHooks::TMessageBoxRecorder boxes;
    Create();
    Meter->Show();
    Meter->Close();
    EXPECT_FALSE(Meter->Visible());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().Text.startsWith(QStringLiteral("Невозможно сохранение настроек в файле Comparison.ini\n"
                                                            "Вместо файла настроек «%1» находится папка.")
                                                 .arg(IniName)))
        << boxes.Last().Text.toStdString();
}

}  // namespace
