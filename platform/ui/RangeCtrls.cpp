// Scroll bar, track bar, up-down and month calendar.

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/QtHost.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLocale>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSpinBox>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

// ---------------------------------------------------------------- TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 121;
    FHeight = GetSystemMetrics(SM_CYHSCROLL);
    FTabStop = true;
    FControlStyle = {csFramed, csDoubleClicks, csOpaque};
}

// Null while there is no window, because qobject_cast passes null through; callers have to test
// it.
QScrollBar* TScrollBar::Bar() const { return qobject_cast<QScrollBar*>(FHandle.data()); }

void TScrollBar::CreateWindowHandle(const TCreateParams& Params) {
    auto* b = new TQtWindow<QScrollBar>(this, FParent ? FParent->Handle() : nullptr);
    b->setFocusPolicy(Qt::NoFocus);
    SetHandleWidget(b);
    SyncWidget();
    // Every action becomes the scroll message a window sends its parent.
    QObject::connect(b, &QAbstractSlider::actionTriggered, b, [this, b](int action) {
        GuardedCall([&] {
            const int code = ScrollCodeOfSliderAction(action);
            if (code < 0) return;
            // A thumb drag reports where the slider is now. The other actions send the old
            // position, since CNScroll works out their step from the code. FTrackPosition keeps
            // the full value beside the message's 16 bits.
            const int pos = code == SB_THUMBTRACK ? b->sliderPosition() : FPosition;
            FTrackPosition = pos;
            const UINT msg = FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
            const LPARAM self = reinterpret_cast<LPARAM>(FHandle.data());
            // With a parent the message goes to it, naming the bar in lParam; without one the bar
            // handles the CN_ form itself. Qt has not yet turned the slider position into its
            // value when this signal comes, so putting FPosition back afterwards overrides Qt's
            // own step. Bar() is asked again because a handler may have dropped the window.
            if (FParent) FParent->Perform(msg, MakeWParam(Word(code), Word(pos)), self);
            else Perform(FKind == sbHorizontal ? CN_HSCROLL : CN_VSCROLL, MakeWParam(Word(code), Word(pos)), self);
            // The slider shows what the control decided.
            if (QScrollBar* w = Bar()) w->setSliderPosition(FPosition);
        });
    });
    QObject::connect(b, &QAbstractSlider::sliderReleased, b, [this] {
        GuardedCall([&] {
            const UINT msg = FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
            const LPARAM self = reinterpret_cast<LPARAM>(FHandle.data());
            if (!FParent) return;
            // The release reports the position already settled during the drag, then closes the
            // scroll with SB_ENDSCROLL. FTrackPosition is set first so that CNScroll can recover
            // the full value from the 16 bits sent.
            FTrackPosition = FPosition;
            FParent->Perform(msg, MakeWParam(Word(SB_THUMBPOSITION), Word(FPosition)), self);
            FParent->Perform(msg, MakeWParam(Word(SB_ENDSCROLL), 0), self);
        });
    });
}

// Pushes the fields into the Qt bar, one way. Signals are blocked so that this is not reported as
// a change made by the user. Without a window it does nothing, so the setters can run before one
// exists.
void TScrollBar::SyncWidget() {
    QScrollBar* b = Bar();
    if (!b) return;
    QSignalBlocker block(b);
    b->setOrientation(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // The window's rule: with a page the thumb reaches Max - PageSize + 1.
    const int top = FPageSize > 0 ? std::max(FMin, FMax - FPageSize + 1) : FMax;
    // Minimum 0, maximum 99 and page 10 give a top of 90. The range has to be set before the
    // value, because Qt fits the value into the range it has at that moment.
    b->setRange(FMin, top);
    b->setPageStep(FPageSize > 0 ? FPageSize : FLargeChange);
    b->setSingleStep(FSmallChange);
    b->setValue(FPosition);
}

// The same rule as the direction its window is given.
bool TScrollBar::ReadsFromTheRight() const { return FKind == sbHorizontal && UseRightToLeftReading(); }

// The early return matters: setting the same kind again would otherwise swap width and height once
// more.
void TScrollBar::SetKind(TScrollBarKind v) {
    if (v == FKind) return;
    FKind = v;
    SetBounds(FLeft, FTop, FHeight, FWidth);  // turns round
    SyncWidget();
}

// A reversed range throws before a field is touched, while a position outside the range is merely
// clamped: 150 in 0..100 becomes 100. Change comes last, and only for a moved position, so
// OnChange sees the new limits and the updated widget.
void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin) throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    APosition = std::clamp(APosition, AMin, AMax);
    const bool changed = APosition != FPosition;
    FMin = AMin;
    FMax = AMax;
    FPosition = APosition;
    SyncWidget();
    if (changed) Change();
}

