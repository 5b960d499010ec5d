// The presenters: what puts the picture of the emulated display (and the
// inspector's panel beside it) in an SDL window, one per drawing path. The
// pictures themselves are made without SDL (host/common/picture.h,
// host/common/scalers.h, panel.h, layout.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/common/options.h"
#include "host/common/picture.h"
#include "host/common/scalers.h"
#include "host/sdl/layout.h"
#include "host/sdl/panel.h"
#include "platform/machine.h"

namespace host {

// One of the pictures a presenter draws: `changed` when it differs from the
// one drawn last, in the bands `rows`.
struct drawn_picture {
    const packed_frame* frame = nullptr;  // nullptr: not shown (the panel hidden)
    const std::vector<row_band>* rows = nullptr;
    bool changed = false;
};

// What puts the display in the window, and the inspector's panel beside it
// when it is shown. `present` draws them when they changed since the frame
// drawn last, or when `whole` (the window was exposed, resized, switched to
// or from full screen, the panel shown or hidden): then the whole window is
// drawn.
class presenter {
  public:
    virtual ~presenter() = default;
    // The display of `m` at retrace `frame` (the text cursor blinks with it);
    // true when it was drawn.
    bool present(const platform::machine& m, std::uint64_t frame, bool whole);
    // A text screen of the window's own instead (paint_text_cells), such as
    // the one shown while the window waits for a joystick.
    bool present_cells(const std::vector<std::uint8_t>& cells, bool whole);
    // The panel's lines as of now (drawn with the next present, pictured
    // again only when they changed), or nullptr: no panel.
    void set_panel(const std::vector<std::string>* lines);
    bool panel_shown() const { return panel_shown_; }
    // The panel's rows for the window's height (panel_rows_at).
    void set_panel_rows(int rows) { panel_rows_ = rows; }

  protected:
    // The layout of the pixels the presenter draws with.
    virtual pixel_layout layout() = 0;
    // Draws the screen's picture and the panel's (split_window places them).
    virtual void draw(const drawn_picture& screen, const drawn_picture& panel, bool whole) = 0;

  private:
    bool draw_changes(bool screen_changed, bool whole);

    display_picture picture_{};
    panel_picture panel_{};
    bool panel_shown_ = false;
    bool panel_toggled_ = false;  // shown or hidden since the last draw
    bool panel_changed_ = false;  // pictured again since the last draw
    int panel_rows_ = panel_rows;
};

struct renderer_deleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using renderer_ptr = std::unique_ptr<SDL_Renderer, renderer_deleter>;

// The default: our own scaling (scale_frame_rows) straight onto the window's
// framebuffer, and only the rows that changed sent to the display. A display
// without 32-bit pixels goes through SDL's software renderer instead.
std::unique_ptr<presenter> make_surface_presenter(SDL_Window* window, bool aspect_4_3,
                                                  window_scaler scaler);
// --renderer NAME: a texture of the frame, scaled by `renderer`, which the
// presenter owns. Sharp: the frame is drawn in whole pixels into a texture
// that the renderer then scales smoothly.
std::unique_ptr<presenter> make_renderer_presenter(renderer_ptr renderer, bool aspect_4_3,
                                                   window_scaler scaler);

// SDL's render drivers, for --renderer: the index of the one named `wanted`
// (any case), -2 when SDL has none of that name; and all their names, "a, b".
int render_driver_index(const std::string& wanted);
std::string render_driver_names();

}  // namespace host
