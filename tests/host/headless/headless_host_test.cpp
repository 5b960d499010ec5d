/*
 * Drives the headless host with short scripts and checks what the emulated machine sees. Each test
 * builds a rig, which joins a host to a machine, then moves virtual time by sleeping, by port
 * reads or by waiting for a key. Script events fall due as that time passes and change the game
 * port or write files. A run ends through finish, which settles the exit code, or through a
 * host_abort thrown when no key is left or the frame budget is spent.
 */
#include "host/headless/headless_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/common/dump.h"
#include "host/common/launch.h"

namespace {

using platform::frame_start_us;

std::string read_all(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        s += static_cast<char>(c);
    return s;
}

// CTest runs each test in its own process, many at once: every rig gets its own
// folder, there before the host opens it.
std::filesystem::path unique_dir() {
    static int serial = 0;
    std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) /
        ("headless_host_test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir);
    return dir;
}

// A headless host and its machine, the script given as text, outputs in a temp folder.
struct rig {
    // The order of the members matters: they are built as declared, and h needs dir and err while
    // m needs h.
    std::filesystem::path dir;
    std::FILE* err;
    host::headless_host h;
    platform::machine m;

    explicit rig(const std::string& text, const char* stick = "4a4b", std::uint64_t budget = 1000)
        : dir(unique_dir()),
          err(std::tmpfile()),
          h(host::parse_script(text, "t", dir), *host::find_stick_model(stick), budget, err),
          m(h, {}) {
        // By the end of the constructor the events of frame 0 have run, as the first test sees.
        // With several rigs alive in one test, the current machine is that of the last one built.
        platform::set_current(&m);
        h.attach(m);
    }
    ~rig() {
        // Cleared while m still exists, because the members are destroyed after this body.
        platform::set_current(nullptr);
        std::fclose(err);
        std::filesystem::remove_all(dir);
    }
    const platform::game_port_input& port() const { return m.game_port_plugged(); }
    // Moves virtual time to the start of frame f, as a retrace wait would.
    void to_frame(std::uint64_t f) { h.sleep_until_us(frame_start_us(f)); }
};

template <typename F>
platform::host_abort abort_of(F&& f) {
    try {
        f();
    } catch (const platform::host_abort& a) {
        return a;
    }
    // ADD_FAILURE is used because the fatal ASSERT macros need a void function; the caller goes on
    // with an empty abort.
    ADD_FAILURE() << "the run was not cut short";
    return {};
}

TEST(HeadlessHost, EventsTakeEffectWhenTheirFrameStarts) {
    rig r("0 counts 10 20 - -\n70 counts 5 6 7 8\n70 lines 3\n");
    EXPECT_TRUE(r.port().plugged);
    EXPECT_EQ(r.port().counts, (std::array<std::int32_t, 4>{10, 20, -1, -1}));
    r.h.sleep_until_us(frame_start_us(70) - 1);
    EXPECT_EQ(r.port().counts[0], 10);
    r.h.elapse_us(1);  // one port read more: frame 70 begins
    EXPECT_EQ(r.h.frame(), 70u);
    EXPECT_EQ(r.port().counts, (std::array<std::int32_t, 4>{5, 6, 7, 8}));
    EXPECT_EQ(r.port().lines, 0x3);
}

TEST(HeadlessHost, EachGamePortReadCostsAMicrosecond) {
    rig r("");
    r.m.trigger_game_port();
    for (int i = 0; i < 250; ++i)
        r.m.read_game_port();
    // The count is exact, so the trigger itself costs no time, and the reads leave trigger_us at
    // 0.
    EXPECT_EQ(r.m.now_us(), 250u);
    EXPECT_EQ(r.h.now_us(), 250u);
    EXPECT_EQ(r.m.game_port().trigger_us, 0u);
}

TEST(HeadlessHost, RawCommandsHoldUntilTheStickModelSpeaksAgain) {
    rig r(
        "1 stick -1 1 0 0\n"
        "2 press 2\n"
        "3 lines 0\n"
        "4 counts 1 2 3 4\n"
        "5 unplug\n"
        "6 plug\n"
        "7 release 2\n"
        "8 hat 1 up\n",
        "2a2b");
    struct step {
        std::uint64_t frame;
        bool plugged;
        std::array<std::int32_t, 4> counts;
        std::uint8_t lines;
    };
    // Axes at -1 and 1 count 24 and 1124, and the two axes the 2a2b model lacks read -1. A pressed
    // button pulls its line low, so button 2 turns 0xF into 0xD. Raw lines and raw counts then
    // each replace their own half and outlast the unplug and plug, until the release at frame 7
    // brings both back from the model. The hat at frame 8 changes nothing on this model.
    const step steps[] = {
        {1, true, {24, 1124, -1, -1}, 0xF}, {2, true, {24, 1124, -1, -1}, 0xD},
        {3, true, {24, 1124, -1, -1}, 0x0}, {4, true, {1, 2, 3, 4}, 0x0},
        {5, false, {1, 2, 3, 4}, 0x0},      {6, true, {1, 2, 3, 4}, 0x0},
        {7, true, {24, 1124, -1, -1}, 0xF}, {8, true, {24, 1124, -1, -1}, 0xF},
    };
    for (const step& s : steps) {
        r.to_frame(s.frame);
        platform::game_port_input in = r.port();
        EXPECT_EQ(in.plugged, s.plugged) << "frame " << s.frame;
        if (!s.plugged)
            continue;
        EXPECT_EQ(in.counts, s.counts) << "frame " << s.frame;
        EXPECT_EQ(in.lines, s.lines) << "frame " << s.frame;
    }
}

TEST(HeadlessHost, RawCountsPutSomethingOnAnEmptyPort) {
    rig r("5 counts 7 - - -\n6 stick 0 0 0 0\n", "none");
    EXPECT_FALSE(r.port().plugged);
    r.to_frame(5);
    EXPECT_TRUE(r.port().plugged);
    EXPECT_EQ(r.port().counts[0], 7);
    // The stick command gives the port back to the model, and the model "none" has nothing plugged
    // in.
    r.to_frame(6);
    EXPECT_FALSE(r.port().plugged);
}

TEST(HeadlessHost, AKeyWaitJumpsToTheNextEvents) {
    rig r("100 counts 1 1 1 1\n250 key r\n300 key esc\n");
    platform::keystroke k = r.m.read_key();
    EXPECT_EQ(k.character, 'r');
    EXPECT_EQ(r.h.now_us(), frame_start_us(250));
    EXPECT_EQ(r.port().counts[0], 1);  // the event on the way ran too
    EXPECT_EQ(r.m.read_key().character, 0x1B);
    EXPECT_EQ(r.h.frame(), 300u);
}

TEST(HeadlessHost, AKeyWaitWithNoKeyLeftRunsTheRestOfTheScriptThenEndsTheRun) {
    rig r("5 key a\n9 counts 3 3 3 3\n12 shot s.png\n20 counts 4 4 4 4\n");
    EXPECT_EQ(r.m.read_key().character, 'a');
    platform::host_abort a = abort_of([&] { r.m.read_key(); });
    EXPECT_EQ(a.code, host::exit_cut_short);
    // The reason names frame 5, where the wait began, though the clock runs on to frame 20 before
    // the abort.
    EXPECT_NE(a.reason.find("waits for a key at frame 5 "), std::string::npos) << a.reason;
    // The lines after the last key ran at their frames, in order.
    EXPECT_TRUE(std::filesystem::exists(r.dir / "s.png"));
    EXPECT_EQ(r.port().counts[0], 4);
    EXPECT_EQ(r.h.frame(), 20u);

    // Lines past the frame budget do not run: the budget ends the run first.
    rig late("5 counts 3 3 3 3\n50 shot late.png\n", "4a4b", 10);
    a = abort_of([&] { late.m.read_key(); });
    EXPECT_NE(a.reason.find("frame budget"), std::string::npos) << a.reason;
    EXPECT_EQ(late.port().counts[0], 3);
    EXPECT_FALSE(std::filesystem::exists(late.dir / "late.png"));

    rig empty("");
    EXPECT_EQ(abort_of([&] { empty.m.read_key(); }).code, host::exit_cut_short);
}

TEST(HeadlessHost, TheFrameBudgetEndsTheRun) {
    rig r("3 counts 9 9 9 9\n", "4a4b", 10);
    r.to_frame(10);  // the last frame of the budget begins: still allowed
    EXPECT_EQ(r.port().counts[0], 9);
    // A budget of 10 reaches the very start of frame 10; one microsecond past it the run is cut.
    platform::host_abort a = abort_of([&] { r.h.elapse_us(1); });
    EXPECT_EQ(a.code, host::exit_cut_short);
    EXPECT_NE(a.reason.find("frame budget of 10 frames"), std::string::npos) << a.reason;

    // A key that would come after the budget: the events before it still run.
    rig late("3 counts 8 8 8 8\n50 key a\n51 counts 1 1 1 1\n", "4a4b", 10);
    EXPECT_EQ(abort_of([&] { late.m.read_key(); }).code, host::exit_cut_short);
    EXPECT_EQ(late.port().counts[0], 8);
}

TEST(HeadlessHost, TheRetraceWaitSleepsToTheNextFrame) {
    rig r("");
    // Polling 3DAh for the start of the next retrace, as the program does.
    while ((r.m.read_input_status() & 0x08) != 0) {
    }
    // The loop above leaves a retrace already under way, so this one ends on a new start and not
    // at once. It ends exactly where frame 1 begins: the retrace bit rises at the start of a
    // frame.
    while ((r.m.read_input_status() & 0x08) == 0) {
    }
    EXPECT_EQ(r.h.now_us(), frame_start_us(1));
    EXPECT_EQ(r.h.frames_presented(), 1u);
}

TEST(HeadlessHost, PicturesAndDumpsAtTheirFrameAndAtTheEnd) {
    rig r("2 dump d1.bin\n2 shot s.png\nend dump d2.bin\n");
    EXPECT_FALSE(std::filesystem::exists(r.dir / "d1.bin"));
    r.to_frame(2);
    EXPECT_EQ(std::filesystem::file_size(r.dir / "d1.bin"), host::dump_layout::total);
    std::ifstream png(r.dir / "s.png", std::ios::binary);
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(std::filesystem::exists(r.dir / "d2.bin"));
    // finish runs the lines marked "end" and gives back the program's own code, here 7, when the
    // outputs were written.
    EXPECT_EQ(r.h.finish(r.m, 7), 7);
    EXPECT_EQ(std::filesystem::file_size(r.dir / "d2.bin"), host::dump_layout::total);
}

TEST(HeadlessHost, AnOutputThatCannotBeWrittenIsReportedAndChangesTheExitCode) {
    rig r("1 dump no/such/folder/d.bin\n3 counts 4 4 4 4\n");
    r.to_frame(3);
    EXPECT_EQ(r.port().counts[0], 4);  // the run went on
    // The failed dump of frame 1 is remembered until here, where it replaces code 0. The message
    // begins with the script's name and line, "t:1: ".
    EXPECT_EQ(r.h.finish(r.m, 0), host::exit_output_error);
    std::string err = read_all(r.err);
    EXPECT_NE(err.find("t:1: "), std::string::npos) << err;
}

}  // namespace
