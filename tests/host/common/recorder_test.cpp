// The recorder and its file, and the replay: what --record and --script do
// to the stick and the keys, whatever the front end.
#include "host/common/recorder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/common/demo_stick.h"
#include "host/common/script.h"
#include "host/common/script_runner.h"
#include "host/common/scripted_stick.h"
#include "host/sticks/stick_models.h"
#include "tests/support/pcx_writer.h"

namespace {

using host::controller_state;
using host::hat_position;

TEST(ScriptPosition, WritesTheCountThePortSeesInFewDecimals) {
    EXPECT_EQ(host::script_position(std::nullopt), "-");
    EXPECT_EQ(host::script_position(0.0), "0");
    EXPECT_EQ(host::script_position(-0.0), "0");
    EXPECT_EQ(host::script_position(0.5), "0.5");
    EXPECT_EQ(host::script_position(-1.0), "-1");
    EXPECT_EQ(host::script_position(0.123456), "0.123636");  // the middle of count 642
    EXPECT_EQ(host::script_position(-0.00001), "0");
    EXPECT_EQ(host::script_position(3.0), "1");  // clamped to the stops
    EXPECT_EQ(host::script_position(NAN), "0");
    // Whatever the position, the script's word reads back as the same count.
    for (int i = -100000; i <= 100000; i += 7) {
        double p = i / 100000.0;
        host::script s =
            host::parse_script("0 stick " + host::script_position(p) + " 0 0 0\n", "t", ".");
        ASSERT_EQ(host::count_from_position(*s.timed.at(0).axes[0]), host::count_from_position(p))
            << p;
    }
}

TEST(ScriptKeyName, ReadsBackAsTheSameKeystrokeForEveryPairOfBytes) {
    for (int scan = 0; scan < 256; ++scan) {
        for (int ch = 0; ch < 256; ++ch) {
            platform::keystroke k{static_cast<std::uint8_t>(scan), static_cast<std::uint8_t>(ch)};
            std::string name = host::script_key_name(k);
            std::string error;
            std::optional<platform::keystroke> back = host::key_from_name(name, &error);
            if (!back && name.starts_with("scan:")) {
                // The two-word form is the parser's own: run it through a whole line.
                host::script s = host::parse_script("0 key " + name + "\n", "t", ".");
                back = s.timed.at(0).key;
            }
            ASSERT_TRUE(back) << name << ": " << error;
            ASSERT_EQ(back->scan, k.scan) << name;
            ASSERT_EQ(back->character, k.character) << name;
        }
    }
    EXPECT_EQ(host::script_key_name({0x01, 0x1B}), "esc");
    EXPECT_EQ(host::script_key_name({0x13, 'r'}), "r");
    EXPECT_EQ(host::script_key_name({0x10, 'a'}), "scan:10 char:61");  // 'a' on an AZERTY key
}

// The controller a script's stick lines build, frame by frame.
// Only the stick is looked at: keys and outputs go nowhere.
struct stick_only_sink final : host::script_sink {
    void key(const platform::keystroke&) override {}
    void port(const platform::game_port_input&) override {}
    const platform::machine& shown() const override { std::abort(); }
    bool write_picture(const host::output_place&, const host::rgb_image&, std::string*) override {
        return false;
    }
};

std::vector<controller_state> replay(const host::script& s, std::uint64_t frames) {
    host::script_runner player(s, *host::find_stick_model("hat-buttons"));
    stick_only_sink sink;
    std::vector<controller_state> states;
    for (std::uint64_t f = 0; f < frames; ++f) {
        player.run_due(f, sink);
        states.push_back(player.stick().controller);
    }
    return states;
}

TEST(InputRecorder, WritesAScriptThatPlaysBackTheSameStickAndKeys) {
    const host::stick_model& model = *host::find_stick_model("hat-buttons");
    std::vector<controller_state> live;
    for (std::uint64_t f = 0; f < 400; ++f) {
        controller_state s = host::demo_controller(f * 3);
        s.axes[3].reset();               // a device without a fourth axis
        s.plugged = f < 200 || f > 260;  // pulled out for a while
        live.push_back(s);
    }
    host::input_recorder rec("hat-buttons");
    for (std::uint64_t f = 0; f < live.size(); ++f) {
        rec.controller(f, live[f]);
        rec.controller(f, live[f]);  // a second look in the same frame adds nothing
        if (f == 50)
            rec.key(f, {0x1C, 0x0D});
        if (f == 51)
            rec.key(f, {0x03, 0x82});
    }
    std::string text = rec.take();
    EXPECT_EQ(rec.take(), "");
    host::script s = host::parse_script(text, "recorded", ".");

    std::vector<controller_state> played = replay(s, live.size());
    for (std::size_t f = 0; f < live.size(); ++f) {
        EXPECT_EQ(played[f].plugged, live[f].plugged) << "frame " << f;
        // What the port reads is what counts: the same counts and lines.
        if (!live[f].plugged)
            continue;
        platform::game_port_input want = host::to_game_port(model, live[f]);
        platform::game_port_input got = host::to_game_port(model, played[f]);
        EXPECT_EQ(got.counts, want.counts) << "frame " << f;
        EXPECT_EQ(got.lines, want.lines) << "frame " << f;
    }
    std::vector<std::pair<std::uint64_t, std::uint8_t>> keys;
    for (const host::script_event& e : s.timed)
        if (e.command == host::script_command::key)
            keys.push_back({e.frame, e.key.character});
    EXPECT_EQ(keys, (std::vector<std::pair<std::uint64_t, std::uint8_t>>{{50, 0x0D}, {51, 0x82}}));
}

TEST(InputRecorder, StartsWithTheWholeState) {
    host::input_recorder rec("4a4b");
    controller_state s;
    s.plugged = false;
    s.buttons[1] = true;
    s.hats[1] = hat_position::left;
    rec.controller(7, s);
    std::string text = rec.take();
    EXPECT_NE(text.find("7 stick 0 0 0 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("7 press 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("7 hat 2 left\n"), std::string::npos) << text;
    EXPECT_NE(text.find("7 unplug\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("plug\n7"), std::string::npos) << text;
}

// The one file in `folder` other than `except`, as text.
std::string other_file_text(const std::filesystem::path& folder,
                            const std::filesystem::path& except) {
    std::string text;
    int found = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path() == except)
            continue;
        ++found;
        std::vector<std::uint8_t> bytes = testing_support::read_file(e.path());
        text.assign(bytes.begin(), bytes.end());
    }
    EXPECT_EQ(found, 1);
    return text;
}

TEST(RecordingFile, KeepsTheLinesBesideTheFileUntilTheRunEnds) {
    testing_support::temp_folder folder;
    std::filesystem::path file = folder / "run.tms";
    testing_support::write_file(file, {'o', 'l', 'd'});

    host::recording_file rec;
    std::string error;
    ASSERT_TRUE(rec.open(file, "4a4b", &error)) << error;
    controller_state s;
    rec.controller(3, s);
    rec.key(3, {0x1C, 0x0D});
    rec.controller(4, s);
    // Flushed at each frame: a crash would leave these lines, and the old file.
    std::string so_far = other_file_text(folder.path(), file);
    EXPECT_NE(so_far.find("--stick 4a4b"), std::string::npos) << so_far;
    EXPECT_NE(so_far.find("3 key enter\n"), std::string::npos) << so_far;
    EXPECT_EQ(testing_support::read_file(file), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

    rec.key(9, {0x01, 0x1B});  // after the last frame's look: still recorded
    ASSERT_TRUE(rec.finish(&error)) << error;
    std::vector<std::uint8_t> bytes = testing_support::read_file(file);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find(so_far), 0u) << text;
    EXPECT_EQ(text.substr(so_far.size()), "9 key esc\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(RecordingFile, SaysWhyItCannotBeMade) {
    testing_support::temp_folder folder;
    host::recording_file rec;
    std::string error;
    EXPECT_FALSE(rec.open(folder / "no-such-folder" / "run.tms", "4a4b", &error));
    EXPECT_FALSE(error.empty());
}

TEST(ScriptedStick, RawCountsAndLinesHoldUntilTheStickMoves) {
    host::script s = host::parse_script(
        "0 counts 10 20 - 40\n0 lines 5\n1 press 1\n2 unplug\n3 plug\n", "t", ".");
    const host::stick_model& model = *host::find_stick_model("4a4b");
    host::scripted_stick stick;
    ASSERT_TRUE(stick.apply(s.timed[0]));
    ASSERT_TRUE(stick.apply(s.timed[1]));
    platform::game_port_input in = stick.port_input(model);
    EXPECT_EQ(in.counts, (std::array<std::int32_t, 4>{10, 20, -1, 40}));
    EXPECT_EQ(in.lines, 5);
    stick.apply(s.timed[2]);
    in = stick.port_input(model);
    EXPECT_EQ(in.counts[0], host::count_from_position(0.0));
    EXPECT_EQ(in.lines, 0x0E);
    stick.apply(s.timed[3]);
    EXPECT_FALSE(stick.port_input(model).plugged);
    stick.apply(s.timed[4]);
    EXPECT_EQ(stick.port_input(model).lines, 0x0E);  // back as it was
}

}  // namespace
