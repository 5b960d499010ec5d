#include "host/common/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/chaine.h"
#include "platform/chaine_texte.h"
#include "platform/vga_palette.h"
#include "tests/support/test_machine.h"

using host::rgb_image;
using host::text_cell_width;
using testing_support::fresh_machine;

namespace {

using rgb = std::array<std::uint8_t, 3>;

void put_text(platform::machine& m, int column, int row, std::string_view cp437_bytes,
              std::uint8_t attribute = 0x07) {
    for (std::size_t i = 0; i < cp437_bytes.size(); ++i) {
        std::uint8_t* cell = m.text_memory() + (row * 80 + column + static_cast<int>(i)) * 2;
        cell[0] = static_cast<std::uint8_t>(cp437_bytes[i]);
        cell[1] = attribute;
    }
}

void set_dac(platform::vga_dac& dac, int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    dac.rgb[index * 3] = r;
    dac.rgb[index * 3 + 1] = g;
    dac.rgb[index * 3 + 2] = b;
}

TEST(TextScreenDump, BlankScreenPrintsNothing) {
    fresh_machine f;
    EXPECT_EQ(host::text_screen_dump(f.pc(), false), "");
    EXPECT_EQ(host::text_screen_dump(f.pc(), true), "");
}

TEST(TextScreenDump, RowsDownToTheLastUsedOneWithoutTrailingBlanks) {
    fresh_machine f;
    put_text(f.pc(), 0, 0, "Bonjour   ");
    put_text(f.pc(), 2, 2, platform::vue(cp437("café")));
    put_text(f.pc(), 0, 3, std::string_view("a\0b", 3));  // 00h shows as an empty cell
    put_text(f.pc(), 0, 4, platform::vue(cp437("└> ─")), 0x0F);
    EXPECT_EQ(host::text_screen_dump(f.pc(), false), "Bonjour\n\n  café\na b\n└> ─\n");
}

TEST(TextScreenDump, ColouredBlanksCountOnlyWithColours) {
    fresh_machine f;
    put_text(f.pc(), 0, 0, "x");
    put_text(f.pc(), 3, 1, " ", 0x17);  // a blank on a blue background
    EXPECT_EQ(host::text_screen_dump(f.pc(), false), "x\n\n");
    EXPECT_EQ(host::text_screen_dump(f.pc(), true),
              "\x1b[37;40mx\x1b[0m\n"
              "\x1b[37;40m   \x1b[37;44m \x1b[0m\n");
}

// VGA colours count blue, green, red from bit 0; ANSI counts red, green, blue.
TEST(TextScreenDump, AttributesBecomeSgrColours) {
    struct Case {
        std::uint8_t attribute;
        const char* sgr;
    };
    const Case cases[] = {
        {0x07, "\x1b[37;40m"}, {0x0C, "\x1b[91;40m"}, {0x0F, "\x1b[97;40m"},
        {0x06, "\x1b[33;40m"}, {0x1E, "\x1b[93;44m"}, {0x4A, "\x1b[92;41m"},
        {0x31, "\x1b[34;46m"}, {0x9F, "\x1b[97;44m"},  // bit 7 blinks, no bright background
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.attribute));
        fresh_machine f;
        put_text(f.pc(), 0, 0, "ab", c.attribute);
        EXPECT_EQ(host::text_screen_dump(f.pc(), true), std::string(c.sgr) + "ab\x1b[0m\n");
    }
}

TEST(DacComponent, SixBitsScaleToEightRounded) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
    for (auto [v6, v8] : cases)
        EXPECT_EQ(host::dac_component_8bit(v6), v8) << int(v6);
}

// A font with three known glyphs: 'A' lights its leftmost and rightmost dots
// on every line, C4h (a line-graphics character) lights line 8 whole, DBh
// lights everything.
class TextPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int y = 0; y < 16; ++y)
            font[0x41 * 16 + y] = 0x81;
        font[0xC4 * 16 + 8] = 0xFF;
        for (int y = 0; y < 16; ++y)
            font[0xB3 * 16 + y] = 0x01;
        std::memset(cells, 0, sizeof cells);  // black on black blanks
        set_dac(dac, platform::machine::text_colour_dac_index(14), 63, 63, 21);
        set_dac(dac, platform::machine::text_colour_dac_index(1), 0, 0, 42);
        set_dac(dac, platform::machine::text_colour_dac_index(9), 21, 21, 63);
    }
    void put(int column, int row, std::uint8_t c, std::uint8_t attribute) {
        cells[(row * 80 + column) * 2] = c;
        cells[(row * 80 + column) * 2 + 1] = attribute;
    }

    std::uint8_t font[256 * 16] = {};
    std::uint8_t cells[4000] = {};
    platform::vga_dac dac{};
    const rgb yellow{255, 255, 85}, blue{0, 0, 170};
};

