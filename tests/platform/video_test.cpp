// The VGA side of the emulated PC: BIOS mode sets, the DAC ports, the ROM fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "platform/fonts.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::fresh_machine;

TEST(BiosMode, TextModeClearsTheScreenToGreyBlanksAndHomesTheCursor) {
    fresh_machine f;
    BiosModeVideo(0x13);
    MemoireTexte()[0] = 'A';
    MemoireTexte()[3999] = 0x1E;
    CurseurBios()[0] = 40;
    CurseurBios()[1] = 12;
    CurseurCrtc(12 * 80 + 40);
    BiosModeVideo(0x03);
    EXPECT_EQ(f.pc().video_mode(), 0x03);
    for (std::size_t i = 0; i < 4000; i += 2) {
        ASSERT_EQ(MemoireTexte()[i], 0x20) << i;
        ASSERT_EQ(MemoireTexte()[i + 1], 0x07) << i;
    }
    EXPECT_EQ(CurseurBios()[0], 0);
    EXPECT_EQ(CurseurBios()[1], 0);
    EXPECT_EQ(f.pc().crtc_cursor(), 0);
}

// Entries of the palette a VGA BIOS loads, as the hardware references list them.
struct DacEntry {
    int index;
    std::uint8_t r, g, b;
};

void expect_dac(const platform::vga_dac& dac, std::initializer_list<DacEntry> entries) {
    for (const DacEntry& e : entries) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(dac.rgb[e.index * 3], e.r);
        EXPECT_EQ(dac.rgb[e.index * 3 + 1], e.g);
        EXPECT_EQ(dac.rgb[e.index * 3 + 2], e.b);
    }
}

