// The display as a host's picture: the scalers, the rows that changed, the
// 8-bit fast path against render_screen, a host's own text screen, the text
// cursor and the unchanged-frame test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>

#include "host/common/picture.h"
#include "host/common/scalers.h"
#include "host/common/screen.h"
#include "tests/support/test_machine.h"

namespace {

using host::screen_rect;

// Gives each pixel its own index, y * w + x, as its value, so a scaled pixel tells exactly where
// it came from: in a frame 32 wide, 69 is column 5 of row 2.
host::packed_frame numbered_frame(int w, int h) {
    host::packed_frame f;
    f.width = w;
    f.height = h;
    f.pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < f.pixels.size(); ++i)
        f.pixels[i] = static_cast<std::uint32_t>(i);
    return f;
}

// One scaling job: the source size, the destination buffer as pitch by dst_h in pixels, and the
// rectangle in it that the picture fills. The members are filled by position, so their order
// matters to every list of cases.
struct scale_case {
    int src_w, src_h, pitch, dst_h;
    screen_rect fit;
};

// googletest finds this by its name and uses it to show a case in its reports; without it the case
// would appear as raw bytes.
void PrintTo(const scale_case& c, std::ostream* os) {
    *os << c.src_w << "x" << c.src_h << " onto " << c.pitch << "x" << c.dst_h;
}

// Empty, since it only carries the parameter. A second class is needed for the sharp scaler
// because each has its own list of sizes.
class Scaler : public ::testing::TestWithParam<scale_case> {};

TEST_P(Scaler, PicksTheNearestSourcePixelAndBandsJoinWithoutSeams) {
    const scale_case& c = GetParam();
    host::packed_frame src = numbered_frame(c.src_w, c.src_h);
    // A mark for pixels that must not be touched. The largest source here has 72 * 40 = 2880
    // pixels, so no pixel number can be mistaken for it.
    const std::uint32_t outside = 0xDEADBEEF;
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(c.pitch) * c.dst_h, outside);
    host::row_band rows = host::scale_rows(src, {0, c.src_h}, whole.data(), c.pitch, c.fit);
    // The returned band is in rows of the destination and ends one past its last row: a fit at y 4
    // with height 72 gives 4..76.
    EXPECT_EQ(rows, (host::row_band{c.fit.y, c.fit.y + c.fit.h}));
    for (int y = 0; y < c.dst_h; ++y) {
        for (int x = 0; x < c.pitch; ++x) {
            std::uint32_t got = whole[static_cast<std::size_t>(y) * c.pitch + x];
            bool inside =
                x >= c.fit.x && x < c.fit.x + c.fit.w && y >= c.fit.y && y < c.fit.y + c.fit.h;
            std::uint32_t want = outside;
            if (inside) {
                // Integer division rounds down, so the result stays inside the source. With 32
                // pixels on 37, the last column is 36 * 32 / 37 = 31; with 32 on 96, columns 3, 4
                // and 5 all show pixel 1.
                int sx = (x - c.fit.x) * c.src_w / c.fit.w;
                int sy = (y - c.fit.y) * c.src_h / c.fit.h;
                want = src.pixels[static_cast<std::size_t>(sy) * c.src_w + sx];
            }
            ASSERT_EQ(got, want) << "at " << x << "," << y;
        }
    }
    // Drawn band by band, in any cut, the picture is the same.
    std::vector<std::uint32_t> banded(whole.size(), outside);
    // Twenty rows are drawn as 0..7, 7..14 and 14..20, the minimum keeping the last band inside
    // the source. A row left out between two bands would keep the mark and differ from the whole
    // picture.
    for (int first = 0; first < c.src_h; first += 7)
        host::scale_rows(src, {first, std::min(first + 7, c.src_h)}, banded.data(), c.pitch, c.fit);
    EXPECT_EQ(banded, whole);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Scaler,
                         ::testing::Values(scale_case{32, 20, 96, 72, {0, 0, 96, 72}},
                                           scale_case{32, 20, 100, 80, {2, 4, 96, 72}},
                                           scale_case{32, 20, 41, 29, {0, 0, 37, 29}},  // odd
                                           scale_case{72, 40, 64, 48, {0, 0, 64, 48}},  // smaller
                                           scale_case{5, 3, 5, 3, {0, 0, 5, 3}}));      // 1:1

