// The reader against a plain byte-at-a-time decoder of the same rules, on
// random data of every shape: well-formed pictures, and byte streams where
// runs cross the ends of lines and planes, C0h runs of nothing, long rows of
// bytes of C0h and above (where only the order tells a count from a value),
// data that ends early and data longer than the picture, read through read
// buffers of every size so that items straddle the fills. 8-bit pictures
// also on the direct-colour modes, which read the line buffer three bytes a
// pixel, far past the decoded line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/tester/pcx/pcx_fixture.h"

using testing_support::pcx_encode;
using testing_support::pcx_fields;
using testing_support::pcx_header;
using testing_support::pcx_machine;

namespace {

struct picture {
    int plane = 0;  // bytes of one plane of a line in the file
    int drawn = 0;  // pixels of a line that reach the screen
    int lines = 0;
    int planes = 1;  // 1 (palette indices) or 3 (red, green, blue)
    std::vector<std::uint8_t> file;
};

int bytes_per_pixel(int bits) {
    return bits == 8 ? 1 : bits <= 16 ? 2 : bits / 8;
}

// `pixels` pixels of blue, green, red into the mode's own format.
void convert(const std::uint8_t* bgr, int pixels, int bits, std::uint8_t* out) {
    for (int i = 0; i < pixels; ++i, bgr += 3) {
        const unsigned b = bgr[0], g = bgr[1], r = bgr[2];
        unsigned value = 0;
        if (bits == 15)
            value = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        else if (bits == 16)
            value = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        else
            value = r << 16 | g << 8 | b;
        for (int k = 0; k < bytes_per_pixel(bits); ++k)
            *out++ = static_cast<std::uint8_t>(value >> (8 * k));
    }
}

// What the screen must hold after the picture is shown at 0, 0 on a mode
// `screen_width` pixels wide of `bits` bits a pixel: the rules taken
// literally, one byte at a time, in a line buffer that starts as `line` (what
// the reader's own held before) and keeps the excess of runs.
std::vector<std::uint8_t> reference(const picture& p, int screen_width, int bits,
                                    std::vector<std::uint8_t> line) {
    const std::size_t end = p.planes == 1 ? p.file.size() - 768 : p.file.size();
    std::size_t at = 128;
    auto next = [&]() -> std::uint8_t { return at < end ? p.file[at++] : std::uint8_t{0}; };
    const int bytes = p.planes == 1 ? 1 : 3;
    const int out_bytes = bytes_per_pixel(bits);
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(screen_width * out_bytes * p.lines),
                                     0);
    for (int y = 0; y < p.lines; ++y) {
        for (int plan = 0; plan < p.planes; ++plan) {
            std::size_t position = p.planes == 1 ? 0 : static_cast<std::size_t>(2 - plan);
            const std::size_t step = static_cast<std::size_t>(bytes);
            int pixels = 0;
            while (pixels < p.plane) {
                std::uint8_t b = next();
                int count = 1;
                if (b >= 0xC0) {
                    count = b & 0x3F;
                    b = next();
                }
                for (int k = 0; k < count; ++k, position += step)
                    line[position] = b;
                pixels += count;
            }
        }
        std::uint8_t* row = screen.data() + static_cast<long>(y) * screen_width * out_bytes;
        if (bits == 8 || bits == 24)
            std::copy_n(line.begin(), p.drawn * out_bytes, row);
        else
            convert(line.data(), p.drawn, bits, row);
    }
    return screen;
}

pcx_fields header_fields(int width, int lines, int planes) {
    pcx_fields f;
    f.xmax = static_cast<std::uint16_t>(width - 1);
    f.ymax = static_cast<std::uint16_t>(lines - 1);
    f.planes = static_cast<std::uint8_t>(planes);
    return f;
}

void add_palette(picture& p) {
    if (p.planes != 1)
        return;
    p.file.push_back(0x0C);
    for (int i = 0; i < 768; ++i)
        p.file.push_back(static_cast<std::uint8_t>(i * 13));
}

