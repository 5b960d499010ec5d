// Host devices on the port: SDL virtual devices read through the port as the window reads them
// (no display needed), a gamepad in its layout and in its own numbering.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "host/common/script.h"
#include "host/sdl/joysticks.h"

namespace {

using host::controller_state;
using host::hat_position;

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
