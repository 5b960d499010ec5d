// Host devices on the port: SDL virtual devices read through the port as the window reads them
// (no display needed), a gamepad in its layout and in its own numbering.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/common/pad_mapping.h"
#include "host/common/script.h"
#include "host/sdl/joysticks.h"
#include "host/sdl/virtual_joystick.h"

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

TEST(HatWords, NameEachDirectionAndTheDiagonals) {
    const std::pair<Uint8, const char*> cases[] = {
        {SDL_HAT_CENTERED, "centre"},    {SDL_HAT_UP, "up"},     {SDL_HAT_RIGHT, "right"},
        {SDL_HAT_DOWN, "down"},          {SDL_HAT_LEFT, "left"}, {SDL_HAT_RIGHTUP, "up-right"},
        {SDL_HAT_LEFTDOWN, "down-left"},
    };
    for (const auto& [bits, words] : cases)
        EXPECT_EQ(host::hat_words_from_sdl(bits), words) << int{bits};
}

TEST_F(VirtualDevice, AGamepadIsSeenByTheInspectorByNameWithWhatReachesThePort) {
    start(pad_script, true, false);
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    const host::stick_model* two = host::find_stick_model("2a2b");
    const host::stick_model* four = host::find_stick_model("4a4b");
    ASSERT_TRUE(two != nullptr && four != nullptr);
    const host::device_view v = port_->view(two);
    // Every axis of the mapping, the sticks on SDL's scale, the triggers from 0.
    std::vector<std::string> names;
    for (const auto& a : v.pad_axes)
        names.push_back(a.name + (a.reaches ? " >" : "") + (a.trigger ? " from 0" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"Left stick X >", "Left stick Y >", "Right stick X",
                                               "Right stick Y", "Left trigger from 0",
                                               "Right trigger from 0"}));
    ASSERT_EQ(v.pad_axes.size(), 6u);
    EXPECT_EQ(v.pad_axes[0].value, 16384);
    EXPECT_EQ(v.pad_axes[1].value, -16384);
    EXPECT_EQ(v.pad_axes[4].value, 0);
    // The buttons it has (no Guide, no stick clicks), pressed or not.
    names.clear();
    for (const auto& b : v.pad_buttons)
        names.push_back(b.name + (b.reaches ? " >" : "") + (b.value != 0 ? " pressed" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"A (bottom) > pressed", "B (right) >", "X (left)",
                                               "Y (top)", "Left shoulder pressed", "Right shoulder",
                                               "Back", "Start", "D-pad up", "D-pad down",
                                               "D-pad left pressed", "D-pad right"}));
    // Through the four-axis model the right stick and X and Y reach it too;
    // the triggers never do on a pad with a right stick.
    const host::device_view w = port_->view(four);
    EXPECT_TRUE(w.pad_axes[2].reaches && w.pad_axes[3].reaches);
    EXPECT_FALSE(w.pad_axes[4].reaches || w.pad_axes[5].reaches);
    EXPECT_TRUE(w.pad_buttons[2].reaches && w.pad_buttons[3].reaches);
    // Without a model nothing is marked; a stick in its own numbering has no names.
    for (const auto& a : port_->view().pad_axes)
        EXPECT_FALSE(a.reaches) << a.name;
}

TEST_F(VirtualDevice, IsSeenByTheInspectorAsSdlReportsIt) {
    start("0 stick -1 0.5 0 -0.25\n0 press 2\n0 hat 2 up\n10 unplug\n", false, false);
    SDL_JoystickUpdate();
    host::device_view v = port_->view();
    EXPECT_TRUE(v.plugged);
    EXPECT_EQ(v.name, "TestManette virtual stick");
    EXPECT_EQ(v.identifier.size(), 32u) << v.identifier;
    EXPECT_EQ(v.identifier.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(v.axes, (std::vector<std::int32_t>{-32767, 16384, 0, -8192}));
    EXPECT_EQ(v.axis_min, -32768);
    EXPECT_EQ(v.axis_max, 32767);
    EXPECT_EQ(v.buttons, (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(v.hats, (std::vector<std::string>{"centre", "up"}));
    EXPECT_TRUE(v.pad_axes.empty() && v.pad_buttons.empty());
    advance(10);
    host::device_view gone = port_->view();
    EXPECT_FALSE(gone.plugged);
    EXPECT_EQ(gone.name, v.name);  // what was there
    EXPECT_EQ(gone.identifier, v.identifier);
    EXPECT_TRUE(gone.axes.empty() && gone.buttons.empty() && gone.hats.empty());
}

// Two sticks on a Y-cable: virtual devices come and go, SDL's events go to
// the leads, each keeps its own device.
class YCable : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        leads_.reset();
        devices_.clear();
        SDL_Quit();
    }

    // A virtual stick named "TestManette virtual stick<suffix>", attached
    // unless its script unplugs it at frame 0.
    host::virtual_joystick& device(const std::string& lines, const char* suffix) {
        devices_.push_back(std::make_unique<host::virtual_joystick>(
            host::parse_script(lines, "vj", "."), false, suffix));
        std::string error;
        EXPECT_TRUE(devices_.back()->start(&error)) << error;
        return *devices_.back();
    }
    void leads(host::joystick_choice a, host::joystick_choice b) {
        leads_ = std::make_unique<host::port_leads>(std::move(a), std::move(b), false);
        leads_->open_at_start(stderr);
    }
    void advance(std::uint64_t frame) {
        for (auto& d : devices_)
            d->advance(frame);
        SDL_Event e{};
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_JOYDEVICEADDED)
                leads_->devices_changed(std::nullopt, stderr);
            if (e.type == SDL_JOYDEVICEREMOVED)
                leads_->devices_changed(e.jdevice.which, stderr);
        }
    }
    // Which device each lead holds: its name, or "-" for none.
    std::pair<std::string, std::string> held() const {
        auto of = [](const host::joystick_port& p) { return p.plugged() ? p.name() : "-"; };
        return {of(leads_->a()), of(*leads_->b())};
    }

    std::vector<std::unique_ptr<host::virtual_joystick>> devices_;
    std::unique_ptr<host::port_leads> leads_;
};

