#pragma once
// Helpers for window tests: an input driver that types and clicks as a user
// would (synthesized Qt events into the real widgets, so the whole bridge
// runs), a recorder that answers message boxes, and window pictures.

#include "platform/ui/Dialogs.h"

#include <deque>

class QImage;
class QWidget;
#include <vector>

namespace TestHooks {

// Keys go to an open pop-up (a menu, a list), else to the widget that has
// the keyboard focus (or to the given control's window). Text is what the key types (derived from the key and
// Shift when left empty). ScanCode is the X11 key code of the key, for
// keys of another layout.
void KeyDown(Word Key, TShiftState Shift = TShiftState(), const String& Text = String(), unsigned ScanCode = 0);
void KeyUp(Word Key, TShiftState Shift = TShiftState());
void PressKey(Word Key, TShiftState Shift = TShiftState(), const String& Text = String(), unsigned ScanCode = 0);
void PressKeyTo(TWinControl* Target, Word Key, TShiftState Shift = TShiftState(), const String& Text = String());
// Types each character (Latin, digits, Cyrillic, punctuation) as a key press.
void TypeText(const String& Text);
// A key pressed and released while the program is busy: both wait in the
// queue of the window that has the focus until the program next looks, and
// then go to the widget that has the focus at that time, as a keyboard's do.
void QueueKeyPress(Word Key, TShiftState Shift = TShiftState());

// Mouse input at a point in the control's client coordinates.
void MouseDown(TControl* Control, TPoint At, TMouseButton Button = mbLeft, TShiftState Shift = TShiftState());
void MouseUp(TControl* Control, TPoint At, TMouseButton Button = mbLeft, TShiftState Shift = TShiftState());
void MouseMove(TControl* Control, TPoint At, TShiftState Shift = TShiftState());
void Click(TControl* Control, TPoint At = TPoint(3, 3), TMouseButton Button = mbLeft, TShiftState Shift = TShiftState());
void DoubleClick(TControl* Control, TPoint At = TPoint(3, 3));
void Wheel(TControl* Control, TPoint At, int Delta, TShiftState Shift = TShiftState());

// Runs the queued events (posted messages, deferred deletes).
void ProcessEvents();
// Runs events until Done() answers true or MaxMs passes; true when done.
bool WaitFor(const std::function<bool()>& Done, int MaxMs = 5000);

// Records every message box while it lives and answers it: with the next
// queued answer, else with the default answer (else the box's first button).
class TMessageBoxRecorder {
public:
    TMessageBoxRecorder();
    ~TMessageBoxRecorder();
    std::vector<TMessageBoxInfo> Boxes;
    std::deque<TModalResult> Answers;
    TModalResult DefaultAnswer = mrNone;
    int Count() const { return static_cast<int>(Boxes.size()); }
    const TMessageBoxInfo& Last() const { return Boxes.back(); }
private:
    TMessageBoxHook FPrevious;
};

// The screen as a person sees it: every visible top-level window painted at
// its screen place, ordinary windows first and pop-ups, tool windows and
// tool tips above them (the offscreen platform has no compositor). The
// rectangle is in screen coordinates; where no window is, the desktop
// colour (clBackground) shows.
QImage GrabScreen(const TRect& ScreenRect);
// The top-level window (its Qt widget) a person sees at a screen point, or
// nullptr: the last pop-up or tool window there, else an ordinary window.
QWidget* WindowAtScreen(TPoint ScreenPos);
// A click of a person at a screen point: press and release go to the
// innermost widget of the window seen there. False when no window is there.
bool ClickScreen(TPoint ScreenPos, TMouseButton Button = mbLeft);
// A double click of a person at a screen point: the first click, then the
// second press as the window system reports it (a double click) and its
// release. False when no window is there.
bool DoubleClickScreen(TPoint ScreenPos);
// A turn of the wheel (120 a notch, positive away from the user) at a
// screen point: it goes to the innermost widget of the window seen there.
// False when no window is there.
bool WheelScreen(TPoint ScreenPos, int Delta, TShiftState Shift = TShiftState());
// A click at a screen point while the program is busy: press and release
// wait in the queue of the window seen there until the program next looks.
bool QueueClickScreen(TPoint ScreenPos, TMouseButton Button = mbLeft);
// Moves the mouse to a screen point (the move goes to the widget seen there;
// the cursor position answers the point from then on).
bool MoveMouseScreen(TPoint ScreenPos);
// A drag of a person: the press goes to the widget seen at the point; the
// moves (button held) and the release go where the window system sends
// them: to the widget that grabbed the mouse, else to the widget pressed.
// False when no window is at the press.
bool PressScreen(TPoint ScreenPos, TMouseButton Button = mbLeft);
void DragScreen(TPoint ScreenPos);
void ReleaseScreen(TPoint ScreenPos);

// An X server that has lost a window's input shape: while one lives, the
// clicks, presses, drags and wheel turns at a screen point above reach the
// window seen there even when it lets the input through (a tool tip), as
// such a server hands them to it.
class TInputShapesLost {
public:
    TInputShapesLost();
    ~TInputShapesLost();
};

// A picture of the window as a person sees it: a form with a classic
// caption and frame drawn around its client area, other windows as they are.
QImage WindowPicture(TWinControl* Window);
// Saves WindowPicture as Folder/Name.png; returns the file path, empty when
// Folder is empty or the save failed.
String SaveWindowPicture(TWinControl* Window, const String& Folder, const String& Name);

}  // namespace TestHooks
