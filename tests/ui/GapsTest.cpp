// Wheel notches, mouse enter and leave, the main menu's short cuts, hints,
// and the edit's CharCase and PasswordChar.

#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"
#include "tests/support/LayoutKeys.h"

using namespace TestHooks;

namespace {

// Drives a small form with made-up wheel, mouse and key input and checks what reaches which
// control. Watcher is the probe: its overrides write each wheel step, enter and leave to a log,
// and its two hint settings change or refuse a hint on the way. The tests nest watchers with other
// controls, send input through the test hooks and compare the logs, so both the order and the
// number of messages count. Menus, fonts, hint timing and the edit's letter case are checked
// through the controls' own state and the Qt widgets below them.
class Watcher : public TCustomControl {
public:
    explicit Watcher(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(10, 10, 100, 60); }
    QStringList Log;
    String HintOverride;
    bool RefuseHint = false;
protected:
    // Answering true marks the step as handled, so it is not offered to the parent as well; the
    // nested wheel test relies on this.
    bool DoMouseWheelDown(TShiftState, TPoint) override { Log << "down"; return true; }
    bool DoMouseWheelUp(TShiftState, TPoint) override { Log << "up"; return true; }
    void CMMouseEnter(TMessage& m) override {
        // LParam is zero when the mouse enters this control itself, and otherwise points to the
        // child it entered, whose name goes into the log. The base handler still runs afterwards.
        Log << (m.LParam ? "enter:" + reinterpret_cast<TControl*>(m.LParam)->Name() : QStringLiteral("enter"));
        TCustomControl::CMMouseEnter(m);
    }
    void CMMouseLeave(TMessage& m) override {
        Log << (m.LParam ? "leave:" + reinterpret_cast<TControl*>(m.LParam)->Name() : QStringLiteral("leave"));
        TCustomControl::CMMouseLeave(m);
    }
    void CMHintShow(TCMHintShow& m) override {
        // The answer 1 refuses the hint. The base handler is skipped, so nothing after this point
        // can change the answer.
        if (RefuseHint) {
            m.Result = 1;
            return;
        }
        // The new text goes in before the base handler sees the message. An empty override leaves
        // the control's own hint as it is.
        if (!HintOverride.isEmpty()) m.HintInfo()->HintStr = HintOverride;
        TCustomControl::CMHintShow(m);
    }
};

class GapsTest : public TFormFixture {
protected:
    GapsTest() : TFormFixture(300, 200) {}
};

TEST_F(GapsTest, WheelDeltasAddUpToNotches) {
    auto* w = new Watcher(Form);
    w->SetParent(Form);
    int raw = 0;
    // The handler leaves its bool alone, so the wheel is not claimed here and the up and down
    // steps still follow.
    w->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool&) { raw += delta; };
    Form->Show();
    // The cases run in order on one control and share what is left over, so they can't be
    // reordered freely. Three turns of 40 make 120 and give one step on the third; two of -60 give
    // one down. -119 stays below a notch, and the 119 after it brings the remainder back to 0, so
    // neither gives a step.
    struct Case { int delta; const char* steps; } cases[] = {
        {-120, "down"}, {-240, "down,down"}, {40, ""}, {40, ""}, {40, "up"},
        {-60, ""}, {-60, "down"}, {360, "up,up,up"}, {-119, ""}, {119, ""},
    };
    for (const Case& c : cases) {
        w->Log.clear();
        Wheel(w, TPoint(5, 5), c.delta);
        EXPECT_EQ(w->Log.join(','), QString::fromUtf8(c.steps)) << c.delta;
    }
    // The three 40s stand here as 120 and the two -60s as -120; -119 and 119 cancel out and are
    // left out.
    EXPECT_EQ(raw, -120 - 240 + 120 - 120 + 360);  // OnMouseWheel sees every raw delta
}

