#include "host/common/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "host/common/quoted.h"
#include "host/sticks/stick_models.h"

namespace host {

namespace {

std::uint64_t parse_count(std::string_view option, std::string_view text, std::uint64_t min,
                          std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec == std::errc::invalid_argument || ptr != end)
        throw usage_error(std::string(option) + ": " + quoted(text) + " is not a whole number");
    if (ec == std::errc::result_out_of_range || value < min || value > max)
        throw usage_error(std::string(option) + ": " + std::string(text) + " is outside " +
                          std::to_string(min) + ".." + std::to_string(max));
    return value;
}

std::filesystem::path parse_path(std::string_view option, std::string_view text) {
    if (text.empty())
        throw usage_error(std::string(option) + ": the file name is empty");
    return std::filesystem::path(std::string(text));
}

bool all_digits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::uint16_t parse_start_mode(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.back() == 'h' || digits.back() == 'H'))
        digits.remove_suffix(1);
    std::uint16_t mode = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, mode, 16);
    if (digits.empty() || digits.size() > 4 || ec != std::errc{} || ptr != end)
        throw usage_error("--video: start-mode needs a hexadecimal mode number such as 101, not " +
                          quoted(text));
    return mode;
}

// "  NAME        summary" lines, the name padded to `width`.
template <typename Items>
std::string listed(const Items& items, std::size_t width) {
    std::string s;
    for (const auto& item : items)
        s += "    " + std::string(item.name) +
             std::string(width - std::min(item.name.size(), width - 1), ' ') +
             std::string(item.summary) + "\n";
    return s;
}

}  // namespace

platform::video_adapter parse_video_option(std::string_view text) {
    platform::video_adapter adapter;
    bool have_name = false;
    bool have_start = false;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        std::string_view token = text.substr(
            from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        from = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        constexpr std::string_view start_key = "start-mode=";
        if (token.substr(0, start_key.size()) == start_key) {
            if (have_start)
                throw usage_error("--video: start-mode given twice in " + quoted(text));
            adapter.start_mode = parse_start_mode(token.substr(start_key.size()));
            have_start = true;
        } else if (!have_name && !token.empty()) {
            if (!platform::is_adapter_profile(token))
                throw usage_error("--video: " + platform::unknown_adapter_profile_message(token));
            adapter.profile = std::string(token);
            have_name = true;
        } else {
            throw usage_error("--video: cannot read " + quoted(text) +
                              ": one profile name, then optionally ,start-mode=HEX");
        }
    }
    return adapter;
}

