// The window tests' picture of the panel beside a failed run's last screen
// (320x720, its size beside a window 720 pixels tall): the exit code, the
// English line of the error screen and the key that closes the window. The
// number of pixel rows its lines take goes to standard output.
//
//   held_picture OUT.png CODE LINE
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl/display.h"
#include "host/sdl/status.h"
#include "tests/host/sdl/reference/frame_png.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: held_picture OUT.png CODE LINE\n", stderr);
        return 64;
    }
    const std::vector<std::string> lines =
        host::held_panel_lines(std::atoi(argv[2]), argv[3], host::panel_text_columns);
    host::packed_frame frame;
    host::paint_panel(lines, {}, frame);
    if (int code = reference::write_frame_png("held_picture", argv[1], frame); code != 0)
        return code;
    std::printf("%zu\n", (1 + lines.size()) * 16);  // the margin row, then the lines
    return 0;
}
