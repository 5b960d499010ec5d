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
#include <string>
#include <string_view>
#include <vector>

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

// The controls' names as the legends give them ("A (bottom)", "Left stick X").
std::string_view pad_button_name(pad_button b);
std::string_view pad_axis_name(pad_axis a);

// Where a control arrives on the port through `model`, in words ("axis 1",
// "button 5, as a code on the button lines"); empty when it does not. The
// triggers arrive only on a pad without a right stick, which the text says.
std::string pad_button_reaches(const stick_model& model, pad_button b);
std::string pad_axis_reaches(const stick_model& model, pad_axis a);

// The legend of the layout through a model: each control (the sticks and the
// d-pad as one each) with where it arrives; for a control that does not, the
// models that would carry it, or that nothing does.
struct legend_line {
    std::string control;
    std::string reaches;  // "axes 1 and 2", or why not
    bool on_port = false;
    std::string other_models;  // not on the port: the models that carry it ("hat-buttons")
};
std::vector<legend_line> gamepad_legend(const stick_model& model);

// The same for a stick in its own numbering (axis n, button n, hat n of the
// controller): the model's own table.
std::vector<legend_line> stick_legend(const stick_model& model);

// A legend as short lines for a panel of `columns`: a heading naming the
// model, then each control with where it goes ("-" and the models that
// would carry it when it does not).
std::vector<std::string> legend_panel_lines(const stick_model& model,
                                            const std::vector<legend_line>& legend,
                                            std::size_t columns);

}  // namespace host
