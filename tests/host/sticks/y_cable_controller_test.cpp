// Two pads as the two sticks of a Y-cable: the controller the page records
// for the pair gives, through 4a4b, the port that the cable gives, whatever
// each pad is doing or whether it is there.
#include "host/web/pad_pair.h"

#include <gtest/gtest.h>

namespace {

using host::controller_state;
using host::hat_position;

TEST(PadPair, ThroughFourAxesFourButtonsItIsTheYCable) {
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

    const host::stick_model* four = host::find_stick_model("4a4b");
    ASSERT_NE(four, nullptr);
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
        platform::game_port_input cable = host::y_cable(r.first, r.second);
        platform::game_port_input recorded =
            host::to_game_port(*four, host::y_cable_controller(r.first, r.second));
        EXPECT_EQ(recorded.plugged, cable.plugged);
        EXPECT_EQ(recorded.counts, cable.counts);
        EXPECT_EQ(recorded.lines, cable.lines);
        // And what the cable gives is where each stick's lead goes.
        EXPECT_EQ(cable.counts, r.counts);
        EXPECT_EQ(cable.lines, r.lines);
    }
}

}  // namespace
