// Which device each stick of the window has: the choices made at start
// (--joystick, --joystick-b, or the virtual devices of a run), the keys that
// give a stick the next device at run time (left Alt+D and Alt+F), and the
// inspector's list of the devices present.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/common/options.h"
#include "host/sdl/joysticks.h"
#include "host/sdl/keyboard.h"
#include "host/sdl/virtual_joystick.h"

namespace host {

// Stick A: --joystick, or the first of two virtual devices when it names none.
joystick_choice choice_of_a(const launch_options& options, const virtual_sticks& sticks);
// Stick B: --joystick-b, or the second virtual device; nullopt for one stick.
std::optional<joystick_choice> choice_of_b(const launch_options& options,
                                           const virtual_sticks& sticks);

// Alt+D gives stick A the next device, Alt+F stick B (port_leads::take_next,
// which says on `err` what each took). False for any other verdict.
bool take_device_key(keyboard_input::verdict v, port_leads& ports, std::FILE* err);

// The panel's part on them: a heading with the keys, then every device
// present and which stick has it (device_list_lines), cut to `columns`.
std::vector<std::string> device_choice_lines(const port_leads& ports, std::size_t columns);

}  // namespace host
