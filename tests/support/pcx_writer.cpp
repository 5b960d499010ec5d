#include "tests/support/pcx_writer.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {
void put16(std::vector<std::uint8_t>& h, std::size_t at, std::uint16_t v) {
    h[at] = static_cast<std::uint8_t>(v & 0xFF);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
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
    put16(h, 12, 72);
    put16(h, 14, 72);
    h[65] = f.planes;
    int bpl = f.bytes_per_line;
    if (bpl < 0)
        bpl = plane_length(f.xmax - f.xmin + 1);
    put16(h, 66, static_cast<std::uint16_t>(bpl));
    put16(h, 68, 1);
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
    out.push_back(0x0C);
    out.insert(out.end(), palette.begin(), palette.end());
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

std::array<std::uint8_t, 768> ramp_palette() {
    std::array<std::uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) {
        p[i * 3] = static_cast<std::uint8_t>(i);
        p[i * 3 + 1] = static_cast<std::uint8_t>(255 - i);
        p[i * 3 + 2] = static_cast<std::uint8_t>(i / 2);
    }
    return p;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

temp_folder::temp_folder() {
    static std::atomic<unsigned> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tm-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

temp_folder::~temp_folder() {
    std::error_code ec;
    // Read-only entries made by a test must not stop the clean-up.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
