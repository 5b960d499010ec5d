// The window tests' picture of the inspector's panel for one device in a
// known state, as the window paints it (320x720, its size beside a window
// 720 pixels tall), with the port's figures of a run not yet started. The
// device's part of it (its lines down to the blank one after them) is the
// window's whatever the port does; the number of pixel rows it takes goes to
// standard output.
//
//   panel_picture OUT.png NAME GUID AXES BUTTONS HATS
//     AXES     SDL's raw values, "0,-32767,16384,0"
//     BUTTONS  one 0 or 1 a button, "010000"
//     HATS     the inspector's words, "centre,up"
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/inspector.h"
#include "host/sdl/display.h"
#include "tests/host/sdl/reference/frame_png.h"

namespace {

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: panel_picture OUT.png NAME GUID AXES BUTTONS HATS\n", stderr);
        return 64;
    }
    host::device_view v;
    v.name = argv[2];
    v.identifier = argv[3];
    v.plugged = true;
    for (const std::string& a : split(argv[4]))
        v.axes.push_back(std::stoi(a));
    for (const char* b = argv[5]; *b != '\0'; ++b)
        v.buttons.push_back(*b == '1');
    v.hats = split(argv[6]);
    const std::vector<std::string> lines =
        host::inspector_panel_lines({v}, host::port_figures{}, host::panel_text_columns);
    std::size_t device_lines = 0;
    while (device_lines < lines.size() && lines[device_lines].rfind("Port ", 0) != 0)
        ++device_lines;

    host::packed_frame frame;
    host::paint_panel(lines, {}, frame);
    if (int code = reference::write_frame_png("panel_picture", argv[1], frame); code != 0)
        return code;
    std::printf("%zu\n", (1 + device_lines) * 16);  // the margin row, then the device's
    return 0;
}
