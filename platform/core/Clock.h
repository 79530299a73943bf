#pragma once
// The clock: a monotonic tick count in milliseconds and the wall-clock
// "now", both replaceable so that tests can drive time.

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