// A wheel that a part leaves goes on up to the control that turns it,
// with the mouse's place in that control's own coordinates; a part that
// turns it keeps it.
TEST_F(GapsTest, AWheelLeftByAPartReachesTheControlThatTurnsIt) {
    auto* outer = new Watcher(Form);
    outer->SetParent(Form);
    outer->SetBounds(10, 10, 240, 130);
    std::vector<TPoint> places;
    // One entry for each wheel message that reaches the outer control, so the size also shows that
    // it came once.
    outer->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint At, bool&) { places.push_back(At); };
    auto* shape = new TShape(Form);
    shape->SetParent(outer);
    shape->SetBounds(5, 5, 20, 20);
    auto* panel = new TPanel(Form);
    panel->SetParent(outer);
    panel->SetBounds(40, 5, 80, 40);
    auto* label = new TLabel(Form);
    // The label sits two levels down, inside the panel, so its wheel has to pass through the panel
    // to reach the outer control.
    label->SetParent(panel);
    label->SetBounds(10, 10, 40, 15);
    label->SetCaption(QStringLiteral("метка"));
    auto* edit = new TEdit(Form);
    edit->SetParent(outer);
    edit->SetBounds(5, 60, 100, 21);
    auto* inner = new Watcher(Form);
    inner->SetParent(outer);
    inner->SetBounds(150, 60, 60, 40);
    Form->Show();
    ProcessEvents();
    // The expected place is the part's place plus the corner of each parent on the way up. For the
    // shape at 5, 5 the point 3, 4 becomes 8, 9; for the label it is 40 + 10 + 2 = 52 across and 5
    // + 10 + 2 = 17 down. For the edit it is worked out through screen coordinates instead.
    const struct {
        TControl* Part;
        TPoint At;       // in the part
        TPoint InOuter;  // the same place in the outer control
    } cases[] = {
        {shape, TPoint(3, 4), TPoint(8, 9)},
        {label, TPoint(2, 2), TPoint(40 + 10 + 2, 5 + 10 + 2)},
        {panel, TPoint(70, 30), TPoint(110, 35)},
        {edit, TPoint(10, 5), outer->ScreenToClient(edit->ClientToScreen(TPoint(10, 5)))},
    };
    for (const auto& c : cases) {
        outer->Log.clear();
        places.clear();
        ASSERT_TRUE(WheelScreen(c.Part->ClientToScreen(c.At), -120)) << c.Part->ClassName().toStdString();
        EXPECT_EQ(outer->Log.join(','), QStringLiteral("down")) << c.Part->ClassName().toStdString();
        // Stops the test here if nothing arrived, as the next line reads the first element.
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0], c.InOuter) << c.Part->ClassName().toStdString();
    }
    outer->Log.clear();
    // 240 is two notches, so the inner watcher logs two steps from one message.
    ASSERT_TRUE(WheelScreen(inner->ClientToScreen(TPoint(5, 5)), 240));
    EXPECT_EQ(inner->Log.join(','), QStringLiteral("up,up"));
    EXPECT_TRUE(outer->Log.isEmpty()) << "a part that turns the wheel keeps it";
    // Nobody turns it over the form itself: it goes nowhere.
    ASSERT_TRUE(WheelScreen(Form->ClientToScreen(TPoint(Form->ClientWidth() - 3, Form->ClientHeight() - 3)), -120));
    EXPECT_TRUE(outer->Log.isEmpty());
}

// Rows of a picture's rectangle that hold dark ink (text).
int InkRows(const QImage& Picture, const QRect& R) {
    int rows = 0;
    for (int y = R.top(); y <= R.bottom(); ++y) {
        bool ink = false;
        // The loop ends at the first dark pixel, so a row counts once however much ink it holds.
        // QRect's right and bottom are the last pixels inside it, hence the <= in both loops.
        for (int x = R.left(); x <= R.right() && !ink; ++x) ink = qGray(Picture.pixel(x, y)) < 96;
        rows += ink ? 1 : 0;
    }
    return rows;
}

