// Host devices on the port: the gamepad layout as a table of SDL's inputs,
// then SDL virtual devices read through the port as the window reads them
// (no display needed), a gamepad in its layout and in its own numbering.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "host/common/script.h"
#include "host/sdl/joysticks.h"

namespace {

using host::controller_state;
using host::gamepad_reading;
using host::hat_position;

struct pad_case {
    const char* what;
    std::function<void(gamepad_reading&)> input;      // on a pad at rest
    std::function<void(controller_state&)> expected;  // on the stick at rest
};

void PrintTo(const pad_case& c, std::ostream* os) {
    *os << c.what;
}

gamepad_reading pad_at_rest() {
    gamepad_reading pad;
    for (auto& a : pad.axes)
        a = Sint16{0};
    return pad;
}

class GamepadLayout : public ::testing::TestWithParam<pad_case> {};

TEST_P(GamepadLayout, PutsEachInputOfTheGamepadInItsPlace) {
    const pad_case& c = GetParam();
    gamepad_reading pad = pad_at_rest();
    c.input(pad);
    controller_state want;
    c.expected(want);
    controller_state got = host::controller_from_gamepad(pad);
    EXPECT_TRUE(got.plugged);
    EXPECT_EQ(got.axes, want.axes);
    EXPECT_EQ(got.buttons, want.buttons);
    EXPECT_EQ(got.hats, want.hats);
}

auto axis(SDL_GameControllerAxis a, Sint16 v) {
    return [=](gamepad_reading& p) { p.axes[static_cast<std::size_t>(a)] = v; };
}
auto press(std::initializer_list<SDL_GameControllerButton> bs) {
    std::vector<SDL_GameControllerButton> list(bs);
    return [=](gamepad_reading& p) {
        for (SDL_GameControllerButton b : list)
            p.buttons[static_cast<std::size_t>(b)] = true;
    };
}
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
    SdlInputs, GamepadLayout,
    ::testing::Values(
        pad_case{"left stick right: axis 1", axis(SDL_CONTROLLER_AXIS_LEFTX, 32767),
                 stick_axis(0, 1.0)},
        pad_case{"left stick up: axis 2", axis(SDL_CONTROLLER_AXIS_LEFTY, -32768),
                 stick_axis(1, -1.0)},
        pad_case{"right stick left: axis 3", axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768),
                 stick_axis(2, -1.0)},
        pad_case{"right stick down: axis 4", axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767),
                 stick_axis(3, 1.0)},
        pad_case{"left trigger pulled: nowhere", axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767),
                 unchanged},
        pad_case{"right trigger pulled: nowhere", axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767),
                 unchanged},
        pad_case{"A: button 1", press({SDL_CONTROLLER_BUTTON_A}), stick_button(0)},
        pad_case{"B: button 2", press({SDL_CONTROLLER_BUTTON_B}), stick_button(1)},
        pad_case{"X: button 3", press({SDL_CONTROLLER_BUTTON_X}), stick_button(2)},
        pad_case{"Y: button 4", press({SDL_CONTROLLER_BUTTON_Y}), stick_button(3)},
        pad_case{"left shoulder: button 5", press({SDL_CONTROLLER_BUTTON_LEFTSHOULDER}),
                 stick_button(4)},
        pad_case{"right shoulder: button 6", press({SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}),
                 stick_button(5)},
        pad_case{"Back, Start, Guide, stick clicks: nowhere",
                 press({SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START,
                        SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSTICK,
                        SDL_CONTROLLER_BUTTON_RIGHTSTICK}),
                 unchanged},
        pad_case{"d-pad up: hat 1", press({SDL_CONTROLLER_BUTTON_DPAD_UP}), hat1(hat_position::up)},
        pad_case{"d-pad down", press({SDL_CONTROLLER_BUTTON_DPAD_DOWN}), hat1(hat_position::down)},
        pad_case{"d-pad left", press({SDL_CONTROLLER_BUTTON_DPAD_LEFT}), hat1(hat_position::left)},
        pad_case{"d-pad right", press({SDL_CONTROLLER_BUTTON_DPAD_RIGHT}),
                 hat1(hat_position::right)},
        pad_case{"d-pad up and right: its vertical part",
                 press({SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}),
                 hat1(hat_position::up)},
        pad_case{"d-pad down and left: its vertical part",
                 press({SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT}),
                 hat1(hat_position::down)},
        pad_case{"a pad without a right stick: axes 3 and 4 absent",
                 [](gamepad_reading& p) {
                     p.axes[SDL_CONTROLLER_AXIS_RIGHTX].reset();
                     p.axes[SDL_CONTROLLER_AXIS_RIGHTY].reset();
                 },
                 [](controller_state& s) {
                     s.axes[2].reset();
                     s.axes[3].reset();
                 }}));

