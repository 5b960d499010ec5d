// The block writer: addresses, banks and window moves, pixel conversions.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/tester/vesa/vesa_fixture.h"

namespace {

using vesa_test::vesa_machine;

// A machine with Vesa2 started and the mode of that size launched.
class launched : public vesa_machine {
  public:
    // Initialise must come before LanceMode. Vesa2 keeps its state outside the machine, so each
    // test builds its own machine to start from a known bank.
    launched(std::uint16_t w, std::uint16_t h, std::uint8_t bits, const std::string& p = "vbe2")
        : vesa_machine(p) {
        Vesa2::Initialise();
        Vesa2::LanceMode(w, h, bits);
    }
    // A running total: a test either takes the difference around a call or relies on the launch
    // having made no move.
    std::uint64_t moves() { return pc().vbe().window_moves(); }
    const std::uint8_t* vram() { return pc().video_memory().data(); }
};

// The i / 251 term keeps the bytes from repeating every 256, as i * 7 alone would. Data displaced
// by 256 bytes or by a whole 64 KB bank therefore does not compare equal.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return v;
}

// Compares video memory directly, not through the window, so a run may span banks. The caller
// keeps at plus the length inside video memory.
bool vram_holds(launched& f, std::uint32_t at, const std::vector<std::uint8_t>& bytes) {
    return std::equal(bytes.begin(), bytes.end(), f.vram() + at);
}

TEST(EcritBlocVesa, LastRowOf320x200InBankZeroWithoutWindowMove) {
    // Row 199 starts at 199 * 320 = 63680 and ends at 63999, still below 65536, so bank 0 covers
    // the whole screen.
    launched f(320, 200, 8);
    ASSERT_EQ(Vesa2::BanqueEcriture, 0);
    auto row = pattern(320);
    std::uint64_t before = f.moves();
    Vesa2::EcritBlocVesa(0, 199, 320, row.data());
    EXPECT_TRUE(vram_holds(f, 63680, row));
    EXPECT_EQ(f.vram()[64000], 0);
    EXPECT_EQ(f.moves(), before);
    EXPECT_EQ(Vesa2::BanqueEcriture, 0);
}

TEST(EcritBlocVesa, RunsAreNotClippedAtTheRightEdge) {
    launched f(320, 200, 8);
    auto run = pattern(20);
    Vesa2::EcritBlocVesa(310, 0, 20, run.data());
    EXPECT_TRUE(vram_holds(f, 310, run));  // the last ten start row 1
}

// 640x480x8 (101h) moves in 64 KB steps; offsets are byte addresses.
struct bank_case {
    const char* what;
    // In this mode a pixel is one byte, so count is also the length in bytes.
    std::uint16_t x, y, count;
    std::uint8_t bank_after;
    std::uint64_t moves;
};

