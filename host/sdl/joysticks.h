// Host joysticks and gamepads through SDL: the device the game port gets,
// chosen by --joystick (and the second one of a Y-cable, chosen by
// --joystick-b), followed as it comes and goes, and read as a
// controller_state for the stick model. A device that SDL knows as a gamepad
// is read through SDL's game controller API in the gamepad layout
// (host/common/gamepad.h); any
// other device (and a gamepad with --raw-axes) as the device numbers its axes,
// buttons and hats.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/gamepad.h"
#include "host/common/inspector.h"
#include "host/common/script.h"
#include "host/sticks/stick_models.h"

namespace host {

// Which device --joystick asks for: an index at start, a name (the first
// whose name holds it, ignoring case), or nothing (the first one found).
struct joystick_choice {
    std::optional<int> index;
    std::string name;
};

// SDL's hat bits as the controller's one direction. A diagonal counts as its
// vertical part: the hat decoders of the game port know no diagonals.
hat_position hat_from_sdl(Uint8 hat);
// SDL's hat bits as words for the inspector: "centre", "up", "right",
// "down", "left", or a diagonal such as "up-right".
std::string hat_words_from_sdl(Uint8 hat);
// An axis of SDL (-32768..32767) as a position -1..+1.
double position_from_sdl_axis(Sint16 value);
// A position as the value a virtual axis is set to; the inverse of the above.
Sint16 sdl_axis_from_position(double p);

// How a device's inputs reach the stick model.
enum class device_layout {
    own_numbering,  // axis n to axis n, button n to button n, hat n to hat n
    gamepad,        // SDL's gamepad layout, whatever the device's numbering
};
// A gamepad gets the gamepad layout unless --raw-axes asks for its own numbering.
constexpr device_layout layout_for(bool is_gamepad, bool raw_axes) {
    return is_gamepad && !raw_axes ? device_layout::gamepad : device_layout::own_numbering;
}
std::string_view layout_name(device_layout layout);  // "gamepad layout", "own numbering"

// Prints every device SDL sees, one line each: index, name, axes, buttons,
// hats, GUID, the gamepad name SDL knows it by, if any, and the layout the
// device gets (with `raw_axes`: its own numbering, a gamepad's too).
void list_joysticks(std::FILE* out, bool raw_axes);

// One lead of the game port and the device on it. Two of them make a
// Y-cable: each is told of the other (beside), and never takes a device the
// other holds; a device that both choices match goes to the one asked first
// (the window asks stick A first), and the other waits for another device.
class joystick_port {
  public:
    // `option` names the choice in messages ("--joystick", "--joystick-b").
    joystick_port(joystick_choice choice, bool raw_axes, std::string option = "--joystick")
        : choice_(std::move(choice)), raw_axes_(raw_axes), option_(std::move(option)) {}
    ~joystick_port() { close(); }
    joystick_port(const joystick_port&) = delete;
    joystick_port& operator=(const joystick_port&) = delete;

    // Opens the device asked for among those present. False (and a line on
    // `err`) when none is there; the port then waits for one to come.
    bool open_at_start(std::FILE* err);
    // Hot-plug: a device that came, at its index of now (port_leads finds
    // it), and one that went, by its instance. True when the device in use
    // came or went.
    bool device_added(int device_index, std::FILE* err);
    bool device_removed(SDL_JoystickID instance);

    // The other lead of a Y-cable (not owned; it outlives this one), or nullptr.
    void beside(const joystick_port* other) { other_ = other; }
    // True when the device at that index is the one open here.
    bool holds(int device_index) const;

    bool plugged() const { return joystick_ != nullptr; }
    // The SDL instance of the device open here; -1 when none is.
    SDL_JoystickID instance() const { return instance_; }
    // The name of the device on the port, or of the last one there; empty
    // when none has been.
    const std::string& name() const { return name_; }
    device_layout layout() const {
        return controller_ != nullptr ? device_layout::gamepad : device_layout::own_numbering;
    }
    // The device now (SDL has pumped its events); not plugged when none is open.
    controller_state read() const;
    // The device as SDL reports it, for the inspector: its name, GUID, raw
    // axes, buttons and hats; only the name and GUID of the last one when
    // none is open.
    // A gamepad's controls are given by name too, those that reach the port
    // through `model` (when given) marked.
    device_view view(const stick_model* model = nullptr) const;

    // The rumble test: the weak motor (SDL's high-frequency one), the strong
    // one (low frequency), both, or the triggers' motors, at full strength
    // for `ms`. The answer is a line for the inspector: what was sent, or
    // plainly that the device has no such rumble, or SDL's refusal.
    enum class rumble_motors { weak, strong, both, triggers };

    // The next device present after the one here (by SDL's index, round to
    // the first), not the other lead's, takes this lead, and becomes its
    // choice by name from then on. False when there is no other to take.
    bool take_next(std::FILE* err);
    // The device here opened again, so that a mapping SDL took since
    // applies: a device SDL now knows becomes a gamepad in its layout.
    bool reopen(std::FILE* err);
    SDL_Joystick* joystick() const { return joystick_; }
    std::string rumble(rumble_motors motors, std::uint32_t ms) const;

  private:
    bool matches(int device_index) const;
    bool open(int device_index, std::FILE* err);
    void close();

    joystick_choice choice_;
    bool raw_axes_ = false;
    SDL_Joystick* joystick_ = nullptr;
    SDL_GameController* controller_ = nullptr;  // the gamepad layout: owns joystick_
    SDL_JoystickID instance_ = -1;
    std::string name_;
    std::string guid_;
    std::string option_;
    const joystick_port* other_ = nullptr;
};

// The leads of the game port: one stick, or the two of a Y-cable (stick A,
// then stick B). At start and as devices come, each is offered to stick A
// first, then to stick B: a device both choices match is A's, and B waits
// for another. A device that goes is taken from the one that held it.
class port_leads;
// The inspector's list of every device present: " 0 name", " A" or " B"
// before the one each stick has, cut to `columns`.
std::vector<std::string> device_list_lines(const port_leads& ports, std::size_t columns);

class port_leads {
  public:
    // `b`: the second stick's choice (--joystick-b), or nullopt for one stick.
    port_leads(joystick_choice a, std::optional<joystick_choice> b, bool raw_axes);
    port_leads(const port_leads&) = delete;
    port_leads& operator=(const port_leads&) = delete;

    void open_at_start(std::FILE* err);
    // SDL_JOYDEVICEADDED (`removed` nullopt) and SDL_JOYDEVICEREMOVED (the
    // instance that went): the device that went leaves its lead, and every
    // device present now that was not at the last look is offered, by its
    // index of now. The events' own indices are not used: devices that come
    // and go in one frame move the indices before the events are taken, and
    // SDL may then drop the event of one that came.
    void devices_changed(std::optional<SDL_JoystickID> removed, std::FILE* err);

    const joystick_port& a() const { return a_; }
    // Stick A (0) or B (1) takes the next device (joystick_port::take_next).
    bool take_next(std::size_t lead, std::FILE* err) {
        return lead == 0 ? a_.take_next(err) : b_ && b_->take_next(err);
    }
    const joystick_port* b() const { return b_.get(); }  // nullptr: one stick
    bool reopen_a(std::FILE* err) { return a_.reopen(err); }
    bool any_plugged() const { return a_.plugged() || (b_ && b_->plugged()); }

  private:
    static std::vector<SDL_JoystickID> present_devices();

    joystick_port a_;
    std::unique_ptr<joystick_port> b_;
    std::vector<SDL_JoystickID> known_;  // the devices present at the last look
};

}  // namespace host