// A picture of pixels whose four bytes all differ from their neighbours'.
host::packed_frame random_frame(int w, int h, unsigned seed) {
    host::packed_frame f;
    f.width = w;
    f.height = h;
    // The generator's sequence is fixed by the standard, so a seed gives the same picture on every
    // run and platform. Calling again with the same arguments can therefore stand in for keeping a
    // copy.
    std::mt19937 random(seed);
    for (int i = 0; i < w * h; ++i)
        f.pixels.push_back(static_cast<std::uint32_t>(random()));
    return f;
}

std::vector<std::uint32_t> scaled(host::window_scaler scaler, const host::packed_frame& src,
                                  int pitch, int dst_h, screen_rect fit) {
    // The space around the picture starts with the mark, so comparing two results also compares
    // what the scalers did outside the rectangle.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * dst_h, 0xDEADBEEF);
    host::scale_frame_rows(scaler, src, {0, src.height}, out.data(), pitch, fit);
    return out;
}

TEST(SharpScaler, IsNearestNeighbourWhereTheSizeIsAWholeMultiple) {
    const scale_case cases[] = {
        {320, 200, 320, 200, {0, 0, 320, 200}},  // --scale 1 --aspect off: the same pixels
        {32, 20, 96, 60, {0, 0, 96, 60}},
        {32, 20, 100, 70, {2, 4, 64, 60}},  // 2 across, 3 down
        {5, 3, 5, 3, {0, 0, 5, 3}},
        {5, 3, 9, 7, {2, 3, 5, 3}},  // at its own size, away from the corner
    };
    for (const scale_case& c : cases) {
        // Random pixels make a blend of two neighbours almost sure to differ from both, so an
        // unwanted blend at a whole multiple shows.
        host::packed_frame src = random_frame(c.src_w, c.src_h, 3);
        EXPECT_EQ(scaled(host::window_scaler::sharp, src, c.pitch, c.dst_h, c.fit),
                  scaled(host::window_scaler::nearest, src, c.pitch, c.dst_h, c.fit))
            << c.src_w << "x" << c.src_h << " onto " << c.fit.w << "x" << c.fit.h;
    }
}

TEST(SharpScaler, GivesEveryRowTheSameShareAtTheDefault4To3Size) {
    // 200 rows on 720: nearest makes them 3 and 4 pixels tall. Here each white
    // row, alone on black, must light 3.6 rows' worth, give or take the blend
    // at its two seams, and every window row shows one row or blends two
    // neighbours.
    const int rows = 200, dest = 720;
    // One white row is tried at each position, because its place relative to the window rows
    // changes from row to row: row 1 begins at 3.6, row 2 at 7.2.
    for (int white = 0; white < rows; ++white) {
        // One column is enough, since only the vertical direction is measured.
        host::packed_frame src;
        src.width = 1;
        src.height = rows;
        src.pixels.assign(rows, 0);
        src.pixels[static_cast<std::size_t>(white)] = 0x00FFFFFF;
        std::vector<std::uint32_t> out(dest, 0);
        host::sharp_scale_rows(src, {0, rows}, out.data(), 1, {0, 0, 1, dest});
        double lit = 0;
        int pure = 0;
        for (std::uint32_t p : out) {
            ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF);  // the same blend in every byte
            // Adds up the share of white in each window row, so a half-lit row counts about 0.5
            // and the sum is the height the source row takes up.
            lit += (p & 0xFF) / 255.0;
            pure += (p & 0xFF) == 0xFF ? 1 : 0;
        }
        // The first and last rows lose half a seam to the picture's edge.
        double want = white == 0 || white == rows - 1 ? 3.6 - 0.4 : 3.6;
        // The tolerance is less than half a window row. Showing a row 3 pixels tall, as nearest
        // does for some, would miss 3.6 by 0.6 and fail.
        EXPECT_NEAR(lit, want, 0.45) << "row " << white;
        // A height of 3.6 leaves room for two or three rows of full white, and the rest has to
        // come from the blends at the seams. Fewer would mean a blurred row, more an uneven one.
        EXPECT_GE(pure, 2) << "row " << white;
        EXPECT_LE(pure, 3) << "row " << white;
    }
}

