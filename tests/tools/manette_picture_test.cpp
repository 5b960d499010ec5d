// The bundled picture assets/Manette.pcx, decoded here on its own (not by the
// tester's reader), against what the live display and the menu expect of it:
// the format the reader accepts, the bar tracks in colour 2 and nothing that
// the bars could light by mistake, the eight hat arrows, the two menu colours
// that the program derives from the palette, and plain, readable areas under
// the texts it writes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pcx_writer.h"

namespace tools {
namespace {

constexpr int width = 320;
constexpr int height = 200;

struct rgb6 {
    int r = 0, g = 0, b = 0;  // DAC components, 0..63, as the program loads them
};

struct decoded_picture {
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> pixels;  // width * height palette indices
    std::array<rgb6, 256> palette{};
    std::size_t data_end = 0;    // file offset just after the last line's data
    int lines_with_overrun = 0;  // lines where a run went past the 320th byte
    std::string error;           // empty when the file decoded
};

int read16(const std::vector<std::uint8_t>& f, std::size_t at) {
    return f[at] | (f[at + 1] << 8);
}

decoded_picture decode(std::vector<std::uint8_t> file) {
    decoded_picture d;
    d.file = std::move(file);
    const std::vector<std::uint8_t>& f = d.file;
    if (f.size() < 128 + 769) {
        d.error = "file too short";
        return d;
    }
    d.pixels.assign(width * height, 0);
    std::size_t at = 128;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            if (at >= f.size()) {
                d.error = "data ends in line " + std::to_string(y);
                return d;
            }
            int count = 1;
            std::uint8_t value = f[at++];
            if (value >= 0xC0) {
                count = value & 0x3F;
                if (at >= f.size()) {
                    d.error = "run without a value in line " + std::to_string(y);
                    return d;
                }
                value = f[at++];
            }
            for (int i = 0; i < count; ++i, ++x)
                if (x < width)
                    d.pixels[y * width + x] = value;
        }
        if (x > width)
            ++d.lines_with_overrun;
    }
    d.data_end = at;
    const std::size_t pal = f.size() - 768;
    for (int i = 0; i < 256; ++i)
        d.palette[i] = {f[pal + 3 * i] >> 2, f[pal + 3 * i + 1] >> 2, f[pal + 3 * i + 2] >> 2};
    return d;
}

const decoded_picture& manette() {
    static const decoded_picture picture = [] {
        const char* source = std::getenv("TM_SOURCE_DIR");
        if (source == nullptr) {
            decoded_picture d;
            d.error = "TM_SOURCE_DIR is not set";
            return d;
        }
        const std::filesystem::path path = std::filesystem::path(source) / "assets" / "Manette.pcx";
        if (!std::filesystem::exists(path)) {
            decoded_picture d;
            d.error = path.string() + " is missing";
            return d;
        }
        return decode(testing_support::read_file(path));
    }();
    return picture;
}

class ManettePicture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(manette().error, "");
        ASSERT_EQ(manette().pixels.size(), std::size_t(width * height));
    }
    static std::uint8_t at(int x, int y) { return manette().pixels[y * width + x]; }
    static const rgb6& colour(int index) { return manette().palette[index]; }
};

// The searches of the palette module, on the loaded 6-bit palette: entry 0
// first, then 255 down to 1, an equal brightness replacing the best so far.
int brightest(const std::array<rgb6, 256>& pal) {
    int best = 0, best_sum = 0;
    for (int counter = 256; counter >= 1; --counter) {
        const rgb6& c = pal[counter % 256];
        if (c.r + c.g + c.b >= best_sum)
            best = counter % 256, best_sum = c.r + c.g + c.b;
    }
    return best;
}

int darkest(const std::array<rgb6, 256>& pal) {
    int best = 0, best_sum = 255;
    for (int counter = 256; counter >= 1; --counter) {
        const rgb6& c = pal[counter % 256];
        if (c.r + c.g + c.b <= best_sum)
            best = counter % 256, best_sum = c.r + c.g + c.b;
    }
    return best;
}

