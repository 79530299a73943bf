#pragma once
// Where the keyboard focus is, seen from a control whose window may be made
// of inner parts that are no controls of their own (a calendar's day table,
// its month buttons).

#include "platform/ui/Messages.h"

class TWinControl;

// Is Wnd the control's window, a window inside it, or a pop-up (a menu, a
// list) opened from either?
bool IsWindowOrChild(TWinControl* Control, HWND Wnd);
// Is the keyboard focus in the control's window or in a window inside it?
bool FocusIsIn(TWinControl* Control);