// A picture encoded the usual way, from rows with runs of random lengths and
// values drawn from `values` (a small set gives long runs, 256 gives noise).
picture encoded(std::mt19937& rng, int width, int lines, int planes, int values) {
    picture p;
    p.plane = width + (width & 1);
    p.drawn = p.plane;
    p.lines = lines;
    p.planes = planes;
    p.file = pcx_header(header_fields(width, lines, planes));
    std::uniform_int_distribution<int> value(0, values - 1), run(1, 90);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(p.plane));
    for (int y = 0; y < lines * planes; ++y) {
        for (std::size_t x = 0; x < row.size();) {
            auto v = static_cast<std::uint8_t>(values == 256 ? value(rng) : 0xBE + value(rng));
            for (int n = run(rng) % (values == 256 ? 3 : 90) + 1; n > 0 && x < row.size(); --n)
                row[x++] = v;
        }
        pcx_encode(row.data(), row.size(), p.file);
    }
    add_palette(p);
    return p;
}

// A stream of `bytes` random items, whatever the line structure: a share
// `share_runs` of bytes of C0h and above (counts 0 to 63), the rest single
// bytes; the values of runs as random as the rest.
picture stream(std::mt19937& rng, int width, int lines, int planes, double share_runs,
               std::size_t bytes) {
    picture p;
    p.plane = width + (width & 1);
    p.drawn = p.plane;
    p.lines = lines;
    p.planes = planes;
    p.file = pcx_header(header_fields(width, lines, planes));
    std::bernoulli_distribution is_run(share_runs);
    std::uniform_int_distribution<int> any(0, 255), low(0, 0xBF), high(0xC0, 0xFF);
    while (p.file.size() < 128 + bytes)
        p.file.push_back(static_cast<std::uint8_t>(is_run(rng) ? high(rng) : low(rng)));
    // Now and then a value that is itself C0h or more, right after a count.
    for (std::size_t i = 129; i < p.file.size(); i += 37)
        if (p.file[i - 1] >= 0xC0)
            p.file[i] = static_cast<std::uint8_t>(any(rng) | 0xC0);
    add_palette(p);
    return p;
}

// `bits` 0: the picture's own depth.
void check(const picture& p, int mode_width, int mode_height, std::uint64_t heap_bytes,
           int bits = 0) {
    if (bits == 0)
        bits = p.planes == 1 ? 8 : 24;
    pcx_machine m(mode_width, mode_height, bits, heap_bytes);
    const std::vector<std::uint8_t> before(ImagePCX::LignePCX.begin(), ImagePCX::LignePCX.end());
    ASSERT_EQ(m.show(p.file), -1);
    const std::vector<std::uint8_t> expected = reference(p, mode_width, bits, before);
    const std::uint8_t* vram = m.f.pc().video_memory().data();
    std::size_t first_difference = expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (vram[i] != expected[i]) {
            first_difference = i;
            break;
        }
    }
    ASSERT_EQ(first_difference, expected.size())
        << "screen byte " << first_difference << " is " << int{vram[first_difference]}
        << ", the rules give " << int{expected[first_difference]};
    // Nothing below the picture.
    const std::size_t below = expected.size() + static_cast<std::size_t>(mode_width) *
                                                    static_cast<std::size_t>(bytes_per_pixel(bits));
    for (std::size_t i = expected.size(); i < below; ++i)
        ASSERT_EQ(vram[i], 0) << i;
}

}  // namespace

TEST(DecodeReference, WellFormedPicturesOfEveryWidth) {
    std::mt19937 rng(20240611);
    const int widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 127, 128, 129, 200, 319, 320};
    for (int planes : {1, 3}) {
        for (int width : widths) {
            for (int values : {3, 256}) {
                SCOPED_TRACE(std::to_string(planes) + " planes, width " + std::to_string(width) +
                             ", values " + std::to_string(values));
                check(encoded(rng, width, 12, planes, values), 320, 200, 400'000);
            }
        }
    }
}

