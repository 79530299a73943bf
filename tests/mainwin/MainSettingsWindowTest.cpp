// The settings and help windows with the main window: the hot keys that
// become the start and stop commands' short cuts and hints, the decimals
// per range applied to Rоп when the window closes, the retry pause through
// "Настройки...", the exchange display, and the help command.
#include "tests/mainwin/MainWinFixture.h"

#include "app/UnitHelp.h"
#include "app/UnitSettings.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "ranges/Ranges.h"
#include "tests/support/ComboListChoice.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {

class SettingsWithMain : public MainWindowTest {
protected:
    TFormSettings* Settings = nullptr;

    void MakeSettings() {
        Settings = TCustomForm::Create<TFormSettings>(nullptr);
        FormSettings = Settings;
    }
    void TearDown() override {
        TCustomForm::ModalFormHook = nullptr;
        delete Settings;
        FormSettings = nullptr;
        MainWindowTest::TearDown();
    }
    void ChooseHotKey(TComboBox* list, int item) {
        list->SetItemIndex(item);
        if (list == Settings->CB_short_cut_start_compare)
            Settings->CB_short_cut_start_compareChange(list);
        else
            Settings->CB_short_cut_stop_compareChange(list);
    }
};

struct THotKeyCase {
    const char* Name;
    int StartBefore, StopBefore;  // items set first, in this order
    bool ChangeStart;             // then this list ...
    int Item;                     // ... takes this item
    int StartKey, StopKey;        // F number, 0 none
};

const THotKeyCase HotKeyCases[] = {
    // F5 for start while stop has F5: stop loses it.
    {"StartTakesStopsKey", 0, 4, true, 4, 5, 0},
    {"StopTakesStartsKey", 4, 0, false, 4, 0, 5},
    // "Нет" for start removes its short cut and the key part of its hint.
    {"StartNone", 2, 6, true, 0, 0, 7},
    {"BothDifferent", 0, 0, true, 11, 12, 0},
};

class SettingsHotKeysOnMain : public SettingsWithMain, public ::testing::WithParamInterface<THotKeyCase> {};

