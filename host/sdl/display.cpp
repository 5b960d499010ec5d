#include "host/sdl/display.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int text_columns = 80;
constexpr int text_rows = 25;
constexpr int text_cells = text_columns * text_rows;
constexpr int cell_scan_lines = 16;
constexpr int cursor_first_line = 13;  // CRTC cursor start 0Dh, end 0Eh
constexpr int cursor_last_line = 14;

template <typename T>
void append(std::vector<std::uint8_t>& out, const T& value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

}  // namespace

screen_rect fit_frame(int window_w, int window_h, int frame_w, int frame_h, bool aspect_4_3) {
    if (window_w <= 0 || window_h <= 0 || frame_w <= 0 || frame_h <= 0)
        return {};
    std::int64_t rw = aspect_4_3 ? 4 : frame_w;
    std::int64_t rh = aspect_4_3 ? 3 : frame_h;
    std::int64_t w = window_w;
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

void draw_text_cursor(rgb_image& image, const platform::machine& m) {
    int cell = m.crtc_cursor();
    if (cell >= text_cells || image.width < text_columns || image.height < text_rows)
        return;
    int cell_w = image.width / text_columns;
    int cell_h = image.height / text_rows;
    std::uint8_t attribute = m.text_memory()[2 * cell + 1];
    std::uint8_t dac_index = platform::machine::text_colour_dac_index(attribute & 0x0F);
    const std::uint8_t* rgb6 = &m.dac().rgb[3 * dac_index];
    std::uint8_t colour[3] = {dac_component_8bit(rgb6[0]), dac_component_8bit(rgb6[1]),
                              dac_component_8bit(rgb6[2])};
    int x0 = (cell % text_columns) * cell_w;
    int y0 = (cell / text_columns) * cell_h;
    // The cursor's scan lines, scaled when a cell is not 16 lines tall.
    int first = cursor_first_line * cell_h / cell_scan_lines;
    int last = (cursor_last_line + 1) * cell_h / cell_scan_lines - 1;
    for (int y = y0 + first; y <= y0 + last; ++y) {
        for (int x = x0; x < x0 + cell_w; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)) *
                            3;
            std::memcpy(&image.rgb[i], colour, 3);
        }
    }
}

bool display_snapshot::update(const platform::machine& m, bool cursor_on) {
    next_.clear();
    platform::machine::display_geometry g = m.geometry();
    append(next_, g.text);
    append(next_, g.width);
    append(next_, g.height);
    append(next_, g.bits_per_pixel);
    append(next_, m.dac().pixel_mask);
    next_.insert(next_.end(), m.dac().rgb.begin(), m.dac().rgb.end());
    if (g.text) {
        next_.insert(next_.end(), m.text_memory(), m.text_memory() + 2 * text_cells);
        append(next_, m.crtc_cursor());
        append(next_, cursor_on);
    } else {
        std::size_t bytes = static_cast<std::size_t>(g.width) * g.height *
                            ((static_cast<std::size_t>(g.bits_per_pixel) + 7) / 8);
        const std::vector<std::uint8_t>& vram = m.video_memory();
        bytes = std::min(bytes, vram.size());
        next_.insert(next_.end(), vram.begin(), vram.begin() + static_cast<std::ptrdiff_t>(bytes));
    }
    bool changed = !valid_ || next_ != bytes_;
    bytes_.swap(next_);
    valid_ = true;
    return changed;
}

}  // namespace host