TEST_F(YCable, ADeviceBothChoicesMatchIsAsAndBWaitsForAnother) {
    device("0 stick 0 0 0 0\n10 unplug\n30 plug\n", " A");
    device("0 unplug\n20 plug\n", " B");
    leads({{}, "virtual stick"}, {{}, "virtual stick"});
    using held_t = std::pair<std::string, std::string>;
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick A", "-"}));
    advance(1);  // SDL announces the device present at start: still A's alone
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick A", "-"}));
    advance(10);  // A's goes: B takes nothing, there is nothing else
    EXPECT_EQ(held(), (held_t{"-", "-"}));
    advance(20);  // the other device comes: A is offered it first
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick B", "-"}));
    advance(30);  // the first comes back: A is full, B gets it
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick B", "TestManette virtual stick A"}));
}

TEST_F(YCable, EachLeadTakesTheDeviceItNamesAndLosesOnlyItsOwn) {
    // B's device comes first in SDL's list: the names choose, not the order.
    device("0 stick 0.5 -0.5 0 0\n0 press 2\n10 unplug\n", " B");
    device("0 stick -1 1 0 0\n0 press 1\n", " A");
    leads({{}, "stick A"}, {{}, "stick B"});
    using held_t = std::pair<std::string, std::string>;
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick A", "TestManette virtual stick B"}));
    SDL_JoystickUpdate();
    platform::game_port_input in = host::y_cable(leads_->a().read(), leads_->b()->read());
    EXPECT_EQ(in.counts, (std::array<std::int32_t, 4>{24, 1124, 849, 299}));
    EXPECT_EQ(in.lines, 0b0110);  // A's button 1 on line 1, B's button 2 on line 4
    advance(10);
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick A", "-"}));
    SDL_JoystickUpdate();
    in = host::y_cable(leads_->a().read(), leads_->b()->read());
    EXPECT_TRUE(in.plugged);
    EXPECT_EQ(in.counts[0], 24);
    EXPECT_EQ(in.counts[2], -1);  // B's axes never fall
    EXPECT_EQ(in.lines, 0b1110);
}

TEST_F(YCable, AnIndexTheOtherHoldsWaitsForAnotherDevice) {
    device("0 stick 0 0 0 0\n", " A");
    device("0 unplug\n10 plug\n", " B");
    leads({0, ""}, {0, ""});
    using held_t = std::pair<std::string, std::string>;
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick A", "-"}));
    advance(10);
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick A", "TestManette virtual stick B"}));
}

TEST_F(YCable, APlugAndAnUnplugInOneFrameEachLandWhereTheyBelong) {
    // A comes back in the frame B goes: A's device is added behind B's, then
    // B's removed, which moves A's index before its event is taken.
    device("0 stick 0 0 0 0\n10 unplug\n20 plug\n", " A");
    device("0 stick 0 0 0 0\n20 unplug\n", " B");
    leads({{}, "stick A"}, {{}, "stick B"});
    using held_t = std::pair<std::string, std::string>;
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick A", "TestManette virtual stick B"}));
    advance(10);
    EXPECT_EQ(held(), (held_t{"-", "TestManette virtual stick B"}));
    advance(20);
    EXPECT_EQ(held(), (held_t{"TestManette virtual stick A", "-"}));
}

}  // namespace

