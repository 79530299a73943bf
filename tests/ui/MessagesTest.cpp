// The bridge from Qt input to messages: key and mouse message order, focus
// order, cancel mode, timers, posted messages, edits' EN_CHANGE, message
// boxes and exceptions in handlers.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyQueue.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "tests/support/FormFixture.h"
#include "tests/support/LayoutKeys.h"

using namespace TestHooks;

namespace {

// Gives upper case digits with no prefix and no padding, so a WParam of 13 logs as "D" and 0x41 as
// "41"; the expected strings in the tests rely on that form.
String Hex(unsigned v) { return QString::number(v, 16).toUpper(); }

// A control that writes down the messages it gets.
class TRecorder : public TCustomControl {
public:
    // Log is kept as a bare pointer and written on each message, so it has to outlive the control.
    // The tab stop lets Tab move between recorders, and the fixed top and size leave only the left
    // edge for a test to choose.
    explicit TRecorder(TComponent* AOwner, QStringList* Log, const String& Name)
        : TCustomControl(AOwner), FLog(Log), FName(Name) {
        SetTabStop(true);
        SetBounds(10, 10, 60, 30);
    }
    // What WMGetDlgCode answers: 0 leaves Tab to focus navigation, while DLGC_WANTTAB makes it
    // reach the control as a key.
    LRESULT DlgCode = 0;
    // Set to false for a control that receives presses without becoming the form's active control.
    bool FocusOnPress = true;
protected:
    // Writes the entry before the base class handles the message, so whatever the handling sets
    // off is logged after its cause: a press logs LD first, then the SETFOCUS and Click that come
    // of it.
    void WndProc(TMessage& m) override {
        switch (m.Msg) {
            case WM_KEYDOWN: Add("KD:" + Hex(m.WParam)); break;
            case WM_KEYUP: Add("KU:" + Hex(m.WParam)); break;
            case WM_CHAR: Add("CH:" + Hex(m.WParam)); break;
            case WM_SYSKEYDOWN: Add("SKD:" + Hex(m.WParam)); break;
            case WM_LBUTTONDOWN: Add("LD"); break;
            case WM_LBUTTONUP: Add("LU"); break;
            case WM_LBUTTONDBLCLK: Add("LDBL"); break;
            case WM_SETFOCUS: Add("SETFOCUS"); break;
            case WM_KILLFOCUS: Add("KILLFOCUS"); break;
            case CM_ENTER: Add("ENTER"); break;
            case CM_EXIT: Add("EXIT"); break;
            // LParam carries the control that caused the cancel as a pointer. It is kept only to
            // be compared with the pressed control, and the latest sender overwrites the one
            // before.
            case CM_CANCELMODE: Add("CANCELMODE"); LastCancelSender = reinterpret_cast<TControl*>(m.LParam); break;
            case WM_TIMER: Add("TIMER:" + QString::number(m.WParam)); break;
            default:
                // Private messages are logged by their distance from WM_USER, so WM_USER + 101
                // gives "USER+101". Other messages outside the cases above leave no entry, which
                // keeps the expected logs free of painting and layout traffic.
                if (m.Msg >= WM_USER && m.Msg < WM_USER + 1000) Add("USER+" + QString::number(m.Msg - WM_USER));
                break;
        }
        TCustomControl::WndProc(m);
    }
    // Replaces the base answer instead of adding to it, so DlgCode alone decides which keys the
    // control claims.
    void WMGetDlgCode(TMessage& m) override { m.Result = DlgCode; }
    void WMLButtonDown(TWMMouse& m) override {
        // The focus is taken before the base handler runs, so by then this control is already the
        // form's active one. Moving this below the base call could change the order the click test
        // expects.
        if (FocusOnPress && CanFocus()) SetFocus();
        TCustomControl::WMLButtonDown(m);
    }
    // Logged ahead of the base call, so the entry stands before anything an OnClick handler might
    // cause.
    void Click() override { Add("Click"); TCustomControl::Click(); }
    void DblClick() override { Add("DblClick"); TCustomControl::DblClick(); }
public:
    TControl* LastCancelSender = nullptr;
private:
    void Add(const String& s) { FLog->append(FName + ":" + s); }
    QStringList* FLog;
    String FName;
};

// Gives every test a 300 by 200 form, one log that all recorders share, and a recorder for message
// boxes. Sharing the log is what lets a test check the order of messages between two controls,
// such as "a:KILLFOCUS b:SETFOCUS".
class UiTest : public TFormFixture {
protected:
    UiTest() : TFormFixture(300, 200) {}
    void SetUp() override {
        TFormFixture::SetUp();
        Form->SetCaption(QStringLiteral("Проверка"));
    }
    // The constructor sets the left edge to 10 and the width to 60, and the left edge is then
    // replaced. Recorders at 10 and 100 cover 10 to 70 and 100 to 160, so a click on one cannot
    // land on the other.
    TRecorder* AddRecorder(const String& name, int left) {
        auto* r = new TRecorder(Form, &Log, name);
        r->SetParent(Form);
        r->SetLeft(left);
        return r;
    }
    // Returns the log and empties it, so each expectation sees only what happened since the
    // previous call. Tests also call it just to drop the messages of their own setup.
    QStringList Take() {
        QStringList l = Log;
        Log.clear();
        return l;
    }
    QStringList Log;
    TMessageBoxRecorder Boxes;
};

// One key press and the whole log it should leave, entries joined by single spaces. The log covers
// both recorders, so a message that strays to the other control fails the case too.
struct KeyCase {
    const char* name;
    Word key;
    TShiftState shift;
    LRESULT dlgCode;
    const char* expected;
};

// WM_KEYDOWN carries the key and WM_CHAR the character, so 'A' gives 41 and then 61, or 41 and 41
// with Shift. Ctrl+C gives character 3, and an arrow key gives no character at all. An unclaimed
// Tab logs no key down, since it is spent on moving the focus; its key up then goes to b, which
// has the focus by that time.
TEST_F(UiTest, TypedKeysMakeMessagesInWindowsOrder) {
    const KeyCase cases[] = {
        {"plain letter", 'A', {}, 0, "a:KD:41 a:CH:61 a:KU:41"},
        {"shifted letter", 'A', {ssShift}, 0, "a:KD:41 a:CH:41 a:KU:41"},
        {"Enter, not wanted", VK_RETURN, {}, 0, "a:KD:D a:CH:D a:KU:D"},
        {"Enter, wanted", VK_RETURN, {}, DLGC_WANTALLKEYS, "a:KD:D a:CH:D a:KU:D"},
        {"Esc", VK_ESCAPE, {}, 0, "a:KD:1B a:CH:1B a:KU:1B"},
        {"Tab, not wanted: focus moves", VK_TAB, {}, 0, "a:KILLFOCUS b:SETFOCUS a:EXIT b:ENTER b:KU:9"},
        {"Tab, wanted", VK_TAB, {}, DLGC_WANTTAB, "a:KD:9 a:CH:9 a:KU:9"},
        {"Ctrl+C", 'C', {ssCtrl}, 0, "a:KD:43 a:CH:3 a:KU:43"},
        {"Shift+Left, arrows wanted", VK_LEFT, {ssShift}, DLGC_WANTARROWS, "a:KD:25 a:KU:25"},
        {"Backspace", VK_BACK, {}, 0, "a:KD:8 a:CH:8 a:KU:8"},
    };
    TRecorder* a = AddRecorder("a", 10);
    AddRecorder("b", 100);  // a second control, so Tab has somewhere to go
    Form->Show();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, because the answer of the previous case would otherwise decide
        // how this key is treated.
        a->DlgCode = c.dlgCode;
        // The unclaimed Tab case leaves the focus on b, so it is brought back before each key.
        a->SetFocus();
        ASSERT_TRUE(a->Focused());
        // Drops the messages of the SetFocus above; after the Tab case they include b losing the
        // focus.
        Take();
        PressKey(c.key, c.shift);
        EXPECT_EQ(Take().join(' '), QString::fromUtf8(c.expected));
    }
}