TEST_F(TextPicture, GlyphDotsInForegroundAndTheRestInBackground) {
    put(2, 1, 'A', 0x1E);
    for (text_cell_width w : {text_cell_width::nine_dots, text_cell_width::eight_dots}) {
        const int cell = w == text_cell_width::nine_dots ? 9 : 8;
        SCOPED_TRACE(cell);
        rgb_image image = host::render_text_cells(cells, font, dac, w);
        ASSERT_EQ(image.width, 80 * cell);
        ASSERT_EQ(image.height, 400);
        ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(image.width) * 400 * 3);
        const int x0 = 2 * cell, y0 = 16;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < cell; ++x) {
                bool on = x == 0 || x == 7;
                EXPECT_EQ(image.pixel(x0 + x, y0 + y), on ? yellow : blue) << x << "," << y;
            }
        }
        EXPECT_EQ(image.pixel(x0 - 1, y0), (rgb{0, 0, 0}));
        EXPECT_EQ(image.pixel(x0 + cell, y0), (rgb{0, 0, 0}));
    }
}

// Only C0h..DFh carry their 8th dot on into the 9th column.
TEST_F(TextPicture, NinthColumnRepeatsTheEighthForLineGraphicsOnly) {
    put(3, 0, 0xC4, 0x1E);
    put(4, 0, 0xB3, 0x1E);
    rgb_image image = host::render_text_cells(cells, font, dac, text_cell_width::nine_dots);
    EXPECT_EQ(image.pixel(3 * 9 + 7, 8), yellow);
    EXPECT_EQ(image.pixel(3 * 9 + 8, 8), yellow);
    EXPECT_EQ(image.pixel(3 * 9 + 8, 7), blue);
    EXPECT_EQ(image.pixel(4 * 9 + 7, 8), yellow);
    EXPECT_EQ(image.pixel(4 * 9 + 8, 8), blue);
}

TEST_F(TextPicture, BlinkBitIsNotABrightBackground) {
    put(0, 0, 0x20, 0x9E);
    rgb_image image = host::render_text_cells(cells, font, dac, text_cell_width::nine_dots);
    EXPECT_EQ(image.pixel(4, 4), blue);
}

TEST(RenderScreen, TextModeUsesTheMachinesFontAndDac) {
    fresh_machine f;
    platform::machine& m = f.pc();
    put_text(m, 0, 0, "\xDB", 0x4F);  // white on red
    put_text(m, 1, 0, " ", 0x60);     // brown background: DAC entry 14h, not 06h
    rgb_image image = host::render_screen(m);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    const rgb red{170, 0, 0}, white{255, 255, 255}, brown{170, 85, 0};
    const std::uint8_t* glyph = m.font_8x16() + 0xDB * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(image.pixel(x, y), (glyph[y] & (0x80 >> x)) ? white : red) << x << "," << y;
    EXPECT_EQ(image.pixel(9 + 4, 8), brown);
    EXPECT_EQ(host::render_screen(m, text_cell_width::eight_dots).width, 640);
}

TEST(RenderScreen, Mode13hLooksPixelsUpInTheDac) {
    fresh_machine f;
    platform::machine& m = f.pc();
    m.bios_set_mode(0x13);
    set_dac(m.dac(), 200, 63, 32, 1);
    m.graphics_window()[5 * 320 + 10] = 200;
    m.graphics_window()[199 * 320 + 319] = 15;  // the default palette's white
    rgb_image image = host::render_screen(m);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.pixel(10, 5), (rgb{255, 130, 4}));
    EXPECT_EQ(image.pixel(319, 199), (rgb{255, 255, 255}));
    EXPECT_EQ(image.pixel(0, 0), (rgb{0, 0, 0}));
    // The pixel mask at 3C6h selects the entry before the DAC does.
    set_dac(m.dac(), 200 & 0x0F, 0, 63, 0);
    m.dac().pixel_mask = 0x0F;
    EXPECT_EQ(host::render_screen(m).pixel(10, 5), (rgb{0, 255, 0}));
}

