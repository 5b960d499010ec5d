// The one script runner: what each line hands the host, when, and how a
// failed output is told.
#include "host/common/script_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/dump.h"
#include "host/common/launch.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::fresh_machine;

// Records what the runner hands over; pictures fail with `picture_error` when it is set.
struct recording_sink final : host::script_sink {
    // The sink keeps only a reference, so the machine has to outlive it. The tests ensure this by
    // declaring fresh_machine before the sink.
    explicit recording_sink(const platform::machine& m) : m_(m) {}
    void key(const platform::keystroke& k) override {
        keys.push_back(static_cast<char>(k.character));
    }
    void port(const platform::game_port_input& in) override { ports.push_back(in); }
    const platform::machine& shown() const override { return m_; }
    // The call is recorded before the outcome is chosen, so a picture that fails still shows up in
    // pictures and sizes. The error text is written only on failure.
    bool write_picture(const host::output_place& place, const host::rgb_image& image,
                       std::string* error) override {
        pictures.push_back(place.file.filename().string());
        sizes.push_back(image.width);
        if (picture_error.empty())
            return true;
        *error = picture_error;
        return false;
    }

    std::string keys;
    std::vector<platform::game_port_input> ports;
    std::vector<std::string> pictures;
    std::vector<int> sizes;
    std::string picture_error;

  private:
    const platform::machine& m_;
};

// The lookup result is dereferenced unchecked, so these tests depend on "hat-buttons" staying a
// known model name.
const host::stick_model& model() {
    return *host::find_stick_model("hat-buttons");
}

// Rewinding comes first because the writer leaves the position after its last byte. The character
// is held in an int so that a 0xFF byte is not mistaken for EOF.
std::string read_back(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(ScriptRunner, HandsOutEachLineOnceWhenItFallsDueAndCountsTheKeysLeft) {
    fresh_machine f;
    recording_sink sink(f.pc());
    host::script_runner r(host::parse_script("0 key a\n5 key b\n5 key c\n9 key d\n", "t", "."),
                          model());
    struct step {
        std::uint64_t frame;
        const char* keys;  // typed so far
        std::size_t left;
    };
    // One runner goes through all the steps, so each row counts on the ones before. Frame 4 adds
    // nothing, frame 5 hands over both b and c, and frame 20 still delivers the line for frame 9
    // although that exact frame is never asked for.
    for (step s : {step{0, "a", 3}, step{4, "a", 3}, step{5, "abc", 1}, step{6, "abc", 1},
                   step{20, "abcd", 0}}) {
        r.run_due(s.frame, sink);
        EXPECT_EQ(sink.keys, s.keys) << "frame " << s.frame;
        EXPECT_EQ(r.keys_left(), s.left) << "frame " << s.frame;
    }
    EXPECT_TRUE(r.finished());
    EXPECT_FALSE(r.next_frame());
    // With no failed output, the caller's own exit code comes back unchanged.
    EXPECT_EQ(r.exit_code(3), 3);
}

TEST(ScriptRunner, HandsThePortOverEachTimeTheStickChanges) {
    fresh_machine f;
    recording_sink sink(f.pc());
    host::script_runner r(host::parse_script("0 lines E\n2 key a\n3 unplug\n4 plug\n", "t", "."),
                          model());
    EXPECT_EQ(r.next_frame(), 0u);
    // A single call covers all four lines, yet the sink must see each stick change in file order,
    // not just the final state.
    r.run_due(10, sink);
    ASSERT_EQ(sink.ports.size(), 3u);  // the key is not the stick's
    EXPECT_EQ(sink.ports[0].lines, 0x0E);
    EXPECT_FALSE(sink.ports[1].plugged);
    EXPECT_TRUE(sink.ports[2].plugged);
    EXPECT_EQ(sink.ports[2].lines, 0x0E);  // back as it was
    EXPECT_EQ(r.port_input().lines, 0x0E);
}

TEST(ScriptRunner, WritesShotsAndDumpsAndTellsEachFailedOutputWithItsLine) {
    testing_support::temp_folder folder;
    const std::filesystem::path& dir = folder.path();
    fresh_machine f;
    // Mode 0x13 is 320 pixels wide, which is where the widths checked below come from.
    f.pc().bios_set_mode(0x13);
    recording_sink sink(f.pc());
    // The message ends in a raw escape byte to show that error text from the sink is escaped
    // before it is printed.
    sink.picture_error = "disk full\x1b";
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    host::script_runner r(host::parse_script("1 shot a.png\n2 dump a.dump\n3 dump no/b.dump\n"
                                             "end shot c.png\n",
                                             "scripts/t.txt", dir),
                          model(), err);
    r.run_due(2, sink);
    EXPECT_EQ(r.exit_code(0), host::exit_output_error);  // the run goes on, the exit code tells
    EXPECT_EQ(std::filesystem::file_size(dir / "a.dump"), host::dump_layout::total);
    r.run_due(3, sink);
    // End lines need this separate call: run_due hands over timed lines, however late the frame.
    r.run_at_end(sink);
    EXPECT_EQ(sink.pictures, (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(sink.sizes, (std::vector<int>{320, 320}));  // the screen as it is
    std::string text = read_back(err);
    // Position 0 means that nothing is printed ahead of the first failure.
    EXPECT_EQ(text.find("scripts/t.txt:1: disk full\\x1b\n"), 0u) << text;
    EXPECT_NE(text.find("\nscripts/t.txt:3: "), std::string::npos) << text;
    EXPECT_NE(text.find("\nscripts/t.txt:4: disk full\\x1b\n"), std::string::npos) << text;
    std::fclose(err);
}

TEST(FirstLineOutside, FindsWhatAVirtualJoystickCannotDo) {
    host::script s = host::parse_script("0 stick 0 0 0 0\n3 key esc\nend shot a.png\n", "t", ".");
    std::optional<host::script_event> bad =
        host::first_line_outside(s, {host::script_command::stick, host::script_command::key});
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->line, 3u);  // the end line
    bad = host::first_line_outside(s, {host::script_command::stick});
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->line, 2u);
}

}  // namespace