void TScrollBar::SetPageSize(int v) {
    // The page may be as large as the number of positions: 0..99 allows up to 100. Zero means no
    // page, and SyncWidget then uses FLargeChange as the widget's page step.
    if (v < 0 || v > FMax - FMin + 1) throw EInvalidOperation(QStringLiteral("Scroll bar property out of range"));
    FPageSize = v;
    SyncWidget();
}
void TScrollBar::SetSmallChange(int v) {
    FSmallChange = v;
    SyncWidget();
}
void TScrollBar::SetLargeChange(int v) {
    FLargeChange = v;
    SyncWidget();
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

// Turns a scroll code into a new position, offers it to OnScroll and then applies it. Codes
// outside the table are dropped before it is indexed.
void TScrollBar::CNScroll(TWMScroll& Message) {
    // Indexed by the SB_ code, so the order must follow those constants, from SB_LINEUP = 0 to
    // SB_ENDSCROLL = 8.
    static const TScrollCode codes[] = {scLineUp, scLineDown, scPageUp, scPageDown, scPosition,
                                        scTrack,  scTop,      scBottom, scEndScroll};
    const int code = Message.ScrollCode();
    if (code < 0 || code > SB_ENDSCROLL) return;
    int pos = FPosition;
    switch (code) {
        case SB_LINEUP: pos -= FSmallChange; break;
        case SB_LINEDOWN: pos += FSmallChange; break;
        case SB_PAGEUP: pos -= FLargeChange; break;
        case SB_PAGEDOWN: pos += FLargeChange; break;
        // Position 70000 arrives as 4464 (70000 - 65536). If the low word of FTrackPosition is
        // also 4464, the full 70000 is taken; otherwise the message came from elsewhere and its
        // own number counts.
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The slider's own position when the message came from it: the
            // message keeps only its low 16 bits.
            pos = Word(FTrackPosition) == Message.Pos() ? FTrackPosition : Message.Pos();
            break;
        case SB_TOP: pos = FMin; break;
        case SB_BOTTOM: pos = FMax; break;
        // SB_ENDSCROLL moves nothing but still reaches OnScroll with the current position.
        default: break;
    }
    // Clamped first, so OnScroll is handed a position within the limits. It gets pos by reference,
    // and what it leaves there is what SetPosition receives.
    pos = std::clamp(pos, FMin, FMax);
    Scroll(codes[code], pos);
    FTrackPosition = pos;
    SetPosition(pos);
}

// Scroll messages end here and do not reach the base class. ScrollHook runs after CNScroll, so it
// finds the position already updated.
void TScrollBar::Dispatch(TMessage& m) {
    if (m.Msg == CN_HSCROLL || m.Msg == CN_VSCROLL) {
        CNScroll(static_cast<TWMScroll&>(m));
        // A copy: the follower may let go of the bar while it runs.
        if (auto hook = ScrollHook) hook(static_cast<TWMScroll&>(m));
        return;
    }
    TWinControl::Dispatch(m);
}

// ---------------------------------------------------------------- TTrackBar

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 150;
    FHeight = 45;
    FTabStop = true;
    FColor = clBtnFace;
}

