// The standard gamepad layout on the stick model, as a table of the pad's
// inputs: where each goes, and what has no place on the port.
#include "host/common/gamepad.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace {

using host::controller_state;
using host::gamepad_reading;
using host::hat_position;
using host::pad_axis;
using host::pad_button;

// One row of the table. Both functions edit a state at rest, so a row states just what differs
// from rest.
struct pad_case {
    const char* what;
    std::function<void(gamepad_reading&)> input;      // on a pad at rest
    std::function<void(controller_state&)> expected;  // on the stick at rest
};

// GoogleTest finds this by argument-dependent lookup and prints the row's text in a failure
// instead of the raw bytes of the struct.
void PrintTo(const pad_case& c, std::ostream* os) {
    *os << c.what;
}

// Writes 0.0 to every axis so that all of them are present; an axis that is reset later counts as
// absent, which is a different input from one at zero.
gamepad_reading pad_at_rest() {
    gamepad_reading pad;
    for (auto& a : pad.axes)
        a = 0.0;
    return pad;
}

class GamepadLayout : public ::testing::TestWithParam<pad_case> {};

// Applies a row's input to a pad at rest and its expectation to a default controller_state, then
// compares the converted pad with that state part by part. The plugged flag is checked by itself,
// since the rows do not set it.
TEST_P(GamepadLayout, PutsEachInputOfTheGamepadInItsPlace) {
    const pad_case& c = GetParam();
    gamepad_reading pad = pad_at_rest();
    c.input(pad);
    controller_state want;
    c.expected(want);
    controller_state got = host::controller_from_gamepad(pad);
    EXPECT_TRUE(got.plugged);
    // The axes are optionals, so this also tells an absent axis from one at 0.0.
    EXPECT_EQ(got.axes, want.axes);
    EXPECT_EQ(got.buttons, want.buttons);
    EXPECT_EQ(got.hats, want.hats);
}

// The builders from here on return closures that capture by value, because these run long after
// the builder's arguments are gone.
auto axis(pad_axis a, double v) {
    return [=](gamepad_reading& p) { p.axis(a) = v; };
}
auto press(std::initializer_list<pad_button> bs) {
    // Copied into a vector because an initializer_list does not own its elements: the closure
    // would otherwise point to an array that ended with the call.
    std::vector<pad_button> list(bs);
    return [=](gamepad_reading& p) {
        for (pad_button b : list)
            p.button(b) = true;
    };
}
// Removes both right-stick axes first and runs the extra step after that, so a row can pull or
// remove the triggers as well. With no extra step the function is empty, and the test on it avoids
// the exception that calling it would throw.
auto no_right_stick(std::function<void(gamepad_reading&)> then = {}) {
    return [=](gamepad_reading& p) {
        p.axis(pad_axis::right_x).reset();
        p.axis(pad_axis::right_y).reset();
        if (then)
            then(p);
    };
}
// Indices start at 0 while the row texts count from 1: stick_axis(2, -1.0) is axis 3.
auto stick_axis(std::size_t k, double v) {
    return [=](controller_state& s) { s.axes[k] = v; };
}
auto stick_button(std::size_t b) {
    return [=](controller_state& s) { s.buttons[b] = true; };
}
auto hat1(hat_position h) {
    return [=](controller_state& s) { s.hats[0] = h; };
}
void unchanged(controller_state&) {}

