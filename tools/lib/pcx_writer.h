// A PCX writer for the tools, the tests and the fuzz corpus: headers with any
// field values, and run-length data the way the usual writers encode it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

struct pcx_fields {
    std::uint8_t manufacturer = 10;  // ZSoft
    std::uint8_t version = 5;        // 3.0, with a 256-colour palette
    std::uint8_t encoding = 1;       // run-length
    std::uint8_t bits_per_pixel = 8;
    std::uint8_t planes = 1;
    std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // -1: Xmax - Xmin + 1 rounded up to even, as the format asks.
    int bytes_per_line = -1;
    std::uint16_t hdpi = 72, vdpi = 72;
    std::uint16_t palette_info = 1;  // colour
    std::uint16_t hscreen = 0, vscreen = 0;
};

// The 128 header bytes.
std::vector<std::uint8_t> pcx_header(const pcx_fields& f);

// One plane of one line, run-length encoded: runs of 2 to 63 equal bytes
// become a count byte (C0h | n) and the value; a single byte goes as it is
// unless its two top bits are set, which would read as a count, so it goes as
// a run of one. No run crosses the end.
void pcx_encode(const std::uint8_t* bytes, std::size_t n, std::vector<std::uint8_t>& out);

// The 0Ch mark and the 768 palette bytes.
void pcx_append_palette(const std::array<std::uint8_t, 768>& palette,
                        std::vector<std::uint8_t>& out);

// A 256-colour picture: width x height indices, rows top to bottom; each line
// is padded to the even plane length with `pad`; then the palette.
std::vector<std::uint8_t> pcx_8bit(int width, int height, const std::vector<std::uint8_t>& indices,
                                   const std::array<std::uint8_t, 768>& palette,
                                   std::uint8_t pad = 0);
// A true-colour picture: width x height pixels of red, green, blue; each line
// holds the red plane, then green, then blue, each padded with `pad`.
std::vector<std::uint8_t> pcx_24bit(int width, int height, const std::vector<std::uint8_t>& rgb,
                                    std::uint8_t pad = 0);

}  // namespace tools
