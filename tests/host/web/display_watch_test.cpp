// The page draws a frame only when the display changed: a pixel, a text
// cell, a DAC entry or the mode.
#include "host/web/display_watch.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

TEST(DisplayWatch, SeesEachChangeOfWhatTheScreenShowsAndNothingElse) {
    testing_support::fresh_machine f;
    platform::machine& pc = f.pc();
    host::display_watch w;
    EXPECT_TRUE(w.changed(pc));  // the first look
    EXPECT_FALSE(w.changed(pc));

    pc.text_memory()[2 * 80 + 0] = 'A';
    EXPECT_TRUE(w.changed(pc));
    EXPECT_FALSE(w.changed(pc));
    pc.text_memory()[80 * 25 * 2 + 10] = 'B';  // page 1: not on the screen
    EXPECT_FALSE(w.changed(pc));

    pc.bios_set_mode(0x13);
    EXPECT_TRUE(w.changed(pc));
    pc.video_memory()[320 * 199 + 319] = 7;  // the last pixel
    EXPECT_TRUE(w.changed(pc));
    pc.video_memory()[320 * 200] = 7;  // past the frame
    EXPECT_FALSE(w.changed(pc));

    pc.port_out(0x3C8, 7);  // DAC entry 7
    pc.port_out(0x3C9, 1);
    pc.port_out(0x3C9, 2);
    pc.port_out(0x3C9, 3);
    EXPECT_TRUE(w.changed(pc));
    EXPECT_FALSE(w.changed(pc));
}

}  // namespace
