// The window front end as a module of its own (testmanette-window.so): the
// launcher opens it only for a window run, so that SDL and the libraries it
// brings in (X11, Wayland, the sound servers) are loaded only then and a
// headless run starts without them. The module holds its own copy of the
// emulated PC and the tester; it shows the launcher this one function, plain
// C over the command line, so that no C++ type crosses between the two.
#include "host/sdl/window.h"

extern "C" [[gnu::visibility("default")]] int testmanette_run_window(int argc, char** argv) {
    return host::window_main(argc, argv);
}