double luma(const rgb6& c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// Bar areas with the scale of 32 (inclusive).
struct box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
constexpr box axis3_area{5, 112, 68, 124};
constexpr box axis4_area{100, 87, 112, 150};

TEST_F(ManettePicture, HeaderFieldsAreThoseTheReaderAccepts) {
    struct field {
        const char* name;
        std::size_t offset;
        int bytes;
        int expected;
    };
    const field fields[] = {
        {"Manufacturer", 0, 1, 10},   {"Version", 1, 1, 5}, {"Encoding", 2, 1, 1},
        {"BitsPerPixel", 3, 1, 8},    {"Xmin", 4, 2, 0},    {"Ymin", 6, 2, 0},
        {"Xmax", 8, 2, 319},          {"Ymax", 10, 2, 199}, {"NPlanes", 65, 1, 1},
        {"BytesPerLine", 66, 2, 320},
    };
    const std::vector<std::uint8_t>& f = manette().file;
    for (const field& fd : fields) {
        const int value = fd.bytes == 1 ? f[fd.offset] : read16(f, fd.offset);
        EXPECT_EQ(value, fd.expected) << fd.name;
    }
}

TEST_F(ManettePicture, LinesEndOnTheirLastByteAndThePaletteFollows) {
    const decoded_picture& d = manette();
    EXPECT_EQ(d.lines_with_overrun, 0);
    // The data runs up to the 0Ch mark and the 768 palette bytes, nothing between.
    EXPECT_EQ(d.data_end, d.file.size() - 769);
    EXPECT_EQ(d.file[d.file.size() - 769], 0x0C);
}

TEST_F(ManettePicture, BarColour10IsNeverDrawn) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_NE(at(x, y), 10) << "at (" << x << ", " << y << ")";
}

TEST_F(ManettePicture, Colour2CoversExactlyTheTwoBarTracks) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool track = axis3_area.contains(x, y) || axis4_area.contains(x, y);
            ASSERT_EQ(at(x, y) == 2, track) << "at (" << x << ", " << y << ")";
        }
}

// The live display's bar boxes, recoloured as the drawing module does it:
// frame offsets y * 320 + x in 16 bits, so a box with a negative x starts
// at the end of the row above.
void recolour(std::vector<std::uint8_t>& frame, int x, int y, int w, int h, std::uint8_t from,
              std::uint8_t to) {
    if (w == 0 || h == 0)
        return;
    std::uint16_t offset = static_cast<std::uint16_t>(y * 320 + x);
    for (int row = 0; row < h; ++row, offset = static_cast<std::uint16_t>(offset + 320))
        for (int col = 0; col < w; ++col) {
            const std::uint16_t o = static_cast<std::uint16_t>(offset + col);
            if (o < frame.size() && frame[o] == from)
                frame[o] = to;
        }
}

void draw_bar(std::vector<std::uint8_t>& frame, int axis, int v, std::uint8_t from,
              std::uint8_t to) {
    if (axis == 3)
        recolour(frame, v < 0 ? 37 + v : 37, 112, v < 0 ? -v : v, 13, from, to);
    else
        recolour(frame, 100, v < 0 ? 119 + v : 119, 13, v < 0 ? -v : v, from, to);
}

TEST_F(ManettePicture, BarsLightOnlyTheirOwnTrackAndGoAwayCleanly) {
    struct bar_case {
        int axis;
        int value;
        box lit;  // where the bar should show
    };
    // -100 is what a two-axis stick leaves on axes 3 and 4: the axis 3 box
    // then wraps into rows 111..123 at x 257..319, and the axis 4 box reaches
    // up to y 19; only the track may light.
    const bar_case cases[] = {
        {3, 1, {37, 112, 37, 124}},     {3, 20, {37, 112, 56, 124}},
        {3, 32, {37, 112, 68, 124}},    {3, -1, {36, 112, 36, 124}},
        {3, -32, {5, 112, 36, 124}},    {3, -100, {5, 112, 36, 124}},
        {4, 1, {100, 119, 112, 119}},   {4, 32, {100, 119, 112, 150}},
        {4, -7, {100, 112, 112, 118}},  {4, -32, {100, 87, 112, 118}},
        {4, -100, {100, 87, 112, 118}},
    };
    for (const bar_case& c : cases) {
        std::vector<std::uint8_t> frame = manette().pixels;
        draw_bar(frame, c.axis, c.value, 2, 10);
        int lit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool is_lit = frame[y * width + x] == 10;
                lit += is_lit;
                EXPECT_EQ(is_lit, c.lit.contains(x, y))
                    << "axis " << c.axis << " at " << c.value << ": (" << x << ", " << y << ")";
            }
        EXPECT_EQ(lit, (c.lit.x1 - c.lit.x0 + 1) * (c.lit.y1 - c.lit.y0 + 1))
            << "axis " << c.axis << " at " << c.value;
        draw_bar(frame, c.axis, c.value, 10, 2);
        EXPECT_TRUE(frame == manette().pixels) << "axis " << c.axis << " at " << c.value;
    }
}

