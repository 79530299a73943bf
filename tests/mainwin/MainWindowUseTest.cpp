// The main window in long use: its menu bar keeps its Qt objects however
// often the command menu changes, the pauses of the exchange and the
// sequence are never cut short by a timer that fires early, the questions
// it asks open centred on it, and only a status bar in its sizeable corner
// shows a size grip.
#include "tests/mainwin/MainWinFixture.h"

#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/Clock.h"
#include "tests/support/LayoutKeys.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

class MainWindowUse : public MainWindowTest {
protected:
    qsizetype MenuObjects() const {
        // Menus built anew let the old ones go once the event loop is back
        // (a click of theirs may have caused it); the tests run no loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Main->View()->findChildren<QAction*>().size() + Main->View()->findChildren<QMenu*>().size();
    }
    // The bar's action that shows the item (its caption with its underlined
    // letter, a tab and the short cut follow it).
    QAction* ShownAction(TMenuItem* item) const {
        for (QAction* a : Main->View()->findChild<QMenuBar*>()->findChildren<QAction*>())
            if (a->text() == item->ShownCaption() || a->text().startsWith(item->ShownCaption() + u'\t')) return a;
        return nullptr;
    }
};

// Choosing the command of an exchange changes the hidden command menu every
// time; 1000 choices, and states of shown items changed as often, leave the
// Qt menus and actions as many as before, the shown ones following the
// items. Items that come and go rebuild the bar without leaving the old
// menus behind.
TEST_F(MainWindowUse, MenuChangesKeepTheQtObjects) {
    Main->Show();
    TestHooks::ProcessEvents();
    const qsizetype before = MenuObjects();
    QAction* parcels = ShownAction(Main->NShowParcels);
    QAction* start = ShownAction(Main->NStart_Compare);
    ASSERT_NE(parcels, nullptr);
    ASSERT_NE(start, nullptr);
    Main->LinkState.ToCalibrator = false;
    for (int i = 0; i < 1000; ++i) {
        Main->CommandItem(i % 2 ? cmdExchangeTest : cmdReadValue)->Click();
        Main->NShowParcels->SetChecked(i % 2 == 0);
        Main->NStart_Compare->SetEnabled(i % 2 == 0);
    }
    TestHooks::ProcessEvents();
    EXPECT_EQ(MenuObjects(), before);
    EXPECT_TRUE(Main->N24->Checked());
    // The same actions, showing the items' last states.
    EXPECT_EQ(ShownAction(Main->NShowParcels), parcels);
    EXPECT_FALSE(parcels->isChecked());
    EXPECT_FALSE(start->isEnabled());
    Main->NShowParcels->SetChecked(true);
    Main->NStart_Compare->SetEnabled(true);
    EXPECT_TRUE(parcels->isChecked());
    EXPECT_TRUE(start->isEnabled());
    Main->NStart_Compare->SetCaption(QStringLiteral("Начать"));
    EXPECT_EQ(start->text(), QStringLiteral("&Начать"));

    // A device item added and taken away again, many times: the device
    // menu becomes a sub-menu with one item and goes back to a plain item.
    qsizetype withItem = 0;
    for (int i = 0; i < 50; ++i) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(QStringLiteral("TZ651K USB (№ X)"));
        Main->NUSB_U->Add(item);
        TestHooks::ProcessEvents();
        if (i == 0) withItem = MenuObjects();
        ASSERT_GT(withItem, before);
        ASSERT_EQ(MenuObjects(), withItem) << i;
        ASSERT_NE(ShownAction(item), nullptr);
        Main->NUSB_U->Delete(Main->NUSB_U->IndexOf(item));
        TestHooks::ProcessEvents();
        ASSERT_EQ(MenuObjects(), before) << i;
    }
    // The rebuilt bar runs the items as before.
    ShownAction(Main->NShowParcels)->trigger();
    EXPECT_FALSE(Main->NShowParcels->Checked());
}

struct TPause {
    const char* Name;
    TTimer* TFormMain::*Timer;
    unsigned Ms;
};

