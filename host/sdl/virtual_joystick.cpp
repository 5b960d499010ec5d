/*
 * Moves SDL virtual devices by the timed lines of a script. Each line goes through play(), which
 * either attaches or detaches the device or changes state_, and push_state() writes the whole of
 * state_ to the device. state_ and plugged_ follow the script even while no device is attached, so
 * one attached later takes up the position the script has reached. start() has to come before
 * advance(), since until then no line reaches SDL.
 */
#include "host/sdl/virtual_joystick.h"

#include <array>
#include <cstdio>
#include <utility>

#include "host/common/script_runner.h"
#include "host/common/scripted_stick.h"
#include "host/sdl/joysticks.h"

namespace host {

namespace {

constexpr int virtual_axes = 4;
constexpr int virtual_buttons = 6;
constexpr int virtual_hats = 2;
constexpr const char* virtual_name = "TestManette virtual stick";

// The virtual gamepad's own numbering (see virtual_joystick.h), and the mapping that
// tells SDL where its gamepad layout lies.
constexpr const char* virtual_pad_name = "TestManette virtual gamepad";
constexpr int virtual_pad_axes = 6;
constexpr int virtual_pad_buttons = 8;
constexpr int virtual_pad_left_trigger = 2;
constexpr int virtual_pad_right_trigger = 5;
// Its axis and button for the script's axes 1 to 4 and buttons 1 to 6.
constexpr std::array<int, 4> virtual_pad_axis_of{0, 1, 3, 4};
// Has to agree with the mapping below: script button 1 presses device button 1, which the mapping
// calls a, and script button 3 presses device button 0, its x. Device buttons 6 and 7, back and
// start, have no script button.
constexpr std::array<int, 6> virtual_pad_button_of{1, 2, 0, 3, 4, 5};
constexpr const char* virtual_pad_mapping =
    "x:b0,a:b1,b:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
    "leftx:a0,lefty:a1,lefttrigger:a2,rightx:a3,righty:a4,righttrigger:a5,"
    "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8";

// There is no diagonal: whatever is not one of the four directions gives the centred hat.
Uint8 sdl_hat_bits(hat_position h) {
    switch (h) {
        case hat_position::up:
            return SDL_HAT_UP;
        case hat_position::down:
            return SDL_HAT_DOWN;
        case hat_position::left:
            return SDL_HAT_LEFT;
        case hat_position::right:
            return SDL_HAT_RIGHT;
        case hat_position::centre:
            break;
    }
    return SDL_HAT_CENTERED;
}

}  // namespace

// The script is checked before any device exists, so that play() has only the allowed commands to
// deal with.
virtual_joystick::virtual_joystick(script s, bool gamepad, std::string_view suffix)
    : script_(std::move(s)),
      gamepad_(gamepad),
      name_(std::string(gamepad ? virtual_pad_name : virtual_name) + std::string(suffix)) {
    std::optional<script_event> bad = first_line_outside(
        script_, {script_command::stick, script_command::press, script_command::release,
                  script_command::hat, script_command::unplug, script_command::plug});
    if (bad)
        throw script_error(script_.source, bad->line,
                           "a virtual joystick takes only stick, press, release, hat, unplug "
                           "and plug lines");
}

virtual_joystick::~virtual_joystick() {
    detach();
}

bool virtual_joystick::start(std::string* error) {
    if (started_)
        return true;
    // Played before started_ is set, so unplug and plug lines only set plugged_ here, and the last
    // of them decides whether a device is attached.
    while (next_ < script_.timed.size() && script_.timed[next_].frame == 0)
        play(script_.timed[next_++]);
    started_ = true;
    // Left unplugged counts as success: a later plug line attaches the device.
    return !plugged_ || attach(error);
}

// A failure after SDL has made the device detaches it again, so that joystick_ stays null and a
// later attach starts afresh.
bool virtual_joystick::attach(std::string* error) {
    if (joystick_ != nullptr)
        return true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // a gamepad by the mapping below, not by SDL's guess
    desc.naxes = static_cast<Uint16>(gamepad_ ? virtual_pad_axes : virtual_axes);
    desc.nbuttons = static_cast<Uint16>(gamepad_ ? virtual_pad_buttons : virtual_buttons);
    desc.nhats = static_cast<Uint16>(gamepad_ ? 1 : virtual_hats);
    desc.name = name_.c_str();
    if (gamepad_) {
        // SDL hands this pointer back to both callbacks. It points into this object, which
        // therefore has to stay in place while the device is attached; the deleted copy operations
        // see to that.
        desc.userdata = &rumbles_;
        // With no capture the lambda converts to the C function pointer SDL takes, so the object
        // comes in through data; returning 0 reports success.
        desc.Rumble = [](void* data, Uint16 low, Uint16 high) -> int {
            auto* r = static_cast<rumble_calls*>(data);
            ++r->motors;
            r->low_frequency = low;
            r->high_frequency = high;
            return 0;
        };
        desc.RumbleTriggers = [](void* data, Uint16 left, Uint16 right) -> int {
            auto* r = static_cast<rumble_calls*>(data);
            ++r->triggers;
            r->left = left;
            r->right = right;
            return 0;
        };
    }
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        if (error != nullptr)
            *error = SDL_GetError();
        return false;
    }
    if (gamepad_) {
        // The mapping's GUID without the name's checksum (bytes 2 and 3):
        // SDL then finds it for this device.
        SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        guid.data[2] = 0;
        guid.data[3] = 0;
        // 16 bytes as 32 hex digits, and the closing null.
        char guid_text[33] = {};
        SDL_JoystickGetGUIDString(guid, guid_text, sizeof guid_text);
        std::string mapping = std::string(guid_text) + "," + name_ + "," + virtual_pad_mapping;
        // The second test asks whether the mapping really matched this device, as adding it alone
        // does not show that.
        if (SDL_GameControllerAddMapping(mapping.c_str()) < 0 ||
            SDL_IsGameController(index) != SDL_TRUE) {
            if (error != nullptr)
                *error = std::string("SDL does not take the gamepad mapping: ") + SDL_GetError();
            SDL_JoystickDetachVirtual(index);
            return false;
        }
    }
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) {
        if (error != nullptr)
            *error = SDL_GetError();
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    // Kept for detach(): a device's index can shift as others come and go, its instance id does
    // not.
    instance_ = SDL_JoystickInstanceID(joystick_);
    // Lines played while no device was attached changed only state_, so the new device gets it all
    // now.
    push_state();
    return true;
}

