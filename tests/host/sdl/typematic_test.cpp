// The keyboard's own repeat: 500 ms, then 10.9 keystrokes a second, for the
// key pressed last while it stays down, whatever the desktop's repeat does.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "host/sdl/keyboard.h"
#include "tests/host/sdl/keyboard_events.h"

namespace {

using namespace keyboard_events;
using host::typematic;

// Times are in microseconds: t0 is one second, so with a delay of 500 ms a key pressed at t0 is
// due its first repeat at 1'500'000.
constexpr std::uint64_t t0 = 1'000'000;
// The delay and the period come from the class under test, so the rows that add them to t0 stay
// exactly on the boundary if the constants change. The row expecting 12 keystrokes also depends on
// the real rate.
constexpr std::uint64_t delay = typematic::delay_us;
constexpr std::uint64_t period = typematic::period_us;
constexpr typed a{0x1E, 'a'};
// An arrow key types no character, so the second value is 0 and the scan code alone identifies the
// keystroke.
constexpr typed down{0x50, 0};

// A held: pressed at t0, its text in the same batch.
std::vector<step> hold_a() {
    // The press and its text share one time and precede the queue_empty, so together they count as
    // one keystroke. Rows built on this list therefore expect one a before any repeat.
    return {press(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, t0), text("a", t0), queue_empty(t0)};
}
// Appends the second list to a copy of the first, keeping the order of the steps, so a row must
// list its steps in time order. The parameter a hides the keystroke constant of the same name
// here.
std::vector<step> operator+(std::vector<step> a, const std::vector<step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct typematic_case {
    const char* what;
    std::vector<step> steps;
    // The whole list of keystrokes, the first press included: one held key with one repeat is {a,
    // a}, not {a}.
    std::vector<typed> expected;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const typematic_case& c, std::ostream* os) {
    *os << c.what;
}

class Typematic : public ::testing::TestWithParam<typematic_case> {};

TEST_P(Typematic, RepeatsTheKeyHeld) {
    const typematic_case& c = GetParam();
    // Comparing whole lists makes an extra keystroke fail as surely as a missing or misplaced one.
    EXPECT_EQ(play(c.steps), c.expected) << c.what;
}

// The first two rows sit one microsecond apart on either side of the delay. In the late-frame row
// a single queue_empty comes three periods after the first repeat was due: the press, that repeat
// and three more make 5.
INSTANTIATE_TEST_SUITE_P(
    Rate, Typematic,
    ::testing::Values(
        typematic_case{"nothing before half a second",
                       hold_a() + std::vector{queue_empty(t0 + delay - 1)},
                       {a}},
        typematic_case{"the first repeat at half a second",
                       hold_a() + std::vector{queue_empty(t0 + delay)},
                       {a, a}},
        // One more second: 10.9 a second gives 10 more whole periods (10 x 0.0917 s).
        typematic_case{
            "then 10.9 a second",
            hold_a() + std::vector{queue_empty(t0 + delay), queue_empty(t0 + delay + 1'000'000)},
            times(12, a)},
        typematic_case{"the repeats due come at once when the frames are late",
                       hold_a() + std::vector{queue_empty(t0 + delay + 3 * period)}, times(5, a)},
        typematic_case{"a key typing only text through an input method does not repeat",
                       {text("x", t0), queue_empty(t0), queue_empty(t0 + 2 * delay)},
                       {{0x00, 'x'}}},
        typematic_case{"a key with no keystroke does not repeat",
                       {press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, t0), queue_empty(t0),
                        queue_empty(t0 + 2 * delay)},
                       {}}),
    keyboard_events::row_name{});

// These rows settle which key owns the repeat. With Down pressed 200 ms after A, A's repeat at t0
// + 500 ms must not appear, and Down's first comes at t0 + 700 ms. In the desktop repeat row, two
// repeated events with text add nothing, and the one repeat still falls at t0 + delay. In the last
// row the dead key alone types nothing, and the repeat carries the composed character, 0x88, with
// the scan code of E.
INSTANTIATE_TEST_SUITE_P(
    KeysUpAndDown, Typematic,
    ::testing::Values(
        typematic_case{"another key's release does not stop it",
                       hold_a() + std::vector{release(SDL_SCANCODE_B, SDLK_b, t0 + 100),
                                              queue_empty(t0 + delay)},
                       {a, a}},
        typematic_case{"its own release stops it",
                       hold_a() + std::vector{queue_empty(t0 + delay),
                                              release(SDL_SCANCODE_A, SDLK_a, t0 + delay + 1),
                                              queue_empty(t0 + 10 * delay)},
                       {a, a}},
        typematic_case{"released before half a second: no repeat",
                       hold_a() + std::vector{release(SDL_SCANCODE_A, SDLK_a, t0 + 100'000),
                                              queue_empty(t0 + 10 * delay)},
                       {a}},
        typematic_case{
            "a second key pressed takes the repeat over, from its own press",
            hold_a() + std::vector{press(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, t0 + 200'000),
                                   queue_empty(t0 + 200'000), queue_empty(t0 + 200'000 + delay)},
            {a, down, down}},
        typematic_case{
            "the first key's release then no longer matters",
            hold_a() + std::vector{press(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, t0 + 200'000),
                                   queue_empty(t0 + 200'000),
                                   release(SDL_SCANCODE_A, SDLK_a, t0 + 300'000),
                                   queue_empty(t0 + 200'000 + delay + period)},
            {a, down, down, down}},
        typematic_case{"the desktop's repeat neither adds to it nor restarts it",
                       hold_a() + std::vector{repeated(SDL_SCANCODE_A, SDLK_a, t0 + 250'000),
                                              text("a", t0 + 250'000), queue_empty(t0 + 250'000),
                                              repeated(SDL_SCANCODE_A, SDLK_a, t0 + delay),
                                              text("a", t0 + delay), queue_empty(t0 + delay)},
                       {a, a}},
        typematic_case{
            "a dead key then a letter: the composed character repeats",
            {press(SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, KMOD_NONE, t0), queue_empty(t0),
             press(SDL_SCANCODE_E, SDLK_e, KMOD_NONE, t0 + 100), text("\xC3\xAA", t0 + 100),
             queue_empty(t0 + 100), queue_empty(t0 + 100 + delay)},
            {{0x12, 0x88}, {0x12, 0x88}}}),
    keyboard_events::row_name{});

}  // namespace
