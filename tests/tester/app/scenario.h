// A whole run of the tester in this process: the headless host plays a script
// on a fresh emulated PC whose DOS folder holds a picture of known colours, and
// the test then reads the machine as the run left it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "tests/support/pcx_writer.h"

namespace app_test {

// Palette indices of the fixture picture.
inline constexpr std::uint8_t fond = 20;   // the picture's background, mid grey
inline constexpr std::uint8_t piste = 2;   // the bar areas
inline constexpr std::uint8_t barre = 10;  // what the bars turn them into
inline constexpr std::uint8_t blanc = 15;  // the one white entry: CouleurClaire
inline constexpr std::uint8_t noir = 16;   // the lowest black entry above 0: CouleurSombre
inline constexpr std::uint8_t fond_menu = 103;

struct picture_options {
    // Make entry 103 the darkest one (the menu highlight then vanishes).
    bool darkest_is_menu_background = false;
    // Make every entry the same colour (brightest and darkest are then both entry 1).
    bool uniform = false;
    // Under the marker's whole range (x 144..208, y 10..74), a pattern of the
    // colours from `motif` on, so that a pixel put back wrong shows.
    bool pattern_under_marker = false;
    // A picture smaller than the screen leaves what the menu drew around it.
    int width = 320, height = 200;
};

// Colours of the pattern under the marker: motif .. motif + 4.
inline constexpr std::uint8_t motif = 40;

// 320x200 (or the size asked) with the bar areas in colour 2, small squares
// in the hat colours 248..255 and everything else in colour 20.
std::vector<std::uint8_t> fixture_picture(const picture_options& o = {});
std::array<std::uint8_t, 768> fixture_palette(const picture_options& o = {});

struct outcome {
    int code = -1;
    std::string reason;  // why the host cut the run short, if it did
};

class scenario {
  public:
    // The script runs until frame `frames`, where the state is dumped; the run is cut
    // two frames later if the program has not ended by then.
    scenario(const std::string& script_text, const std::string& stick = "4a4b",
             std::uint64_t frames = 4200, const picture_options& picture = {});
    ~scenario();
    outcome run();

    platform::machine& pc() { return *machine_; }
    // The frame and the DAC as the dump taken at the start of the last frame
    // showed them: between two passes of the display, never in the middle of one.
    // Without a dump (the run ended before), as the machine holds them now.
    const std::uint8_t* frame();
    std::uint8_t pixel(int x, int y) { return frame()[(y * 320 + x) & 0xFFFF]; }
    std::array<std::uint8_t, 3> dac(int index);
    // The text drawn in `ink` from (x, y), read back cell by cell against the
    // BIOS font: a cell whose ink pixels match no glyph reads as '?'.
    std::string text_at(int x, int y, int length, std::uint8_t ink);
    // The same cell by cell, but a cell must also have every other pixel in `background`.
    std::string text_on(int x, int y, int length, std::uint8_t ink, std::uint8_t background);

  private:
    testing_support::temp_folder folder_;
    std::vector<std::uint8_t> snapshot_;
    std::unique_ptr<host::headless_host> host_;
    std::unique_ptr<platform::machine> machine_;
};

// The picture as the fixture draws it, pixel (x, y).
std::uint8_t picture_pixel(int x, int y, const picture_options& o = {});

}  // namespace app_test
