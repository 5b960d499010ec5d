// The demo stick: smooth, within the stops, one button at a time, the hats
// going round, and the same stick for the same frame.
#include "host/common/demo_stick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace {

using host::controller_state;
using host::hat_position;

// Walks two periods frame by frame, comparing each state with the one before it and keeping the
// extremes of the four axes for the checks at the end.
TEST(DemoController, MovesSmoothlyWithinTheStopsAndReachesBoth) {
    controller_state before = host::demo_controller(0);
    // Each extreme starts at the opposite stop, so the first sample already replaces it unless it
    // lies right there.
    std::array<double, 4> low{1, 1, 1, 1}, high{-1, -1, -1, -1};
    for (std::uint64_t f = 1; f <= 2 * host::demo_period_frames; ++f) {
        controller_state now = host::demo_controller(f);
        ASSERT_TRUE(now.plugged);
        for (std::size_t k = 0; k < 4; ++k) {
            ASSERT_TRUE(now.axes[k].has_value());
            double v = *now.axes[k];
            ASSERT_GE(v, -1.0);
            ASSERT_LE(v, 1.0);
            // The stops are 2.0 apart, so a step under 0.02 means that a full sweep takes more
            // than 100 frames.
            ASSERT_LT(std::fabs(v - *before.axes[k]), 0.02) << "axis " << k << " frame " << f;
            low[k] = std::min(low[k], v);
            high[k] = std::max(high[k], v);
        }
        before = now;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_LT(low[k], -0.99) << "axis " << k;
        EXPECT_GT(high[k], 0.99) << "axis " << k;
    }
}

TEST(DemoController, PressesOneButtonAtATimeAndTurnsTheHats) {
    std::set<std::size_t> pressed;
    std::set<hat_position> hat1, hat2;
    // Five rounds of eight steps, counted from frame 0, give the three sets time to fill.
    for (std::uint64_t f = 0; f < 8 * host::demo_step_frames * 5; ++f) {
        controller_state s = host::demo_controller(f);
        int down = 0;
        for (std::size_t b = 0; b < s.buttons.size(); ++b) {
            if (s.buttons[b]) {
                ++down;
                pressed.insert(b);
            }
        }
        // No button at all is allowed too, so gaps between presses pass.
        ASSERT_LE(down, 1) << "frame " << f;
        hat1.insert(s.hats[0]);
        hat2.insert(s.hats[1]);
    }
    EXPECT_EQ(pressed.size(), 6u);
    EXPECT_EQ(hat1.size(), 5u);
    EXPECT_EQ(hat2.size(), 5u);
    // A pure function of the frame: the same frame, the same stick.
    controller_state a = host::demo_controller(12345), b = host::demo_controller(12345);
    EXPECT_EQ(a.axes, b.axes);
    EXPECT_EQ(a.buttons, b.buttons);
    EXPECT_EQ(a.hats, b.hats);
}

}  // namespace
