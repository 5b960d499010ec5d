// The window's picture of the emulated display: where the frame goes in the
// window, the scalers, the text cursor, and whether anything changed since
// the frame before (an unchanged frame is not drawn again), the inspector's
// panel beside it, all without SDL; then the presenters, which put the
// pictures in an SDL window, one per drawing path.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/common/options.h"
#include "host/common/screen.h"
#include "platform/machine.h"

namespace host {

struct screen_rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const screen_rect&) const = default;
};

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
// A first size no larger than the display's usable area (`usable_w` x
// `usable_h`; 0 or less: unknown, the size is kept): one that does not fit
// becomes the largest of its shape that does.
window_size fit_to_display(window_size wanted, int usable_w, int usable_h);

// The VGA text cursor blinks with the vertical retrace: 16 frames on, 16 off.
inline constexpr std::uint64_t cursor_blink_frames = 16;
constexpr bool cursor_phase_on(std::uint64_t frame) {
    return (frame / cursor_blink_frames) % 2 == 0;
}

// The hardware cursor of the text mode, drawn into a picture of the 80x25
// screen (any cell size): scan lines 13 and 14 of the 16 of a cell, as the
// BIOS sets mode 03h up, in the foreground colour of the cell under it.
// Nothing when the CRTC points outside the screen.
void draw_text_cursor(rgb_image& image, const platform::machine& m);

// Where the three 8-bit components sit in a 32-bit pixel of the window (or of
// a texture), and the bits that make it opaque.
struct pixel_layout {
    int red_shift = 16;
    int green_shift = 8;
    int blue_shift = 0;
    std::uint32_t opaque_bits = 0;

    std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
        return std::uint32_t{r} << red_shift | std::uint32_t{g} << green_shift |
               std::uint32_t{b} << blue_shift | opaque_bits;
    }
    bool operator==(const pixel_layout&) const = default;
};

// A picture of the display in the window's own pixels, rows top to bottom.
struct packed_frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const packed_frame&) const = default;
};

// The display as render_screen pictures it, with the text cursor when
// `cursor_on`, packed in `layout`. The 8-bit modes are read straight from
// video memory through a 256-entry table of the DAC, without the RGB
// picture in between (the same pixels, at a fraction of the cost).
void paint_display(const platform::machine& m, bool cursor_on, const pixel_layout& layout,
                   packed_frame& out);

// A text screen of the window's own (80x25 cells of character and attribute
// bytes, as in text memory) pictured as the text mode pictures its own: the
// 8x16 font in 9-dot cells, the colours a mode set loads, no cursor.
void paint_text_cells(const std::vector<std::uint8_t>& cells, const pixel_layout& layout,
                      packed_frame& out);

// ------------------------------------------------------ the inspector's panel

// The panel is a text screen of its own beside the tester's: 40 columns of
// 45 rows of 8x16 cells (320x720 pixels, the height of the default window),
// the inspector's lines from the second row and column on, headings (the
// lines that do not start with a blank) in white, the rest in light grey,
// as on the waiting screen. Lines beyond the last row are not shown.
inline constexpr int panel_columns = 40;
inline constexpr int panel_rows = 45;
inline constexpr int panel_text_columns = panel_columns - 2;  // a blank column each side
inline constexpr int panel_width = panel_columns * 8;
inline constexpr int panel_height = panel_rows * 16;

// The panel's picture of `lines` (code page 437, as inspector_panel_lines
// gives them).
void paint_panel(const std::vector<std::string>& lines, const pixel_layout& layout,
                 packed_frame& out);

// The window's width that the panel takes at a window height `h`: the
// panel's own shape, at least 1 pixel.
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

// Rows first..last-1 of a frame.
struct row_band {
    int first = 0;
    int last = 0;
    bool operator==(const row_band&) const = default;
};
// The bands of rows that differ between two frames of the same size (all
// rows as one band when the sizes differ).
std::vector<row_band> changed_rows(const packed_frame& before, const packed_frame& now);

