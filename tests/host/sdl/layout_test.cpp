// Where the frame goes in the window, the window's first size, and a size
// shrunk to fit the display.
#include <gtest/gtest.h>

#include <ostream>

#include "host/sdl/layout.h"

namespace {

using host::screen_rect;

// Checks the window geometry as plain arithmetic, with no window or display opened. The fit_case
// rows run as separate parameterised tests, while the display_case rows share one loop. The sizes
// are whole pixels, and the rows with a zero size fix what comes back when there is nothing to
// divide by.
struct fit_case {
    int window_w, window_h, frame_w, frame_h;
    bool aspect;
    screen_rect expected;
};

void PrintTo(const fit_case& c, std::ostream* os) {
    *os << c.frame_w << "x" << c.frame_h << " in " << c.window_w << "x" << c.window_h
        << (c.aspect ? " at 4:3" : " square");
}

class FitTable : public ::testing::TestWithParam<fit_case> {};

// At 4:3 a window of 1000x720 is bounded by its height: 720 * 4 / 3 = 960 wide, leaving (1000 -
// 960) / 2 = 20 on the left. Fractions are cut off: 321 * 3 / 4 gives 240, and the one spare row
// puts y at 0.
TEST_P(FitTable, CentresTheLargestRectangleOfTheFrameShape) {
    const fit_case& c = GetParam();
    EXPECT_EQ(host::fit_frame(c.window_w, c.window_h, c.frame_w, c.frame_h, c.aspect), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FitTable,
    ::testing::Values(fit_case{960, 720, 320, 200, true, {0, 0, 960, 720}},
                      fit_case{1000, 720, 320, 200, true, {20, 0, 960, 720}},  // bands left, right
                      fit_case{960, 800, 320, 200, true, {0, 40, 960, 720}},   // bands above, below
                      fit_case{960, 720, 320, 200, false, {0, 60, 960, 600}},  // square pixels
                      fit_case{960, 720, 720, 400, true, {0, 0, 960, 720}},    // text mode, 4:3 too
                      fit_case{720, 400, 720, 400, false, {0, 0, 720, 400}},
                      fit_case{1920, 1080, 640, 480, true, {240, 0, 1440, 1080}},
                      fit_case{321, 241, 320, 200, true, {0, 0, 321, 240}},
                      fit_case{0, 720, 320, 200, true, {}}, fit_case{960, 720, 0, 0, true, {}}));

TEST(InitialWindowSize, IsThe320x200ModeScaled) {
    // Scale 0 gives the size of scale 3: 320 * 3 = 960 and, stretched to 4:3, 200 * 3 * 6 / 5 =
    // 720.
    EXPECT_EQ(host::initial_window_size(0, true).w, 960);
    EXPECT_EQ(host::initial_window_size(0, true).h, 720);
    EXPECT_EQ(host::initial_window_size(2, false).w, 640);
    EXPECT_EQ(host::initial_window_size(2, false).h, 400);
    EXPECT_EQ(host::initial_window_size(1, true).h, 240);
}

struct display_case {
    host::window_size wanted;
    int usable_w, usable_h;
    host::window_size expected;
};

TEST(FitToDisplay, KeepsASizeThatFitsAndShrinksOneThatDoesNotToItsShape) {
    const display_case cases[] = {
        {{960, 720}, 1920, 1080, {960, 720}},
        {{960, 720}, 960, 720, {960, 720}},      // just fits
        {{1600, 1200}, 1024, 768, {1024, 768}},  // --scale 5 at 4:3
        {{1600, 1000}, 1024, 768, {1024, 640}},  // the width does not fit
        {{960, 720}, 1366, 705, {940, 705}},     // the height does not (a panel below)
        {{4800, 3600}, 800, 600, {800, 600}},
        {{960, 720}, 0, 0, {960, 720}},  // the display's size unknown
    };
    for (const display_case& c : cases) {
        // The tighter side sets the scale and the other follows: 960x720 in 1366x705 becomes 705 *
        // 960 / 720 = 940 wide.
        host::window_size got = host::fit_to_display(c.wanted, c.usable_w, c.usable_h);
        EXPECT_EQ(got.w, c.expected.w) << c.wanted.w << "x" << c.wanted.h << " in " << c.usable_w;
        EXPECT_EQ(got.h, c.expected.h) << c.wanted.w << "x" << c.wanted.h << " in " << c.usable_w;
    }
}

}  // namespace
