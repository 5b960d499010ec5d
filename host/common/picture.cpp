#include "host/common/picture.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "platform/fonts.h"
#include "platform/vga_palette.h"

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

// An RGB picture in the window's pixels.
void pack_image(const rgb_image& image, const pixel_layout& layout, packed_frame& out) {
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
    const std::uint8_t* rgb = image.rgb.data();
    for (std::uint32_t& p : out.pixels) {
        p = layout.pack(rgb[0], rgb[1], rgb[2]);
        rgb += 3;
    }
}

}  // namespace

void dac_table(const platform::vga_dac& dac, const pixel_layout& layout,
               std::array<std::uint32_t, 256>& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::size_t e = (i & dac.pixel_mask) * 3;
        table[i] = layout.pack(dac_component_8bit(dac.rgb[e]), dac_component_8bit(dac.rgb[e + 1]),
                               dac_component_8bit(dac.rgb[e + 2]));
    }
}

void draw_text_cursor(rgb_image& image, const platform::machine& m) {
    int cell = m.crtc_cursor();
    if (cell >= text_cells || image.width < text_columns || image.height < text_rows)
        return;
    int cell_w = image.width / text_columns;
    int cell_h = image.height / text_rows;
    std::uint8_t attribute = m.text_memory()[2 * cell + 1];
    std::uint8_t dac_index = platform::machine::text_colour_dac_index(attribute & 0x0F);
    dac_index &= m.dac().pixel_mask;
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

void paint_display(const platform::machine& m, bool cursor_on, const pixel_layout& layout,
                   packed_frame& out) {
    platform::machine::display_geometry g = m.geometry();
    if (!g.text && g.bits_per_pixel == 8) {
        std::array<std::uint32_t, 256> table{};
        dac_table(m.dac(), layout, table);
        out.width = g.width;
        out.height = g.height;
        std::size_t pixels = static_cast<std::size_t>(g.width) * g.height;
        out.pixels.assign(pixels, layout.pack(0, 0, 0));
        const std::span<const std::uint8_t> vram = m.video_memory();
        std::size_t shown = std::min(pixels, vram.size());  // beyond memory: black
        for (std::size_t p = 0; p < shown; ++p)
            out.pixels[p] = table[vram[p]];
        return;
    }
    rgb_image image = render_screen(m);
    if (g.text && cursor_on)
        draw_text_cursor(image, m);
    pack_image(image, layout, out);
}

void paint_text_cells(const std::vector<std::uint8_t>& cells, const pixel_layout& layout,
                      packed_frame& out) {
    if (cells.size() < 2 * text_cells) {
        out = {};
        return;
    }
    static const platform::vga_dac text_dac = [] {
        platform::vga_dac dac;
        platform::load_default_palette_text(dac.rgb);
        return dac;
    }();
    pack_image(render_text_cells(cells.data(), platform::font_8x16_table, text_dac,
                                 text_cell_width::nine_dots),
               layout, out);
}

std::vector<row_band> changed_rows(const packed_frame& before, const packed_frame& now) {
    std::vector<row_band> bands;
    if (before.width != now.width || before.height != now.height ||
        before.pixels.size() != now.pixels.size()) {
        if (now.height > 0)
            bands.push_back({0, now.height});
        return bands;
    }
    const std::size_t w = static_cast<std::size_t>(now.width);
    for (int y = 0; y < now.height; ++y) {
        const std::uint32_t* a = before.pixels.data() + static_cast<std::size_t>(y) * w;
        const std::uint32_t* b = now.pixels.data() + static_cast<std::size_t>(y) * w;
        if (std::memcmp(a, b, w * sizeof *a) == 0)
            continue;
        if (!bands.empty() && bands.back().last == y)
            bands.back().last = y + 1;
        else
            bands.push_back({y, y + 1});
    }
    return bands;
}

void display_picture::all_rows() {
    rows_.clear();
    if (frame_.height > 0)
        rows_.push_back({0, frame_.height});
}

bool display_picture::update(const platform::machine& m, bool cursor_on,
                             const pixel_layout& layout) {
    // The small part first (mode, DAC, cursor): when it differs, everything
    // is pictured again.
    next_.clear();
    platform::machine::display_geometry g = m.geometry();
    append(next_, g.text);
    append(next_, g.width);
    append(next_, g.height);
    append(next_, g.bits_per_pixel);
    append(next_, m.dac().pixel_mask);
    next_.insert(next_.end(), m.dac().rgb.begin(), m.dac().rgb.end());
    if (g.text) {
        append(next_, m.crtc_cursor());
        append(next_, cursor_on);
    }
    const bool all = source_ != source::machine || !(layout == layout_) || header_ != next_;
    if (all) {
        header_.swap(next_);
        layout_ = layout;
        source_ = source::machine;
    }
    if (!g.text && g.bits_per_pixel == 8)
        return update_8bit(m, all);

    const std::uint8_t* shown = nullptr;
    std::size_t bytes = 0;
    if (g.text) {
        shown = m.text_memory();
        bytes = 2 * text_cells;
    } else {
        const std::span<const std::uint8_t> vram = m.video_memory();
        bytes = std::min(vram.size(), static_cast<std::size_t>(g.width) * g.height *
                                          ((static_cast<std::size_t>(g.bits_per_pixel) + 7) / 8));
        shown = vram.data();
    }
    rows_.clear();
    if (!all && memory_.size() == bytes && std::memcmp(memory_.data(), shown, bytes) == 0)
        return false;
    memory_.assign(shown, shown + bytes);
    paint_display(m, cursor_on, layout, repainted_);
    show_repainted(all);
    return true;
}

// The picture just painted into repainted_ becomes the one shown; the rows
// that differ from the last one (all of them when `all`) are the changed ones.
void display_picture::show_repainted(bool all) {
    if (all)
        rows_ = {row_band{0, repainted_.height}};
    else
        rows_ = changed_rows(frame_, repainted_);
    if (repainted_.height <= 0)
        rows_.clear();
    std::swap(frame_, repainted_);
}

bool display_picture::update_8bit(const platform::machine& m, bool all) {
    platform::machine::display_geometry g = m.geometry();
    const std::span<const std::uint8_t> vram = m.video_memory();
    const auto width = static_cast<std::size_t>(g.width);
    const auto height = static_cast<std::size_t>(g.height);
    const std::size_t shown = std::min(width * height, vram.size());  // beyond memory: black
    if (all) {
        dac_table(m.dac(), layout_, table_);
        frame_.width = g.width;
        frame_.height = g.height;
        frame_.pixels.assign(width * height, layout_.pack(0, 0, 0));
        memory_.assign(vram.data(), vram.data() + shown);
        for (std::size_t p = 0; p < shown; ++p)
            frame_.pixels[p] = table_[memory_[p]];
        all_rows();
        return true;
    }
    rows_.clear();
    for (std::size_t y = 0; y * width < shown; ++y) {
        const std::size_t at = y * width;
        const std::size_t n = std::min(width, shown - at);
        if (std::memcmp(&memory_[at], &vram[at], n) == 0)
            continue;
        std::memcpy(&memory_[at], &vram[at], n);
        for (std::size_t p = at; p < at + n; ++p)
            frame_.pixels[p] = table_[memory_[p]];
        const int row = static_cast<int>(y);
        if (!rows_.empty() && rows_.back().last == row)
            rows_.back().last = row + 1;
        else
            rows_.push_back({row, row + 1});
    }
    return !rows_.empty();
}

bool display_picture::update_cells(const std::vector<std::uint8_t>& cells,
                                   const pixel_layout& layout) {
    const bool all = source_ != source::cells || !(layout == layout_);
    rows_.clear();
    if (!all && cells == memory_)
        return false;
    memory_ = cells;
    layout_ = layout;
    source_ = source::cells;
    paint_text_cells(cells, layout, repainted_);
    show_repainted(all);
    return true;
}

}  // namespace host
