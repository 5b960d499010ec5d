#include <gtest/gtest.h>

#include <array>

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

TEST(InterruptFlag, MaskAndAllow) {
    fresh_machine f;
    EXPECT_TRUE(f.pc().interrupts_enabled());
    MasqueInterruptions();
    EXPECT_FALSE(f.pc().interrupts_enabled());
    AutoriseInterruptions();
    EXPECT_TRUE(f.pc().interrupts_enabled());
}

}  // namespace
