// The launcher's command line, shared by the headless and the window hosts so
// that there is one parser and one set of rules for every option.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vbe.h"

namespace host {

inline constexpr std::uint64_t default_heap_bytes = 400'000;
// One minute of virtual time at 70 frames a second.
inline constexpr std::uint64_t default_frame_budget = 4200;
// Frame numbers (script lines, --frames) stay below this so that their start
// time in microseconds never overflows.
inline constexpr std::uint64_t max_frame_number = 1'000'000'000'000;

// How the window scales the frame: whole pixels then a smooth scale to the
// size (sharp), or each window pixel the nearest frame pixel.
enum class window_scaler { sharp, nearest };

struct launch_options {
    bool help = false;     // --help, -h
    bool version = false;  // --version
    bool headless = false;

    // --- the emulated PC ---
    std::string stick = "4a4b";       // a stick model name (host/sticks)
    platform::video_adapter video{};  // --video NAME[,start-mode=HEX] (platform/vbe.h)
    // The DOS current directory; empty: the folder of the bundled picture.
    std::filesystem::path dos_directory;
    std::uint64_t heap_bytes = default_heap_bytes;
    // --rom-font: the video BIOS's 8x8 font from this file (2,048 bytes); empty: ours.
    std::filesystem::path rom_font;

    // --- headless runs ---
    std::filesystem::path script;  // empty: no script (no input at all)
    // --out: the folder of the script's shots and dumps; empty: the script's own.
    std::filesystem::path output_folder;
    std::filesystem::path trace;  // empty: no trace
    // --inspect-log: the inspector's figures once a second as JSON lines; empty: none.
    std::filesystem::path inspect_log;
    std::uint64_t frames = default_frame_budget;  // headless only: the window refuses --frames

    // --- the window host ---
    int scale = 0;  // 0: the window host's own choice
    bool fullscreen = false;
    bool aspect = true;  // keep the 4:3 shape of the screens of the time
    window_scaler scaler = window_scaler::sharp;
    std::string renderer;
    // --joystick: a device index (all digits) or a name; neither when not given.
    std::optional<int> joystick_index;
    std::string joystick_name;
    // --joystick-b: a second device on the port through a Y-cable, chosen as
    // --joystick chooses; neither when not given.
    std::optional<int> joystick_b_index;
    std::string joystick_b_name;
    bool inspect = false;  // --inspect: the inspector beside the screen from the start
    bool list_joysticks = false;
    bool demo = false;
    bool raw_axes = false;  // a gamepad in its own numbering, not SDL's gamepad layout
    std::filesystem::path record;
    // --mappings: the file of gamepad mappings read at start and where the
    // window's mapping keeps its lines; empty: the one in the user's
    // configuration folder.
    std::filesystem::path mappings;
    std::filesystem::path virtual_joystick;  // test-only: a script drives a virtual joystick
    bool virtual_gamepad = false;            // --virtual-gamepad: that device is a gamepad
    // A second --virtual-joystick (or --virtual-gamepad): the second stick of a Y-cable.
    std::filesystem::path virtual_joystick_b;
    bool virtual_gamepad_b = false;

    // Two sticks share the port (--joystick-b or a second virtual device).
    bool two_sticks() const {
        return joystick_b_index.has_value() || !joystick_b_name.empty() ||
               !virtual_joystick_b.empty();
    }
};

// A refused command line; what() is one line without the program name, such
// as "--frames: 'ten' is not a whole number".
class usage_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The front ends an option is for; the other one refuses it when it is
// given at all.
enum class front_end { both, window, headless };

// One option of the command line, as the parser, --help and the manual page
// list it.
struct option_info {
    std::string_view name;   // "--scale"
    std::string_view value;  // its value in --help ("N"); empty for a flag
    front_end where = front_end::both;
};

// Every option, in --help's order.
std::vector<option_info> option_table();

// Reads argv[1..argc-1]. Options take their value as the next argument or
// after '=' (--frames=70). Throws usage_error for an unknown option, a
// missing or bad value, a stray argument, or an option that the chosen front
// end would not use, whatever its value (a window option with --headless,
// --frames without it).
launch_options parse_options(int argc, const char* const* argv);

// --video: a profile name, optionally followed by ",start-mode=HEX", or
// "start-mode=HEX" alone for the default card. Throws usage_error.
platform::video_adapter parse_video_option(std::string_view text);

// The --help text: every option with the front ends it applies to, its
// default, the video cards, the window's keys and every exit code.
std::string usage_text();

// The --version text, "testmanette VERSION" and a newline.
std::string version_text();

}  // namespace host