TEST(SharpScaler, BlendsOnlyNeighbouringPixelsAndKeepsTheStops) {
    // Black and white columns: every window pixel is black, white, or a grey
    // between two neighbours; a picture of one colour stays exactly that colour.
    host::packed_frame stripes;
    stripes.width = 8;
    stripes.height = 1;
    // Even columns are black and odd ones white, so the row starts black at 0 and ends white at 7.
    // The checks on the first and last window pixel rely on this.
    for (int x = 0; x < 8; ++x)
        stripes.pixels.push_back(x % 2 == 0 ? 0 : 0xFFFFFFFF);
    std::vector<std::uint32_t> out(29, 0);
    host::sharp_scale_rows(stripes, {0, 1}, out.data(), 29, {0, 0, 29, 1});
    EXPECT_EQ(out.front(), 0u);
    EXPECT_EQ(out.back(), 0xFFFFFFFFu);
    // The multiplication copies the low byte into all four, turning 0x7F into 0x7F7F7F7F. Each
    // byte must have been blended with the same weight, without a carry from one into the next.
    for (std::uint32_t p : out)
        ASSERT_EQ(p, (p & 0xFF) * 0x01010101u) << std::hex << p;
    host::packed_frame plain;
    plain.width = 7;
    plain.height = 5;
    // The four bytes all differ, so a rounding loss in a blend or an exchange of bytes would
    // change the colour.
    plain.pixels.assign(35, 0x12345678u);
    std::vector<std::uint32_t> flat(23 * 17, 0);
    host::sharp_scale_rows(plain, {0, 5}, flat.data(), 23, {0, 0, 23, 17});
    EXPECT_EQ(flat, std::vector<std::uint32_t>(23 * 17, 0x12345678u));
}

TEST(SharpScaler, GivesTheSamePictureWhateverWasScaledBefore) {
    // The window scales its screen and the inspector's panel in turn, each at
    // its own sizes: a picture must not depend on the sizes scaled before it,
    // however many there were.
    const scale_case cases[] = {
        {32, 20, 96, 72, {0, 0, 96, 72}}, {32, 20, 41, 29, {0, 0, 37, 29}},
        {20, 32, 30, 72, {0, 0, 29, 72}}, {32, 20, 100, 80, {2, 4, 96, 70}},
        {72, 40, 64, 48, {0, 0, 64, 48}}, {8, 45, 11, 70, {1, 0, 10, 70}},
        {32, 20, 41, 72, {0, 0, 40, 72}},
    };
    std::vector<std::vector<std::uint32_t>> first;
    // The first round gives the reference pictures, each drawn once after the ones before it in
    // the list.
    for (const scale_case& c : cases)
        first.push_back(scaled(host::window_scaler::sharp, random_frame(c.src_w, c.src_h, 7),
                               c.pitch, c.dst_h, c.fit));
    // Every case returns at least once and after different predecessors. Cases 0 and 6 have the
    // same source and the same height of 72 but widths of 96 and 40, so anything kept from one and
    // reused for the other by height alone would show.
    for (std::size_t i : {0u, 1u, 6u, 0u, 5u, 2u, 3u, 4u, 1u, 5u, 6u, 0u}) {
        const scale_case& c = cases[i];
        EXPECT_EQ(scaled(host::window_scaler::sharp, random_frame(c.src_w, c.src_h, 7), c.pitch,
                         c.dst_h, c.fit),
                  first[i])
            << c.src_w << "x" << c.src_h << " onto " << c.fit.w << "x" << c.fit.h;
    }
}