void TTrackBar::CreateWindowHandle(const TCreateParams& Params) {
    auto* s = new TQtWindow<QSlider>(this, FParent ? FParent->Handle() : nullptr);
    SetHandleWidget(s);
    SyncWidget();
    // The way from the widget to the control. FPosition is written directly rather than through
    // SetPosition, as the slider already shows the value. The comparison keeps OnChange from
    // firing when nothing has moved.
    QObject::connect(s, &QSlider::valueChanged, s, [this](int v) {
        GuardedCall([&] {
            if (v == FPosition) return;
            FPosition = v;
            Changed();
        });
    });
}

void TTrackBar::SyncWidget() {
    auto* s = qobject_cast<QSlider*>(FHandle.data());
    if (!s) return;
    // Without the block, a range or value set here would come back through valueChanged and
    // overwrite FPosition.
    QSignalBlocker block(s);
    s->setOrientation(FOrientation == trHorizontal ? Qt::Horizontal : Qt::Vertical);
    s->setRange(FMin, FMax);
    s->setSingleStep(FLineSize);
    s->setPageStep(FPageSize);
    s->setTickInterval(FFrequency);
    QSlider::TickPosition tp = QSlider::NoTicks;
    if (FTickStyle != tsNone) {
        // Qt gives TicksAbove and TicksLeft the same value, and likewise TicksBelow and
        // TicksRight, so this choice serves both orientations.
        if (FTickMarks == tmBoth) tp = QSlider::TicksBothSides;
        else if (FTickMarks == tmTopLeft) tp = QSlider::TicksAbove;
        else tp = QSlider::TicksBelow;
    }
    s->setTickPosition(tp);
    s->setValue(FPosition);
}

// The new minimum pushes the maximum along if need be, which keeps the range valid for std::clamp.
// With 0..10, a minimum of 20 makes both limits 20 and moves the position to 20. SyncWidget is
// called again because SetPosition returns early when the position has not moved.
void TTrackBar::SetMin(int v) {
    FMin = v;
    if (FMax < v) FMax = v;
    SetPosition(FPosition);
    SyncWidget();
}
void TTrackBar::SetMax(int v) {
    FMax = v;
    if (FMin > v) FMin = v;
    SetPosition(FPosition);
    SyncWidget();
}
// OnChange fires for moves made by code as well as by the user, but not when the clamped value
// equals the current one.
void TTrackBar::SetPosition(int v) {
    v = std::clamp(v, FMin, FMax);
    if (v == FPosition) return;
    FPosition = v;
    SyncWidget();
    Changed();
}
void TTrackBar::SetFrequency(int v) { FFrequency = v; SyncWidget(); }
void TTrackBar::SetLineSize(int v) { FLineSize = v; SyncWidget(); }
void TTrackBar::SetPageSize(int v) { FPageSize = v; SyncWidget(); }
// Turning swaps width and height, so setting the same orientation twice must not get past the
// first line.
void TTrackBar::SetOrientation(TTrackBarOrientation v) {
    if (v == FOrientation) return;
    FOrientation = v;
    SetBounds(FLeft, FTop, FHeight, FWidth);
    SyncWidget();
}
void TTrackBar::SetTickMarks(TTickMark v) { FTickMarks = v; SyncWidget(); }
void TTrackBar::SetTickStyle(TTickStyle v) { FTickStyle = v; SyncWidget(); }

// Claims the arrow keys for the slider, so that dialog navigation does not use them to move the
// focus.
void TTrackBar::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TTrackBar::Changed() {
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TUpDown

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
    FWidth = 17;
    FHeight = 21;
    FColor = clBtnFace;
    FControlStyle = {csCaptureMouse, csOpaque};
}

