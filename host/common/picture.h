// The emulated display as a picture in 32-bit pixels of a host's own layout,
// with no window library: the colour table of the 8-bit modes, the text
// cursor, the rows that changed from one picture to the next, and the
// picture kept from frame to frame that pictures again only what changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/common/screen.h"
#include "platform/machine.h"

namespace host {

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
// The 256 colours an 8-bit pixel can show, in `layout`: the DAC entry its
// value selects after the pixel mask.
void dac_table(const platform::vga_dac& dac, const pixel_layout& layout,
               std::array<std::uint32_t, 256>& table);

// Rows first..last-1 of a frame.
struct row_band {
    int first = 0;
    int last = 0;
    bool operator==(const row_band&) const = default;
};
// The bands of rows that differ between two frames of the same size (all
// rows as one band when the sizes differ).
std::vector<row_band> changed_rows(const packed_frame& before, const packed_frame& now);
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

}  // namespace host
