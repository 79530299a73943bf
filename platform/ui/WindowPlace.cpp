#include "platform/ui/WindowPlace.h"

#include "platform/ui/Forms.h"

#include <algorithm>
#include <cstdint>

namespace {

// The strip of the window the operator grabs to move it, and how much of it
// must show.
constexpr std::int64_t CaptionHeight = 24;
constexpr std::int64_t MinVisibleWidth = 100;

std::int64_t Overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
    return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

TPoint VisibleWindowPlace(int Left, int Top, int Width, int Height) {
    // 64-bit throughout: Left + Width must not overflow for any stored value.
    const std::int64_t l = Left, t = Top, w = std::max(Width, 1), h = std::max(Height, 1);
    const std::int64_t captionBottom = t + std::min(h, CaptionHeight);
    const int count = Screen ? Screen->MonitorCount() : 0;
    if (count == 0) return TPoint{std::max(Left, 0), std::max(Top, 0)};
    TRect nearest;
    std::int64_t nearestDistance = INT64_MAX;
    for (int i = 0; i < count; ++i) {
        const TRect work = Screen->Monitors(i).WorkareaRect;
        const bool captionOn = t >= work.Top && captionBottom <= work.Bottom &&
                               Overlap(l, l + w, work.Left, work.Right) >= std::min(w, MinVisibleWidth);
        if (captionOn) return TPoint{Left, Top};
        const std::int64_t dx = l < work.Left ? work.Left - l : std::max<std::int64_t>(0, l - work.Right);
        const std::int64_t dy = t < work.Top ? work.Top - t : std::max<std::int64_t>(0, t - work.Bottom);
        if (dx + dy < nearestDistance) {
            nearestDistance = dx + dy;
            nearest = work;
        }
    }
    // Within the work area; a window larger than it keeps its top left corner on it.
    const std::int64_t x = Clamp(l, nearest.Left, std::max<std::int64_t>(nearest.Left, nearest.Right - w));
    const std::int64_t y = Clamp(t, nearest.Top, std::max<std::int64_t>(nearest.Top, nearest.Bottom - h));
    return TPoint{static_cast<int>(x), static_cast<int>(y)};
}

TPoint CentredWindowPlace(const TRect& Over, int Width, int Height) {
    const TRect work = Screen->MonitorFromRect(Over).WorkareaRect;
    const int l = Over.Left + (Over.Width() - Width) / 2;
    const int t = Over.Top + (Over.Height() - Height) / 2;
    return TPoint{std::max(work.Left, std::min(l, work.Right - Width)), std::max(work.Top, std::min(t, work.Bottom - Height))};
}
