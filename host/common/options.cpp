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
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] != nullptr ? argv[i] : "";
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
        } else if (name == "--trace") {
            o.trace = parse_path(name, value());
        } else if (name == "--frames") {
            o.frames = parse_count(name, value(), 1, max_frame_number);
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
        } else if (name == "--renderer") {
            std::string_view v = value();
            if (v.empty())
                throw usage_error("--renderer: the renderer name is empty");
            o.renderer = std::string(v);
        } else if (name == "--joystick") {
            std::string_view v = value();
            if (v.empty())
                throw usage_error("--joystick: the index or name is empty");
            o.joystick_index.reset();
            o.joystick_name.clear();
            if (all_digits(v)) {
                o.joystick_index = static_cast<int>(parse_count(name, v, 0, 255));
            } else {
                o.joystick_name = std::string(v);
            }
        } else if (name == "--list-joysticks") {
            flag();
            o.list_joysticks = true;
        } else if (name == "--demo") {
            flag();
            o.demo = true;
        } else if (name == "--record") {
            o.record = parse_path(name, value());
        } else if (name == "--virtual-joystick") {
            o.virtual_joystick = parse_path(name, value());
        } else {
            throw usage_error(escaped(name) + ": unknown option (see --help)");
        }
    }
    if (!o.output_folder.empty() && o.script.empty())
        throw usage_error("--out: it places the shots and dumps of a --script, and none is given");
    if (o.headless) {
        // The window's options would be silently ignored: say so instead.
        const std::pair<bool, const char*> window_only[] = {
            {o.scale != 0, "--scale"},
            {o.fullscreen, "--fullscreen"},
            {!o.aspect, "--aspect"},
            {!o.renderer.empty(), "--renderer"},
            {o.joystick_index.has_value() || !o.joystick_name.empty(), "--joystick"},
            {o.list_joysticks, "--list-joysticks"},
            {o.demo, "--demo"},
            {!o.record.empty(), "--record"},
            {!o.virtual_joystick.empty(), "--virtual-joystick"},
        };
        for (const auto& [given, option] : window_only)
            if (given)
                throw usage_error(std::string(option) + ": a window option, not for --headless");
    }
    return o;
}

std::string usage_text() {
    const std::string models = listed(stick_models(), 12);
    const std::string adapters = listed(platform::adapter_profiles(), 20);
    return "Usage: testmanette [options]\n"
           "Tests an analogue joystick on the game port of an emulated PC.\n"
           "\n"
           "  --headless            no window: virtual time, input from --script\n"
           "  --script FILE         scripted input and pictures, one 'FRAME COMMAND ARGS' a line\n"
           "  --out DIR             where the script's shots and dumps go (default: the\n"
           "                        script's folder); a script cannot write outside it\n"
           "  --stick MODEL         what is plugged into the game port (default 4a4b):\n" +
           models +
           "  --dir DIR             the DOS current directory, where Manette.pcx is read\n"
           "                        (default: the folder of the bundled picture)\n"
           "  --heap BYTES          free memory that DOS reports (default 400000)\n"
           "  --video NAME[,start-mode=HEX]  the video card (default vbe2); start-mode=HEX\n"
           "                        starts in that mode instead of text mode 3:\n" +
           adapters +
           "  --trace FILE          headless: one JSON line per joystick sample\n"
           "  --frames N            headless: frames of virtual time before the run is cut\n"
           "                        (default 4200, one minute; exit code 124)\n"
           "  --scale N             window: pixel scale 1..16\n"
           "  --fullscreen          window: full screen\n"
           "  --aspect on|off       window: keep the 4:3 shape (default on)\n"
           "  --renderer NAME       window: the SDL renderer to ask for\n"
           "  --joystick INDEX|NAME window: the host joystick to use\n"
           "  --list-joysticks      window: list the host joysticks and stop\n"
           "  --demo                window: a moving demonstration stick\n"
           "  --record FILE         window: write the session as a script\n"
           "  --virtual-joystick FILE  window, for tests: a virtual joystick driven by a script\n"
           "  --help                this text\n"
           "\n"
           "Exit codes: the program's own (0 after Esc, 1 without a joystick, ...),\n"
           "64 for a bad option or script, 74 when an output (shot, dump, trace,\n"
           "recording, standard output) cannot be created or written, 124 when a\n"
           "headless run is cut short, 129/130/143 after SIGHUP/SIGINT/SIGTERM.\n";
}

}  // namespace host
