// The tick count and "now", each replaceable by tests.

#include "platform/core/Clock.h"

#include <chrono>
#include <thread>

namespace {
// The static is created on first use, so it also exists for calls made during static
// initialisation.
std::function<std::uint64_t()>& TickSource() {
    static std::function<std::uint64_t()> source;
    return source;
}
std::function<TDateTime()>& NowSource() {
    static std::function<TDateTime()> source;
    return source;
}
}  // namespace

std::uint64_t GetTickCount64() {
    if (const auto& source = TickSource()) return source();
    using namespace std::chrono;
    // The starting point of steady_clock is unspecified, so only differences between two results
    // mean anything.
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low 32 bits, which wrap after about 49.7 days. Unsigned subtraction still gives the
// right interval: from 4294967290 to 4 is 10 ms.
std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(GetTickCount64()); }

// Waits in real time even when a tick source is installed.
void Sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace Clock {
void SetTickSource(std::function<std::uint64_t()> ticks) { TickSource() = std::move(ticks); }
void SetNowSource(std::function<TDateTime()> now) { NowSource() = std::move(now); }
TDateTime RealNow() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
}  // namespace Clock

TDateTime Now() {
    if (const auto& source = NowSource()) return source();
    return Clock::RealNow();
}

// Date and Time each ask for Now again, so a pair of calls can straddle midnight; take both parts
// from one Now where they must agree.
TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

namespace OutsideWait {
namespace {
std::function<void(bool)>& Indicator() {
    static std::function<void(bool)> indicator;
    return indicator;
}
}  // namespace
void SetIndicator(std::function<void(bool Waiting)> Show) { Indicator() = std::move(Show); }
void Begins() {
    if (const auto& show = Indicator()) show(true);
}
void GivenUp() {
    if (const auto& show = Indicator()) show(false);
}
}  // namespace OutsideWait
