/*
 * Plays one complete run of the tester and keeps what it left behind for inspection. The
 * constructor writes the fixture picture to a temporary folder, adds a dump command to the script,
 * then links host and machine; run() must follow before results are read. It turns the exceptions
 * that end the program into an outcome and loads the dump if there is one. Pixel, DAC and text
 * reads then go to that dump, or to the live machine when there is none.
 */
#include "tests/tester/app/scenario.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/TestManette.h"
#include "host/common/script.h"
#include "host/sticks/stick_models.h"

namespace app_test {

namespace {

bool in_bar_areas(int x, int y) {
    bool axis3 = x >= 5 && x <= 68 && y >= 112 && y <= 124;
    bool axis4 = x >= 100 && x <= 112 && y >= 87 && y <= 150;
    return axis3 || axis4;
}

// Hat colour squares, 4x4 pixels each, away from everything the display writes.
constexpr int hat_square_x[8] = {20, 20, 12, 28, 60, 60, 52, 68};
// Paired by index with hat_square_x: square i is drawn in entry 248 + i. Pixel (13, 159) lies in
// square 2 (x 12..15, y 158..161), so it gets 250.
constexpr int hat_square_y[8] = {150, 166, 158, 158, 150, 166, 158, 158};

std::uint8_t hat_at(int x, int y) {
    for (int i = 0; i < 8; ++i)
        if (x >= hat_square_x[i] && x < hat_square_x[i] + 4 && y >= hat_square_y[i] &&
            y < hat_square_y[i] + 4)
            return static_cast<std::uint8_t>(248 + i);
    return 0;
}

}  // namespace

std::uint8_t picture_pixel(int x, int y, const picture_options& o) {
    // One step right adds 1 and one step down adds 2, modulo 5, so a pixel differs from all eight
    // neighbours. (144, 10) gives 164 % 5 = 4, colour 44; (145, 10) gives 40 and (144, 11) gives
    // 41.
    if (o.pattern_under_marker && x >= 144 && x <= 208 && y >= 10 && y <= 74)
        return static_cast<std::uint8_t>(motif + (x + 2 * y) % 5);
    if (in_bar_areas(x, y))
        return piste;
    // Zero stands for "no square here", which works because the hat colours start at 248.
    if (std::uint8_t h = hat_at(x, y))
        return h;
    return fond;
}

std::vector<std::uint8_t> fixture_picture(const picture_options& o) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(o.width * o.height));
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x)
            p[static_cast<std::size_t>(y * o.width + x)] = picture_pixel(x, y, o);
    return p;
}

std::array<std::uint8_t, 768> fixture_palette(const picture_options& o) {
    std::array<std::uint8_t, 768> pal{};
    auto set = [&](int i, int r, int g, int b) {
        pal[i * 3] = static_cast<std::uint8_t>(r);
        pal[i * 3 + 1] = static_cast<std::uint8_t>(g);
        pal[i * 3 + 2] = static_cast<std::uint8_t>(b);
    };
    if (o.uniform) {
        for (int i = 0; i < 256; ++i)
            set(i, 100, 100, 100);
        return pal;
    }
    // Everything a dull mid grey by default, darker than white, brighter than black.
    for (int i = 0; i < 256; ++i)
        set(i, 96, 96, 96);
    set(0, 0, 0, 0);
    set(piste, 0, 64, 0);
    set(7, 160, 160, 160);
    set(barre, 0, 252, 0);
    set(14, 252, 252, 0);
    set(blanc, 255, 255, 255);
    set(noir, 0, 0, 0);
    set(fond, 120, 120, 120);
    set(79, 60, 60, 100);
    set(fond_menu, 40, 40, 160);
    // Not the display's own reds, so that an entry the display never wrote shows.
    for (int i = 248; i < 256; ++i)
        set(i, 200, 0, 200);
    if (o.darkest_is_menu_background) {
        set(noir, 8, 8, 8);
        set(fond_menu, 0, 0, 0);  // 103 is now the only black above 0
    }
    return pal;
}

