/*
 * Checks the PNG encoder and the file writer: the pixels must read back through libpng, the
 * encoded bytes must hold no time or text chunk, and a failure must return false with a message.
 * One small picture of known bytes feeds the tests, and files go to the fixture's own folder.
 */
#include "host/png/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pcx_writer.h"

namespace {

host::rgb_image small_picture() {
    host::rgb_image image;
    image.width = 3;
    image.height = 2;
    // Gives 18 bytes from 1 to 239 (17 * 14 + 1), all different, so swapped channels, columns or
    // rows would show.
    for (int i = 0; i < 3 * 2 * 3; ++i)
        image.rgb.push_back(static_cast<std::uint8_t>(i * 14 + 1));
    return image;
}

// Each test in a folder of its own: CTest runs them, and other builds' runs, side by side.
class WritePng : public ::testing::Test {
  protected:
    std::string temp_path(const char* name) const { return (folder_ / name).string(); }

  private:
    testing_support::temp_folder folder_;
};

TEST_F(WritePng, PictureReadsBackWithLibpng) {
    const host::rgb_image image = small_picture();
    const std::string path = temp_path("tm_round_trip.png");
    std::string error;
    ASSERT_TRUE(host::write_png(path, image, &error)) << error;

    png_image back{};
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    back.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&back, path.c_str())) << back.message;
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which works from it: 3 * 2 * 3 gives 18 bytes.
    back.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(back));
    ASSERT_TRUE(png_image_finish_read(&back, nullptr, pixels.data(), 0, nullptr)) << back.message;
    EXPECT_EQ(pixels, image.rgb);
}

// Screenshots must be the same bytes on every run: no time stamp, no text.
TEST_F(WritePng, BytesDependOnThePictureAlone) {
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(host::encode_png(small_picture(), png, &error)) << error;
    const std::string bytes(png.begin(), png.end());
    EXPECT_EQ(bytes.find("tIME"), std::string::npos);
    EXPECT_EQ(bytes.find("tEXt"), std::string::npos);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST_F(WritePng, FailuresAreReported) {
    std::string error;
    EXPECT_FALSE(host::write_png(temp_path("tm_empty.png"), host::rgb_image{}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(temp_path("tm_empty.png")));

    host::rgb_image short_pixels = small_picture();
    // Leaves 17 bytes for a picture whose size calls for 18.
    short_pixels.rgb.pop_back();
    // Emptied so that the message of the earlier failure cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(host::write_png(temp_path("tm_short.png"), short_pixels, &error));
    EXPECT_FALSE(error.empty());

    error.clear();
    const std::string nowhere = temp_path("tm_no_such_dir/x.png");
    EXPECT_FALSE(host::write_png(nowhere, small_picture(), &error));
    EXPECT_NE(error.find(nowhere), std::string::npos) << error;
    // The error pointer may be null; the failure is still returned.
    EXPECT_FALSE(host::write_png(nowhere, small_picture(), nullptr));
}

}  // namespace
