// Two sticks on a Y-cable as the one controller a recording keeps: only
// what the cable carries, each stick's lead where it goes, whatever each
// stick is doing or whether it is there.
#include "host/sticks/stick_models.h"

#include <gtest/gtest.h>

namespace {

using host::controller_state;
using host::hat_position;

TEST(YCable, AsOneControllerItCarriesOnlyWhatTheLeadsDo) {
    controller_state a;
    a.axes = {0.5, -1.0, 0.25, 1.0};  // its right stick has no lead on the cable
    a.buttons = {true, false, true, true, true, true};
    a.hats = {hat_position::up, hat_position::left};
    controller_state b;
    b.axes = {-0.5, 1.0, -1.0, 0.0};
    b.buttons = {true, true, false, false, false, true};
    controller_state b_without_y = b;
    b_without_y.axes[1].reset();
    controller_state a_gone = a;
    a_gone.plugged = false;
    controller_state b_gone = b;
    b_gone.plugged = false;

    const struct {
        const char* what;
        controller_state first, second;
        std::array<std::int32_t, 4> counts;
        std::uint8_t lines;
    } rows[] = {
        {"both there", a, b, {849, 24, 299, 1124}, 0x02},
        {"the second lacks an axis", a, b_without_y, {849, 24, 299, -1}, 0x02},
        {"the first gone", a_gone, b, {-1, -1, 299, 1124}, 0x03},
        {"the second gone", a, b_gone, {849, 24, -1, -1}, 0x0E},
        {"both gone", a_gone, b_gone, {-1, -1, -1, -1}, 0x0F},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const controller_state pair = host::y_cable_controller(r.first, r.second);
        EXPECT_EQ(pair.plugged, r.first.plugged || r.second.plugged);
        for (std::size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "axis and button " << k + 1);
            EXPECT_EQ(pair.axes[k].has_value(), r.counts[k] >= 0);
            if (pair.axes[k]) {
                EXPECT_EQ(host::count_from_position(*pair.axes[k]), r.counts[k]);
            }
            EXPECT_EQ(pair.buttons[k], (r.lines >> k & 1) == 0);
        }
        // Buttons 5 and 6 and the hats have no line on the cable.
        EXPECT_FALSE(pair.buttons[4] || pair.buttons[5]);
        EXPECT_EQ(pair.hats[0], hat_position::centre);
        EXPECT_EQ(pair.hats[1], hat_position::centre);
    }
}

}  // namespace
