/*
 * Turns the command line into launch_options and builds the help text from the same table. Each
 * row joins an option's name, the form of its value, the front ends that take it, the function
 * that stores it and its help lines, so parsing and help draw on one list. parse_options finds the
 * row for an argument and calls its function, which checks the value and writes it through
 * parse_state; checks between options wait until the whole line is read. A refusal is thrown as
 * usage_error, so the caller never receives half-filled options.
 */
#include "host/common/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "host/common/quoted.h"
#include "host/sticks/stick_models.h"

namespace host {

namespace {

std::uint64_t parse_count(std::string_view option, std::string_view text, std::uint64_t min,
                          std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no sign, blank or prefix, so "-1" and " 5" fail at once, and "12x" stops
    // before `end`. All of these are reported as not being whole numbers.
    if (text.empty() || ec == std::errc::invalid_argument || ptr != end)
        throw usage_error(std::string(option) + ": " + quoted(text) + " is not a whole number");
    // On overflow from_chars leaves `value` at 0, which could lie within the range, so the error
    // code has to be tested too. With 1..16, "17" ends here through the comparison and a number of
    // thirty digits through the code.
    if (ec == std::errc::result_out_of_range || value < min || value > max)
        throw usage_error(std::string(option) + ": " + escaped(text) + " is outside " +
                          std::to_string(min) + ".." + std::to_string(max));
    return value;
}

std::filesystem::path parse_path(std::string_view option, std::string_view text) {
    // An empty path in launch_options stands for an option that was not given, so an empty name
    // must not be stored as if it were a choice.
    if (text.empty())
        throw usage_error(std::string(option) + ": the file name is empty");
    return std::filesystem::path(std::string(text));
}

// Tells an index from a device name: "2" is an index, while "-1" and "2nd" are names.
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
    // One trailing h is dropped, so "101h" and "101" both give 0x101, which is 257. "h" alone
    // leaves no digits and is refused below.
    if (!digits.empty() && (digits.back() == 'h' || digits.back() == 'H'))
        digits.remove_suffix(1);
    std::uint16_t mode = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, mode, 16);
    // At most four digits, counted with leading zeros: "0101" passes and "00101" does not. "0x101"
    // is refused too, because from_chars reads the 0 and stops at the x.
    if (digits.empty() || digits.size() > 4 || ec != std::errc{} || ptr != end)
        throw usage_error("--video: start-mode needs a hexadecimal mode number such as 101, not " +
                          quoted(text));
    return mode;
}

// "  NAME        summary" lines, the name padded to `width`.
template <typename Items>
std::string listed(const Items& items, std::size_t width) {
    std::string s;
    // The min keeps the unsigned subtraction from wrapping and leaves at least one blank. With
    // width 12, a name of 4 characters gets 8 blanks, and one of 12 or more gets 1.
    for (const auto& item : items)
        s += "    " + std::string(item.name) +
             std::string(width - std::min(item.name.size(), width - 1), ' ') +
             std::string(item.summary) + "\n";
    return s;
}

}  // namespace