TEST(EcritBlocVesa, BanksAndWindowMoves) {
    // Two cases fix less obvious rules. A run that fills bank 0 exactly up to byte 65535 still
    // leaves the window on bank 1, and a run of no pixels still selects the bank of its start
    // address.
    const bank_case cases[] = {
        {"within bank 0", 0, 10, 640, 0, 0},
        {"starts in bank 1", 0, 120, 640, 1, 1},                  // 76800
        {"crosses into bank 1", 156, 102, 200, 1, 1},             // 65436 .. 65635
        {"ends on the boundary", 156, 102, 100, 1, 1},            // 65436 .. 65535
        {"starts in bank 1, crosses into 2", 0, 204, 640, 2, 2},  // 130560 .. 131199
        {"no pixels, in bank 1", 0, 120, 0, 1, 1},
        {"no pixels, in bank 0", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launched f(640, 480, 8);
        auto run = pattern(c.count);
        std::uint64_t before = f.moves();
        Vesa2::EcritBlocVesa(c.x, c.y, c.count, run.data());
        std::uint32_t at = std::uint32_t{c.y} * 640 + c.x;
        EXPECT_TRUE(vram_holds(f, at, run));
        // With a count of 0 this is the start address itself, which shows that nothing was drawn.
        EXPECT_EQ(f.vram()[at + c.count], 0);  // nothing past the run
        if (at > 0) {
            EXPECT_EQ(f.vram()[at - 1], 0);
        }
        EXPECT_EQ(Vesa2::BanqueEcriture, c.bank_after);
        EXPECT_EQ(f.moves() - before, c.moves);
        // The window shows the bank the writer believes it shows.
        EXPECT_EQ(f.pc().vbe().write_window_offset(), std::uint32_t{c.bank_after} << 16);
    }
}

TEST(EcritBlocVesa, TheWindowMovesInGranularityUnitsThroughTheWritableWindow) {
    struct mode_case {
        std::uint16_t w, h;
        std::uint8_t bits;
        const char* profile;
        std::uint8_t bytes_per_pixel;
    };
    const mode_case cases[] = {
        {800, 600, 8, "vbe2", 1},    // 4 KB steps
        {1024, 768, 8, "vbe2", 1},   // 16 KB steps
        {640, 480, 24, "vbe2", 3},   // reads through A, writes through B
        {640, 480, 8, "vbe1.2", 1},  // no direct window function: the BIOS call moves it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << "x" << int(c.bits) << " " << c.profile);
        launched f(c.w, c.h, c.bits, c.profile);
        // 150 pixels across the first 64 KB boundary, the next run in bank 2.
        std::uint32_t first = 65536 / c.bytes_per_pixel - 50;
        // At three bytes a pixel the run starts at pixel 21845 - 50 = 21795, byte 65385. Only 151
        // bytes fit before the boundary, so the bank change falls inside a pixel.
        auto run = pattern(150 * c.bytes_per_pixel);
        // Turns the linear pixel number back into x and y: 21795 at width 640 is x 35, y 34. The
        // check below needs lines that follow each other without padding.
        Vesa2::EcritBlocVesa(static_cast<std::uint16_t>(first % c.w),
                             static_cast<std::uint16_t>(first / c.w), 150, run.data());
        EXPECT_TRUE(vram_holds(f, first * c.bytes_per_pixel, run));
        // The extra 10 pixels keep the start inside bank 2 despite the rounded division: 43690 +
        // 10 = 43700, byte 131100, past 131072.
        std::uint32_t second = 2 * 65536 / c.bytes_per_pixel + 10;
        auto run2 = pattern(30 * c.bytes_per_pixel, 9);
        Vesa2::EcritBlocVesa(static_cast<std::uint16_t>(second % c.w),
                             static_cast<std::uint16_t>(second / c.w), 30, run2.data());
        EXPECT_TRUE(vram_holds(f, second * c.bytes_per_pixel, run2));
        EXPECT_EQ(Vesa2::BanqueEcriture, 2);
        // One move in the middle of the first run and one for the second, whatever the mode's
        // granularity.
        EXPECT_EQ(f.moves(), 2u);
    }
}

TEST(EcritBlocVesa, UnknownDepthWritesNothingAndLeavesTheWindow) {
    launched f(800, 600, 4);  // 102h, 16-colour planes
    // Without a true 4-bit mode the checks below would prove nothing about unknown depths.
    ASSERT_EQ(Vesa2::InfoMode.BitsPerPixel, 4);
    auto run = pattern(100);
    Vesa2::EcritBlocVesa(0, 300, 100, run.data());  // in bank 3 in any byte layout
    EXPECT_EQ(f.moves(), 0u);
    EXPECT_EQ(Vesa2::BanqueEcriture, 0);
    const auto& v = f.pc().video_memory();
    EXPECT_TRUE(
        std::all_of(v.begin(), v.begin() + (1 << 20), [](std::uint8_t b) { return b == 0; }));
}

// Source bytes come in blue, green, red order; the expected words are listed low byte first.
struct colour_case {
    std::uint8_t blue, green, red;
    std::uint8_t low15, high15, low16, high16;
};

TEST(EcritBlocVesa, FifteenAndSixteenBitConversion) {
    // Components are cut, not rounded. For 10h, 20h, 30h, 15 bits give 6 << 10 | 4 << 5 | 2 =
    // 1882h. At 16 bits green keeps six bits, so the word is 6 << 11 | 8 << 5 | 2 = 3102h.
    const colour_case cases[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF}, {0x00, 0x00, 0xFF, 0x00, 0x7C, 0x00, 0xF8},
        {0x00, 0xFF, 0x00, 0xE0, 0x03, 0xE0, 0x07}, {0x10, 0x20, 0x30, 0x82, 0x18, 0x02, 0x31},
        {0xFF, 0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00},
    };
    std::vector<std::uint8_t> source;
    for (const auto& c : cases) {
        // One byte at a time: GCC 12's LTO warns wrongly on inserting a list here.
        source.push_back(c.blue);
        source.push_back(c.green);
        source.push_back(c.red);
    }
    const auto n = static_cast<std::uint16_t>(std::size(cases));
    {
        launched f(320, 200, 15);
        Vesa2::EcritBlocVesa(0, 1, n, source.data());
        for (std::size_t i = 0; i < n; ++i) {
            // Row 1 starts at byte 640, since 320 pixels take two bytes each.
            EXPECT_EQ(f.vram()[640 + 2 * i], cases[i].low15) << i;
            EXPECT_EQ(f.vram()[640 + 2 * i + 1], cases[i].high15) << i;
        }
    }
    launched f(320, 200, 16);
    Vesa2::EcritBlocVesa(0, 1, n, source.data());
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(f.vram()[640 + 2 * i], cases[i].low16) << i;
        EXPECT_EQ(f.vram()[640 + 2 * i + 1], cases[i].high16) << i;
    }
}

