// TControl, TWinControl, TCustomControl, TGraphicControl and the window
// bridge that turns Qt events into messages.

#include "platform/ui/Controls.h"
#include "platform/ui/PostedMessages.h"
#include "platform/ui/Focus.h"
#include "platform/ui/KeyQueue.h"
#include "platform/ui/ActnList.h"

#include "platform/core/Filer.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtHost.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <vector>

// ---------------------------------------------------------------- globals

namespace {

// Which control holds the mouse as far as the controls are concerned. Qt's own grab is a separate
// matter, taken with grabMouse and given back by ReleaseMouseGrab. The control's destructor clears
// this pointer, so it does not outlive the control.
TControl* gCaptureControl = nullptr;
// The drag in progress: its source, the control under the pointer and
// whether that one takes it; a drag not yet started waits for the mouse to
// move past the threshold from where it was begun.
struct TDragInProgress {
    // A source that is not null means a drag is in progress, even while it still waits for the
    // threshold.
    TControl* Source = nullptr;
    TControl* Target = nullptr;
    bool Accepted = false;
    bool Started = false;
    TPoint From;
    TPoint Last;
    // Tells EndDrag whether Last holds a real point; without a move it takes the cursor's place
    // instead.
    bool Moved = false;
    int Threshold = 5;
    bool CursorSet = false;
};
TDragInProgress gDrag;
void DragMoveTo(TPoint P);
int gBeepCount = 0;
Cardinal gMessageTime = 0;
// The widget that last took the focus, reported as the previous one in WM_SETFOCUS. The QPointer
// empties itself when that widget is deleted.
QPointer<QWidget> gLastFocus;

// One Qt event type per message id, so that posted messages of one id can
// be taken out of the queue again.
QHash<UINT, int>& PostedTypes() {
    static QHash<UINT, int> types;
    return types;
}
QHash<int, UINT>& PostedIds() {
    static QHash<int, UINT> ids;
    return ids;
}
// The event type is registered at the first use of an id and kept from then on. Both maps are
// filled together: this one finds the type when posting, the other turns an arriving type back
// into its id.
QEvent::Type PostedType(UINT msg) {
    auto& types = PostedTypes();
    auto it = types.find(msg);
    if (it != types.end()) return QEvent::Type(*it);
    int t = QEvent::registerEventType();
    types.insert(msg, t);
    PostedIds().insert(t, msg);
    return QEvent::Type(t);
}

// Messages posted and not yet delivered, per window and id.
QHash<QPair<const void*, UINT>, int>& PendingPosts() {
    static QHash<QPair<const void*, UINT>, int> pending;
    return pending;
}

// Posted messages taken back before delivery, per window and id: the
// oldest ones of the id are dropped when they arrive.
QHash<QPair<const void*, UINT>, int>& DiscardedPosts() {
    static QHash<QPair<const void*, UINT>, int> discarded;
    return discarded;
}

// A delivered posted message leaves the pending count; true when it was
// taken back and is to be dropped.
bool PostedMessageDelivered(const void* Wnd, UINT Msg) {
    const auto key = qMakePair(Wnd, Msg);
    // A taken-back message no longer counts as pending already.
    auto dit = DiscardedPosts().find(key);
    // Say three messages of one id are posted and one is taken back: pending is 2 and discarded 1.
    // The first arrival is dropped and leaves pending at 2; the next two are delivered and count
    // it down to 0, where the entry goes.
    if (dit != DiscardedPosts().end()) {
        if (--*dit <= 0) DiscardedPosts().erase(dit);
        return true;
    }
    auto pit = PendingPosts().find(key);
    if (pit != PendingPosts().end() && --*pit <= 0) PendingPosts().erase(pit);
    return false;
}

class TMessageEvent : public QEvent {
public:
    TMessageEvent(QEvent::Type t, const TMessage& m) : QEvent(t), Msg(m) {}
    TMessage Msg;
};

// Characters posted to windows reach them before the key that is about to
// be handled, as the queue of the window system the controls are written
// for takes posted messages ahead of input: a grid hands the character that
// opens its cell editor on to the editor through the queue, and the keys
// typed after it, already waiting, must not overtake it.
void DeliverPostedCharacters() {
    // The pending counts tell whether a character waits at all, so that an ordinary key does not
    // touch the queue. A null receiver makes Qt deliver the waiting characters of all windows, in
    // the order they were posted.
    bool waiting = false;
    for (auto it = PendingPosts().cbegin(); it != PendingPosts().cend() && !waiting; ++it)
        waiting = it.key().second == WM_CHAR && it.value() > 0;
    if (waiting) QCoreApplication::sendPostedEvents(nullptr, PostedType(WM_CHAR));
}

// A canvas for a windowed control: during painting it draws through the
// widget's painter; outside painting it measures on a small image.
class TControlCanvas : public TCanvas {
public:
    // The measuring image goes before the base canvas ends its painter.
    ~TControlCanvas() override { Detach(); }
    // The canvas may still be attached to its measuring image from a call outside painting. It has
    // to let go of that before it can draw through the widget's painter.
    void BeginWidgetPaint(QPainter* p) {
        if (FAttached) { Detach(); FAttached = false; }
        BeginPaint(p);
    }
protected:
    void CreateHandle() override {
        // One pixel is enough, because outside painting the canvas serves for measuring text and
        // not for showing anything. The image is made once and reused.
        if (FImage.isNull()) FImage = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        Attach(&FImage);
        FAttached = true;
    }
private:
    QImage FImage;
    bool FAttached = false;
};

UINT MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    UINT k = 0;
    if (b & Qt::LeftButton) k |= MK_LBUTTON;
    if (b & Qt::RightButton) k |= MK_RBUTTON;
    if (b & Qt::MiddleButton) k |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) k |= MK_SHIFT;
    if (m & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

TShiftState KeysToShift(UINT keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    // The key bits of a mouse message have no place for Alt, so it is asked from the keyboard; a
    // negative key state means the key is held.
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

// To be called from inside a catch block, while the exception is still the current one. HostEvent
// and the utility window end their handlers with it, so that an error in a handler is reported and
// the event loop goes on.
void HandleGuardedException() {
    try {
        Application->HandleException(nullptr);
    } catch (...) {
        // Nothing may escape into Qt's event loop; an exception while
        // reporting an exception has nowhere left to go.
    }
}

TControl* GetCaptureControl() { return gCaptureControl; }
void SetCaptureControl(TControl* Control) { gCaptureControl = Control; }

void MessageBeep(UINT) {
    ++gBeepCount;
    QApplication::beep();
}
int MessageBeepCount() { return gBeepCount; }
Cardinal GetMessageTime() { return gMessageTime; }

// Presses the mouse in another window by code: the innermost widget under the screen point gets a
// made press and takes the same path through HostEvent as a real one. Without a handle nothing
// happens, and a point outside the children goes to the window itself. The event is sent, not
// queued, so the press has been handled on return.
void PassMouseDown(TWinControl* Window, TPoint ScreenPos, TMouseButton Button) {
    if (!Window || !Window->HandleAllocated()) return;
    QWidget* top = Window->Handle();
    const QPoint g(ScreenPos.X, ScreenPos.Y);
    QWidget* w = top->childAt(top->mapFromGlobal(g));
    if (!w) w = top;
    const Qt::MouseButton b = Button == mbRight ? Qt::RightButton : Button == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(w->mapFromGlobal(g)), QPointF(g), b, b,
                  QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(w, &e);
}

// --- caret

namespace {

// A style that draws the text caret zero pixels wide; the widget's own
// style does everything else.
class TNoCaretStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        return m == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(m, o, w);
    }
};

const char* const kCaretHides = "comparisonCaretHides";

}  // namespace

// Hides are counted in a property of the widget. Only the step from 0 to 1 puts the style in;
// further calls just raise the count, and ShowCaret has to be called as often to bring the caret
// back.
bool HideCaret(HWND Wnd) {
    if (!Wnd) return false;
    const int n = Wnd->property(kCaretHides).toInt();
    if (n == 0) {
        auto* style = new TNoCaretStyle();
        // setStyle does not take ownership, so the widget is made the style's parent and deletes
        // it in the end.
        style->setParent(Wnd);
        Wnd->setStyle(style);
        Wnd->update();
    }
    Wnd->setProperty(kCaretHides, n + 1);
    return true;
}

// After two hides the first show only lowers the count to 1 and the second restores the caret. A
// show without a matching hide returns false and changes nothing.
bool ShowCaret(HWND Wnd) {
    if (!Wnd) return false;
    const int n = Wnd->property(kCaretHides).toInt();
    if (n <= 0) return false;
    Wnd->setProperty(kCaretHides, n - 1);
    if (n == 1) {
        QStyle* old = Wnd->style();
        Wnd->setStyle(nullptr);
        // The parent test makes sure that the style deleted is one HideCaret hung on this widget,
        // and not the application's shared style.
        if (old && old->parent() == Wnd) old->deleteLater();
        Wnd->update();
    }
    return true;
}

bool CaretHidden(HWND Wnd) { return Wnd && Wnd->property(kCaretHides).toInt() > 0; }

TPoint GetCursorPos() {
    QPoint p = QCursor::pos();
    return TPoint(p.x(), p.y());
}

// ---------------------------------------------------------------- bridge helpers

TControl* TControlHost::ControlOf(const QWidget* w) {
    // The cast goes sideways from the widget to its host part. A widget that is no host, such as
    // the edit inside a combo box, gives null, and so does a null widget.
    auto* host = dynamic_cast<const TControlHost*>(w);
    return host ? host->FControl : nullptr;
}

TWinControl* TControlHost::WinControlAt(const QWidget* w) {
    // Climbs from an inner widget of a native class to the control around it: the focus in a combo
    // box's edit is thus found as the combo box.
    for (; w; w = w->parentWidget())
        if (auto* c = dynamic_cast<TWinControl*>(ControlOf(w))) return c;
    return nullptr;
}

TWinControl* TWinControl::FindControl(HWND Handle) {
    return dynamic_cast<TWinControl*>(TControlHost::ControlOf(Handle));
}

TWinControl* FindFocusedControl() { return TControlHost::WinControlAt(QApplication::focusWidget()); }

bool IsWindowOrChild(TWinControl* Control, HWND Wnd) {
    if (!Control || !Wnd || !Control->HandleAllocated()) return false;
    QWidget* own = Control->Handle();
    // A pop-up that a part of the window opened (a calendar's list of
    // months) belongs to that part, though it is a window of its own.
    for (QWidget* w = Wnd; w;) {
        // A pop-up is a window of its own, so the widget tree alone does not tie it to its opener.
        // The loop goes on from the pop-up's parent widget and thereby crosses several nested
        // pop-ups; at a window that is no pop-up the search ends with false.
        if (w == own || own->isAncestorOf(w)) return true;
        QWidget* top = w->window();
        if (top->windowType() != Qt::Popup) return false;
        w = top->parentWidget();
    }
    return false;
}

bool FocusIsIn(TWinControl* Control) { return IsWindowOrChild(Control, QApplication::focusWidget()); }

HWND GetFocus() { return QApplication::focusWidget(); }
HWND SetFocus(HWND Wnd) {
    HWND old = QApplication::focusWidget();
    if (Wnd) Wnd->setFocus(Qt::OtherFocusReason);
    return old;
}
bool IsWindowVisible(HWND Wnd) { return Wnd && Wnd->isVisible(); }

// The widget of AllocateHWnd: messages go to its method.
class TUtilityWindow : public QWidget {
public:
    explicit TUtilityWindow(TWndMethod Method) : FMethod(std::move(Method)) {
        setAttribute(Qt::WA_DontShowOnScreen);
    }
    LRESULT Dispatch(UINT Msg, WPARAM WParam, LPARAM LParam) {
        TMessage m(Msg, WParam, LParam);
        if (FMethod) FMethod(m);
        return m.Result;
    }

protected:
    // Takes the change of palette as WM_SYSCOLORCHANGE and unpacks posted messages; everything
    // else stays with QWidget. An exception from the method is reported here, as it must not pass
    // through Qt.
    bool event(QEvent* e) override {
        try {
            if (e->type() == QEvent::ApplicationPaletteChange) {
                Dispatch(WM_SYSCOLORCHANGE, 0, 0);
                return true;
            }
            if (e->type() >= QEvent::User) {
                auto it = PostedIds().find(int(e->type()));
                if (it != PostedIds().end()) {
                    const TMessage m = static_cast<TMessageEvent*>(e)->Msg;
                    if (!PostedMessageDelivered(this, m.Msg)) Dispatch(m.Msg, m.WParam, m.LParam);
                    return true;
                }
            }
        } catch (...) {
            HandleGuardedException();
            return true;
        }
        return QWidget::event(e);
    }

private:
    TWndMethod FMethod;
};

HWND AllocateHWnd(TWndMethod Method) { return new TUtilityWindow(std::move(Method)); }

void DeallocateHWnd(HWND Wnd) {
    if (auto* w = dynamic_cast<TUtilityWindow*>(Wnd)) {
        QCoreApplication::removePostedEvents(w);
        delete w;
    }
}

// Runs the message at once and returns its result. A widget that is neither a control's host nor a
// utility window cannot take messages and answers 0.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (TControl* c = TControlHost::ControlOf(Wnd)) return c->Perform(Msg, WParam, LParam);
    if (auto* u = dynamic_cast<TUtilityWindow*>(Wnd)) return u->Dispatch(Msg, WParam, LParam);
    return 0;
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // A foreign widget is refused before anything is counted: it would not unpack the message, and
    // its pending count would stay up for good.
    if (!Wnd || (!TControlHost::ControlOf(Wnd) && !dynamic_cast<TUtilityWindow*>(Wnd))) return false;
    // The message is copied as plain values. Whatever its LParam points to has to live until the
    // delivery, since the caller has long returned by then.
    QCoreApplication::postEvent(Wnd, new TMessageEvent(PostedType(Msg), TMessage(Msg, WParam, LParam)));
    ++PendingPosts()[qMakePair(static_cast<const void*>(Wnd), Msg)];
    return true;
}
bool PostMessage(TWinControl* Control, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return Control && PostMessage(Control->Handle(), Msg, WParam, LParam);
}
void RemovePostedMessages(TWinControl* Control, UINT Msg) {
    if (!Control || !Control->HandleAllocated()) return;
    // The queue and both counts are cleared together. A pending count left over would make
    // HasPostedMessage report a message that is gone, and a discarded one would swallow the next
    // message of this id.
    QCoreApplication::removePostedEvents(Control->Handle(), PostedType(Msg));
    PendingPosts().remove(qMakePair(static_cast<const void*>(Control->View()), Msg));
    DiscardedPosts().remove(qMakePair(static_cast<const void*>(Control->View()), Msg));
}

// Takes back one message without touching Qt's queue: it moves one from the pending count to the
// discarded count, and PostedMessageDelivered drops the oldest arrival for it. False means none
// was waiting.
bool DiscardPostedMessage(HWND Wnd, UINT Msg) {
    const auto key = qMakePair(static_cast<const void*>(Wnd), Msg);
    const int pending = PendingPosts().value(key, 0);
    if (!Wnd || pending <= 0) return false;
    // Still queued for delivery: the oldest of them is dropped on arrival,
    // and no longer counts as pending.
    if (pending == 1)
        PendingPosts().remove(key);
    else
        PendingPosts()[key] = pending - 1;
    ++DiscardedPosts()[key];
    // A window that goes with messages still taken back leaves nothing
    // behind for a later window at the same address.
    static QSet<const void*> watched;
    // The set makes sure a window is connected once, however many messages are taken back from it;
    // the entry goes with the window.
    if (!watched.contains(key.first)) {
        watched.insert(key.first);
        QObject::connect(Wnd, &QObject::destroyed, [w = key.first] {
            watched.remove(w);
            for (auto it = DiscardedPosts().begin(); it != DiscardedPosts().end();)
                it = it.key().first == w ? DiscardedPosts().erase(it) : std::next(it);
        });
    }
    return true;
}

bool HasPostedMessage(TWinControl* Control, UINT Msg) {
    if (!Control || !Control->HandleAllocated()) return false;
    return PendingPosts().value(qMakePair(static_cast<const void*>(Control->View()), Msg), 0) > 0;
}

