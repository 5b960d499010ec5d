/*
 * Builds the default colour tables for text and 256-colour modes as 256 red, green, blue triples
 * with components of 0..63. Each loader blacks out the whole table before writing its entries, so
 * nothing of an earlier palette survives. The 256-colour loader lays its blocks end to end by
 * fixed start index.
 */
#include "platform/vga_palette.h"

#include <algorithm>

namespace platform {

namespace {

// Nothing is clamped or checked here: i must stay within 0..255 and the components within 0..63.
void set(std::array<std::uint8_t, 768>& rgb, int i, int r, int g, int b) {
    rgb[i * 3] = static_cast<std::uint8_t>(r);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>(g);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>(b);
}

// One ring of 24 hues from blue through magenta, red, yellow, green and cyan back
// towards blue: `hi` is the full component, `lo` the absent one, `steps` the three
// values between them.
void hue_ring(std::array<std::uint8_t, 768>& rgb, int first, int hi, int lo,
              const int (&steps)[3]) {
    int ramp_up[5] = {lo, steps[0], steps[1], steps[2], hi};
    int i = first;
    // Each of the six runs stops one step short of its end colour, which the next run writes
    // first, so no corner appears twice. With first = 32, pure blue is 32, magenta 36 and red 40.
    for (int s = 0; s < 4; ++s)
        set(rgb, i++, ramp_up[s], lo, hi);  // blue -> magenta
    for (int s = 4; s > 0; --s)
        set(rgb, i++, hi, lo, ramp_up[s]);  // magenta -> red
    for (int s = 0; s < 4; ++s)
        set(rgb, i++, hi, ramp_up[s], lo);  // red -> yellow
    for (int s = 4; s > 0; --s)
        set(rgb, i++, ramp_up[s], hi, lo);  // yellow -> green
    for (int s = 0; s < 4; ++s)
        set(rgb, i++, lo, hi, ramp_up[s]);  // green -> cyan
    for (int s = 4; s > 0; --s)
        set(rgb, i++, lo, ramp_up[s], hi);  // cyan -> blue
}

}  // namespace

void load_default_palette_text(std::array<std::uint8_t, 768>& rgb) {
    rgb.fill(0);
    for (int i = 0; i < 64; ++i) {
        // Bits 0..2 add 42 and bits 3..5 add 21, so a component peaks at 63. Entry 20 (bits 2 and
        // 4) gives 42, 21, 0.
        int b = (i & 1 ? 42 : 0) + (i & 8 ? 21 : 0);
        int g = (i & 2 ? 42 : 0) + (i & 16 ? 21 : 0);
        int r = (i & 4 ? 42 : 0) + (i & 32 ? 21 : 0);
        set(rgb, i, r, g, b);
    }
}

void load_default_palette_256(std::array<std::uint8_t, 768>& rgb) {
    rgb.fill(0);
    static constexpr int cga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i)
        set(rgb, i, cga[i][0], cga[i][1], cga[i][2]);
    static constexpr int grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        set(rgb, 16 + i, grey[i], grey[i], grey[i]);
    // Three peak levels (63, 28, 16) with three rising floors each; nine rings of 24 fill 32..247
    // exactly, so a start index cannot move alone.
    hue_ring(rgb, 32, 63, 0, {16, 31, 47});
    hue_ring(rgb, 56, 63, 31, {39, 47, 55});
    hue_ring(rgb, 80, 63, 45, {49, 54, 58});
    hue_ring(rgb, 104, 28, 0, {7, 14, 21});
    hue_ring(rgb, 128, 28, 14, {17, 21, 24});
    hue_ring(rgb, 152, 28, 20, {22, 24, 26});
    hue_ring(rgb, 176, 16, 0, {4, 8, 12});
    hue_ring(rgb, 200, 16, 8, {10, 12, 14});
    hue_ring(rgb, 224, 16, 11, {12, 13, 15});
    // 248..255 stay black.
}

}  // namespace platform