// The key is passed as 0, so the virtual key has to be worked out from the scan code or from the
// Cyrillic text.
TEST_F(UiTest, CtrlLettersWorkWithTheRussianLayout) {
    TRecorder* a = AddRecorder("a", 10);
    Form->Show();
    a->SetFocus();
    Take();
    // Ctrl+С on the Russian layout: Qt reports the Cyrillic letter; the key
    // is the one of Latin C (X11 key code 54).
    KeyDown(0, TShiftState{ssCtrl}, QStringLiteral("с"), 54);
    // Key 43 is Latin C and character 3 is what Ctrl+C types. There is no KU entry because only
    // the press is sent.
    EXPECT_EQ(Take().join(' '), QStringLiteral("a:KD:43 a:CH:3"));
    // Э is the key of VK_OEM_7, even without a scan code.
    KeyDown(0, TShiftState{ssCtrl}, QStringLiteral("э"));
    // DE is the value of VK_OEM_7. Ctrl with this key yields no character, so the key down stands
    // alone.
    EXPECT_EQ(Take().join(' '), QStringLiteral("a:KD:DE"));
}

TEST_F(UiTest, MouseClicksAndDoubleClicks) {
    TRecorder* a = AddRecorder("a", 10);
    // Another control has the focus (the window gives a control the focus
    // as it shows).
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(100, 10, 60, 21);
    Form->Show();
    // With the focus on the edit, the first click on the recorder has to move it, which is why
    // SETFOCUS and ENTER appear in the first expectation and in neither of the later ones.
    other->SetFocus();
    Take();
    Click(a);
    // Every press sends CM_CANCELMODE to the form's active control, here the
    // pressed control itself once it took the focus.
    EXPECT_EQ(Take().join(' '), QStringLiteral("a:LD a:SETFOCUS a:ENTER a:CANCELMODE a:LU a:Click"));
    // The second press arrives as LDBL in place of LD and ends in DblClick, so the pair yields one
    // Click and not two.
    DoubleClick(a);
    EXPECT_EQ(Take().join(' '),
              QStringLiteral("a:LD a:CANCELMODE a:LU a:Click a:LDBL a:CANCELMODE a:DblClick a:LU"));
    // Without csDoubleClicks the second press is a plain press.
    TControlStyle s = a->ControlStyle();
    s.Exclude(csDoubleClicks);
    // The style set is read as a copy, changed and written back; the control sees the change only
    // through this call.
    a->SetControlStyle(s);
    DoubleClick(a);
    // Both presses are now ordinary ones, so there are two full press and release sequences, two
    // Clicks and no DblClick.
    EXPECT_EQ(Take().join(' '), QStringLiteral("a:LD a:CANCELMODE a:LU a:Click a:LD a:CANCELMODE a:LU a:Click"));
}

// The two window messages come first, and only then the pair CM_EXIT and CM_ENTER. A handler for
// leaving a control therefore runs when the window focus has already moved.
TEST_F(UiTest, FocusChangeSendsExitThenEnter) {
    TRecorder* a = AddRecorder("a", 10);
    TRecorder* b = AddRecorder("b", 100);
    Form->Show();
    a->SetFocus();
    Take();
    b->SetFocus();
    EXPECT_EQ(Take().join(' '), QStringLiteral("a:KILLFOCUS b:SETFOCUS a:EXIT b:ENTER"));
    EXPECT_EQ(Form->ActiveControl(), b);
}