namespace {

// Holds back what would act while a loop peeks at its input: keys, mouse,
// timer ticks and posted messages are kept (copies) and queued again once
// the peek is over, in their order. Painting and the rest pass.
class TInputHolder : public QObject {
public:
    // Sees each input event as it is held; true takes it out of the queue.
    using TLook = std::function<bool(QObject* Receiver, QEvent* Event)>;
    explicit TInputHolder(TLook Look) : FLook(std::move(Look)) {}
    std::vector<std::pair<QPointer<QObject>, QEvent*>> Held;

    // Installed on the application object, so it sees events before their receivers do. True stops
    // an event here; a copy is kept because Qt deletes the original after this pass.
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: case QEvent::Wheel: case QEvent::Timer:
                if (!FLook(o, e)) Held.emplace_back(o, e->clone());
                return true;
            default:
                if (auto* m = dynamic_cast<TMessageEvent*>(e)) {
                    // The message event is built anew with its message, since its class has no
                    // clone of its own and a plain copy would lose it. The pending counts are left
                    // alone: the message is still undelivered.
                    Held.emplace_back(o, new TMessageEvent(m->type(), m->Msg));
                    return true;
                }
                return false;
        }
    }

private:
    TLook FLook;
};

// Runs the waiting events with the input held back and shown to Look.
void LookAtInput(const TInputHolder::TLook& Look) {
    TInputHolder holder(Look);
    // The filter is in place only while the waiting events run. It is off again before the held
    // ones are queued, so that they are handled normally afterwards.
    qApp->installEventFilter(&holder);
    // Serial lines and other sockets are not served from inside a peek.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    qApp->removeEventFilter(&holder);
    for (auto& [target, event] : holder.Held) {
        // A receiver may have been deleted during the peek. Its event is then freed here, as only
        // a posted event passes into Qt's ownership.
        if (target)
            QCoreApplication::postEvent(target, event);
        else
            delete event;
    }
}

// Does a key sent to o reach Window (the window or a window inside it)?
bool KeyReaches(QObject* o, QWidget* Window) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w == Window || Window->isAncestorOf(w);
    // Keys reach the top-level window first, which hands them to its focus.
    if (auto* win = qobject_cast<QWindow*>(o)) {
        QWidget* focus = QApplication::focusWidget();
        return win == Window->window()->windowHandle() && focus && (focus == Window || Window->isAncestorOf(focus));
    }
    return false;
}

// The widget a mouse event sent to o goes to: o itself, or for a top-level
// window the widget holding the mouse, else the one under the point.
QWidget* MouseTarget(QObject* o, const QMouseEvent* e) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w;
    auto* win = qobject_cast<QWindow*>(o);
    if (!win) return nullptr;
    // A widget that holds the mouse gets the event even when the point lies outside it, so the
    // grab is looked at before the place.
    if (QWidget* g = QWidget::mouseGrabber(); g && g->window()->windowHandle() == win) return g;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != win) continue;
        QWidget* c = top->childAt(top->mapFromGlobal(e->globalPosition().toPoint()));
        return c ? c : top;
    }
    return nullptr;
}

// A left-button message of the window Wnd (a control without a window of
// its own takes its clicks through its parent's): its id and its point in
// Wnd's client coordinates.
bool LeftButtonOf(QObject* o, QEvent* e, HWND Wnd, TWaitingMouse& Mouse) {
    UINT msg = 0;
    switch (e->type()) {
        case QEvent::MouseButtonPress: msg = WM_LBUTTONDOWN; break;
        case QEvent::MouseButtonRelease: msg = WM_LBUTTONUP; break;
        case QEvent::MouseButtonDblClick: msg = WM_LBUTTONDBLCLK; break;
        default: return false;
    }
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton) return false;
    TWinControl* window = TControlHost::WinControlAt(MouseTarget(o, me));
    // Both the press and the window asked about have to belong to the same windowed control; a
    // press on a neighbour or on a windowed child is not counted.
    if (!window || window->View() != Wnd) return false;
    const QPoint p = Wnd->mapFromGlobal(me->globalPosition().toPoint());
    const TNonClient nc = window->NonClient();
    Mouse.Msg = msg;
    // Turns the widget's coordinates into client ones: with a frame of 2 pixels a press at x 10 of
    // the widget is client x 8.
    Mouse.Pos = TPoint(p.x() - nc.Left, p.y() - nc.Top);
    return true;
}

}  // namespace

bool PeekKeyDown(TWinControl* Control, Word Key) {
    if (!Control || !Control->HandleAllocated()) return false;
    QWidget* window = Control->View();
    bool found = false;
    // The look returns false throughout, so the key stays queued and is handled later as if nobody
    // had asked. Keys meant for another window are passed over.
    LookAtInput([&](QObject* o, QEvent* e) {
        if (e->type() == QEvent::KeyPress && KeyReaches(o, window)) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (VirtualKeyFromQt(ke->key(), ke->nativeScanCode(), ke->modifiers(), ke->text()) == Key) found = true;
        }
        return false;
    });
    return found;
}

bool PeekAnyKeyDown() {
    bool found = false;
    LookAtInput([&](QObject*, QEvent* e) {
        if (e->type() == QEvent::KeyPress) found = true;
        return false;
    });
    return found;
}

bool PeekLeftButton(HWND Wnd, TWaitingMouse& Mouse) {
    if (!Wnd) return false;
    bool found = false;
    LookAtInput([&](QObject* o, QEvent* e) {
        // The first matching event fills Mouse; the test of found in front keeps later ones from
        // overwriting it.
        if (!found && LeftButtonOf(o, e, Wnd, Mouse)) found = true;
        return false;
    });
    return found;
}

bool RemoveLeftButton(HWND Wnd) {
    if (!Wnd) return false;
    bool removed = false;
    LookAtInput([&](QObject* o, QEvent* e) {
        TWaitingMouse mouse;
        // Only the first left-button event is taken out. Returning true keeps it from the held
        // list, so it is not queued again, while later ones come back in their order.
        if (removed || !LeftButtonOf(o, e, Wnd, mouse)) return false;
        removed = true;
        return true;
    });
    return removed;
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    // A font edited in place, without a call of SetFont, still reaches FontChanged through this
    // hook.
    FFont->OnChange = [this](TObject*) { FontChanged(); };
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

QWidget* TControl::View() const { return FView.data(); }

// Takes back the pointers others hold to this control: the capture, the drag, the form's
// references, the menu's notification list and the parent's list. The call of DestroyView reaches
// TControl's own version, since derived parts are already gone; TWinControl therefore clears its
// handle in its own destructor.
TControl::~TControl() {
    if (gCaptureControl == this) gCaptureControl = nullptr;
    if (gDrag.Target == this) gDrag.Target = nullptr, gDrag.Accepted = false;
    if (gDrag.Source == this) {
        // The override cursor belongs to the whole application, so it has to be restored even
        // though the drag ends here without OnDragDrop or OnEndDrag.
        if (gDrag.CursorSet) QApplication::restoreOverrideCursor();
        gDrag = TDragInProgress();
    }
    if (TCustomForm* f = GetParentForm(this)) f->ControlDestroyed(this);
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    DestroyView();
    if (FParent) FParent->RemoveControl(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The menu may be freed before the control. The free notification asked for in SetPopupMenu
    // arrives here, and the pointer is dropped.
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // Leaving the old parent destroys the widget and its children's; InsertControl makes a new one
    // if the new parent has a window. A widget pointer kept from before is no longer good after a
    // change of parent.
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    ALeft = HeldPlace(ALeft);
    ATop = HeldPlace(ATop);
    AWidth = HeldSize(AWidth);
    AHeight = HeldSize(AHeight);
    const bool sized = AWidth != FWidth || AHeight != FHeight;
    // Unchanged bounds end here, so that placing a control where it already stands sets off no
    // resize event and no new alignment.
    if (ALeft == FLeft && ATop == FTop && !sized) return;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateViewGeometry();
    if (sized) Resize();
    // An aligned control does not choose its place alone: after its own size has changed, the
    // parent lays the row out again. When the call comes from the parent's alignment, the
    // csAligning flag there stops the circle.
    if (FParent && FAlign != alNone) FParent->Realign();
}

TNonClient OuterFrameOf(const TControl* c);

void TControl::UpdateViewGeometry() {
    if (!FView) return;
    if (FParent && !IsPopupWindow()) {
        // A child's Left and Top count from the parent's client area, Qt's geometry from the
        // corner of the parent's widget. With an offset of 2 a Left of 10 becomes x 12 in Qt.
        TPoint o = FParent->ClientOffset();
        FView->setGeometry(o.X + FLeft, o.Y + FTop, FWidth, FHeight);
    } else if (auto* f = dynamic_cast<TCustomForm*>(this)) {
        f->ApplyFrameGeometry();
    } else {
        FView->setGeometry(FLeft, FTop, FWidth, FHeight);
    }
}

TRect TControl::ClientRect() const { return TRect(0, 0, FWidth, FHeight); }

// The frame's share is added to the wanted client width: with a width of 100 and a client width of
// 96, asking for 200 gives 200 + 100 - 96 = 204. The sum is made in 64 bits, so that large values
// do not overflow before they are limited.
void TControl::SetClientWidth(int v) { SetWidth(HeldSize(static_cast<long long>(v) + FWidth - ClientWidth())); }
void TControl::SetClientHeight(int v) { SetHeight(HeldSize(static_cast<long long>(v) + FHeight - ClientHeight())); }
void TControl::SetClientSize(int w, int h) {
    SetClientWidth(w);
    SetClientHeight(h);
}

// True for a windowed control without a parent or with the WS_POPUP style, forms excepted. Its
// Left and Top are then screen coordinates, which is why geometry, origin and hit tests ask here
// first.
bool TControl::IsPopupWindow() const {
    auto* w = dynamic_cast<const TWinControl*>(this);
    return w && (!FParent || (w->WindowStyle() & WS_POPUP)) && !dynamic_cast<const TCustomForm*>(this);
}

TPoint TControl::ClientOrigin() const {
    if (!FParent) return TPoint(FLeft, FTop);
    // A control without a window adds its place to the parent's origin; the chain ends at a
    // windowed control, which asks its widget if it has one.
    TPoint p = FParent->ClientOrigin();
    return TPoint(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
    TPoint o = ClientOrigin();
    return TPoint(p.X + o.X, p.Y + o.Y);
}
TPoint TControl::ScreenToClient(const TPoint& p) const {
    TPoint o = ClientOrigin();
    return TPoint(p.X - o.X, p.Y - o.Y);
}
TPoint TControl::ClientToParent(const TPoint& p, TWinControl* AParent) const {
    if (!AParent) AParent = FParent;
    if (!AParent) return p;
    // The way through screen coordinates works for two controls that have no common parent as
    // well.
    TPoint s = ClientToScreen(p);
    return AParent->ScreenToClient(s);
}
TPoint TControl::ParentToClient(const TPoint& p, TWinControl* AParent) const {
    if (!AParent) AParent = FParent;
    if (!AParent) return p;
    return ScreenToClient(AParent->ClientToScreen(p));
}

void TControl::SetVisible(bool v) {
    if (FVisible == v) return;
    FVisible = v;
    // The widget changes before the message, so that handlers of CM_VISIBLECHANGED find it in the
    // new state. The parent realigns last, since a hidden control gives up its place in the
    // layout.
    if (FView) FView->setVisible(v);
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
    if (FParent) FParent->Realign();
}
void TControl::Show() { SetVisible(true); }
void TControl::Hide() { SetVisible(false); }

bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool v) {
    if (FEnabled == v) return;
    FEnabled = v;
    if (FView) FView->setEnabled(v);
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetFont(TFont* v) { FFont->Assign(v); }

void TControl::FontChanged() {
    // A font set by someone ends the link to the parent's font. While CMParentFontChanged copies
    // the parent's font, FFontChanging is set and the link stays.
    if (!FFontChanging) FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool v) {
    if (FParentFont == v) return;
    FParentFont = v;
    if (v && FParent) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor v) {
    // Setting the colour the control already shows still counts while it follows its parent: from
    // then on it keeps that colour as its own.
    if (FColor == v && !FParentColor) return;
    FColor = v;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
    if (FParentColor == v) return;
    FParentColor = v;
    if (v && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetText(const String& v) {
    if (GetText() == v) return;
    // v may refer to a string that the handling itself changes, so the message points to a copy
    // that lives through the call. WM_SETTEXT stores the text, then CM_TEXTCHANGED tells of it.
    String copy = v;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&copy));
    Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool v) {
    // A value set directly cuts the tie to the parent's ShowHint, as a colour or a font of its own
    // does.
    FShowHint = v;
    FParentShowHint = false;
}
void TControl::SetParentShowHint(bool v) {
    FParentShowHint = v;
    if (v && FParent) FShowHint = FParent->ShowHint();
}

void TControl::SetCursor(TCursor v) {
    FCursor = v;
    if (FView) {
        // The default cursor is taken off instead of set, so that the widget shows its parent's
        // cursor again.
        if (v == crDefault) FView->unsetCursor();
        else FView->setCursor(CursorToQCursor(v));
    }
}

void TControl::SetPopupMenu(TPopupMenu* v) {
    // The old menu stops reporting to this control and the new one starts; without the
    // notification FPopupMenu would be left pointing at a freed menu.
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = v;
    if (v) v->FreeNotification(this);
}

// --- actions

bool TControl::ExecuteAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->ExecuteTarget(this);
    return true;
}

bool TControl::UpdateAction(TBasicAction* Action) {
    if (!Action || !Action->HandlesTarget(this)) return false;
    Action->UpdateTarget(this);
    return true;
}

bool TBasicAction::DispatchActionToFocusedControl(TBasicAction* Action, bool Execute) {
    TWinControl* c = FindFocusedControl();
    if (!c) return false;
    return Execute ? c->ExecuteAction(Action) : c->UpdateAction(Action);
}

// --- streamed properties

void TControl::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    auto integer = [Filer](const char* name, const std::function<int()>& get, const std::function<void(int)>& set,
                           bool stored) {
        // Reading goes through the setters, so a loaded value has the same effects as one set by
        // code. The last argument decides whether the property is written.
        Filer->DefineProperty(name, [set](TReader* r) { set(static_cast<int>(r->ReadInteger())); },
                              [get](TWriter* w) { w->WriteInteger(get()); }, stored);
    };
    integer("Left", [this] { return FLeft; }, [this](int v) { SetLeft(v); }, true);
    integer("Top", [this] { return FTop; }, [this](int v) { SetTop(v); }, true);
    integer("Width", [this] { return FWidth; }, [this](int v) { SetWidth(v); }, true);
    integer("Height", [this] { return FHeight; }, [this](int v) { SetHeight(v); }, true);
    // Written only when false, so a visible control has no entry for it; Enabled below is treated
    // in the same way.
    Filer->DefineProperty("Visible", [this](TReader* r) { SetVisible(r->ReadBoolean()); },
                          [this](TWriter* w) { w->WriteBoolean(FVisible); }, !FVisible);
    Filer->DefineProperty("Enabled", [this](TReader* r) { SetEnabled(r->ReadBoolean()); },
                          [this](TWriter* w) { w->WriteBoolean(FEnabled); }, !FEnabled);
    Filer->DefineProperty("Hint", [this](TReader* r) { SetHint(r->ReadString()); },
                          [this](TWriter* w) { w->WriteString(FHint); }, !FHint.isEmpty());
    Filer->DefineProperty("ShowHint", [this](TReader* r) { SetShowHint(r->ReadBoolean()); },
                          [this](TWriter* w) { w->WriteBoolean(FShowHint); }, !FParentShowHint);
    integer("Color", [this] { return int(FColor); }, [this](int v) { SetColor(TColor(v)); }, !FParentColor);
    integer("BiDiMode", [this] { return int(FBiDiMode); },
            [this](int v) {
                // A number outside the known modes is ignored, and the control then goes on
                // following its parent's mode.
                if (v >= bdLeftToRight && v <= bdRightToLeftReadingOnly) SetBiDiMode(TBiDiMode(v));
            },
            !FParentBiDiMode);
}

void TControl::SetParentComponent(TComponent* Value) {
    if (auto* p = dynamic_cast<TWinControl*>(Value)) SetParent(p);
}

// --- bidirectional mode

namespace {
int gMiddleEast = -1;  // -1: not yet taken from the system locale
}

bool SysLocaleMiddleEast() {
    // The system locale is asked at the first call and the answer is kept, unless
    // SetSysLocaleMiddleEast has already set one.
    if (gMiddleEast < 0) gMiddleEast = QLocale::system().textDirection() == Qt::RightToLeft ? 1 : 0;
    return gMiddleEast == 1;
}
void SetSysLocaleMiddleEast(bool v) { gMiddleEast = v ? 1 : 0; }

void TControl::SetBiDiMode(TBiDiMode v) {
    // The link to the parent is cut even if the mode stays the same; only a real change sends the
    // message.
    FParentBiDiMode = false;
    if (FBiDiMode == v) return;
    FBiDiMode = v;
    Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool v) {
    if (FParentBiDiMode == v) return;
    FParentBiDiMode = v;
    if (v && FParent && FParent->BiDiMode() != FBiDiMode) {
        FBiDiMode = FParent->BiDiMode();
        Perform(CM_BIDIMODECHANGED);
    }
}

// The three answers are false outside a right-to-left locale. There bdRightToLeft turns on
// alignment, reading and the left scroll bar, bdRightToLeftNoAlign reading and the scroll bar, and
// bdRightToLeftReadingOnly just the reading.
bool TControl::UseRightToLeftAlignment() const { return SysLocaleMiddleEast() && FBiDiMode == bdRightToLeft; }
bool TControl::UseRightToLeftReading() const { return SysLocaleMiddleEast() && FBiDiMode != bdLeftToRight; }
bool TControl::UseRightToLeftScrollBar() const {
    return SysLocaleMiddleEast() && (FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign);
}
bool TControl::IsRightToLeft() const {
    return UseRightToLeftAlignment() || UseRightToLeftReading() || UseRightToLeftScrollBar();
}

UINT TControl::DrawTextBiDiModeFlags(UINT Flags) const {
    if (UseRightToLeftAlignment()) {
        // Mirrors the alignment: right becomes left by dropping the flag, since left is the
        // absence of the others, plain left becomes right, and centred text stays centred.
        if ((Flags & DT_RIGHT) == DT_RIGHT) Flags &= ~UINT(DT_RIGHT);
        else if (!(Flags & DT_CENTER)) Flags |= DT_RIGHT;
    }
    return Flags | DrawTextBiDiModeFlagsReadingOnly();
}

UINT TControl::DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? UINT(DT_RTLREADING) : 0u; }

