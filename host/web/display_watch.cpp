/*
 * Tells whether the display changed by comparing its state and the bytes behind the picture with a
 * copy kept from the last change; unchanged calls leave the copy as it is.
 */
#include "host/web/display_watch.h"

#include <algorithm>
#include <cstddef>

namespace host {

namespace {

// The bytes the picture of this geometry is read from (host/common/screen.h).
std::pair<const std::uint8_t*, std::size_t> picture_bytes(
    const platform::machine& m, const platform::machine::display_geometry& g) {
    if (g.text)
        return {m.text_memory(), std::size_t{80} * 25 * 2};
    const std::span<const std::uint8_t> vram = m.video_memory();
    std::size_t pixels = std::size_t{g.width} * g.height;
    // At 4 bits per pixel a row takes one byte per eight pixels: 640 by 480 gives 80 x 480 =
    // 38400. Other depths round up to whole bytes per pixel, so 15 bits take two.
    std::size_t bytes = g.bits_per_pixel == 4 ? (std::size_t{g.width} + 7) / 8 * g.height
                                              : pixels * ((g.bits_per_pixel + 7u) / 8u);
    return {vram.data(), std::min(bytes, vram.size())};
}

}  // namespace

bool display_watch::changed(const platform::machine& m) {
    platform::machine::display_geometry g = m.geometry();
    auto [bytes, size] = picture_bytes(m, g);
    const platform::vga_dac& dac = m.dac();
    // The size test must come before std::equal, which reads `size` bytes of memory_ unchecked.
    bool same = seen_ && m.video_mode() == mode_ && g.text == geometry_.text &&
                g.width == geometry_.width && g.height == geometry_.height &&
                g.bits_per_pixel == geometry_.bits_per_pixel && dac.rgb == dac_ &&
                dac.pixel_mask == pixel_mask_ && size == memory_.size() &&
                std::equal(bytes, bytes + size, memory_.begin());
    if (same)
        return false;
    seen_ = true;
    mode_ = m.video_mode();
    geometry_ = g;
    dac_ = dac.rgb;
    pixel_mask_ = dac.pixel_mask;
    memory_.assign(bytes, bytes + size);
    return true;
}

}  // namespace host