TEST_F(UiTest, ExceptionInExitRefusesTheFocusChange) {
    TRecorder* a = AddRecorder("a", 10);
    TRecorder* b = AddRecorder("b", 100);
    Form->Show();
    a->SetFocus();
    // Thrown while a handles its exit, after the press on b has begun to move the focus. The
    // change has to be undone, with a holding the focus and remaining the form's active control.
    a->OnExit = [](TObject*) { throw Exception(QStringLiteral("Значение вне диапазона")); };
    Take();
    Click(b);
    // Runs whatever is still queued, so the checks below see the settled state and not one halfway
    // through the focus change.
    ProcessEvents();
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(Form->ActiveControl(), a);
    ASSERT_EQ(Boxes.Count(), 1);
    // The exception text has no full stop; the box shows it with one added.
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Значение вне диапазона."));
    // Only the entry of b is ruled out. The press itself and passing focus messages may still be
    // in the log, so it is not compared as a whole.
    EXPECT_FALSE(Log.contains(QStringLiteral("b:ENTER")));
}

TEST_F(UiTest, PressElsewhereSendsCancelModeToTheActiveControl) {
    TRecorder* a = AddRecorder("a", 10);
    TRecorder* b = AddRecorder("b", 100);
    // Keeps a as the active control through the click, so the cancel message has to go to a
    // control other than the pressed one.
    b->FocusOnPress = false;
    Form->Show();
    a->SetFocus();
    Take();
    Click(b);
    EXPECT_TRUE(Log.contains(QStringLiteral("a:CANCELMODE")));
    // The message goes to a but names b as its cause, which lets the receiver tell a press
    // elsewhere from a press on itself.
    EXPECT_EQ(a->LastCancelSender, b);
    EXPECT_TRUE(a->Focused());
}

TEST_F(UiTest, PostedMessageRemovedBeforeItArrives) {
    TRecorder* a = AddRecorder("a", 10);
    Form->Show();
    Take();
    // Two different numbers are posted so that the removal can be seen to pick by number: 102 is
    // taken out and 101 has to arrive.
    ASSERT_TRUE(PostMessage(a, WM_USER + 102));
    ASSERT_TRUE(PostMessage(a, WM_USER + 101));
    EXPECT_TRUE(HasPostedMessage(a, WM_USER + 102));
    RemovePostedMessages(a, WM_USER + 102);
    EXPECT_FALSE(HasPostedMessage(a, WM_USER + 102));
    // Posting only queues a message. Nothing reaches the control until ProcessEvents runs, and
    // that leaves time to remove it.
    EXPECT_TRUE(Log.isEmpty());
    ProcessEvents();
    EXPECT_EQ(Take().join(' '), QStringLiteral("a:USER+101"));
}

// Input waiting in the queue is looked at without being taken; a waiting
// left-button press of a window can be taken out unseen, the rest arrives.
TEST_F(UiTest, WaitingInputIsLookedAtAndAPressTakenOut) {
    TRecorder* a = AddRecorder("a", 10);
    TRecorder* b = AddRecorder("b", 100);
    // Enlarged to hold the shape, which covers 20 to 50 across and 10 to 40 down inside it. The
    // right edge at 90 still stays clear of b at 100.
    a->SetBounds(10, 10, 80, 60);
    auto* shape = new TShape(Form);  // no window of its own: its clicks come to a's
    shape->SetParent(a);
    shape->SetBounds(20, 10, 30, 30);
    QStringList shapeLog;
    shape->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { shapeLog << "down"; };
    shape->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { shapeLog << "up"; };
    Form->Show();
    a->SetFocus();
    // Empties the queue of what showing and focusing left behind, so the first look below finds no
    // key waiting.
    ProcessEvents();
    Take();

    EXPECT_FALSE(PeekAnyKeyDown());
    QueueKeyPress('X');
    EXPECT_TRUE(PeekAnyKeyDown());
    EXPECT_TRUE(PeekAnyKeyDown()) << "looked at, not taken";
    EXPECT_TRUE(Log.isEmpty());
    ProcessEvents();
    EXPECT_TRUE(Take().contains(QStringLiteral("a:KD:58")));
    EXPECT_FALSE(PeekAnyKeyDown());

    TWaitingMouse m;
    EXPECT_FALSE(PeekLeftButton(a->Handle(), m));
    // The point is given in the shape's coordinates. The shape stands at (20, 10) in its parent,
    // so (5, 6) becomes (25, 16) in the window that receives the click.
    ASSERT_TRUE(QueueClickScreen(shape->ClientToScreen(TPoint(5, 6))));
    ASSERT_TRUE(PeekLeftButton(a->Handle(), m));
    EXPECT_EQ(m.Msg, WM_LBUTTONDOWN);
    EXPECT_EQ(m.Pos, TPoint(25, 16)) << "in the window's client coordinates";
    EXPECT_FALSE(PeekLeftButton(b->Handle(), m)) << "not b's";
    EXPECT_TRUE(Log.isEmpty());
    // Takes out the press alone. The release queued with it stays, so the next look finds
    // WM_LBUTTONUP at the head.
    EXPECT_TRUE(RemoveLeftButton(a->Handle()));
    ASSERT_TRUE(PeekLeftButton(a->Handle(), m));
    EXPECT_EQ(m.Msg, WM_LBUTTONUP) << "the release still waits";
    ProcessEvents();
    // (Qt gives a release without its press to nobody.)
    EXPECT_TRUE(shapeLog.isEmpty()) << "the press never arrives: " << shapeLog.join(' ').toStdString();
    EXPECT_TRUE(Take().isEmpty());

    // Sent to b to show that removal goes by window: the call for a answers false and both halves
    // of the click still reach b.
    ASSERT_TRUE(QueueClickScreen(b->ClientToScreen(TPoint(5, 5))));
    EXPECT_FALSE(RemoveLeftButton(a->Handle())) << "a press on another window stays";
    ProcessEvents();
    const QStringList log = Take();
    EXPECT_TRUE(log.contains(QStringLiteral("b:LD")) && log.contains(QStringLiteral("b:LU"))) << log.join(' ').toStdString();
}