TAlignment TControl::GetControlsAlignment() const { return taLeftJustify; }

// The widget reads its text in the control's direction; alignment stays the
// control's own business (the styles), so it is not flipped twice. The
// direction is always the widget's own, never one it merely inherits: Qt
// takes an inherited direction anew whenever the widget's parent or window
// kind changes, and a widget made a window of its own (every drop-down,
// which starts as a child of its edit's window) would then take the
// application's left-to-right instead of its control's.
static void ApplyLayoutDirection(TControl* c, QWidget* w) {
    if (!w) return;
    const Qt::LayoutDirection d = c->UseRightToLeftReading() ? Qt::RightToLeft : Qt::LeftToRight;
    if (w->layoutDirection() != d || !w->testAttribute(Qt::WA_SetLayoutDirection)) w->setLayoutDirection(d);
}

void TControl::CMBiDiModeChanged(TMessage& Message) {
    ApplyLayoutDirection(this, FView.data());
    Invalidate();
    DefaultHandler(Message);
}

void TControl::CMParentBiDiModeChanged(TMessage& Message) {
    if (FParentBiDiMode && FParent && FParent->BiDiMode() != FBiDiMode) {
        FBiDiMode = FParent->BiDiMode();
        Perform(CM_BIDIMODECHANGED);
    }
    DefaultHandler(Message);
}

void TWinControl::CMBiDiModeChanged(TMessage& Message) {
    TControl::CMBiDiModeChanged(Message);
    // The extended style carries the mode; the window is rebuilt with it.
    if (HandleAllocated() && SysLocaleMiddleEast()) RecreateWnd();
    // Runs by index, with the size read anew each time, because a child may change the list while
    // it handles the message.
    for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->Perform(CM_PARENTBIDIMODECHANGED);
}

void TWinControl::AddBiDiModeExStyle(DWORD& ExStyle) const {
    if (UseRightToLeftReading()) ExStyle |= WS_EX_RTLREADING;
    if (UseRightToLeftScrollBar()) ExStyle |= WS_EX_LEFTSCROLLBAR;
    // Controls whose text stands on the left by nature get the right-aligned style; those with
    // another alignment of their own are left to it.
    if (UseRightToLeftAlignment() && GetControlsAlignment() == taLeftJustify) ExStyle |= WS_EX_RIGHT;
}

void TControl::SetAlign(TAlign v) {
    if (FAlign == v) return;
    FAlign = v;
    if (FParent) FParent->Realign();
}

// Sends a message straight to this control, past any queue. It enters at WndProc, so overrides of
// WndProc and Dispatch see it exactly as a message made from a Qt event.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m(Msg, WParam, LParam);
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        // The pressed state is brought up to date before the message is dispatched, so that
        // handlers already see it. A double click counts as a press here.
        case WM_LBUTTONDBLCLK:
            FControlState.Include(csLButtonDown);
            break;
        case WM_LBUTTONUP:
            FControlState.Exclude(csLButtonDown);
            break;
        default:
            break;
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& m) {
    // The table for controls of both kinds. TWinControl::Dispatch looks through its own ids first
    // and comes here for the rest; an id unknown here ends in DefaultHandler.
    switch (m.Msg) {
        case WM_LBUTTONDOWN: WMLButtonDown(static_cast<TWMMouse&>(m)); break;
        case WM_LBUTTONUP: WMLButtonUp(static_cast<TWMMouse&>(m)); break;
        case WM_LBUTTONDBLCLK: WMLButtonDblClk(static_cast<TWMMouse&>(m)); break;
        case WM_RBUTTONDOWN: WMRButtonDown(static_cast<TWMMouse&>(m)); break;
        case WM_RBUTTONUP: WMRButtonUp(static_cast<TWMMouse&>(m)); break;
        case WM_RBUTTONDBLCLK: WMRButtonDblClk(static_cast<TWMMouse&>(m)); break;
        case WM_MBUTTONDOWN: WMMButtonDown(static_cast<TWMMouse&>(m)); break;
        case WM_MBUTTONUP: WMMButtonUp(static_cast<TWMMouse&>(m)); break;
        case WM_MBUTTONDBLCLK: WMMButtonDblClk(static_cast<TWMMouse&>(m)); break;
        case WM_MOUSEMOVE: WMMouseMove(static_cast<TWMMouse&>(m)); break;
        case WM_MOUSEWHEEL: WMMouseWheel(static_cast<TWMMouseWheel&>(m)); break;
        case CM_MOUSEWHEEL: CMMouseWheel(static_cast<TCMMouseWheel&>(m)); break;
        case WM_CONTEXTMENU: WMContextMenu(static_cast<TWMContextMenu&>(m)); break;
        case WM_CANCELMODE: WMCancelMode(m); break;
        case CM_CANCELMODE: CMCancelMode(static_cast<TCMCancelMode&>(m)); break;
        case CM_MOUSEENTER: CMMouseEnter(m); break;
        case CM_MOUSELEAVE: CMMouseLeave(m); break;
        case CM_ENABLEDCHANGED: CMEnabledChanged(m); break;
        case CM_VISIBLECHANGED: CMVisibleChanged(m); break;
        case CM_FONTCHANGED: CMFontChanged(m); break;
        case CM_COLORCHANGED: CMColorChanged(m); break;
        case CM_TEXTCHANGED: CMTextChanged(m); break;
        case CM_PARENTFONTCHANGED: CMParentFontChanged(m); break;
        case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); break;
        case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(m); break;
        case CM_HINTSHOW: CMHintShow(static_cast<TCMHintShow&>(m)); break;
        case CM_BIDIMODECHANGED: CMBiDiModeChanged(m); break;
        case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(m); break;
        case CM_SHOWINGCHANGED: CMShowingChanged(m); break;
        case CM_SYSCOLORCHANGE: CMSysColorChange(m); break;
        case WM_PAINT: WMPaint(static_cast<TWMPaint&>(m)); break;
        case WM_SETTEXT: WMSetText(m); break;
        case WM_GETTEXT: WMGetText(m); break;
        case WM_GETTEXTLENGTH: WMGetTextLength(m); break;
        case WM_SETCURSOR: WMSetCursor(static_cast<TWMSetCursor&>(m)); break;
        default: DefaultHandler(m); break;
    }
}

namespace {

// The window system asks for a context menu at the right button's release,
// and from the keyboard at Shift+F10 and at the release of the menu key.
bool AsksForContextMenu(const TMessage& m) {
    switch (m.Msg) {
        case WM_RBUTTONUP: return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Shift has to be the only one of the three modifiers held: Ctrl+Shift+F10 is no
            // request for a menu.
            return m.WParam == VK_F10 && KeyboardShiftState() * TShiftState{ssShift, ssCtrl, ssAlt} == TShiftState{ssShift};
        case WM_KEYUP:
        case WM_SYSKEYUP: return m.WParam == VK_APPS;
        default: return false;
    }
}

}  // namespace

void TControl::RequestContextMenu(const TMessage& Message) {
    // From the keyboard the point is (-1, -1): the control finds its place.
    TPoint s(-1, -1);
    if (Message.Msg == WM_RBUTTONUP) s = ClientToScreen(static_cast<const TWMMouse&>(Message).Pos());
    Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(FView.data()), PointToLParam(s.X, s.Y));
}

void TControl::DefaultHandler(TMessage& Message) {
    // A message made from a Qt event goes back to the native widget once.
    if (FNativeEvent && Message.Msg == FNativeMsg && FView) {
        QEvent* e = FNativeEvent;
        // Cleared before the event is handed over, so that a second message during the native
        // handling does not give the same event to the widget again.
        FNativeEvent = nullptr;
        auto* host = dynamic_cast<TControlHost*>(FView.data());
        if (Message.Msg == WM_SYSKEYDOWN && host) {
            // Alt with a letter never types into the native class (it is
            // the window's accelerator or menu key): the class gets the key
            // without its text.
            auto* ke = static_cast<QKeyEvent*>(e);
            if (!ke->text().isEmpty()) {
                // The stripped copy goes to the native class, and its verdict is copied back onto
                // the real event, since the copy is gone on return.
                QKeyEvent bare = KeyWithText(*ke, QString());
                host->NativeEvent(&bare);
                e->setAccepted(bare.isAccepted());
                return;
            }
        }
        if (Message.Msg != WM_MOUSEWHEEL) {
            // The native handling may destroy the widget and the control with it. The menu is
            // asked for only while the widget is still there.
            QPointer<QWidget> view = FView.data();
            if (host) host->NativeEvent(e);
            if (view && AsksForContextMenu(Message)) RequestContextMenu(Message);
            return;
        }
        // A wheel the native class leaves too (a plain window, a key of a
        // keypad, an edit's button) goes on to the parent, as a made-up one
        // does below: the control that turns it is found up the chain.
        e->accept();
        // The event was marked accepted just before, so a class that leaves the wheel alone shows
        // it by ignoring the event. Only then does the parent get its turn.
        const bool turned = host && host->NativeEvent(e) && e->isAccepted();
        if (!turned && FParent) FParent->Perform(Message);
        return;
    }
    // Reached when no Qt event stands behind the message, as for a right-button release sent by
    // code: it asks for the menu too.
    if (AsksForContextMenu(Message)) {
        RequestContextMenu(Message);
        return;
    }
    // Without a Qt event a menu request and a wheel turn climb to the parent until a control takes
    // them; at the top they simply end.
    switch (Message.Msg) {
        case WM_CONTEXTMENU:
            if (FParent) FParent->Perform(Message);
            break;
        case WM_MOUSEWHEEL:
            if (FParent) FParent->Perform(Message);
            break;
        default:
            break;
    }
}

void TControl::SendCancelMode() {
    if (TCustomForm* f = GetParentForm(this)) f->SendCancelMode(this);
}

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
    // A control with csNoStdEvents still gets the message itself but not the MouseDown method, and
    // so no OnMouseDown either.
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TShiftState s = KeysToShift(Message.Keys()) + Shift;
    MouseDown(Button, s, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    MouseUp(Button, KeysToShift(Message.Keys()), Message.XPos(), Message.YPos());
}

void TControl::WMLButtonDown(TWMMouse& Message) {
    // A press made up by code (a drag handed over by another control) comes
    // without the window system's grab: the control takes the mouse itself,
    // as a press on it would, so that the moves and the release come here.
    // (Native controls such as lists and calendars hold it on a press too.)
    const bool madeUp = !(FNativeEvent && FNativeMsg == WM_LBUTTONDOWN);
    SendCancelMode();
    // The default handling comes before the control's own: it takes the focus and lets the native
    // class react, so OnMouseDown runs with the focus already settled.
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (madeUp && FView && FView->isVisible()) FView->grabMouse();
    // Marks that a click has begun; WMLButtonUp turns it into Click if the button is let go
    // inside.
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    DoMouseDown(Message, mbLeft, TShiftState());
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
    SendCancelMode();
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // csClicked is not set here. A double click thus runs Click at the first release and DblClick
    // at the second press, and the second release makes no further Click.
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    DoMouseDown(Message, mbLeft, TShiftState{ssDouble});
}

void TControl::WMLButtonUp(TWMMouse& Message) {
    if (gDrag.Source == this) {
        // The release ends the drag: it drops where the mouse is.
        DragMoveTo(ClientToScreen(Message.Pos()));
        // A drag is no click, so the mark of the press is wiped before the drop.
        FControlState.Exclude(csClicked);
        EndDrag(true);
        return;
    }
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    ReleaseMouseGrab();
    // The capture is given back before the handlers run, and the mark is cleared before Click, so
    // that a handler which processes further messages cannot set off the same click again. Click
    // comes before OnMouseUp; a release outside the client area gives OnMouseUp alone.
    if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        if (ClientRect().Contains(Message.Pos())) Click();
    }
    DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TWMMouse& Message) {
    SendCancelMode();
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, TShiftState());
}
void TControl::WMRButtonUp(TWMMouse& Message) {
    // The default handling asks for the context menu, so DoContextPopup and the menu come before
    // OnMouseUp.
    DefaultHandler(Message);
    DoMouseUp(Message, mbRight);
}
void TControl::WMRButtonDblClk(TWMMouse& Message) {
    SendCancelMode();
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, TShiftState{ssDouble});
}
void TControl::WMMButtonDown(TWMMouse& Message) {
    SendCancelMode();
    DefaultHandler(Message);
    DoMouseDown(Message, mbMiddle, TShiftState());
}
void TControl::WMMButtonUp(TWMMouse& Message) {
    DefaultHandler(Message);
    DoMouseUp(Message, mbMiddle);
}
void TControl::WMMButtonDblClk(TWMMouse& Message) {
    SendCancelMode();
    DefaultHandler(Message);
    DoMouseDown(Message, mbMiddle, TShiftState{ssDouble});
}

void TControl::WMMouseMove(TWMMouse& Message) {
    // A drag takes the moves of its source.
    if (gDrag.Source == this) {
        DragMoveTo(ClientToScreen(Message.Pos()));
        return;
    }
    DefaultHandler(Message);
    if (!FControlStyle.Contains(csNoStdEvents)) MouseMove(KeysToShift(Message.Keys()), Message.XPos(), Message.YPos());
    // A drag begun on this move goes where the mouse is.
    if (gDrag.Source == this) DragMoveTo(ClientToScreen(Message.Pos()));
}

void TControl::WMMouseWheel(TWMMouseWheel& Message) {
    // The wheel first goes round as CM_MOUSEWHEEL, with the shift state packed in the low word and
    // the delta in the high one. Only when its result is 0 does the native class or the parent get
    // the original message.
    TMessage m(CM_MOUSEWHEEL, MakeWParam(Word(KeysToShift(Message.Keys()).ToBits64()), Word(Message.WheelDelta())),
               Message.LParam);
    WndProc(m);
    if (m.Result == 0) DefaultHandler(Message);
    else Message.Result = m.Result;
}

