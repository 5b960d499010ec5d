// The window tests' picture of the waiting screen: its 720x400 text-mode
// picture as the window paints it, which a window of that size shows pixel
// for pixel (whole pixels: either scaler gives the same).
//
//   waiting_picture OUT.png [NAME]    NAME: the --joystick NAME waited for
#include <cstdio>
#include <string>

#include "host/png/png_file.h"
#include "host/sdl/display.h"
#include "host/sdl/status.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: waiting_picture OUT.png [NAME]\n", stderr);
        return 64;
    }
    host::packed_frame frame;
    host::paint_text_cells(host::waiting_screen_cells(argc > 2 ? argv[2] : ""), {}, frame);
    host::rgb_image image;
    image.width = frame.width;
    image.height = frame.height;
    for (std::uint32_t p : frame.pixels) {  // pixel_layout{}: red in bits 23..16
        image.rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        image.rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        image.rgb.push_back(static_cast<std::uint8_t>(p));
    }
    std::string error;
    if (!host::write_png(argv[1], image, &error)) {
        std::fprintf(stderr, "waiting_picture: %s\n", error.c_str());
        return 74;
    }
    return 0;
}
