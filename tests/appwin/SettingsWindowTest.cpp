// The settings window by itself: its layout, what it reads from the
// settings file, the hot-key lists that never share a key, the value list
// of decimals, and the keys that close it.
#include "app/UnitSettings.h"
#include "numedits/NumEdit.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/ComboListChoice.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class SettingsWindow : public ::testing::Test {
protected:
    // A program folder of the test's own, so that the settings file it
    // writes is nobody else's.
    TOwnProgramFolder Home;
    TFormSettings* Settings = nullptr;
    String IniName;

    void SetUp() override {
        IniName = ProgramFolder() + QStringLiteral("Comparison.ini");
    }
    void Create() {
        Settings = TCustomForm::Create<TFormSettings>(nullptr);
        FormSettings = Settings;
    }
    void TearDown() override {
        delete Settings;
        FormSettings = nullptr;
        TestHooks::ProcessEvents();
    }
};

TEST_F(SettingsWindow, IsLaidOutAsTheDialogOfSettings) {
    Create();
    EXPECT_EQ(Settings->Caption(), QStringLiteral("Настройки"));
    EXPECT_EQ(Settings->BorderStyle(), bsDialog);
    EXPECT_EQ(Settings->Position(), poMainFormCenter);
    EXPECT_EQ(Settings->ClientWidth(), 298);
    EXPECT_EQ(Settings->ClientHeight(), 384);
    EXPECT_EQ(Settings->Label1->Caption(), QStringLiteral("Период повтора неудачной команды, мсек.:"));
    EXPECT_EQ(Settings->CB_ShowUSBExchange->Caption(), QStringLiteral("Отображать обмен по USB"));
    EXPECT_EQ(Settings->CB_OhmmeterAutoStartMeas->Caption(), QStringLiteral("Автозапуск измерения в режиме омметра"));
    for (TComboBox* list : {Settings->CB_short_cut_start_compare, Settings->CB_short_cut_stop_compare}) {
        ASSERT_EQ(list->Items()->Count(), 12);
        EXPECT_EQ(list->Items()->Strings(0), QStringLiteral("Нет"));
        EXPECT_EQ(list->Items()->Strings(1), QStringLiteral("F2"));
        EXPECT_EQ(list->Items()->Strings(11), QStringLiteral("F12"));
        EXPECT_EQ(list->Style(), csDropDownList);
    }
    TValueListEditor* v = Settings->ValueListEditor1;
    EXPECT_EQ(v->TitleCaption(0), QStringLiteral("Предел"));
    EXPECT_EQ(v->TitleCaption(1), QStringLiteral("Число знаков"));
    EXPECT_EQ(v->ColWidths(0), 128);
    EXPECT_EQ(v->ColWidths(1), 148);
    EXPECT_EQ(v->RowCount(), 12);
    EXPECT_EQ(v->PickList, (std::vector<String>{"5", "6", "7", "8", "9", "10", "11"}));
    EXPECT_EQ(v->Editor()->Style(), csDropDownList);
    // Everything fits the window.
    for (int i = 0; i < Settings->ControlCount(); ++i) {
        const TControl* c = Settings->Controls(i);
        EXPECT_LE(c->Left() + c->Width(), 298) << c->Name().toStdString();
        EXPECT_LE(c->Top() + c->Height(), 384) << c->Name().toStdString();
    }
}

struct TReadCase {
    const char* Name;
    const char* ProcessUsb;  // nullptr: key absent
    const char* AutoStart;
    int StartItem, StopItem;  // written, -1 absent
    bool ShowUsb, Auto;
    int StartCode, StopCode;
};

const TReadCase ReadCases[] = {
    {"Defaults", nullptr, nullptr, -1, -1, true, false, 0, 0},
    {"Written", "0", "1", 4, 11, false, true, 116, 123},
    // Indexes the lists do not have read as "Нет".
    {"OutOfRange", "1", "0", 12, -3, true, false, 0, 0},
    // One key for both: the list read last keeps it.
    {"SameKey", "1", "0", 3, 3, true, false, 0, 115},
};

class SettingsRead : public SettingsWindow, public ::testing::WithParamInterface<TReadCase> {};