// Separate from Scaler so that the sharp scaler's band test runs with its own sizes.
class SharpBands : public ::testing::TestWithParam<scale_case> {};

TEST_P(SharpBands, ARedrawnBandGivesThePictureOfTheWholeFrame) {
    // The presenter redraws only the source rows that changed: with their
    // seams, the rows written must be all that changed in the window.
    const scale_case& c = GetParam();
    host::packed_frame before = random_frame(c.src_w, c.src_h, 1);
    // The start moves by 3 and the length varies from 1 to 4 rows: 0..1, 3..7, 6..9, 9..11 and so
    // on. The minimum cuts a band that would pass the last row, such as 18..21 in a picture of 20.
    for (int first = 0; first < c.src_h; first += 3) {
        host::row_band band{first, std::min(first + 1 + first % 4, c.src_h)};
        host::packed_frame now = before;
        // Seeds from 100 up keep the new pixels apart from those of the first frame, which uses
        // seed 1.
        host::packed_frame changes = random_frame(c.src_w, c.src_h, 100 + first);
        for (int y = band.first; y < band.last; ++y)
            for (int x = 0; x < c.src_w; ++x)
                now.pixels[static_cast<std::size_t>(y * c.src_w + x)] =
                    changes.pixels[static_cast<std::size_t>(y * c.src_w + x)];
        // The window starts with the whole old picture, as it would on the screen, and only the
        // band is then drawn over it.
        std::vector<std::uint32_t> window =
            scaled(host::window_scaler::sharp, before, c.pitch, c.dst_h, c.fit);
        std::vector<std::uint32_t> untouched = window;
        // The scaler gets the whole new frame along with the band, since a seam at the band's edge
        // blends in a neighbouring row that did not change.
        host::row_band rows = host::sharp_scale_rows(now, band, window.data(), c.pitch, c.fit);
        // Fails when too few rows are redrawn: a seam that mixes a changed row with an unchanged
        // one would still show the old blend.
        ASSERT_EQ(window, scaled(host::window_scaler::sharp, now, c.pitch, c.dst_h, c.fit))
            << "band " << band.first << ".." << band.last;
        // Nothing outside the rows it says it wrote.
        for (int y = 0; y < c.dst_h; ++y) {
            // Rows in the reported band may change freely; the loop below holds all the others to
            // their old pixels.
            if (y >= rows.first && y < rows.last)
                continue;
            for (int x = 0; x < c.pitch; ++x)
                ASSERT_EQ(window[static_cast<std::size_t>(y * c.pitch + x)],
                          untouched[static_cast<std::size_t>(y * c.pitch + x)])
                    << "row " << y << " outside " << rows.first << ".." << rows.last;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SharpBands,
                         ::testing::Values(scale_case{32, 20, 96, 72, {0, 0, 96, 72}},  // 3, 3.6
                                           scale_case{32, 20, 100, 80, {2, 4, 96, 72}},
                                           scale_case{32, 20, 41, 29, {0, 0, 37, 29}},   // odd
                                           scale_case{72, 40, 64, 48, {0, 0, 64, 48}},   // smaller
                                           scale_case{20, 8, 60, 24, {0, 0, 60, 24}}));  // whole

TEST(ChangedRows, GathersNeighbouringRowsIntoBands) {
    host::packed_frame a = numbered_frame(8, 12);
    host::packed_frame b = a;
    EXPECT_TRUE(host::changed_rows(a, b).empty());
    // Rows 3, 4 and 10 change by one pixel each, in different columns. The neighbours 3 and 4 join
    // as 3..5, while row 10 stays a band of its own, 10..11.
    b.pixels[3 * 8 + 1] ^= 1;
    b.pixels[4 * 8 + 7] ^= 1;
    b.pixels[10 * 8] ^= 1;
    EXPECT_EQ(host::changed_rows(a, b), (std::vector<host::row_band>{{3, 5}, {10, 11}}));
    host::packed_frame other = numbered_frame(8, 13);
    // Frames of different sizes cannot be compared row by row, so all rows of the second one count
    // as changed, 0..13.
    EXPECT_EQ(host::changed_rows(a, other), (std::vector<host::row_band>{{0, 13}}));
}

// What render_screen gives, packed the same way.
host::packed_frame packed_render(const platform::machine& m, const host::pixel_layout& layout) {
    // The slower path that the fast ones are held to: the picture is made as bytes of red, green
    // and blue, then packed three at a time into the window's pixels.
    host::rgb_image image = host::render_screen(m);
    host::packed_frame f;
    f.width = image.width;
    f.height = image.height;
    // Asks for a whole group of three before reading it, so an empty image gives no pixels.
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
        f.pixels.push_back(layout.pack(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]));
    return f;
}

TEST(PaintDisplay, GivesThePixelsOfRenderScreenInMode13h) {
    testing_support::fresh_machine fm;
    platform::machine& m = fm.pc();
    m.bios_set_mode(0x13);
    std::mt19937 random(7);
    // Random bytes over the whole frame bring practically every palette entry into the picture.
    for (std::size_t i = 0; i < 320 * 200; ++i)
        m.video_memory()[i] = static_cast<std::uint8_t>(random());
    // DAC components have six bits, 0..63, so the random values are cut to that range.
    for (std::uint8_t& c : m.dac().rgb)
        c = static_cast<std::uint8_t>(random() & 0x3F);
    // Two layouts of the window's pixels, the pixel mask off and on.
    for (const host::pixel_layout& layout :
         {host::pixel_layout{}, host::pixel_layout{0, 8, 16, 0xFF000000u}}) {
        // The mask is applied to a pixel's value before the palette is read. With 0x0F a value of
        // 0x57 shows entry 7, so a fast path that ignored the mask would pick other colours.
        for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x0F}}) {
            m.dac().pixel_mask = mask;
            host::packed_frame painted;
            host::paint_display(m, false, layout, painted);
            EXPECT_EQ(painted, packed_render(m, layout)) << "mask " << int(mask);
        }
    }
}