void PrintTo(const TPause& p, std::ostream* os) {
    *os << p.Name;
}

// A clock the test moves by hand.
class TClockScope {
public:
    std::uint64_t Now = 1000000;
    TClockScope() {
        Clock::SetTickSource([this] { return Now; });
    }
    ~TClockScope() { Clock::SetTickSource({}); }
};

class MainWindowPauses : public MainWindowTest, public ::testing::WithParamInterface<TPause> {};

// Every pause and time limit of the exchange and the sequence, its timer
// firing early (as coarse system timers do, by up to 5 %): nothing happens
// before the monotonic clock shows the whole interval.
TEST_P(MainWindowPauses, NeverEndBeforeTheirTime) {
    const TPause& p = GetParam();
    TClockScope clock;
    TTimer* t = Main->*p.Timer;
    int fired = 0;
    t->OnTimer = [&](TObject*) { ++fired; };
    t->SetInterval(p.Ms);
    t->SetEnabled(true);
    clock.Now += p.Ms - p.Ms / 20 - 1;
    t->Elapsed();
    EXPECT_EQ(fired, 0);
    clock.Now += p.Ms / 20;
    t->Elapsed();
    EXPECT_EQ(fired, 0);
    clock.Now += 1;
    t->Elapsed();
    EXPECT_EQ(fired, 1);
    // The next interval counts in full from there.
    clock.Now += p.Ms - 1;
    t->Elapsed();
    EXPECT_EQ(fired, 1);
    t->SetEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(
    Timers, MainWindowPauses,
    ::testing::Values(TPause{"Command", &TFormMain::TimerCommand, 10}, TPause{"Settling", &TFormMain::TimerCommand, 2000},
                      TPause{"Poll", &TFormMain::TimerQuery, 120}, TPause{"FirstHighRangePoll", &TFormMain::TimerQuery, 500},
                      TPause{"Read", &TFormMain::TimerReadADC, 30},
                      TPause{"Watchdog", &TFormMain::TimerTimeOutQuery, 15000},
                      TPause{"UsbReceive", &TFormMain::TimerTimeOutUSB, 300},
                      TPause{"MessageOff", &TFormMain::TimerMessageOff, 2000}),
    [](const ::testing::TestParamInfo<TPause>& i) { return std::string(i.param.Name); });

// The settling pause after the DC-voltage mode, as the sequence arms it:
// the meter's control command does not go before 2 s have passed.
TEST_F(MainWindowTest, SettlingPauseIsNotCutShort) {
    TClockScope clock;
    Main->Phase = 1;
    Main->ComparisonState.CycleStart = true;
    Main->LinkState.ToCalibrator = false;
    Main->CommandItem(cmdDCVoltage)->Click();
    Main->HandOver();
    ASSERT_TRUE(Main->TimerCommand->Enabled());
    ASSERT_EQ(Main->TimerCommand->Interval(), 2000u);
    clock.Now += 1958;  // a coarse timer's early firing
    Main->TimerCommand->Elapsed();
    EXPECT_EQ(Main->LinkState.CommandCode, cmdDCVoltage);
    EXPECT_TRUE(Main->TimerCommand->Enabled());
    clock.Now += 42;
    Main->TimerCommand->Elapsed();
    EXPECT_EQ(Main->LinkState.CommandCode, cmdMeterControl);
    EXPECT_FALSE(Main->TimerCommand->Enabled());
    Main->Phase = 0;
}

// A question of the main window opens centred on it, wherever it stands
// (with room beside it for a box wider than the window: at the screen's
// edge the box is kept on the screen).
TEST_F(MainWindowTest, QuestionsOpenCentredOnTheMainWindow) {
    Main->SetBounds(120, 10, Main->Width(), 560);
    Main->Show();
    // As in the program: the main window is the application's.
    Application->SetMainForm(Main);
    TestHooks::ProcessEvents();
    // The recorder answers the boxes in the other tests; this one is shown.
    TMessageBoxHook recorder = SetMessageBoxHook({});
    std::vector<std::pair<QRect, String>> shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shown.emplace_back(box->frameGeometry(), box->windowTitle());
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Нет") || b->text() == QStringLiteral("ОК")) b->click();
        }
    });
    poll.start(10);
    // A finished comparison's result is there to store (on a range whose
    // window takes the Rоп shown).
    Main->Combo_Res->SetItemIndex(3);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->TakeRunResult();
    Main->TB_PutInArchiveClick(Main->TB_PutInArchive);
    MessageDlg(QStringLiteral("Перегрузка по входу! Компарирование остановлено."), mtError, TMsgDlgButtons{mbOK});
    poll.stop();
    SetMessageBoxHook(recorder);
    Application->SetMainForm(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second, QStringLiteral("Подтвердите"));
    EXPECT_EQ(shown[1].second, QStringLiteral("Ошибка"));
    const QPoint centre = Main->View()->frameGeometry().center();
    for (const auto& [frame, title] : shown) {
        EXPECT_LE(std::abs(frame.center().x() - centre.x()), 2) << title.toStdString();
        EXPECT_LE(std::abs(frame.center().y() - centre.y()), 2) << title.toStdString();
    }
}