TEST_P(SettingsRead, TakesItsKeysFromTheSettingsFile) {
    const TReadCase& c = GetParam();
    {
        TIniFile ini(IniName);
        if (c.ProcessUsb) ini.WriteString("Data", "process USB", c.ProcessUsb);
        if (c.AutoStart) ini.WriteString("Data", "auto start", c.AutoStart);
        if (c.StartItem != -1) ini.WriteInteger("Form", "ShortCutStartCompare", c.StartItem);
        if (c.StopItem != -1) ini.WriteInteger("Form", "ShortCutStopCompare", c.StopItem);
    }
    Create();
    EXPECT_EQ(Settings->CB_ShowUSBExchange->Checked(), c.ShowUsb);
    EXPECT_EQ(Settings->CB_OhmmeterAutoStartMeas->Checked(), c.Auto);
    EXPECT_EQ(ShortCutStartCompare, c.StartCode);
    EXPECT_EQ(ShortCutStopCompare, c.StopCode);
    EXPECT_EQ(Settings->CB_short_cut_start_compare->ItemIndex(), c.StartCode ? c.StartCode - 112 : 0);
    EXPECT_EQ(Settings->CB_short_cut_stop_compare->ItemIndex(), c.StopCode ? c.StopCode - 112 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRead, ::testing::ValuesIn(ReadCases),
                         [](const ::testing::TestParamInfo<TReadCase>& i) { return std::string(i.param.Name); });

TEST(SettingsHotKeys, CodesAndHints) {
    EXPECT_EQ(HotKeyCode(0), 0);
    EXPECT_EQ(HotKeyCode(1), 113);
    EXPECT_EQ(HotKeyCode(11), 123);
    EXPECT_EQ(HotKeyCode(12), 0);
    EXPECT_EQ(HotKeyHint(QStringLiteral("Остановить компарирование"), 0), QStringLiteral("Остановить компарирование"));
    EXPECT_EQ(HotKeyHint(QStringLiteral("Начать компарирование"), 116), QStringLiteral("Начать компарирование (F5)"));
    EXPECT_EQ(HotKeyHint(QStringLiteral("Начать компарирование"), 123), QStringLiteral("Начать компарирование (F12)"));
}

// The value list: a click picks the row; on the row's pick list, as on the
// list, the keys and the wheel move between the rows as in any grid,
// Alt+Down and Alt+Up open and close the drop-down list, and only an entry
// chosen in the open list sets the value (a letter or digit picks none).
TEST_F(SettingsWindow, ValueListMovesByRowsAndTakesAValueOnlyFromTheOpenList) {
    Create();
    Settings->Show();
    TValueListEditor* v = Settings->ValueListEditor1;
    for (int row = 1; row < v->RowCount(); ++row) v->SetValues(row, QStringLiteral("7"));
    EXPECT_EQ(v->Row(), 1);
    TestHooks::Click(v, TPoint(20, v->CellRect(0, 4).Top + 5));
    EXPECT_EQ(v->Row(), 4);
    TComboBox* e = v->Editor();
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->Top(), v->CellRect(1, 4).Top - 1);
    ASSERT_EQ(e->Items()->Count(), 7);
    int changes = 0;
    v->OnValueChange = [&](TObject*) { ++changes; };
    for (TWinControl* focused : std::initializer_list<TWinControl*>{e, v}) {
        SCOPED_TRACE(focused == e ? "on the pick list" : "on the list");
        v->SetRow(4);
        focused->SetFocus();
        TestHooks::ProcessEvents();
        TestHooks::PressKey(VK_DOWN);
        EXPECT_EQ(v->Row(), 5);
        TestHooks::PressKey(VK_UP);
        TestHooks::PressKey(VK_UP);
        EXPECT_EQ(v->Row(), 3);
        TestHooks::PressKey(VK_END, TShiftState{ssCtrl});
        EXPECT_EQ(v->Row(), 11);
        TestHooks::PressKey(VK_HOME, TShiftState{ssCtrl});
        EXPECT_EQ(v->Row(), 1);
        TestHooks::PressKey(VK_NEXT);
        EXPECT_GT(v->Row(), 1);
        v->SetRow(4);
        TestHooks::Wheel(focused, TPoint(5, 5), -120);
        EXPECT_EQ(v->Row(), 5);
        TestHooks::Wheel(focused, TPoint(5, 5), 120);
        EXPECT_EQ(v->Row(), 4);
        TestHooks::PressKey('9');
        TestHooks::PressKey(VK_DOWN, TShiftState{ssAlt});
        EXPECT_TRUE(e->DroppedDown());
        TestHooks::PressKey(VK_UP, TShiftState{ssAlt});
        EXPECT_FALSE(e->DroppedDown());
        EXPECT_TRUE(e->Focused());
        EXPECT_EQ(changes, 0);
        for (int row = 1; row < v->RowCount(); ++row) EXPECT_EQ(v->Values(row), QStringLiteral("7")) << row;
        // Offscreen the closed list keeps the activation, which a window
        // system hands back to the window.
        TestHooks::ProcessEvents();
        Settings->SetFocus();
    }
    // An entry chosen in the open list: "8".
    ChooseInComboList(e, 3);
    EXPECT_FALSE(e->DroppedDown());
    EXPECT_EQ(v->Row(), 4);
    EXPECT_EQ(v->Values(4), QStringLiteral("8"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Settings->Visible());
    TestHooks::SaveWindowPicture(Settings, SnapshotFolder(), QStringLiteral("settings_window_alone"));
}

// Ctrl+A in the retry pause selects the whole pause, and the pause typed
// next replaces it rather than being appended.
TEST_F(SettingsWindow, CtrlAInTheRetryPauseSelectsItAndTypingReplacesIt) {
    Create();
    Settings->Show();
    Settings->IntEdit1->SetValue(850);
    Settings->IntEdit1->SetFocus();
    TestHooks::PressKey(VK_END);
    ASSERT_EQ(Settings->IntEdit1->SelLength(), 0);
    TestHooks::PressKey('A', TShiftState{ssCtrl});
    EXPECT_EQ(Settings->IntEdit1->SelStart(), 0);
    EXPECT_EQ(Settings->IntEdit1->SelLength(), 3);
    TestHooks::TypeText(QStringLiteral("500"));
    EXPECT_EQ(Settings->IntEdit1->Value(), 500);
}

struct TCloseKey {
    const char* Name;
    Word Key;
    bool Closes;
};
const TCloseKey CloseKeys[] = {{"Esc", VK_ESCAPE, true}, {"Enter", VK_RETURN, true}, {"Space", VK_SPACE, false}};

class SettingsCloseKey : public SettingsWindow, public ::testing::WithParamInterface<TCloseKey> {};

TEST_P(SettingsCloseKey, ClosesOnEscAndEnter) {
    Create();
    Settings->Show();
    Settings->IntEdit1->SetFocus();
    TestHooks::PressKey(GetParam().Key);
    EXPECT_EQ(Settings->Visible(), !GetParam().Closes);
}

INSTANTIATE_TEST_SUITE_P(Keys, SettingsCloseKey, ::testing::ValuesIn(CloseKeys),
                         [](const ::testing::TestParamInfo<TCloseKey>& i) { return std::string(i.param.Name); });

}  // namespace