TEST_F(ManettePicture, HatArrowsPointTheirWayInDarkRed) {
    struct centroid {
        double x = 0, y = 0;
        int count = 0;
    };
    std::array<centroid, 8> arrows{};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) >= 248) {
                centroid& c = arrows[at(x, y) - 248];
                c.x += x, c.y += y, ++c.count;
            }
    for (int i = 0; i < 8; ++i) {
        ASSERT_GE(arrows[i].count, 8) << "entry " << 248 + i << " is (nearly) absent";
        arrows[i].x /= arrows[i].count, arrows[i].y /= arrows[i].count;
        // Unlit, as the display leaves them until a hat moves.
        EXPECT_EQ(colour(248 + i).r, 30) << "entry " << 248 + i;
        EXPECT_EQ(colour(248 + i).g + colour(248 + i).b, 0) << "entry " << 248 + i;
    }
    for (int hat = 0; hat < 2; ++hat) {
        const centroid& up = arrows[4 * hat];
        const centroid& down = arrows[4 * hat + 1];
        const centroid& left = arrows[4 * hat + 2];
        const centroid& right = arrows[4 * hat + 3];
        const double cx = (up.x + down.x + left.x + right.x) / 4;
        const double cy = (up.y + down.y + left.y + right.y) / 4;
        SCOPED_TRACE("hat " + std::to_string(hat + 1));
        EXPECT_LT(up.y, cy - 3);
        EXPECT_GT(down.y, cy + 3);
        EXPECT_LT(left.x, cx - 3);
        EXPECT_GT(right.x, cx + 3);
        EXPECT_NEAR(up.x, cx, 1.0);
        EXPECT_NEAR(down.x, cx, 1.0);
        EXPECT_NEAR(left.y, cy, 1.0);
        EXPECT_NEAR(right.y, cy, 1.0);
        // A hat is a little cross, not arrows scattered over the picture.
        EXPECT_LT(right.x - left.x, 30);
        EXPECT_LT(down.y - up.y, 30);
    }
}

TEST_F(ManettePicture, MenuColoursAreACleanWhiteAndACleanBlack) {
    const int light = brightest(manette().palette);
    const int dark = darkest(manette().palette);
    EXPECT_NE(light, dark);
    EXPECT_NE(light, 103);
    EXPECT_NE(dark, 103);
    EXPECT_EQ(colour(light).r + colour(light).g + colour(light).b, 3 * 63) << "entry " << light;
    EXPECT_EQ(colour(dark).r + colour(dark).g + colour(dark).b, 0) << "entry " << dark;
}

TEST_F(ManettePicture, TextsSitOnPlainAreas) {
    struct area {
        const char* name;
        box where;
        int colour;  // -1: any colour, but one only
    };
    const area areas[] = {
        {"button list", {5, 11, 67, 58}, 79},
        {"axis values", {238, 100, 300, 131}, 103},
        {"chosen type", {0, 184, 319, 199}, -1},
    };
    for (const area& a : areas) {
        const int expected = a.colour >= 0 ? a.colour : at(a.where.x0, a.where.y0);
        for (int y = a.where.y0; y <= a.where.y1; ++y)
            for (int x = a.where.x0; x <= a.where.x1; ++x)
                ASSERT_EQ(at(x, y), expected) << a.name << " at (" << x << ", " << y << ")";
    }
}

TEST_F(ManettePicture, InksStandOutFromTheirBackgrounds) {
    const int light = brightest(manette().palette);
    const int dark = darkest(manette().palette);
    const int band = at(0, 190);
    struct pair {
        const char* what;
        int ink;
        int ground;
    };
    const pair pairs[] = {
        {"button labels", 15, 79},
        {"pressed button", 14, 79},
        {"released button", 7, 79},
        {"axis values", 15, 103},
        {"menu text", light, 103},
        {"menu highlight", dark, 103},
        {"'Manette selectionnee'", light, band},
        {"chosen type", dark, band},
        {"lit bar on its track", 10, 2},
    };
    for (const pair& p : pairs)
        EXPECT_GE(std::abs(luma(colour(p.ink)) - luma(colour(p.ground))), 20.0)
            << p.what << ": ink " << p.ink << " on " << p.ground;
}

TEST_F(ManettePicture, MarkerShowsWhereverItCanStand) {
    // The marker is one pixel of colour 14 over x 144..208, y 10..74.
    for (int y = 10; y <= 74; ++y)
        for (int x = 144; x <= 208; ++x) {
            ASSERT_NE(at(x, y), 14) << "at (" << x << ", " << y << ")";
            ASSERT_GE(std::abs(luma(colour(14)) - luma(colour(at(x, y)))), 20.0)
                << "colour " << int(at(x, y)) << " at (" << x << ", " << y << ")";
        }
}

}  // namespace
}  // namespace tools
