#include "host/common/gamepad.h"

namespace host {

namespace {

constexpr std::array<pad_button, 6> port_buttons{pad_button::a,
                                                 pad_button::b,
                                                 pad_button::x,
                                                 pad_button::y,
                                                 pad_button::left_shoulder,
                                                 pad_button::right_shoulder};

}  // namespace

controller_state controller_from_gamepad(const gamepad_reading& pad) {
    controller_state s;
    s.axes[0] = pad.axis(pad_axis::left_x);
    s.axes[1] = pad.axis(pad_axis::left_y);
    if (pad.axis(pad_axis::right_x) || pad.axis(pad_axis::right_y)) {
        s.axes[2] = pad.axis(pad_axis::right_x);
        s.axes[3] = pad.axis(pad_axis::right_y);
    } else {
        auto trigger = [](const std::optional<double>& t) -> std::optional<double> {
            if (!t)
                return std::nullopt;
            return *t * 2.0 - 1.0;
        };
        s.axes[2] = trigger(pad.axis(pad_axis::left_trigger));
        s.axes[3] = trigger(pad.axis(pad_axis::right_trigger));
    }
    for (std::size_t b = 0; b < port_buttons.size(); ++b)
        s.buttons[b] = pad.button(port_buttons[b]);
    if (pad.button(pad_button::dpad_up))
        s.hats[0] = hat_position::up;
    else if (pad.button(pad_button::dpad_down))
        s.hats[0] = hat_position::down;
    else if (pad.button(pad_button::dpad_left))
        s.hats[0] = hat_position::left;
    else if (pad.button(pad_button::dpad_right))
        s.hats[0] = hat_position::right;
    return s;
}

}  // namespace host
