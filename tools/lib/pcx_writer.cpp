#include "tools/lib/pcx_writer.h"

#include "platform/little_endian.h"

namespace tools {

namespace {
void put16(std::vector<std::uint8_t>& h, std::size_t at, std::uint16_t v) {
    platform::store_le16(&h[at], v);  // the header's words
}

std::uint16_t plane_length(int width) {
    return static_cast<std::uint16_t>(width + (width & 1));
}
}  // namespace

std::vector<std::uint8_t> pcx_header(const pcx_fields& f) {
    std::vector<std::uint8_t> h(128, 0);
    h[0] = f.manufacturer;
    h[1] = f.version;
    h[2] = f.encoding;
    h[3] = f.bits_per_pixel;
    put16(h, 4, f.xmin);
    put16(h, 6, f.ymin);
    put16(h, 8, f.xmax);
    put16(h, 10, f.ymax);
    put16(h, 12, f.hdpi);
    put16(h, 14, f.vdpi);
    h[65] = f.planes;
    int bpl = f.bytes_per_line;
    if (bpl < 0)
        bpl = plane_length(f.xmax - f.xmin + 1);
    put16(h, 66, static_cast<std::uint16_t>(bpl));
    put16(h, 68, f.palette_info);
    put16(h, 70, f.hscreen);
    put16(h, 72, f.vscreen);
    return h;
}

void pcx_encode(const std::uint8_t* bytes, std::size_t n, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 63 && bytes[i + run] == bytes[i])
            ++run;
        if (run > 1 || bytes[i] >= 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(bytes[i]);
        i += run;
    }
}

void pcx_append_palette(const std::array<std::uint8_t, 768>& palette,
                        std::vector<std::uint8_t>& out) {
    out.push_back(0x0C);
    out.insert(out.end(), palette.begin(), palette.end());
}

std::vector<std::uint8_t> pcx_8bit(int width, int height, const std::vector<std::uint8_t>& indices,
                                   const std::array<std::uint8_t, 768>& palette, std::uint8_t pad) {
    pcx_fields f;
    f.xmax = static_cast<std::uint16_t>(width - 1);
    f.ymax = static_cast<std::uint16_t>(height - 1);
    std::vector<std::uint8_t> out = pcx_header(f);
    std::vector<std::uint8_t> line(plane_length(width), pad);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            line[x] = indices.at(static_cast<std::size_t>(y * width + x));
        pcx_encode(line.data(), line.size(), out);
    }
    pcx_append_palette(palette, out);
    return out;
}

std::vector<std::uint8_t> pcx_24bit(int width, int height, const std::vector<std::uint8_t>& rgb,
                                    std::uint8_t pad) {
    pcx_fields f;
    f.planes = 3;
    f.xmax = static_cast<std::uint16_t>(width - 1);
    f.ymax = static_cast<std::uint16_t>(height - 1);
    std::vector<std::uint8_t> out = pcx_header(f);
    std::vector<std::uint8_t> line(plane_length(width), pad);
    for (int y = 0; y < height; ++y) {
        for (int p = 0; p < 3; ++p) {
            for (int x = 0; x < width; ++x)
                line[x] = rgb.at(static_cast<std::size_t>((y * width + x) * 3 + p));
            pcx_encode(line.data(), line.size(), out);
        }
    }
    return out;
}

}  // namespace tools
