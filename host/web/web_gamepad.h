// The page's gamepad: what navigator.getGamepads() gives for the pad in use,
// read each frame, as the stick model's controller. A pad with the browser's
// "standard" mapping is read in the shared gamepad layout
// (host/common/gamepad.h): axes 0 to 3 are the left and right sticks,
// buttons 0 to 3 the face buttons (bottom, right, left, top), 4 and 5 the
// shoulders, 6 and 7 the triggers (their value 0..1), 8 Back, 9 Start, 10 and
// 11 the stick clicks, 12 to 15 the d-pad (up, down, left, right), 16 Guide.
// Any other pad is read in its own numbering: axis n to axis n, button n to
// button n, no hat.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/common/gamepad.h"
#include "host/sticks/stick_models.h"

namespace host {

struct browser_gamepad {
    bool standard = false;  // mapping === "standard"
    std::vector<double> axes;
    std::vector<double> button_values;  // 0..1
    std::vector<bool> button_pressed;
};

// The shared layout's button at the standard mapping's button `index`;
// nullopt for the triggers (6 and 7, axes of the layout) and past 16.
std::optional<pad_button> standard_button(std::size_t index);
inline constexpr std::size_t standard_buttons = 17;

// The standard mapping's pad as the shared layout reads it.
gamepad_reading reading_from_standard_pad(const browser_gamepad& pad);

// The controller for this pad; nullopt (no pad): unplugged.
controller_state controller_from_browser_pad(const std::optional<browser_gamepad>& pad);

// How the page hands a pad over, as numbers: standard (0 or 1), the number
// of axes, the number of buttons, the axes, then a value and a pressed flag
// (0 or 1) per button. nullopt when the numbers do not make such a pad.
std::optional<browser_gamepad> browser_gamepad_from_numbers(std::span<const double> numbers);
// The same into `pad`, whose vectors are reused (the page reads a pad every
// frame); false, and `pad` left as it was, when the numbers make no pad.
bool browser_gamepad_from_numbers(std::span<const double> numbers, browser_gamepad& pad);

}  // namespace host
