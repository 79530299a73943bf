// The replaceable clock: tick sources, the 32-bit wrap and "now".

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        Clock::SetTickSource({});
        Clock::SetNowSource({});
    }
};

TEST_F(ClockTest, TickSourceIsReplaceableAndWrapsAt32Bits) {
    std::uint64_t ticks = 0xFFFFFFFEull;
    Clock::SetTickSource([&ticks] { return ticks; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFEu);
    EXPECT_EQ(GetTickCount64(), 0xFFFFFFFEull);
    ticks += 7;
    EXPECT_EQ(GetTickCount(), 5u);  // wrapped
    EXPECT_EQ(GetTickCount64(), 0x100000005ull);
    // Differences taken in 32 bits survive the wrap, as callers rely on.
    EXPECT_EQ(static_cast<std::uint32_t>(GetTickCount() - 0xFFFFFFFEu), 7u);
}

TEST_F(ClockTest, RealTicksAreMonotonic) {
    Clock::SetTickSource([] { return std::uint64_t{42}; });
    Clock::SetTickSource({});  // restored
    const std::uint64_t a = GetTickCount64();
    Sleep(0);
    const std::uint64_t b = GetTickCount64();
    EXPECT_NE(a, 42u);
    EXPECT_LE(a, b);
}

TEST_F(ClockTest, NowDateAndTimeGoThroughTheSource) {
    struct TCase {
        TDateTime Now, Date, Time;
    } cases[] = {{45366.75, 45366, 0.75}, {-1.25, -1, 0.25}, {0, 0, 0}};
    for (const auto& c : cases) {
        Clock::SetNowSource([&c] { return c.Now; });
        EXPECT_EQ(Now(), c.Now);
        EXPECT_EQ(Date(), c.Date);
        EXPECT_DOUBLE_EQ(Time(), c.Time);
    }
    Clock::SetNowSource({});
    // The real clock again: the wall time Qt reports, within a minute.
    EXPECT_NEAR(Now(), QDateTimeToDateTime(QDateTime::currentDateTime()), 1.0 / 1440);
    EXPECT_NEAR(Clock::RealNow(), Now(), 1.0 / 1440);
}

}  // namespace
