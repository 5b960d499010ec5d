// The window's SDL values: hats and axes as the stick model takes them.
#include <gtest/gtest.h>

#include "host/sdl/joysticks.h"

namespace {

using host::hat_position;

TEST(SdlValues, HatsKeepTheirVerticalPartAndAxesRoundTrip) {
    EXPECT_EQ(host::hat_from_sdl(SDL_HAT_CENTERED), hat_position::centre);
    EXPECT_EQ(host::hat_from_sdl(SDL_HAT_UP), hat_position::up);
    EXPECT_EQ(host::hat_from_sdl(SDL_HAT_RIGHT), hat_position::right);
    EXPECT_EQ(host::hat_from_sdl(SDL_HAT_DOWN), hat_position::down);
    EXPECT_EQ(host::hat_from_sdl(SDL_HAT_LEFT), hat_position::left);
    EXPECT_EQ(host::hat_from_sdl(SDL_HAT_RIGHTUP), hat_position::up);
    EXPECT_EQ(host::hat_from_sdl(SDL_HAT_LEFTDOWN), hat_position::down);

    EXPECT_EQ(host::position_from_sdl_axis(-32768), -1.0);
    EXPECT_EQ(host::position_from_sdl_axis(32767), 1.0);
    EXPECT_EQ(host::position_from_sdl_axis(0), 0.0);
    for (int v = -32767; v <= 32767; ++v) {
        Sint16 s = static_cast<Sint16>(v);
        ASSERT_EQ(host::sdl_axis_from_position(host::position_from_sdl_axis(s)), s);
    }
    // A virtual axis holds 16 bits: a position lands within one count of its
    // own, and on it exactly for the positions a recording writes (the
    // middle of each count's step, far from the rounding edges).
    for (int i = -1000; i <= 1000; ++i) {
        double p = i / 1000.0;
        int back = host::count_from_position(
            host::position_from_sdl_axis(host::sdl_axis_from_position(p)));
        ASSERT_LE(std::abs(back - host::count_from_position(p)), 1) << p;
    }
    for (std::int32_t c = host::count_at_stop; c <= host::count_at_stop + host::count_span; ++c) {
        double middle = 2.0 * (c - host::count_at_stop) / host::count_span - 1.0;
        ASSERT_EQ(host::count_from_position(
                      host::position_from_sdl_axis(host::sdl_axis_from_position(middle))),
                  c);
    }
}

}  // namespace