void TControl::CMMouseWheel(TCMMouseWheel& Message) {
    TPoint p = ScreenToClient(Message.Pos());
    Message.Result = DoMouseWheel(Message.ShiftState(), Message.WheelDelta(), p) ? 1 : 0;
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled) {
        // A fine wheel sends parts of a notch: they add up, and every whole
        // notch (WHEEL_DELTA) makes one step down or up.
        FWheelAccumulator += WheelDelta;
        // WHEEL_DELTA is 120: three turns of 50 add up to 150, which makes one step up and leaves
        // 30 for the next turn. A turn that OnMouseWheel has handled does not enter the sum.
        while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
            const bool down = FWheelAccumulator < 0;
            FWheelAccumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
            handled = down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
        }
    }
    return handled;
}
bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}
bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMContextMenu(TWMContextMenu& Message) {
    // A result already set means somebody has dealt with the request.
    if (Message.Result != 0) return;
    TPoint pt = Message.Pos();
    // A request from the keyboard carries no place; the pair (-1, -1) is passed on as it is
    // instead of being converted to some client point.
    TPoint client = (pt.X == -1 && pt.Y == -1) ? TPoint(-1, -1) : ScreenToClient(pt);
    bool handled = false;
    DoContextPopup(client, handled);
    Message.Result = handled ? 1 : 0;
    if (handled) return;
    if (FPopupMenu && FPopupMenu->AutoPopup()) {
        // From the keyboard the menu opens at the top left corner of the client area.
        if (pt.X == -1 && pt.Y == -1) pt = ClientToScreen(TPoint(0, 0));
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(pt.X, pt.Y);
        Message.Result = 1;
        return;
    }
    // Neither the handler nor an own menu took the request, so it climbs to the parent, whose menu
    // then serves this control.
    DefaultHandler(Message);
}

void TControl::WMCancelMode(TMessage& Message) {
    // Lets go of both kinds of hold on the mouse: the capture of the controls and the grab of the
    // widget.
    if (MouseCapture()) SetMouseCapture(false);
    ReleaseMouseGrab();
    DefaultHandler(Message);
}
void TControl::CMCancelMode(TCMCancelMode& Message) { DefaultHandler(Message); }
// The parent hears of the mouse entering or leaving a child too, with the
// child in LParam; the control's own event is for itself (LParam 0) only.
void TControl::CMMouseEnter(TMessage& Message) {
    // A sender already in LParam is kept on the way up: for a button on a panel on a form, the
    // form is told of the button and not of the panel.
    if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
    if (Message.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
    DefaultHandler(Message);
}
void TControl::CMMouseLeave(TMessage& Message) {
    if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : reinterpret_cast<LPARAM>(this));
    if (Message.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
    DefaultHandler(Message);
}
void TControl::CMEnabledChanged(TMessage& Message) {
    Invalidate();
    DefaultHandler(Message);
}
void TControl::CMVisibleChanged(TMessage& Message) { DefaultHandler(Message); }
namespace {
// Tells every child that takes its parent's font or colour (Takes) of the
// change; the list is taken first, since a child may rebuild its own.
void NotifyChildren(TControl* Parent, UINT Msg, bool (TControl::*Takes)() const) {
    auto* w = dynamic_cast<TWinControl*>(Parent);
    if (!w) return;
    std::vector<TControl*> children;
    for (int i = 0; i < w->ControlCount(); ++i) children.push_back(w->Controls(i));
    for (TControl* c : children)
        if ((c->*Takes)()) c->Perform(Msg);
}
}  // namespace

void TControl::CMFontChanged(TMessage& Message) {
    // The widget takes the font first, then the children that follow it are told. Each of them
    // copies it and repeats this for its own children, so the change runs down the tree.
    ApplyViewFont();
    Invalidate();
    NotifyChildren(this, CM_PARENTFONTCHANGED, &TControl::ParentFont);
    DefaultHandler(Message);
}
void TControl::CMColorChanged(TMessage& Message) {
    ApplyViewColor();
    Invalidate();
    NotifyChildren(this, CM_PARENTCOLORCHANGED, &TControl::ParentColor);
    DefaultHandler(Message);
}
void TControl::CMTextChanged(TMessage& Message) {
    Invalidate();
    DefaultHandler(Message);
}
void TControl::CMParentFontChanged(TMessage& Message) {
    if (FParentFont && FParent) {
        // The copy raises OnChange, and FontChanged would take it for a font of the control's own.
        // The flag prevents that, and FParentFont is set again afterwards in any case.
        FFontChanging = true;
        FFont->Assign(FParent->Font());
        FFontChanging = false;
        FParentFont = true;
    }
    DefaultHandler(Message);
}
void TControl::CMParentColorChanged(TMessage& Message) {
    if (FParentColor && FParent) {
        // The field is written directly, since SetColor would cut the tie to the parent.
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED);
    }
    DefaultHandler(Message);
}
void TControl::CMParentShowHintChanged(TMessage& Message) {
    if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
    DefaultHandler(Message);
}
void TControl::CMHintShow(TCMHintShow& Message) { DefaultHandler(Message); }
void TControl::CMShowingChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMSysColorChange(TMessage& Message) {
    ApplyViewColor();
    DefaultHandler(Message);
}
void TControl::WMPaint(TWMPaint& Message) { DefaultHandler(Message); }

void TControl::WMSetText(TMessage& Message) {
    // LParam is the address of a String; with a null pointer the text stays as it is.
    if (auto* s = reinterpret_cast<const String*>(Message.LParam)) FText = *s;
    Message.Result = 1;
    DefaultHandler(Message);
}
void TControl::WMGetText(TMessage& Message) {
    if (auto* s = reinterpret_cast<String*>(Message.LParam)) *s = GetText();
    // The length is returned in characters, also when there is no string to fill.
    Message.Result = GetText().size();
}
void TControl::WMGetTextLength(TMessage& Message) { Message.Result = GetText().size(); }
void TControl::WMSetCursor(TWMSetCursor& Message) { DefaultHandler(Message); }

void TControl::Invalidate() {
    // Marks the widget for a later paint, and Qt merges several such calls into one. Update and
    // Repaint paint before they return.
    if (FView) FView->update();
}
void TControl::Update() {
    if (FView) FView->repaint();
}
void TControl::Repaint() {
    if (FView) FView->repaint();
}

bool TControl::MouseCapture() const { return gCaptureControl == this; }
void TControl::SetMouseCapture(bool v) {
    // Taking the capture replaces a former holder without telling it. Giving it back has an effect
    // on the record only when this control holds it, but the widget's grab is released in either
    // case.
    if (v) gCaptureControl = this;
    else if (gCaptureControl == this) gCaptureControl = nullptr;
    if (!v) ReleaseMouseGrab();
}

// ---------------------------------------------------------------- drag and drop

namespace {

// The control a person sees at a screen point: the innermost widget of the
// topmost window there that belongs to a control, or a graphic control of it.
TControl* ControlAtScreen(TPoint P) {
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Desktop) continue;
        if (!QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(QPoint(P.X, P.Y))) continue;
        const Qt::WindowType t = w->windowType();
        const bool above = t == Qt::Tool || t == Qt::Popup || (w->windowFlags() & Qt::WindowStaysOnTopHint);
        // An ordinary window is taken only while nothing has been found; a tool window, a pop-up
        // or one that stays on top replaces what was found before.
        if (!top || above) top = w;
    }
    if (!top) return nullptr;
    QWidget* w = top->childAt(top->mapFromGlobal(QPoint(P.X, P.Y)));
    if (!w) w = top;
    TWinControl* wc = nullptr;
    for (; w && !wc; w = w->parentWidget()) wc = TWinControl::FindControl(w);
    if (!wc) return nullptr;
    // The climb above stops at windowed controls, so a graphic control at the point is looked for
    // in a second step. Disabled ones are passed over, and the windowed control then stands for
    // them.
    if (TControl* inner = wc->ControlAtPos(wc->ScreenToClient(P), false, false)) return inner;
    return wc;
}

void ShowDragCursor(TCursor Cursor) {
    // Qt stacks override cursors. Changing the top one instead of adding another keeps it at one,
    // so a single restore at the end of the drag is enough.
    if (gDrag.CursorSet)
        QApplication::changeOverrideCursor(CursorToQCursor(Cursor));
    else
        QApplication::setOverrideCursor(CursorToQCursor(Cursor));
    gDrag.CursorSet = true;
}

// The drag reaches screen point P: the control there is asked.
void DragMoveTo(TPoint P) {
    TControl* source = gDrag.Source;
    if (!source) return;
    gDrag.Last = P;
    gDrag.Moved = true;
    if (!gDrag.Started) {
        // With a threshold of 5, a pointer that is 5 pixels away in both directions is still a
        // press; at 6 in either direction the drag starts.
        if (std::abs(P.X - gDrag.From.X) <= gDrag.Threshold && std::abs(P.Y - gDrag.From.Y) <= gDrag.Threshold) return;
        gDrag.Started = true;
        if (source->OnStartDrag) source->OnStartDrag(source);
        // The handler of OnStartDrag may have ended the drag or freed the source, so the record is
        // compared before going on.
        if (gDrag.Source != source) return;
    }
    TControl* target = ControlAtScreen(P);
    const auto ask = [&](TControl* T, TDragState State) {
        bool accept = false;
        if (T->OnDragOver) {
            // A target with an OnDragOver handler accepts unless the handler says otherwise; one
            // without it refuses.
            accept = true;
            const TPoint c = T->ScreenToClient(P);
            T->OnDragOver(T, source, c.X, c.Y, State, accept);
        }
        return accept;
    };
    // The control being left is told first, and its answer does not matter. The new one then hears
    // dsDragEnter, and dsDragMove as long as the pointer stays on it.
    if (gDrag.Target && gDrag.Target != target) ask(gDrag.Target, dsDragLeave);
    const TDragState state = gDrag.Target == target ? dsDragMove : dsDragEnter;
    gDrag.Target = target;
    gDrag.Accepted = target && ask(target, state);
    ShowDragCursor(gDrag.Accepted ? source->DragCursor() : crNoDrop);
}

}  // namespace

void TControl::BeginDrag(bool Immediate, int Threshold) {
    // There is one drag at a time in the program; a second call is ignored until the first has
    // ended.
    if (gDrag.Source) return;
    gDrag = TDragInProgress();
    gDrag.Source = this;
    gDrag.From = GetCursorPos();
    gDrag.Threshold = Threshold < 0 ? 5 : Threshold;
    SetMouseCapture(true);
    // Without a grab the moves would go to whatever widget lies under the pointer. A grab that
    // somebody already holds is left alone.
    if (FView && FView->isVisible() && !QWidget::mouseGrabber()) FView->grabMouse();
    // An immediate drag skips the wait for the threshold. The source is checked again after
    // OnStartDrag, which may already have ended the drag.
    if (Immediate) {
        gDrag.Started = true;
        if (OnStartDrag) OnStartDrag(this);
        if (gDrag.Source == this) ShowDragCursor(crNoDrop);
    }
}

bool TControl::Dragging() const { return gDrag.Source == this; }

void TControl::EndDrag(bool Drop) {
    if (gDrag.Source != this) return;
    // Works on a copy and clears the record first, so that the handlers below find no drag in
    // progress and may begin a new one.
    const TDragInProgress drag = gDrag;
    gDrag = TDragInProgress();
    if (drag.CursorSet) QApplication::restoreOverrideCursor();
    if (MouseCapture()) SetMouseCapture(false);
    ReleaseMouseGrab();
    const TPoint P = drag.Moved ? drag.Last : GetCursorPos();
    // The drop needs all of it: a drag past its threshold, a target that accepted at the last
    // move, and an end that is no cancellation.
    TControl* target = drag.Started && drag.Accepted && Drop ? drag.Target : nullptr;
    if (target && target->OnDragDrop) {
        const TPoint c = target->ScreenToClient(P);
        target->OnDragDrop(target, this, c.X, c.Y);
    }
    // Runs for a cancelled or refused drag too, then with a null target and the point (0, 0), so a
    // source can tidy up in this one place.
    if (OnEndDrag) {
        const TPoint c = target ? target->ScreenToClient(P) : TPoint(0, 0);
        OnEndDrag(this, target, c.X, c.Y);
    }
}

void TControl::ReleaseMouseGrab() {
    // Releases the grab only if it is this control's own; another widget's hold on the mouse must
    // not be broken.
    if (FView && QWidget::mouseGrabber() == FView) FView->releaseMouse();
}

void TControl::BringToFront() {
    if (FParent) {
        auto& v = FParent->FControls;
        // The end of FControls is the front: ControlAtPos searches from there, and raise() brings
        // the widget into line with it. SendToBack does the reverse.
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        v.push_back(this);
    }
    if (FView) FView->raise();
}
void TControl::SendToBack() {
    if (FParent) {
        auto& v = FParent->FControls;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        v.insert(v.begin(), this);
    }
    if (FView) FView->lower();
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::Resize() {
    if (OnResize) OnResize(this);
}
void TControl::Changed() {
    if (FParent) FParent->Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

void TControl::ApplyViewFont() {
    if (!FView) return;
    FView->setFont(FFont->ToQFont());
    QPalette p = FView->palette();
    QColor c = ColorToQColor(FFont->Color());
    // A disabled control's text is grey whatever its font's colour, so that
    // it looks as unavailable as it is.
    const QColor grey = ColorToQColor(clGrayText);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, r, c);
        p.setColor(QPalette::Inactive, r, c);
        p.setColor(QPalette::Disabled, r, grey);
    }
    FView->setPalette(p);
}

void TControl::ApplyViewColor() {
    if (!FView) return;
    QPalette p = FView->palette();
    QColor c = ColorToQColor(FColor);
    // Plain windows are painted with the Window role and text fields with Base; giving both the
    // same colour covers either kind of widget.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    FView->setPalette(p);
}

void TControl::ViewNeeded() {
    // A view can be made only under a parent that has its window already. Otherwise nothing
    // happens, and CreateHandle of the parent calls again later.
    if (FView || !FParent || !FParent->HandleAllocated()) return;
    // A graphic control too gets a widget of its own here, through which it is painted and hears
    // the mouse. Mouse tracking brings moves without a button held, and the widget does not take
    // the keyboard.
    auto* w = new TQtWindow<QWidget>(this, FParent->FHandle.data());
    w->setMouseTracking(true);
    w->setFocusPolicy(Qt::NoFocus);
    FView = w;
    UpdateViewGeometry();
    ApplyViewFont();
    ApplyViewColor();
    SetCursor(FCursor);
    w->setEnabled(FEnabled);
    w->setVisible(FVisible);
    ApplyLayoutDirection(this, w);
}

void TControl::DestroyView() {
    if (!FView) return;
    QWidget* w = FView.data();
    // The widget is cut off from the control and the pointer is cleared before the delete, so that
    // events Qt sends while the widget goes down do not reach the control.
    if (auto* host = dynamic_cast<TControlHost*>(w)) host->DetachControl();
    FView.clear();
    delete w;
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    FColor = clBtnFace;
}

TWinControl::~TWinControl() {
    // The widget stops talking to this object before anything is torn down.
    if (FHandle)
        if (auto* host = dynamic_cast<TControlHost*>(FHandle.data())) host->DetachControl();
    // The widget is about to go, so the next WM_SETFOCUS must not name it as the previous one.
    if (gLastFocus == FHandle) gLastFocus.clear();
    // A parent frees its children, whoever their owner is. Each one leaves the list before it is
    // deleted, which keeps the loop moving and its destructor from searching here again.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        RemoveControl(c);
        delete c;
    }
    DestroyView();
}

HWND TWinControl::Handle() {
    // Asking for the handle creates the window, and those of the parents as well. Code that must
    // not cause that asks HandleAllocated or View instead.
    HandleNeeded();
    return FHandle.data();
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    if (FParent) FParent->HandleNeeded();
    // Tested again, because creating the parent's window calls ViewNeeded for its children and may
    // have made this one on the way.
    if (!FHandle) CreateHandle();
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    FControlState.Include(csCreating);
    try {
        CreateWnd();
    } catch (...) {
        // The flag is taken back on both ways out; left set after a failure, it would make the
        // control look as if it were still being created.
        FControlState.Exclude(csCreating);
        throw;
    }
    FControlState.Exclude(csCreating);
    // The children's widgets are made first and then raised in the order of the list, so that the
    // last child ends up in front as ControlAtPos expects.
    for (TControl* c : FControls) c->ViewNeeded();
    for (TControl* c : FControls)
        if (c->FView) c->FView->raise();
    Realign();
}