// The key hook placed in the associate captures this, so the saved handler has to go back before
// the up-down is gone.
TUpDown::~TUpDown() {
    if (FAssociate) {
        FAssociate->RemoveFreeNotification(this);
        if (FHooked) FAssociate->OnKeyDown = FSavedKeyDown;
    }
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FAssociate) {
        // The associate is being destroyed, so it is only forgotten; its key handler is not
        // restored.
        FAssociate = nullptr;
        FHooked = false;
    }
}

// Lets go of the old associate completely before taking the new one, since FSavedKeyDown has room
// for one handler. FreeNotification makes Notification report the associate's destruction.
void TUpDown::SetAssociate(TWinControl* v) {
    if (v == FAssociate) return;
    if (FAssociate) {
        FAssociate->RemoveFreeNotification(this);
        if (FHooked) FAssociate->OnKeyDown = FSavedKeyDown;
        FHooked = false;
    }
    FAssociate = v;
    if (!v) return;
    v->FreeNotification(this);
    // The arrow keys in the associate step the position.
    FSavedKeyDown = v->OnKeyDown;
    FHooked = true;
    // The associate's own handler runs first and shares Key by reference: if it sets Key to 0, no
    // step follows. A key used for a step is set to 0 in turn, which marks it as consumed.
    v->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
        if (FSavedKeyDown) FSavedKeyDown(Sender, Key, Shift);
        if (!FArrowKeys || Shift.Contains(ssAlt)) return;
        const bool vert = FOrientation == udVertical;
        if (Key == (vert ? VK_UP : VK_RIGHT)) {
            Step(btNext);
            Key = 0;
        } else if (Key == (vert ? VK_DOWN : VK_LEFT)) {
            Step(btPrev);
            Key = 0;
        }
    };
    PlaceBesideAssociate();
    UpdateAssociate();
}

// Works only while both share a parent, because their bounds are then in the same coordinates. For
// an associate at 10, 100 wide, and 17 for the buttons, udRight gives the associate 83 and puts
// the buttons at 93; otherwise the buttons sit at 10 and the associate starts at 27.
void TUpDown::PlaceBesideAssociate() {
    if (!FAssociate || FAssociate->Parent() != FParent) return;
    const TRect r = FAssociate->BoundsRect();
    const int w = FWidth;
    if (FAlignButton == udRight) {
        // The associate gives up the room for the buttons.
        FAssociate->SetWidth(std::max(0, r.Width() - w));
        SetBounds(FAssociate->Left() + FAssociate->Width(), r.Top, w, r.Height());
    } else {
        FAssociate->SetBounds(r.Left + w, r.Top, std::max(0, r.Width() - w), r.Height());
        SetBounds(r.Left, r.Top, w, r.Height());
    }
}

void TUpDown::SetAlignButton(TUDAlignButton v) {
    FAlignButton = v;
    PlaceBesideAssociate();
}
void TUpDown::SetOrientation(TUDOrientation v) {
    FOrientation = v;
    Invalidate();
}
void TUpDown::SetThousands(bool v) {
    FThousands = v;
    UpdateAssociate();
}

// Clamps the stored FPosition, not a number typed in the associate, and SetPosition then rewrites
// the associate's text.
void TUpDown::SetMin(int v) {
    FMin = v;
    SetPosition(FPosition);
}
void TUpDown::SetMax(int v) {
    FMax = v;
    SetPosition(FPosition);
}

String TUpDown::FormatPosition(int v) const {
    String s = QString::number(std::abs(v));
    if (FThousands) {
        const QChar sep = FormatSettings().ThousandSeparator;
        // Goes from the right, so earlier insertions do not shift later ones: 1234567 gets
        // separators at 4 and then at 1. Three digits start at 0 and get none. The sign is added
        // afterwards and so is not counted as a digit.
        for (int i = int(s.size()) - 3; i > 0; i -= 3) s.insert(i, sep);
    }
    return v < 0 ? QStringLiteral("-") + s : s;
}

