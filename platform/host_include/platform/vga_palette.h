// The DAC contents a VGA BIOS loads on a mode set.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Mode 13h: 16 CGA colours, 16 greys, 216 hues in nine rings of 24, 8 black.
void load_default_palette_256(std::array<std::uint8_t, 768>& rgb);
// Mode 03h: the 64 EGA colours in entries 0..63 (rgbRGB bits), the rest black.
void load_default_palette_text(std::array<std::uint8_t, 768>& rgb);

}  // namespace platform
