#pragma once
// A look at the input waiting for a window, for long loops that the user
// may stop with a key.

#include "platform/core/Types.h"

class TWinControl;

// Is a key press of Key waiting for the window (or a window inside it)?
// Looked at, not taken: the waiting input, timer ticks and posted messages
// reach their windows afterwards, in their order.
bool PeekKeyDown(TWinControl* Control, Word Key);
