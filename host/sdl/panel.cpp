/*
 * Lays text lines out in numbered slots, draws them with the 8x16 font and keeps the picture
 * between frames. Layout and painting share one numbering, column times text rows per column plus
 * row, so both must use the same row count. An update compares the new slots with those already
 * pictured, repaints the ones that differ and reports them as bands of pixel rows. A missing
 * picture, another pixel layout or another row count makes it paint everything.
 */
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
    // Built on the first call and reused. The packed colours are worked out on each call, since
    // they depend on the layout passed in.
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

constexpr int panel_column_width = panel_column_cells * 8;

// Text row `slot` of the panel (panel_text_rows) painted again with `line`.
void paint_panel_line(packed_frame& out, std::size_t slot, std::size_t per, const std::string& line,
                      const panel_ink& ink) {
    const std::size_t width = static_cast<std::size_t>(out.width);
    // The row is offset by one for the top margin. With 44 text rows a column, slot 50 is row 6 of
    // the second column: top is 112 and left is 320.
    const std::size_t top = (slot % per + 1) * 16;
    const std::size_t left = slot / per * panel_column_width;
    // The old text is blanked first, because the glyph loop sets only lit pixels and a shorter
    // line would leave remains.
    for (std::size_t y = top; y < top + 16; ++y)
        std::fill_n(out.pixels.begin() + static_cast<std::ptrdiff_t>(y * width + left),
                    panel_column_width, ink.black);
    const std::uint32_t colour = !line.empty() && line[0] != ' ' ? ink.white : ink.grey;
    const std::size_t cells = std::min<std::size_t>(line.size(), panel_text_columns);
    for (std::size_t c = 0; c < cells; ++c) {
        // Characters above 0x7F may be negative as plain char and would index before the table,
        // hence the cast to unsigned char first.
        const std::uint8_t* glyph =
            platform::font_8x16_table +
            16 * static_cast<std::size_t>(static_cast<unsigned char>(line[c]));
        for (std::size_t y = 0; y < 16; ++y) {
            // The c + 1 leaves the column's first cell blank. Bit 7 of a glyph row is its leftmost
            // pixel.
            std::uint32_t* p = out.pixels.data() + (top + y) * width + left + (c + 1) * 8;
            for (int x = 0; x < 8; ++x)
                if ((glyph[y] >> (7 - x) & 1) != 0)
                    p[x] = colour;
        }
    }
}

// Text rows a column of a picture `out` has.
std::size_t per_column(const packed_frame& out) {
    // The margin row is not counted: a height of 720 gives 44.
    return static_cast<std::size_t>(std::max(0, out.height / 16 - 1));
}

// A panel that shows the text rows `shown` brought to `now` (both
// panel_text_rows of its height): the rows that differ alone painted again;
// returns their bands, top to bottom.
std::vector<row_band> repaint_panel(const std::vector<std::string>& shown,
                                    const std::vector<std::string>& now, const pixel_layout& layout,
                                    packed_frame& out) {
    const panel_ink ink = panel_colours(layout);
    const std::size_t per = per_column(out);
    // One flag serves both columns, as slots i and i + per lie on the same pixel rows. With a
    // single-row panel per is 0, but there are no slots either, so the modulo is not reached.
    std::vector<bool> changed(per, false);
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (i < shown.size() && shown[i] == now[i])
            continue;
        paint_panel_line(out, i, per, now[i], ink);
        changed[i % per] = true;
    }
    std::vector<row_band> bands;
    for (std::size_t r = 0; r < per; ++r) {
        if (!changed[r])
            continue;
        const int first = static_cast<int>(r + 1) * 16;
        // Touching rows are joined: text rows 0 and 1 give one band from 16 to 48, whose end is
        // exclusive.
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

std::vector<std::string> panel_text_rows(const std::vector<std::string>& lines, int rows) {
    const std::size_t per = static_cast<std::size_t>(std::clamp(rows, 1, panel_rows) - 1);
    std::vector<std::string> slots(per * panel_line_columns);
    if (per == 0)
        return slots;
    std::size_t column = 0, row = 0;
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].empty()) {
            // A blank line at a full column takes no row, so row does not pass per.
            if (row != 0 && row < per)
                ++row;  // the blank between two sections
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < lines.size() && !lines[end].empty())
            ++end;
        // With 44 rows a column and 40 used, a section of 6 moves to the next column. One of 50
        // fits in no column, so it starts where it is and runs over.
        if (row != 0 && row + (end - i) > per && end - i <= per) {
            ++column;
            row = 0;
        }
        for (; i < end; ++i, ++row) {
            if (row == per) {
                ++column;
                row = 0;
            }
            // Tested before the write, as the index would lie past the end of the slots.
            if (column >= panel_line_columns)
                return slots;
            slots[column * per + row] = lines[i];
        }
    }
    return slots;
}

void paint_panel(const std::vector<std::string>& lines, const pixel_layout& layout,
                 packed_frame& out, int rows) {
    const panel_ink ink = panel_colours(layout);
    rows = std::clamp(rows, 1, panel_rows);
    out.width = panel_width;
    out.height = rows * 16;
    // Fills the margin and the empty slots as well, so only slots with text need painting below.
    out.pixels.assign(static_cast<std::size_t>(panel_width) * static_cast<std::size_t>(out.height),
                      ink.black);
    const std::vector<std::string> slots = panel_text_rows(lines, rows);
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].empty())
            paint_panel_line(out, i, per_column(out), slots[i], ink);
}

void panel_picture::set(const std::vector<std::string>& lines) {
    if (lines != lines_ || frame_.pixels.empty()) {
        lines_ = lines;
        dirty_ = true;
    }
}

// The empty frame is what makes the next update paint everything. The lines must be set again
// before it, or the panel comes out blank.
void panel_picture::forget() {
    frame_ = {};
    lines_.clear();
}

bool panel_picture::update(const pixel_layout& layout, int rows) {
    const bool all = frame_.pixels.empty() || !(layout == layout_) || rows != frame_rows_;
    // Returning here leaves the bands of the previous update in rows_, so they count only after a
    // true result.
    if (!all && !dirty_)
        return false;
    frame_rows_ = rows;
    std::vector<std::string> slots = panel_text_rows(lines_, rows);
    if (all) {
        paint_panel(lines_, layout, frame_, rows);
        rows_ = {row_band{0, frame_.height}};
    } else {
        // The row count is unchanged on this path, so old and new slots have the same numbering
        // and can be compared one by one.
        rows_ = repaint_panel(pictured_, slots, layout, frame_);
    }
    pictured_ = std::move(slots);
    layout_ = layout;
    dirty_ = false;
    // Lines can change without changing the picture, for instance past the last row; there are
    // then no bands and the result is false.
    return !rows_.empty();
}

}  // namespace host