int TUpDown::Position() const {
    // The associate's text is the position while it holds a number.
    if (FAssociate) {
        String t = FAssociate->Text();
        // FormatPosition may have put separators in, and toInt would reject them.
        t.remove(FormatSettings().ThousandSeparator);
        bool ok = false;
        const int v = t.trimmed().toInt(&ok);
        // Typed numbers are held to the limits: 500 in 0..100 reads as 100. FMin may be greater
        // than FMax, hence the min and max around them.
        if (ok) return std::clamp(v, std::min(FMin, FMax), std::max(FMin, FMax));
    }
    return FPosition;
}

void TUpDown::SetPosition(int v) {
    FPosition = std::clamp(v, std::min(FMin, FMax), std::max(FMin, FMax));
    UpdateAssociate();
    Invalidate();
}

void TUpDown::UpdateAssociate() {
    if (FAssociate) FAssociate->SetText(FormatPosition(FPosition));
}

// Starts from Position(), so a number just typed in the associate counts. OnChanging can refuse
// the step before anything moves; OnClick follows each step that was allowed, even one stopped at
// a limit.
void TUpDown::Step(TUDBtnType Button) {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    int pos = Position();
    const int lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
    // With FMin above FMax the direction turns round: for 100..0, btNext takes 50 to 49 at an
    // increment of 1.
    const int dir = (FMax >= FMin) ? 1 : -1;
    int next = pos + (Button == btNext ? 1 : -1) * dir * FIncrement;
    // In 0..10 with an increment of 3, going on from 9 gives 12, which becomes 0 with FWrap and 10
    // without it.
    if (next > hi) next = FWrap ? lo : hi;
    if (next < lo) next = FWrap ? hi : lo;
    // With an associate the position is set even if unchanged, so that its text is rewritten: a
    // typed 500 with a maximum of 100 reads as 100 and must show as 100.
    if (next != pos || FAssociate) SetPosition(next);
    if (OnClick) OnClick(this, Button);
}

// Splits the area exactly as Paint does. At a height of 21 the rows 0 to 9 are btNext and 10 to 20
// are btPrev; sideways, btNext is the right half.
TUDBtnType TUpDown::ButtonAt(int X, int Y) const {
    if (FOrientation == udVertical) return Y < FHeight / 2 ? btNext : btPrev;
    return X >= FWidth / 2 ? btNext : btPrev;
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !FEnabled) return;
    // The keyboard goes to the associate, whose key hook then steps by arrows too.
    if (FAssociate && FAssociate->CanFocus()) FAssociate->SetFocus();
    FPressedButton = ButtonAt(X, Y);
    Invalidate();
    Step(TUDBtnType(FPressedButton));
    // Held down, the button repeats.
    SetTimer(1, 400);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    KillTimer(1);
    // -1 stands for no button: Paint draws neither half pushed, and WMTimer ignores a tick that
    // still arrives after the release.
    FPressedButton = -1;
    Invalidate();
}

void TUpDown::WMTimer(TWMTimer& Message) {
    if (Message.TimerID() != 1 || FPressedButton < 0) return;
    // The first repeat waits 400; setting the same timer again shortens the later ones to 100.
    SetTimer(1, 100);
    Step(TUDBtnType(FPressedButton));
}

void TUpDown::Paint() {
    TCanvas* c = Canvas();
    const TRect r = ClientRect();
    TRect a, b;
    if (FOrientation == udVertical) {
        // The first rectangle is the btNext half and the second the btPrev half. The second starts
        // where the first ends, so an odd size leaves no gap.
        a = TRect(r.Left, r.Top, r.Right, r.Top + r.Height() / 2);
        b = TRect(r.Left, a.Bottom, r.Right, r.Bottom);
    } else {
        b = TRect(r.Left, r.Top, r.Left + r.Width() / 2, r.Bottom);
        a = TRect(b.Right, r.Top, r.Right, r.Bottom);
    }
    const UINT inactive = FEnabled ? 0u : UINT(DFCS_INACTIVE);
    DrawFrameControl(c, a, DFC_SCROLL,
                     (FOrientation == udVertical ? DFCS_SCROLLUP : DFCS_SCROLLRIGHT) | inactive |
                         (FPressedButton == btNext ? UINT(DFCS_PUSHED) : 0u));
    DrawFrameControl(c, b, DFC_SCROLL,
                     (FOrientation == udVertical ? DFCS_SCROLLDOWN : DFCS_SCROLLLEFT) | inactive |
                         (FPressedButton == btPrev ? UINT(DFCS_PUSHED) : 0u));
}