launch_options parse_options(int argc, const char* const* argv) {
    launch_options o;
    bool frames_given = false;
    int virtual_devices = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg.size() < 3 || arg.substr(0, 2) != "--")
            throw usage_error(quoted(arg) +
                              ": unexpected argument (options start with --; see --help)");
        std::string_view name = arg;
        std::optional<std::string_view> inline_value;
        if (auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        auto flag = [&]() {
            if (inline_value)
                throw usage_error(std::string(name) + ": this option takes no value");
        };
        auto value = [&]() -> std::string_view {
            if (inline_value)
                return *inline_value;
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                throw usage_error(std::string(name) + ": a value is missing");
            return argv[++i];
        };

        if (name == "--help") {
            flag();
            o.help = true;
        } else if (name == "--version") {
            flag();
            o.version = true;
        } else if (name == "--headless") {
            flag();
            o.headless = true;
        } else if (name == "--script") {
            o.script = parse_path(name, value());
        } else if (name == "--out") {
            o.output_folder = parse_path(name, value());
        } else if (name == "--stick") {
            std::string_view v = value();
            if (find_stick_model(v) == nullptr) {
                std::string known;
                for (const stick_model& m : stick_models()) {
                    if (!known.empty())
                        known += ", ";
                    known += m.name;
                }
                throw usage_error("--stick: unknown model " + quoted(v) + " (models: " + known +
                                  ")");
            }
            o.stick = std::string(v);
        } else if (name == "--dir") {
            o.dos_directory = parse_path(name, value());
        } else if (name == "--heap") {
            o.heap_bytes = parse_count(name, value(), 0, 0xFFFF'FFFF);
        } else if (name == "--rom-font") {
            o.rom_font = parse_path(name, value());
        } else if (name == "--trace") {
            o.trace = parse_path(name, value());
        } else if (name == "--inspect-log") {
            o.inspect_log = parse_path(name, value());
        } else if (name == "--inspect") {
            flag();
            o.inspect = true;
        } else if (name == "--frames") {
            o.frames = parse_count(name, value(), 1, max_frame_number);
            frames_given = true;
        } else if (name == "--video") {
            std::string_view v = value();
            if (v.empty())
                throw usage_error("--video: the profile name is empty");
            // Kept short and printable: messages repeat the name.
            if (escaped(v) != v)
                throw usage_error("--video: " + quoted(v) + " is not a profile name");
            // Whether the card can start in that mode is known once it is built.
            o.video = parse_video_option(v);
        } else if (name == "--scale") {
            o.scale = static_cast<int>(parse_count(name, value(), 1, 16));
        } else if (name == "--fullscreen") {
            flag();
            o.fullscreen = true;
        } else if (name == "--aspect") {
            std::string_view v = value();
            if (v == "on") {
                o.aspect = true;
            } else if (v == "off") {
                o.aspect = false;
            } else {
                throw usage_error("--aspect: " + quoted(v) + " is neither on nor off");
            }
        } else if (name == "--scaler") {
            std::string_view v = value();
            if (v == "sharp") {
                o.scaler = window_scaler::sharp;
            } else if (v == "nearest") {
                o.scaler = window_scaler::nearest;
            } else {
                throw usage_error("--scaler: " + quoted(v) + " is neither sharp nor nearest");
            }
        } else if (name == "--renderer") {
            std::string_view v = value();
            if (v.empty())
                throw usage_error("--renderer: the renderer name is empty");
            o.renderer = std::string(v);
        } else if (name == "--joystick" || name == "--joystick-b") {
            std::string_view v = value();
            if (v.empty())
                throw usage_error(std::string(name) + ": the index or name is empty");
            const bool b = name == "--joystick-b";
            std::optional<int>& index = b ? o.joystick_b_index : o.joystick_index;
            std::string& device_name = b ? o.joystick_b_name : o.joystick_name;
            index.reset();
            device_name.clear();
            if (all_digits(v)) {
                index = static_cast<int>(parse_count(name, v, 0, 255));
            } else {
                device_name = std::string(v);
            }
        } else if (name == "--list-joysticks") {
            flag();
            o.list_joysticks = true;
        } else if (name == "--demo") {
            flag();
            o.demo = true;
        } else if (name == "--raw-axes") {
            flag();
            o.raw_axes = true;
        } else if (name == "--record") {
            o.record = parse_path(name, value());
        } else if (name == "--virtual-joystick" || name == "--virtual-gamepad") {
            // Given twice: the second is the second stick of a Y-cable.
            ++virtual_devices;
            if (virtual_devices > 2)
                throw usage_error(std::string(name) +
                                  ": at most two virtual devices, one for each stick of the port");
            const bool b = virtual_devices == 2;
            (b ? o.virtual_joystick_b : o.virtual_joystick) = parse_path(name, value());
            (b ? o.virtual_gamepad_b : o.virtual_gamepad) = name == "--virtual-gamepad";
        } else {
            throw usage_error(escaped(name) + ": unknown option (see --help)");
        }
    }
    if (o.two_sticks()) {
        const char* second =
            !o.virtual_joystick_b.empty() ? "a second virtual device" : "--joystick-b";
        if (o.stick != "4a4b")
            throw usage_error(std::string(second) +
                              ": two sticks on one port read as 4a4b, not --stick " +
                              host::quoted(o.stick));
        if (o.demo)
            throw usage_error(std::string(second) + ": --demo replaces the devices on the port");
    }
    if (!o.output_folder.empty() && o.script.empty())
        throw usage_error("--out: it places the shots and dumps of a --script, and none is given");
    if (o.headless) {
        // The window's options would be silently ignored: say so instead.
        const std::pair<bool, const char*> window_only[] = {
            {o.scale != 0, "--scale"},
            {o.fullscreen, "--fullscreen"},
            {!o.aspect, "--aspect"},
            {o.scaler != window_scaler::sharp, "--scaler"},
            {!o.renderer.empty(), "--renderer"},
            {o.joystick_index.has_value() || !o.joystick_name.empty(), "--joystick"},
            {o.joystick_b_index.has_value() || !o.joystick_b_name.empty(), "--joystick-b"},
            {o.inspect, "--inspect"},
            {o.list_joysticks, "--list-joysticks"},
            {o.demo, "--demo"},
            {o.raw_axes, "--raw-axes"},
            {!o.record.empty(), "--record"},
            {!o.virtual_joystick.empty(),
             o.virtual_gamepad ? "--virtual-gamepad" : "--virtual-joystick"},
        };
        for (const auto& [given, option] : window_only)
            if (given)
                throw usage_error(std::string(option) + ": a window option, not for --headless");
    } else if (frames_given) {
        // The window runs in real time until the program ends.
        throw usage_error("--frames: a headless option (virtual time), not for the window");
    }
    return o;
}

