// A painted frame (pixel_layout{}: red in bits 23..16) written as a PNG file
// by a reference tool; 0, or 74 after a line on standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/png/png_file.h"
#include "host/sdl/display.h"

namespace reference {

inline int write_frame_png(const char* tool, const char* path, const host::packed_frame& frame) {
    host::rgb_image image;
    image.width = frame.width;
    image.height = frame.height;
    for (std::uint32_t p : frame.pixels) {
        image.rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        image.rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        image.rgb.push_back(static_cast<std::uint8_t>(p));
    }
    std::string error;
    if (!host::write_png(path, image, &error)) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return 74;
    }
    return 0;
}

}  // namespace reference