// A new font of the form reaches every control below it that takes its
// parent's font, also through a panel; a control with a font of its own
// keeps it. The label's letters grow on the screen.
TEST_F(GapsTest, AFormsFontReachesTheChildrenThatTakeIt) {
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, 10, 200, 120);
    auto* label = new TLabel(Form);
    label->SetParent(panel);
    // With a fixed size the measured rectangle is the same before and after, so only the letters
    // can change the count.
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 150, 40);
    label->SetCaption(QStringLiteral("ЖЖЖ"));
    auto* own = new TLabel(Form);
    own->SetParent(panel);
    own->SetBounds(10, 60, 150, 20);
    // Setting a size of its own is what cuts this label off from its parent's font, as the check
    // on ParentFont below shows.
    own->Font()->SetSize(9);
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 140, 120, 30);
    EXPECT_FALSE(own->ParentFont());
    Form->Show();
    ProcessEvents();
    // The grabbed picture starts at the corner of the form's widget, while ClientToScreen gives
    // screen points. Subtracting the widget's own screen corner turns them into places in the
    // picture.
    const auto labelRect = [&] {
        const TPoint p = label->ClientToScreen(TPoint(0, 0));
        const QPoint o = Form->Handle()->mapToGlobal(QPoint(0, 0));
        return QRect(p.X - o.x(), p.Y - o.y(), label->Width(), label->Height());
    };
    const int before = InkRows(Form->Handle()->grab().toImage(), labelRect());

    Form->Font()->SetSize(20);
    ProcessEvents();
    EXPECT_EQ(panel->Font()->Size(), 20);
    EXPECT_EQ(label->Font()->Size(), 20);
    EXPECT_TRUE(label->ParentFont()) << "still taking its parent's font";
    EXPECT_EQ(edit->Font()->Size(), 20);
    // A font's Height is negative when it gives the letter height in pixels, and Qt's pixel size
    // is positive, hence the minus sign.
    EXPECT_EQ(edit->Handle()->font().pixelSize(), -edit->Font()->Height()) << "the edit's window shows it";
    EXPECT_EQ(own->Font()->Size(), 9);
    const int after = InkRows(Form->Handle()->grab().toImage(), labelRect());
    // More than four extra rows are asked for, so a row or two of difference in smoothing is not
    // enough to pass.
    EXPECT_GT(after, before + 4) << before << " rows of ink before, " << after << " after";
}

TEST_F(GapsTest, MouseEnterAndLeaveReachTheParent) {
    auto* outer = new Watcher(Form);
    outer->SetParent(Form);
    outer->SetBounds(0, 0, 200, 150);
    auto* inner = new Watcher(Form);
    inner->SetName(QStringLiteral("Inner"));
    // Inner keeps the bounds from its constructor, 10, 10, 100, 60, which lie inside the outer's
    // 200 by 150.
    inner->SetParent(outer);
    int enters = 0, leaves = 0, outerEnters = 0;
    inner->OnMouseEnter = [&](TObject*) { ++enters; };
    inner->OnMouseLeave = [&](TObject*) { ++leaves; };
    outer->OnMouseEnter = [&](TObject*) { ++outerEnters; };
    Form->Show();
    // The events go straight to the inner view, so the place of the real mouse does not matter.
    // sendEvent returns after they are handled, and the logs can be read at once.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(inner->View(), &enter);
    QApplication::sendEvent(inner->View(), &leave);
    EXPECT_EQ(inner->Log.join(','), QStringLiteral("enter,leave"));
    EXPECT_EQ(outer->Log.join(','), QStringLiteral("enter:Inner,leave:Inner"));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(outerEnters, 0);  // the parent's own event is for its own entering
}

TEST_F(GapsTest, MainMenuShortCutRunsHiddenItems) {
    auto* menu = new TMainMenu(Form);
    auto* file = new TMenuItem(menu);
    file->SetCaption(QStringLiteral("&Файл"));
    menu->Items()->Add(file);
    int saves = 0, secret = 0;
    auto* save = new TMenuItem(menu);
    save->SetCaption(QStringLiteral("&Сохранить"));
    save->SetShortCut(ShortCut('S', {ssCtrl}));
    save->OnClick = [&](TObject*) { ++saves; };
    file->Add(save);
    auto* hidden = new TMenuItem(menu);
    hidden->SetCaption(QStringLiteral("Отладка"));
    hidden->SetShortCut(ShortCut(VK_F12, {ssCtrl, ssShift}));
    hidden->SetVisible(false);
    hidden->OnClick = [&](TObject*) { ++secret; };
    file->Add(hidden);
    // The edit holds the focus while the keys are pressed, so a key the menu failed to take would
    // have a place to show up.
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    Form->SetMenu(menu);
    Form->Show();
    auto* bar = Form->View()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    e->SetFocus();
    PressKey('S', {ssCtrl});
    PressKey(VK_F12, {ssCtrl, ssShift});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(secret, 1);  // a hidden item's short cut still works
    EXPECT_EQ(e->Text(), String());  // the short cut did not reach the edit
    // A disabled item's short cut does nothing, unlike a hidden one's: the count stays at 1.
    save->SetEnabled(false);
    PressKey('S', {ssCtrl});
    EXPECT_EQ(saves, 1);
}

