// make_icon: the desktop icon, cut from the tester's picture as the tester
// shows it. The picture is drawn by AfficheImagePCX on the emulated PC in
// 320x200 with 256 colours; the 128x128 square around the joystick is cut out
// and enlarged without smoothing to SIZE x SIZE, and written as a PNG. The
// same picture always gives the same bytes.
//
//   make_icon PICTURE OUTPUT.png [SIZE]     SIZE: 128, 256 (default) or 512
//
// Exit codes: 0, 64 for a bad command line, the tester's own when the picture
// cannot be shown (its error screen is printed), 70 when the PNG cannot be
// written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/common/screen.h"
#include "host/png/png_file.h"
#include "pcx/ImagePCX.h"
#include "platform/machine.h"
#include "tests/support/pcx_modules.h"
#include "vesa/Vesa2.h"

namespace tools {

namespace {

// The square of the picture that holds the joystick: the stick, its hats and
// its base.
constexpr int crop_x = 111;
constexpr int crop_y = 62;
constexpr int crop_side = 128;

// No time passes and no key comes: the reader never waits.
class icon_host : public platform::host {
  public:
    std::uint64_t now_us() override { return 0; }
    void elapse_us(std::uint64_t) override {}
    void sleep_until_us(std::uint64_t) override {}
    void poll_input() override {}
    void wait_for_key() override { throw platform::host_abort{70, "make_icon reads no keys"}; }
    void present(const platform::machine&) override {}
};

int usage() {
    std::fputs("usage: make_icon PICTURE OUTPUT.png [128|256|512]\n", stderr);
    return 64;
}

// The square at (crop_x, crop_y) of `screen`, each pixel repeated `factor`
// times across and down.
host::rgb_image enlarged_crop(const host::rgb_image& screen, int factor) {
    host::rgb_image icon;
    icon.width = crop_side * factor;
    icon.height = crop_side * factor;
    icon.rgb.reserve(static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) *
                     3);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            for (std::uint8_t c : screen.pixel(crop_x + x / factor, crop_y + y / factor))
                icon.rgb.push_back(c);
    return icon;
}

int run(const std::filesystem::path& picture, const std::string& output, int factor) {
    std::filesystem::path path = std::filesystem::absolute(picture);
    icon_host h;
    platform::machine_config config;
    config.dos_directory = path.parent_path();
    platform::machine m(h, config);
    platform::set_current(&m);
    int code = -1;
    try {
        testing_support::initialise_pcx_modules();
        Vesa2::LanceMode(320, 200, 8);
        ImagePCX::AfficheImagePCX(0, 0, Chaine(path.filename().string()));
    } catch (const platform::program_end& e) {
        code = e.code;
    } catch (const platform::host_abort& e) {
        std::fprintf(stderr, "make_icon: %s\n", e.reason.c_str());
        code = e.code;
    }
    platform::set_current(nullptr);
    if (code >= 0) {
        if (m.geometry().text)
            std::fputs(host::text_screen_dump(m, false).c_str(), stderr);
        std::fprintf(stderr, "make_icon: %s could not be shown\n", picture.string().c_str());
        return code == 0 ? 1 : code;
    }

    host::rgb_image screen = host::render_screen(m);
    if (screen.width < crop_x + crop_side || screen.height < crop_y + crop_side) {
        std::fprintf(stderr, "make_icon: the screen is %dx%d, too small for the icon\n",
                     screen.width, screen.height);
        return 70;
    }
    std::string error;
    if (!host::write_png(output, enlarged_crop(screen, factor), &error)) {
        std::fprintf(stderr, "make_icon: %s\n", error.c_str());
        return 70;
    }
    return 0;
}

}  // namespace

}  // namespace tools

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4)
        return tools::usage();
    int factor = 2;
    if (argc == 4) {
        std::string_view size = argv[3];
        if (size == "128") {
            factor = 1;
        } else if (size == "512") {
            factor = 4;
        } else if (size != "256") {
            return tools::usage();
        }
    }
    return tools::run(argv[1], argv[2], factor);
}
