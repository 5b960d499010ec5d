#include "host/sdl/panel.h"

#include <algorithm>

#include "platform/fonts.h"
#include "platform/vga_palette.h"

namespace host {

namespace {

// The panel's three colours in a layout: the text mode's black, light grey
// and white.
struct panel_ink {
    std::uint32_t black = 0, grey = 0, white = 0;
};

panel_ink panel_colours(const pixel_layout& layout) {
    static const platform::vga_dac text_dac = [] {
        platform::vga_dac dac;
        platform::load_default_palette_text(dac.rgb);
        return dac;
    }();
    auto colour = [&](std::uint8_t attribute) {
        const std::uint8_t* rgb6 =
            &text_dac.rgb[3 * static_cast<std::size_t>(
                                  platform::machine::text_colour_dac_index(attribute))];
        return layout.pack(dac_component_8bit(rgb6[0]), dac_component_8bit(rgb6[1]),
                           dac_component_8bit(rgb6[2]));
    };
    return {colour(0x0), colour(0x7), colour(0xF)};
}

// The row of cells that shows line `index` (the row after it: the first is
// a margin), painted again with `line`; false when no row shows it.
bool paint_panel_line(packed_frame& out, std::size_t index, const std::string& line,
                      const panel_ink& ink) {
    if (index + 1 >= static_cast<std::size_t>(out.height / 16))
        return false;
    const std::size_t top = (index + 1) * 16;
    std::fill(out.pixels.begin() + static_cast<std::ptrdiff_t>(top * panel_width),
              out.pixels.begin() + static_cast<std::ptrdiff_t>((top + 16) * panel_width),
              ink.black);
    const std::uint32_t colour = !line.empty() && line[0] != ' ' ? ink.white : ink.grey;
    const std::size_t cells = std::min<std::size_t>(line.size(), panel_text_columns);
    for (std::size_t c = 0; c < cells; ++c) {
        const std::uint8_t* glyph =
            platform::font_8x16_table +
            16 * static_cast<std::size_t>(static_cast<unsigned char>(line[c]));
        for (std::size_t y = 0; y < 16; ++y) {
            std::uint32_t* p = out.pixels.data() + (top + y) * panel_width + (c + 1) * 8;
            for (int x = 0; x < 8; ++x)
                if ((glyph[y] >> (7 - x) & 1) != 0)
                    p[x] = colour;
        }
    }
    return true;
}

// A panel that shows `shown` brought to `lines`: the rows of the lines that
// differ alone painted again; returns their bands.
std::vector<row_band> repaint_panel(const std::vector<std::string>& shown,
                                    const std::vector<std::string>& lines,
                                    const pixel_layout& layout, packed_frame& out) {
    const panel_ink ink = panel_colours(layout);
    std::vector<row_band> bands;
    static const std::string none;
    for (std::size_t i = 0; i < std::max(shown.size(), lines.size()); ++i) {
        const std::string& was = i < shown.size() ? shown[i] : none;
        const std::string& now = i < lines.size() ? lines[i] : none;
        if (was == now || !paint_panel_line(out, i, now, ink))
            continue;
        const int first = static_cast<int>(i + 1) * 16;
        if (!bands.empty() && bands.back().last == first)
            bands.back().last = first + 16;
        else
            bands.push_back({first, first + 16});
    }
    return bands;
}

}  // namespace

int panel_rows_at(int h) {
    return h >= panel_height ? panel_rows : std::max(1, h / 16);
}

void paint_panel(const std::vector<std::string>& lines, const pixel_layout& layout,
                 packed_frame& out, int rows) {
    const panel_ink ink = panel_colours(layout);
    rows = std::clamp(rows, 1, panel_rows);
    out.width = panel_width;
    out.height = rows * 16;
    out.pixels.assign(static_cast<std::size_t>(panel_width) * static_cast<std::size_t>(out.height),
                      ink.black);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!paint_panel_line(out, i, lines[i], ink))
            break;
}

void panel_picture::set(const std::vector<std::string>& lines) {
    if (lines != lines_ || frame_.pixels.empty()) {
        lines_ = lines;
        dirty_ = true;
    }
}

void panel_picture::forget() {
    frame_ = {};
    lines_.clear();
}

bool panel_picture::update(const pixel_layout& layout, int rows) {
    const bool all = frame_.pixels.empty() || !(layout == layout_) || rows != frame_rows_;
    if (!all && !dirty_)
        return false;
    frame_rows_ = rows;
    if (all) {
        paint_panel(lines_, layout, frame_, rows);
        rows_ = {row_band{0, frame_.height}};
    } else {
        rows_ = repaint_panel(pictured_, lines_, layout, frame_);
    }
    pictured_ = lines_;
    layout_ = layout;
    dirty_ = false;
    return !rows_.empty();
}

}  // namespace host
