#pragma once
// Where a window goes when its place comes from the settings file.

#include "platform/core/Types.h"

// The place kept when the window's caption strip lies well enough on one of
// the screens (the operator can reach it and drag it); otherwise the window
// is moved into the work area of the screen it is nearest to, as little as
// it takes. Any int is accepted (a damaged file may hold 2147483647).
TPoint VisibleWindowPlace(int Left, int Top, int Width, int Height);

// The place of a window of that size centred on a rectangle (screen
// coordinates), inside the work area of the monitor that rectangle is on.
TPoint CentredWindowPlace(const TRect& Over, int Width, int Height);