scenario::scenario(const std::string& script_text, const std::string& stick, std::uint64_t frames,
                   const picture_options& picture) {
    // The picture has to be in the folder before run(), as the machine uses that folder as its DOS
    // directory.
    testing_support::write_file(
        folder_ / "MANETTE.PCX",
        testing_support::pcx_8bit(picture.width, picture.height, fixture_picture(picture),
                                  fixture_palette(picture)));
    const host::stick_model* model = host::find_stick_model(stick);
    if (model == nullptr)
        throw std::invalid_argument("unknown stick model " + stick);
    // The newline in front keeps the dump command on its own line even when the caller's script
    // does not end with one.
    std::string text = script_text + "\n" + std::to_string(frames) + " dump state.bin\n";
    host_ = std::make_unique<host::headless_host>(
        host::parse_script(text, "scenario", folder_.path()), *model, frames + 2, stderr);
    platform::machine_config config;
    config.dos_directory = folder_.path();
    machine_ = std::make_unique<platform::machine>(*host_, config);
    platform::set_current(machine_.get());
    host_->attach(*machine_);
}

scenario::~scenario() {
    platform::set_current(nullptr);
}

outcome scenario::run() {
    outcome o;
    // A plain return from Programme leaves the code at -1, which tells it apart from a program
    // that ended with code 0.
    try {
        TestManette::Programme();
    } catch (const platform::program_end& e) {
        o.code = e.code;
    } catch (const platform::host_abort& a) {
        o.code = a.code;
        o.reason = a.reason;
    }
    if (std::filesystem::exists(folder_ / "state.bin"))
        snapshot_ = testing_support::read_file(folder_ / "state.bin");
    return o;
}

// Offsets in a dump: the DAC at 12, the A000h window at 780.
const std::uint8_t* scenario::frame() {
    // The DAC's 256 entries of 3 bytes fill 12..779, hence the window at 780. The pointer refers
    // to storage owned by this scenario and must not outlive it.
    return snapshot_.empty() ? machine_->graphics_window_read() : snapshot_.data() + 780;
}

std::array<std::uint8_t, 3> scenario::dac(int index) {
    const std::uint8_t* rgb =
        snapshot_.empty() ? machine_->dac().rgb.data() : snapshot_.data() + 12;
    return {rgb[index * 3], rgb[index * 3 + 1], rgb[index * 3 + 2]};
}

namespace {

// Turns each 8x8 cell into eight row masks of its ink pixels and looks for the glyph with the same
// rows. A null background means that pixels of other colours are ignored.
std::string read_cells(platform::machine& m, const std::uint8_t* frame, int x, int y, int length,
                       std::uint8_t ink, const std::uint8_t* background) {
    const std::uint8_t* font = m.font_8x8();
    std::string out;
    for (int n = 0; n < length; ++n) {
        std::array<std::uint8_t, 8> rows{};
        bool clean = true;
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                std::uint8_t p = frame[((y + r) * 320 + x + 8 * n + c) & 0xFFFF];
                if (p == ink) {
                    // The leftmost pixel is the top bit, as in the font: column 2 sets 0x20.
                    rows[r] |= static_cast<std::uint8_t>(0x80 >> c);
                } else if (background != nullptr && p != *background) {
                    clean = false;
                }
            }
        }
        // A cell without ink reads as a space without a font search, but becomes '?' if a
        // background was asked for and some pixel differs from it.
        bool empty = rows == std::array<std::uint8_t, 8>{};
        char found = empty && clean ? ' ' : '?';
        // The lowest matching code wins when glyphs share a shape, and glyph 0 is not tried.
        for (int g = 1; g < 256 && clean && !empty; ++g) {
            bool same = true;
            for (int r = 0; r < 8 && same; ++r)
                same = font[g * 8 + r] == rows[r];
            if (same) {
                found = static_cast<char>(g);
                break;
            }
        }
        out += found;
    }
    return out;
}

}  // namespace

std::string scenario::text_at(int x, int y, int length, std::uint8_t ink) {
    return read_cells(*machine_, frame(), x, y, length, ink, nullptr);
}

std::string scenario::text_on(int x, int y, int length, std::uint8_t ink, std::uint8_t background) {
    return read_cells(*machine_, frame(), x, y, length, ink, &background);
}

}  // namespace app_test