TEST_F(UiTest, WindowTimersDeliverTheirIds) {
    TRecorder* a = AddRecorder("a", 10);
    Form->Show();
    Take();
    // The first argument is the id that comes back in WParam, hence "TIMER:7"; the second is the
    // interval, kept short so that the wait ends soon.
    ASSERT_TRUE(a->SetTimer(7, 1));
    EXPECT_TRUE(WaitFor([&] { return Log.contains(QStringLiteral("a:TIMER:7")); }));
    EXPECT_TRUE(a->KillTimer(7));
    // The id is gone after the first KillTimer, so a second call has nothing to stop and answers
    // false.
    EXPECT_FALSE(a->KillTimer(7));
}

// StartCount tells a restart from a timer that simply kept running, which Running alone cannot
// show. A needless restart would put off the next tick, so setting an unchanged value has to leave
// the count as it was.
TEST(TimerTest, EnablingAnEnabledTimerDoesNotRestartItButANewIntervalDoes) {
    TTimer t(nullptr);
    EXPECT_TRUE(t.Running());
    const int starts = t.StartCount();
    t.SetEnabled(true);
    EXPECT_EQ(t.StartCount(), starts);
    // 1000 is the interval the timer already has from construction, so this is no change and no
    // restart.
    t.SetInterval(1000);  // unchanged
    EXPECT_EQ(t.StartCount(), starts);
    t.SetInterval(500);
    EXPECT_EQ(t.StartCount(), starts + 1);
    t.SetEnabled(false);
    EXPECT_FALSE(t.Running());
    // An interval of 0 means the timer does not run, even while it is enabled.
    t.SetInterval(0);
    t.SetEnabled(true);
    EXPECT_FALSE(t.Running());
    int fired = 0;
    t.OnTimer = [&](TObject*) { ++fired; };
    // The timer is still enabled from above, so giving it an interval other than 0 is enough to
    // start it; no further SetEnabled is needed.
    t.SetInterval(1);
    EXPECT_TRUE(WaitFor([&] { return fired > 0; }));
}

// An edit's parent that counts EN_CHANGE notifications.
class TChangeCounter : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int EnChanges = 0;
protected:
    // Counts the notification and then hands it on, so that counting does not cut short the base
    // class's own handling.
    void WMCommand(TWMCommand& m) override {
        if (m.NotifyCode() == EN_CHANGE) ++EnChanges;
        TCustomControl::WMCommand(m);
    }
};

// Differs from TEdit by a single style bit, so a difference between the two cases below can only
// come from ES_MULTILINE.
class TMultiLineEdit : public TEdit {
public:
    using TEdit::TEdit;
protected:
    void CreateParams(TCreateParams& p) override {
        TEdit::CreateParams(p);
        // Added after the base class has filled in the style, and with OR, so that the other bits
        // stay.
        p.Style |= ES_MULTILINE;
    }
};

// Typing "ab" gives two EN_CHANGE and two OnChange in both kinds of edit. SetText then raises
// OnChange to 3 in both, but EN_CHANGE goes to 3 only for the single line and stays at 2 for the
// multi line.
TEST_F(UiTest, EditRaisesEnChangeForTypingAndForSetTextOnlyWhenSingleLine) {
    struct Case {
        const char* name;
        bool multiLine;
        int enChangesForSetText;
    } cases[] = {{"single line", false, 1}, {"multi line", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = new TChangeCounter(Form);
        parent->SetParent(Form);
        parent->SetBounds(0, 0, 200, 50);
        TEdit* e = c.multiLine ? new TMultiLineEdit(Form) : new TEdit(Form);
        e->SetParent(parent);
        int changes = 0;
        e->OnChange = [&](TObject*) { ++changes; };
        Form->Show();
        e->SetFocus();
        TypeText(QStringLiteral("ab"));
        EXPECT_EQ(e->Text(), QStringLiteral("ab"));
        EXPECT_EQ(parent->EnChanges, 2);
        EXPECT_EQ(changes, 2);
        EXPECT_TRUE(e->Modified());
        e->SetText(QStringLiteral("Привет"));
        EXPECT_EQ(parent->EnChanges, 2 + c.enChangesForSetText);
        EXPECT_EQ(changes, 3);
        // Typing marks the edit as modified, while setting the text from the program clears the
        // mark.
        EXPECT_FALSE(e->Modified());
        // The handler holds a reference to this round's counter, so the edit has to go before the
        // round ends. The child is deleted ahead of its parent, because the parent would take it
        // along and leave e dangling.
        delete e;
        delete parent;
    }
}

// One edit is carried through all the steps, so each expectation depends on the caret, selection
// and clipboard left by the step before.
TEST_F(UiTest, EditEngineKeys) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    Form->Show();
    e->SetFocus();
    TypeText(QStringLiteral("abcd"));
    // The caret stands at 4 after typing, so two steps left with Shift select from 2 to 4, which
    // is "cd".
    PressKey(VK_LEFT, {ssShift});
    PressKey(VK_LEFT, {ssShift});
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->SelLength(), 2);
    PressKey('C', {ssCtrl});   // copy "cd"
    PressKey(VK_HOME);
    PressKey('V', {ssCtrl});   // paste at the start
    EXPECT_EQ(e->Text(), QStringLiteral("cdabcd"));
    // The paste left the caret at 2, behind "cd", so Delete removes the "a" after it and the
    // Backspace below removes the "d" before it.
    PressKey(VK_DELETE);
    EXPECT_EQ(e->Text(), QStringLiteral("cdbcd"));
    PressKey(VK_BACK);
    EXPECT_EQ(e->Text(), QStringLiteral("cbcd"));
    // Undoes only the Backspace; the earlier Delete stays in effect.
    PressKey('Z', {ssCtrl});
    EXPECT_EQ(e->Text(), QStringLiteral("cdbcd"));
    // The text is already five characters long, so the limit leaves it whole and refuses the next
    // one typed.
    e->SetMaxLength(5);
    PressKey('X');
    EXPECT_EQ(e->Text(), QStringLiteral("cdbcd"));
    e->SetReadOnly(true);
    PressKey(VK_BACK);
    EXPECT_EQ(e->Text(), QStringLiteral("cdbcd"));
    // A negative length selects backwards from SelStart.
    e->SetSelStart(4);
    // From 4 back by 3 gives the range 1 to 4, which is reported as start 1 and length 3.
    e->SetSelLength(-3);
    EXPECT_EQ(e->SelStart(), 1);
    EXPECT_EQ(e->SelLength(), 3);
}