TEST(EcritBlocVesa, ThirtyTwoBitsFillFourBytesAPixel) {
    launched f(640, 480, 32);
    // A marker value: three pixels convert to 12 bytes, so byte 12 must still hold it afterwards.
    Vesa2::TamponConversion.fill(0xEE);
    const std::uint8_t source[] = {0x10, 0x20, 0x30, 0xFF, 0x80, 0x01, 0x00, 0x00, 0x00};
    Vesa2::EcritBlocVesa(2, 0, 3, source);
    // The fourth byte of each pixel is 0, and the run starts at byte 8 because x is 2.
    const std::vector<std::uint8_t> expected = {0x10, 0x20, 0x30, 0x00, 0xFF, 0x80,
                                                0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(vram_holds(f, 8, expected));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Vesa2::TamponConversion.begin()));
    EXPECT_EQ(Vesa2::TamponConversion[12], 0xEE);
}

TEST(EcritBlocVesa, TwentyFourBitsGoUnchanged) {
    launched f(320, 200, 24);
    auto source = pattern(3 * 50);
    Vesa2::EcritBlocVesa(10, 3, 50, source.data());
    EXPECT_TRUE(vram_holds(f, (3 * 320 + 10) * 3, source));
}

TEST(EcritBlocVesa, ConvertedRunLongerThanTheBufferIsWrittenWhole) {
    launched f(1024, 768, 16);     // 117h
    const std::uint16_t n = 4000;  // the buffer holds 3,208 pixels of two bytes
    std::vector<std::uint8_t> source(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // Green stays 0. After conversion blue counts 0 to 31 and red steps every 32 pixels, so a
        // pair of bytes recurs only after 1024 pixels. A second piece that restarted from the
        // wrong source pixel, such as 0 instead of 3208, would show.
        source[3 * i] = static_cast<std::uint8_t>(i << 3);      // blue
        source[3 * i + 2] = static_cast<std::uint8_t>(i >> 2);  // red
    }
    Vesa2::EcritBlocVesa(0, 62, n, source.data());  // 126,976: bank 1, crossing into 2
    std::uint32_t at = 62 * 1024 * 2;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t low = static_cast<std::uint8_t>(source[3 * i] >> 3);
        std::uint8_t high = static_cast<std::uint8_t>(source[3 * i + 2] & 0xF8);
        ASSERT_EQ(f.vram()[at + 2 * i], low) << i;
        ASSERT_EQ(f.vram()[at + 2 * i + 1], high) << i;
    }
    EXPECT_EQ(f.vram()[at + 2 * n], 0);
    EXPECT_EQ(Vesa2::BanqueEcriture, 2);
}

TEST(EcritBlocVesa, RunOf64KBOrMoreCrossesEveryBankItTouches) {
    launched f(1280, 1024, 24);     // 11Bh
    // The pixel count fits 16 bits but the byte count does not. The run splits into 35,536 bytes
    // in bank 0, all 65,536 of bank 1 and 48,928 in bank 2.
    const std::uint16_t n = 50000;  // 150,000 bytes from byte 30,000: banks 0, 1, 2
    auto source = pattern(3 * n);
    // An x beyond the 1280 pixels of a line is simply added to the address: 10000 * 3 = 30000.
    Vesa2::EcritBlocVesa(10000, 0, n, source.data());
    EXPECT_TRUE(vram_holds(f, 30000, source));
    EXPECT_EQ(f.vram()[30000 + 3 * n], 0);
    EXPECT_EQ(Vesa2::BanqueEcriture, 2);
    EXPECT_EQ(f.moves(), 2u);
}

}  // namespace
