#include "host/sdl/display.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// The average of two pixels, `weight` 256ths of the way from p to q, each
// of the four bytes on its own (two at a time: the products of one byte
// stay within its 16 bits). weight 0 gives p, 256 gives q, exactly.
std::uint32_t blend(std::uint32_t p, std::uint32_t q, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    std::uint32_t even =
        (((p & 0x00FF00FFu) * keep + (q & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
    std::uint32_t odd =
        (((p >> 8) & 0x00FF00FFu) * keep + ((q >> 8) & 0x00FF00FFu) * weight + 0x00800080u) &
        0xFF00FF00u;
    return even | odd;
}

// Where destination pixel d of the sharp scale takes its colour: source
// pixels a and b, b's weight in 256ths (0 when a alone).
struct tap {
    int a = 0;
    int b = 0;
    std::uint32_t weight = 0;
    bool operator==(const tap&) const = default;
};

// The taps of `dest` pixels from `source` ones: the source first drawn k
// times (k whole, the most that fits, at least 1), then that picture of
// source x k pixels sampled at the centres of the destination's pixels,
// linearly between its two nearest pixel centres. Those two show the same
// source pixel except at the seam of two blocks.
std::vector<tap> sharp_taps(int source, int dest) {
    std::vector<tap> taps(static_cast<std::size_t>(dest));
    const std::int64_t k = std::max(1, dest / source);
    const std::int64_t whole = source * k;
    const std::int64_t den = 2 * static_cast<std::int64_t>(dest);
    for (int d = 0; d < dest; ++d) {
        // Centre of d in the whole-multiple picture, in its pixels, less the
        // half pixel to its first centre: ((2d + 1) whole - dest) / 2 dest.
        std::int64_t num = (2 * static_cast<std::int64_t>(d) + 1) * whole - dest;
        tap& t = taps[static_cast<std::size_t>(d)];
        if (num <= 0)
            continue;  // before the first centre: pixel 0
        std::int64_t i = num / den;
        if (i >= whole - 1) {
            t.a = t.b = source - 1;  // beyond the last centre
            continue;
        }
        t.a = static_cast<int>(i / k);
        t.b = static_cast<int>((i + 1) / k);
        if (t.a == t.b)
            continue;
        t.weight = static_cast<std::uint32_t>(((num % den) * 256 + den / 2) / den);
        if (t.weight == 0)
            t.b = t.a;
    }
    return taps;
}

// The 256 colours an 8-bit pixel can show, in `layout`: the DAC entry its
// value selects after the pixel mask.
void dac_table(const platform::vga_dac& dac, const pixel_layout& layout,
               std::array<std::uint32_t, 256>& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::size_t e = (i & dac.pixel_mask) * 3;
        table[i] = layout.pack(dac_component_8bit(dac.rgb[e]), dac_component_8bit(dac.rgb[e + 1]),
                               dac_component_8bit(dac.rgb[e + 2]));
    }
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

window_size fit_to_display(window_size wanted, int usable_w, int usable_h) {
    if (usable_w <= 0 || usable_h <= 0 || wanted.w <= 0 || wanted.h <= 0 ||
        (wanted.w <= usable_w && wanted.h <= usable_h))
        return wanted;
    std::int64_t w = wanted.w, h = wanted.h;
    if (w * usable_h >= h * usable_w)  // the width is what does not fit
        return {usable_w, std::max(1, static_cast<int>(h * usable_w / w))};
    return {std::max(1, static_cast<int>(w * usable_h / h)), usable_h};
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
    if (index + 1 >= static_cast<std::size_t>(panel_rows))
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

void paint_panel(const std::vector<std::string>& lines, const pixel_layout& layout,
                 packed_frame& out) {
    const panel_ink ink = panel_colours(layout);
    out.width = panel_width;
    out.height = panel_height;
    out.pixels.assign(static_cast<std::size_t>(panel_width) * panel_height, ink.black);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!paint_panel_line(out, i, lines[i], ink))
            break;
}

int panel_width_at(int h) {
    if (h <= 0)
        return 0;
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
    if (a.screen.w == 0)
        a.screen = {};
    return a;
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

row_band scale_rows(const packed_frame& src, row_band band, std::uint32_t* dst, int pitch_pixels,
                    screen_rect fit) {
    if (src.width <= 0 || src.height <= 0 || fit.w <= 0 || fit.h <= 0)
        return {};
    band.first = std::clamp(band.first, 0, src.height);
    band.last = std::clamp(band.last, band.first, src.height);
    // First destination row showing source row s: the smallest dy with
    // dy * height / fit.h >= s.
    auto first_row_of = [&](int s) {
        return static_cast<int>((static_cast<std::int64_t>(s) * fit.h + src.height - 1) /
                                src.height);
    };
    row_band out{first_row_of(band.first), first_row_of(band.last)};
    std::vector<int> columns(static_cast<std::size_t>(fit.w));
    for (int dx = 0; dx < fit.w; ++dx)
        columns[static_cast<std::size_t>(dx)] =
            static_cast<int>(static_cast<std::int64_t>(dx) * src.width / fit.w);
    int scaled_source = -1;
    const std::uint32_t* scaled = nullptr;
    for (int dy = out.first; dy < out.last; ++dy) {
        int sy = static_cast<int>(static_cast<std::int64_t>(dy) * src.height / fit.h);
        std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(fit.y + dy) * pitch_pixels + fit.x;
        if (sy == scaled_source) {
            // The same source row again: a copy of the row just scaled.
            std::memcpy(row, scaled, static_cast<std::size_t>(fit.w) * sizeof *row);
            continue;
        }
        const std::uint32_t* s = src.pixels.data() + static_cast<std::size_t>(sy) * src.width;
        for (int dx = 0; dx < fit.w; ++dx)
            row[dx] = s[columns[static_cast<std::size_t>(dx)]];
        scaled_source = sy;
        scaled = row;
    }
    return {fit.y + out.first, fit.y + out.last};
}

row_band sharp_scale_rows(const packed_frame& src, row_band band, std::uint32_t* dst,
                          int pitch_pixels, screen_rect fit) {
    if (src.width <= 0 || src.height <= 0 || fit.w <= 0 || fit.h <= 0)
        return {};
    band.first = std::clamp(band.first, 0, src.height);
    band.last = std::clamp(band.last, band.first, src.height);
    // A picture at its own size: its rows as they are.
    if (fit.w == src.width && fit.h == src.height) {
        const auto w = static_cast<std::size_t>(fit.w);
        for (int y = band.first; y < band.last; ++y)
            std::memcpy(dst + static_cast<std::ptrdiff_t>(fit.y + y) * pitch_pixels + fit.x,
                        src.pixels.data() + static_cast<std::size_t>(y) * w, w * sizeof *dst);
        return {fit.y + band.first, fit.y + band.last};
    }
    // The taps depend on the sizes alone: kept from one call to the next
    // (a moving marker redraws a few bands a frame, at the same sizes), for
    // a few pairs of sizes at once (the screen and the inspector's panel are
    // drawn in turn, each at its own).
    struct sized_taps {
        int width = 0, height = 0, fit_w = 0, fit_h = 0;
        std::vector<tap> rows, columns;
        bool columns_whole = false;  // no column blended: fit.w a whole multiple
        std::array<std::vector<std::uint32_t>, 2> across;
        std::uint64_t used = 0;
    };
    thread_local std::array<sized_taps, 4> kept;
    thread_local std::uint64_t calls = 0;
    ++calls;
    sized_taps* found = nullptr;
    for (sized_taps& k : kept)
        if (k.width == src.width && k.height == src.height && k.fit_w == fit.w && k.fit_h == fit.h)
            found = &k;
    if (found == nullptr) {
        found = &*std::min_element(
            kept.begin(), kept.end(),
            [](const sized_taps& a, const sized_taps& b) { return a.used < b.used; });
        sized_taps& taps = *found;
        taps.rows = sharp_taps(src.height, fit.h);
        taps.columns = sharp_taps(src.width, fit.w);
        taps.columns_whole = std::all_of(taps.columns.begin(), taps.columns.end(),
                                         [](const tap& c) { return c.weight == 0; });
        for (std::vector<std::uint32_t>& row : taps.across)
            row.assign(static_cast<std::size_t>(fit.w), 0);
        taps.width = src.width;
        taps.height = src.height;
        taps.fit_w = fit.w;
        taps.fit_h = fit.h;
    }
    sized_taps& taps = *found;
    taps.used = calls;
    const std::vector<tap>& rows = taps.rows;
    const std::vector<tap>& columns = taps.columns;
    auto in_band = [&](int s) { return s >= band.first && s < band.last; };
    int first = -1, last = -1;
    for (int dy = 0; dy < fit.h; ++dy) {
        const tap& t = rows[static_cast<std::size_t>(dy)];
        if (in_band(t.a) || (t.weight > 0 && in_band(t.b))) {
            if (first < 0)
                first = dy;
            last = dy + 1;
        }
    }
    if (first < 0)
        return {fit.y, fit.y};

    // Source rows scaled across, the two last ones kept: a destination row
    // needs one or two neighbours, and the next row mostly the same.
    const auto w = static_cast<std::size_t>(fit.w);
    std::array<std::vector<std::uint32_t>, 2>& across = taps.across;
    std::array<int, 2> held{-1, -1};
    auto row_across = [&](int sy, int keep) -> const std::uint32_t* {
        for (std::size_t i = 0; i < 2; ++i)
            if (held[i] == sy)
                return across[i].data();
        std::size_t slot = held[0] == keep ? 1 : 0;
        const std::uint32_t* s = src.pixels.data() + static_cast<std::size_t>(sy) * src.width;
        std::uint32_t* out = across[slot].data();
        if (taps.columns_whole) {
            for (std::size_t dx = 0; dx < w; ++dx)
                out[dx] = s[columns[dx].a];
        } else {
            for (std::size_t dx = 0; dx < w; ++dx) {
                const tap& c = columns[dx];
                out[dx] = c.weight == 0 ? s[c.a] : blend(s[c.a], s[c.b], c.weight);
            }
        }
        held[slot] = sy;
        return out;
    };
    const std::uint32_t* previous = nullptr;
    tap previous_tap{-1, -1, 0};
    for (int dy = first; dy < last; ++dy) {
        const tap& t = rows[static_cast<std::size_t>(dy)];
        std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(fit.y + dy) * pitch_pixels + fit.x;
        if (previous != nullptr && t == previous_tap) {
            std::memcpy(row, previous, w * sizeof *row);
        } else if (t.weight == 0) {
            std::memcpy(row, row_across(t.a, -1), w * sizeof *row);
        } else {
            const std::uint32_t* a = row_across(t.a, t.b);
            const std::uint32_t* b = row_across(t.b, t.a);
            for (std::size_t dx = 0; dx < w; ++dx)
                row[dx] = blend(a[dx], b[dx], t.weight);
        }
        previous = row;
        previous_tap = t;
    }
    return {fit.y + first, fit.y + last};
}

row_band scale_frame_rows(window_scaler scaler, const packed_frame& src, row_band band,
                          std::uint32_t* dst, int pitch_pixels, screen_rect fit) {
    return scaler == window_scaler::sharp ? sharp_scale_rows(src, band, dst, pitch_pixels, fit)
                                          : scale_rows(src, band, dst, pitch_pixels, fit);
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

bool presenter::present(const platform::machine& m, std::uint64_t frame, bool whole) {
    bool cursor_on = m.geometry().text && cursor_phase_on(frame);
    return draw_changes(picture_.update(m, cursor_on, layout()), whole);
}

bool presenter::present_cells(const std::vector<std::uint8_t>& cells, bool whole) {
    return draw_changes(picture_.update_cells(cells, layout()), whole);
}

void presenter::set_panel(const std::vector<std::string>* lines) {
    const bool shown = lines != nullptr;
    if (shown != panel_shown_) {
        panel_toggled_ = true;
        panel_shown_ = shown;
        panel_frame_ = {};  // pictured whole when shown next
        panel_lines_.clear();
    }
    if (shown && (*lines != panel_lines_ || panel_frame_.pixels.empty())) {
        panel_lines_ = *lines;
        panel_dirty_ = true;  // pictured at the next draw, in the layout of then
    }
}

bool presenter::draw_changes(bool screen_changed, bool whole) {
    whole = whole || panel_toggled_;
    if (panel_shown_) {
        const pixel_layout now = layout();
        const bool all = panel_frame_.pixels.empty() || !(now == panel_layout_);
        if (all) {
            paint_panel(panel_lines_, now, panel_frame_);
            panel_rows_ = {row_band{0, panel_frame_.height}};
        } else if (panel_dirty_) {
            panel_rows_ = repaint_panel(panel_pictured_, panel_lines_, now, panel_frame_);
        }
        if (all || panel_dirty_) {
            panel_pictured_ = panel_lines_;
            panel_layout_ = now;
            panel_changed_ = panel_changed_ || !panel_rows_.empty();
            panel_dirty_ = false;
        }
    }
    if (!screen_changed && !panel_changed_ && !whole)
        return false;
    drawn_picture screen{&picture_.frame(), &picture_.rows(), screen_changed};
    drawn_picture panel;
    if (panel_shown_)
        panel = {&panel_frame_, &panel_rows_, panel_changed_};
    draw(screen, panel, whole);
    panel_changed_ = false;
    panel_toggled_ = false;
    return true;
}

namespace {

struct texture_deleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using texture_ptr = std::unique_ptr<SDL_Texture, texture_deleter>;

class renderer_presenter final : public presenter {
  public:
    renderer_presenter(renderer_ptr renderer, bool aspect_4_3, window_scaler scaler)
        : renderer_(std::move(renderer)), aspect_4_3_(aspect_4_3), scaler_(scaler) {}

    // pixel_layout{} is the textures' format: red in bits 23..16, blue in 7..0.
    pixel_layout layout() override { return {}; }

    void draw(const drawn_picture& screen, const drawn_picture& panel, bool) override {
        SDL_Renderer* r = renderer_.get();
        if (screen.changed || !texture_)
            upload(*screen.frame, *screen.rows);
        if (panel.frame != nullptr && (panel.changed || !panel_texture_))
            upload_panel(*panel.frame, *panel.rows);
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(r, &out_w, &out_h);
        const window_areas areas = split_window(out_w, out_h, panel.frame != nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        if (texture_) {
            screen_rect fit =
                fit_frame(areas.screen.w, areas.screen.h, texture_w_, texture_h_, aspect_4_3_);
            fit.x += areas.screen.x;
            fit.y += areas.screen.y;
            SDL_Texture* shown =
                scaler_ == window_scaler::sharp ? whole_pixels(fit) : texture_.get();
            SDL_Rect dst{fit.x, fit.y, fit.w, fit.h};
            SDL_RenderCopy(r, shown, nullptr, &dst);
        }
        if (panel.frame != nullptr && panel_texture_) {
            screen_rect fit =
                fit_frame(areas.panel.w, areas.panel.h, panel_width, panel_height, false);
            // Pixel for pixel at its own size; smooth when the sharp scaler
            // makes it smaller or larger.
            const bool exact = fit.w == panel_width && fit.h == panel_height;
            SDL_SetTextureScaleMode(panel_texture_.get(), exact || scaler_ == window_scaler::nearest
                                                              ? SDL_ScaleModeNearest
                                                              : SDL_ScaleModeLinear);
            SDL_Rect dst{areas.panel.x + fit.x, areas.panel.y + fit.y, fit.w, fit.h};
            SDL_RenderCopy(r, panel_texture_.get(), nullptr, &dst);
        }
        SDL_RenderPresent(r);
    }

  private:
    // The panel's rows that changed into its texture; all of them into a new one.
    void upload_panel(const packed_frame& frame, const std::vector<row_band>& rows) {
        if (!panel_texture_) {
            panel_texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, frame.width,
                                                   frame.height));
            if (!panel_texture_)
                return;
            SDL_SetTextureBlendMode(panel_texture_.get(), SDL_BLENDMODE_NONE);
            SDL_UpdateTexture(panel_texture_.get(), nullptr, frame.pixels.data(), frame.width * 4);
            return;
        }
        update_rows(panel_texture_.get(), frame, rows);
    }

    // The bands `rows` of `frame` into a texture of its size.
    static void update_rows(SDL_Texture* texture, const packed_frame& frame,
                            const std::vector<row_band>& rows) {
        for (const row_band& band : rows) {
            SDL_Rect rect{0, band.first, frame.width, band.last - band.first};
            SDL_UpdateTexture(
                texture, &rect,
                frame.pixels.data() + static_cast<std::size_t>(band.first) * frame.width,
                frame.width * 4);
        }
    }

    // The rows of `frame` that changed into the texture; all of them into a
    // new one.
    void upload(const packed_frame& frame, const std::vector<row_band>& rows) {
        if (frame.width <= 0 || frame.height <= 0) {
            texture_.reset();  // a mode this host cannot show: black
            return;
        }
        if (texture_ && texture_w_ == frame.width && texture_h_ == frame.height) {
            update_rows(texture_.get(), frame, rows);
            return;
        }
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height));
        if (!texture_)
            return;
        SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
        texture_w_ = frame.width;
        texture_h_ = frame.height;
        SDL_UpdateTexture(texture_.get(), nullptr, frame.pixels.data(), frame.width * 4);
    }

    // The sharp scaler's first step on the renderer: the frame drawn k times
    // (whole, the most that fits `fit` on each axis) into a target texture,
    // which the renderer then scales smoothly to `fit`. The frame itself
    // when `fit` is a whole multiple of it, or the renderer has no targets.
    SDL_Texture* whole_pixels(screen_rect fit) {
        SDL_Renderer* r = renderer_.get();
        int w = std::max(1, fit.w / texture_w_) * texture_w_;
        int h = std::max(1, fit.h / texture_h_) * texture_h_;
        if ((w == fit.w && h == fit.h) || SDL_RenderTargetSupported(r) != SDL_TRUE)
            return texture_.get();
        if (!whole_ || whole_w_ != w || whole_h_ != h) {
            whole_.reset(
                SDL_CreateTexture(r, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
            if (!whole_)
                return texture_.get();
            SDL_SetTextureBlendMode(whole_.get(), SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(whole_.get(), SDL_ScaleModeLinear);
            whole_w_ = w;
            whole_h_ = h;
        }
        // Drawn again each time: a target's pixels may be lost with the device.
        SDL_SetRenderTarget(r, whole_.get());
        SDL_RenderCopy(r, texture_.get(), nullptr, nullptr);
        SDL_SetRenderTarget(r, nullptr);
        return whole_.get();
    }

    renderer_ptr renderer_;
    bool aspect_4_3_ = true;
    window_scaler scaler_ = window_scaler::sharp;
    texture_ptr texture_;  // the textures go before the renderer
    int texture_w_ = 0;
    int texture_h_ = 0;
    texture_ptr whole_;  // the sharp scaler's whole-pixel picture
    int whole_w_ = 0;
    int whole_h_ = 0;
    texture_ptr panel_texture_;  // the inspector's panel, panel_width x panel_height
};

class surface_presenter final : public presenter {
  public:
    surface_presenter(SDL_Window* window, bool aspect_4_3, window_scaler scaler)
        : window_(window), aspect_4_3_(aspect_4_3), scaler_(scaler) {}

    pixel_layout layout() override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (fallback_ || (surface != nullptr && surface->format->BytesPerPixel != 4))
            return {};  // the software renderer's
        if (surface == nullptr)
            return layout_;
        return surface_layout(surface);
    }

    void draw(const drawn_picture& screen, const drawn_picture& panel, bool whole) override {
        if (fallback_) {
            fallback_->draw(screen, panel, whole);
            return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface == nullptr)
            return;
        if (surface->format->BytesPerPixel != 4) {
            // A display without 32-bit pixels: SDL's software renderer converts.
            renderer_ptr r(SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE));
            if (r) {
                fallback_ =
                    std::make_unique<renderer_presenter>(std::move(r), aspect_4_3_, scaler_);
                drawn_picture all_of_screen = screen;
                all_of_screen.changed = true;
                drawn_picture all_of_panel = panel;
                all_of_panel.changed = panel.frame != nullptr;
                fallback_->draw(all_of_screen, all_of_panel, whole);
            }
            return;
        }
        const packed_frame& picture = *screen.frame;
        pixel_layout layout = surface_layout(surface);
        const window_areas areas = split_window(surface->w, surface->h, panel.frame != nullptr);
        screen_rect fit =
            fit_frame(areas.screen.w, areas.screen.h, picture.width, picture.height, aspect_4_3_);
        fit.x += areas.screen.x;
        fit.y += areas.screen.y;
        screen_rect panel_fit{};
        if (panel.frame != nullptr) {
            panel_fit = fit_frame(areas.panel.w, areas.panel.h, panel.frame->width,
                                  panel.frame->height, false);
            panel_fit.x += areas.panel.x;
            panel_fit.y += areas.panel.y;
        }
        whole = whole || !(layout == layout_) || !(fit == fit_) || !(panel_fit == panel_fit_);
        layout_ = layout;
        fit_ = fit;
        panel_fit_ = panel_fit;

        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
        int pitch_pixels = surface->pitch / 4;
        std::vector<SDL_Rect> rects;
        if (whole) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            scale_frame_rows(scaler_, picture, {0, picture.height}, pixels, pitch_pixels, fit);
            if (panel.frame != nullptr)
                scale_frame_rows(scaler_, *panel.frame, {0, panel.frame->height}, pixels,
                                 pitch_pixels, panel_fit);
        } else {
            // A moving marker changes a few rows of 200: only those are sent;
            // the panel's changed lines likewise.
            auto send = [&](const drawn_picture& part, screen_rect at) {
                if (part.frame == nullptr || !part.changed)
                    return;
                for (const row_band& band : *part.rows) {
                    row_band drawn =
                        scale_frame_rows(scaler_, *part.frame, band, pixels, pitch_pixels, at);
                    if (drawn.last > drawn.first)
                        rects.push_back({at.x, drawn.first, at.w, drawn.last - drawn.first});
                }
            };
            send(screen, fit);
            send(panel, panel_fit);
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        if (whole)
            SDL_UpdateWindowSurface(window_);
        else if (!rects.empty())
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }

  private:
    static pixel_layout surface_layout(const SDL_Surface* surface) {
        return {surface->format->Rshift, surface->format->Gshift, surface->format->Bshift,
                surface->format->Amask};
    }

    SDL_Window* window_;
    bool aspect_4_3_ = true;
    window_scaler scaler_ = window_scaler::sharp;
    std::unique_ptr<renderer_presenter> fallback_;
    pixel_layout layout_{};
    screen_rect fit_{};
    screen_rect panel_fit_{};
};

}  // namespace

std::unique_ptr<presenter> make_surface_presenter(SDL_Window* window, bool aspect_4_3,
                                                  window_scaler scaler) {
    return std::make_unique<surface_presenter>(window, aspect_4_3, scaler);
}

std::unique_ptr<presenter> make_renderer_presenter(renderer_ptr renderer, bool aspect_4_3,
                                                   window_scaler scaler) {
    return std::make_unique<renderer_presenter>(std::move(renderer), aspect_4_3, scaler);
}

int render_driver_index(const std::string& wanted) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr &&
            SDL_strcasecmp(info.name, wanted.c_str()) == 0)
            return i;
    }
    return -2;
}

std::string render_driver_names() {
    std::string names;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr)
            names += (names.empty() ? "" : ", ") + std::string(info.name);
    }
    return names;
}

}  // namespace host