TEST(PaintDisplay, DrawsTheTextCursorOnlyInItsVisiblePhase) {
    testing_support::fresh_machine fm;
    platform::machine& m = fm.pc();
    m.bios_set_mode(0x03);
    host::packed_frame off, on;
    host::paint_display(m, false, {}, off);
    host::paint_display(m, true, {}, on);
    // render_screen draws no cursor, so it is the reference for the hidden phase only; in the
    // visible phase the picture merely has to differ.
    EXPECT_EQ(off, packed_render(m, {}));
    EXPECT_NE(on, off);
}

TEST(PaintTextCells, PicturesTheWindowsOwnScreenAsTheTextModeWould) {
    // The same cells in the machine's text memory after a mode set, pictured
    // by render_screen, give the same pixels.
    testing_support::fresh_machine fm;
    platform::machine& m = fm.pc();
    m.bios_set_mode(0x03);
    // 80 columns by 25 rows, with a character byte and an attribute byte for each cell, make 4000.
    std::vector<std::uint8_t> cells(4000);
    std::mt19937 random(5);
    for (std::uint8_t& c : cells)
        c = static_cast<std::uint8_t>(random());
    std::copy(cells.begin(), cells.end(), m.text_memory());
    host::packed_frame painted;
    host::paint_text_cells(cells, {}, painted);
    EXPECT_EQ(painted, packed_render(m, {}));
    // The frame still holds the picture painted above, so this also checks that too few cells
    // empty it and do not leave the old one standing.
    host::paint_text_cells(std::vector<std::uint8_t>(10), {}, painted);
    EXPECT_EQ(painted.width, 0);  // too short to be a screen: nothing
}

