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

// The two ways a program reads the port: one LitPortJeu at a time, or a
// loop's reader, as the driver's timing loop does.
enum class reads_by { one_at_a_time, reader };

void read_into(std::vector<std::uint8_t>& bytes, int count, reads_by way) {
    if (way == reads_by::one_at_a_time) {
        for (int r = 0; r < count; ++r)
            bytes.push_back(LitPortJeu());
        return;
    }
    platform::game_port_reader lecteur;
    for (int r = 0; r < count; ++r)
        bytes.push_back(LitPortJeu(lecteur));
    lecteur.finish();
}

// What a run of samples leaves, for comparing quiet spans.
struct sampled {
    std::vector<std::uint8_t> bytes;   // every port byte read
    std::vector<std::uint64_t> times;  // the machine's time after each sample
    std::vector<std::uint64_t> reads;  // the port's read count after each sample
    std::uint64_t host_time = 0;       // the host's own clock at the end, once settled
    bool operator==(const sampled&) const = default;
};

sampled run_samples(std::uint64_t quiet_span_us, reads_by way = reads_by::one_at_a_time) {
    fresh_machine f;
    f.host().quiet = quiet_span_us;
    sampled out;
    platform::game_port_input in;
    in.plugged = true;
    // Sticks that fall early, late, not at all, and a button change between samples.
    const std::array<std::array<std::int32_t, 4>, 4> sticks = {
        {{0, 1, 7, 8}, {574, 24, 1124, -1}, {-1, -1, -1, -1}, {3000, 2, 999, 1}}};
    for (std::size_t i = 0; i < sticks.size(); ++i) {
        in.counts = sticks[i];
        in.lines = static_cast<std::uint8_t>(0x0F >> i);
        f.pc().plug_game_port(in);
        DeclenchePortJeu();
        read_into(out.bytes, 1500 + static_cast<int>(i) * 37, way);
        out.reads.push_back(f.pc().game_port().reads);
        out.times.push_back(f.pc().now_us());  // settles the quiet time
        // A status read in between, as the main loop's retrace wait does.
        (void)LitPort(0x3DA);
    }
    f.pc().now_us();
    out.host_time = f.host().now_us();
    return out;
}

TEST(GamePort, QuietSpansChangeNothingButHowOftenTheHostHears) {
    const sampled told_each_read = run_samples(0);
    ASSERT_EQ(told_each_read.reads.back(), 1500u * 4 + 37 * (1 + 2 + 3));
    for (reads_by way : {reads_by::one_at_a_time, reads_by::reader}) {
        for (std::uint64_t span :
             {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{7}, UINT64_MAX}) {
            SCOPED_TRACE(testing::Message() << "quiet span " << span << ", through a reader "
                                            << (way == reads_by::reader));
            const sampled s = run_samples(span, way);
            EXPECT_EQ(s.bytes, told_each_read.bytes);
            EXPECT_EQ(s.reads, told_each_read.reads);
            EXPECT_EQ(s.times, told_each_read.times);
            EXPECT_EQ(s.host_time, told_each_read.host_time);
        }
    }
}

// A host with one event of its own in the middle of a sample: at `at_us` it
// plugs `then` (two buttons pressed). With spans, it grants quiet time up to
// the microsecond before, as the headless host does.
class host_pressing_buttons : public testing_support::test_host {
  public:
    std::uint64_t at_us = 0;
    bool spans = false;
    platform::game_port_input then{};
    void elapse_us(std::uint64_t us) override {
        test_host::elapse_us(us);
        if (!pressed_ && now_us() >= at_us) {
            pressed_ = true;
            m->plug_game_port(then);
        }
    }
    std::uint64_t quiet_us() override {
        if (!spans)
            return 0;
        if (pressed_)
            return UINT64_MAX;
        return at_us > now_us() + 1 ? at_us - now_us() - 1 : 0;
    }

  private:
    bool pressed_ = false;
};