// ---------------------------------------------------------------- TMonthCalendar

namespace {
// The calendar's inner view turns the month on the wheel, and the box a click
// on the year opens steps the year: over either the control's own wheel rule
// goes first.
class TCalendarWheelFilter : public QObject {
public:
    // The Qt parent is the calendar widget, so the filter is deleted together with it.
    explicit TCalendarWheelFilter(TMonthCalendar* c, QObject* parent) : QObject(parent), FCalendar(c) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Wheel || !FCalendar->View()) return QObject::eventFilter(o, e);
        auto* we = static_cast<QWheelEvent*>(e);
        // The event's local position belongs to the child it was sent to, so a copy is made with
        // the position mapped to the receiving view. Returning true afterwards keeps the child
        // from acting on the same turn.
        QWheelEvent copy(FCalendar->View()->mapFromGlobal(we->globalPosition()), we->globalPosition(), we->pixelDelta(),
                         we->angleDelta(), we->buttons(), we->modifiers(), we->phase(), we->inverted());
        QCoreApplication::sendEvent(FCalendar->View(), &copy);
        return true;
    }
    TMonthCalendar* FCalendar;
};

// With the keyboard in the open year box itself, Enter takes the typed year
// and Esc gives it up; neither travels on to the calendar, whose own Enter
// and Esc end a drop-down.
class TYearBoxKeyFilter : public QObject {
public:
    explicit TYearBoxKeyFilter(TMonthCalendar* c, QObject* parent) : QObject(parent), FCalendar(c) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* box = qobject_cast<QWidget*>(o);
        // A hidden box is a closed one, and its keys pass through untouched.
        if (e->type() != QEvent::KeyPress || !box || box->isHidden()) return QObject::eventFilter(o, e);
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape) {
            FCalendar->CloseYearBox();
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Calls the box's event() directly, past the event filters, so the box takes the year
            // without this filter being entered again.
            o->event(e);
        } else {
            return QObject::eventFilter(o, e);
        }
        // The key has to be accepted as well as filtered, so that it counts as handled even if the
        // box ignored it.
        e->accept();
        // The keyboard goes on to the days, where Enter and Esc end the
        // calendar again.
        if (box->hasFocus() && FCalendar->View()) FCalendar->View()->setFocus();
        return true;
    }
    TMonthCalendar* FCalendar;
};

// The day table with the keyboard in it keeps Enter from the calendar (it
// would only report it): the calendar's own key handling hears it, as it
// hears Esc, which the table leaves alone.
class TCalendarViewKeyFilter : public QObject {
public:
    explicit TCalendarViewKeyFilter(QWidget* host) : QObject(host), FHost(host) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return QObject::eventFilter(o, e);
        // The host is the calendar's TQtWindow, whose event() turns the key into messages for the
        // control. The filter sits on the day table, not on the host, so the key does not come
        // back here.
        QCoreApplication::sendEvent(FHost, e);
        return true;
    }
    QWidget* FHost;
};
}  // namespace

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 191;
    FHeight = 154;
    FTabStop = true;
    FDate = ::Date();
}

QCalendarWidget* TMonthCalendar::Calendar() const { return qobject_cast<QCalendarWidget*>(FHandle.data()); }

namespace {
// Finds the year box by the object name Qt gives it internally. If no child has that name the
// result is null, and the callers then go on without a year box.
QWidget* YearBoxOf(const QCalendarWidget* w) {
    return w ? w->findChild<QWidget*>(QStringLiteral("qt_calendar_yearedit")) : nullptr;
}
}  // namespace