// Nearest neighbour: the source rows of `band` drawn into the rectangle
// `fit` of a 32-bit picture (`pitch_pixels` pixels from one row to the next),
// as the whole frame would be; returns the picture's rows written. Each
// destination row shows source row dy * height / fit.h, each column
// dx * width / fit.w, so bands drawn one by one join without a seam.
row_band scale_rows(const packed_frame& src, row_band band, std::uint32_t* dst, int pitch_pixels,
                    screen_rect fit);

// Sharp, the same contract: each frame pixel first becomes a block of whole
// pixels, the largest that fits `fit` on each axis, and that picture is then
// scaled smoothly (bilinear) to `fit`. Every row and column of the frame
// gets the same share of the window, only the seams between them blended,
// where nearest neighbour makes some rows a pixel taller than others (3 and
// 4 at the default 4:3 size). Where `fit` is a whole multiple of the frame
// (--scale N with --aspect off) the pixels are nearest neighbour's. The
// rows written are those a changed source row reaches, seams included.
row_band sharp_scale_rows(const packed_frame& src, row_band band, std::uint32_t* dst,
                          int pitch_pixels, screen_rect fit);

// One of the two, as --scaler chooses.
row_band scale_frame_rows(window_scaler scaler, const packed_frame& src, row_band band,
                          std::uint32_t* dst, int pitch_pixels, screen_rect fit);

// The picture of the display in the window's pixels, kept from one frame to
// the next with everything it was made from: the mode, the DAC, the cursor
// and the bytes shown. Each update compares those bytes with the machine's
// and pictures again only what they changed: in the 8-bit modes, the rows of
// video memory that differ, each pixel through a 256-entry table of the DAC
// (made again only when the DAC, the pixel mask or the layout change: then
// every row is pictured). The other modes are pictured whole when their bytes
// changed, and the rows compared in the picture.
class display_picture {
  public:
    // Brings the picture up to the display of `m` (with the cursor in the
    // phase given) in `layout`; true when it changed (always the first time,
    // and after something else was shown), the rows that did in rows().
    bool update(const platform::machine& m, bool cursor_on, const pixel_layout& layout);
    // The same with a text screen of the window's own (paint_text_cells).
    bool update_cells(const std::vector<std::uint8_t>& cells, const pixel_layout& layout);

    const packed_frame& frame() const { return frame_; }
    // The bands of rows of frame() changed by the last update; every row
    // when the picture is a new one.
    const std::vector<row_band>& rows() const { return rows_; }
    // Something was shown that this picture does not know of: the next
    // update pictures everything again.
    void forget() { source_ = source::none; }

  private:
    enum class source { none, machine, cells };
    // The whole picture is new: one band of all its rows.
    void all_rows();
    void show_repainted(bool all);
    // Video memory of an 8-bit mode, row by row.
    bool update_8bit(const platform::machine& m, bool all);

    source source_ = source::none;
    pixel_layout layout_{};
    std::vector<std::uint8_t> header_;  // mode, DAC, cursor
    std::vector<std::uint8_t> next_;
    std::vector<std::uint8_t> memory_;  // the bytes pictured
    std::array<std::uint32_t, 256> table_{};
    packed_frame frame_{};
    packed_frame repainted_{};
    std::vector<row_band> rows_;
};

// ------------------------------------------------------------- presenters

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

  protected:
    // The layout of the pixels the presenter draws with.
    virtual pixel_layout layout() = 0;
    // Draws the screen's picture and the panel's (split_window places them).
    virtual void draw(const drawn_picture& screen, const drawn_picture& panel, bool whole) = 0;

  private:
    bool draw_changes(bool screen_changed, bool whole);

    display_picture picture_{};
    bool panel_shown_ = false;
    bool panel_toggled_ = false;               // shown or hidden since the last draw
    bool panel_dirty_ = false;                 // its lines changed since it was pictured
    bool panel_changed_ = false;               // pictured again since the last draw
    std::vector<std::string> panel_lines_;     // as set
    std::vector<std::string> panel_pictured_;  // as panel_frame_ shows them
    pixel_layout panel_layout_{};
    packed_frame panel_frame_{};
    std::vector<row_band> panel_rows_;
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
