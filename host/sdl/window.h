// The window front end: the emulated PC in an SDL window, with the host's
// keyboard and joysticks on its keyboard BIOS and game port, paced by the
// host's clock at 70 frames a second. Only host/sdl/ sees SDL; the launcher
// sees the module's one C function (window_module.cpp), which comes here.
#pragma once

#include "host/common/options.h"

namespace host {

// The whole windowed run (or --list-joysticks) from the launcher's command
// line: the options are read here again (the launcher has already refused a
// bad one), then run_window. Returns the exit code; nothing thrown leaves it.
int window_main(int argc, char** argv);

// The run itself, from options already read.
int run_window(const launch_options& options);

}  // namespace host