INSTANTIATE_TEST_SUITE_P(
    StandardInputs, GamepadLayout,
    ::testing::Values(
        pad_case{"left stick right: axis 1", axis(pad_axis::left_x, 1.0), stick_axis(0, 1.0)},
        pad_case{"left stick up: axis 2", axis(pad_axis::left_y, -1.0), stick_axis(1, -1.0)},
        pad_case{"right stick left: axis 3", axis(pad_axis::right_x, -1.0), stick_axis(2, -1.0)},
        pad_case{"right stick down: axis 4", axis(pad_axis::right_y, 0.5), stick_axis(3, 0.5)},
        pad_case{"left trigger pulled beside a right stick: nowhere",
                 axis(pad_axis::left_trigger, 1.0), unchanged},
        pad_case{"right trigger pulled beside a right stick: nowhere",
                 axis(pad_axis::right_trigger, 1.0), unchanged},
        pad_case{"A: button 1", press({pad_button::a}), stick_button(0)},
        pad_case{"B: button 2", press({pad_button::b}), stick_button(1)},
        pad_case{"X: button 3", press({pad_button::x}), stick_button(2)},
        pad_case{"Y: button 4", press({pad_button::y}), stick_button(3)},
        pad_case{"left shoulder: button 5", press({pad_button::left_shoulder}), stick_button(4)},
        pad_case{"right shoulder: button 6", press({pad_button::right_shoulder}), stick_button(5)},
        pad_case{"Back, Start, Guide, stick clicks: nowhere",
                 press({pad_button::back, pad_button::start, pad_button::guide,
                        pad_button::left_stick, pad_button::right_stick}),
                 unchanged},
        pad_case{"d-pad up: hat 1", press({pad_button::dpad_up}), hat1(hat_position::up)},
        pad_case{"d-pad down", press({pad_button::dpad_down}), hat1(hat_position::down)},
        pad_case{"d-pad left", press({pad_button::dpad_left}), hat1(hat_position::left)},
        pad_case{"d-pad right", press({pad_button::dpad_right}), hat1(hat_position::right)},
        pad_case{"d-pad up and right: its vertical part",
                 press({pad_button::dpad_up, pad_button::dpad_right}), hat1(hat_position::up)},
        pad_case{"d-pad down and left: its vertical part",
                 press({pad_button::dpad_down, pad_button::dpad_left}), hat1(hat_position::down)},
        pad_case{"no right stick: the triggers at rest are axes 3 and 4 at their stop",
                 no_right_stick(),
                 [](controller_state& s) {
                     // A trigger runs from 0.0 to 1.0 and is spread over the whole axis, which
                     // these rows fit as 2v - 1: at rest, 0.0 gives -1.0.
                     s.axes[2] = -1.0;
                     s.axes[3] = -1.0;
                 }},
        pad_case{"no right stick: the triggers pulled", no_right_stick([](gamepad_reading& p) {
                     p.axis(pad_axis::left_trigger) = 1.0;
                     // Half a pull lands in the middle of the axis: 2 x 0.5 - 1 = 0.0.
                     p.axis(pad_axis::right_trigger) = 0.5;
                 }),
                 [](controller_state& s) {
                     s.axes[2] = 1.0;
                     s.axes[3] = 0.0;
                 }},
        pad_case{"neither a right stick nor triggers: axes 3 and 4 absent",
                 no_right_stick([](gamepad_reading& p) {
                     p.axis(pad_axis::left_trigger).reset();
                     p.axis(pad_axis::right_trigger).reset();
                 }),
                 [](controller_state& s) {
                     // Absent, not at a stop: with no trigger there is no value to place.
                     s.axes[2].reset();
                     s.axes[3].reset();
                 }}));

}  // namespace

