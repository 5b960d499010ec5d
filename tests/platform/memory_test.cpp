/*
 * Checks that emulated memory begins as zeros and which mode sets clear it. The first test covers
 * zeroed_block alone. The second looks at a new machine's memory, then follows two marker bytes
 * through two BIOS mode sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/zeroed_block.h"
#include "tests/support/test_machine.h"

namespace {

bool all_zero(const std::uint8_t* p, std::size_t n) {
    return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

TEST(ZeroedBlock, StartsAndClearsToZerosOfTheSameSize) {
    constexpr std::size_t bytes = 3u << 20;
    platform::zeroed_block z(bytes);
    ASSERT_EQ(z.size(), bytes);
    EXPECT_TRUE(all_zero(z.data(), bytes));
    // First, middle and last byte are dirtied, so a clear that stopped short at either end would
    // show.
    for (std::size_t at : {std::size_t{0}, bytes / 2 + 1, bytes - 1})
        z[at] = 0xA5;
    z.clear();
    EXPECT_EQ(z.size(), bytes);
    EXPECT_TRUE(all_zero(z.data(), bytes));
}

TEST(Machine, MemoryTheBiosLeavesAloneStartsAtZero) {
    testing_support::fresh_machine f;
    // Conventional memory above the BIOS data area, up to the video segments.
    EXPECT_TRUE(all_zero(f.pc().real_memory(0x500), 0xA0000 - 0x500));
    const std::span<const std::uint8_t> vram = std::as_const(f.pc()).video_memory();
    EXPECT_EQ(vram.size(), f.pc().vbe().memory_bytes() + platform::window_bytes);
    EXPECT_TRUE(all_zero(vram.data(), vram.size()));
    // A text-mode set does not touch the frame; a later 13h set clears its window.
    f.pc().video_memory()[5] = 7;
    // This is the first byte past the window, so the 13h set must clear offset 5 and leave this
    // one.
    f.pc().video_memory()[platform::window_bytes] = 7;
    BiosModeVideo(0x03);
    EXPECT_EQ(f.pc().video_memory()[5], 7);
    BiosModeVideo(0x13);
    EXPECT_EQ(f.pc().video_memory()[5], 0);
    EXPECT_EQ(f.pc().video_memory()[platform::window_bytes], 7);
}

}  // namespace
