// What the window says about the game port: the title names what is on it
// (the device, the demo stick, a script) and says when the device was
// unplugged or when the window waits for one; standard error gets the same
// once per change. While no joystick has come, the window shows a screen of
// its own in the style of the text mode, with the keys that go on without.
// Plain functions, without SDL: the window host keeps the status up to date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdl/joysticks.h"
#include "platform/machine.h"

namespace host {

struct window_status {
    enum class kind {
        device,     // a host device is on the port
        unplugged,  // the device that was there is gone; the port is empty
        waiting,    // no device has come yet: the waiting screen
        demo,       // --demo (or D on the waiting screen)
        script,     // --script plays the stick
        nothing,    // --stick none
        ended,      // the program ended with a failure; its last screen stays
        pair,       // two sticks through a Y-cable, one of them at least has come
    };
    kind what = kind::waiting;
    // device, unplugged: the device's name; waiting: the --joystick NAME
    // asked for (empty: any); script: the script's file name; pair: stick
    // A's device, or the last one it had (empty: none yet).
    std::string name;
    device_layout layout = device_layout::own_numbering;  // device, pair: stick A's
    int exit_code = 0;                                    // ended
    // pair: stick B as `name` and `layout` are stick A, and which are plugged.
    std::string name_b;
    device_layout layout_b = device_layout::own_numbering;
    bool a_plugged = false;
    bool b_plugged = false;

    bool operator==(const window_status&) const = default;
};

// "TestManette - NAME", "TestManette - NAME unplugged", ...; for a pair
// "TestManette - A + B", each part the device's name, "NAME unplugged" or
// "no stick B".
std::string window_title(const window_status& s);
// The line for standard error, "testmanette: ..." without the newline.
std::string status_line(const window_status& s);

// The waiting screen: 80x25 cells of character and attribute bytes, as in
// text memory (code page 437), for presenter::present_cells. `wanted` is the
// --joystick NAME the window waits for, empty for any device.
inline constexpr int waiting_columns = 80;
inline constexpr int waiting_rows = 25;
std::vector<std::uint8_t> waiting_screen_cells(std::string_view wanted);

// The panel beside a failed run's last screen (panel.h's lines, ASCII): the
// exit code, `explanation` (the English line of exit_messages.h; empty: the
// code's meaning) cut into lines of at most `columns`, and that a key closes
// the window, which the title alone would not say in full screen or on a
// bare X server.
std::vector<std::string> held_panel_lines(int exit_code, std::string_view explanation, int columns);

// The keys of the waiting screen, by what they type: D (or d) for the demo
// stick, Esc, Q or q to quit; the layout decides where the letters are.
enum class waiting_key { none, demo, quit };
waiting_key waiting_key_of(const platform::keystroke& k);

}  // namespace host