TEST_P(SettingsHotKeysOnMain, BecomeShortCutsAndHints) {
    const THotKeyCase& c = GetParam();
    MakeSettings();
    ChooseHotKey(Settings->CB_short_cut_start_compare, c.StartBefore);
    ChooseHotKey(Settings->CB_short_cut_stop_compare, c.StopBefore);
    ChooseHotKey(c.ChangeStart ? Settings->CB_short_cut_start_compare : Settings->CB_short_cut_stop_compare, c.Item);

    auto shortCut = [](int f) { return f ? ShortCut(static_cast<Word>(VK_F1 + f - 1), TShiftState()) : 0; };
    auto hint = [](const char* text, int f) {
        return String::fromUtf8(text) + (f ? QStringLiteral(" (F") + IntToStr(f) + u')' : String());
    };
    EXPECT_EQ(Main->NStart_Compare->ShortCut(), shortCut(c.StartKey));
    EXPECT_EQ(Main->NStop->ShortCut(), shortCut(c.StopKey));
    EXPECT_EQ(Main->TB_Compare->Hint(), hint("Начать компарирование", c.StartKey));
    EXPECT_EQ(Main->TB_Stop->Hint(), hint("Остановить компарирование", c.StopKey));
    EXPECT_EQ(ShortCutStartCompare, c.StartKey ? 111 + c.StartKey : 0);
    EXPECT_EQ(ShortCutStopCompare, c.StopKey ? 111 + c.StopKey : 0);
    EXPECT_EQ(Settings->CB_short_cut_start_compare->ItemIndex(), c.StartKey ? c.StartKey - 1 : 0);
    EXPECT_EQ(Settings->CB_short_cut_stop_compare->ItemIndex(), c.StopKey ? c.StopKey - 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsHotKeysOnMain, ::testing::ValuesIn(HotKeyCases),
                         [](const ::testing::TestParamInfo<THotKeyCase>& i) { return std::string(i.param.Name); });

// The hot key works as the command's key: pressed in the main window it
// runs the stop.
TEST_F(SettingsWithMain, HotKeyRunsTheCommand) {
    MakeSettings();
    ChooseHotKey(Settings->CB_short_cut_stop_compare, 2);  // F3
    int stops = 0;
    Main->NStop->OnClick = [&](TObject*) { ++stops; };
    Main->Show();
    TestHooks::PressKeyTo(Main, VK_F3);
    EXPECT_EQ(stops, 1);
    TestHooks::PressKeyTo(Main, VK_F4);
    EXPECT_EQ(stops, 1);
}

// The value list names each range and shows its decimals; a value chosen
// for the current range reaches Rоп as soon as Enter closes the window.
TEST_F(SettingsWithMain, DigitsTableAppliesToRrefOnClose) {
    Main->Combo_Res->SetItemIndex(5);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->FE_R20->SetValue(99.87654);
    MakeSettings();
    TValueListEditor* v = Settings->ValueListEditor1;
    ASSERT_EQ(v->RowCount(), 12);
    for (int r = 0; r < RangeCount; ++r) {
        EXPECT_EQ(v->Keys(r + 1), RangeNames[r]);
        EXPECT_EQ(v->Values(r + 1), IntToStr(Main->TableDigits[r]));
    }
    Settings->Show();
    TestHooks::Click(v, TPoint(20, v->CellRect(0, 6).Top + 5));
    ASSERT_EQ(v->Row(), 6);
    // "8" chosen in the row's list.
    ChooseInComboList(v->Editor(), 3);
    ASSERT_EQ(v->Row(), 6);
    ASSERT_EQ(v->Values(6), QStringLiteral("8"));
    // Another range's row changes that range's store only.
    v->SetValues(2, QStringLiteral("11"));
    TestHooks::SaveWindowPicture(Settings, SnapshotFolder(), QStringLiteral("settings_window"));
    TestHooks::PressKey(VK_RETURN);
    EXPECT_FALSE(Settings->Visible());
    EXPECT_EQ(Main->TableDigits[5], 8);
    EXPECT_EQ(Main->TableDigits[1], 11);
    EXPECT_EQ(Main->FE_R20->Digits(), 8);
    EXPECT_EQ(Main->FE_R20->Text(), QStringLiteral("99,87654000"));
    // Kept at the close of the program.
    Main->Close();
    TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
    EXPECT_EQ(ini.ReadInteger("TableDigits", "5", -1), 8);
    EXPECT_EQ(ini.ReadInteger("TableDigits", "1", -1), 11);
}

// "Настройки..." shows the window modally with the retry pause, which is
// written as soon as the window returns.
TEST_F(SettingsWithMain, RetryPauseThroughTheSettingsCommand) {
    MakeSettings();
    Main->LinkState.RetryPause = 1000;
    bool shown = false;
    TCustomForm::ModalFormHook = [&](TCustomForm* f) {
        shown = f == Settings;
        EXPECT_EQ(Settings->IntEdit1->Value(), 1000);
        Settings->IntEdit1->SetValue(250);
        Settings->IntEdit1->SetFocus();
        TestHooks::PressKey(VK_RETURN);
    };
    Main->N12->Click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Settings->Visible());
    EXPECT_EQ(Main->LinkState.RetryPause, 250);
    TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
    EXPECT_EQ(ini.ReadInteger("Data", "DELAY_REPEAT", -1), 250);
}

