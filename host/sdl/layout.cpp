/*
 * Works out sizes and positions for the window from plain numbers, keeping no state. The desktop's
 * factor gives a default scale, a scale gives a first window size, and that size can then be cut
 * down to the display. For drawing, the window is split into screen and panel, and the frame is
 * centred in the space it gets. Products of two sizes are taken in 64 bits before dividing.
 */
#include "host/sdl/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "host/sdl/panel.h"

namespace host {

screen_rect fit_frame(int window_w, int window_h, int frame_w, int frame_h, bool aspect_4_3) {
    if (window_w <= 0 || window_h <= 0 || frame_w <= 0 || frame_h <= 0)
        return {};
    std::int64_t rw = aspect_4_3 ? 4 : frame_w;
    std::int64_t rh = aspect_4_3 ? 3 : frame_h;
    std::int64_t w = window_w;
    // The full width is tried first, then the full height if that is too tall. A 1000x600 window
    // at 4:3 gives a height of 750, so it becomes 800x600 with x at 100.
    std::int64_t h = w * rh / rw;
    if (h > window_h) {
        h = window_h;
        w = h * rw / rh;
    }
    screen_rect r;
    r.w = static_cast<int>(w);
    r.h = static_cast<int>(h);
    r.x = (window_w - r.w) / 2;
    r.y = (window_h - r.h) / 2;
    return r;
}

window_size initial_window_size(int scale, bool aspect_4_3) {
    int n = scale > 0 ? scale : 3;
    return {320 * n, (aspect_4_3 ? 240 : 200) * n};
}

int desktop_scale_factor(const char* gdk_scale, const char* qt_scale_factor) {
    auto factor = [](const char* text, bool whole) -> int {
        if (text == nullptr || *text == '\0')
            return 0;
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        // The whole text must be a number, so "2x" is refused. The range test is written negated
        // so that NaN fails it too. As accepted values are 1 to 4, 0 is free to mean "no factor".
        if (end == text || *end != '\0' || !(v >= 1.0 && v <= 4.0) || (whole && v != std::floor(v)))
            return 0;
        return static_cast<int>(std::lround(v));
    };
    if (int f = factor(gdk_scale, true); f != 0)
        return f;
    if (int f = factor(qt_scale_factor, false); f != 0)
        return f;
    return 1;
}

int default_window_scale(int desktop_factor) {
    return std::min(16, 3 * std::max(1, desktop_factor));
}

window_size fit_to_display(window_size wanted, int usable_w, int usable_h) {
    if (usable_w <= 0 || usable_h <= 0 || wanted.w <= 0 || wanted.h <= 0 ||
        (wanted.w <= usable_w && wanted.h <= usable_h))
        return wanted;
    std::int64_t w = wanted.w, h = wanted.h;
    // Compares the two shapes without dividing. For 1920x1440 in 1600x1000, 1920000 is less than
    // 2304000, so the height is the limit and the result is 1333x1000.
    if (w * usable_h >= h * usable_w)  // the width is what does not fit
        return {usable_w, std::max(1, static_cast<int>(h * usable_w / w))};
    return {std::max(1, static_cast<int>(w * usable_h / h)), usable_h};
}

int panel_width_at(int h) {
    if (h <= 0)
        return 0;
    if (h < panel_height)
        return panel_width;  // not smaller than its font: fewer rows instead
    // Adding half the divisor rounds to the nearest pixel: a height of 1000 gives 889, not 888.
    return std::max(
        1, static_cast<int>((static_cast<std::int64_t>(h) * panel_width + panel_height / 2) /
                            panel_height));
}

window_areas split_window(int w, int h, bool with_panel) {
    window_areas a;
    if (w <= 0 || h <= 0)
        return a;
    a.screen = {0, 0, w, h};
    if (!with_panel)
        return a;
    const int pw = std::min(w, panel_width_at(h));
    a.screen.w = w - pw;
    a.panel = {w - pw, 0, pw, h};
    // A panel that takes the full width leaves the default rectangle, not one with no width but
    // the window's height.
    if (a.screen.w == 0)
        a.screen = {};
    return a;
}
}  // namespace host
