// Writes the fuzzer's seed corpus into the folder given: small pictures of
// 8 and 24 bits, odd and even widths, long runs, C0h runs of 0, headers
// beyond the usual assumptions, a few that each header check refuses, and
// lines as wide as the line buffer takes, or one pixel wider, on the
// direct-colour modes (the mode is the fuzzer's choice from the header's
// reserved byte, see fuzz_pcx.cpp).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/pcx_writer.h"

using testing_support::pcx_fields;

namespace {

std::vector<std::uint8_t> pattern(int w, int h, int channels) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(w * h * channels));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::uint8_t>((i / 5) * 37 + (i % 3 == 0 ? 0xC3 : 0));
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pcx_corpus FOLDER\n");
        return 64;
    }
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    auto save = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        testing_support::write_file(out / name, bytes);
    };
    auto palette = testing_support::ramp_palette();
    save("8bit_4x4.pcx", testing_support::pcx_8bit(4, 4, pattern(4, 4, 1), palette));
    save("8bit_7x3_odd.pcx", testing_support::pcx_8bit(7, 3, pattern(7, 3, 1), palette, 0xC5));
    save("8bit_130x2_runs.pcx",
         testing_support::pcx_8bit(130, 2, std::vector<std::uint8_t>(260, 0xEE), palette));
    save("24bit_4x4.pcx", testing_support::pcx_24bit(4, 4, pattern(4, 4, 3)));
    save("24bit_5x2_odd.pcx", testing_support::pcx_24bit(5, 2, pattern(5, 2, 3), 9));

    auto raw = [&](pcx_fields f, std::vector<std::uint8_t> data) {
        std::vector<std::uint8_t> v = testing_support::pcx_header(f);
        v.insert(v.end(), data.begin(), data.end());
        return v;
    };
    pcx_fields f;
    f.xmax = 3;
    f.ymax = 1;
    save("run_of_zero.pcx", raw(f, {0xC0, 0x11, 0xC4, 0x22, 0xFF, 0x33}));
    pcx_fields origin = f;
    origin.xmin = 2;
    origin.ymin = 1;
    origin.xmax = 6;
    origin.ymax = 3;
    origin.bytes_per_line = 5;
    save("origin_not_zero.pcx", raw(origin, std::vector<std::uint8_t>(40, 0x21)));
    pcx_fields big = f;
    big.xmax = 400;
    big.ymax = 240;
    save("larger_than_mode.pcx", raw(big, {0xFF, 0x01, 0xFF, 0x02}));
    pcx_fields wrong = f;
    wrong.version = 3;
    save("version_3.pcx", raw(wrong, {}));
    wrong = f;
    wrong.bits_per_pixel = 1;
    wrong.planes = 4;
    save("16_colours.pcx", raw(wrong, {}));

    // The reserved byte picks the mode: 1, 2, 3 and 4 are 320x200 at 15, 16,
    // 24 and 32 bits.
    auto in_mode = [](std::vector<std::uint8_t> v, std::uint8_t mode) {
        v[64] = mode;
        return v;
    };
    // A line of `pixels` given as runs of 63.
    auto runs = [](int pixels) {
        std::vector<std::uint8_t> data;
        for (int n = 0; n < pixels; n += 63)
            data.insert(data.end(), {0xFF, 0x5A});
        return data;
    };
    auto with_palette = [&](std::vector<std::uint8_t> v) {
        tools::pcx_append_palette(palette, v);
        return v;
    };
    save("8bit_4x4_on_16_bits.pcx",
         in_mode(testing_support::pcx_8bit(4, 4, pattern(4, 4, 1), palette), 2));
    pcx_fields wide = f;
    wide.xmax = 9727;  // the widest 8-bit line a direct-colour mode can read
    wide.ymax = 0;
    save("8bit_widest_on_15_bits.pcx", in_mode(with_palette(raw(wide, runs(9728))), 1));
    wide.xmax = 9728;  // one pixel past it, through an odd BytesPerLine
    wide.bytes_per_line = 9729;
    save("8bit_one_past_on_32_bits.pcx", in_mode(with_palette(raw(wide, runs(9729))), 4));
    wide.xmax = 29121;  // the widest 8-bit line, refused where read three bytes a pixel
    wide.bytes_per_line = -1;
    save("8bit_widest_on_24_bits.pcx", in_mode(with_palette(raw(wide, runs(29122))), 3));
    wide.xmax = 9665;  // the widest 24-bit line
    wide.planes = 3;
    save("24bit_widest_on_32_bits.pcx", in_mode(raw(wide, runs(3 * 9666)), 4));
    return 0;
}
