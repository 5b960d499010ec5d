/*
 * Checks the BIOS keyboard calls against the emulated PC's key queue. Keys enter through push_key
 * or the host's type; BiosToucheDispo only looks, while BiosLitTouche removes the oldest. Each
 * test builds its own fresh_machine, so no keys carry over.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

using testing_support::fresh_machine;

namespace {

TEST(KeyboardBios, StatusLeavesTheKeyQueuedAndReadsComeInOrder) {
    fresh_machine f;
    EXPECT_FALSE(BiosToucheDispo());
    f.pc().push_key({0x48, 0x00});
    f.pc().push_key({0x1E, 'a'});
    EXPECT_TRUE(BiosToucheDispo());
    EXPECT_TRUE(BiosToucheDispo());
    EXPECT_EQ(f.pc().keys_queued(), 2u);
    std::uint8_t scan = 0, caractere = 0;
    BiosLitTouche(scan, caractere);
    EXPECT_EQ(scan, 0x48);
    EXPECT_EQ(caractere, 0x00);
    BiosLitTouche(scan, caractere);
    EXPECT_EQ(scan, 0x1E);
    EXPECT_EQ(caractere, 'a');
    EXPECT_FALSE(BiosToucheDispo());
}

TEST(KeyboardBios, FullBufferDropsTheSixteenthKey) {
    fresh_machine f;
    for (std::uint8_t i = 1; i <= 16; ++i)
        f.pc().push_key({i, static_cast<std::uint8_t>('@' + i)});
    // The sixteenth push is the one lost: the reads below return scans 1 to 15, so no older key
    // was overwritten.
    EXPECT_EQ(f.pc().keys_queued(), 15u);
    std::uint8_t scan = 0, caractere = 0;
    for (std::uint8_t i = 1; i <= 15; ++i) {
        BiosLitTouche(scan, caractere);
        EXPECT_EQ(scan, i);
    }
}

TEST(KeyboardBios, ReadWaitsForTheHostAndEndsTheRunWhenNoneCome) {
    fresh_machine f;
    f.host().type(0x01, 0x1B);
    std::uint8_t scan = 0, caractere = 0;
    BiosLitTouche(scan, caractere);
    EXPECT_EQ(caractere, 0x1B);
    // The single typed key is used up, so this read leaves by exception instead of waiting
    // forever.
    EXPECT_THROW(BiosLitTouche(scan, caractere), platform::host_abort);
}

}  // namespace