// The recorded boxes name the window they belong to.
TEST_F(MainWindowTest, BoxesBelongToTheMainWindow) {
    Main->Show();
    Application->SetMainForm(Main);
    MessageDlg(QStringLiteral("Ошибка"), mtError, TMsgDlgButtons{mbOK});
    Application->SetMainForm(nullptr);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Parent, Main);
}

// The menus of the bar show underlined letters, each its own; Alt with one
// opens its menu in the Latin and in the Russian layout (the window system
// gives the layout's letter and the key of the Latin one), whatever control
// has the focus, and F10 selects the bar, Esc giving the keys back.
TEST_F(MainWindowTest, TheMenuBarOpensByItsUnderlinedLettersAndF10) {
    Main->Show();
    TestHooks::ProcessEvents();
    auto* bar = Main->View()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList letters;
    for (QAction* a : bar->actions()) {
        if (!a->isVisible()) continue;
        const QChar l = AccelCharOf(a->text());
        EXPECT_FALSE(l.isNull()) << a->text().toStdString();
        EXPECT_FALSE(letters.contains(l.toUpper())) << a->text().toStdString();
        letters << l.toUpper();
    }
    EXPECT_EQ(letters.join(QString()), QStringLiteral("ГСП"));
    TWinControl* focused = Main->ActiveControl();
    ASSERT_NE(focused, nullptr);
    ASSERT_TRUE(focused->Focused());
    const struct {
        TMenuItem* Menu;
        TLayoutKey Key;
    } menus[] = {{Main->NMain, {'U', 30, "г"}}, {Main->NLink, {'C', 54, "с"}}};
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian layout" : "Latin layout");
        for (const auto& m : menus) {
            SCOPED_TRACE(m.Menu->Caption().toStdString());
            PressInLayout(m.Key, russian, TShiftState{ssAlt});
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(open->title(), m.Menu->ShownCaption());
            TestHooks::PressKey(VK_ESCAPE);
            TestHooks::ProcessEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(Main->ActiveControl(), focused);
            // Offscreen the closed menu keeps the activation, which a window
            // system hands back to the window.
            Main->SetFocus();
            TestHooks::ProcessEvents();
            EXPECT_TRUE(focused->Focused());
        }
    }
    TestHooks::PressKey(VK_F10);
    EXPECT_EQ(bar->activeAction(), bar->actions().value(0));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::ProcessEvents();
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_TRUE(focused->Focused());
}

