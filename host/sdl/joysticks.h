// Host joysticks and gamepads through SDL's joystick API: the one device the
// game port gets, chosen by --joystick, followed as it comes and goes, and
// read as a controller_state for the stick model. Axes, buttons and hats are
// taken as the device numbers them (a gamepad's too, without remapping).
#pragma once

#include <SDL.h>

#include <cstdio>
#include <optional>
#include <string>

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
// An axis of SDL (-32768..32767) as a position -1..+1.
double position_from_sdl_axis(Sint16 value);
// A position as the value a virtual axis is set to; the inverse of the above.
Sint16 sdl_axis_from_position(double p);

// Prints every device SDL sees, one line each: index, name, axes, buttons,
// hats, GUID, and the gamepad name SDL knows it by, if any.
void list_joysticks(std::FILE* out);

class joystick_port {
  public:
    explicit joystick_port(joystick_choice choice) : choice_(std::move(choice)) {}
    ~joystick_port() { close(); }
    joystick_port(const joystick_port&) = delete;
    joystick_port& operator=(const joystick_port&) = delete;

    // Opens the device asked for among those present. False (and a line on
    // `err`) when none is there; the port then waits for one to come.
    bool open_at_start(std::FILE* err);
    // Hot-plug: SDL_JOYDEVICEADDED (device index) and SDL_JOYDEVICEREMOVED
    // (instance id). True when the device in use came or went.
    bool device_added(int device_index, std::FILE* err);
    bool device_removed(SDL_JoystickID instance);

    bool plugged() const { return joystick_ != nullptr; }
    // The device now (SDL has pumped its events); not plugged when none is open.
    controller_state read() const;

  private:
    bool matches(int device_index) const;
    bool open(int device_index, std::FILE* err);
    void close();

    joystick_choice choice_;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

// --virtual-joystick: an SDL virtual device that a script moves, so that the
// window tests exercise the same device path as a real stick, hot-plug
// included (unplug detaches the device, plug attaches a new one). Four
// axes, six buttons and two hats.
class virtual_joystick {
  public:
    // Refuses (script_error) a script with lines other than stick, press,
    // release, hat, unplug and plug.
    explicit virtual_joystick(script s);
    ~virtual_joystick();
    virtual_joystick(const virtual_joystick&) = delete;
    virtual_joystick& operator=(const virtual_joystick&) = delete;

    // Attaches the device (before the port looks for one). False with an
    // SDL message in *error when SDL cannot.
    bool attach(std::string* error);
    // Plays the lines due by this frame.
    void advance(std::uint64_t frame);

  private:
    void push_state();
    void detach();

    script script_;
    std::size_t next_ = 0;
    controller_state state_{};
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

}  // namespace host