QWidget* TMonthCalendar::YearBox() const { return YearBoxOf(Calendar()); }

// True only when the box is really on screen, unlike the isHidden test in CloseYearBox, which
// ignores the state of the parents.
bool TMonthCalendar::YearBoxOpen() const {
    QWidget* box = YearBox();
    return box && box->isVisible();
}

void TMonthCalendar::CloseYearBox() {
    QWidget* box = YearBox();
    QCalendarWidget* w = Calendar();
    // A hidden calendar hides its parts with it: the box's own flag tells
    // whether it is open.
    if (!box || !w || box->isHidden()) return;
    // Giving up is taking the year shown; Return is what ends the box.
    if (auto* spin = qobject_cast<QSpinBox*>(box)) spin->setValue(w->yearShown());
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent straight to event(), so TYearBoxKeyFilter does not see this made-up Return. The cast is
    // needed because event() is protected in QWidget but public in QObject.
    static_cast<QObject*>(box)->event(&e);
}

void TMonthCalendar::CreateWindowHandle(const TCreateParams& Params) {
    auto* w = new TQtWindow<QCalendarWidget>(this, FParent ? FParent->Handle() : nullptr);
    w->setGridVisible(false);
    w->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    w->setFirstDayOfWeek(Qt::Monday);
    // Month and day names in the program's language.
    w->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    w->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // Has to come before SyncWidget, which finds the calendar through FHandle.
    SetHandleWidget(w);
    auto* wheel = new TCalendarWheelFilter(this, w);
    if (auto* view = w->findChild<QAbstractItemView*>()) {
        // In a Qt scroll area the wheel arrives at the viewport and the keys at the view itself,
        // hence the two places.
        view->viewport()->installEventFilter(wheel);
        view->installEventFilter(new TCalendarViewKeyFilter(w));
    }
    if (QWidget* box = YearBoxOf(w)) {
        box->installEventFilter(wheel);
        box->installEventFilter(new TYearBoxKeyFilter(this, w));
    }
    SyncWidget();
    // Whatever moves the selection (keys, a press on a day) moves Date.
    QObject::connect(w, &QCalendarWidget::selectionChanged, w, [this, w] {
        // FDate is written directly, as the widget already shows the day. Moving the selection
        // does not call Click; choosing a day does.
        GuardedCall([&] { FDate = Clamp(QDateTimeToDateTime(w->selectedDate().startOfDay())); });
    });
    // A release on a day chooses it; the navigation arrows emit nothing.
    QObject::connect(w, &QCalendarWidget::clicked, w, [this](QDate d) {
        GuardedCall([&] {
            // Set here too, because a click on the day already selected changes no selection.
            // Click then finds the chosen day in FDate.
            FDate = Clamp(QDateTimeToDateTime(d.startOfDay()));
            Click();
        });
    });
}

