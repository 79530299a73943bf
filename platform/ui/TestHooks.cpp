/*
 * Drives the real Qt widgets with made-up keyboard, mouse and wheel events, answers message boxes
 * and paints windows into images. Key helpers choose a widget through KeyTarget and deliver
 * through SendKey; mouse helpers start from a control and a client point, or from a screen point
 * that WidgetAtScreen resolves over the window order of ScreenStack. Sent events run their
 * handlers before the helper returns, while the two Queue functions post theirs and need a later
 * run of the event loop. PressScreen, DragScreen and ReleaseScreen share the held widget and
 * button, and belong in that order.
 */
#include "platform/ui/TestHooks.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/QtHost.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>
#include <QWindow>

namespace TestHooks {

namespace {

// Carries over Shift, Ctrl and Alt alone; whatever else the set holds is dropped, so held mouse
// buttons have to be passed to the event separately.
Qt::KeyboardModifiers Mods(TShiftState s) {
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (s.Contains(ssAlt)) m |= Qt::AltModifier;
    return m;
}

// With Ctrl or Alt the key types nothing, which makes it a command key to its receiver. An empty
// result also stands for keys that have no entry here.
QString TextOf(Word vk, TShiftState s) {
    if (s.Contains(ssCtrl) || s.Contains(ssAlt)) return QString();
    const bool shift = s.Contains(ssShift);
    // Letter key codes equal the capital's character code, and adding 32 gives the small letter:
    // 65 is 'A', 97 is 'a'.
    if (vk >= 'A' && vk <= 'Z') return QString(QChar(shift ? vk : vk + 32));
    // A digit with Shift drops through to the default below and gives no text; a caller who wants
    // the symbol passes Text itself.
    if (vk >= '0' && vk <= '9' && !shift) return QString(QChar(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return QString(QChar('0' + vk - VK_NUMPAD0));
    switch (vk) {
        case VK_SPACE: return QStringLiteral(" ");
        case VK_OEM_COMMA: return shift ? QStringLiteral("<") : QStringLiteral(",");
        case VK_OEM_PERIOD: return shift ? QStringLiteral(">") : QStringLiteral(".");
        case VK_OEM_MINUS: return shift ? QStringLiteral("_") : QStringLiteral("-");
        case VK_OEM_PLUS: return shift ? QStringLiteral("+") : QStringLiteral("=");
        case VK_RETURN: return QStringLiteral("\r");
        case VK_TAB: return QStringLiteral("\t");
        case VK_ESCAPE: return QString(QChar(27));
        case VK_BACK: return QString(QChar(8));
        default: return QString();
    }
}

// Falls back from the pop-up to the focus widget and then to the active window. The result is null
// when there is none of these, which SendKey takes as nothing to do.
QWidget* KeyTarget() {
    // An open pop-up (a menu, a list of a combo box) has the keyboard, as
    // the window system gives it to it.
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* w = QApplication::focusWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

// Builds the Qt event from a virtual key. The scan code and the virtual key travel in the native
// fields, so a receiver can read back exactly the codes given here.
void SendKey(QWidget* w, QEvent::Type type, Word vk, TShiftState s, const QString& text, unsigned scan) {
    if (!w) return;
    int qtKey = QtKeyFromVirtualKey(vk);
    // A key without a Qt code takes the capital of its first character, as Qt's codes for Latin
    // letters do. A release comes with empty text, so its code can stay 0.
    if (qtKey == 0 && !text.isEmpty()) qtKey = text[0].toUpper().unicode();
    // Keys of the numeric pad come with the keypad modifier, as a real one's do.
    Qt::KeyboardModifiers mods = Mods(s);
    if ((vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) || vk == VK_MULTIPLY || vk == VK_ADD || vk == VK_SUBTRACT ||
        vk == VK_DIVIDE || vk == VK_DECIMAL)
        mods |= Qt::KeypadModifier;
    // Qt announces a real key press with ShortcutOverride, so a widget can claim the key before
    // shortcuts see it. Handlers of that event run here too; whether they accept it is not looked
    // at, and the press follows in either case.
    if (type == QEvent::KeyPress) {
        QKeyEvent over(QEvent::ShortcutOverride, qtKey, mods, scan, vk, 0, text);
        QApplication::sendEvent(w, &over);
    }
    QKeyEvent e(type, qtKey, mods, scan, vk, 0, text);
    QApplication::sendEvent(w, &e);
}

// Turns client coordinates into those of the widget, which also covers the non-client border. With
// a border of 2 at the left and top, client point (3, 3) becomes (5, 5).
QPoint WidgetPoint(TControl* c, TPoint at) {
    auto* wc = dynamic_cast<TWinControl*>(c);
    TNonClient nc = wc ? wc->NonClient() : TNonClient();
    return QPoint(at.X + nc.Left, at.Y + nc.Top);
}

// Whatever is neither right nor middle counts as the left button.
Qt::MouseButton Btn(TMouseButton b) {
    return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

// Here held means the buttons down after the event, by Qt's convention: a press includes its own
// button, a release leaves it out. A null control, or one without a widget, is skipped silently.
void SendMouse(TControl* c, QEvent::Type type, TPoint at, Qt::MouseButton b, Qt::MouseButtons held, TShiftState s) {
    if (!c) return;
    // The widget of a windowed control may not exist yet, so it is requested before View is read.
    if (auto* wc = dynamic_cast<TWinControl*>(c)) wc->HandleNeeded();
    QWidget* w = c->View();
    if (!w) return;
    QPoint p = WidgetPoint(c, at);
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Mods(s));
    QApplication::sendEvent(w, &e);
}

}  // namespace

void KeyDown(Word Key, TShiftState Shift, const String& Text, unsigned ScanCode) {
    SendKey(KeyTarget(), QEvent::KeyPress, Key, Shift, Text.isEmpty() ? TextOf(Key, Shift) : Text, ScanCode);
}
// The target is looked up afresh, so the release can reach another widget than KeyDown did if the
// focus moved in between.
void KeyUp(Word Key, TShiftState Shift) { SendKey(KeyTarget(), QEvent::KeyRelease, Key, Shift, QString(), 0); }

// The handlers of the press run before SendKey returns and may close a pop-up, move the focus or
// delete the widget. Hence w is not used again for the release.
void PressKey(Word Key, TShiftState Shift, const String& Text, unsigned ScanCode) {
    QWidget* w = KeyTarget();
    QPointer<QWidget> guard(w);
    SendKey(w, QEvent::KeyPress, Key, Shift, Text.isEmpty() ? TextOf(Key, Shift) : Text, ScanCode);
    // The release goes where the focus is now, as a real key's would.
    QWidget* up = KeyTarget();
    if (up) SendKey(up, QEvent::KeyRelease, Key, Shift, QString(), ScanCode);
}

// Bypasses focus and pop-ups: both events go to the target's own widget. Target must not be null.
void PressKeyTo(TWinControl* Target, Word Key, TShiftState Shift, const String& Text) {
    QWidget* w = Target->Handle();
    QString t = Text.isEmpty() ? TextOf(Key, Shift) : Text;
    SendKey(w, QEvent::KeyPress, Key, Shift, t, 0);
    SendKey(w, QEvent::KeyRelease, Key, Shift, QString(), 0);
}

// Posts instead of sending, so nothing has happened yet when this returns. Without a key target
// the call does nothing.
void QueueKeyPress(Word Key, TShiftState Shift) {
    QWidget* w = KeyTarget();
    if (!w) return;
    // A keyboard's keys wait for the window, which hands each to the widget
    // that has the focus when the key is taken, not when it was pressed.
    QObject* target = w;
    // A window that has no native handle yet leaves the widget itself as the receiver.
    if (QWindow* win = w->window()->windowHandle()) target = win;
    const QString text = TextOf(Key, Shift);
    const int qtKey = QtKeyFromVirtualKey(Key);
    // The event queue takes ownership of posted events, so they must be on the heap. Events of
    // equal priority keep their order, which puts the press before the release.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, qtKey, Mods(Shift), 0, Key, 0, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, qtKey, Mods(Shift), 0, Key, 0, QString()));
}

// Passes each character as the text of its key press, so TextOf is not consulted. "Ab" becomes key
// 'A' with Shift, then key 'B' without it.
void TypeText(const String& Text) {
    for (QChar ch : Text) {
        Word vk = 0;
        TShiftState s;
        QChar up = ch.toUpper();
        if (up >= u'A' && up <= u'Z') {
            vk = up.unicode();
            if (ch.isUpper()) s.Include(ssShift);
        } else if (ch >= u'0' && ch <= u'9') {
            vk = ch.unicode();
        } else if (ch == u' ') {
            vk = VK_SPACE;
        } else {
            // Other characters are looked up first by their capital as a Qt key, then by the text
            // alone.
            vk = VirtualKeyFromQt(up.unicode(), 0, Qt::NoModifier, QString(ch));
            if (vk == 0) vk = VirtualKeyFromQt(0, 0, Qt::NoModifier, QString(ch));
            if (ch.isUpper()) s.Include(ssShift);
        }
        // A character with no known key still needs a nonzero key code; the text passed along
        // tells the receiver which character it is.
        if (vk == 0) vk = VK_OEM_2;
        PressKey(vk, s, QString(ch));
    }
}

void MouseDown(TControl* Control, TPoint At, TMouseButton Button, TShiftState Shift) {
    SendMouse(Control, QEvent::MouseButtonPress, At, Btn(Button), Btn(Button), Shift);
}
void MouseUp(TControl* Control, TPoint At, TMouseButton Button, TShiftState Shift) {
    SendMouse(Control, QEvent::MouseButtonRelease, At, Btn(Button), Qt::NoButton, Shift);
}
// Reports no held button, so a handler sees a hover even between MouseDown and MouseUp. DragScreen
// is the one that carries the button.
void MouseMove(TControl* Control, TPoint At, TShiftState Shift) {
    SendMouse(Control, QEvent::MouseMove, At, Qt::NoButton, Qt::NoButton, Shift);
}
void Click(TControl* Control, TPoint At, TMouseButton Button, TShiftState Shift) {
    MouseDown(Control, At, Button, Shift);
    MouseUp(Control, At, Button, Shift);
}
// Qt reports the second press of a double click as MouseButtonDblClick in place of a press, so the
// sequence is press, release, double click, release.
void DoubleClick(TControl* Control, TPoint At) {
    MouseDown(Control, At);
    MouseUp(Control, At);
    SendMouse(Control, QEvent::MouseButtonDblClick, At, Qt::LeftButton, Qt::LeftButton, TShiftState());
    MouseUp(Control, At);
}

// Unlike SendMouse this does not request the widget: a control that has none yet gets no event.
// The event goes to this one widget, without the walk to the parents that WheelScreen makes.
void Wheel(TControl* Control, TPoint At, int Delta, TShiftState Shift) {
    if (!Control || !Control->View()) return;
    QWidget* w = Control->View();
    QPoint p = WidgetPoint(Control, At);
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods(Shift),
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Delivers what is posted first, then handles the other pending events, including those the first
// handlers caused. It does not wait for new ones.
void ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Done is asked before the time is checked, so a condition that already holds succeeds even with
// MaxMs 0. Done may run many times and should have no side effects.
bool WaitFor(const std::function<bool()>& Done, int MaxMs) {
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > MaxMs) return false;
        // The limit of 50 ms makes the loop come back to Done and the deadline regularly; a single
        // slow handler can still overrun it.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The hook captures this, so the recorder must stay at its address while it is installed. The
// previous hook is kept for the destructor and is not called meanwhile.
TMessageBoxRecorder::TMessageBoxRecorder() {
    FPrevious = SetMessageBoxHook([this](const TMessageBoxInfo& info) {
        Boxes.push_back(info);
        // Queued answers are used up from the front. With Answers holding mrNo and DefaultAnswer
        // mrYes, the first box gets No and later ones Yes; mrNone means that no default is set.
        if (!Answers.empty()) {
            TModalResult r = Answers.front();
            Answers.pop_front();
            return r;
        }
        if (DefaultAnswer != mrNone) return DefaultAnswer;
        return info.Buttons.empty() ? mrOk : ButtonModalResult(info.Buttons.front());
    });
}

// Restores the hook found at construction, so nested recorders must be destroyed in reverse order
// of creation.
TMessageBoxRecorder::~TMessageBoxRecorder() { SetMessageBoxHook(std::move(FPrevious)); }

namespace {

// Visible top-level windows, bottom first.
std::vector<QWidget*> ScreenStack() {
    // The group decides the layer; inside a group the windows keep the order in which
    // topLevelWidgets lists them. A dialog, a tool tip and a menu come out as dialog, menu, tool
    // tip.
    std::vector<QWidget*> normal, above;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Desktop) continue;
        const Qt::WindowType t = w->windowType();
        if (t == Qt::Tool || t == Qt::Popup || t == Qt::ToolTip || (w->windowFlags() & Qt::WindowStaysOnTopHint))
            above.push_back(w);
        else
            normal.push_back(w);
    }
    // Tool tips are above everything else.
    std::stable_partition(above.begin(), above.end(), [](QWidget* w) { return w->windowType() != Qt::ToolTip; });
    normal.insert(normal.end(), above.begin(), above.end());
    return normal;
}

}  // namespace

// An empty rectangle still gives an image of at least 1 by 1 pixel. Windows are painted bottom
// first, so later ones cover earlier ones.
QImage GrabScreen(const TRect& R) {
    QImage img(std::max(1, R.Width()), std::max(1, R.Height()), QImage::Format_RGB32);
    img.fill(ColorToQColor(clBackground));
    QPainter p(&img);
    for (QWidget* w : ScreenStack()) {
        // Shifts screen coordinates to the image: a window at (100, 80) in a grab starting at (90,
        // 50) is painted at (10, 30). Parts outside the image are clipped.
        const QPoint at = w->mapToGlobal(QPoint(0, 0)) - QPoint(R.Left, R.Top);
        p.drawPixmap(at, w->grab());
    }
    // The painter has to let go of the image before it is returned.
    p.end();
    return img;
}

// Walks the stack from the top down. Windows that let input through count here, as they are
// visible; WidgetAtScreen passes over them.
QWidget* WindowAtScreen(TPoint P) {
    const std::vector<QWidget*> stack = ScreenStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        QWidget* w = *it;
        if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(QPoint(P.X, P.Y))) return w;
    }
    return nullptr;
}

namespace {
// A flag, not a count: the end of one TInputShapesLost clears it, so keep just one alive at a
// time.
bool gInputShapesLost = false;

// The widget a press or a move at a screen point reaches: windows the
// input passes through (a tool tip) are not there for it.
QWidget* WidgetAtScreen(TPoint P, QPoint& local) {
    // The caller's local is written only when a widget is found, so the result must be tested
    // before the point is used.
    QWidget* top = nullptr;
    const std::vector<QWidget*> stack = ScreenStack();
    for (auto it = stack.rbegin(); it != stack.rend() && !top; ++it)
        if ((gInputShapesLost || !((*it)->windowFlags() & Qt::WindowTransparentForInput)) &&
            QRect((*it)->mapToGlobal(QPoint(0, 0)), (*it)->size()).contains(QPoint(P.X, P.Y)))
            top = *it;
    if (!top) return nullptr;
    const QPoint g(P.X, P.Y);
    // No child at the point means that the window itself takes the input.
    QWidget* w = top->childAt(top->mapFromGlobal(g));
    if (!w) w = top;
    local = w->mapFromGlobal(g);
    return w;
}
}  // namespace

TInputShapesLost::TInputShapesLost() { gInputShapesLost = true; }
TInputShapesLost::~TInputShapesLost() { gInputShapesLost = false; }

bool ClickScreen(TPoint P, TMouseButton Button) {
    QPoint local;
    QWidget* w = WidgetAtScreen(P, local);
    if (!w) return false;
    // The press may delete the widget, for example by closing its window. The release is then
    // dropped, and the answer stays true because the press was delivered.
    QPointer<QWidget> guard(w);
    const Qt::MouseButton b = Btn(Button);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(local), QPointF(P.X, P.Y), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    if (!guard) return true;
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(local), QPointF(P.X, P.Y), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    return true;
}

bool DoubleClickScreen(TPoint P) {
    QPoint local;
    QWidget* w = WidgetAtScreen(P, local);
    if (!w) return false;
    // The cursor moves before the events, so handlers that ask for its position get P.
    QCursor::setPos(P.X, P.Y);
    QPointer<QWidget> guard(w);
    const QEvent::Type steps[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease};
    for (QEvent::Type t : steps) {
        // Each step can destroy the widget, so the guard is checked before every one.
        if (!guard) break;
        const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(t, QPointF(local), QPointF(P.X, P.Y), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    return true;
}

bool WheelScreen(TPoint P, int Delta, TShiftState Shift) {
    QPoint local;
    QWidget* w = WidgetAtScreen(P, local);
    if (!w) return false;
    QCursor::setPos(P.X, P.Y);
    // As the window system's wheel goes: to the innermost widget, and from
    // a widget that leaves it on to its parent, up to the window (Qt does
    // so only for the window system's own events, not for sent ones).
    for (QPointer<QWidget> t = w; t;) {
        QWheelEvent e(QPointF(local), QPointF(P.X, P.Y), QPoint(), QPoint(0, Delta), Qt::NoButton, Mods(Shift),
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(t, &e);
        // Stops at the widget that accepts the turn, at the window, or where a widget forbids
        // passing mouse events on. The result is true even if none accepts.
        if (!t || e.isAccepted() || t->isWindow() || t->testAttribute(Qt::WA_NoMousePropagation)) break;
        // The point must be mapped while t is still the child: (5, 5) in a child placed at (20,
        // 10) is (25, 15) in its parent.
        local = t->mapToParent(local);
        t = t->parentWidget();
    }
    return true;
}

bool QueueClickScreen(TPoint P, TMouseButton Button) {
    QWidget* top = WindowAtScreen(P);
    // Posting needs a native window as receiver, so a top-level widget without one counts as no
    // window.
    if (!top || !top->windowHandle()) return false;
    // Queued for the top-level window, as the window system queues input:
    // the window finds the widget under the point when it takes the click.
    QWindow* win = top->windowHandle();
    const QPointF g(P.X, P.Y);
    const QPointF local = win->mapFromGlobal(g);
    const Qt::MouseButton b = Btn(Button);
    // The queue owns both events. For a window, local and window position are the same point,
    // hence local twice.
    QCoreApplication::postEvent(win, new QMouseEvent(QEvent::MouseButtonPress, local, local, g, b, b, Qt::NoModifier));
    QCoreApplication::postEvent(win,
                                new QMouseEvent(QEvent::MouseButtonRelease, local, local, g, b, Qt::NoButton, Qt::NoModifier));
    return true;
}

// The cursor moves even where no window is, although the result is then false.
bool MoveMouseScreen(TPoint P) {
    QCursor::setPos(P.X, P.Y);
    QPoint local;
    QWidget* w = WidgetAtScreen(P, local);
    if (!w) return false;
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(P.X, P.Y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    return true;
}

namespace {
// Set by PressScreen and cleared by ReleaseScreen. It turns null by itself if the widget dies
// during the drag, and HolderOf then looks under the point instead.
QPointer<QWidget> gPressed;
Qt::MouseButton gPressedButton = Qt::NoButton;

// The widget that receives a move or release of the held button, and the
// point in its coordinates.
QWidget* HolderOf(TPoint P, QPoint& local) {
    QWidget* w = QWidget::mouseGrabber();
    if (!w) w = gPressed;
    if (!w) return WidgetAtScreen(P, local);
    // The point may lie outside the holder: with the widget at (100, 100), screen point (90, 130)
    // becomes (-10, 30).
    local = w->mapFromGlobal(QPoint(P.X, P.Y));
    return w;
}
}  // namespace

bool PressScreen(TPoint P, TMouseButton Button) {
    QPoint local;
    QWidget* w = WidgetAtScreen(P, local);
    if (!w) return false;
    QCursor::setPos(P.X, P.Y);
    // Stored before the event is sent, so a DragScreen or ReleaseScreen called from within the
    // press handler already finds the holder.
    gPressed = w;
    gPressedButton = Btn(Button);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(local), QPointF(P.X, P.Y), gPressedButton, gPressedButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    return true;
}

// Without a PressScreen before it this is a plain move: no button is held, and without a grabber
// the widget under the point gets it.
void DragScreen(TPoint P) {
    QCursor::setPos(P.X, P.Y);
    QPoint local;
    QWidget* w = HolderOf(P, local);
    if (!w) return;
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(P.X, P.Y), Qt::NoButton, gPressedButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void ReleaseScreen(TPoint P) {
    QCursor::setPos(P.X, P.Y);
    QPoint local;
    QWidget* w = HolderOf(P, local);
    // The holder is looked up before the state is cleared, and the state is cleared before the
    // event goes out. A handler that starts a new press thus does not have it wiped afterwards.
    const Qt::MouseButton b = gPressedButton;
    gPressed = nullptr;
    gPressedButton = Qt::NoButton;
    if (!w) return;
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(local), QPointF(P.X, P.Y), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// A null window gives a null image. Only a form with a border gets the drawn frame.
QImage WindowPicture(TWinControl* Window) {
    if (!Window) return QImage();
    QWidget* w = Window->Handle();
    QPixmap client = w->grab();
    QImage out;
    if (auto* f = dynamic_cast<TCustomForm*>(Window); f && f->BorderStyle() != bsNone) {
        // The window manager's frame is not there offscreen: draw the classic one.
        TNonClient o = f->OuterFrame();
        TBitmap bmp(f->Width(), f->Height());
        TCanvas* c = bmp.Canvas();
        TRect r(0, 0, f->Width(), f->Height());
        DrawEdge(c, r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        // The side border's width also serves as the border above the caption, and one pixel stays
        // free below it. With insets of 4 left and right, 23 at the top and a width of 200, the
        // caption is (4, 4, 196, 22).
        TRect cap(o.Left, o.Left, f->Width() - o.Right, o.Top - 1);
        c->Brush()->SetColor(clActiveCaption);
        c->FillRect(cap);
        c->Font()->SetName(QStringLiteral("MS Sans Serif"));
        c->Font()->SetStyle(TFontStyles{fsBold});
        c->Font()->SetColor(clCaptionText);
        // A clear brush keeps the text from painting over the caption's fill.
        c->Brush()->SetStyle(bsClear);
        TRect t = cap;
        t.Left += 3;
        DrawText(c, f->Caption(), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The close box.
        int bh = cap.Height() - 4;
        // For that caption bh is 14, and the box is (178, 6, 194, 20): 16 wide, 14 high.
        TRect box(cap.Right - bh - 4, cap.Top + 2, cap.Right - 2, cap.Top + 2 + bh);
        DrawFrameControl(c, box, DFC_CAPTION, 0);
        out = bmp.ToQImage();
        QPainter p(&out);
        // The client picture goes in last, at the frame's inner corner, over whatever the frame
        // drawing left there.
        p.drawPixmap(o.Left, o.Top, client);
    } else {
        out = client.toImage();
    }
    return out;
}

// An empty folder switches saving off. The result of mkpath is not checked: a folder that could
// not be made shows up as a failed save, which also returns an empty string. Name comes without
// its extension.
String SaveWindowPicture(TWinControl* Window, const String& Folder, const String& Name) {
    if (Folder.isEmpty() || !Window) return String();
    const QImage out = WindowPicture(Window);
    QDir().mkpath(Folder);
    String path = QDir(Folder).filePath(Name + QStringLiteral(".png"));
    return out.save(path, "PNG") ? path : String();
}

}  // namespace TestHooks