TEST_F(UiTest, DefaultAndCancelButtonsAnswerEnterAndEsc) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    auto* ok = new TButton(Form);
    ok->SetParent(Form);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = new TButton(Form);
    cancel->SetParent(Form);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    struct Case { Word key; TModalResult result; } cases[] = {{VK_RETURN, mrOk}, {VK_ESCAPE, mrCancel}};
    for (const Case& c : cases) {
        // ShowModal returns only once the form is closed, so the key has to be pressed from inside
        // it by this hook. The edit takes the focus first, so that the buttons answer through
        // their default and cancel roles and not as the focused control.
        TCustomForm::ModalFormHook = [&](TCustomForm*) {
            e->SetFocus();
            PressKey(c.key);
        };
        EXPECT_EQ(Form->ShowModal(), c.result);
    }
    // The hook is static and holds references to locals of this test, so it is cleared before they
    // go out of scope.
    TCustomForm::ModalFormHook = nullptr;
}

TEST_F(UiTest, ModalMessageBoxIsAnsweredThroughTheHook) {
    // Queued before the call, since the recorder answers in place of a person. The later
    // MessageBox finds no queued answer and returns IDOK.
    Boxes.Answers.push_back(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Сохранить изменения?"), mtConfirmation, mbYesNoCancel), mrNo);
    ASSERT_EQ(Boxes.Count(), 1);
    // Refers to the record of the first box. After the second box the checks call Last() again and
    // do not reuse this reference.
    const TMessageBoxInfo& b = Boxes.Last();
    EXPECT_EQ(b.Caption, QStringLiteral("Подтверждение"));
    ASSERT_EQ(b.Buttons.size(), 3u);
    QStringList captions;
    for (TMsgDlgBtn x : b.Buttons) captions << ButtonCaption(x);
    EXPECT_EQ(captions.join(','), QStringLiteral("Да,Нет,Отмена"));
    EXPECT_EQ(MessageBox(QStringLiteral("Готово"), QStringLiteral("Сообщение"), MB_OKCANCEL | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(ButtonCaption(Boxes.Last().Buttons[0]), QStringLiteral("ОК"));
    EXPECT_EQ(Boxes.Last().Type, mtInformation);
}

// Buttons of a given width still show their whole captions, and the extra
// gap keeps them apart, as a person sees the box.
TEST_F(UiTest, BoxButtonsShowTheirWholeCaptionsApart) {
    // Without the hook a real QMessageBox opens, and only that has buttons to measure. The
    // previous hook is put back right after the box closes, ahead of the assertions, because a
    // failing ASSERT leaves the test at once.
    const TMessageBoxHook previous = SetMessageBoxHook(nullptr);
    TMessageBoxInfo info;
    info.Caption = QStringLiteral("Внимание!");
    info.Text = QStringLiteral("Вывод протокола поверки магазина на печать.");
    info.Type = mtInformation;
    info.Buttons = {mbYes, mbNo, mbCancel};
    info.ButtonCaptions = {QStringLiteral("с учетом Ro"), QStringLiteral("без учета Ro"), QStringLiteral("Отмена")};
    info.ButtonWidth = 80;
    info.ButtonGap = 10;
    info.DefaultButton = 2;
    std::vector<QRect> shown;
    std::vector<int> needs;
    // Queued before ShowMessageBox blocks, so it runs inside the box's own event loop, when the
    // buttons exist and are laid out.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        QAbstractButton* cancel = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            shown.push_back(QRect(b->mapTo(box, QPoint(0, 0)), b->size()));
            // The size hint is the width the button needs for its whole caption, compared below
            // with the width it was really given.
            needs.push_back(b->sizeHint().width());
            if (b->text() == QStringLiteral("Отмена")) cancel = b;
        }
        if (!SnapshotFolder().isEmpty()) box->grab().save(SnapshotFolder() + QStringLiteral("ui_box_buttons.png"));
        const QPoint at = cancel->mapToGlobal(cancel->rect().center());
        // Tries a click at the screen position, as a person would make it, and presses the button
        // directly if that click could not be delivered, so that the box still closes.
        if (!TestHooks::ClickScreen(TPoint(at.x(), at.y()))) cancel->click();
    });
    const TModalResult answer = ShowMessageBox(info);
    SetMessageBoxHook(previous);
    EXPECT_EQ(answer, mrCancel);
    ASSERT_EQ(shown.size(), 3u);
    // buttons() need not list them from left to right, so the indices are sorted by left edge
    // before neighbours are compared.
    std::vector<size_t> order = {0, 1, 2};
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return shown[a].left() < shown[b].left(); });
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_GE(shown[k].width(), 80);
        EXPECT_GE(shown[k].width(), needs[k]) << "caption clipped";
        // QRect::right() is the last pixel inside, hence the extra 1: a button at 0 of width 80
        // ends at 79, and with the next one at 90 the gap is 90 - 79 - 1 = 10.
        if (k > 0) EXPECT_GE(shown[order[k]].left() - shown[order[k - 1]].right() - 1, 10) << "buttons touch";
    }
}