void TWinControl::CreateParams(TCreateParams& Params) {
    // Starts from a clean record and derives it from the fields. CreateWnd hands the result to
    // CreateWindowHandle and ApplyCreateParams, so changes an override makes after this call reach
    // both.
    Params = TCreateParams();
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // Without a parent there is nothing to be a child of, and the control becomes a pop-up window.
    if (!FParent && !FParentWindow) Params.Style = WS_POPUP;
    if (FControlStyle.Contains(csAcceptsControls)) Params.Style |= WS_CLIPCHILDREN;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    if (FVisible) Params.Style |= WS_VISIBLE;
    if (!FEnabled) Params.Style |= WS_DISABLED;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WndParent = FParent ? FParent->FHandle.data() : FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW;
    if (FControlStyle.Contains(csDoubleClicks)) Params.WindowClass.style |= CS_DBLCLKS;
    AddBiDiModeExStyle(Params.ExStyle);
}

void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    // A widget that exists is kept. Re-creating the window therefore only computes the parameters
    // anew and applies them, and child widgets and native state survive.
    if (!FHandle) CreateWindowHandle(p);
    ApplyCreateParams(p);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    QWidget* parent = FParent ? FParent->FHandle.data() : nullptr;
    SetHandleWidget(new TQtWindow<QWidget>(this, parent));
}

// To be called by CreateWindowHandle with the new widget, native or plain. It puts the control's
// font, colour, cursor and state on it. Place and visibility follow only under a parent; a window
// without one stays hidden until it is shown.
void TWinControl::SetHandleWidget(QWidget* w) {
    FHandle = w;
    FView = w;
    w->setMouseTracking(true);
    // Qt gives no focus by click or Tab here: a press takes it through DefaultHandler, and Tab
    // through the form's dialog keys.
    w->setFocusPolicy(Qt::NoFocus);
    // The background is painted by the control at WM_ERASEBKGND; Qt filling it first would only
    // flicker.
    w->setAttribute(Qt::WA_NoSystemBackground);
    ApplyViewFont();
    ApplyViewColor();
    SetCursor(FCursor);
    w->setEnabled(FEnabled);
    ApplyLayoutDirection(this, w);
    if (FParent) {
        UpdateViewGeometry();
        w->setVisible(FVisible);
    }
}

void TWinControl::ApplyCreateParams(const TCreateParams& Params) {
    const DWORD oldStyle = FStyle;
    FStyle = Params.Style;
    FExStyle = Params.ExStyle;
    FClassStyle = Params.WindowClass.style;
    if (FHandle && (!FParent || (FStyle & WS_POPUP))) {
        // A pop-up (a parentless window, or any window styled WS_POPUP, such
        // as a drop-down owned and parented by its edit): a top-level window
        // without a frame, placed in screen coordinates, never clipped by
        // the parent, above the other windows, and never activated, so that
        // the control that opened it keeps the keyboard (the window
        // managers and the offscreen platform activate every shown tool
        // window; a window of the tool-tip kind they leave alone). A parent
        // stays the logical parent.
        Qt::WindowFlags f = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
        // setWindowFlags hides a window, so it is called only for a real change and a visible
        // window is shown again afterwards.
        if (FHandle->windowFlags() != f) {
            const bool wasVisible = FHandle->isVisible();
            FHandle->setWindowFlags(f);
            if (wasVisible) FHandle->show();
        }
        FHandle->setAttribute(Qt::WA_ShowWithoutActivating);
        FHandle->setGeometry(FLeft, FTop, FWidth, FHeight);
    }
    // A window re-created without a bar its old style had starts without it.
    const DWORD dropped = oldStyle & ~FStyle;
    for (int b = 0; b < 2; ++b)
        if (dropped & (b == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) {
            FBars[b].Forced = false;
            FBars[b].Info = TScrollInfo();
        }
    if (FStyle & WS_HSCROLL) FBars[SB_HORZ].Forced = true;
    if (FStyle & WS_VSCROLL) FBars[SB_VERT].Forced = true;
    UpdateBar(SB_HORZ);
    UpdateBar(SB_VERT);
    RecalcNonClient();
}

void TWinControl::SetWindowStyle(DWORD Style) {
    FStyle = Style;
    RecalcNonClient();
    Invalidate();
}

void TWinControl::RecreateWnd() {
    if (HandleAllocated()) Perform(CM_RECREATEWND);
}

// Applies the creation parameters again while csRecreating is set. In spite of its name the widget
// stays the same object, as CreateWnd makes one only when there is none.
void TWinControl::CMRecreateWnd(TMessage& Message) {
    FControlState.Include(csRecreating);
    try {
        CreateWnd();
    } catch (...) {
        FControlState.Exclude(csRecreating);
        throw;
    }
    FControlState.Exclude(csRecreating);
    Invalidate();
}

void TWinControl::DestroyWnd() { DestroyView(); }
void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    // The children go first. Their widgets are Qt children of this one and would otherwise be
    // deleted along with it before their controls were detached.
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
        else c->DestroyView();
    DestroyWnd();
}

void TWinControl::ViewNeeded() {
    if (!FHandle && FParent && FParent->HandleAllocated()) CreateHandle();
}

void TWinControl::DestroyView() {
    if (!FHandle) {
        FView.clear();
        return;
    }
    // The timers belong to the widget and are not carried over to a new one. The bars' widgets are
    // its children and go with it, so only the pointers are emptied here.
    for (auto& t : FTimers) FHandle->killTimer(t.second);
    FTimers.clear();
    for (auto& b : FBars) b.Widget.clear();
    TControl::DestroyView();
    FHandle.clear();
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount()) TList::Error(Index);
    return FControls[Index];
}

void TWinControl::InsertControl(TControl* AControl) {
    AControl->FParent = this;
    FControls.push_back(AControl);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) FTabList.push_back(w);
    // The inherited font, colour, hint setting and reading direction are settled before the view
    // is made, so the new widget starts with the right ones.
    if (AControl->FParentFont) AControl->Perform(CM_PARENTFONTCHANGED);
    if (AControl->FParentColor) AControl->Perform(CM_PARENTCOLORCHANGED);
    if (AControl->FParentShowHint) AControl->FShowHint = FShowHint;
    if (AControl->FParentBiDiMode && AControl->FBiDiMode != FBiDiMode) {
        AControl->FBiDiMode = FBiDiMode;
        AControl->Perform(CM_BIDIMODECHANGED);
    }
    if (HandleAllocated()) AControl->ViewNeeded();
    Realign();
}

void TWinControl::RemoveControl(TControl* AControl) {
    // The form hears of it while the control is still linked to its parents, so that it can drop
    // its references.
    if (TCustomForm* f = GetParentForm(this)) f->ControlDestroyed(AControl);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), AControl), FTabList.end());
    AControl->FParent = nullptr;
    // The widget is taken out of the parent's widget before it is destroyed; the control itself
    // lives on and may be inserted elsewhere.
    if (AControl->FView) AControl->FView->setParent(nullptr);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) w->DestroyHandle();
    else AControl->DestroyView();
    Realign();
}

bool TWinControl::ContainsControl(const TControl* Control) const {
    for (; Control; Control = Control->FParent)
        if (Control == this) return true;
    return false;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
    // Runs from the back of the list, where the front control stands, so that of two overlapping
    // controls the visible one is found.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        if (c->IsPopupWindow()) continue;  // its bounds are on the screen, not in this client area
        if (c->Visible() && (AllowDisabled || c->Enabled()) && c->BoundsRect().Contains(Pos)) return c;
    }
    return nullptr;
}

void TWinControl::SetTabStop(bool v) {
    if (FTabStop == v) return;
    FTabStop = v;
    Perform(CM_TABSTOPCHANGED);
}

int TWinControl::TabOrder() const {
    if (!FParent) return -1;
    auto& l = FParent->FTabList;
    auto it = std::find(l.begin(), l.end(), this);
    return it == l.end() ? -1 : int(it - l.begin());
}

void TWinControl::SetTabOrder(int v) {
    if (!FParent) return;
    auto& l = FParent->FTabList;
    // The control leaves the list first, so the new index counts among the others: from order 0,
    // moving to 2 among three controls puts it behind the other two. An index out of range means
    // the end.
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    if (v < 0 || v > int(l.size())) v = int(l.size());
    l.insert(l.begin() + v, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    // A container is followed at once by its own children, so Tab walks through one container
    // before it goes on to the next.
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = int(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] == CurControl) start = i;
    // A control that is not in the list starts the search beyond the edge: with four entries,
    // forward from 3 steps to 0 first, and backward from 0 steps to 3.
    if (start < 0) start = GoForward ? n - 1 : 0;
    int i = start;
    for (int step = 0; step < n; ++step) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[i];
        if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus())
            return c;
        // Tested after the candidate check, so the current control itself is the last one
        // considered; the search ends there with null if it does not qualify.
        if (c == CurControl) break;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // With tab stops the whole tree is searched; without them the search keeps to the direct
    // children, which is what moving by arrows among siblings needs.
    if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

void TWinControl::SelectFirst() {
    TCustomForm* f = GetParentForm(this);
    TWinControl* c = FindNextControl(nullptr, true, true, false);
    // If nothing is a tab stop, a control that can at least take the focus is good enough.
    if (!c) c = FindNextControl(nullptr, true, false, false);
    if (!c) return;
    // A form not yet shown cannot give the focus, so the control is noted as the active one
    // instead.
    if (f && !f->Showing()) f->SetActiveControl(c);
    else c->SetFocus();
}

bool TWinControl::CanFocus() const {
    TCustomForm* f = GetParentForm(this);
    // Outside a form only the control's own state counts. Inside one, the form and each parent in
    // between have to be visible and enabled as well.
    if (!f) {
        return FVisible && FEnabled;
    }
    if (!f->Visible() || !f->Enabled()) return false;
    for (const TWinControl* c = this; c && c != f; c = c->FParent)
        if (!c->FVisible || !c->FEnabled) return false;
    return true;
}

void TWinControl::SetFocus() {
    TCustomForm* f = GetParentForm(this);
    // Within a form the form moves the focus, since it keeps track of the active control; the form
    // itself and loose windows set it on the widget directly.
    if (f && f != this) {
        f->FocusControl(this);
        return;
    }
    HandleNeeded();
    if (FHandle) FHandle->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return FHandle && FHandle->hasFocus(); }

void TWinControl::SetVisible(bool v) {
    // A window without a parent is created by its first show. A child waits for its parent's
    // window instead.
    if (v && !FParent && !FVisible) HandleNeeded();
    TControl::SetVisible(v);
}

bool TWinControl::Showing() const {
    if (!FVisible) return false;
    if (FParent) return FParent->Showing();
    return FHandle && FHandle->isVisible();
}

TNonClient OuterFrameOf(const TControl* c) {
    if (auto* f = dynamic_cast<const TCustomForm*>(c)) return f->OuterFrame();
    return TNonClient();
}

TRect TWinControl::ClientRect() const {
    TNonClient o = OuterFrameOf(this);
    // A width of 200 with an outer frame of 4 and a border of 2 on both sides leaves 200 - 8 - 4 =
    // 188. A control smaller than its frames has an empty client area, not a negative one.
    int w = FWidth - o.Left - o.Right - FNonClient.Left - FNonClient.Right;
    int h = FHeight - o.Top - o.Bottom - FNonClient.Top - FNonClient.Bottom;
    return TRect(0, 0, std::max(0, w), std::max(0, h));
}

TPoint TWinControl::ClientOrigin() const {
    if (FHandle) {
        // The widget knows its true place on the screen, wherever the window system has put the
        // window. Only without one is the origin added up from the fields.
        QPoint p = FHandle->mapToGlobal(QPoint(FNonClient.Left, FNonClient.Top));
        return TPoint(p.x(), p.y());
    }
    TNonClient o = OuterFrameOf(this);
    TPoint base = FParent && !IsPopupWindow() ? FParent->ClientOrigin() : TPoint(0, 0);
    return TPoint(base.X + FLeft + o.Left + FNonClient.Left, base.Y + FTop + o.Top + FNonClient.Top);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const int ow = FWidth, oh = FHeight;
    // The client size before the change has to be taken first. The anchors are moved by the
    // difference of the client areas, not of the outer sizes, as a bar may appear or go in
    // between.
    const TRect oldClient = ClientRect();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (ow != FWidth || oh != FHeight) {
        RecalcNonClient();
        TRect nc = ClientRect();
        ChildrenResized(nc.Width() - oldClient.Width(), nc.Height() - oldClient.Height());
        // The order matters to handlers of WM_SIZE: the frame is computed anew and the anchored
        // children have moved, but the aligned ones are placed only by the Realign that follows.
        if (FHandle) Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(Word(nc.Width()), Word(nc.Height())));
        Realign();
    }
}

void TWinControl::ChildrenResized(int dw, int dh) {
    if (dw == 0 && dh == 0) return;
    for (TControl* c : FControls) {
        // Aligned children get their place from Realign, and moving them here too would shift them
        // twice.
        if (c->FAlign != alNone) continue;
        TAnchors a = c->FAnchors;
        int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
        // If the client area grows by 20, a control anchored right only moves by 20, one anchored
        // left and right grows by 20, and one with neither moves by 10, which keeps it about
        // centred. The vertical rule below is the same.
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft)) w += dw;
            else l += dw;
        } else if (!a.Contains(akLeft)) {
            l += dw / 2;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop)) h += dh;
            else t += dh;
        } else if (!a.Contains(akTop)) {
            t += dh / 2;
        }
        c->SetBounds(l, t, w, h);
    }
}

void TWinControl::SetBorderWidth(int v) {
    if (FBorderWidth == v) return;
    FBorderWidth = v;
    RecalcNonClient();
    Realign();
    Invalidate();
}

void TWinControl::SetCtl3D(bool v) {
    if (FCtl3D == v) return;
    FCtl3D = v;
    FParentCtl3D = false;
    Perform(CM_CTL3DCHANGED);
}

void TWinControl::RecalcNonClient() {
    TNonClient o = OuterFrameOf(this);
    int w = FWidth - o.Left - o.Right, h = FHeight - o.Top - o.Bottom;
    TRect r(0, 0, w, h);
    // The rectangle goes through WM_NCCALCSIZE, where the handlers cut off edges, bars and border.
    // What is missing on each side is the frame: of a width of 100, a result from 2 to 81 means 2
    // on the left and 19 on the right.
    TMessage m(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
    WndProc(m);
    TNonClient n{r.Left, r.Top, w - r.Right, h - r.Bottom};
    const bool changed = n.Left != FNonClient.Left || n.Top != FNonClient.Top || n.Right != FNonClient.Right ||
                         n.Bottom != FNonClient.Bottom;
    FNonClient = n;
    PlaceScrollBars();
    // The children's widgets are placed relative to the client area, so they have to move in Qt
    // when the frame changes, although their Left and Top stay the same.
    if (changed)
        for (TControl* c : FControls) c->UpdateViewGeometry();
}

void TWinControl::AdjustClientRect(TRect& Rect) { Rect = ClientRect(); }

void TWinControl::EnableAlign() {
    // Blocks are counted, so nested ones lead to a single alignment when the last is lifted.
    if (FAlignLevel > 0 && --FAlignLevel == 0) Realign();
}

void TWinControl::Realign() {
    // Placing the children calls back here through their SetBounds; the flag ends that recursion.
    // It is cleared after an exception too, as the control would otherwise stop aligning for good.
    if (FAlignLevel > 0 || FControlState.Contains(csAligning)) return;
    TRect r;
    AdjustClientRect(r);
    FControlState.Include(csAligning);
    try {
        AlignControls(nullptr, r);
    } catch (...) {
        FControlState.Exclude(csAligning);
        throw;
    }
    FControlState.Exclude(csAligning);
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    // The order decides who gets the corners: top and bottom take the full width, left and right
    // share the height between them, and alClient gets the rest. In 300 by 200, a top strip of 30
    // and a left one of 50 leave 250 by 170.
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : order) {
        std::vector<TControl*> list;
        for (TControl* c : FControls)
            if (c->FAlign == a && c->FVisible) list.push_back(c);
        // Controls of one alignment stack in the order of their position.
        std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
            switch (a) {
                case alTop: return x->FTop < y->FTop;
                case alBottom: return x->FTop + x->FHeight > y->FTop + y->FHeight;
                case alLeft: return x->FLeft < y->FLeft;
                case alRight: return x->FLeft + x->FWidth > y->FLeft + y->FWidth;
                default: return false;
            }
        });
        for (TControl* c : list) {
            int w = c->FWidth, h = c->FHeight;
            switch (a) {
                case alTop:
                    c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), h);
                    Rect.Top += h;
                    break;
                case alBottom:
                    c->SetBounds(Rect.Left, Rect.Bottom - h, Rect.Width(), h);
                    Rect.Bottom -= h;
                    break;
                case alLeft:
                    c->SetBounds(Rect.Left, Rect.Top, w, Rect.Height());
                    Rect.Left += w;
                    break;
                case alRight:
                    c->SetBounds(Rect.Right - w, Rect.Top, w, Rect.Height());
                    Rect.Right -= w;
                    break;
                case alClient:
                    c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
                    break;
                default:
                    break;
            }
        }
    }
}