// Tells apart a key that came from this widget's own Qt event, which goes on to the base handler,
// and one handed over as a bare message, which is rebuilt as a Qt key event for the year box or
// the day table.
void TMonthCalendar::DefaultHandler(TMessage& Message) {
    // A key handed over by another control (the edit of a drop-down keeps
    // the focus) does what the calendar's own key would: the arrows move the
    // day, the page keys the month, Home and End go to the month's ends.
    const bool native = FNativeEvent && FNativeMsg == Message.Msg;
    QCalendarWidget* w = Calendar();
    // While the year box is open it is the one typed into: its keys edit
    // the year, Enter takes it and Esc gives it up (both keep the calendar
    // open); a character that is no text goes nowhere.
    if ((Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR) && !native && YearBoxOpen()) {
        // Straight to the box: a key it leaves must not travel on to the
        // calendar, which would take Enter and Esc for its own.
        QObject* box = YearBox();
        if (Message.Msg == WM_KEYDOWN) {
            const int key = QtKeyFromVirtualKey(Message.WParamLo());
            if (key == Qt::Key_Escape) {
                CloseYearBox();
            } else {
                // Carries no text, so a digit key types nothing at this point; the character is
                // entered by the WM_CHAR branch and therefore only once.
                QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
                box->event(&e);
            }
        } else if (const QChar ch(Message.WParamLo()); ch.isPrint()) {
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            box->event(&e);
        }
        // Nothing goes on from here while the box is open, including characters that were not
        // printable.
        return;
    }
    if (Message.Msg == WM_KEYDOWN && !native && w) {
        if (auto* view = w->findChild<QAbstractItemView*>()) {
            Qt::KeyboardModifiers mods;
            // The message carries no modifiers, so they are read from the key state; a negative
            // result means the key is down.
            if (GetKeyState(VK_SHIFT) < 0) mods |= Qt::ShiftModifier;
            if (GetKeyState(VK_CONTROL) < 0) mods |= Qt::ControlModifier;
            QKeyEvent e(QEvent::KeyPress, QtKeyFromVirtualKey(Message.WParamLo()), mods);
            // sendEvent passes through the view's filters, so an Enter handed over still reaches
            // the host by way of TCalendarViewKeyFilter.
            QCoreApplication::sendEvent(view, &e);
            return;
        }
    }
    TWinControl::DefaultHandler(Message);
}

// Dates are whole days, so the time is dropped: 45000.75 becomes 45000. A limit of 0 means there
// is none, and limits lose their time as well.
TDateTime TMonthCalendar::Clamp(TDateTime v) const {
    v = std::floor(v);
    if (FMinDate != 0 && v < std::floor(FMinDate)) v = std::floor(FMinDate);
    if (FMaxDate != 0 && v > std::floor(FMaxDate)) v = std::floor(FMaxDate);
    return v;
}

void TMonthCalendar::SyncWidget() {
    QCalendarWidget* w = Calendar();
    if (!w) return;
    // Setting a limit can move Qt's selection. With signals blocked, that passing move does not
    // overwrite FDate before the last line selects it again.
    QSignalBlocker block(w);
    // With no limit set, the widget still needs one, and gets the years 1753 to 9999.
    w->setMinimumDate(FMinDate != 0 ? DateTimeToQDateTime(FMinDate).date() : QDate(1753, 1, 1));
    w->setMaximumDate(FMaxDate != 0 ? DateTimeToQDateTime(FMaxDate).date() : QDate(9999, 12, 31));
    w->setSelectedDate(DateTimeToQDateTime(FDate).date());
}

// Moves the date without a Click, which is kept for a day chosen in the widget.
void TMonthCalendar::SetDate(TDateTime v) {
    FDate = Clamp(v);
    SyncWidget();
}

void TMonthCalendar::SetMinDate(TDateTime v) {
    // Checked before anything is stored, so a refused limit leaves the calendar as it was. Zero
    // passes in any case and removes the limit; equal limits are allowed.
    if (v != 0 && FMaxDate != 0 && v > FMaxDate) throw EInvalidOperation(QStringLiteral("Date is out of range"));
    FMinDate = v;
    FDate = Clamp(FDate);
    SyncWidget();
}

void TMonthCalendar::SetMaxDate(TDateTime v) {
    if (v != 0 && FMinDate != 0 && v < FMinDate) throw EInvalidOperation(QStringLiteral("Date is out of range"));
    FMaxDate = v;
    FDate = Clamp(FDate);
    SyncWidget();
}

bool TMonthCalendar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    return true;  // the wheel never turns the month here
}
// Unless the base class reports the turn as handled, one notch down goes a day forward and one up
// a day back. SetDate clamps, so the wheel stops at the limits.
bool TMonthCalendar::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (!TWinControl::DoMouseWheelDown(Shift, MousePos)) SetDate(FDate + 1);
    return true;
}
bool TMonthCalendar::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (!TWinControl::DoMouseWheelUp(Shift, MousePos)) SetDate(FDate - 1);
    return true;
}
