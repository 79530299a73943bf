#pragma once
// Taking one posted message back out of a window's queue.

#include "platform/ui/Messages.h"

// The oldest still queued message of that id for the window is dropped
// unseen; false when none is queued.
bool DiscardPostedMessage(HWND Wnd, UINT Msg);