TEST(BiosMode, Mode13hClearsTheFrame) {
    fresh_machine f;
    std::fill(MemoireGraphique(), MemoireGraphique() + 64000, 0x55);
    BiosModeVideo(0x13);
    EXPECT_EQ(f.pc().video_mode(), 0x13);
    EXPECT_TRUE(std::all_of(MemoireGraphique(), MemoireGraphique() + 64000,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(f.pc().geometry().width, 320);
}

// A mode set loads the palette whatever the program left in the DAC.
TEST(BiosMode, Mode13hPaletteIsTheVgaDefault) {
    fresh_machine f;
    BiosModeVideo(0x03);
    DacEcrit(1, 1, std::array<std::uint8_t, 3>{9, 9, 9}.data());
    BiosModeVideo(0x13);
    expect_dac(f.pc().dac(),
               {// The 16 CGA colours, brown at 6.
                {0, 0, 0, 0},
                {1, 0, 0, 42},
                {6, 42, 21, 0},
                {7, 42, 42, 42},
                {8, 21, 21, 21},
                {9, 21, 21, 63},
                {14, 63, 63, 21},
                {15, 63, 63, 63},
                // The grey ramp.
                {16, 0, 0, 0},
                {17, 5, 5, 5},
                {23, 24, 24, 24},
                {30, 56, 56, 56},
                {31, 63, 63, 63},
                // Bright, strong hues: blue, magenta, red, yellow, green, cyan.
                {32, 0, 0, 63},
                {33, 16, 0, 63},
                {36, 63, 0, 63},
                {40, 63, 0, 0},
                {44, 63, 63, 0},
                {48, 0, 63, 0},
                {52, 0, 63, 63},
                {55, 0, 16, 63},
                // Bright pale, dark and dim rings.
                {56, 31, 31, 63},
                {64, 63, 31, 31},
                {80, 45, 45, 63},
                {104, 0, 0, 28},
                {112, 28, 0, 0},
                {176, 0, 0, 16},
                {247, 11, 12, 16},
                // The last eight are black.
                {248, 0, 0, 0},
                {255, 0, 0, 0}});
}

TEST(BiosMode, TextModePaletteHoldsTheEgaColours) {
    fresh_machine f;
    BiosModeVideo(0x13);
    DacEcrit(1, 1, std::array<std::uint8_t, 3>{9, 9, 9}.data());
    BiosModeVideo(0x03);
    // Entry bits rgbRGB: 2/3 intensity for RGB, 1/3 for rgb.
    expect_dac(f.pc().dac(), {{0, 0, 0, 0},
                              {1, 0, 0, 42},
                              {7, 42, 42, 42},
                              {20, 42, 21, 0},
                              {56, 21, 21, 21},
                              {57, 21, 21, 63},
                              {62, 63, 63, 21},
                              {63, 63, 63, 63},
                              {64, 0, 0, 0},
                              {255, 0, 0, 0}});
}

TEST(Dac, IndexMovesOnAfterEachTripletAndWraps) {
    fresh_machine f;
    EcritPort(0x3C8, 254);
    const std::uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // entries 254, 255, 0
    for (std::uint8_t v : values)
        EcritPort(0x3C9, v);
    EXPECT_EQ(LitPort(0x3C8), 1);
    EXPECT_EQ(LitPort(0x3C7), 0);  // writing
    EcritPort(0x3C7, 254);
    EXPECT_EQ(LitPort(0x3C7), 3);  // reading
    for (std::uint8_t v : values)
        EXPECT_EQ(LitPort(0x3C9), v);
    std::uint8_t r = 0, g = 0, b = 0;
    DacLit(0, r, g, b);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(b, 9);
    // Components are six bits wide.
    EcritPort(0x3C8, 10);
    for (int i = 0; i < 3; ++i)
        EcritPort(0x3C9, 0xFF);
    DacLit(10, r, g, b);
    EXPECT_EQ(r, 63);
}

TEST(Dac, AnIncompleteTripletChangesNothing) {
    fresh_machine f;
    BiosModeVideo(0x13);
    std::array<std::uint8_t, 768> before = f.pc().dac().rgb;
    EcritPort(0x3C8, 5);
    EcritPort(0x3C9, 1);
    EcritPort(0x3C9, 2);
    EXPECT_EQ(f.pc().dac().rgb, before);
}

// The attribute controller's default registers: colours 0..5 and 7 in DAC
// entries of the same number, brown (6) in 14h, the bright ones in 38h..3Fh.
TEST(BiosMode, TextColoursTakeTheEgaDacEntries) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0, 0x00}, {1, 0x01}, {5, 0x05}, {6, 0x14}, {7, 0x07}, {8, 0x38}, {14, 0x3E}, {15, 0x3F}};
    for (auto [colour, entry] : cases)
        EXPECT_EQ(platform::machine::text_colour_dac_index(colour), entry) << int(colour);
}

// A glyph as eight or sixteen rows, bit 7 leftmost.
std::vector<std::uint8_t> glyph(const std::uint8_t* table, int height, std::uint8_t c) {
    return {table + c * height, table + (c + 1) * height};
}

TEST(Fonts, CodePage437Glyphs) {
    fresh_machine f;
    const std::uint8_t* rom8 = BiosPoliceRom();
    for (const std::uint8_t* table : {rom8, f.pc().font_8x16()}) {
        int h = table == rom8 ? 8 : 16;
        SCOPED_TRACE(h);
        auto blank = std::vector<std::uint8_t>(h, 0);
        EXPECT_EQ(glyph(table, h, 0x00), blank);
        EXPECT_EQ(glyph(table, h, 0x20), blank);
        EXPECT_EQ(glyph(table, h, 0xDB), std::vector<std::uint8_t>(h, 0xFF));  // full block
        // Every other glyph from 01h to FEh except the space shows something,
        // and letters differ from one another.
        for (int c = 1; c < 255; ++c) {
            if (c == 0x20)
                continue;
            EXPECT_NE(glyph(table, h, static_cast<std::uint8_t>(c)), blank) << c;
        }
        EXPECT_NE(glyph(table, h, 'A'), glyph(table, h, 'B'));
        // Box drawing: the vertical line B3h runs through every row.
        auto bar = glyph(table, h, 0xB3);
        EXPECT_TRUE(std::all_of(bar.begin(), bar.end(), [](std::uint8_t r) { return r == 0x18; }));
    }
}

}  // namespace
