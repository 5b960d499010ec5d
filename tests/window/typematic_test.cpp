// The keyboard's own repeat: 500 ms, then 10.9 keystrokes a second, for the
// key pressed last while it stays down.
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl/keyboard.h"

namespace {

using host::typematic;

constexpr platform::keystroke key_a{0x1E, 'a'};
constexpr platform::keystroke key_down{0x50, 0};

std::size_t repeats_by(typematic& t, std::uint64_t now_us) {
    std::vector<platform::keystroke> out;
    t.repeat(now_us, out);
    return out.size();
}

TEST(Typematic, StartsAfterHalfASecondThenTypesElevenTimesASecond) {
    typematic t;
    t.pressed(SDL_SCANCODE_A, key_a, 1'000'000);
    EXPECT_EQ(repeats_by(t, 1'499'999), 0u);
    EXPECT_EQ(repeats_by(t, 1'500'000), 1u);
    // One more second: 10.9 a second gives 10 more whole periods (10.9 x 0.917 s).
    EXPECT_EQ(repeats_by(t, 2'500'000), 10u);
    std::vector<platform::keystroke> out;
    t.repeat(2'600'000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].scan, key_a.scan);
    EXPECT_EQ(out[0].character, key_a.character);
}

TEST(Typematic, StopsWhenThatKeyComesUpAndFollowsTheLastPress) {
    typematic t;
    t.pressed(SDL_SCANCODE_A, key_a, 0);
    t.released(SDL_SCANCODE_B);  // another key: the repeat goes on
    EXPECT_EQ(repeats_by(t, typematic::delay_us), 1u);
    t.released(SDL_SCANCODE_A);
    EXPECT_EQ(repeats_by(t, 5'000'000), 0u);

    // A second key pressed while the first is down takes the repeat over.
    t.pressed(SDL_SCANCODE_A, key_a, 10'000'000);
    t.pressed(SDL_SCANCODE_DOWN, key_down, 10'200'000);
    std::vector<platform::keystroke> out;
    t.repeat(10'200'000 + typematic::delay_us, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].scan, key_down.scan);
    t.released(SDL_SCANCODE_A);  // no longer the repeating key
    EXPECT_EQ(repeats_by(t, 10'200'000 + typematic::delay_us + typematic::period_us), 1u);
}

}  // namespace