// An open menu chooses an item by its underlined letter in the Latin and
// the Russian layout alike, a Russian letter as a Latin one.
TEST_F(GapsTest, AnOpenMenuChoosesByItsUnderlinedLettersInBothLayouts) {
    auto* menu = new TMainMenu(Form);
    auto* file = new TMenuItem(menu);
    file->SetCaption(QStringLiteral("&Файл"));
    menu->Items()->Add(file);
    QStringList chosen;
    for (const char* caption : {"&Сохранить", "&Print"}) {
        auto* i = new TMenuItem(menu);
        i->SetCaption(QString::fromUtf8(caption));
        // The list is captured by reference, but the item by value, because i ends with each turn
        // of the loop while the handler runs later.
        i->OnClick = [&chosen, i](TObject*) { chosen << i->Caption(); };
        file->Add(i);
    }
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    Form->SetMenu(menu);
    Form->Show();
    ProcessEvents();
    // Each key carries its Latin letter and the Russian letter on the same key. The item with С is
    // chosen by the key C and &Print by the key P, so in each layout one of the two has to be
    // matched through the other alphabet: P gives з in the Russian layout, and C gives c in the
    // Latin one.
    const TLayoutKey fileKey{'A', 38, "ф"}, save{'C', 54, "с"}, print{'P', 33, "з"};
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian layout" : "Latin layout");
        for (const TLayoutKey& item : {save, print}) {
            // Each round starts from the edit, so Alt opens the menu anew and any stray letter
            // would land in the edit's text.
            e->SetFocus();
            ProcessEvents();
            PressInLayout(fileKey, russian, TShiftState{ssAlt});
            ASSERT_NE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr);
            PressInLayout(item, russian, TShiftState());
            ProcessEvents();
            // The popup has to be gone before the next round, or its Alt key would go to a menu
            // that is still open.
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    }
    // Two items in each of two layouts make four choices, in the order of the loops.
    EXPECT_EQ(chosen.join(','), QStringLiteral("&Сохранить,&Print,&Сохранить,&Print"));
    EXPECT_EQ(e->Text(), String());
}

TEST_F(GapsTest, HintsGoThroughCmHintShow) {
    auto* w = new Watcher(Form);
    w->SetParent(Form);
    w->SetHint(QStringLiteral("Подсказка"));
    w->SetShowHint(true);
    Form->Show();
    const TPoint at = w->ClientToScreen(TPoint(5, 5));
    Application->ActivateHint(at);
    // The lines below use the window through this pointer, so the test stops if there is none.
    ASSERT_NE(Application->HintWindow(), nullptr);
    EXPECT_EQ(Application->HintWindow()->Caption(), QStringLiteral("Подсказка"));
    EXPECT_TRUE(Application->HintWindow()->View()->isVisible());
    // Takes the hint down before each new try, so the next check sees the result of its own
    // ActivateHint.
    Application->CancelHint();
    w->HintOverride = QStringLiteral("Другая");
    Application->ActivateHint(at);
    EXPECT_EQ(Application->HintWindow()->Caption(), QStringLiteral("Другая"));
    Application->CancelHint();
    w->RefuseHint = true;  // a handler answering 1 shows nothing
    Application->ActivateHint(at);
    // A refused hint may leave the window without a view, so the view is tested before its
    // visibility.
    EXPECT_FALSE(Application->HintWindow()->View() && Application->HintWindow()->View()->isVisible());
}

namespace {

// When the program's tool tip windows are shown and hidden, in ms of a clock.
class TToolTipClock : public QObject {
public:
    QElapsedTimer Clock;
    // -1 stands for not seen yet. HiddenAt takes only the first hide that follows a show, so a
    // hide of an older tool tip before the new one appears is not counted.
    qint64 ShownAt = -1, HiddenAt = -1;
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        // Installed on the application, the filter sees events of all kinds of objects. The cast
        // gives null for those that are not widgets, and other windows are passed over.
        if (w && w->isWindow() && w->windowType() == Qt::ToolTip) {
            if (e->type() == QEvent::Show) ShownAt = Clock.elapsed();
            if (e->type() == QEvent::Hide && ShownAt >= 0 && HiddenAt < 0) HiddenAt = Clock.elapsed();
        }
        // False lets the event go on to its receiver; the filter only watches.
        return false;
    }
};

}  // namespace

