// A raw dump of what the emulated display holds, for tests that compare bytes.
//
// Layout, little-endian, 72364 bytes:
//   offset     size   what
//   0          8      "TMDUMP" 00h 01h (magic and format version 1)
//   8          2      current video mode (03h, 13h or the VBE mode number)
//   10         2      BIOS cursor bytes: column (0040:0050), row (0040:0051)
//   12         768    DAC, 256 entries of red, green, blue, 6 bits each
//   780        65536  the A000h window as the processor reads it
//   66316      4000   text memory from B800:0000 (page 0, 80x25 cells)
//   70316      2048   the 8x8 font that the video BIOS hands out
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/output_file.h"
#include "platform/machine.h"

namespace host {

struct dump_layout {
    static constexpr std::size_t magic = 0;
    static constexpr std::size_t magic_bytes = 8;
    static constexpr std::size_t video_mode = 8;
    static constexpr std::size_t cursor = 10;
    static constexpr std::size_t dac = 12;
    static constexpr std::size_t dac_bytes = 768;
    static constexpr std::size_t window = dac + dac_bytes;
    static constexpr std::size_t window_bytes = platform::window_bytes;
    static constexpr std::size_t text = window + window_bytes;
    static constexpr std::size_t text_bytes = 80 * 25 * 2;
    static constexpr std::size_t font = text + text_bytes;
    static constexpr std::size_t font_bytes = 256 * 8;
    static constexpr std::size_t total = font + font_bytes;
};
static_assert(dump_layout::window == 780 && dump_layout::text == 66316 &&
              dump_layout::font == 70316 && dump_layout::total == 72364);

inline constexpr std::uint8_t dump_magic[dump_layout::magic_bytes] = {'T', 'M', 'D',  'U',
                                                                      'M', 'P', 0x00, 0x01};

std::vector<std::uint8_t> machine_dump(const platform::machine& m);

// The dump written to `path`, replacing it; false with a reason in *error.
bool write_dump(const std::filesystem::path& path, const platform::machine& m, std::string* error);
bool write_dump(const output_place& place, const platform::machine& m, std::string* error);

}  // namespace host
