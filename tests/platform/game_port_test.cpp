/*
 * Drives the game port through its trigger and read calls and checks the byte each read gives. The
 * low four bits belong to the axes: after a trigger each reads 1 for as many reads as its count,
 * then 0. The high four carry the button lines. A read moves the host clock by a microsecond
 * before it looks at the port, so a host acting at a set time can change the input or end the run
 * in mid-sample.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

using testing_support::fresh_machine;

namespace {

// Reads after a trigger until `reads`, noting for each axis how many read 1.
std::array<int, 4> ones_in(int reads, std::uint8_t* last = nullptr) {
    std::array<int, 4> ones{};
    std::uint8_t b = 0;
    DeclenchePortJeu();
    for (int r = 0; r < reads; ++r) {
        b = LitPortJeu();
        // Bit k belongs to axis k, so the sum is the number of reads before that axis fell.
        for (int k = 0; k < 4; ++k)
            ones[k] += (b >> k) & 1;
    }
    if (last != nullptr)
        *last = b;
    return ones;
}

TEST(GamePort, AxisBitReadsOneForExactlyItsCount) {
    fresh_machine f;
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {0, 1, 37, 1000};
    f.pc().plug_game_port(in);
    std::uint8_t last = 0;
    EXPECT_EQ(ones_in(5000, &last), (std::array<int, 4>{0, 1, 37, 1000}));
    EXPECT_EQ(last, 0xF0);
    // The bits fall in order, and a new trigger starts every timer again.
    DeclenchePortJeu();
    // Axis 0 has count 0 and is down at the first read; axis 1 has count 1 and falls at the
    // second. The timers are then part way, so the full counts below come out only if the trigger
    // in ones_in restarts them.
    EXPECT_EQ(LitPortJeu(), 0xFE);
    EXPECT_EQ(LitPortJeu(), 0xFC);
    EXPECT_EQ(ones_in(5000), (std::array<int, 4>{0, 1, 37, 1000}));
}

TEST(GamePort, AbsentAxisNeverFalls) {
    fresh_machine f;
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {10, 10, -1, -1};
    f.pc().plug_game_port(in);
    EXPECT_EQ(ones_in(200000), (std::array<int, 4>{10, 10, 200000, 200000}));
}

TEST(GamePort, ButtonLinesOnTheHighNibble) {
    fresh_machine f;
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {0, 0, 0, 0};
    for (std::uint8_t lines = 0; lines < 16; ++lines) {
        in.lines = lines;
        f.pc().plug_game_port(in);
        DeclenchePortJeu();
        EXPECT_EQ(LitPortJeu(), lines << 4);
    }
}

TEST(GamePort, UnpluggedReadsAllOnesWhateverTheInputSays) {
    fresh_machine f;
    platform::game_port_input in;
    in.plugged = false;
    // Plugged in, these values would read 0x00, so 0xFF can only come from the port being
    // unplugged.
    in.counts = {0, 0, 0, 0};
    in.lines = 0;
    f.pc().plug_game_port(in);
    DeclenchePortJeu();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(LitPortJeu(), 0xFF);
}

TEST(GamePort, EachReadCostsAMicrosecond) {
    fresh_machine f;
    const std::uint64_t t0 = f.host().now_us();
    ones_in(1234);
    EXPECT_EQ(f.host().now_us() - t0, 1234u);
    EXPECT_EQ(f.pc().game_port().reads, 1234u);
}

// A host with one event of its own in the middle of a sample: at `at_us` it
// plugs `then` (two buttons pressed).
class host_pressing_buttons : public testing_support::test_host {
  public:
    std::uint64_t at_us = 0;
    platform::game_port_input then{};
    void elapse_us(std::uint64_t us) override {
        // The clock moves first, so the check sees the time this read reaches; pressed_ limits the
        // plug to one.
        test_host::elapse_us(us);
        if (!pressed_ && now_us() >= at_us) {
            pressed_ = true;
            m->plug_game_port(then);
        }
    }

  private:
    bool pressed_ = false;
};

TEST(GamePort, ButtonsTheHostChangesMidSampleShowFromTheReadThatReachesThem) {
    host_pressing_buttons h;
    platform::machine pc(h, {});
    h.m = &pc;
    // The port calls name no machine and act on the current one. It must be unset before pc, a
    // local, is gone.
    platform::set_current(&pc);
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {300, 800, -1, 5};
    in.lines = 0x0F;
    pc.plug_game_port(in);
    h.then = in;
    h.then.lines = 0x0A;
    h.at_us = h.now_us() + 517;
    DeclenchePortJeu();
    std::vector<std::uint8_t> lines;
    for (int r = 0; r < 1000; ++r)
        lines.push_back(LitPortJeu() >> 4);
    platform::set_current(nullptr);
    // Read 517 is the one whose microsecond reaches the event.
    EXPECT_EQ(lines[515], 0x0F);
    // Index 516 is read 517, which first brings the clock to the event and then reads the port.
    EXPECT_EQ(lines[516], 0x0A);
    EXPECT_EQ(lines.back(), 0x0A);
}

// A host that ends the run at `at_us`, from inside the read that reaches it,
// as the headless host does when the frame budget is spent.
class host_ending_the_run : public testing_support::test_host {
  public:
    std::uint64_t at_us = 0;
    void elapse_us(std::uint64_t us) override {
        test_host::elapse_us(us);
        if (now_us() >= at_us)
            throw platform::host_abort{124, "end"};
    }
};

TEST(GamePort, ARunEndedInsideASampleLeavesThePortAtTheReadThatEndedIt) {
    host_ending_the_run h;
    platform::machine pc(h, {});
    platform::set_current(&pc);
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {300, 800, -1, 5};
    pc.plug_game_port(in);
    h.at_us = h.now_us() + 611;
    EXPECT_THROW(ones_in(1000), platform::host_abort);
    // The 611th read ended the run before it read the port.
    EXPECT_EQ(pc.game_port().reads, 610u);
    // 800 - 610 = 190, while 300 and 5 have run out. The absent axis shows 0 as well, so 0 here
    // does not prove that its bit has fallen.
    EXPECT_EQ(pc.game_port().remaining, (std::array<std::uint32_t, 4>{0, 190, 0, 0}));
    // One more than the reads: the clock had already moved when the host threw.
    EXPECT_EQ(pc.now_us(), 611u);
    platform::set_current(nullptr);
}

TEST(GamePort, APlugBetweenTwoReadsShowsAtTheNextOne) {
    fresh_machine f;
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {-1, -1, -1, -1};
    f.pc().plug_game_port(in);
    DeclenchePortJeu();
    EXPECT_EQ(LitPortJeu(), 0xFF);
    in.lines = 0x05;
    f.pc().plug_game_port(in);
    // No new trigger is needed: the absent axes keep the low nibble at 1111, and the new lines
    // appear above it.
    EXPECT_EQ(LitPortJeu(), 0x5F);
    in.plugged = false;
    in.lines = 0x00;
    f.pc().plug_game_port(in);
    EXPECT_EQ(LitPortJeu(), 0xFF);
    // The read made while unplugged is counted too.
    EXPECT_EQ(f.pc().game_port().reads, 3u);
}

TEST(InterruptFlag, MaskAndAllow) {
    fresh_machine f;
    EXPECT_TRUE(f.pc().interrupts_enabled());
    MasqueInterruptions();
    EXPECT_FALSE(f.pc().interrupts_enabled());
    AutoriseInterruptions();
    EXPECT_TRUE(f.pc().interrupts_enabled());
}

}  // namespace