// A hint comes after its whole pause and stays its whole time, each time:
// the application's 2.5 s are not 2.4 (nor its half second 0.475).
TEST_F(GapsTest, AHintKeepsItsWholePauseAndItsWholeTime) {
    auto* w = new Watcher(Form);
    w->SetParent(Form);
    w->SetHint(QStringLiteral("Подсказка"));
    w->SetShowHint(true);
    Form->Show();
    ProcessEvents();
    // The pauses belong to the application and would outlast this test's form, so the old values
    // are kept and put back after the loop.
    const int pause = Application->HintPause(), hide = Application->HintHidePause();
    Application->SetHintPause(100);
    Application->SetHintHidePause(200);
    TToolTipClock times;
    qApp->installEventFilter(&times);
    // The watcher covers 10 to 110 across and 10 to 70 down in the form. This point is inside it,
    // at 60, 40 of the form, and the next one, at 250, 150, is well outside.
    const TPoint on = w->ClientToScreen(TPoint(50, 30));
    const TPoint off = Form->ClientToScreen(TPoint(250, 150));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        MoveMouseScreen(off);
        ProcessEvents();
        // Reset only after the move away has been handled, so a hide it causes belongs to the
        // round before. The clock starts just ahead of the move that begins the pause.
        times.ShownAt = times.HiddenAt = -1;
        times.Clock.start();
        MoveMouseScreen(on);
        // Waiting for the hide covers the show too, as a hide counts only after one. The limit of
        // 5 s is far above the 300 ms that the two pauses take together.
        ASSERT_TRUE(WaitFor([&] { return times.HiddenAt >= 0; }, 5000));
        EXPECT_GE(times.ShownAt, 100) << "shown before its pause";
        EXPECT_GE(times.HiddenAt - times.ShownAt, 200) << "gone before its time";
    }
    qApp->removeEventFilter(&times);
    Application->CancelHint();
    Application->SetHintPause(pause);
    Application->SetHintHidePause(hide);
}

TEST_F(GapsTest, EditCharCaseAndPasswordChar) {
    auto* e = new TEdit(Form);
    e->SetParent(Form);
    Form->Show();
    struct Case { TEditCharCase cc; const char* after; const char* typed; } cases[] = {
        {ecUpperCase, "ОМ И МА", "ОМ И МАЖ"},
        {ecLowerCase, "ом и ма", "ом и маж"},
        {ecNormal, "Ом и мА", "Ом и мАЖ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        // Back to normal first, or the mode of the case before would change the mixed-case text as
        // it is set.
        e->SetCharCase(ecNormal);
        e->SetText(QStringLiteral("Ом и мА"));
        e->SetCharCase(c.cc);  // the text already there takes the case
        EXPECT_EQ(e->Text(), QString::fromUtf8(c.after));
        e->SetFocus();
        // With the caret at the end the typed letter is appended. It is a capital Ж, so only the
        // lower case mode changes it.
        e->SetSelStart(e->Text().size());
        TypeText(QStringLiteral("Ж"));
        EXPECT_EQ(e->Text(), QString::fromUtf8(c.typed));
    }
    e->SetCharCase(ecLowerCase);
    e->SetText(QStringLiteral("КОМ"));  // and so does text set later
    EXPECT_EQ(e->Text(), QStringLiteral("ком"));
    e->SetPasswordChar(QChar('*'));
    EXPECT_EQ(e->LineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(e->WindowStyle() & ES_PASSWORD);
    e->SelectAll();
    e->CopyToClipboard();  // a password never goes to the clipboard
    EXPECT_NE(QApplication::clipboard()->text(), e->Text());
    // A null character switches the password display off again.
    e->SetPasswordChar(QChar());
    EXPECT_EQ(e->LineEdit()->echoMode(), QLineEdit::Normal);
}

}  // namespace