void TWinControl::Broadcast(TMessage& Message) {
    // The first child that answers with a result other than 0 ends the round; dialog keys and
    // accelerators are taken in this way.
    for (size_t i = 0; i < FControls.size(); ++i) {
        FControls[i]->WndProc(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::Invalidate() {
    if (FHandle) FHandle->update();
}
void TWinControl::Update() {
    if (FHandle) FHandle->repaint();
}
void TWinControl::Repaint() {
    if (FHandle) FHandle->repaint();
}

void TWinControl::InvalidateRect(const TRect* R, bool) {
    if (!FHandle) return;
    if (!R) {
        FHandle->update();
        return;
    }
    TRect r = *R;
    // The caller's rectangle is in client coordinates, while update() counts from the widget's
    // corner.
    r.Offset(FNonClient.Left, FNonClient.Top);
    FHandle->update(ToQRect(r));
}

void TWinControl::ScrollWindowEx(int dx, int dy, const TRect* Scroll, const TRect* Clip, UINT Flags) {
    if (!FHandle) return;
    TRect area = Scroll ? *Scroll : ClientRect();
    // The part to be moved is limited to the clip rectangle first, and then shifted from client to
    // widget coordinates.
    if (Clip) IntersectRect(area, area, *Clip);
    area.Offset(FNonClient.Left, FNonClient.Top);
    FHandle->scroll(dx, dy, ToQRect(area));
    // Scrolling a part of a widget leaves child widgets where they are in Qt, so the children are
    // moved through their bounds, which also keeps Left and Top true.
    if (Flags & SW_SCROLLCHILDREN)
        for (TControl* c : FControls) c->SetBounds(c->FLeft + dx, c->FTop + dy, c->FWidth, c->FHeight);
}

// --- scroll bars

bool TWinControl::ScrollBarVisible(int Bar) const { return Bar >= 0 && Bar <= 1 && FBars[Bar].Shown; }
QScrollBar* TWinControl::ScrollBarWidget(int Bar) const {
    return Bar >= 0 && Bar <= 1 ? FBars[Bar].Widget.data() : nullptr;
}

int TWinControl::SetScrollInfo(int Bar, const TScrollInfo& Info, bool Redraw) {
    if (Bar < 0 || Bar > 1) return 0;
    TScrollInfo& s = FBars[Bar].Info;
    // The mask names the fields to be taken; the others keep their old values, so a caller may
    // change the position alone.
    if (Info.fMask & SIF_RANGE) {
        s.nMin = Info.nMin;
        s.nMax = Info.nMax;
    }
    if (Info.fMask & SIF_PAGE) s.nPage = Info.nPage;
    if (Info.fMask & SIF_POS) s.nPos = Info.nPos;
    FBars[Bar].DisableNoScroll = Info.fMask & SIF_DISABLENOSCROLL;
    // The position stays within the range less the page.
    int maxPos = s.nMax - std::max(int(s.nPage) - 1, 0);
    // For a range of 0 to 99 with a page of 10 the last position is 99 - 9 = 90, and a wish for
    // 120 ends there. The lower limit is applied second, so a page larger than the range gives
    // nMin.
    if (s.nPos > maxPos) s.nPos = maxPos;
    if (s.nPos < s.nMin) s.nPos = s.nMin;
    if (s.nPage > UINT(s.nMax - s.nMin + 1) && s.nMax >= s.nMin) s.nPage = UINT(s.nMax - s.nMin + 1);
    // A range or a page asks for a bar even when the window style has none; a position alone does
    // not bring one out.
    if (Info.fMask & (SIF_RANGE | SIF_PAGE)) FBars[Bar].Forced = true;
    UpdateBar(Bar);
    // The position actually reached may differ from the one asked for, so callers should go on
    // with this value.
    return s.nPos;
}

bool TWinControl::GetScrollInfo(int Bar, TScrollInfo& Info) const {
    if (Bar < 0 || Bar > 1) return false;
    const TScrollInfo& s = FBars[Bar].Info;
    if (Info.fMask & SIF_RANGE) {
        Info.nMin = s.nMin;
        Info.nMax = s.nMax;
    }
    if (Info.fMask & SIF_PAGE) Info.nPage = s.nPage;
    if (Info.fMask & SIF_POS) Info.nPos = s.nPos;
    if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = s.nTrackPos;
    return true;
}

int TWinControl::SetScrollPos(int Bar, int Pos, bool Redraw) {
    int old = GetScrollPos(Bar);
    TScrollInfo i;
    i.fMask = SIF_POS;
    i.nPos = Pos;
    SetScrollInfo(Bar, i, Redraw);
    return old;
}
int TWinControl::GetScrollPos(int Bar) const { return Bar >= 0 && Bar <= 1 ? FBars[Bar].Info.nPos : 0; }
void TWinControl::SetScrollRange(int Bar, int Min, int Max, bool Redraw) {
    TScrollInfo i;
    i.fMask = SIF_RANGE;
    i.nMin = Min;
    i.nMax = Max;
    SetScrollInfo(Bar, i, Redraw);
}
void TWinControl::ShowScrollBar(int Bar, bool Show) {
    for (int b = 0; b < 2; ++b)
        if (Bar == b || Bar == SB_BOTH) {
            FBars[b].Forced = Show;
            // A hidden bar also forgets its range and position; showing it again needs a new
            // SetScrollInfo before there is something to scroll.
            if (!Show) FBars[b].Info = TScrollInfo();
            UpdateBar(b);
        }
}
bool TWinControl::EnableScrollBar(int Bar, UINT Arrows) {
    for (int b = 0; b < 2; ++b)
        if (Bar == b || Bar == SB_BOTH) {
            // Kept besides the widget's state, so that a bar made or refreshed later by UpdateBar
            // is disabled as well.
            FBars[b].Disabled = Arrows;
            if (FBars[b].Widget) FBars[b].Widget->setEnabled(Arrows != ESB_DISABLE_BOTH);
        }
    return true;
}

void TWinControl::UpdateBar(int Bar) {
    TBarState& b = FBars[Bar];
    const TScrollInfo& s = b.Info;
    // Windows shows a bar when the range is not empty and the page does not
    // cover it; SIF_DISABLENOSCROLL keeps it shown but disabled instead.
    const bool scrollable = s.nMax > s.nMin && int(s.nPage) <= s.nMax - s.nMin;
    // A range of 0 to 9 has ten lines: a page of 10 covers it and hides the bar, a page of 9 shows
    // it. A bar that nobody asked for stays hidden whatever its range.
    const bool shown = b.Forced && (scrollable || b.DisableNoScroll);
    const bool changed = shown != b.Shown;
    // Stored before the frame is computed below, because WM_NCCALCSIZE reads this field to decide
    // whether a strip is cut off.
    b.Shown = shown;
    if (shown && FHandle && !b.Widget) {
        auto* w = new QScrollBar(Bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, FHandle.data());
        w->setFocusPolicy(Qt::NoFocus);
        // A window's scroll bars are the system's, as every other scroll bar
        // of the program: the control's colour and font colour, which its
        // window carries for its own painting, do not reach them.
        QPalette system = QApplication::palette();
        // Marks the roles of this palette as set on purpose, so that Qt does not fill them from
        // the parent widget.
        system.setResolveMask(~QPalette::ResolveMask(0));
        w->setPalette(system);
        // Its positions run from left to right whichever way the window
        // reads: a control that shows its content from the right mirrors the
        // positions it gives its bar itself (the grid does), so Qt must not
        // mirror them once more. Only the vertical bar changes sides.
        w->setLayoutDirection(Qt::LeftToRight);
        QObject::connect(w, &QScrollBar::actionTriggered, w, [this, Bar](int a) {
            GuardedCall([&] { ScrollAction(Bar, a); });
        });
        QObject::connect(w, &QScrollBar::sliderReleased, w, [this, Bar] {
            GuardedCall([&] {
                TBarState& bs = FBars[Bar];
                UINT msg = Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
                // Letting go of the thumb sends the final position and then the end of scrolling,
                // the same pair a window of the platform gets.
                Perform(msg, MakeWParam(Word(SB_THUMBPOSITION), Word(bs.Info.nTrackPos)));
                Perform(msg, MakeWParam(Word(SB_ENDSCROLL), 0));
                // The thumb stands where the control put it, not where it
                // was let go (Qt would settle it there after this signal).
                if (QScrollBar* w = bs.Widget.data()) {
                    QSignalBlocker block(w);
                    w->setSliderPosition(bs.Info.nPos);
                }
            });
        });
        b.Widget = w;
    }
    if (b.Widget) {
        QScrollBar* w = b.Widget.data();
        QSignalBlocker block(w);
        // Qt's maximum is the last position and not the last line: 0 to 99 with a page of 10
        // becomes 0 to 90. Signals are blocked, as this is the control's own doing and must not
        // come back as scrolling.
        w->setRange(s.nMin, std::max(s.nMin, s.nMax - std::max(int(s.nPage) - 1, 0)));
        w->setPageStep(std::max(1, int(s.nPage)));
        w->setValue(s.nPos);
        w->setEnabled(scrollable && b.Disabled != ESB_DISABLE_BOTH);
        w->setVisible(shown);
    }
    // Showing or hiding a bar changes the client area, so the frame, the size message and the
    // layout of the children have to follow.
    if (changed) {
        RecalcNonClient();
        if (FHandle) {
            TRect c = ClientRect();
            Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(Word(c.Width()), Word(c.Height())));
        }
        Realign();
    }
}

// The same codes serve the horizontal bar, where line up and page up mean to the left. An action
// without a counterpart gives -1 and is ignored by the caller.
int ScrollCodeOfSliderAction(int Action) {
    switch (Action) {
        case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
        case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
        case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
        case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
        case QAbstractSlider::SliderToMinimum: return SB_TOP;
        case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
        case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
        default: return -1;
    }
}

void TWinControl::ScrollAction(int Bar, int Action) {
    TBarState& b = FBars[Bar];
    QScrollBar* w = b.Widget.data();
    if (!w) return;
    const int code = ScrollCodeOfSliderAction(Action);
    if (code < 0) return;
    // When Qt reports the action, the slider position already holds the wanted place while the
    // value is still the old one; so this is the place being asked for, and the control has yet to
    // agree.
    int track = w->sliderPosition();
    b.Info.nTrackPos = track;
    // The handler may destroy the window and its bar, so the bar is looked at through the guard
    // afterwards.
    QPointer<QScrollBar> guard(w);
    // A window's own bar names no control in the message (a scroll-bar
    // control names itself): the window scrolls itself.
    Perform(Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeWParam(Word(code), Word(track)), 0);
    // The control decides the position (through SetScrollInfo), as on Windows.
    if (guard && code != SB_THUMBTRACK) guard->setSliderPosition(b.Info.nPos);
}

void TWinControl::PlaceScrollBars() {
    if (!FHandle) return;
    TNonClient o = OuterFrameOf(this);
    int w = FWidth - o.Left - o.Right, h = FHeight - o.Top - o.Bottom;
    // The same measure is used when the frame is computed, so the strip left free and the bar put
    // into it have one width.
    int sb = GetSystemMetrics(SM_CXVSCROLL);
    // The bars sit inside the border, at the right and bottom of the client area.
    TRect c(FNonClient.Left, FNonClient.Top, w - FNonClient.Right, h - FNonClient.Bottom);
    // A right-to-left window keeps its vertical bar on the left.
    if (QScrollBar* v = FBars[SB_VERT].Widget.data())
        v->setGeometry((FExStyle & WS_EX_LEFTSCROLLBAR) ? c.Left - sb : c.Right, c.Top, sb, c.Height());
    if (QScrollBar* hb = FBars[SB_HORZ].Widget.data()) hb->setGeometry(c.Left, c.Bottom, c.Width(), sb);
}

// --- timers

bool TWinControl::SetTimer(UINT ID, UINT Elapse) {
    HandleNeeded();
    if (!FHandle) return false;
    auto it = FTimers.find(ID);
    // Setting a timer under an ID in use replaces it, so the time starts anew and there are not
    // two of them.
    if (it != FTimers.end()) FHandle->killTimer(it->second);
    // At least one millisecond, since an interval of 0 would fire at every turn of Qt's event
    // loop.
    int q = FHandle->startTimer(int(std::max<UINT>(Elapse, 1)));
    if (q == 0) return false;
    // Qt chooses its own timer numbers; the map ties them to the caller's ID, and HostEvent
    // searches it in reverse to send WM_TIMER.
    FTimers[ID] = q;
    return true;
}

bool TWinControl::KillTimer(UINT ID) {
    auto it = FTimers.find(ID);
    if (it == FTimers.end()) return false;
    if (FHandle) FHandle->killTimer(it->second);
    FTimers.erase(it);
    return true;
}

// --- keyboard

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(WideChar& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}
void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

namespace {
TShiftState KeyDataToShift(LPARAM keyData) {
    TShiftState s = KeyboardShiftState();
    // The Alt flag sits in the high word of the key data, where HostEvent put it for the key being
    // handled.
    if ((std::uintptr_t(keyData) >> 16) & KF_ALTDOWN) s.Include(ssAlt);
    return s;
}
}  // namespace

bool TWinControl::DoKeyDown(TWMKey& Message) {
    TCustomForm* f = GetParentForm(this);
    // A form with KeyPreview sees the key before the control does and may consume it. A form
    // handling its own key does not ask itself again.
    if (f && f != this && f->KeyPreview() && f->DoKeyDown(Message)) return true;
    Word key = Message.CharCode();
    TShiftState shift = KeyDataToShift(Message.KeyData());
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyDown(key, shift);
        // The handler may replace the key, and the new code goes on to the default handling;
        // setting it to 0 swallows the key, which true tells the caller.
        Message.SetCharCode(key);
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
    TCustomForm* f = GetParentForm(this);
    if (f && f != this && f->KeyPreview() && f->DoKeyUp(Message)) return true;
    Word key = Message.CharCode();
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyUp(key, KeyDataToShift(Message.KeyData()));
        Message.SetCharCode(key);
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
    TCustomForm* f = GetParentForm(this);
    if (f && f != this && f->KeyPreview() && f->DoKeyPress(Message)) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        WideChar ch(Message.CharCode());
        KeyPress(ch);
        Message.SetCharCode(ch.unicode());
        if (ch.unicode() == 0) return true;
    }
    return false;
}

bool TWinControl::IsMenuKey(TWMKey& Message) {
    TShortCut sc = ShortCut(Message.CharCode(), KeyDataToShift(Message.KeyData()));
    // The pop-up menus of the control and of its parents are tried from the inside out, then the
    // form's short cuts.
    for (TControl* c = this; c; c = c->FParent)
        if (c->FPopupMenu && c->FPopupMenu->IsShortCut(sc)) return true;
    if (TCustomForm* f = GetParentForm(this))
        if (f->IsShortCut(Message)) return true;
    return false;
}

void TWinControl::CNKeyDown(TWMKey& Message) {
    // A result of 1 means that the key is used up, and each return below stands for someone having
    // taken it. Only the last line sets 0, which lets HostEvent go on with WM_KEYDOWN.
    Message.Result = 1;
    if (IsMenuKey(Message)) return;
    // F10 that is no short cut selects the window's menu bar.
    if (Message.CharCode() == VK_F10 && (KeyDataToShift(Message.KeyData()) * TShiftState{ssShift, ssCtrl, ssAlt}).Empty())
        if (TCustomForm* f = GetParentForm(this); f && f->SelectMenuBar()) return;
    if (TWinControl* p = FParent) {
        // The parents see the key with the child in LParam; CMChildKey hands it from one to the
        // next until somebody answers.
        TMessage ck(CM_CHILDKEY, Message.WParam, reinterpret_cast<LPARAM>(this));
        p->WndProc(ck);
        if (ck.Result != 0) return;
    }
    LRESULT mask = 0;
    switch (Message.CharCode()) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
    }
    // Keys that steer a dialog go to the form unless the control claims them through either
    // question. A combo box claims the arrows, so Down stays with it while Tab moves on.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.WParam, Message.LParam) == 0 &&
        (Perform(WM_GETDLGCODE) & mask) == 0) {
        if (TCustomForm* f = GetParentForm(this))
            if (f->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0) return;
    }
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& Message) { Message.Result = 0; }