namespace {

// The legend through each kind of model: where a control arrives, or which models carry it.
TEST(GamepadLegend, SaysWhereEachControlArrives) {
    // control picks the line of the legend by its exact text; reaches and on_port are what that
    // line must say.
    struct row {
        const char* model;
        const char* control;
        const char* reaches;
        bool on_port;
    };
    const row rows[] = {
        {"4a4b", "Left stick", "axis 1 and axis 2", true},
        {"4a4b", "Y (top)", "button 4", true},
        {"4a4b", "Left shoulder", "not with 4a4b; with hat-buttons (type 3)", false},
        {"4a4b", "D-pad", "not with 4a4b; with hat-buttons (type 3), hat-axis4 (type 4)", false},
        {"2a2b", "Right stick",
         "not with 2a2b; with 4a4b (type 2), hat-buttons (type 3), "
         "hat-axis4 (type 4)",
         false},
        {"2a2b", "X (left)",
         "not with 2a2b; with 2a4b (type 1), 4a4b (type 2), hat-buttons "
         "(type 3), hat-axis4 (type 4)",
         false},
        {"hat-buttons", "Right shoulder", "button 6, as a code on the button lines", true},
        {"hat-buttons", "D-pad", "hat 1, as a code on the button lines", true},
        {"hat-axis4", "Right stick", "axis 3", true},
        {"hat-axis4", "D-pad", "the hat, on axis 4", true},
        {"hat-axis4", "Triggers", "axis 3 on a pad without a right stick", true},
        {"none", "Left stick", "nothing is plugged into the port", false},
        {"4a4b", "Back, Start, Guide, stick clicks", "no place on the port", false},
    };
    for (const row& r : rows) {
        // Without this flag a control missing from the legend would skip both comparisons and
        // pass.
        bool found = false;
        for (const host::legend_line& l : host::gamepad_legend(*host::find_stick_model(r.model))) {
            if (l.control != r.control)
                continue;
            found = true;
            EXPECT_EQ(l.reaches, r.reaches) << r.model << " " << r.control;
            EXPECT_EQ(l.on_port, r.on_port) << r.model << " " << r.control;
        }
        EXPECT_TRUE(found) << r.model << " " << r.control;
    }
    const host::stick_model& hat_axis4 = *host::find_stick_model("hat-axis4");
    EXPECT_EQ(host::pad_button_reaches(hat_axis4, host::pad_button::dpad_left),
              "the hat, on axis 4");
    // A control with no place gives an empty string here, while the legend lines above spell out a
    // reason.
    EXPECT_EQ(host::pad_button_reaches(hat_axis4, host::pad_button::start), "");
    // On this model axis 4 carries the hat, which leaves the right stick just its X, on axis 3.
    EXPECT_EQ(host::pad_axis_reaches(hat_axis4, host::pad_axis::right_y), "");
}

// The window's short form, a gamepad's and a stick's: where each goes, or
// "-" and the models that would carry it.
TEST(GamepadLegend, ShortLinesForThePanel) {
    const host::stick_model& four = *host::find_stick_model("4a4b");
    // The short form names one model where the long legend names several: the D-pad line shows
    // hat-buttons, without hat-axis4.
    const std::vector<std::string> pad =
        host::legend_panel_lines(four, host::gamepad_legend(four), 38);
    const std::vector<std::string> want = {
        "Where the controls go (4a4b)",
        " Left stick     axes 1-2",
        " Right stick    axes 3-4",
        " A (bottom)     button 1",
        " B (right)      button 2",
        " X (left)       button 3",
        " Y (top)        button 4",
        " Left shoulder  - with hat-buttons",
        " Right shoulder - with hat-buttons",
        " D-pad          - with hat-buttons",
        " Triggers       axes 3-4 (no R stick)",
        " Back, Start, Guide, stick clicks: -",
    };
    EXPECT_EQ(pad, want);
    const host::stick_model& coded = *host::find_stick_model("hat-buttons");
    const std::vector<std::string> stick =
        host::legend_panel_lines(coded, host::stick_legend(coded), 38);
    // The title line plus one line for each controller part.
    ASSERT_EQ(stick.size(), 1 + host::controller_parts().size());
    EXPECT_EQ(stick.back(), " Hat 2    hat 2 (coded)");
    const host::stick_model& two = *host::find_stick_model("2a2b");
    const std::vector<std::string> small =
        host::legend_panel_lines(two, host::stick_legend(two), 38);
    // Index 0 is the title and the axes take 1 to 4, so Axis 3 is at 3 and Button 1 at 5.
    EXPECT_EQ(small[3], " Axis 3   - with 4a4b");
    EXPECT_EQ(small[5], " Button 1 button 1");
}

}  // namespace