TEST(DrawTextCursor, UnderlinesTheCrtcCellInItsForegroundColour) {
    testing_support::fresh_machine fm;
    platform::machine& m = fm.pc();
    m.bios_set_mode(0x03);
    // Cells are counted along the rows, so row 2, column 5 is cell 165. Its attribute is the odd
    // byte of the pair, at 331.
    const int cell = 2 * 80 + 5;
    m.text_memory()[2 * cell + 1] = 0x1E;  // yellow on blue
    // The CRTC is reached through two ports: 0x3D4 selects a register and 0x3D5 writes it.
    // Register 0x0E takes the high byte of the cursor's cell and 0x0F the low one, here 0x00 and
    // 0xA5.
    m.port_out(0x3D4, 0x0E);
    m.port_out(0x3D5, static_cast<std::uint8_t>(cell >> 8));
    m.port_out(0x3D4, 0x0F);
    m.port_out(0x3D5, static_cast<std::uint8_t>(cell & 0xFF));
    ASSERT_EQ(m.crtc_cursor(), cell);

    host::rgb_image before = host::render_screen(m);
    host::rgb_image image = before;
    host::draw_text_cursor(image, m);
    // The foreground is the low half of the attribute, 14 for 0x1E. A text colour is not itself a
    // DAC entry, so it goes through text_colour_dac_index first, and each entry is three bytes
    // long.
    const std::uint8_t* yellow = &m.dac().rgb[3 * platform::machine::text_colour_dac_index(14)];
    const int cell_w = image.width / 80;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Cells are 16 rows tall, so the cursor of text row 2 fills picture rows 45 and 46,
            // across the full width of column 5.
            bool cursor =
                x >= 5 * cell_w && x < 6 * cell_w && (y == 2 * 16 + 13 || y == 2 * 16 + 14);
            if (cursor) {
                ASSERT_EQ(image.pixel(x, y),
                          (std::array<std::uint8_t, 3>{host::dac_component_8bit(yellow[0]),
                                                       host::dac_component_8bit(yellow[1]),
                                                       host::dac_component_8bit(yellow[2])}))
                    << x << "," << y;
            } else {
                // Everything else must be as before, so a cursor drawn too wide, too tall or in
                // the next cell fails here.
                ASSERT_EQ(image.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
    }

    // A cursor moved off the screen is not drawn.
    m.port_out(0x3D4, 0x0E);
    // High byte 0x07 and low byte 0xD0 make 0x07D0, which is 2000: one past the last cell, 1999.
    m.port_out(0x3D5, 0x07);
    m.port_out(0x3D4, 0x0F);
    m.port_out(0x3D5, 0xD0);  // cell 2000
    host::rgb_image hidden = before;
    host::draw_text_cursor(hidden, m);
    EXPECT_EQ(hidden.rgb, before.rgb);
}

TEST(DisplayPicture, TellsAChangedDisplayFromAnUnchangedOne) {
    testing_support::fresh_machine fm;
    platform::machine& m = fm.pc();
    m.bios_set_mode(0x13);
    // Remembers what it showed last, so each result below depends on the calls before it and their
    // order cannot be changed.
    host::display_picture p;
    EXPECT_TRUE(p.update(m, false, {}));  // the first look
    EXPECT_FALSE(p.update(m, false, {}));
    // The far corner of the frame, so a comparison that stopped short of the end would miss it.
    m.video_memory()[320 * 199 + 319] = 9;  // the last pixel
    EXPECT_TRUE(p.update(m, false, {}));
    EXPECT_FALSE(p.update(m, false, {}));
    // Entry 9 is the colour of the pixel just written. No display memory changes here, so the
    // palette has to be compared as well.
    m.dac().rgb[3 * 9] ^= 1;
    EXPECT_TRUE(p.update(m, false, {}));
    m.video_memory()[320 * 200] = 1;  // beyond the frame: not shown
    EXPECT_FALSE(p.update(m, false, {}));

    m.bios_set_mode(0x03);
    EXPECT_TRUE(p.update(m, false, {}));
    // Only the cursor's phase differs from the call before, which is enough to make it a new
    // picture.
    EXPECT_TRUE(p.update(m, true, {}));  // the cursor blinks on
    EXPECT_FALSE(p.update(m, true, {}));
    // The character of the last cell, 24 * 80 + 79 = 1999; text memory has two bytes per cell.
    m.text_memory()[2 * 1999] = 'x';
    EXPECT_TRUE(p.update(m, true, {}));

    const std::vector<std::uint8_t> cells(4000, 0x41);
    EXPECT_TRUE(p.update_cells(cells, {}));
    EXPECT_FALSE(p.update_cells(cells, {}));
    // What counts is the picture last shown, not the machine: the cells replaced it in between, so
    // the machine's screen has to be drawn again.
    EXPECT_TRUE(p.update(m, true, {}));  // the machine's again, unchanged since
}

// One frame of a sequence: what changes on the machine (or the window's own
// screen shown instead), and the rows that must then be reported changed
// (empty: at least the rows whose pixels changed).
struct picture_step {
    const char* what;
    // Runs before the picture is updated and works on the machine as the earlier steps left it.
    std::function<void(platform::machine&)> change;
    bool cursor_on = false;
    host::pixel_layout layout{};
    std::vector<host::row_band> rows{};
    // When true the step shows the fixed cells through update_cells, and cursor_on is not used.
    bool cells = false;
};

// Writes the cell's number to the cursor registers in two halves: cell 1600 is 0x0640, so 0x06
// goes to register 0x0E and 0x40 to 0x0F.
void set_cursor(platform::machine& m, int cell) {
    m.port_out(0x3D4, 0x0E);
    m.port_out(0x3D5, static_cast<std::uint8_t>(cell >> 8));
    m.port_out(0x3D4, 0x0F);
    m.port_out(0x3D5, static_cast<std::uint8_t>(cell & 0xFF));
}

TEST(DisplayPicture, RedrawsOnlyChangedRowsYetMatchesAWholeFramePaintAtEveryStep) {
    // A different packing of the same colours. Changing to it must redraw everything although the
    // machine itself has not changed.
    const host::pixel_layout other{0, 8, 16, 0xFF000000u};
    const std::vector<host::row_band> all_13h{{0, 200}}, all_text{{0, 400}};
    const std::vector<host::row_band> nothing{};
    auto noise = [](platform::machine& m) {
        std::mt19937 random(3);
        for (std::size_t i = 0; i < 320 * 200; ++i)
            m.video_memory()[i] = static_cast<std::uint8_t>(random());
    };
    // The order carries meaning: each step changes the state left by the one before, so moving or
    // removing a row alters what the next must report. Steps on the text screen that list no rows
    // change only part of it, and for them the loop below asks just that the differing rows are
    // covered.
    const std::vector<picture_step> steps = {
        {"mode 13h, noise",
         [&](platform::machine& m) {
             // The mode comes first, so that a mode set which clears the display memory cannot
             // wipe out the noise.
             m.bios_set_mode(0x13);
             noise(m);
         },
         false,
         {},
         all_13h},
        {"unchanged", [](platform::machine&) {}, false, {}, nothing},
        {"one pixel",
         [](platform::machine& m) { m.video_memory()[57 * 320 + 100] ^= 0x55; },
         false,
         {},
         {{57, 58}}},
        {"two neighbouring rows and a far one",
         [](platform::machine& m) {
             // The changes lie at opposite ends of rows 10 and 11 and still give one band, since
             // bands are joined by row whatever the column.
             m.video_memory()[10 * 320] ^= 1;
             m.video_memory()[11 * 320 + 319] ^= 1;
             m.video_memory()[150 * 320 + 5] ^= 1;
         },
         false,
         {},
         {{10, 12}, {150, 151}}},
        {"beyond the frame",
         [](platform::machine& m) { m.video_memory()[320 * 200 + 7] = 3; },
         false,
         {},
         nothing},
        {"a DAC entry",
         [](platform::machine& m) { m.dac().rgb[3 * 200 + 1] ^= 0x21; },
         false,
         {},
         all_13h},
        {"a pixel after the DAC change",
         [](platform::machine& m) { m.video_memory()[199 * 320] ^= 8; },
         false,
         {},
         {{199, 200}}},
        {"the pixel mask",
         [](platform::machine& m) { m.dac().pixel_mask = 0x3F; },
         false,
         {},
         all_13h},
        {"the window's layout", [](platform::machine&) {}, false, other, all_13h},
        {"a pixel in that layout",
         [](platform::machine& m) { m.video_memory()[3] ^= 0x80; },
         false,
         other,
         {{0, 1}}},
        {"text mode", [](platform::machine& m) { m.bios_set_mode(0x03); }, false, {}, all_text},
        {"the cursor blinks on", [](platform::machine& m) { set_cursor(m, 2 * 80 + 5); }, true, {}},
        {"and off", [](platform::machine&) {}, false, {}},
        {"a character",
         [](platform::machine& m) { m.text_memory()[2 * (24 * 80 + 79)] = 'Z'; },
         false,
         {}},
        {"the cursor moves, on", [](platform::machine& m) { set_cursor(m, 20 * 80); }, true, {}},
        {"the window's own screen", [](platform::machine&) {}, false, {}, all_text, true},
        {"the machine's text again", [](platform::machine&) {}, true, {}, all_text},
        {"back to mode 13h",
         [](platform::machine& m) { m.bios_set_mode(0x13); },
         false,
         {},
         all_13h},
        {"a pixel",
         [](platform::machine& m) { m.video_memory()[100 * 320 + 160] = 15; },
         false,
         {},
         {{100, 101}}},
    };

    testing_support::fresh_machine fm;
    platform::machine& m = fm.pc();
    std::vector<std::uint8_t> cells(4000);
    // The products wrap at 256 and give a fixed pattern of varied characters and attributes.
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = static_cast<std::uint8_t>(i * 7);
    // One object serves all the steps. What it keeps from step to step is under test, and a fresh
    // one each time would hide a stale row.
    host::display_picture p;
    // Starts without pixels, so in the first step every row counts as changed.
    host::packed_frame before;
    for (const picture_step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(m);
        host::packed_frame whole;
        if (step.cells) {
            p.update_cells(cells, step.layout);
            host::paint_text_cells(cells, step.layout, whole);
        } else {
            p.update(m, step.cursor_on, step.layout);
            // The reference is painted from nothing in each step, with the same cursor phase and
            // layout, and so owes nothing to earlier frames.
            host::paint_display(m, step.cursor_on, step.layout, whole);
        }
        ASSERT_EQ(p.frame(), whole);
        // The presenter draws only the rows reported: every row that
        // differs from the frame before must be among them.
        std::vector<host::row_band> changed = host::changed_rows(before, whole);
        // The exact bands are demanded when the step lists them, and also when no pixel changed,
        // where the report must be empty. Otherwise more rows than needed may be reported.
        if (!step.rows.empty() || changed.empty()) {
            EXPECT_EQ(p.rows(), step.rows);
        }
        for (const host::row_band& c : changed) {
            for (int y = c.first; y < c.last; ++y) {
                // A row left out here would keep its old pixels in the window, even though the
                // frame itself is right.
                bool reported = std::any_of(
                    p.rows().begin(), p.rows().end(),
                    [&](const host::row_band& r) { return y >= r.first && y < r.last; });
                EXPECT_TRUE(reported) << "row " << y;
            }
        }
        before = whole;
    }
}

TEST(CursorPhase, BlinksEvery16Frames) {
    // Both ends of each half are checked: on for frames 0..15, off for 16..31, and on again at 32,
    // which makes a full blink 32 frames long.
    EXPECT_TRUE(host::cursor_phase_on(0));
    EXPECT_TRUE(host::cursor_phase_on(15));
    EXPECT_FALSE(host::cursor_phase_on(16));
    EXPECT_FALSE(host::cursor_phase_on(31));
    EXPECT_TRUE(host::cursor_phase_on(32));
}

}  // namespace