void virtual_joystick::detach() {
    if (joystick_ == nullptr)
        return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // SDL detaches by index, so the present index is looked up from the instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    instance_ = -1;
}

void virtual_joystick::push_state() {
    if (joystick_ == nullptr)
        return;
    auto axis = [&](std::size_t k) {
        // A device cannot lose an axis: an absent one rests at the centre.
        return sdl_axis_from_position(state_.axes[k].value_or(0.0));
    };
    auto button = [&](std::size_t b) { return state_.buttons[b] ? SDL_PRESSED : SDL_RELEASED; };
    if (gamepad_) {
        for (std::size_t k = 0; k < virtual_pad_axis_of.size(); ++k)
            SDL_JoystickSetVirtualAxis(joystick_, virtual_pad_axis_of[k], axis(k));
        // The lowest value is a released trigger; 0, the middle of the axis, would read as half
        // pressed.
        SDL_JoystickSetVirtualAxis(joystick_, virtual_pad_left_trigger, SDL_JOYSTICK_AXIS_MIN);
        SDL_JoystickSetVirtualAxis(joystick_, virtual_pad_right_trigger, SDL_JOYSTICK_AXIS_MIN);
        for (std::size_t b = 0; b < virtual_pad_button_of.size(); ++b)
            SDL_JoystickSetVirtualButton(joystick_, virtual_pad_button_of[b], button(b));
        // This device has one hat, so the script's second hat moves nothing on it.
        SDL_JoystickSetVirtualHat(joystick_, 0, sdl_hat_bits(state_.hats[0]));
        return;
    }
    for (int k = 0; k < virtual_axes; ++k)
        SDL_JoystickSetVirtualAxis(joystick_, k, axis(static_cast<std::size_t>(k)));
    for (int b = 0; b < virtual_buttons; ++b)
        SDL_JoystickSetVirtualButton(joystick_, b, button(static_cast<std::size_t>(b)));
    for (int h = 0; h < virtual_hats; ++h)
        SDL_JoystickSetVirtualHat(joystick_, h,
                                  sdl_hat_bits(state_.hats[static_cast<std::size_t>(h)]));
}

void virtual_joystick::play(const script_event& e) {
    if (e.command == script_command::unplug || e.command == script_command::plug) {
        plugged_ = e.command == script_command::plug;
        // A plug line with the device attached, or an unplug line without one, changes nothing:
        // attach() and detach() return at once.
        if (started_ && plugged_)
            attach(nullptr);
        else if (started_)
            detach();
        return;
    }
    // state_ goes in and comes back out, so that each line builds on the ones before it.
    scripted_stick s;
    s.controller = state_;
    s.apply(e);
    state_ = s.controller;
    push_state();
}

void virtual_joystick::advance(std::uint64_t frame) {
    // Catches up when frames were skipped: with lines at 3, 5 and 8, advance(6) plays the first
    // two in order. It stops at the first line not yet due.
    while (next_ < script_.timed.size() && script_.timed[next_].frame <= frame)
        play(script_.timed[next_++]);
}

bool virtual_sticks::start() {
    const std::pair<virtual_joystick*, const char*> devices[] = {{a.get(), option_a},
                                                                 {b.get(), option_b}};
    // A comes before B, and the first failure ends the loop; if B fails, A stays attached until it
    // is destroyed.
    for (const auto& [device, option] : devices) {
        std::string error;
        if (device != nullptr && !device->start(&error)) {
            std::fprintf(stderr, "testmanette: %s: %s\n", option, error.c_str());
            return false;
        }
    }
    return true;
}

void virtual_sticks::advance(std::uint64_t frame) {
    for (virtual_joystick* v : {a.get(), b.get()})
        if (v != nullptr)
            v->advance(frame);
}

}  // namespace host