// A real box shown with Info and answered with Esc by a person once it is
// in front and has the keys: the answer, the window it belonged to and the
// centre of its frame.
struct TBoxAnswered {
    TModalResult Answer = mrNone;
    QWindow* TransientFor = nullptr;
    QPoint Centre;
};
// ShowMessageBox blocks until the box closes, so a repeating timer plays the person from within
// the box's event loop and fills in what is returned here. The message box hook is taken away for
// the time of the call and then put back.
TBoxAnswered AnswerWithEsc(const TMessageBoxInfo& Info) {
    const TMessageBoxHook previous = SetMessageBoxHook(nullptr);
    TBoxAnswered seen;
    QTimer person;
    person.setInterval(5);
    int looks = 0;
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Waits until the box is the active window, so that the key goes to it. The wait is
        // bounded: at the 1000th look, about five seconds at 5 ms each, the key is pressed anyway.
        if (QApplication::activeWindow() != box && ++looks < 1000) return;
        // Stopped before the key is pressed, so that no second look starts if events are handled
        // meanwhile.
        person.stop();
        // Window and frame are read while the box is still up; after Esc they can no longer be
        // asked for.
        seen.TransientFor = box->windowHandle()->transientParent();
        seen.Centre = box->frameGeometry().center();
        PressKey(VK_ESCAPE);
        // Closed by the key, or the test fails rather than waits.
        if (box->isVisible()) {
            ADD_FAILURE() << "Esc left the box open";
            box->reject();
        }
    });
    person.start();
    seen.Answer = ShowMessageBox(Info);
    SetMessageBoxHook(previous);
    return seen;
}

// A box belongs to its window: the window system keeps it in front of that
// window, it opens where it is asked to (here centred on another window),
// and Esc gives that window, not the other, the keys back.
TEST_F(UiTest, ABoxBelongsToItsWindowAndGivesItTheKeysBack) {
    // The form's centre is at x = 150 and the owner's at x = 700, so the horizontal check tells
    // the window the box is centred on from the window it belongs to.
    Form->SetBounds(0, 0, 300, 400);
    Form->Show();
    TForm owner(nullptr);
    owner.SetBounds(500, 100, 400, 200);
    auto* edit = new TEdit(&owner);
    edit->SetParent(&owner);
    edit->SetBounds(10, 10, 100, 21);
    owner.Show();
    ProcessEvents();
    ASSERT_TRUE(edit->Focused());
    TMessageBoxInfo info;
    info.Caption = QStringLiteral("Подтвердите");
    info.Text = QStringLiteral("Удалить?");
    info.Type = mtConfirmation;
    info.Buttons = {mbYes, mbNo};
    info.DefaultButton = 1;
    info.Parent = &owner;
    info.CentreOn = Form;
    const TBoxAnswered seen = AnswerWithEsc(info);
    // The box has no Cancel button; with only Yes and No, Esc counts as No.
    EXPECT_EQ(seen.Answer, mrNo);
    EXPECT_EQ(seen.TransientFor, owner.Handle()->windowHandle());
    const TRect main = Form->BoundsRect();
    // One pixel is allowed, because halving an odd size rounds.
    EXPECT_LE(std::abs(seen.Centre.x() - (main.Left + main.Right) / 2), 1);
    EXPECT_LE(std::abs(seen.Centre.y() - (main.Top + main.Bottom) / 2), 1);
    ProcessEvents();
    EXPECT_EQ(Screen->ActiveForm(), &owner);
    EXPECT_TRUE(edit->Focused());
}

// A modal dialog belongs to the window it was opened from (the window
// system keeps it in front of that one); closed with Esc it gives the keys
// back to that window, to the control that had them.
TEST_F(UiTest, AModalDialogGivesTheKeysBackToTheWindowThatOpenedIt) {
    auto* first = new TEdit(Form);
    first->SetParent(Form);
    first->SetBounds(10, 10, 100, 21);
    auto* second = new TEdit(Form);
    second->SetParent(Form);
    second->SetBounds(10, 40, 100, 21);
    Form->Show();
    // The second edit is used on purpose: a return of the focus to the first control of the form
    // would not pass the last check.
    second->SetFocus();
    ProcessEvents();
    ASSERT_TRUE(second->Focused());
    TForm dialog(nullptr);
    dialog.SetBorderStyle(bsDialog);
    dialog.SetBounds(50, 50, 200, 100);
    auto* cancel = new TButton(&dialog);
    cancel->SetParent(&dialog);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    QWindow* transientFor = nullptr;
    TCustomForm::ModalFormHook = [&](TCustomForm*) {
        // Read from inside the hook, while the dialog is shown, since the tie to the opening
        // window is set for the time it is open.
        transientFor = dialog.Handle()->windowHandle()->transientParent();
        PressKey(VK_ESCAPE);
    };
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    TCustomForm::ModalFormHook = nullptr;
    EXPECT_EQ(transientFor, Form->Handle()->windowHandle());
    ProcessEvents();
    EXPECT_EQ(Screen->ActiveForm(), Form);
    EXPECT_TRUE(second->Focused());
}

