/*
 * Turns the state of the emulated display into what a host can output: UTF-8 lines for the 80x25
 * text page, or a packed 8-bit RGB picture. render_screen asks the machine for its geometry and
 * hands its memory, font and DAC to the text, planar or linear renderer. Each renderer fills a
 * black picture from blank_image, and palette colours pass through dac_colour on the way.
 * text_screen_dump stands apart: it shares the grid size and the attribute split with the text
 * renderer, but writes colours as ANSI codes without consulting the DAC. No state is kept between
 * calls.
 */
#include "host/common/screen.h"

#include <algorithm>

#include "platform/chaine_texte.h"

namespace host {

namespace {

// Text memory holds two bytes a cell, character then attribute, so a row takes 160 bytes: row 1,
// column 0 is at byte 160.
constexpr int text_columns = 80;
constexpr int text_rows = 25;
constexpr int glyph_height = 16;

// Text attribute byte:
//   bits 0..3  foreground colour (bit 0 blue, 1 green, 2 red, 3 intensity)
//   bits 4..6  background colour
//   bit 7      blink (the VGA's default in mode 03h), so never a bright background
std::uint8_t foreground(std::uint8_t attribute) {
    return attribute & 0x0F;
}
std::uint8_t background(std::uint8_t attribute) {
    // The mask drops the blink bit: attribute F0h gives background 7, not 15.
    return (attribute >> 4) & 0x07;
}

bool blank_character(std::uint8_t c) {
    return c == 0x20 || c == 0x00;
}

// The foreground does not count: a space with attribute 07h is empty, while one with 17h holds
// something because its blue background shows.
bool cell_holds_something(std::uint8_t character, std::uint8_t attribute) {
    return !blank_character(character) || background(attribute) != 0;
}

// VGA colour bits are blue, green, red from bit 0; ANSI's are red, green, blue.
int ansi_hue(std::uint8_t vga_colour) {
    // Swaps bits 0 and 2 and leaves green in place: blue 1 becomes 4, red 4 becomes 1. Intensity
    // (bit 3) is dropped here, so sgr has to add it.
    return ((vga_colour >> 2) & 1) | (vga_colour & 2) | ((vga_colour & 1) << 2);
}

std::string sgr(std::uint8_t attribute) {
    std::uint8_t fg = foreground(attribute);
    // Intensity selects the bright range. Attribute 1Eh has foreground 14, hue 3, hence 93, and
    // background 1, hue 4, hence 44.
    int fg_code = ((fg & 0x08) ? 90 : 30) + ansi_hue(fg);
    int bg_code = 40 + ansi_hue(background(attribute));
    return "\x1b[" + std::to_string(fg_code) + ";" + std::to_string(bg_code) + "m";
}

// The DAC entry a pixel value selects, after the pixel mask (3C6h).
std::array<std::uint8_t, 3> dac_colour(const platform::vga_dac& dac, std::uint8_t index) {
    // Three bytes an entry: index 41h under mask 3Fh selects entry 1, bytes 3 to 5.
    std::size_t i = static_cast<std::size_t>(index & dac.pixel_mask) * 3;
    return {dac_component_8bit(dac.rgb[i]), dac_component_8bit(dac.rgb[i + 1]),
            dac_component_8bit(dac.rgb[i + 2])};
}

rgb_image blank_image(int width, int height) {
    rgb_image image;
    image.width = width;
    image.height = height;
    // The zero fill matters: render_linear_frame leaves pixels without source bytes untouched, and
    // they must come out black.
    image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    return image;
}

// n-bit colour component to 8 bits, rounded.
std::uint8_t scale_component(unsigned value, unsigned max) {
    // Adding max / 2 rounds to nearest, and the ends stay exact: 0 gives 0, max gives 255. For 16
    // of 31, (4080 + 15) / 31 gives 132.
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

}  // namespace

std::string text_screen_dump(const platform::machine& m, bool ansi_colours) {
    const std::uint8_t* cells = m.text_memory();
    auto character = [&](int row, int column) { return cells[(row * text_columns + column) * 2]; };
    auto attribute = [&](int row, int column) {
        return cells[(row * text_columns + column) * 2 + 1];
    };
    // Columns up to and including the last cell that holds something; 0 for an empty row.
    auto used_columns = [&](int row) {
        int used = 0;
        // Scans the whole row without stopping at a gap, since a later cell can still extend the
        // used part.
        for (int column = 0; column < text_columns; ++column)
            if (cell_holds_something(character(row, column), attribute(row, column)))
                used = column + 1;
        return used;
    };

    // Finds the last used row first, so empty rows above it still print as blank lines and keep
    // the vertical layout. A wholly empty screen leaves 0 and gives an empty string.
    int rows = 0;
    for (int row = 0; row < text_rows; ++row)
        if (used_columns(row) > 0)
            rows = row + 1;

    std::string out;
    for (int row = 0; row < rows; ++row) {
        int used = used_columns(row);
        if (!ansi_colours) {
            // Cells counted for their background alone are cut here. A row made only of them
            // becomes an empty line but is still written, as `rows` is already fixed.
            while (used > 0 && blank_character(character(row, used - 1)))
                --used;
        }
        std::string line;
        // No attribute byte equals -1, so the first cell of each coloured row emits its sequence;
        // later cells emit one only when the attribute changes.
        int current_attribute = -1;
        for (int column = 0; column < used; ++column) {
            if (ansi_colours && attribute(row, column) != current_attribute) {
                current_attribute = attribute(row, column);
                line += sgr(static_cast<std::uint8_t>(current_attribute));
            }
            // Character 00h comes out as a space, the empty cell it shows.
            const char c = static_cast<char>(character(row, column));
            // The explicit length of 1 makes character 00h count as a character instead of a
            // terminator.
            line += platform::utf8_from_cp437(std::string_view(&c, 1));
        }
        // Still -1 when no sequence was written, so plain or empty rows get no reset. Resetting
        // before the newline keeps the background from running into the next line.
        if (current_attribute >= 0)
            line += "\x1b[0m";
        out += line;
        out += '\n';
    }
    return out;
}

rgb_image render_text_cells(const std::uint8_t* cells, const std::uint8_t* font_8x16,
                            const platform::vga_dac& dac, text_cell_width cell_width) {
    const int cell_pixels = cell_width == text_cell_width::nine_dots ? 9 : 8;
    rgb_image image = blank_image(text_columns * cell_pixels, text_rows * glyph_height);
    std::array<std::array<std::uint8_t, 3>, 16> colours{};
    // Looked up once per picture, not per pixel; foregrounds use all 16 entries, backgrounds the
    // first 8.
    for (std::uint8_t c = 0; c < 16; ++c)
        colours[c] = dac_colour(dac, platform::machine::text_colour_dac_index(c));

    for (int row = 0; row < text_rows; ++row) {
        for (int column = 0; column < text_columns; ++column) {
            std::uint8_t ch = cells[(row * text_columns + column) * 2];
            std::uint8_t attr = cells[(row * text_columns + column) * 2 + 1];
            const auto& fg = colours[foreground(attr)];
            const auto& bg = colours[background(attr)];
            // The line-graphics characters C0h..DFh continue into the 9th
            // column so that box drawings join; every other glyph has a gap.
            bool line_graphics = ch >= 0xC0 && ch <= 0xDF;
            for (int y = 0; y < glyph_height; ++y) {
                std::uint8_t bits = font_8x16[ch * glyph_height + y];
                int py = row * glyph_height + y;
                for (int x = 0; x < cell_pixels; ++x) {
                    // Bit 7 is the leftmost dot. Column 8 exists only in nine-dot cells and
                    // repeats bit 0, the glyph's rightmost dot, for line graphics; otherwise it
                    // takes the background.
                    bool on = x < 8 ? (bits & (0x80 >> x)) != 0 : line_graphics && (bits & 1) != 0;
                    const auto& colour = on ? fg : bg;
                    std::size_t i = (static_cast<std::size_t>(py) * image.width +
                                     static_cast<std::size_t>(column * cell_pixels + x)) *
                                    3;
                    std::copy(colour.begin(), colour.end(), image.rgb.begin() + i);
                }
            }
        }
    }
    return image;
}

rgb_image render_linear_frame(const std::uint8_t* memory, std::size_t bytes, int width, int height,
                              int bits_per_pixel, const platform::vga_dac& dac) {
    int bytes_per_pixel = 0;
    switch (bits_per_pixel) {
        case 8:
            bytes_per_pixel = 1;
            break;
        case 15:
        case 16:
            bytes_per_pixel = 2;
            break;
        case 24:
            bytes_per_pixel = 3;
            break;
        case 32:
            bytes_per_pixel = 4;
            break;
        default:
            // Leaving here for unknown depths means the default case of the pixel loop below sees
            // only 24 and 32.
            return {};
    }
    // Must precede blank_image, where a negative size cast to size_t would become a huge
    // allocation.
    if (width <= 0 || height <= 0)
        return {};
    rgb_image image = blank_image(width, height);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The division discards a pixel cut off at the end of the memory: 100 bytes at 24 bits give 33
    // pixels, and the odd byte is not read.
    const std::size_t whole = std::min(pixels, bytes / static_cast<std::size_t>(bytes_per_pixel));
    for (std::size_t p = 0; p < whole; ++p) {
        const std::uint8_t* s = memory + p * static_cast<std::size_t>(bytes_per_pixel);
        std::uint8_t* d = &image.rgb[p * 3];
        switch (bits_per_pixel) {
            case 8: {
                auto c = dac_colour(dac, s[0]);
                std::copy(c.begin(), c.end(), d);
                break;
            }
            case 15: {  // x:5:5:5, red in bits 14..10
                // Low byte first: bytes 00h, 7Ch form 7C00h, whose red field is 31 and scales to
                // 255.
                unsigned w = static_cast<unsigned>(s[0] | s[1] << 8);
                d[0] = scale_component((w >> 10) & 0x1F, 31);
                d[1] = scale_component((w >> 5) & 0x1F, 31);
                d[2] = scale_component(w & 0x1F, 31);
                break;
            }
            case 16: {  // 5:6:5, red in bits 15..11
                unsigned w = static_cast<unsigned>(s[0] | s[1] << 8);
                d[0] = scale_component((w >> 11) & 0x1F, 31);
                // Green has six bits here, so its maximum is 63; dividing by 31 would overflow the
                // byte.
                d[1] = scale_component((w >> 5) & 0x3F, 63);
                d[2] = scale_component(w & 0x1F, 31);
                break;
            }
            default:  // 24 and 32 bits: blue, green, red in memory order
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                break;
        }
    }
    return image;
}

rgb_image render_planar_frame(const std::array<const std::uint8_t*, 4>& planes, std::size_t bytes,
                              int width, int height, const platform::vga_dac& dac) {
    if (width <= 0 || height <= 0)
        return {};
    std::array<std::array<std::uint8_t, 3>, 16> colours{};
    for (std::uint8_t c = 0; c < 16; ++c)
        colours[c] = dac_colour(dac, platform::machine::text_colour_dac_index(c));
    rgb_image image = blank_image(width, height);
    // Rows start on a byte boundary, so a width that is not a multiple of 8 rounds up: 9 pixels
    // take 2 bytes.
    const std::size_t line_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::uint8_t* d = image.rgb.data();
    for (int y = 0; y < height; ++y) {
        // `d` moves along with x and is not reset per row, which relies on the picture having no
        // padding between rows.
        for (int x = 0; x < width; ++x, d += 3) {
            std::size_t at =
                static_cast<std::size_t>(y) * line_bytes + static_cast<std::size_t>(x) / 8;
            std::uint8_t colour = 0;
            // `bytes` bounds each plane separately. Beyond it the pixel keeps colour 0, which
            // still goes through the DAC and so need not be black, unlike in render_linear_frame.
            if (at < bytes) {
                // Pixel 10 is in the row's second byte, at bit 5; if only planes 0 and 2 have that
                // bit set, the colour is 5.
                const unsigned bit = 7 - static_cast<unsigned>(x) % 8;
                for (unsigned n = 0; n < 4; ++n)
                    colour = static_cast<std::uint8_t>(colour | ((planes[n][at] >> bit) & 1) << n);
            }
            std::copy(colours[colour].begin(), colours[colour].end(), d);
        }
    }
    return image;
}

rgb_image render_screen(const platform::machine& m, text_cell_width cell_width) {
    platform::machine::display_geometry g = m.geometry();
    if (g.text)
        return render_text_cells(m.text_memory(), m.font_8x16(), m.dac(), cell_width);
    const std::span<const std::uint8_t> vram = m.video_memory();
    // All four planes point at the same bytes, so the size passed is that of the whole video
    // memory, not a quarter of it.
    if (g.bits_per_pixel == 4)
        return render_planar_frame({vram.data(), vram.data(), vram.data(), vram.data()},
                                   vram.size(), g.width, g.height, m.dac());
    return render_linear_frame(vram.data(), vram.size(), g.width, g.height, g.bits_per_pixel,
                               m.dac());
}

}  // namespace host
