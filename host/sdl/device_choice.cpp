/*
 * Settles which device each stick asks for, passes the device keys on to the ports and builds the
 * panel's device list. The options come first: a virtual stick's name is filled in only where they
 * give neither an index nor a name.
 */
#include "host/sdl/device_choice.h"

namespace host {

joystick_choice choice_of_a(const launch_options& options, const virtual_sticks& sticks) {
    joystick_choice choice{options.joystick_index, options.joystick_name};
    // Both virtual sticks must exist: with `a` alone the choice stays empty, while with two, A is
    // tied to its own device by name.
    if (!choice.index && choice.name.empty() && sticks.a != nullptr && sticks.b != nullptr)
        choice.name = sticks.a->name();
    return choice;
}

std::optional<joystick_choice> choice_of_b(const launch_options& options,
                                           const virtual_sticks& sticks) {
    if (!options.two_sticks())
        return std::nullopt;
    joystick_choice choice{options.joystick_b_index, options.joystick_b_name};
    if (!choice.index && choice.name.empty() && sticks.b != nullptr)
        choice.name = sticks.b->name();
    return choice;
}

bool take_device_key(keyboard_input::verdict v, port_leads& ports, std::FILE* err) {
    if (v == keyboard_input::verdict::next_device_a)
        ports.take_next(0, err);
    else if (v == keyboard_input::verdict::next_device_b)
        ports.take_next(1, err);
    else
        return false;
    return true;
}

std::vector<std::string> device_choice_lines(const port_leads& ports, std::size_t columns) {
    std::string heading = ports.b() != nullptr ? "Devices (left Alt+D: A, Alt+F: B)"
                                               : "Devices (left Alt+D: the next)";
    // Cut, not wrapped: 20 columns leave "Devices (left Alt+D:".
    if (heading.size() > columns)
        heading.resize(columns);
    std::vector<std::string> lines{std::move(heading)};
    for (std::string& line : device_list_lines(ports, columns))
        lines.push_back(std::move(line));
    return lines;
}

}  // namespace host