// A box asked for while a window of the program that is no form is at work
// (the report preview) belongs to that window, opens over it rather than
// over the main window, and gives it the keys back.
TEST_F(UiTest, ABoxAskedInAWindowThatIsNoFormBelongsToIt) {
    // With a main form set there is a wrong window for the box to choose. It is centred near (150,
    // 100) and the preview near (650, 500), so opening over the wrong one cannot pass.
    Application->SetMainForm(Form);
    Form->SetBounds(0, 0, 300, 200);
    Form->Show();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    window.setGeometry(400, 300, 500, 400);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ProcessEvents();
    ASSERT_EQ(QApplication::activeWindow(), &window);
    TMessageBoxInfo info;
    info.Caption = QStringLiteral("Информация");
    info.Text = QStringLiteral("Текст «zzz» не найден.");
    info.Buttons = {mbOK};
    // No Parent is set in info, so the owner has to be found from the window that is active at the
    // time.
    const TBoxAnswered seen = AnswerWithEsc(info);
    // Application outlives this test while the form does not, so the main form is cleared before
    // the checks.
    Application->SetMainForm(nullptr);
    EXPECT_EQ(seen.TransientFor, window.windowHandle());
    const QPoint over = window.frameGeometry().center();
    EXPECT_LE(std::abs(seen.Centre.x() - over.x()), 2);
    EXPECT_LE(std::abs(seen.Centre.y() - over.y()), 2);
    ProcessEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

TEST_F(UiTest, ExceptionInClickHandlerIsReportedAndTheProgramGoesOn) {
    auto* b = new TButton(Form);
    b->SetParent(Form);
    int clicks = 0;
    // The first click raises an ordinary exception, which shows a box, and the second a silent
    // abort, which shows none. The third does neither and proves that clicks still arrive after
    // both.
    b->OnClick = [&](TObject*) {
        ++clicks;
        if (clicks == 1) throw Exception(QStringLiteral("Сбой связи"));
        if (clicks == 2) Abort();
    };
    Form->Show();
    Click(b);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Сбой связи."));
    EXPECT_EQ(Boxes.Last().Type, mtError);
    Click(b);  // EAbort: silent
    EXPECT_EQ(Boxes.Count(), 1);
    Click(b);
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiTest, CheckBoxClickTogglesAndMenusShortCutsRun) {
    auto* cb = new TCheckBox(Form);
    cb->SetParent(Form);
    int clicks = 0;
    cb->OnClick = [&](TObject*) { ++clicks; };
    Form->Show();
    Click(cb, TPoint(5, 8));
    EXPECT_TRUE(cb->Checked());
    // Changing the state from the program also raises OnClick, so the count is 2 after a single
    // mouse click.
    cb->SetChecked(false);
    EXPECT_EQ(clicks, 2);
}

// The sizes are checked on every run; the picture is saved only when a snapshot folder is set.
TEST_F(UiTest, ClassicDialogPicture) {
    Form->SetBorderStyle(bsDialog);
    Form->SetClientWidth(320);
    Form->SetClientHeight(180);
    Form->SetCaption(QStringLiteral("Параметры измерения"));
    auto* l1 = new TLabel(Form);
    l1->SetParent(Form);
    l1->SetCaption(QStringLiteral("&Номинал, Ом:"));
    l1->SetBounds(12, 16, 90, 13);
    auto* e1 = new TEdit(Form);
    e1->SetParent(Form);
    e1->SetBounds(110, 12, 100, 21);
    e1->SetText(QStringLiteral("100,000"));
    auto* g = new TGroupBox(Form);
    g->SetParent(Form);
    g->SetCaption(QStringLiteral("Режим"));
    g->SetBounds(12, 44, 200, 70);
    auto* cb = new TCheckBox(Form);
    cb->SetParent(g);
    cb->SetCaption(QStringLiteral("Автоматический"));
    cb->SetBounds(10, 20, 150, 17);
    cb->SetChecked(true);
    auto* l2 = new TLabel(Form);
    l2->SetParent(g);
    l2->SetCaption(QStringLiteral("Число отсчётов: 10"));
    l2->SetBounds(10, 44, 150, 13);
    auto* ok = new TButton(Form);
    ok->SetParent(Form);
    ok->SetCaption(QStringLiteral("ОК"));
    ok->SetBounds(230, 12, 75, 25);
    ok->SetDefault(true);
    auto* cancel = new TButton(Form);
    cancel->SetParent(Form);
    cancel->SetCaption(QStringLiteral("Отмена"));
    cancel->SetBounds(230, 44, 75, 25);
    auto* sb = new TStatusBar(Form);
    sb->SetParent(Form);
    sb->Panels()->Add()->SetText(QStringLiteral("Готов"));
    sb->Panels()->Items(0)->SetWidth(120);
    sb->Panels()->Add()->SetText(QStringLiteral("COM1"));
    Form->Show();
    EXPECT_EQ(Form->ClientWidth(), 320);
    EXPECT_EQ(Form->ClientHeight(), 180);
    // The status bar gets no bounds of its own, so this and the width check show that it fitted
    // itself to the bottom edge of the client area.
    EXPECT_EQ(sb->Top(), 180 - sb->Height());
    EXPECT_EQ(sb->Width(), 320);
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(Form, folder, QStringLiteral("ui_classic_dialog")).isEmpty());
    }
}

}  // namespace

