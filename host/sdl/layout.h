// Where things go in the window, without SDL: its first size, the frame's
// rectangle in it, and the inspector's panel beside the tester's screen.
#pragma once

#include "host/common/scalers.h"

namespace host {

// The largest rectangle of the frame's shape centred in the window (black
// bands around it). With `aspect_4_3` every mode fills a 4:3 screen, as on
// the monitors these modes were made for (320x200 then has pixels 1.2 times
// taller than wide); without it pixels are square.
screen_rect fit_frame(int window_w, int window_h, int frame_w, int frame_h, bool aspect_4_3);

// The window's first size: the 320x200 mode, where the tester spends its
// time, shown `scale` times (0: 3 times), on a 4:3 screen or in square pixels.
struct window_size {
    int w = 0, h = 0;
};
window_size initial_window_size(int scale, bool aspect_4_3);
// The desktop's scale factor, as the toolkits' variables give it to the
// programs of a HiDPI desktop: GDK_SCALE (a whole number), else
// QT_SCALE_FACTOR (rounded); 1 without either, or for a value that is no
// factor from 1 to 4. Either may be null.
int desktop_scale_factor(const char* gdk_scale, const char* qt_scale_factor);
// The window's default --scale (3) times that factor, at most 16.
int default_window_scale(int desktop_factor);
// A first size no larger than the display's usable area (`usable_w` x
// `usable_h`; 0 or less: unknown, the size is kept): one that does not fit
// becomes the largest of its shape that does.
window_size fit_to_display(window_size wanted, int usable_w, int usable_h);
// The window's width that the panel takes at a window height `h`: the
// panel's own shape from its full height (720) up; below, its own width at
// one window pixel a panel pixel (panel_rows_at: it shows fewer rows).
int panel_width_at(int h);

// Where the tester's screen and the panel go in a window of w x h: the panel
// at the right, the full height, as wide as panel_width_at(h) (all of a
// window narrower than that); the screen the rest, where fit_frame places
// the frame as in a window of that size. Without the panel, the screen is
// the whole window and the panel empty.
struct window_areas {
    screen_rect screen;
    screen_rect panel;
    bool operator==(const window_areas&) const = default;
};
window_areas split_window(int w, int h, bool with_panel);

}  // namespace host
