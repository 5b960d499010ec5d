// The once-a-frame input of the live hosts: which driver the port follows,
// the keys' order, and what goes into the recording.
#include "host/common/input_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/common/demo_stick.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::fresh_machine;

// Keeps what the choice records. keys and key_frames run in step, so the nth character was
// recorded at the nth frame.
struct log final : host::input_record {
    void controller(std::uint64_t frame, const host::controller_state& s) override {
        frames.push_back(frame);
        axes.push_back(s.axes[0]);
    }
    void key(std::uint64_t frame, platform::keystroke k) override {
        keys += static_cast<char>(k.character);
        key_frames.push_back(frame);
    }
    std::vector<std::uint64_t> frames;
    std::vector<std::optional<double>> axes;
    std::string keys;
    std::vector<std::uint64_t> key_frames;
};

// A picture callback that refuses with an error text; the scripts here have just stick and key
// lines.
bool no_picture(const host::output_place&, const host::rgb_image&, std::string* error) {
    *error = "none";
    return false;
}

// Four different values from one number, so swapped axes show: at(0.5) is 0.5, -0.5, 0.25, -0.25.
host::controller_state at(double x) {
    host::controller_state c;
    c.axes = {x, -x, x / 2, -x / 2};
    return c;
}

platform::keystroke typed(char c) {
    return {0, static_cast<std::uint8_t>(c)};
}

// The replay row also asks for the demo and offers two sticks, and the demo row offers two sticks,
// so the rows fix the order: replay, then demo, then live.
TEST(InputChoice, ThePortFollowsTheReplayTheDemoOrTheLiveSticks) {
    const host::stick_model& four = *host::find_stick_model("4a4b");
    struct case_ {
        const char* name;
        const char* script;  // nullptr: no replay
        bool demo;
        bool two_sticks;
        host::input_choice::driver driver;
        host::controller_state expected;
    };
    const host::controller_state a = at(0.5), b = at(-0.25);
    host::controller_state scripted;
    scripted.axes = {0.75, 0.0, 0.0, 0.0};
    const case_ cases[] = {
        {"replay", "0 stick 0.75 0 0 0\n", true, true, host::input_choice::driver::replay,
         scripted},
        {"demo", nullptr, true, true, host::input_choice::driver::demo, host::demo_controller(3)},
        {"one stick", nullptr, false, false, host::input_choice::driver::live, a},
        {"y-cable", nullptr, false, true, host::input_choice::driver::live,
         host::y_cable_controller(a, b)},
    };
    for (const case_& c : cases) {
        fresh_machine f;
        std::optional<host::script> replay;
        if (c.script != nullptr)
            replay = host::parse_script(c.script, "t", ".");
        host::input_choice choice(four, c.demo, std::move(replay), no_picture);
        log recording;
        choice.record_to(&recording);
        EXPECT_EQ(choice.driving(), c.driver) << c.name;
        // Needing a stick implies the live driver. The reverse is not checked here.
        EXPECT_FALSE(choice.needs_live_stick() && c.driver != host::input_choice::driver::live);
        int reads = 0;
        // The script sets the stick at frame 0 and frame 3 is the first one taken, so the replay
        // must bring in earlier events too.
        choice.take_frame(f.pc(), 3, {}, [&] {
            ++reads;
            host::live_sticks live{a, std::nullopt};
            if (c.two_sticks)
                live.b = b;
            return live;
        });
        // The sticks are read through the callback, once for a live frame and not at all when the
        // replay or the demo drives.
        EXPECT_EQ(reads, c.driver == host::input_choice::driver::live ? 1 : 0) << c.name;
        // The expectation goes through the port conversion as well, so what is compared is the
        // counts and lines the machine ends up with.
        const platform::game_port_input want = host::to_game_port(four, c.expected);
        EXPECT_EQ(f.pc().game_port_plugged().counts, want.counts) << c.name;
        EXPECT_EQ(f.pc().game_port_plugged().lines, want.lines) << c.name;
        EXPECT_EQ(recording.frames, std::vector<std::uint64_t>{3}) << c.name;
        EXPECT_EQ(recording.axes, std::vector<std::optional<double>>{c.expected.axes[0]}) << c.name;
    }
}

TEST(InputChoice, TypedKeysGoBeforeTheReplaysAndAreRecordedAtTheirFrame) {
    fresh_machine f;
    host::input_choice choice(*host::find_stick_model("4a4b"), false,
                              host::parse_script("2 key b\n5 key d\n", "t", "."), no_picture);
    log recording;
    choice.record_to(&recording);
    const platform::keystroke first[] = {typed('a')};
    const platform::keystroke second[] = {typed('c')};
    auto none = [] { return host::live_sticks{}; };
    choice.take_frame(f.pc(), 2, first, none);
    // Frame 5 is skipped: the replay's d, due then, comes out at frame 6 after the typed c and is
    // recorded there, hence 2, 2, 6, 6.
    choice.take_frame(f.pc(), 6, second, none);
    EXPECT_EQ(recording.keys, "abcd");
    EXPECT_EQ(recording.key_frames, (std::vector<std::uint64_t>{2, 2, 6, 6}));
    std::string queued;
    // Emptying the keyboard queue shows that the machine got the keys in the recorded order.
    while (f.pc().keys_queued() > 0)
        queued += static_cast<char>(f.pc().read_key().character);
    EXPECT_EQ(queued, "abcd");
}

TEST(InputChoice, TheDemoStartedOnTheWaitingScreenTakesThePort) {
    host::input_choice choice(*host::find_stick_model("4a4b"), false, std::nullopt, no_picture);
    EXPECT_TRUE(choice.needs_live_stick());
    choice.start_demo();
    EXPECT_FALSE(choice.needs_live_stick());
    EXPECT_EQ(choice.driving(), host::input_choice::driver::demo);
    // With nothing plugged into the port there is no stick to wait for, although no replay or demo
    // was asked for.
    host::input_choice none(*host::find_stick_model("none"), false, std::nullopt, no_picture);
    EXPECT_FALSE(none.needs_live_stick());
}

}  // namespace
