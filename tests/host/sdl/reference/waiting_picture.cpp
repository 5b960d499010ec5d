// The window tests' picture of the waiting screen: its 720x400 text-mode
// picture as the window paints it, which a window of that size shows pixel
// for pixel (whole pixels: either scaler gives the same).
//
//   waiting_picture OUT.png [NAME]    NAME: the --joystick NAME waited for
#include <cstdio>
#include <string>

#include "host/sdl/display.h"
#include "host/sdl/status.h"
#include "tests/host/sdl/reference/frame_png.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: waiting_picture OUT.png [NAME]\n", stderr);
        return 64;
    }
    host::packed_frame frame;
    host::paint_text_cells(host::waiting_screen_cells(argc > 2 ? argv[2] : ""), {}, frame);
    if (int code = reference::write_frame_png("waiting_picture", argv[1], frame); code != 0)
        return code;
    return 0;
}