TEST(DecodeReference, ArbitraryStreamsReadThroughBuffersOfEverySize) {
    std::mt19937 rng(77);
    struct cas {
        int width, lines;
        double share_runs;
        std::size_t bytes;  // of data; shorter than the picture needs, or longer
    };
    const cas cases[] = {
        {320, 60, 0.25, 12'000}, {320, 60, 0.5, 30'000},  {319, 40, 0.9, 20'000},
        {318, 50, 0.99, 9'000},  {64, 100, 0.6, 5'000},   {1, 150, 0.7, 900},
        {250, 8, 0.25, 200},     {320, 20, 0.02, 40'000},
    };
    for (int planes : {1, 3}) {
        for (const cas& c : cases) {
            for (std::uint64_t heap : {256u, 300u, 1'000u, 4'099u, 400'000u}) {
                SCOPED_TRACE(std::to_string(planes) + " planes, width " + std::to_string(c.width) +
                             ", share " + std::to_string(c.share_runs) + ", heap " +
                             std::to_string(heap));
                check(stream(rng, c.width, c.lines, planes, c.share_runs, c.bytes), 320, 200, heap);
            }
        }
    }
}

TEST(DecodeReference, LargePicturesAcrossManyFills) {
    std::mt19937 rng(5);
    for (int planes : {1, 3}) {
        SCOPED_TRACE(planes);
        check(encoded(rng, 1024, 120, planes, 256), 1024, 768, 400'000);
        check(stream(rng, 1024, 100, planes, 0.4, 200'000), 1024, 768, 400'000);
        check(stream(rng, 1023, 90, planes, 0.8, 150'000), 1024, 768, 70'001);
    }
}

TEST(DecodeReference, LinesWiderThanTheyAreDrawn) {
    // BytesPerLine larger than the width: each plane holds bytes that are
    // decoded but never drawn.
    std::mt19937 rng(9);
    for (int planes : {1, 3}) {
        for (double share : {0.1, 0.6}) {
            SCOPED_TRACE(std::to_string(planes) + " planes, share " + std::to_string(share));
            picture p = stream(rng, 100, 30, planes, share, 8'000);
            p.plane = 130;
            p.drawn = 100;
            p.file[66] = 130;
            p.file[67] = 0;
            check(p, 320, 200, 1'000);
        }
    }
}

TEST(DecodeReference, EightBitPicturesOnDirectColourModes) {
    // Three bytes a pixel are read from the line buffer: past the decoded line
    // lie the excess of the line's last run and what earlier lines and
    // pictures left there, and nothing else.
    std::mt19937 rng(31);
    for (int bits : {15, 16, 24, 32}) {
        for (int width : {1, 2, 15, 16, 17, 31, 33, 100, 319, 320}) {
            for (double share : {0.05, 0.5, 0.95}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width) +
                             ", share " + std::to_string(share));
                check(stream(rng, width, 30, 1, share, static_cast<std::size_t>(width) * 40), 320,
                      200, 400'000, bits);
            }
            SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width));
            check(encoded(rng, width, 20, 1, 3), 320, 200, 1'000, bits);
        }
    }
}

TEST(DecodeReference, TheBundledPictureOnDirectColourModes) {
    std::filesystem::path assets =
        std::filesystem::path(__FILE__).parent_path() / "../../../assets";
    if (const char* src = std::getenv("TM_SOURCE_DIR"))
        assets = std::filesystem::path(src) / "assets";
    picture p;
    p.file = testing_support::read_file(assets / "Manette.pcx");
    ASSERT_GT(p.file.size(), 128u + 769u);
    const int xmax = p.file[8] | p.file[9] << 8;
    ASSERT_EQ(p.file[4] | p.file[5] << 8 | p.file[6] << 16 | p.file[7] << 24, 0) << "origin";
    p.plane = xmax + 1 + ((xmax + 1) & 1);
    ASSERT_EQ(p.file[66] | p.file[67] << 8, p.plane);
    p.drawn = p.plane;
    p.lines = (p.file[10] | p.file[11] << 8) + 1;
    for (int bits : {15, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        check(p, 320, 200, 400'000, bits);
    }
}
