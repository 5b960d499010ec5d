// The window front end as a module of its own (testmanette-window.so): the
// launcher opens it only for a window run, so that SDL and the libraries it
// brings in (X11, Wayland, the sound servers) are loaded only then and a
// headless run starts without them. The module holds its own copy of the
// emulated PC and the tester; it shows the launcher this one function.
#include "host/sdl/window.h"

extern "C" [[gnu::visibility("default")]] int testmanette_run_window(
    const host::launch_options& options) {
    return host::run_window(options);
}
