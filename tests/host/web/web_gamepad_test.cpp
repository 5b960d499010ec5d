// The browser's gamepad on the stick model: the standard mapping in the
// shared layout, any other pad in its own numbering, and the numbers the page
// hands over.
#include "host/web/web_gamepad.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/host/web/standard_pad.h"

namespace {

using host::browser_gamepad;
using host::controller_state;
using host::hat_position;

using testing_support::standard_pad;

// Port buttons come only from standard buttons 0 to 5, so of the five pressed here just 0 and 5
// show, as places 0 and 5 of the expected array; 8, 9 and 16 must leave no trace.
TEST(BrowserGamepad, TheStandardMappingGoesWhereTheLayoutPutsIt) {
    browser_gamepad p = standard_pad();
    p.axes = {0.5, -1.0, -0.25, 1.0};
    for (int b : {0, 5, 8, 9, 16}) {  // A, right shoulder, Back, Start, Guide
        p.button_pressed[static_cast<std::size_t>(b)] = true;
        p.button_values[static_cast<std::size_t>(b)] = 1;
    }
    // With four axes present the trigger must not replace one: axis 3 stays -0.25, where a full
    // trigger would have made it 1.0.
    p.button_values[6] = 1.0;     // a trigger, beside a right stick: nowhere
    // Only the pressed flag is set and the value stays 0, so the hat has to follow the flag.
    p.button_pressed[14] = true;  // d-pad left
    controller_state s = host::controller_from_browser_pad(p);
    EXPECT_TRUE(s.plugged);
    EXPECT_EQ(s.axes, (std::array<std::optional<double>, 4>{0.5, -1.0, -0.25, 1.0}));
    EXPECT_EQ(s.buttons, (std::array<bool, 6>{true, false, false, false, false, true}));
    EXPECT_EQ(s.hats[0], hat_position::left);
    EXPECT_EQ(s.hats[1], hat_position::centre);
}

TEST(BrowserGamepad, EachStandardButtonHasItsPlace) {
    // Standard buttons 0..5 are port buttons 1..6; 12..15 the d-pad.
    for (std::size_t b = 0; b < 6; ++b) {
        browser_gamepad p = standard_pad();
        p.button_pressed[b] = true;
        controller_state s = host::controller_from_browser_pad(p);
        // All six places are checked for each button, so one that lands in two places fails as
        // well as one that lands in the wrong place.
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(s.buttons[k], k == b) << "standard button " << b;
    }
    // In the order of standard buttons 12 to 15, since the loop pairs dpad[d] with button 12 + d.
    const hat_position dpad[] = {hat_position::up, hat_position::down, hat_position::left,
                                 hat_position::right};
    for (std::size_t d = 0; d < 4; ++d) {
        browser_gamepad p = standard_pad();
        p.button_pressed[12 + d] = true;
        EXPECT_EQ(host::controller_from_browser_pad(p).hats[0], dpad[d]) << "button " << 12 + d;
    }
}

TEST(BrowserGamepad, APadWithTwoAxesGivesItsTriggersAsAxes3And4) {
    browser_gamepad p = standard_pad();
    p.axes = {0.0, 0.0};
    p.button_values[6] = 1.0;
    p.button_values[7] = 0.25;
    controller_state s = host::controller_from_browser_pad(p);
    ASSERT_TRUE(s.axes[2] && s.axes[3]);
    EXPECT_DOUBLE_EQ(*s.axes[2], 1.0);
    EXPECT_DOUBLE_EQ(*s.axes[3], -0.5);

    // Six buttons leave no index 6 or 7 to read. The axes must then be empty, not -1, which would
    // be a trigger at rest.
    p.button_values.resize(6);  // no triggers either
    p.button_pressed.resize(6);
    s = host::controller_from_browser_pad(p);
    EXPECT_FALSE(s.axes[2]);
    EXPECT_FALSE(s.axes[3]);
}

TEST(BrowserGamepad, AnotherMappingKeepsItsOwnNumbering) {
    browser_gamepad p;
    p.axes = {0.5, -0.5, 1.0};
    // Thirteen entries, so that index 12 exists and is pressed; only then does the centred hat
    // below prove anything.
    p.button_values = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    p.button_pressed = {false, true,  false, false, false, false, false,
                        false, false, false, false, false, true};
    controller_state s = host::controller_from_browser_pad(p);
    EXPECT_EQ(s.axes, (std::array<std::optional<double>, 4>{0.5, -0.5, 1.0, std::nullopt}));
    EXPECT_EQ(s.buttons, (std::array<bool, 6>{false, true, false, false, false, false}));
    EXPECT_EQ(s.hats[0], hat_position::centre);  // button 12 is not a d-pad here
}

TEST(BrowserGamepad, NoPadIsAnEmptyPort) {
    EXPECT_FALSE(host::controller_from_browser_pad(std::nullopt).plugged);
}

TEST(BrowserGamepad, ReadsThePagesNumbersAndRefusesMalformedOnes) {
    // The standard flag, the number of axes, the number of buttons, the axes, then a value and a
    // pressed flag for each button: 3 + 2 + 2 * 2 = 9 numbers.
    std::vector<double> n{1, 2, 2, 0.5, -0.5, 0.0, 0, 1.0, 1};
    auto p = host::browser_gamepad_from_numbers(n);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->standard);
    EXPECT_EQ(p->axes, (std::vector<double>{0.5, -0.5}));
    EXPECT_EQ(p->button_values, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(p->button_pressed, (std::vector<bool>{false, true}));
    // In order: nothing at all, a header cut short, a promised axis missing, a button without its
    // pressed flag, a negative count, a fractional count, and one number too many.
    const std::vector<std::vector<double>> bad{
        {}, {1, 0}, {1, 1, 0}, {1, 0, 1, 0}, {1, -1, 0}, {1, 0.5, 0}, {1, 2, 0, 0.1, 0.2, 0.3}};
    for (const auto& b : bad)
        EXPECT_FALSE(host::browser_gamepad_from_numbers(b)) << b.size() << " numbers";
}

TEST(BrowserGamepad, AReusedPadIsTheNewNumbersOnly) {
    host::browser_gamepad pad;
    // Three axes and three buttons, more than the next set has, so anything left over from this
    // one would show in the vectors' lengths.
    const std::vector<double> big{0, 3, 3, 0.1, 0.2, 0.3, 1.0, 1, 0.5, 1, 0.0, 0};
    ASSERT_TRUE(host::browser_gamepad_from_numbers(big, pad));
    const std::vector<double> small{1, 1, 1, -0.5, 0.0, 0};
    ASSERT_TRUE(host::browser_gamepad_from_numbers(small, pad));
    EXPECT_TRUE(pad.standard);
    EXPECT_EQ(pad.axes, (std::vector<double>{-0.5}));
    EXPECT_EQ(pad.button_values, (std::vector<double>{0.0}));
    EXPECT_EQ(pad.button_pressed, (std::vector<bool>{false}));
    // Numbers that make no pad leave it as it was.
    EXPECT_FALSE(host::browser_gamepad_from_numbers(std::vector<double>{1, 2, 0, 0.5}, pad));
    // The refused numbers promise two axes and bring one, 0.5. Finding -0.5 here shows that the
    // axis was not stored before the refusal.
    EXPECT_EQ(pad.axes, (std::vector<double>{-0.5}));
}

}  // namespace