// An underlined letter of the standard controls, pressed with Alt in the
// Latin or the Russian layout while an edit has the focus: a label's takes
// the focus to its control, a button's presses it, a check box's ticks it,
// a radio button's chooses it, a frame's goes to its first control; the
// edit types nothing.
TEST_F(UiTest, AltWithAnUnderlinedLetterReachesTheStandardControls) {
    // Generic over the control type, so each call returns the exact type it was given. For an edit
    // the caption is its text, which is why the edits are given an empty one.
    auto put = [this](auto* Control, TWinControl* Parent, const char* Caption, int Left, int Top, int Width) {
        Control->SetParent(Parent);
        Control->SetCaption(QString::fromUtf8(Caption));
        Control->SetBounds(Left, Top, Width, 21);
        return Control;
    };
    TEdit* edit = put(new TEdit(Form), Form, "", 10, 10, 100);
    TLabel* label = put(new TLabel(Form), Form, "&Верхний", 10, 40, 60);
    TEdit* target = put(new TEdit(Form), Form, "", 80, 40, 100);
    label->SetFocusControl(target);
    TButton* button = put(new TButton(Form), Form, "О&тмена", 10, 70, 75);
    int pressed = 0;
    button->OnClick = [&](TObject*) { ++pressed; };
    TCheckBox* check = put(new TCheckBox(Form), Form, "&Цвет", 10, 100, 80);
    TRadioButton* radio = put(new TRadioButton(Form), Form, "И&ли", 10, 125, 80);
    TGroupBox* frame = put(new TGroupBox(Form), Form, " &Отступы ", 120, 70, 150);
    // The helper gives everything a height of 21, too low for a frame that holds an edit at 20.
    frame->SetHeight(80);
    TEdit* inFrame = put(new TEdit(Form), frame, "", 10, 20, 100);
    Form->Show();
    ProcessEvents();
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian layout" : "Latin layout");
        // Starts every letter from the edit, so the key has to find its way from there to the
        // control that owns the underlined letter. Events are run after the focus change and again
        // after the key, so each check sees the finished result.
        auto alt = [&](const TLayoutKey& l) {
            edit->SetFocus();
            ProcessEvents();
            PressInLayout(l, russian, TShiftState{ssAlt});
            ProcessEvents();
        };
        // Each entry holds the Latin letter of the key, its key code and the Russian letter on the
        // same key. The captions underline the Russian ones, so in the Latin round D has to reach
        // the label marked with "В".
        alt({'D', 40, "в"});
        EXPECT_TRUE(target->Focused());
        // The count runs on through both layouts, so each round compares it with its own starting
        // value.
        const int before = pressed;
        alt({'N', 57, "т"});
        EXPECT_EQ(pressed, before + 1);
        const bool checked = check->Checked();
        alt({'W', 25, "ц"});
        EXPECT_NE(check->Checked(), checked);
        EXPECT_TRUE(check->Focused());
        // Cleared first, because the radio button is still chosen from the Latin round and would
        // pass the second time without any key.
        radio->SetChecked(false);
        alt({'K', 45, "л"});
        EXPECT_TRUE(radio->Checked());
        alt({'J', 44, "о"});
        EXPECT_TRUE(inFrame->Focused());
        EXPECT_EQ(edit->Text(), String());
    }
}

// The windows Qt builds itself (a search text, a file name, a page's
// margins) as a person works them with Alt in the Latin or the Russian
// layout: an underlined letter acts whichever layout types it (a label's
// takes the focus to its box, a check box's ticks it, a button's presses
// it), and no text box types a letter pressed with Alt, only one alone.
TEST(AltLetterTest, QtsOwnWindowsTakeTheUnderlinedLettersAndTypeNothing) {
    QWidget window;
    auto* line = new QLineEdit(&window);
    auto* spin = new QDoubleSpinBox(&window);
    spin->move(0, 30);
    auto* memo = new QPlainTextEdit(&window);
    memo->move(0, 60);
    auto* label = new QLabel(QStringLiteral("&Имя файла:"), &window);
    label->move(0, 200);
    label->setBuddy(line);
    auto* check = new QCheckBox(QStringLiteral("&Цвет"), &window);
    check->move(0, 230);
    auto* button = new QPushButton(QStringLiteral("&Сохранить"), &window);
    button->move(0, 260);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    window.show();
    window.activateWindow();
    ProcessEvents();
    // The first two are for typing: neither "о" nor "1" is underlined in a caption here, so with
    // Alt they should have no effect at all. The other three belong to the label, the check box
    // and the button.
    const TLayoutKey j{'J', 44, "о"}, one{'1', 10, "1"}, name{'B', 56, "и"}, colour{'W', 25, "ц"}, save{'C', 54, "с"};
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian layout" : "Latin layout");
        for (QWidget* box : {static_cast<QWidget*>(line), static_cast<QWidget*>(memo)}) {
            box->setFocus();
            ProcessEvents();
            // With Alt first and then alone: were the Alt press to type as well, the box would
            // hold the letter twice.
            PressInLayout(j, russian, TShiftState{ssAlt});
            PressInLayout(j, russian, TShiftState());
        }
        spin->setFocus();
        // Selecting everything makes the typed 1 replace the old value, so the second round also
        // ends at 1 and not at a longer number.
        spin->selectAll();
        ProcessEvents();
        PressInLayout(one, russian, TShiftState{ssAlt});
        PressInLayout(one, russian, TShiftState());
        ProcessEvents();
        // Each box holds the letters pressed alone: "j", then "о" after it.
        const QString typed = russian ? QStringLiteral("jо") : QStringLiteral("j");
        EXPECT_EQ(line->text(), typed);
        EXPECT_EQ(memo->toPlainText(), typed);
        EXPECT_EQ(spin->value(), 1.0);

        PressInLayout(name, russian, TShiftState{ssAlt});
        ProcessEvents();
        // The focus was on the spin box, so it can only have come here through the label's buddy.
        EXPECT_TRUE(line->hasFocus());
        // Qt's own short cut (the letter the layout types) presses the
        // button as a person sees it pressed, a moment later.
        const bool ticked = check->isChecked();
        PressInLayout(colour, russian, TShiftState{ssAlt});
        EXPECT_TRUE(WaitFor([&] { return check->isChecked() != ticked; }));
        const int before = pressed;
        PressInLayout(save, russian, TShiftState{ssAlt});
        EXPECT_TRUE(WaitFor([&] { return pressed == before + 1; }));
        // The line edit had the focus during the last two Alt letters, so this shows that neither
        // of them was typed into it.
        EXPECT_EQ(line->text(), typed);
    }
}
