#pragma once
// The window bridge: a Qt widget class that hands its events to the control
// that owns it as messages. TQtWindow<QBase> derives from the Qt class the
// control shows itself with (QWidget for self-painted controls, QLineEdit
// for the edit engine, QPushButton ...); DefaultHandler gives an event back
// to QBase (the "native window procedure").

#include "platform/ui/Controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

// The same key press carrying Text in place of its own (empty: the key
// without a character).
inline QKeyEvent KeyWithText(const QKeyEvent& Key, const QString& Text) {
    return QKeyEvent(Key.type(), Key.key(), Key.modifiers(), Key.nativeScanCode(), Key.nativeVirtualKey(),
                     Key.nativeModifiers(), Text, Key.isAutoRepeat(), ushort(Key.count()));
}

class TControlHost {
public:
    virtual ~TControlHost() = default;
    TControl* HostControl() const { return FControl; }
    void DetachControl() { FControl = nullptr; }
    // The Qt class's own handling of the event.
    virtual bool NativeEvent(QEvent* e) = 0;
    virtual QWidget* HostWidget() = 0;

    // Converts a Qt event into messages; true when the event is handled.
    static bool HostEvent(TControlHost* host, QEvent* e);

    // The control of a widget (nullptr when none).
    static TControl* ControlOf(const QWidget* w);
    // The windowed control of a widget or of its nearest ancestor with one.
    static TWinControl* WinControlAt(const QWidget* w);

protected:
    TControl* FControl = nullptr;
};

template <class QBase>
class TQtWindow : public QBase, public TControlHost {
public:
    template <typename... Args>
    explicit TQtWindow(TControl* control, Args&&... args) : QBase(std::forward<Args>(args)...) {
        FControl = control;
    }
    bool NativeEvent(QEvent* e) override {
        // Keys go straight to the key handlers: the Qt class's event() would
        // move the focus on Tab itself, and focus moves are the form's.
        switch (e->type()) {
            case QEvent::KeyPress: QBase::keyPressEvent(static_cast<QKeyEvent*>(e)); return true;
            case QEvent::KeyRelease: QBase::keyReleaseEvent(static_cast<QKeyEvent*>(e)); return true;
            default: return QBase::event(e);
        }
    }
    QWidget* HostWidget() override { return this; }

protected:
    bool event(QEvent* e) override {
        if (!FControl) return QBase::event(e);
        return HostEvent(this, e);
    }
    // Qt's own focus chain is not used: Tab is the form's business.
    bool focusNextPrevChild(bool) override { return false; }
};

// Key translation.
Word VirtualKeyFromQt(int qtKey, quint32 nativeScanCode, Qt::KeyboardModifiers mods, const QString& text);
int QtKeyFromVirtualKey(Word vk);
// The scroll code (SB_LINEDOWN ...) of a Qt slider action; -1 for none.
int ScrollCodeOfSliderAction(int Action);
// Records the modifier state of the input event being handled (what
// KeyboardShiftState and GetKeyState answer).
void NoteInputModifiers(Qt::KeyboardModifiers mods);
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
// The WM_CHAR characters a key press produces (Enter 13, Tab 9, Esc 27,
// Backspace 8, Ctrl+letter 1..26, or the event text).
QString CharsOfKeyPress(Word vk, TShiftState shift, const QString& text);

// Calls f; EAbort ends it quietly, any other exception goes to
// Application->HandleException. Every entry from Qt into our code uses it.
template <typename F>
void GuardedCall(F&& f);
void HandleGuardedException();

template <typename F>
void GuardedCall(F&& f) {
    try {
        f();
    } catch (...) {
        HandleGuardedException();
    }
}