void TWinControl::CNChar(TWMKey& Message) {
    Message.Result = 1;
    // Alt with a character is the window's, whatever control has the focus:
    // the accelerator of one of its controls, else a menu of its bar. A plain
    // character is an accelerator where the control takes no characters.
    const bool alt = Message.Msg == CN_SYSCHAR;
    if (alt || (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        if (TCustomForm* f = GetParentForm(this)) {
            if (f->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) return;
            if (alt && f->OpenMenuOfAccel(Message)) return;
        }
    }
    Message.Result = 0;
}

void TWinControl::WMKeyDown(TWMKey& Message) {
    // A key that a handler consumed does not reach the native widget; this holds for the other key
    // messages below too.
    if (!DoKeyDown(Message)) DefaultHandler(Message);
}
void TWinControl::WMSysKeyDown(TWMKey& Message) {
    if (!DoKeyDown(Message)) DefaultHandler(Message);
}
void TWinControl::WMKeyUp(TWMKey& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(Message);
}
void TWinControl::WMSysKeyUp(TWMKey& Message) {
    if (!DoKeyUp(Message)) DefaultHandler(Message);
}
void TWinControl::WMChar(TWMKey& Message) {
    if (!DoKeyPress(Message)) DefaultHandler(Message);
}

void TWinControl::CMDialogKey(TWMKey& Message) { Broadcast(Message); }
void TWinControl::CMDialogChar(TWMKey& Message) { Broadcast(Message); }
void TWinControl::CMWantSpecialKey(TWMKey& Message) { DefaultHandler(Message); }
void TWinControl::CMChildKey(TWMKey& Message) {
    if (FParent) FParent->WndProc(Message);
}
void TWinControl::WMGetDlgCode(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMCommand(TWMCommand& Message) {
    // A child's notification goes back to it as CN_COMMAND.
    if (TWinControl* c = FindControl(Message.Ctl())) {
        // A control that finds itself as the sender does not reflect the message, as that would
        // lead back here without end.
        if (c != this) {
            TMessage m(CN_COMMAND, Message.WParam, Message.LParam);
            c->WndProc(m);
            Message.Result = m.Result;
            return;
        }
    }
    DefaultHandler(Message);
}

void TWinControl::WMSetFocus(TWMSetFocus& Message) { DefaultHandler(Message); }
void TWinControl::WMKillFocus(TWMKillFocus& Message) { DefaultHandler(Message); }
void TWinControl::CMEnter(TMessage& Message) { DoEnter(); }
void TWinControl::CMExit(TMessage& Message) { DoExit(); }
void TWinControl::CMFocusChanged(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMShowingChanged(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::CMEnabledChanged(TMessage& Message) {
    // A control that can no longer have the focus passes it to the next tab stop of the form, so
    // the keyboard is not left with a disabled control.
    if (!FEnabled && FHandle && FHandle->hasFocus())
        if (TCustomForm* f = GetParentForm(this)) f->SelectNext(this, true, true);
    TControl::CMEnabledChanged(Message);
}
void TWinControl::CMVisibleChanged(TMessage& Message) {
    if (!FVisible && FHandle && FHandle->hasFocus())
        if (TCustomForm* f = GetParentForm(this)) f->SelectNext(this, true, true);
    TControl::CMVisibleChanged(Message);
}

void TWinControl::WMPaint(TWMPaint& Message) {
    // A DC is given for windows the control paints itself. For a native class HostEvent sends
    // none, and the default handling gives the paint event back to that class.
    if (Message.DC()) PaintWindow(Message.DC());
    else DefaultHandler(Message);
}
void TWinControl::PaintWindow(HDC DC) {}

void TWinControl::WMNCPaint(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMNCCalcSize(TMessage& Message) {
    DefaultHandler(Message);
    // The edges and the scroll bars are cut off first; the border width then lies inside them,
    // next to the client area.
    if (auto* r = reinterpret_cast<TRect*>(Message.LParam)) r->Inflate(-FBorderWidth, -FBorderWidth);
}
void TWinControl::WMEraseBkgnd(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMSize(TWMSize& Message) {
    DefaultHandler(Message);
}
void TWinControl::WMMove(TWMSize& Message) { DefaultHandler(Message); }
void TWinControl::WMTimer(TWMTimer& Message) { DefaultHandler(Message); }
// A scroll-bar control's scrolling comes to its parent and goes back to it
// as CN_HSCROLL / CN_VSCROLL; the window's own bars (no LParam) stay here.
static bool ReflectScroll(TWinControl* Self, TWMScroll& Message, UINT Reflected) {
    TWinControl* c = Message.LParam ? TWinControl::FindControl(reinterpret_cast<HWND>(Message.LParam)) : nullptr;
    if (!c || c == Self) return false;
    TMessage m(Reflected, Message.WParam, Message.LParam);
    c->Perform(m);
    Message.Result = m.Result;
    return true;
}
void TWinControl::WMHScroll(TWMScroll& Message) {
    if (!ReflectScroll(this, Message, CN_HSCROLL)) DefaultHandler(Message);
}
void TWinControl::WMVScroll(TWMScroll& Message) {
    if (!ReflectScroll(this, Message, CN_VSCROLL)) DefaultHandler(Message);
}
void TWinControl::WMPaste(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMCut(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMCopy(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMClear(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMUndo(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_SETFOCUS:
            // The form learns of the focus first (CM_EXIT / CM_ENTER); a
            // refused change drops the message.
            if (TCustomForm* f = GetParentForm(this)) {
                if (!f->SetFocusedControl(this)) return;
            }
            break;
        case WM_KILLFOCUS:
            // While csFocusing is set the loss of the focus is not reported to the control.
            if (FControlState.Contains(csFocusing)) return;
            break;
        default:
            break;
    }
    TControl::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_SETFOCUS: WMSetFocus(static_cast<TWMSetFocus&>(m)); break;
        case WM_KILLFOCUS: WMKillFocus(static_cast<TWMKillFocus&>(m)); break;
        case CM_ENTER: CMEnter(m); break;
        case CM_EXIT: CMExit(m); break;
        case WM_KEYDOWN: WMKeyDown(static_cast<TWMKey&>(m)); break;
        case WM_SYSKEYDOWN: WMSysKeyDown(static_cast<TWMKey&>(m)); break;
        case WM_KEYUP: WMKeyUp(static_cast<TWMKey&>(m)); break;
        case WM_SYSKEYUP: WMSysKeyUp(static_cast<TWMKey&>(m)); break;
        case WM_CHAR: WMChar(static_cast<TWMKey&>(m)); break;
        case CN_KEYDOWN: case CN_SYSKEYDOWN: CNKeyDown(static_cast<TWMKey&>(m)); break;
        case CN_KEYUP: CNKeyUp(static_cast<TWMKey&>(m)); break;
        case CN_CHAR: case CN_SYSCHAR: CNChar(static_cast<TWMKey&>(m)); break;
        case CM_DIALOGKEY: CMDialogKey(static_cast<TWMKey&>(m)); break;
        case CM_DIALOGCHAR: CMDialogChar(static_cast<TWMKey&>(m)); break;
        case CM_WANTSPECIALKEY: CMWantSpecialKey(static_cast<TWMKey&>(m)); break;
        case CM_CHILDKEY: CMChildKey(static_cast<TWMKey&>(m)); break;
        case WM_GETDLGCODE: WMGetDlgCode(m); break;
        case WM_COMMAND: WMCommand(static_cast<TWMCommand&>(m)); break;
        case WM_NCPAINT: WMNCPaint(m); break;
        case WM_NCCALCSIZE: WMNCCalcSize(m); break;
        case WM_ERASEBKGND: WMEraseBkgnd(m); break;
        case WM_SIZE: WMSize(static_cast<TWMSize&>(m)); break;
        case WM_MOVE: WMMove(static_cast<TWMSize&>(m)); break;
        case WM_TIMER: WMTimer(static_cast<TWMTimer&>(m)); break;
        case WM_HSCROLL: WMHScroll(static_cast<TWMScroll&>(m)); break;
        case WM_VSCROLL: WMVScroll(static_cast<TWMScroll&>(m)); break;
        case CM_RECREATEWND: CMRecreateWnd(m); break;
        case CM_FOCUSCHANGED: CMFocusChanged(m); break;
        case WM_PASTE: WMPaste(m); break;
        case WM_CUT: WMCut(m); break;
        case WM_COPY: WMCopy(m); break;
        case WM_CLEAR: WMClear(m); break;
        case WM_UNDO: WMUndo(m); break;
        default: TControl::Dispatch(m); break;
    }
}

void TWinControl::DefaultHandler(TMessage& Message) {
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && FocusOnClick() && CanFocus() &&
        !Focused()) {
        // The window takes the focus on a press; a refused change (the old
        // control kept it) leaves the press unhandled.
        SetFocus();
        if (!Focused()) {
            // Dropping the event keeps the press from the native widget, which would otherwise
            // react although the focus stayed elsewhere.
            FNativeEvent = nullptr;
            return;
        }
    }
    // A message with a Qt event behind it belongs to the native class, so it is passed on before
    // the window's own defaults are tried.
    if (FNativeEvent && Message.Msg == FNativeMsg) {
        TControl::DefaultHandler(Message);
        return;
    }
    switch (Message.Msg) {
        case WM_NCCALCSIZE: {
            auto* r = reinterpret_cast<TRect*>(Message.LParam);
            if (!r) break;
            int b = 0;
            if (FExStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
            if (FExStyle & WS_EX_STATICEDGE) b += 1;
            if (FStyle & WS_BORDER) b += 1;
            // The edges add up: a static edge together with a plain border takes 2 pixels on every
            // side. The bars are cut off inside them.
            r->Inflate(-b, -b);
            int sb = GetSystemMetrics(SM_CXVSCROLL);
            if (FBars[SB_VERT].Shown) {
                if (FExStyle & WS_EX_LEFTSCROLLBAR) r->Left += sb;
                else r->Right -= sb;
            }
            if (FBars[SB_HORZ].Shown) r->Bottom -= sb;
            break;
        }
        case WM_NCPAINT: {
            auto* c = reinterpret_cast<TCanvas*>(Message.WParam);
            if (!c) break;
            TNonClient o = OuterFrameOf(this);
            TRect r(0, 0, FWidth - o.Left - o.Right, FHeight - o.Top - o.Bottom);
            // BF_ADJUST shrinks the rectangle by the edge just drawn, so each further edge is
            // drawn inside the last, in the same widths as WM_NCCALCSIZE has reserved.
            if (FExStyle & WS_EX_CLIENTEDGE) DrawEdge(c, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            if (FExStyle & WS_EX_STATICEDGE) DrawEdge(c, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            if (FStyle & WS_BORDER) {
                ::FrameRect(c, r, clWindowFrame);
                r.Inflate(-1, -1);
            }
            // The corner square between two bars.
            if (FBars[SB_VERT].Shown && FBars[SB_HORZ].Shown) {
                int sb = GetSystemMetrics(SM_CXVSCROLL);
                TRect corner(r.Right - sb, r.Bottom - sb, r.Right, r.Bottom);
                if (FExStyle & WS_EX_LEFTSCROLLBAR) corner = TRect(r.Left, r.Bottom - sb, r.Left + sb, r.Bottom);
                corner.Offset(-FBorderWidth, -FBorderWidth);
                ::FillRect(c, corner, clBtnFace);
            }
            if (FBorderWidth > 0) {
                TRect inner = r;
                // The band of the border width runs around the client area, so the strips of the
                // bars are left out before its four sides are filled.
                if (FBars[SB_VERT].Shown) {
                    if (FExStyle & WS_EX_LEFTSCROLLBAR) inner.Left += GetSystemMetrics(SM_CXVSCROLL);
                    else inner.Right -= GetSystemMetrics(SM_CXVSCROLL);
                }
                if (FBars[SB_HORZ].Shown) inner.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
                TRect bw = inner;
                c->Brush()->SetColor(FColor);
                c->FillRect(TRect(bw.Left, bw.Top, bw.Right, bw.Top + FBorderWidth));
                c->FillRect(TRect(bw.Left, bw.Bottom - FBorderWidth, bw.Right, bw.Bottom));
                c->FillRect(TRect(bw.Left, bw.Top, bw.Left + FBorderWidth, bw.Bottom));
                c->FillRect(TRect(bw.Right - FBorderWidth, bw.Top, bw.Right, bw.Bottom));
            }
            break;
        }
        case WM_ERASEBKGND: {
            auto* c = reinterpret_cast<TCanvas*>(Message.WParam);
            // An opaque control is not filled beforehand and has to cover its whole client area in
            // Paint; the result says in both cases that the background is done.
            if (c && !FControlStyle.Contains(csOpaque)) {
                c->Brush()->SetColor(FColor);
                c->Brush()->SetStyle(bsSolid);
                c->FillRect(ClientRect());
            }
            Message.Result = 1;
            break;
        }
        default:
            TControl::DefaultHandler(Message);
            break;
    }
}

// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() {
    // Made at the first use and then kept. HostEvent paints with this same object, so Paint and
    // code outside painting share one canvas.
    if (!FPaintCanvas) FPaintCanvas = std::make_unique<TControlCanvas>();
    return FPaintCanvas.get();
}

void TCustomControl::PaintWindow(HDC DC) {
    TCanvas* c = Canvas();
    if (DC != c) return;  // painting into another device is not supported
    // Font and brush are set again for each paint, so that what an earlier Paint left on the
    // canvas does not carry over.
    c->Font()->Assign(FFont.get());
    c->Brush()->SetColor(FColor);
    c->Lock();
    try {
        FControlState.Include(csCustomPaint);
        Paint();
    } catch (...) {
        // The flag and the lock are taken back when Paint throws; a canvas left locked would spoil
        // later paints.
        FControlState.Exclude(csCustomPaint);
        c->Unlock();
        throw;
    }
    FControlState.Exclude(csCustomPaint);
    c->Unlock();
}

// ---------------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>();
    return FCanvas.get();
}

void TGraphicControl::WMPaint(TWMPaint& Message) {
    // Only the control's own canvas is served; the brush and the font are reset before each Paint
    // as for a windowed control.
    if (Message.DC() != Canvas()) return;
    FCanvas->Font()->Assign(FFont.get());
    FCanvas->Brush()->SetColor(FColor);
    Paint();
}

// ---------------------------------------------------------------- form lookup

TCustomForm* GetParentForm(const TControl* Control) {
    while (Control && Control->Parent()) Control = Control->Parent();
    // The result is the outermost parent, and null if that is no form; a form given as the
    // argument is its own answer.
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Control));
}

// ---------------------------------------------------------------- the bridge

namespace {

bool IsPlainWidget(QWidget* w) {
    // The exact type is asked, not a base: a plain window is painted by its control, whereas a
    // native class built on the same template paints itself.
    return typeid(*w) == typeid(TQtWindow<QWidget>);
}

// Whether a screen point lies on a shown window of the program. A window
// the mouse passes through (a tool tip) is not the program's place: a tip
// standing beside the program's windows lies on the desktop for the mouse.
bool IsOverProgramWindow(const QPoint& Global) {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->windowType() != Qt::Desktop && !(t->windowFlags() & Qt::WindowTransparentForInput) &&
            t->geometry().contains(Global))
            return true;
    return false;
}

}  // namespace

// Takes the Qt events of a control's widget and sends the matching messages. What has no message
// goes on to the native class through NativeEvent. Any handler may free the control, so after each
// message the code asks stillThere before it touches the control again. The return value tells Qt
// whether the event has been dealt with.
bool TControlHost::HostEvent(TControlHost* host, QEvent* e) {
    QWidget* w = host->HostWidget();
    // Turns null when the widget is deleted while one of its events is still being handled.
    QPointer<QWidget> alive(w);
    TControl* c = host->FControl;
    auto* wc = dynamic_cast<TWinControl*>(c);
    auto stillThere = [&] { return alive && host->FControl == c; };

    // Runs a message that stems from the Qt event e; DefaultHandler may
    // give e back to the Qt class.
    auto performNative = [&](TControl* target, TMessage& m) {
        // The former pair is kept and restored, because a handler may run a loop in which a second
        // event of the same control arrives.
        QEvent* se = target->FNativeEvent;
        UINT sm = target->FNativeMsg;
        target->FNativeEvent = e;
        target->FNativeMsg = m.Msg;
        try {
            target->WndProc(m);
        } catch (...) {
            // Restored only while the control is still there; after a handler has freed it,
            // writing to these fields would touch dead memory.
            if (alive && host->FControl == c) {
                target->FNativeEvent = se;
                target->FNativeMsg = sm;
            }
            throw;
        }
        if (alive && host->FControl == c) {
            target->FNativeEvent = se;
            target->FNativeMsg = sm;
        }
    };

    const QEvent::Type type = e->type();
    bool result = true;
    try {
        switch (type) {
            case QEvent::ShortcutOverride: {
                // A modifier alone is no short cut: it travels on to the
                // window, whose menu bar takes Alt pressed and let go alone
                // as the way into the menus.
                const int key = static_cast<QKeyEvent*>(e)->key();
                if (key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_Shift || key == Qt::Key_Control) {
                    e->ignore();
                    return false;
                }
                // Every key goes through the control's own key handling
                // (CN_KEYDOWN, menus' short cuts, dialog keys).
                e->accept();
                return true;
            }

            case QEvent::KeyPress: {
                // A key ends a hint, as a press of the mouse does: what it
                // does (a grid scrolled by it) may change what lies under a
                // tip, which would then tell of another cell.
                if (Application) Application->CancelHint();
                DeliverPostedCharacters();
                if (!stillThere()) return true;
                if (!wc) return host->NativeEvent(e);
                auto* ke = static_cast<QKeyEvent*>(e);
                // Kept for GetMessageTime, which answers with the time of the last key press or
                // mouse event handled here.
                gMessageTime = Cardinal(ke->timestamp());
                Word vk = VirtualKeyFromQt(ke->key(), ke->nativeScanCode(), ke->modifiers(), ke->text());
                TShiftState shift = ShiftFromQt(ke->modifiers());
                NoteInputModifiers(ke->modifiers());
                const bool alt = shift.Contains(ssAlt);
                // The key data follow the platform's layout: repeat count 1 in the low word, the
                // scan code in bits 16 to 23, and the flags for Alt and repetition above it.
                LPARAM keyData = LPARAM(1 | ((ke->nativeScanCode() & 0xFF) << 16));
                if (alt) keyData |= LPARAM(KF_ALTDOWN) << 16;
                if (ke->isAutoRepeat()) keyData |= LPARAM(KF_REPEAT) << 16;
                e->accept();
                // A key with no virtual code ends here as accepted, without any message.
                if (vk == 0) return true;
                TMessage cn(alt ? CN_SYSKEYDOWN : CN_KEYDOWN, vk, keyData);
                wc->WndProc(cn);
                // A key goes through two rounds: CN_KEYDOWN offers it to menus, parents and the
                // dialog, and only if nobody takes it does the control get it as WM_KEYDOWN.
                if (cn.Result != 0 || !stillThere()) return true;
                TMessage km(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData);
                performNative(wc, km);
                // Characters follow whatever the key-down handling did.
                const QString chars = CharsOfKeyPress(vk, shift, ke->text());
                for (QChar ch : chars) {
                    if (!stillThere()) break;
                    TMessage cc(alt ? CN_SYSCHAR : CN_CHAR, ch.unicode(), keyData);
                    wc->WndProc(cc);
                    // One character that is consumed does not stop the others of the same press; a
                    // control that is gone ends the loop at its next turn.
                    if (cc.Result != 0 || !stillThere()) continue;
                    TMessage chm(alt ? WM_SYSCHAR : WM_CHAR, ch.unicode(), keyData);
                    wc->WndProc(chm);
                }
                // The Qt class may have ignored the key: it must not travel
                // on to the parent widget.
                e->accept();
                return true;
            }
            case QEvent::KeyRelease: {
                DeliverPostedCharacters();
                if (!stillThere()) return true;
                if (!wc) return host->NativeEvent(e);
                auto* ke = static_cast<QKeyEvent*>(e);
                NoteInputModifiers(ke->modifiers());
                Word vk = VirtualKeyFromQt(ke->key(), ke->nativeScanCode(), ke->modifiers(), ke->text());
                e->accept();
                if (vk == 0) return true;
                const bool alt = ke->modifiers() & Qt::AltModifier;
                // A release carries the flag for the key going up and the one saying that it was
                // down before.
                LPARAM keyData = LPARAM(1 | ((ke->nativeScanCode() & 0xFF) << 16) | (LPARAM(KF_UP | KF_REPEAT) << 16));
                TMessage cn(CN_KEYUP, vk, keyData);
                wc->WndProc(cn);
                if (cn.Result != 0 || !stillThere()) return true;
                TMessage km(alt ? WM_SYSKEYUP : WM_KEYUP, vk, keyData);
                performNative(wc, km);
                e->accept();
                return true;
            }

            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                gMessageTime = Cardinal(me->timestamp());
                NoteInputModifiers(me->modifiers());
                UINT msg = WM_MOUSEMOVE;
                // A control that does not want double clicks gets the second press as an ordinary
                // one, so quick presses on it count one by one.
                const bool dbl = type == QEvent::MouseButtonDblClick && c->FControlStyle.Contains(csDoubleClicks);
                const Qt::MouseButton b = me->button();
                if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                    msg = b == Qt::RightButton ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                        : b == Qt::MiddleButton ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN)
                                                : (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
                } else if (type == QEvent::MouseButtonRelease) {
                    msg = b == Qt::RightButton ? WM_RBUTTONUP : b == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
                }
                QPoint p = me->position().toPoint();
                // Handlers expect client coordinates, so the frame of the window is taken off; a
                // graphic control has none.
                if (wc) p -= QPoint(wc->FNonClient.Left, wc->FNonClient.Top);
                // The hint machinery follows the plain moves; a press ends a hint.
                if (Application) {
                    const QPoint g = me->globalPosition().toPoint();
                    if (msg == WM_MOUSEMOVE && me->buttons() == Qt::NoButton)
                        Application->HintMouseMessage(c, TPoint(g.x(), g.y()));
                    else if (msg != WM_MOUSEMOVE)
                        Application->CancelHint();
                }
                TMessage m(msg, MouseKeys(me->buttons(), me->modifiers()), PointToLParam(p.x(), p.y()));
                performNative(c, m);
                e->accept();
                return true;
            }
            case QEvent::Wheel: {
                // A turn of the wheel ends a hint, as a press does (and as
                // it does when it comes through the tip).
                if (Application) Application->CancelHint();
                auto* we = static_cast<QWheelEvent*>(e);
                NoteInputModifiers(we->modifiers());
                int delta = we->angleDelta().y();
                // Some devices, and a wheel turned with Alt held on some systems, report the turn
                // in the x direction; it is then used as if it were vertical.
                if (delta == 0) delta = we->angleDelta().x();
                QPoint gp = we->globalPosition().toPoint();
                // The delta passes through a signed 16-bit value into the high word: a notch down,
                // -120, travels as 0xFF88. The point is in screen coordinates here, unlike that of
                // the button messages, so it stays valid when a parent gets the message.
                TMessage m(WM_MOUSEWHEEL, MakeWParam(Word(MouseKeys(we->buttons(), we->modifiers())), Word(std::int16_t(delta))),
                           PointToLParam(gp.x(), gp.y()));
                performNative(c, m);
                e->accept();
                return true;
            }
            case QEvent::Enter: {
                c->Perform(CM_MOUSEENTER);
                // The mouse coming onto a control starts its hint as a move
                // does: the window system need not send a move where the
                // mouse came in (an X server's pointer put back onto the
                // window from the desktop). Only the innermost widget under
                // the mouse counts: the windows around it hear the mouse
                // come in too.
                if (auto* ee = dynamic_cast<QEnterEvent*>(e);
                    ee && Application && stillThere() && QApplication::mouseButtons() == Qt::NoButton) {
                    const QPoint g = ee->globalPosition().toPoint();
                    if (!w->childAt(w->mapFromGlobal(g))) Application->HintMouseMessage(c, TPoint(g.x(), g.y()));
                }
                if (!stillThere()) return true;
                return host->NativeEvent(e);
            }
            case QEvent::Leave: {
                c->Perform(CM_MOUSELEAVE);
                // Gone from every window of the program: the hint ends as it
                // does when the mouse leaves its control, so that the next
                // visit shows it again.
                if (Application && w->isWindow() && !IsOverProgramWindow(QCursor::pos())) Application->CancelHint();
                if (!stillThere()) return true;
                return host->NativeEvent(e);
            }
            case QEvent::ContextMenu:
                // WM_CONTEXTMENU comes from the right button's release.
                e->accept();
                return true;

            case QEvent::FocusIn: {
                if (!wc) return host->NativeEvent(e);
                QWidget* prev = gLastFocus.data();
                gLastFocus = w;
                // The previous widget is named only if it is another one; coming back to the same
                // widget gives null.
                TMessage m(WM_SETFOCUS, reinterpret_cast<WPARAM>(prev == w ? nullptr : prev));
                performNative(wc, m);
                return true;
            }
            case QEvent::FocusOut: {
                if (!wc) return host->NativeEvent(e);
                QWidget* next = QApplication::focusWidget();
                // A menu or list that pops up leaves the focus widget as it
                // is, yet takes the keys until it closes: the focus goes to
                // the pop-up meanwhile.
                if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason)
                    if (QWidget* popup = QApplication::activePopupWidget()) next = popup;
                TMessage m(WM_KILLFOCUS, reinterpret_cast<WPARAM>(next == w ? nullptr : next));
                performNative(wc, m);
                return true;
            }

            case QEvent::Paint: {
                if (!wc || !IsPlainWidget(w)) {
                    if (!wc) {
                        // A graphic control paints on its canvas.
                        auto* g = dynamic_cast<TGraphicControl*>(c);
                        if (!g) return host->NativeEvent(e);
                        QPainter p(w);
                        // The cast relies on the control's Canvas, which creates a canvas of this
                        // kind.
                        auto* canvas = static_cast<TControlCanvas*>(g->Canvas());
                        canvas->BeginWidgetPaint(&p);
                        try {
                            g->Perform(WM_PAINT, reinterpret_cast<WPARAM>(canvas));
                        } catch (...) {
                            // The canvas has to let go of the painter before the painter ends,
                            // after an exception as well.
                            canvas->EndPaint();
                            throw;
                        }
                        canvas->EndPaint();
                        return true;
                    }
                    // No DC is given, which tells WMPaint that the native class paints itself; it
                    // gets the event back through the default handling.
                    TMessage m(WM_PAINT, 0);
                    performNative(wc, m);
                    return true;
                }
                if (!wc->FPaintCanvas) wc->FPaintCanvas = std::make_unique<TControlCanvas>();
                auto* canvas = static_cast<TControlCanvas*>(wc->FPaintCanvas.get());
                QPainter p(w);
                canvas->BeginWidgetPaint(&p);
                try {
                    // The first pass paints the frame in the coordinates of the whole window,
                    // before the origin is moved.
                    wc->Perform(WM_NCPAINT, reinterpret_cast<WPARAM>(canvas));
                } catch (...) {
                    canvas->EndPaint();
                    throw;
                }
                canvas->EndPaint();
                TRect cr = wc->ClientRect();
                // In the second pass the origin is the corner of the client area and the clip is
                // its size, so that Paint can work from (0, 0) and cannot draw over the frame.
                p.translate(wc->FNonClient.Left, wc->FNonClient.Top);
                p.setClipRect(QRect(0, 0, cr.Width(), cr.Height()), Qt::IntersectClip);
                canvas->BeginWidgetPaint(&p);
                try {
                    // The background is filled first, then the control paints on it with the same
                    // canvas.
                    wc->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas));
                    wc->Perform(WM_PAINT, reinterpret_cast<WPARAM>(canvas));
                } catch (...) {
                    canvas->EndPaint();
                    throw;
                }
                canvas->EndPaint();
                return true;
            }

            case QEvent::Resize:
                if (wc && !wc->FParent && dynamic_cast<TCustomForm*>(wc)) {
                    // Moves and sizes of a top-level window may come from the user or the window
                    // system, so the form takes its fields from the widget instead of the other
                    // way round.
                    static_cast<TCustomForm*>(wc)->TakeWidgetGeometry();
                }
                return host->NativeEvent(e);
            case QEvent::Move:
                if (wc && !wc->FParent && dynamic_cast<TCustomForm*>(wc)) {
                    static_cast<TCustomForm*>(wc)->TakeWidgetGeometry();
                }
                return host->NativeEvent(e);
            case QEvent::WindowStateChange:
                if (wc && !wc->FParent && dynamic_cast<TCustomForm*>(wc))
                    static_cast<TCustomForm*>(wc)->TakeWidgetWindowState();
                return host->NativeEvent(e);

            case QEvent::Timer: {
                if (!wc) return host->NativeEvent(e);
                int q = static_cast<QTimerEvent*>(e)->timerId();
                // A number not in the map is a timer that the Qt class runs for itself, so it goes
                // back to that class. After a match the loop is left at once, since the handler
                // may have changed the map.
                for (auto& t : wc->FTimers)
                    if (t.second == q) {
                        wc->Perform(WM_TIMER, t.first);
                        return true;
                    }
                return host->NativeEvent(e);
            }

            case QEvent::Close:
                if (auto* f = dynamic_cast<TCustomForm*>(c)) {
                    // The event is refused because the form decides for itself in Close whether
                    // and how it goes; Qt must not close the window behind its back.
                    e->ignore();
                    f->Close();
                    return true;
                }
                return host->NativeEvent(e);

            case QEvent::WindowActivate:
                if (auto* f = dynamic_cast<TCustomForm*>(c)) f->Perform(CM_ACTIVATE);
                return host->NativeEvent(e);
            case QEvent::WindowDeactivate:
                if (auto* f = dynamic_cast<TCustomForm*>(c)) f->Perform(CM_DEACTIVATE);
                return host->NativeEvent(e);

            case QEvent::ToolTip:
                // Hints come from the application's own pause (HintMouseMessage),
                // not from Qt's tool tips.
                e->accept();
                return true;

            default:
                break;
        }
        if (type >= QEvent::User) {
            auto it = PostedIds().find(int(type));
            if (it != PostedIds().end()) {
                // The message is copied out of the event before it runs, so that handlers which
                // change it do not touch the queued original.
                TMessage m = static_cast<TMessageEvent*>(e)->Msg;
                // A message taken back by DiscardPostedMessage is dropped here, but its event
                // still counts as handled.
                if (!PostedMessageDelivered(w, m.Msg)) c->WndProc(m);
                return true;
            }
        }
        result = host->NativeEvent(e);
    } catch (...) {
        // After an exception the result is still true, so Qt takes the event as handled and does
        // not offer it to the parent widget.
        HandleGuardedException();
    }
    return result;
}
