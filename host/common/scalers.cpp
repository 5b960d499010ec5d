#include "host/common/scalers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace host {

namespace {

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

}  // namespace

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

}  // namespace host
