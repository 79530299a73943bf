#pragma once
// The clock: a monotonic tick count in milliseconds and the wall-clock
// "now", both replaceable so that tests can drive time; and the waits of
// the program for what lies outside it, which the windows show.

#include "platform/core/SysUtils.h"

#include <cstdint>
#include <functional>

// Milliseconds since an arbitrary start, monotonic, wrapping like a 32-bit value.
std::uint32_t GetTickCount();
std::uint64_t GetTickCount64();
// Blocks the calling thread.
void Sleep(std::uint32_t ms);

namespace Clock {
// Installs a replacement; an empty function restores the real clock.
void SetTickSource(std::function<std::uint64_t()> ticks);
void SetNowSource(std::function<TDateTime()> now);
TDateTime RealNow();
}  // namespace Clock

// The program waiting for something outside it that it cannot hurry
// (another program's lock on its database): the window layer shows the
// wait cursor meanwhile. The waiting code says when a wait begins and when
// it gives the wait up; a wait that ends because what it waited for came
// ends when the program next turns to its events, as the work that follows
// it is still the program's.
namespace OutsideWait {
// Installed by the window layer: called with true when a wait begins, with
// false when it ends.
void SetIndicator(std::function<void(bool Waiting)> Show);
void Begins();
void GivenUp();
}  // namespace OutsideWait
