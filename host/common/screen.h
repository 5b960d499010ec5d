// What the emulated display shows, for the hosts: the text screen as UTF-8
// for standard output, and a picture of the display in 8-bit RGB for the
// window and for screenshots. Shared by the headless and the window hosts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace host {

// A picture, rows top to bottom, three bytes (red, green, blue) a pixel.
struct rgb_image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::array<std::uint8_t, 3> pixel(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) *
                        3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Character cell width of the text mode picture: the VGA shows mode 03h in
// 9-dot cells (720x400); 8-dot cells give 640x400.
enum class text_cell_width { nine_dots, eight_dots };

// The 80x25 text screen (page 0) as UTF-8 text, one "\n"-ended line a row,
// down to the last row that holds something. A cell holds something when its
// character is not a blank (20h or 00h) or its background is not black.
// Each row stops after its last such cell; without colours, blanks at the
// end of a row are cut too, since they would only print as spaces.
// With ansi_colours, attributes become 16-colour SGR sequences (foreground
// 30-37/90-97, background 40-47; attribute bit 7 is the blink bit, as the
// VGA sets it up in mode 03h, and is not shown), reset at the end of a row.
std::string text_screen_dump(const platform::machine& m, bool ansi_colours);

// 6-bit DAC component to 8 bits: v * 255 / 63, rounded.
constexpr std::uint8_t dac_component_8bit(std::uint8_t v6) {
    return static_cast<std::uint8_t>(((v6 & 0x3F) * 255 + 31) / 63);
}

// A text screen of 80x25 cells (4000 bytes from `cells`) drawn with an 8x16
// font (256 glyphs of 16 bytes, bit 7 leftmost), its 16 colours taken from
// the DAC through the attribute controller's default palette. The cursor is
// not drawn; a blinking cell is shown in its visible phase.
rgb_image render_text_cells(const std::uint8_t* cells, const std::uint8_t* font_8x16,
                            const platform::vga_dac& dac, text_cell_width cell_width);

// A linear frame of width x height pixels from `memory` (at most `bytes`
// bytes; pixels beyond them are black), scan lines of width x bytes per
// pixel. 8 bits: DAC indices; 15: 5:5:5 and 16: 5:6:5 little-endian words;
// 24: B,G,R; 32: B,G,R,unused. Other depths give an empty picture.
rgb_image render_linear_frame(const std::uint8_t* memory, std::size_t bytes, int width, int height,
                              int bits_per_pixel, const platform::vga_dac& dac);

// A 16-colour planar frame as the VGA shows it: pixel x of row y is bit
// 7 - x % 8 of byte y * ((width + 7) / 8) + x / 8, plane n giving bit n of
// its colour (bytes past `bytes` read as 0). The colour goes through the
// attribute controller's palette as a mode set leaves it (the 16 colours at
// DAC entries 0..5, 14h, 7, 38h..3Fh), then through the DAC.
rgb_image render_planar_frame(const std::array<const std::uint8_t*, 4>& planes, std::size_t bytes,
                              int width, int height, const platform::vga_dac& dac);

// The display as the screen shows it now: text mode from text memory, mode
// 13h and the VBE modes from video memory at offset 0 (where the display
// starts; the CPU window does not move the picture). The emulated card keeps
// one byte per address in its 16-colour planar modes, as all four planes hold
// it on a VGA after a mode set (every plane written, plane 0 read): a set bit
// shows colour 15, a clear one colour 0. An empty picture when the current
// mode's format is unknown.
rgb_image render_screen(const platform::machine& m,
                        text_cell_width cell_width = text_cell_width::nine_dots);

}  // namespace host