// VBE modes of the default adapter: the frame lies linearly from the start
// of video memory, whatever window the processor writes through.
TEST(RenderScreen, VbeModesReadVideoMemoryLinearly) {
    struct Case {
        std::uint16_t mode;
        int width, height;
        std::vector<std::uint8_t> pixel;  // bytes of pixel (7, 3) in memory order
        rgb expected;
    };
    const Case cases[] = {
        {0x130, 320, 200, {200}, {255, 130, 4}},
        {0x10D, 320, 200, {0x00, 0x7C}, {255, 0, 0}},
        {0x111, 640, 480, {0xE0, 0x07}, {0, 255, 0}},
        {0x10F, 320, 200, {0x10, 0x20, 0x30}, {0x30, 0x20, 0x10}},
        {0x121, 640, 480, {0x10, 0x20, 0x30, 0x00}, {0x30, 0x20, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fresh_machine f;
        platform::machine& m = f.pc();
        ASSERT_EQ(m.vbe().set_mode(c.mode), 0x004F);
        set_dac(m.dac(), 200, 63, 32, 1);
        const std::size_t at = (3 * static_cast<std::size_t>(c.width) + 7) * c.pixel.size();
        std::copy(c.pixel.begin(), c.pixel.end(), m.video_memory().begin() + at);
        rgb_image image = host::render_screen(m);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixel(7, 3), c.expected);
        EXPECT_EQ(image.pixel(6, 3), (rgb{0, 0, 0}));
    }
}

// Every mode the adapter lists (read from its ROM list, as a program would),
// and the VGA's own 13h: the picture has the mode's size, and the first and
// the last pixel of the frame, both set to white, show white.
TEST(RenderScreen, EveryModeTheAdapterOffersGivesAPicture) {
    const platform::machine_config vbe3{.video = "vbe3"};  // 8 MB: every mode fits
    std::vector<std::uint16_t> modes = {0x13};
    {
        fresh_machine f(vbe3);
        std::uint8_t info[512] = {'V', 'B', 'E', '2'};
        ASSERT_EQ(f.pc().vbe().controller_info(info), 0x004F);
        const std::uint8_t* list = f.pc().real_memory((info[0x10] | info[0x11] << 8) * 16u +
                                                      (info[0x0E] | info[0x0F] << 8));
        for (std::size_t i = 0; list[i] != 0xFF || list[i + 1] != 0xFF; i += 2)
            modes.push_back(static_cast<std::uint16_t>(list[i] | list[i + 1] << 8));
    }
    ASSERT_GT(modes.size(), 20u);
    bool planar_seen = false;
    const rgb white{255, 255, 255}, black{0, 0, 0};
    for (std::uint16_t mode : modes) {
        SCOPED_TRACE(mode);
        // Each from the start, in the palette a machine starts with.
        fresh_machine f(vbe3);
        platform::machine& m = f.pc();
        std::uint8_t block[256] = {};
        ASSERT_EQ(m.vbe().mode_info(mode, block), 0x004F);
        const int width = block[0x12] | block[0x13] << 8, height = block[0x14] | block[0x15] << 8;
        const int bits = block[0x19];
        ASSERT_EQ(m.vbe().set_mode(mode), 0x004F);
        const std::span<std::uint8_t> vram = m.video_memory();
        std::size_t last = static_cast<std::size_t>(width) * height - 1;
        if (bits == 4) {
            planar_seen = true;
            vram[0] = 0x80;  // bit 7: the leftmost pixel
            vram[last / 8] = 0x01;
        } else {
            // 15: white in the default 256-colour palette; all ones in direct colour.
            const std::size_t bpp = (bits + 7) / 8u;
            const std::uint8_t value = bits == 8 ? 15 : 0xFF;
            std::fill(vram.begin(), vram.begin() + bpp, value);
            std::fill(vram.begin() + last * bpp, vram.begin() + (last + 1) * bpp, value);
        }
        rgb_image image = host::render_screen(m);
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        EXPECT_EQ(image.pixel(0, 0), white);
        EXPECT_EQ(image.pixel(1, 0), black);
        EXPECT_EQ(image.pixel(width - 1, height - 1), white);
        EXPECT_EQ(image.pixel(width - 2, height - 1), black);
        EXPECT_EQ(image.pixel(0, 1), black);
    }
    EXPECT_TRUE(planar_seen) << "the list has no 16-colour mode";
}

// Four planes of different contents, 10 pixels wide (two bytes a row, the
// second one half used): each plane gives one bit of the colour, and the
// colour reaches the DAC through the attribute controller's palette.
TEST(RenderPlanarFrame, EachPlaneGivesOneBitOfTheColour) {
    platform::vga_dac dac{};
    platform::load_default_palette_text(dac.rgb);
    set_dac(dac, 0x14, 10, 20, 30);  // where colour 6 goes, not entry 6
    set_dac(dac, 6, 63, 63, 63);
    //                     row 0                row 1
    const std::uint8_t p0[] = {0b1011'0000, 0x40, 0x00, 0x40};
    const std::uint8_t p1[] = {0b0111'0000, 0x00, 0x80, 0x40};
    const std::uint8_t p2[] = {0b0001'0000, 0x40, 0x80, 0x40};
    const std::uint8_t p3[] = {0b0001'0000, 0x40, 0x00, 0x40};
    // 3 bytes a plane: the second byte of row 1 lies past them and reads as 0.
    rgb_image image = host::render_planar_frame({p0, p1, p2, p3}, 3, 10, 2, dac);
    ASSERT_EQ(image.width, 10);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.pixel(0, 0), (rgb{0, 0, 170}));      // colour 1: plane 0
    EXPECT_EQ(image.pixel(1, 0), (rgb{0, 170, 0}));      // colour 2: plane 1
    EXPECT_EQ(image.pixel(2, 0), (rgb{0, 170, 170}));    // colour 3
    EXPECT_EQ(image.pixel(3, 0), (rgb{255, 255, 255}));  // colour 15: DAC entry 3Fh
    EXPECT_EQ(image.pixel(4, 0), (rgb{0, 0, 0}));
    EXPECT_EQ(image.pixel(9, 0), (rgb{255, 85, 255}));  // colour 13 in the second byte
    EXPECT_EQ(image.pixel(0, 1), (rgb{40, 81, 121}));   // colour 6: entry 14h
    EXPECT_EQ(image.pixel(9, 1), (rgb{0, 0, 0}));
    EXPECT_EQ(host::render_planar_frame({p0, p1, p2, p3}, 3, 0, 2, dac).width, 0);
}

// Two pixels of each direct-colour format on a 2x2 frame: (0,0) and (1,1),
// so that the scan line length (width x bytes per pixel) is exercised too.
TEST(RenderLinearFrame, DirectColourFormats) {
    struct Case {
        int bits;
        std::vector<std::uint8_t> first, last;  // pixel bytes in memory order
        rgb first_rgb, last_rgb;
    };
    const Case cases[] = {
        {15, {0x00, 0x7C}, {0xE0, 0x03}, {255, 0, 0}, {0, 255, 0}},
        {15, {0x1F, 0x00}, {0x10, 0x42}, {0, 0, 255}, {132, 132, 132}},
        {16, {0x00, 0xF8}, {0xE0, 0x07}, {255, 0, 0}, {0, 255, 0}},
        {16, {0x1F, 0x00}, {0x10, 0x84}, {0, 0, 255}, {132, 130, 132}},
        {24, {1, 2, 3}, {0xFF, 0x80, 0x00}, {3, 2, 1}, {0, 128, 255}},
        {32, {1, 2, 3, 99}, {0xFF, 0x80, 0x00, 7}, {3, 2, 1}, {0, 128, 255}},
    };
    platform::vga_dac dac{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::size_t bpp = c.first.size();
        std::vector<std::uint8_t> memory(4 * bpp, 0);
        std::copy(c.first.begin(), c.first.end(), memory.begin());
        std::copy(c.last.begin(), c.last.end(), memory.begin() + 3 * bpp);
        rgb_image image =
            host::render_linear_frame(memory.data(), memory.size(), 2, 2, c.bits, dac);
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(image.pixel(0, 0), c.first_rgb);
        EXPECT_EQ(image.pixel(1, 0), (rgb{0, 0, 0}));
        EXPECT_EQ(image.pixel(1, 1), c.last_rgb);
    }
}

TEST(RenderLinearFrame, EightBitsThroughTheDacAndShortMemoryIsBlack) {
    platform::vga_dac dac{};
    set_dac(dac, 7, 63, 0, 63);
    const std::uint8_t memory[3] = {7, 7, 7};
    rgb_image image = host::render_linear_frame(memory, sizeof memory, 2, 2, 8, dac);
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ(image.pixel(0, 1), (rgb{255, 0, 255}));
    EXPECT_EQ(image.pixel(1, 1), (rgb{0, 0, 0}));  // past the end of memory
}

TEST(RenderLinearFrame, UnknownDepthGivesAnEmptyPicture) {
    platform::vga_dac dac{};
    const std::uint8_t memory[16] = {};
    for (int bits : {0, 4, 12}) {
        rgb_image image = host::render_linear_frame(memory, sizeof memory, 2, 2, bits, dac);
        EXPECT_EQ(image.width, 0) << bits;
        EXPECT_TRUE(image.rgb.empty()) << bits;
    }
}

}  // namespace