// Reads comma-separated pieces, at most one profile name and one start-mode, in either order. A
// part that is not given keeps the default of video_adapter.
platform::video_adapter parse_video_option(std::string_view text) {
    platform::video_adapter adapter;
    bool have_name = false;
    bool have_start = false;
    std::size_t from = 0;
    // `<=` rather than `<`, so that the empty piece after a final comma is looked at and refused:
    // for "vbe2," the second round starts at 4, which is the size. Empty text is refused in the
    // same way.
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        std::string_view token = text.substr(
            from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        // Without a further comma, `from` goes one past the size, which ends the loop. In
        // "vbe2,start-mode=101" it goes from 0 to 5, then to 20.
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

namespace {

// What the parser carries from one option to the next.
struct parse_state {
    // A reference to the options parse_options returns, so each apply function writes straight
    // into the result.
    launch_options& o;
    int virtual_devices = 0;  // --virtual-joystick and --virtual-gamepad so far
};

using apply_fn = void (*)(parse_state& p, std::string_view name, std::string_view value);

// Serves both --joystick and --joystick-b; the option's name, passed on by the parser, picks the
// pair of members to fill.
void set_joystick(parse_state& p, std::string_view name, std::string_view v) {
    if (v.empty())
        throw usage_error(std::string(name) + ": the index or name is empty");
    const bool b = name == "--joystick-b";
    std::optional<int>& index = b ? p.o.joystick_b_index : p.o.joystick_index;
    std::string& device_name = b ? p.o.joystick_b_name : p.o.joystick_name;
    // Both members are cleared first, so when the option is repeated the last one counts and an
    // index never stands beside a name.
    index.reset();
    device_name.clear();
    // Text made of digits alone is always taken as an index: "300" is refused as outside 0..255,
    // not looked up as a name.
    if (all_digits(v))
        index = static_cast<int>(parse_count(name, v, 0, 255));
    else
        device_name = std::string(v);
}

void set_virtual_device(parse_state& p, std::string_view name, std::string_view v) {
    // Given twice: the second is the second stick of a Y-cable.
    ++p.virtual_devices;
    // Both virtual options share this count, so one of each fills the port and a third of either
    // kind is refused before anything is stored.
    if (p.virtual_devices > 2)
        throw usage_error(std::string(name) +
                          ": at most two virtual devices, one for each stick of the port");
    // The order on the command line decides the slot. After "--virtual-joystick a
    // --virtual-gamepad b", file b is the second stick and only the second is marked as a gamepad.
    const bool b = p.virtual_devices == 2;
    (b ? p.o.virtual_joystick_b : p.o.virtual_joystick) = parse_path(name, v);
    (b ? p.o.virtual_gamepad_b : p.o.virtual_gamepad) = name == "--virtual-gamepad";
}

void set_stick(parse_state& p, std::string_view, std::string_view v) {
    // Checked while parsing, so that the refusal can list the known models. The name is stored,
    // not the model, and chosen_stick_model looks it up again for the run.
    if (find_stick_model(v) == nullptr) {
        std::string known;
        for (const stick_model& m : stick_models()) {
            if (!known.empty())
                known += ", ";
            known += m.name;
        }
        throw usage_error("--stick: unknown model " + quoted(v) + " (models: " + known + ")");
    }
    p.o.stick = std::string(v);
}

void set_video(parse_state& p, std::string_view, std::string_view v) {
    // Tested before the parser below, which would refuse empty text too, but with a message about
    // the general form.
    if (v.empty())
        throw usage_error("--video: the profile name is empty");
    // Kept short and printable: messages repeat the name.
    if (escaped(v) != v)
        throw usage_error("--video: " + quoted(v) + " is not a profile name");
    // Whether the card can start in that mode is known once it is built.
    p.o.video = parse_video_option(v);
}

void set_aspect(parse_state& p, std::string_view, std::string_view v) {
    if (v != "on" && v != "off")
        throw usage_error("--aspect: " + quoted(v) + " is neither on nor off");
    p.o.aspect = v == "on";
}

void set_scaler(parse_state& p, std::string_view, std::string_view v) {
    if (v != "sharp" && v != "nearest")
        throw usage_error("--scaler: " + quoted(v) + " is neither sharp nor nearest");
    // Only two words get past the check, so whatever is not "sharp" is "nearest" here.
    p.o.scaler = v == "sharp" ? window_scaler::sharp : window_scaler::nearest;
}

void set_renderer(parse_state& p, std::string_view, std::string_view v) {
    // Only an empty name is refused; the name is not compared with SDL's render drivers at this
    // point.
    if (v.empty())
        throw usage_error("--renderer: the renderer name is empty");
    p.o.renderer = std::string(v);
}

// A flag's or a path's member, as a function of the table.
template <bool launch_options::*member>
void set_flag(parse_state& p, std::string_view, std::string_view) {
    // The member is a template argument, so each instance is a plain function that fits apply_fn
    // and needs no data of its own. Giving the flag twice changes nothing.
    p.o.*member = true;
}
// The same for paths. A repeated option replaces the earlier path, and the name is passed on for
// parse_path's message.
template <std::filesystem::path launch_options::*member>
void set_path(parse_state& p, std::string_view name, std::string_view v) {
    p.o.*member = parse_path(name, v);
}

// --help's sections, in their order.
enum class help_section { start, pc, io, window };

// One row describes one option completely. An empty `info.value` makes it a flag, which the parser
// gives no value; otherwise the text is both the sign that a value is needed and its placeholder
// in the help. `section` is also used as an index in usage_text.
struct option_row {
    option_info info;
    help_section section;
    apply_fn apply;
    // --help's text after the tag, one line of it per '\n'.
    std::string_view help;
    // What --help lists below the text: the stick models, the video cards.
    enum class listing { none, models, adapters } list = listing::none;
};

using fe = front_end;
using L = option_row::listing;
using S = help_section;

// Every option: its name, its value, the front ends that take it, what it
// sets, and its lines in --help.
const option_row rows[] = {
    {{"--headless", "", fe::headless},
     S::start,
     set_flag<&launch_options::headless>,
     "no window: virtual time, input from --script only"},
    {{"--help", "", fe::both}, S::start, set_flag<&launch_options::help>, "this text"},
    {{"--version", "", fe::both},
     S::start,
     set_flag<&launch_options::version>,
     "the version of testmanette"},

    {{"--stick", "MODEL", fe::both},
     S::pc,
     set_stick,
     "what is plugged into the game port, and in the\n"
     "window how the host joystick appears on it (default\n"
     "4a4b):",
     L::models},
    {{"--video", "NAME[,start-mode=HEX]", fe::both},
     S::pc,
     set_video,
     "the video card (default vbe2);\n"
     "NAME,start-mode=HEX starts the program in that mode\n"
     "instead of text mode 3, start-mode=HEX alone on vbe2:",
     L::adapters},
    {{"--dir", "DIR", fe::both},
     S::pc,
     set_path<&launch_options::dos_directory>,
     "the DOS current directory, where Manette.pcx is\n"
     "read (default: the folder of the bundled picture,\n"
     "beside the launcher or in ../share/testmanette, else\n"
     "the current folder)"},
    {{"--heap", "BYTES", fe::both},
     S::pc,
     [](parse_state& p, std::string_view name, std::string_view v) {
         // Zero is accepted; the upper bound is the largest number that fits in 32 bits.
         p.o.heap_bytes = parse_count(name, v, 0, 0xFFFF'FFFF);
     },
     "the free memory DOS reports (default 400000)"},
    {{"--rom-font", "FILE", fe::both},
     S::pc,
     set_path<&launch_options::rom_font>,
     "the 8x8 font the video BIOS hands out: 2,048\n"
     "bytes, characters 0 to 255 (default: the built-in one)"},

    {{"--script", "FILE", fe::both},
     S::io,
     set_path<&launch_options::script>,
     "scripted input, shots and dumps, one 'FRAME\n"
     "COMMAND ARGS' a line (default: none); the window plays\n"
     "it in real time instead of the joystick and --demo"},
    {{"--out", "DIR", fe::both},
     S::io,
     set_path<&launch_options::output_folder>,
     "where the script's shots and dumps go (default:\n"
     "the script's folder); a script cannot write outside it"},
    {{"--trace", "FILE", fe::both},
     S::io,
     set_path<&launch_options::trace>,
     "one JSON line per joystick sample and per\n"
     "reconfiguration (default: none)"},
    {{"--inspect-log", "FILE", fe::both},
     S::io,
     set_path<&launch_options::inspect_log>,
     "the inspector's figures of each axis (count,\n"
     "spread, range, drift) and each device's update\n"
     "rate once a second as JSON lines (default: none)"},
    {{"--frames", "N", fe::headless},
     S::io,
     [](parse_state& p, std::string_view name, std::string_view v) {
         // Starts at 1, so a run of no frames is refused.
         p.o.frames = parse_count(name, v, 1, max_frame_number);
     },
     "frames of virtual time before the run is cut\n"
     "with exit code 124 (default 4200, one minute); the\n"
     "window runs in real time until the program ends"},
    {{"--record", "FILE", fe::window},
     S::io,
     set_path<&launch_options::record>,
     "write the session as a script (default: none)"},

    {{"--joystick", "INDEX|NAME", fe::window},
     S::window,
     set_joystick,
     "the host joystick: its index in\n"
     "--list-joysticks or part of its name (default: the\n"
     "first found)"},
    {{"--joystick-b", "INDEX|NAME", fe::window},
     S::window,
     set_joystick,
     "a second host joystick on the same port,\n"
     "as a Y-cable wires it: the first stick on axes 1-2 and\n"
     "buttons 1-2, the second on axes 3-4 and buttons 3-4\n"
     "(choose 4a4b in the tester's menu)"},
    {{"--inspect", "", fe::window},
     S::window,
     set_flag<&launch_options::inspect>,
     "show the inspector beside the screen: the\n"
     "device's raw axes, buttons and hats, the port's counts\n"
     "and lines, each axis's noise, range and drift"},
    {{"--mappings", "FILE", fe::window},
     S::window,
     set_path<&launch_options::mappings>,
     "gamepad mappings read at start, where left\n"
     "Alt+M's mapping is kept (default:\n"
     "~/.config/testmanette/mappings.txt)"},
    {{"--list-joysticks", "", fe::window},
     S::window,
     set_flag<&launch_options::list_joysticks>,
     "list the host joysticks, then exit 0"},
    {{"--demo", "", fe::window},
     S::window,
     set_flag<&launch_options::demo>,
     "a stick that moves by itself, instead of the\n"
     "host joystick"},
    {{"--raw-axes", "", fe::window},
     S::window,
     set_flag<&launch_options::raw_axes>,
     "a gamepad in its own numbering, not its layout"},
    {{"--scale", "N", fe::window},
     S::window,
     [](parse_state& p, std::string_view name, std::string_view v) {
         // The range is checked before the cast, so the value fits an int.
         p.o.scale = static_cast<int>(parse_count(name, v, 1, 16));
     },
     "the window's size, N times 320x240 (320x200\n"
     "with --aspect off), 1..16 (default 3, times the\n"
     "desktop's scale factor: GDK_SCALE, QT_SCALE_FACTOR)"},
    {{"--fullscreen", "", fe::window},
     S::window,
     set_flag<&launch_options::fullscreen>,
     "start in full screen (default: a window)"},
    {{"--aspect", "on|off", fe::window},
     S::window,
     set_aspect,
     "on: every mode fills a 4:3 screen; off: square\n"
     "pixels (default on)"},
    {{"--scaler", "sharp|nearest", fe::window},
     S::window,
     set_scaler,
     "even pixels, or the nearest (default sharp)"},
    {{"--renderer", "NAME", fe::window},
     S::window,
     set_renderer,
     "draw through the SDL render driver NAME\n"
     "(software, opengl, ...; default: none, the window's\n"
     "own surface)"},
    {{"--virtual-joystick", "FILE", fe::window},
     S::window,
     set_virtual_device,
     "for tests: an SDL virtual joystick driven\n"
     "by a script of stick, press, release, hat, unplug and\n"
     "plug lines; given twice, the second is the second\n"
     "stick of a Y-cable"},
    {{"--virtual-gamepad", "FILE", fe::window},
     S::window,
     set_virtual_device,
     "for tests: the same, the device a gamepad"},
};

// Names must match in full, with no abbreviations and in the same case. The pointer leads into the
// static table, so parse_options can keep it after the search.
const option_row* find_row(std::string_view name) {
    for (const option_row& r : rows)
        if (r.info.name == name)
            return &r;
    return nullptr;
}

std::string_view tag_of(front_end f) {
    switch (f) {
        case front_end::both:
            return "[both]";
        case front_end::window:
            return "[window]";
        case front_end::headless:
            return "[headless]";
    }
    return "";
}

// One option's lines of --help: the name and value, the tag at column 24 (two
// blanks after a longer name), the text, its later lines indented to 24.
std::string help_lines(const option_row& r) {
    constexpr std::size_t column = 24;
    std::string s = "  " + std::string(r.info.name);
    if (r.info.name == "--help")
        s += ", -h";
    if (!r.info.value.empty())
        s += " " + std::string(r.info.value);
    // Unsigned subtraction, hence the test first. "  --dir DIR" is 11 characters long and gets 13
    // blanks; "  --video NAME[,start-mode=HEX]" is 31 and gets the two blanks.
    s += s.size() < column ? std::string(column - s.size(), ' ') : std::string(2, ' ');
    if (r.info.name != "--headless")  // the option that chooses the front end
        s += std::string(tag_of(r.info.where)) + " ";
    std::string_view text = r.help;
    // `first` makes the loop run once even for an empty text, so that the option's line still gets
    // its line end.
    for (bool first = true; !text.empty() || first; first = false) {
        std::size_t eol = text.find('\n');
        if (!first)
            s += std::string(column, ' ');
        s += std::string(text.substr(0, eol)) + "\n";
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    }
    // The numbers are the width of the name column in each list; a longer name still keeps one
    // blank before its summary.
    if (r.list == L::models)
        s += listed(stick_models(), 12);
    else if (r.list == L::adapters)
        s += listed(platform::adapter_profiles(), 18);
    return s;
}

}  // namespace

std::vector<option_info> option_table() {
    std::vector<option_info> table;
    for (const option_row& r : rows)
        table.push_back(r.info);
    return table;
}

// Reads the arguments from left to right, then checks the combinations. Help does not stop the
// reading, so a bad option after --help is still refused. The views taken here point into argv,
// which must stay in place during the call; the apply functions store copies.
launch_options parse_options(int argc, const char* const* argv) {
    launch_options o;
    parse_state p{o};
    std::vector<const option_row*> given;
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as empty text, which the length check below refuses.
        std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == "-h") {
            o.help = true;
            continue;
        }
        // The length test also refuses a bare "--", which has no special meaning here.
        if (arg.size() < 3 || arg.substr(0, 2) != "--")
            throw usage_error(quoted(arg) +
                              ": unexpected argument (options start with --; see --help)");
        std::string_view name = arg;
        std::optional<std::string_view> inline_value;
        // Split at the first '=' only, so "--video=vbe2,start-mode=101" keeps the second one
        // inside its value.
        if (auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        const option_row* row = find_row(name);
        if (row == nullptr)
            throw usage_error(escaped(name) + ": unknown option (see --help)");
        std::string_view value;
        if (row->info.value.empty()) {
            // The optional tells "no value" from "empty value": "--demo=" is refused here, while
            // "--out=" passes its empty text on to parse_path, which refuses it.
            if (inline_value)
                throw usage_error(std::string(name) + ": this option takes no value");
        } else if (inline_value) {
            value = *inline_value;
        } else if (i + 1 >= argc || argv[i + 1] == nullptr) {
            throw usage_error(std::string(name) + ": a value is missing");
        } else {
            // The next argument is taken as it stands, even when it starts with dashes: "--script
            // --demo" names a file called --demo. The increment keeps the loop from reading it
            // again as an option.
            value = argv[++i];
        }
        // Applied at once, in command-line order, which the repeated options rely on. The row is
        // also kept for the checks that need the final state.
        row->apply(p, name, value);
        given.push_back(row);
    }
    // An option of the other front end would be silently ignored, whatever
    // its value: say so instead.
    for (const option_row* row : given) {
        // Only possible after the loop, because --headless may come after the option it rules out.
        if (o.headless && row->info.where == front_end::window)
            throw usage_error(std::string(row->info.name) +
                              ": a window option, not for --headless");
        if (!o.headless && row->info.where == front_end::headless && row->info.name != "--headless")
            throw usage_error(std::string(row->info.name) +
                              ": a headless option (virtual time), not for the window");
    }
    if (o.two_sticks()) {
        // Picks the name for the messages; a second virtual device is named even when --joystick-b
        // was given too.
        const char* second =
            !o.virtual_joystick_b.empty() ? "a second virtual device" : "--joystick-b";
        // Tested on the final stick model, so it makes no difference whether --stick comes before
        // or after the second device.
        if (o.stick != "4a4b")
            throw usage_error(std::string(second) +
                              ": two sticks on one port read as 4a4b, not --stick " +
                              host::quoted(o.stick));
        if (o.demo)
            throw usage_error(std::string(second) + ": --demo replaces the devices on the port");
    }
    if (!o.output_folder.empty() && o.script.empty())
        throw usage_error("--out: it places the shots and dumps of a --script, and none is given");
    return o;
}

std::string usage_text() {
    // One text for each help_section, indexed by its value from 0 for start to 3 for window. A new
    // section needs a larger array and its own place in the text below, and the enumerators must
    // keep this order.
    std::string options[4];
    // Within a section, the options appear in the order of the table.
    for (const option_row& r : rows)
        options[static_cast<std::size_t>(r.section)] += help_lines(r);
    return "Usage: testmanette [options]\n"
           "Tests an analogue joystick on the game port of an emulated PC: in a window\n"
           "with a host joystick (the default), or headless in virtual time with scripted\n"
           "input. Each option says where it applies: [both] front ends, [window] or\n"
           "[headless] only; the other front end refuses it (exit code 64). A value comes\n"
           "as the next argument or after '=' (--scale=2).\n"
           "\n" +
           options[0] +
           "\n"
           "The emulated PC:\n" +
           options[1] +
           "\n"
           "Input and outputs:\n" +
           options[2] +
           "\n"
           "The window:\n" +
           options[3] +
           "\n"
           "Keys in the window: every key goes to the program (Up, Down, Enter, Space, R,\n"
           "Esc) except Alt+Enter, which switches full screen on and off, and Alt+I,\n"
           "which shows or hides the inspector, and Alt+M, which maps a pad SDL does not\n"
           "know. Closing the window ends the run with 0, as Esc does. With no joystick\n"
           "at launch the window waits for one (D: the demo stick, Esc or Q: quit); a\n"
           "failed run keeps its last screen until a key.\n"
           "\n"
           "Exit codes:\n"
           "  0             Esc in the tester, or on the waiting screen; [window] the\n"
           "                close button; --help, --version, --list-joysticks\n"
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
           "  129, 130, 143 SIGHUP, SIGINT (Ctrl+C), SIGTERM\n";
}

std::string version_text() {
    // The leading std::string makes each + join text, since two C strings cannot be added.
    return std::string("testmanette ") + TM_VERSION + "\n";
}

}  // namespace host