// A retry pause that is no whole number of milliseconds ("12-5", which
// reads as no number) is refused with its allowed range: the window stays
// with the edit, and nothing is written until a pause that is one is given.
TEST_F(SettingsWithMain, RetryPauseThatIsNoNumberIsRefused) {
    MakeSettings();
    Main->LinkState.RetryPause = 1000;
    bool refused = false;
    QObject scope;  // what the hook leaves pending goes with the test
    TCustomForm::ModalFormHook = [&](TCustomForm*) {
        Settings->IntEdit1->SetFocus();
        Settings->IntEdit1->SelectAll();
        TestHooks::TypeText(QStringLiteral("12-5"));
        TestHooks::PressKey(VK_RETURN);
        // The window's answer comes once the key's close is handled.
        QTimer::singleShot(0, &scope, [&] {
            refused = Boxes.Count() == 1 && Settings->Visible();
            EXPECT_EQ(Settings->ActiveControl(), Settings->IntEdit1);
            EXPECT_EQ(Settings->IntEdit1->SelLength(), 4);
            TestHooks::TypeText(QStringLiteral("125"));
            TestHooks::PressKey(VK_RETURN);
        });
    };
    Main->N12->Click();
    EXPECT_TRUE(refused);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_EQ(Boxes.Last().Text,
              QStringLiteral("Период повтора неудачной команды - целое число миллисекунд от 0 до 3600000."));
    EXPECT_FALSE(Settings->Visible());
    EXPECT_EQ(Main->LinkState.RetryPause, 125);
    TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
    EXPECT_EQ(ini.ReadInteger("Data", "DELAY_REPEAT", -1), 125);
}

// "Отображать обмен по USB" switches the USB reception progress on the
// status bar; the check boxes and hot keys reach the file at the close.
TEST_F(SettingsWithMain, CheckBoxesFollowedAndKept) {
    MakeSettings();
    EXPECT_TRUE(Main->ShowUSBExchange);
    Settings->Show();
    TestHooks::Click(Settings->CB_ShowUSBExchange);
    EXPECT_FALSE(Settings->CB_ShowUSBExchange->Checked());
    EXPECT_FALSE(Main->ShowUSBExchange);
    TestHooks::Click(Settings->CB_OhmmeterAutoStartMeas);
    ChooseHotKey(Settings->CB_short_cut_start_compare, 3);
    Settings->Close();
    Main->Close();
    TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
    EXPECT_FALSE(ini.ReadBool("Data", "process USB", true));
    EXPECT_TRUE(ini.ReadBool("Data", "auto start", false));
    EXPECT_EQ(ini.ReadInteger("Form", "ShortCutStartCompare", -1), 3);
}

// "Справка" (F1) hands the help file's bare name to the opener in the
// program's folder.
TEST_F(SettingsWithMain, HelpCommandOpensTheHelpFile) {
    TMenuItem* root = Main->MainMenu1->Items();
    EXPECT_EQ(root->Items(root->Count() - 1), Main->NHelp);
    EXPECT_EQ(Main->NHelp->Caption(), QStringLiteral("Справка"));
    EXPECT_EQ(Main->NHelp->ShortCut(), ShortCut(VK_F1, TShiftState()));
    {
        QFile f(ProgramFolder() + HelpFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const TProgramLauncher saved = HelpLauncher;
    std::vector<String> calls;
    HelpLauncher = [&](const String& p, const String& a, const String& f) {
        calls.push_back(p + u' ' + a + u' ' + f);
        return true;
    };
    Main->Show();
    TestHooks::PressKeyTo(Main, VK_F1);
    HelpLauncher = saved;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], QStringLiteral("xdg-open Comparison.chm ") + ProgramFolder());
    EXPECT_EQ(Boxes.Count(), 0);
}

// No help file is shipped: F1 then shows nothing at all, whatever the
// opener makes of the missing file.
TEST_F(SettingsWithMain, F1WithoutAHelpFileShowsNothing) {
    ASSERT_FALSE(FileExists(ProgramFolder() + HelpFileName));
    const TProgramLauncher saved = HelpLauncher;
    int calls = 0;
    HelpLauncher = [&](const String&, const String&, const String&) {
        ++calls;
        return false;
    };
    Main->Show();
    TestHooks::ProcessEvents();
    auto visibleWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() ? 1 : 0;
        return n;
    };
    const int before = visibleWindows();
    TestHooks::PressKeyTo(Main, VK_F1);
    TestHooks::ProcessEvents();
    HelpLauncher = saved;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(visibleWindows(), before);
}

}  // namespace