// The letters underlined in an open menu, and on the bar once F10 has
// selected it, act in the Latin and in the Russian layout alike, as Alt with
// a letter of the bar does: the key of «Автопоиск приборов по USB» (А, the
// key F) ticks it, the key of «COM для TZ651С» (the Latin C) opens its menu.
// In each menu every item has a letter of its own («COM...» too, whose
// letters «COM1».. «COM3» have).
TEST_F(MainWindowTest, TheOpenMenusLettersActInBothLayouts) {
    Main->Show();
    TestHooks::ProcessEvents();
    auto* bar = Main->View()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        QStringList letters;
        for (QAction* a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator()) continue;
            const QChar l = AccelCharOf(a->text());
            EXPECT_FALSE(l.isNull()) << a->text().toStdString();
            EXPECT_FALSE(letters.contains(l.toUpper())) << a->text().toStdString();
            letters << l.toUpper();
        }
    }
    auto open = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    auto closeAll = [&] {
        while (open()) TestHooks::PressKey(VK_ESCAPE);
        if (bar->activeAction()) TestHooks::PressKey(VK_ESCAPE);
        TestHooks::ProcessEvents();
        Main->SetFocus();
    };
    const TLayoutKey link{'C', 54, "с"}, autosearch{'F', 41, "а"}, comI{'C', 54, "с"};
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian layout" : "Latin layout");
        const bool searching = Main->NAutosearchUSB->Checked();
        PressInLayout(link, russian, TShiftState{ssAlt});
        ASSERT_NE(open(), nullptr);
        PressInLayout(autosearch, russian, TShiftState());
        EXPECT_NE(Main->NAutosearchUSB->Checked(), searching);
        closeAll();

        PressInLayout(link, russian, TShiftState{ssAlt});
        ASSERT_NE(open(), nullptr);
        PressInLayout(comI, russian, TShiftState());
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(open()->title(), Main->NCOM_I->ShownCaption());
        closeAll();

        // F10, then the letter of «Связь» with no Alt.
        TestHooks::PressKey(VK_F10);
        ASSERT_NE(bar->activeAction(), nullptr);
        PressInLayout(link, russian, TShiftState());
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(open()->title(), Main->NLink->ShownCaption());
        closeAll();
    }
}

// The window's two status bars lie one over the other: only the lower one,
// in the corner of the window that can be sized, shows a grip.
TEST_F(MainWindowTest, OnlyTheCornerStatusBarShowsASizeGrip) {
    Main->Show();
    TestHooks::ProcessEvents();
    TStatusBar* lower = Main->StatusBar1->Top() > Main->StatusBar2->Top() ? Main->StatusBar1 : Main->StatusBar2;
    TStatusBar* upper = lower == Main->StatusBar1 ? Main->StatusBar2 : Main->StatusBar1;
    EXPECT_FALSE(upper->ShowsSizeGrip());
    EXPECT_EQ(lower->ShowsSizeGrip(), Main->BorderStyle() == bsSizeable);
    TestHooks::SaveWindowPicture(Main, SnapshotFolder(), QStringLiteral("mainwin-status-bars"));
}

}  // namespace

// Ctrl+A in the main window's number edits selects the whole number; the
// number typed next replaces it (N: 5, not 85).
TEST_F(MainWindowTest, CtrlAInTheNumberEditsSelectsTheNumberAndTypingReplacesIt) {
    Main->Show();
    TestHooks::ProcessEvents();
    // Zero set at every interval: the interval edit shows.
    if (Main->CB_SetZero->Checked()) TestHooks::Click(Main->CB_SetZero);
    ASSERT_TRUE(Main->IE_Interval->Visible());
    struct Case {
        TCustomEdit* Edit;
        const char* Typed;
        const char* Shown;
    } cases[] = {{Main->IE_NumMeas, "5", "5"}, {Main->IE_Interval, "3", "3"}, {Main->FE_R20, "2", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit->Name().toStdString());
        c.Edit->SetFocus();
        TestHooks::ProcessEvents();
        ASSERT_TRUE(c.Edit->Focused());
        const String before = c.Edit->Text();
        TestHooks::PressKey(VK_END);
        ASSERT_EQ(c.Edit->SelLength(), 0);
        TestHooks::PressKey('A', TShiftState{ssCtrl});
        EXPECT_EQ(c.Edit->SelStart(), 0);
        EXPECT_EQ(c.Edit->SelLength(), int(before.size()));
        TestHooks::TypeText(QString::fromLatin1(c.Typed));
        EXPECT_EQ(c.Edit->Text(), QString::fromLatin1(c.Shown));
    }
}
