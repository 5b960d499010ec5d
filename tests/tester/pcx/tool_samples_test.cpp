// Pictures written by ImageMagick, GraphicsMagick, netpbm and Pillow, shown
// as those tools decode them. tests/tester/pcx/data/make_samples.sh made the files:
// each <name>.pcx with <name>.rgb, the pixels the same tool reads from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tester/pcx/pcx_fixture.h"

using testing_support::pcx_machine;
using testing_support::read_file;

namespace {

// TM_SOURCE_DIR wins when set. Otherwise the folder is found from this source file's own path, as
// it was given to the compiler.
std::filesystem::path data_folder() {
    if (const char* src = std::getenv("TM_SOURCE_DIR"))
        return std::filesystem::path(src) / "tests/tester/pcx/data";
    return std::filesystem::path(__FILE__).parent_path() / "data";
}

// With the error_code a missing folder gives an empty list rather than an exception, and the count
// check in the test then reports it. Directory order is unspecified, hence the sort.
std::vector<std::filesystem::path> samples() {
    std::vector<std::filesystem::path> v;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(data_folder(), ec))
        if (e.path().extension() == ".pcx")
            v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

// Low byte first. The caller must make sure that at + 1 lies inside b.
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

TEST(ToolSamples, ShowTheSamePixelsAsTheirWritersDecode) {
    std::vector<std::filesystem::path> files = samples();
    ASSERT_GE(files.size(), 16u) << "samples missing in " << data_folder();
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::vector<std::uint8_t> pcx = read_file(path);
        std::filesystem::path rgb_path = path;
        std::vector<std::uint8_t> expected = read_file(rgb_path.replace_extension(".rgb"));
        // Both corners are inclusive, so columns 0 to 39 make a width of 40.
        int width = le16(pcx, 8) - le16(pcx, 4) + 1;
        int height = le16(pcx, 10) - le16(pcx, 6) + 1;
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(width * height * 3));
        // Byte 65 of the header is the number of planes: one means palette indices, otherwise the
        // pixels are direct colour.
        bool paletted = pcx[65] == 1;

        pcx_machine m(320, 200, paletted ? 8 : 24);
        ASSERT_EQ(m.show(pcx, 0, 0, path.filename().string()), -1);
        // Used for paletted pictures only; in a 24-bit file these bytes are picture data.
        const std::uint8_t* palette = pcx.data() + pcx.size() - 768;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The .rgb pixels are packed at the picture's width, while video memory advances
                // 320 pixels a line.
                std::size_t e = static_cast<std::size_t>((y * width + x) * 3);
                std::uint8_t rgb[3] = {};
                if (paletted) {
                    std::uint8_t index = m.vram(static_cast<std::size_t>(y * 320 + x));
                    // Colours are compared through the file's own palette, since the DAC keeps
                    // only six bits of each component.
                    std::copy(palette + index * 3, palette + index * 3 + 3, rgb);
                } else {
                    std::size_t at = static_cast<std::size_t>((y * 320 + x) * 3);
                    // Video memory holds blue, green, red; the .rgb file starts with red.
                    rgb[0] = m.vram(at + 2);
                    rgb[1] = m.vram(at + 1);
                    rgb[2] = m.vram(at);
                }
                ASSERT_TRUE(std::equal(rgb, rgb + 3, expected.begin() + static_cast<long>(e)))
                    << "pixel " << x << "," << y;
            }
        }
        if (paletted) {
            for (int i = 0; i < 768; ++i)
                ASSERT_EQ(m.f.pc().dac().rgb[i], palette[i] >> 2) << i;
        }
    }
}