TEST(DeviceLayout, IsTheGamepadLayoutForAGamepadUnlessRawAxesAsks) {
    EXPECT_EQ(host::layout_for(true, false), host::device_layout::gamepad);
    EXPECT_EQ(host::layout_for(true, true), host::device_layout::own_numbering);
    EXPECT_EQ(host::layout_for(false, false), host::device_layout::own_numbering);
    EXPECT_EQ(host::layout_for(false, true), host::device_layout::own_numbering);
}

// SDL with its joystick and gamepad parts only, and one virtual device that
// a script drives, read through the port.
class VirtualDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        port_.reset();
        device_.reset();
        SDL_Quit();
    }

    // The device of this script, at frame 0, and a port that opened it.
    void start(const std::string& lines, bool gamepad, bool raw_axes) {
        device_ =
            std::make_unique<host::virtual_joystick>(host::parse_script(lines, "vj", "."), gamepad);
        std::string error;
        ASSERT_TRUE(device_->start(&error)) << error;
        port_ = std::make_unique<host::joystick_port>(host::joystick_choice{}, raw_axes);
        port_->open_at_start(stderr);
    }
    // The script played to `frame`, and SDL's events given to the port.
    void advance(std::uint64_t frame) {
        device_->advance(frame);
        SDL_Event e{};
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_JOYDEVICEADDED)
                port_->device_added(e.jdevice.which, stderr);
            if (e.type == SDL_JOYDEVICEREMOVED)
                port_->device_removed(e.jdevice.which);
        }
    }
    controller_state read() {
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        return port_->read();
    }

    std::unique_ptr<host::virtual_joystick> device_;
    std::unique_ptr<host::joystick_port> port_;
};

constexpr const char* pad_script =
    "0 stick 0.5 -0.5 0.25 -0.25\n"
    "0 press 1\n"
    "0 press 5\n"
    "0 hat 1 left\n";

void expect_axes(const controller_state& s, std::array<double, 4> want) {
    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(s.axes[k].has_value()) << "axis " << k + 1;
        EXPECT_NEAR(*s.axes[k], want[k], 1e-4) << "axis " << k + 1;
    }
}

TEST_F(VirtualDevice, AGamepadIsReadInTheGamepadLayout) {
    start(pad_script, true, false);
    ASSERT_TRUE(port_->plugged());
    EXPECT_EQ(port_->name(), "TestManette virtual gamepad");
    EXPECT_EQ(port_->layout(), host::device_layout::gamepad);
    controller_state s = read();
    expect_axes(s, {0.5, -0.5, 0.25, -0.25});
    EXPECT_EQ(s.buttons, (std::array<bool, 6>{true, false, false, false, true, false}));
    EXPECT_EQ(s.hats[0], hat_position::left);
}

TEST_F(VirtualDevice, RawAxesReadAGamepadInItsOwnNumbering) {
    start(pad_script, true, true);
    ASSERT_TRUE(port_->plugged());
    EXPECT_EQ(port_->layout(), host::device_layout::own_numbering);
    controller_state s = read();
    // Its own axis 3 is the left trigger, at rest at its stop; X comes before A.
    expect_axes(s, {0.5, -0.5, -1.0, 0.25});
    EXPECT_EQ(s.buttons, (std::array<bool, 6>{false, true, false, false, true, false}));
    EXPECT_EQ(s.hats[0], hat_position::left);
}

TEST_F(VirtualDevice, AJoystickKeepsItsOwnNumberingAndItsNameAfterAnUnplug) {
    start("0 stick 0.5 -0.5 0.25 -0.25\n0 press 5\n10 unplug\n20 plug\n", false, false);
    ASSERT_TRUE(port_->plugged());
    EXPECT_EQ(port_->layout(), host::device_layout::own_numbering);
    controller_state s = read();
    expect_axes(s, {0.5, -0.5, 0.25, -0.25});
    EXPECT_TRUE(s.buttons[4]);
    advance(10);
    EXPECT_FALSE(port_->plugged());
    EXPECT_FALSE(read().plugged);
    EXPECT_EQ(port_->name(), "TestManette virtual stick");  // what was there
    advance(20);
    EXPECT_TRUE(port_->plugged());
}

TEST_F(VirtualDevice, AnUnplugAtFrame0LeavesThePortEmptyAtStart) {
    start("0 unplug\n5 plug\n", true, false);
    EXPECT_FALSE(port_->plugged());
    EXPECT_TRUE(port_->name().empty());
    advance(4);
    EXPECT_FALSE(port_->plugged());
    advance(5);
    EXPECT_TRUE(port_->plugged());
    EXPECT_EQ(port_->layout(), host::device_layout::gamepad);
}

}  // namespace
