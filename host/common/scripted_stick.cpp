/*
 * Turns script events into controller state, and that state into what the port reads. apply folds
 * one event into the controller or into raw values laid over it; port_input builds the model's
 * reading afresh at each call, then puts the raw values on top.
 */
#include "host/common/scripted_stick.h"

namespace host {

bool scripted_stick::apply(const script_event& e) {
    switch (e.command) {
        case script_command::counts:
            raw_counts = true;
            counts = e.counts;
            return true;
        case script_command::lines:
            raw_lines = true;
            lines = e.lines;
            return true;
        case script_command::stick:
            controller.axes = e.axes;
            // Controller input hands the port back to the model, so both overrides drop together.
            raw_counts = raw_lines = false;
            return true;
        case script_command::press:
        case script_command::release:
            // Only the flagged buttons change: pressing one and then another leaves both down.
            for (std::size_t b = 0; b < controller.buttons.size(); ++b)
                if (e.buttons[b])
                    controller.buttons[b] = e.command == script_command::press;
            raw_counts = raw_lines = false;
            return true;
        case script_command::hat:
            controller.hats[e.hat_index] = e.hat;
            raw_counts = raw_lines = false;
            return true;
        case script_command::unplug:
            controller.plugged = false;
            return true;
        case script_command::plug:
            controller.plugged = true;
            return true;
        case script_command::key:
        case script_command::shot:
        case script_command::dump:
            break;
    }
    return false;
}

platform::game_port_input scripted_stick::port_input(const stick_model& model) const {
    platform::game_port_input in = to_game_port(model, controller);
    // Being unplugged wins over raw values, which stay stored meanwhile.
    if (!controller.plugged || (!raw_counts && !raw_lines))
        return in;
    // Raw counts and lines say what the port reads, whatever the model has.
    in.plugged = true;
    if (raw_counts)
        in.counts = counts;
    if (raw_lines)
        in.lines = lines;
    return in;
}

}  // namespace host
