// The window front end: the emulated PC in an SDL window, with the host's
// keyboard and joysticks on its keyboard BIOS and game port, paced by the
// host's clock at 70 frames a second. Only host/sdl/ sees SDL; the launcher
// sees this one function.
#pragma once

#include "host/common/options.h"

namespace host {

// Exit codes of the window host, beside the program's own and launch.h's.
inline constexpr int exit_no_display = 69;      // no window could be opened (no display)
inline constexpr int exit_window_closed = 125;  // the window was closed before the program ended
// Signals end the run with host/common/stop_signal.h's codes (129, 130, 143).

// The whole windowed run (or --list-joysticks); returns the exit code.
int run_window(const launch_options& options);

}  // namespace host
