/*
 * Turns one reading of the browser's pad into the controller state the stick model gets. Numbers
 * from the page are checked and unpacked into a browser_gamepad; a standard pad then goes through
 * the shared gamepad layout, while another keeps its own numbering. Buttons the pad lacks come out
 * released. Nothing is kept between calls.
 */
#include "host/web/web_gamepad.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace host {

namespace {

// The standard mapping's button for each button of the shared layout.
constexpr std::array<std::size_t, pad_button_count> standard_button_of{
    0,   // a
    1,   // b
    2,   // x
    3,   // y
    4,   // left shoulder
    5,   // right shoulder
    8,   // back
    9,   // start
    16,  // guide
    10,  // left stick
    11,  // right stick
    12,  // d-pad up
    13,  // d-pad down
    14,  // d-pad left
    15,  // d-pad right
};
constexpr std::size_t standard_left_trigger = 6;
constexpr std::size_t standard_right_trigger = 7;

// NaN and infinity become a present 0, since an empty optional would mean that the axis does not
// exist.
std::optional<double> finite(double v) {
    return std::isfinite(v) ? std::optional<double>(v) : std::optional<double>(0.0);
}

}  // namespace

// Looks the table up in reverse, from browser index to layout position: index 8 is found at
// position 6, back.
std::optional<pad_button> standard_button(std::size_t index) {
    for (std::size_t b = 0; b < pad_button_count; ++b)
        if (standard_button_of[b] == index)
            return static_cast<pad_button>(b);
    return std::nullopt;
}

gamepad_reading reading_from_standard_pad(const browser_gamepad& pad) {
    gamepad_reading r;
    for (std::size_t a = 0; a < 4 && a < pad.axes.size(); ++a)
        r.axes[a] = finite(pad.axes[a]);
    auto trigger = [&](std::size_t b) -> std::optional<double> {
        if (b >= pad.button_values.size())
            return std::nullopt;
        return finite(pad.button_values[b]);
    };
    r.axis(pad_axis::left_trigger) = trigger(standard_left_trigger);
    r.axis(pad_axis::right_trigger) = trigger(standard_right_trigger);
    for (std::size_t b = 0; b < pad_button_count; ++b) {
        std::size_t i = standard_button_of[b];
        r.buttons[b] = i < pad.button_pressed.size() && pad.button_pressed[i];
    }
    return r;
}

controller_state controller_from_browser_pad(const std::optional<browser_gamepad>& pad) {
    controller_state s;
    if (!pad) {
        s.plugged = false;
        return s;
    }
    if (pad->standard)
        return controller_from_gamepad(reading_from_standard_pad(*pad));
    // Every axis is either written or reset, so no default of controller_state survives for an
    // axis the pad lacks.
    for (std::size_t k = 0; k < s.axes.size(); ++k) {
        if (k < pad->axes.size())
            s.axes[k] = finite(pad->axes[k]);
        else
            s.axes[k].reset();
    }
    for (std::size_t b = 0; b < s.buttons.size(); ++b)
        s.buttons[b] = b < pad->button_pressed.size() && pad->button_pressed[b];
    return s;
}

bool browser_gamepad_from_numbers(std::span<const double> n, browser_gamepad& pad) {
    // The checks come before the cast, as converting a NaN or an out-of-range double to size_t is
    // undefined. The limit of 64 also bounds the size of the vectors.
    auto count = [](double v) -> std::optional<std::size_t> {
        if (!std::isfinite(v) || v < 0 || v > 64 || v != std::floor(v))
            return std::nullopt;
        return static_cast<std::size_t>(v);
    };
    if (n.size() < 3)
        return false;
    std::optional<std::size_t> axes = count(n[1]), buttons = count(n[2]);
    // The length must match exactly: 4 axes and 17 buttons need 3 + 4 + 34 = 41 numbers. Nothing
    // is written to pad before this passes, so a refusal leaves it unchanged.
    if (!axes || !buttons || n.size() != 3 + *axes + 2 * *buttons)
        return false;
    pad.standard = n[0] != 0;
    pad.axes.assign(n.begin() + 3, n.begin() + 3 + static_cast<std::ptrdiff_t>(*axes));
    pad.button_values.resize(*buttons);
    pad.button_pressed.resize(*buttons);
    for (std::size_t b = 0; b < *buttons; ++b) {
        // Value and flag alternate after the axes: with 4 axes, button 2 has its value at 11 and
        // its flag at 12.
        pad.button_values[b] = n[3 + *axes + 2 * b];
        pad.button_pressed[b] = n[3 + *axes + 2 * b + 1] != 0;
    }
    return true;
}

std::optional<browser_gamepad> browser_gamepad_from_numbers(std::span<const double> n) {
    browser_gamepad pad;
    if (!browser_gamepad_from_numbers(n, pad))
        return std::nullopt;
    return pad;
}

}  // namespace host
