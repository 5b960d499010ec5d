// A gamepad in the standard layout that SDL's game controller API and the
// browser's Gamepad API ("standard" mapping) both give, and where its inputs
// go on the stick model: the left stick is axes 1 and 2, the right stick axes
// 3 and 4 (a pad without one gives its triggers there instead, each from its
// stop at rest, -1, to +1 pulled), the face buttons A, B, X, Y are buttons 1
// to 4, the left and right shoulders 5 and 6, the d-pad is hat 1 (a diagonal
// counts as its vertical part, as on a hat); hat 2 stays centred. Back,
// Start, Guide and the stick clicks have no place on the port.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/sticks/stick_models.h"

namespace host {

enum class pad_axis : std::uint8_t {
    left_x,
    left_y,
    right_x,
    right_y,
    left_trigger,  // 0 at rest .. 1 pulled
    right_trigger,
};
inline constexpr std::size_t pad_axis_count = 6;

enum class pad_button : std::uint8_t {
    a,
    b,
    x,
    y,
    left_shoulder,
    right_shoulder,
    back,
    start,
    guide,
    left_stick,
    right_stick,
    dpad_up,
    dpad_down,
    dpad_left,
    dpad_right,
};
inline constexpr std::size_t pad_button_count = 15;

struct gamepad_reading {
    // Sticks -1..+1 (right and down positive), triggers 0..1; nullopt: not on this pad.
    std::array<std::optional<double>, pad_axis_count> axes{};
    std::array<bool, pad_button_count> buttons{};

    std::optional<double>& axis(pad_axis a) { return axes[static_cast<std::size_t>(a)]; }
    const std::optional<double>& axis(pad_axis a) const {
        return axes[static_cast<std::size_t>(a)];
    }
    bool& button(pad_button b) { return buttons[static_cast<std::size_t>(b)]; }
    bool button(pad_button b) const { return buttons[static_cast<std::size_t>(b)]; }
};

// The reading in the layout above.
controller_state controller_from_gamepad(const gamepad_reading& pad);

}  // namespace host