std::vector<std::uint8_t> bytes_around_a_press(bool spans, reads_by way = reads_by::one_at_a_time) {
    host_pressing_buttons h;
    platform::machine pc(h, {});
    h.m = &pc;
    platform::set_current(&pc);
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {300, 800, -1, 5};
    in.lines = 0x0F;
    pc.plug_game_port(in);
    h.then = in;
    h.then.lines = 0x0A;
    h.spans = spans;
    h.at_us = h.now_us() + 517;
    DeclenchePortJeu();
    std::vector<std::uint8_t> bytes;
    read_into(bytes, 1000, way);
    platform::set_current(nullptr);
    return bytes;
}

TEST(GamePort, ButtonsTheHostChangesMidSampleShowFromTheSameRead) {
    const std::vector<std::uint8_t> told_each_read = bytes_around_a_press(false);
    ASSERT_EQ(told_each_read.front() >> 4, 0x0F);
    ASSERT_EQ(told_each_read.back() >> 4, 0x0A);
    EXPECT_EQ(bytes_around_a_press(true), told_each_read);
    EXPECT_EQ(bytes_around_a_press(false, reads_by::reader), told_each_read);
    EXPECT_EQ(bytes_around_a_press(true, reads_by::reader), told_each_read);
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
    std::uint64_t quiet_us() override { return at_us > now_us() + 1 ? at_us - now_us() - 1 : 0; }
};

// What the port holds after the run ended in the middle of a reader's loop:
// the reads made, told to the host, and what the next reads give.
struct port_after_end {
    std::uint64_t reads = 0;
    std::array<std::uint32_t, 4> remaining{};
    std::uint64_t host_time = 0;
    std::vector<std::uint8_t> next_bytes;
    bool operator==(const port_after_end&) const = default;
};

port_after_end ended_mid_sample(reads_by way) {
    host_ending_the_run h;
    platform::machine pc(h, {});
    platform::set_current(&pc);
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {300, 800, -1, 5};
    pc.plug_game_port(in);
    h.at_us = h.now_us() + 611;
    DeclenchePortJeu();
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(read_into(bytes, 1000, way), platform::host_abort);
    h.at_us = UINT64_MAX;
    port_after_end out;
    out.reads = pc.game_port().reads;
    out.remaining = pc.game_port().remaining;
    out.host_time = pc.now_us();
    read_into(out.next_bytes, 500, reads_by::one_at_a_time);
    platform::set_current(nullptr);
    return out;
}

TEST(GamePort, ARunEndedInsideAReadersLoopLeavesThePortAsSingleReadsWould) {
    const port_after_end single = ended_mid_sample(reads_by::one_at_a_time);
    ASSERT_EQ(single.reads, 611u);
    EXPECT_EQ(ended_mid_sample(reads_by::reader), single);
}

TEST(GamePort, APlugBetweenTwoReadsShowsAtTheNextOne) {
    for (std::uint64_t span : {std::uint64_t{0}, UINT64_MAX}) {
        fresh_machine f;
        f.host().quiet = span;
        platform::game_port_input in;
        in.plugged = true;
        in.counts = {-1, -1, -1, -1};
        f.pc().plug_game_port(in);
        DeclenchePortJeu();
        EXPECT_EQ(LitPortJeu(), 0xFF) << "quiet span " << span;
        in.lines = 0x05;
        f.pc().plug_game_port(in);
        EXPECT_EQ(LitPortJeu(), 0x5F) << "quiet span " << span;
        in.plugged = false;
        in.lines = 0x00;
        f.pc().plug_game_port(in);
        EXPECT_EQ(LitPortJeu(), 0xFF) << "quiet span " << span;
        EXPECT_EQ(f.pc().game_port().reads, 3u) << "quiet span " << span;
    }
}

TEST(GamePort, ReadsInAQuietSpanReachTheHostWhenSettled) {
    fresh_machine f;
    f.host().quiet = 100;
    const std::uint64_t t0 = f.host().now_us();
    ones_in(50);
    // The first read opened a span; the other 49 are counted but not yet told.
    EXPECT_EQ(f.host().now_us() - t0, 1u);
    EXPECT_EQ(f.pc().game_port().reads, 50u);
    EXPECT_EQ(f.pc().now_us() - t0, 50u);
    EXPECT_EQ(f.host().now_us() - t0, 50u);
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
