// The window tests' joysticks: SDL virtual devices that a script moves.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/common/script.h"
#include "host/sticks/stick_models.h"

namespace host {

// --virtual-joystick: an SDL virtual device that a script moves, so that the
// window tests exercise the same device path as a real stick, hot-plug
// included (unplug detaches the device, plug attaches a new one). Four
// axes, six buttons and two hats. Its name is "TestManette virtual stick"
// followed by `suffix` (" A", " B": the two sticks of a Y-cable).
//
// --virtual-gamepad: the same script moves a device that SDL knows as a
// gamepad, through a mapping of our own: the script's axes 1 to 4 are its
// left and right sticks, buttons 1 to 6 its A, B, X, Y and shoulders, hat 1
// its d-pad, all where the gamepad layout takes them. Its own numbering is
// that of many pads, unlike the layout: axes left X, left Y, left trigger
// (at rest at its stop), right X, right Y, right trigger; buttons X, A, B,
// Y, the shoulders, Back, Start; one hat. The gamepad has two rumble motors
// and trigger motors, and keeps the last strengths it was asked for; the
// stick has none.
class virtual_joystick {
  public:
    // Refuses (script_error) a script with lines other than stick, press,
    // release, hat, unplug and plug.
    virtual_joystick(script s, bool gamepad, std::string_view suffix = {});
    ~virtual_joystick();
    virtual_joystick(const virtual_joystick&) = delete;
    virtual_joystick& operator=(const virtual_joystick&) = delete;

    // Plays the lines of frame 0 and attaches the device, unless they
    // unplugged it (the port then finds nothing at start). False with an SDL
    // message in *error when SDL cannot attach it.
    bool start(std::string* error);
    // Plays the lines due by this frame.
    void advance(std::uint64_t frame);
    const std::string& name() const { return name_; }

    // The strengths of the last rumble asked of the gamepad, and how many
    // times one was asked.
    struct rumble_calls {
        int motors = 0;  // SDL_JoystickRumble's
        Uint16 low_frequency = 0, high_frequency = 0;
        int triggers = 0;  // SDL_JoystickRumbleTriggers'
        Uint16 left = 0, right = 0;
    };
    const rumble_calls& rumbles() const { return rumbles_; }

  private:
    bool attach(std::string* error);
    void play(const script_event& e);
    void push_state();
    void detach();

    script script_;
    bool gamepad_ = false;
    std::string name_;
    std::size_t next_ = 0;
    controller_state state_{};
    bool plugged_ = true;  // as the lines played so far leave it
    bool started_ = false;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
    rumble_calls rumbles_{};
};

// The virtual devices of a run: none, one, or the two sticks of a Y-cable
// (named " A" and " B" then), each with the option that made it, for messages.
struct virtual_sticks {
    std::unique_ptr<virtual_joystick> a;
    std::unique_ptr<virtual_joystick> b;
    const char* option_a = "--virtual-joystick";
    const char* option_b = "--virtual-joystick";

    // Attaches them; false after a line on stderr.
    bool start();
    // Plays the lines due by this frame of each.
    void advance(std::uint64_t frame);
};

}  // namespace host