std::string usage_text() {
    const std::string models = listed(stick_models(), 12);
    const std::string adapters = listed(platform::adapter_profiles(), 18);
    return "Usage: testmanette [options]\n"
           "Tests an analogue joystick on the game port of an emulated PC: in a window\n"
           "with a host joystick (the default), or headless in virtual time with scripted\n"
           "input. Each option says where it applies: [both] front ends, [window] or\n"
           "[headless] only; the other front end refuses it (exit code 64). A value comes\n"
           "as the next argument or after '=' (--scale=2).\n"
           "\n"
           "  --headless            no window: virtual time, input from --script only\n"
           "  --help, -h            [both] this text\n"
           "  --version             [both] the version of testmanette\n"
           "\n"
           "The emulated PC:\n"
           "  --stick MODEL         [both] what is plugged into the game port, and in the\n"
           "                        window how the host joystick appears on it (default\n"
           "                        4a4b):\n" +
           models +
           "  --video NAME[,start-mode=HEX]  [both] the video card (default vbe2);\n"
           "                        NAME,start-mode=HEX starts the program in that mode\n"
           "                        instead of text mode 3, start-mode=HEX alone on vbe2:\n" +
           adapters +
           "  --dir DIR             [both] the DOS current directory, where Manette.pcx is\n"
           "                        read (default: the folder of the bundled picture,\n"
           "                        beside the launcher or in ../share/testmanette, else\n"
           "                        the current folder)\n"
           "  --heap BYTES          [both] the free memory DOS reports (default 400000)\n"
           "  --rom-font FILE       [both] the 8x8 font the video BIOS hands out: 2,048\n"
           "                        bytes, characters 0 to 255 (default: the built-in one)\n"
           "\n"
           "Input and outputs:\n"
           "  --script FILE         [both] scripted input, shots and dumps, one 'FRAME\n"
           "                        COMMAND ARGS' a line (default: none); the window plays\n"
           "                        it in real time instead of the joystick and --demo\n"
           "  --out DIR             [both] where the script's shots and dumps go (default:\n"
           "                        the script's folder); a script cannot write outside it\n"
           "  --trace FILE          [both] one JSON line per joystick sample and per\n"
           "                        reconfiguration (default: none)\n"
           "  --inspect-log FILE    [both] the inspector's figures of each axis (count,\n"
           "                        spread, range, drift) once a second as JSON lines\n"
           "                        (default: none)\n"
           "  --frames N            [headless] frames of virtual time before the run is cut\n"
           "                        with exit code 124 (default 4200, one minute); the\n"
           "                        window runs in real time until the program ends\n"
           "  --record FILE         [window] write the session as a script (default: none)\n"
           "\n"
           "The window:\n"
           "  --joystick INDEX|NAME [window] the host joystick: its index in\n"
           "                        --list-joysticks or part of its name (default: the\n"
           "                        first found)\n"
           "  --joystick-b INDEX|NAME  [window] a second host joystick on the same port,\n"
           "                        as a Y-cable wires it: the first stick on axes 1-2 and\n"
           "                        buttons 1-2, the second on axes 3-4 and buttons 3-4\n"
           "                        (choose 4a4b in the tester's menu)\n"
           "  --inspect             [window] show the inspector beside the screen: the\n"
           "                        device's raw axes, buttons and hats, the port's counts\n"
           "                        and lines, each axis's noise, range and drift\n"
           "  --list-joysticks      [window] list the host joysticks, then exit 0\n"
           "  --demo                [window] a stick that moves by itself, instead of the\n"
           "                        host joystick\n"
           "  --raw-axes            [window] a gamepad in its own numbering, not its layout\n"
           "  --scale N             [window] the window's size, N times 320x240 (320x200\n"
           "                        with --aspect off), 1..16 (default 3)\n"
           "  --fullscreen          [window] start in full screen (default: a window)\n"
           "  --aspect on|off       [window] on: every mode fills a 4:3 screen; off: square\n"
           "                        pixels (default on)\n"
           "  --scaler sharp|nearest  [window] even pixels, or the nearest (default sharp)\n"
           "  --renderer NAME       [window] draw through the SDL render driver NAME\n"
           "                        (software, opengl, ...; default: none, the window's\n"
           "                        own surface)\n"
           "  --virtual-joystick FILE  [window] for tests: an SDL virtual joystick driven\n"
           "                        by a script of stick, press, release, hat, unplug and\n"
           "                        plug lines; given twice, the second is the second\n"
           "                        stick of a Y-cable\n"
           "  --virtual-gamepad FILE  [window] for tests: the same, the device a gamepad\n"
           "\n"
           "Keys in the window: every key goes to the program (Up, Down, Enter, Space, R,\n"
           "Esc) except Alt+Enter, which switches full screen on and off, and Alt+I,\n"
           "which shows or hides the inspector. Closing the window ends the run. With no\n"
           "joystick at launch the window waits for one (D: the demo stick, Esc or Q:\n"
           "quit); a failed run keeps its last screen until a key.\n"
           "\n"
           "Exit codes:\n"
           "  0             Esc in the tester, or on the waiting screen; --help,\n"
           "                --version, --list-joysticks\n"
           "  1             no joystick answers; a video or picture error screen\n"
           "  2, 3, 5, ...  the DOS error of a failed open of the picture\n"
           "  100, 103, 150..162, 203\n"
           "                the \"Runtime error\" of a failed read, seek, close or memory\n"
           "                allocation, printed on standard output\n"
           "  64            a bad option or script, or an option the front end refuses\n"
           "  69            [window] no window can be opened (no display, or the\n"
           "                renderer fails)\n"
           "  70            an internal error\n"
           "  74            an output (shot, dump, trace, recording, standard output)\n"
           "                cannot be created or written\n"
           "  124           [headless] the run was cut: a key wait with no key left in\n"
           "                the script, or --frames spent\n"
           "  125           [window] the window was closed before the program ended\n"
           "  129, 130, 143 SIGHUP, SIGINT (Ctrl+C), SIGTERM\n";
}

std::string version_text() {
    return std::string("testmanette ") + TM_VERSION + "\n";
}

}  // namespace host
