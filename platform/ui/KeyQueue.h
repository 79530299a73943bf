#pragma once
// A look at the input waiting in the program's queue, for long loops that
// the user may stop with a key, and for a click that must not act twice.

#include "platform/core/Types.h"
#include "platform/ui/Messages.h"

class TWinControl;

// Is a key press of Key waiting for the window (or a window inside it)?
// Looked at, not taken: the waiting input, timer ticks and posted messages
// reach their windows afterwards, in their order.
bool PeekKeyDown(TWinControl* Control, Word Key);

// Is a key press waiting for any window of the program? Looked at, not taken.
bool PeekAnyKeyDown();

// A left-button message waiting for a window.
struct TWaitingMouse {
    UINT Msg = 0;  // WM_LBUTTONDOWN, WM_LBUTTONUP or WM_LBUTTONDBLCLK
    TPoint Pos;    // in the window's client coordinates
};
// The first left-button message waiting for the window Wnd (a click on a
// control without a window of its own waits for its parent's window);
// looked at, not taken.
bool PeekLeftButton(HWND Wnd, TWaitingMouse& Mouse);
// Takes the message PeekLeftButton answers out of the queue unseen; false
// when none is waiting.
bool RemoveLeftButton(HWND Wnd);
