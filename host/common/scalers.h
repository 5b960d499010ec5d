// A picture (picture.h) scaled into a rectangle of a 32-bit framebuffer, a
// band of rows at a time, so that a host sends only the rows that changed:
// nearest neighbour, and sharp (whole pixels, then smooth).
#pragma once

#include <cstdint>

#include "host/common/options.h"
#include "host/common/picture.h"

namespace host {

// A rectangle of a framebuffer, in its pixels.
struct screen_rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const screen_rect&) const = default;
};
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
}  // namespace host