namespace {

TEST_F(YCable, WithNoOtherDeviceAStickKeepsItsOwn) {
    device("0 stick 0 0 0 0\n", " one");
    device("0 stick 0 0 0 0\n", " two");
    leads({}, {});
    EXPECT_FALSE(leads_->take_next(0, stderr));
    EXPECT_FALSE(leads_->take_next(1, stderr));
    EXPECT_EQ(held(), (std::pair<std::string, std::string>{"TestManette virtual stick one",
                                                           "TestManette virtual stick two"}));
    // The list's lines are cut to the columns there are.
    EXPECT_EQ(host::device_list_lines(*leads_, 12),
              (std::vector<std::string>{" A 0 TestMan", " B 1 TestMan"}));
}

}  // namespace

namespace {

// The line made for a device in its own numbering (the virtual gamepad's,
// which is not the layout's) puts each control where the layout says once
// SDL takes it.
TEST(PadMappingWithSdl, TheLineMakesAScrambledDeviceAGamepadInTheLayout) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 6;
    desc.nbuttons = 8;
    desc.nhats = 1;
    desc.name = "TestManette unknown pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_NE(SDL_IsGameController(index), SDL_TRUE);
    // SDL looks mappings up by the GUID without the name's checksum (bytes 2
    // and 3): the line the window writes must carry it so.
    SDL_JoystickGUID id = SDL_JoystickGetDeviceGUID(index);
    id.data[2] = 0;
    id.data[3] = 0;
    char guid[33] = {};
    SDL_JoystickGetGUIDString(id, guid, sizeof guid);

    using host::raw_input;
    using kind = raw_input::kind;
    host::mapping_sequence m(guid, desc.name);
    // Its own numbering: buttons X A B Y, shoulders, Back, Start; axes left
    // X, left Y, left trigger, right X, right Y, right trigger; one hat.
    const std::pair<const char*, std::optional<raw_input>> answers[] = {
        {"a", raw_input{kind::button, 1, 0}},
        {"b", raw_input{kind::button, 2, 0}},
        {"x", raw_input{kind::button, 0, 0}},
        {"y", raw_input{kind::button, 3, 0}},
        {"back", raw_input{kind::button, 6, 0}},
        {"guide", std::nullopt},
        {"start", raw_input{kind::button, 7, 0}},
        {"leftstick", std::nullopt},
        {"rightstick", std::nullopt},
        {"leftshoulder", raw_input{kind::button, 4, 0}},
        {"rightshoulder", raw_input{kind::button, 5, 0}},
        {"dpup", raw_input{kind::hat, 0, 1}},
        {"dpdown", raw_input{kind::hat, 0, 4}},
        {"dpleft", raw_input{kind::hat, 0, 8}},
        {"dpright", raw_input{kind::hat, 0, 2}},
        {"leftx", raw_input{kind::axis, 0, 1}},
        {"lefty", raw_input{kind::axis, 1, 1}},
        {"rightx", raw_input{kind::axis, 3, 1}},
        {"righty", raw_input{kind::axis, 4, 1}},
        {"lefttrigger", raw_input{kind::axis, 2, 1}},
        {"righttrigger", raw_input{kind::axis, 5, 1}},
    };
    for (const auto& [asked, input] : answers) {
        ASSERT_EQ(m.asked(), std::optional<std::string_view>(asked));
        if (input) {
            ASSERT_TRUE(m.take(*input)) << asked;
        } else {
            m.skip();
        }
    }
    ASSERT_GE(SDL_GameControllerAddMapping(m.line().c_str()), 0) << SDL_GetError() << m.line();
    ASSERT_EQ(SDL_IsGameController(index), SDL_TRUE) << m.line();
    SDL_GameController* c = SDL_GameControllerOpen(index);
    ASSERT_NE(c, nullptr) << SDL_GetError();
    SDL_Joystick* j = SDL_GameControllerGetJoystick(c);
    SDL_JoystickSetVirtualButton(j, 1, SDL_PRESSED);  // its A
    SDL_JoystickSetVirtualButton(j, 0, SDL_PRESSED);  // its X
    SDL_JoystickSetVirtualAxis(j, 3, 16384);          // its right X
    SDL_JoystickSetVirtualAxis(j, 2, -32768);         // its left trigger at rest
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_LEFT);
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    EXPECT_EQ(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A), 1);
    EXPECT_EQ(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X), 1);
    EXPECT_EQ(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B), 0);
    EXPECT_EQ(SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT), 1);
    EXPECT_EQ(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX), 16384);
    EXPECT_EQ(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), 0);
    EXPECT_EQ(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0);
    SDL_GameControllerClose(c);
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
}

}  // namespace
