/*
 * Reads an input script, checks it line by line and stores it as compact records that are unpacked
 * again on reading. load_script gets the bytes through read_script_file and hands them to
 * parse_script, which cuts each line into words, converts them with a line_parser and appends the
 * resulting script_event to the timed or the "end" list. script_lines::push_back and operator[]
 * are two halves of one encoding, so a change to how a command is packed must be made in both. A
 * refusal leaves as a script_error at the first bad line, so a caller gets a whole script or none.
 */
#include "host/common/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "host/common/options.h"
#include "host/common/quoted.h"
#include "platform/chaine.h"

namespace host {

// The base class is initialised before the members, so the message is built from `file` and
// `reason` before they are moved from. file() returns the name as given, while what() holds its
// shown_path form.
script_error::script_error(std::string file, std::size_t line, std::string reason)
    : std::runtime_error(shown_path(file) + ":" + std::to_string(line) + ": " + reason),
      file_(std::move(file)),
      line_(line),
      reason_(std::move(reason)) {}

// A packed line keeps its frame in 40 bits.
static_assert(max_frame_number < (std::uint64_t{1} << 40));

// Rebuilds an event from its packed line and, for some commands, an entry in a side table. Only
// the fields of the line's own command are filled; the others keep the defaults of script_event.
// The index is not checked here, at() does that. at_end is a property of the whole list, not of
// the packed line.
script_event script_lines::operator[](std::size_t i) const {
    const packed_line& p = packed_[i];
    script_event e;
    e.line = p.line;
    e.at_end = at_end_;
    e.frame = p.frame;
    e.command = static_cast<script_command>(p.command);
    switch (e.command) {
        case script_command::counts:
            e.counts = counts_[p.index];
            break;
        case script_command::stick:
            // NaN in the table marks an absent axis, so the optional is left empty for it.
            for (std::size_t k = 0; k < 4; ++k)
                if (double v = axes_[p.index][k]; !std::isnan(v))
                    e.axes[k] = v;
            break;
        case script_command::lines:
            e.lines = static_cast<std::uint8_t>(p.small);
            break;
        case script_command::press:
        case script_command::release:
            // Bit b stands for button b + 1: "press 1 3" was packed as 5, which sets buttons[0]
            // and buttons[2].
            for (std::size_t b = 0; b < 6; ++b)
                e.buttons[b] = (p.small >> b & 1) != 0;
            break;
        case script_command::hat:
            e.hat_index = static_cast<std::uint8_t>(p.small >> 8);
            e.hat = static_cast<hat_position>(p.small & 0xFF);
            break;
        case script_command::key:
            e.key = {static_cast<std::uint8_t>(p.small >> 8),
                     static_cast<std::uint8_t>(p.small & 0xFF)};
            break;
        case script_command::shot:
        case script_command::dump:
            // Only the name is stored for each line; the full path is joined again from the one
            // folder the list keeps.
            e.name = names_[p.index];
            e.file = folder_ / e.name;
            break;
        case script_command::unplug:
        case script_command::plug:
            break;
    }
    return e;
}

script_event script_lines::at(std::size_t i) const {
    if (i >= size())
        throw std::out_of_range("script_lines::at");
    return (*this)[i];
}

// Packs an event by its command; fields that belong to other commands are dropped, and so is
// e.at_end, since the list's own flag answers for it. The frame must fit the 40-bit field, which
// line_parser::frame ensures by its upper limit.
void script_lines::push_back(const script_event& e, const std::filesystem::path& folder) {
    packed_line p{};
    p.frame = e.frame;
    p.command = static_cast<std::uint8_t>(e.command);
    p.line = static_cast<std::uint32_t>(e.line);
    switch (e.command) {
        case script_command::counts:
            // The size before the append is the position the new entry will have, so it must be
            // taken first. The stick and file name cases below do the same.
            p.index = static_cast<std::uint32_t>(counts_.size());
            counts_.push_back(e.counts);
            break;
        case script_command::stick: {
            p.index = static_cast<std::uint32_t>(axes_.size());
            std::array<double, 4> a{};
            // NaN can serve as the mark for "absent" because line_parser::position refuses a NaN
            // written in a script.
            for (std::size_t k = 0; k < 4; ++k)
                a[k] = e.axes[k] ? *e.axes[k] : std::numeric_limits<double>::quiet_NaN();
            axes_.push_back(a);
            break;
        }
        case script_command::lines:
            p.small = e.lines;
            break;
        case script_command::press:
        case script_command::release:
            for (std::size_t b = 0; b < 6; ++b)
                if (e.buttons[b])
                    p.small |= 1u << b;
            break;
        case script_command::hat:
            // The hat index goes in the high byte and the direction in the low byte, as operator[]
            // splits them.
            p.small = static_cast<std::uint16_t>(e.hat_index << 8 | static_cast<unsigned>(e.hat));
            break;
        case script_command::key:
            // Scan code high, character low: esc (0x01, 0x1B) becomes 0x011B.
            p.small = static_cast<std::uint16_t>(e.key.scan << 8 | e.key.character);
            break;
        case script_command::shot:
        case script_command::dump:
            // The folder is taken from the first shot or dump and ignored afterwards, so one list
            // must be filled with one folder throughout. parse_script passes the same one for each
            // line.
            if (names_.empty())
                folder_ = folder;
            p.index = static_cast<std::uint32_t>(names_.size());
            names_.push_back(e.name.string());
            break;
        case script_command::unplug:
        case script_command::plug:
            break;
    }
    packed_.push_back(p);
}

// With 1000 lines, a capacity of 1250 is kept, as 250 spare is not more than a quarter, while 1251
// is trimmed. The side tables are trimmed without this test.
void script_lines::shrink_to_fit() {
    // Only when much is spare: a copy costs the lines' size again for a moment.
    if (packed_.capacity() - packed_.size() > packed_.size() / 4)
        packed_.shrink_to_fit();
    counts_.shrink_to_fit();
    axes_.shrink_to_fit();
    names_.shrink_to_fit();
}

namespace {

// A decimal number, whole text, as std::from_chars reads a double. The page's
// C++ library (emscripten's) has no floating-point from_chars: there strtod
// reads it, refused where from_chars would refuse (a sign '+', blanks, a
// hexadecimal form).
bool read_double(std::string_view w, double& v) {
#ifdef __EMSCRIPTEN__
    if (w.empty() || w.front() == '+' || w.find_first_of(" \t\n\v\f\rxX") != std::string_view::npos)
        return false;
    // strtod needs a terminating NUL, which a string_view into the script does not have.
    std::string text(w);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    double parsed = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size())
        return false;
    v = parsed;
    return true;
#else
    // The end pointer must reach the end of the word, or "0.5x" would pass as 0.5. Words such as
    // "inf" and "nan" do parse here, which is why position() tests for finite values.
    auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    return ec == std::errc{} && ptr == w.data() + w.size();
#endif
}

// Scan codes of the keyboard BIOS (set 1, the US layout every BIOS starts with).
struct named_key {
    std::string_view name;
    std::uint8_t scan;
    std::uint8_t character;
};
// Names match exactly, in lower case: "Enter" is not found here and is then refused for being more
// than one character. Keys that type no character, such as the arrows, have character 0.
constexpr named_key named_keys[] = {
    {"esc", 0x01, 0x1B},       {"enter", 0x1C, 0x0D}, {"space", 0x39, 0x20}, {"tab", 0x0F, 0x09},
    {"backspace", 0x0E, 0x08}, {"up", 0x48, 0x00},    {"down", 0x50, 0x00},  {"left", 0x4B, 0x00},
    {"right", 0x4D, 0x00},     {"f1", 0x3B, 0x00},    {"f2", 0x3C, 0x00},    {"f3", 0x3D, 0x00},
    {"f4", 0x3E, 0x00},        {"f5", 0x3F, 0x00},    {"f6", 0x40, 0x00},    {"f7", 0x41, 0x00},
    {"f8", 0x42, 0x00},        {"f9", 0x43, 0x00},    {"f10", 0x44, 0x00},   {"f11", 0x85, 0x00},
    {"f12", 0x86, 0x00},
};

// The key of the US layout that types a printable ASCII character (shifted or not).
std::uint8_t scan_of_ascii(char c) {
    static constexpr std::string_view rows[][2] = {
        // unshifted, shifted, then the scan code of the first key of the row
        {"1234567890-=", "!@#$%^&*()_+"},
        {"qwertyuiop[]", "QWERTYUIOP{}"},
        {"asdfghjkl;'`", "ASDFGHJKL:\"~"},
        {"\\zxcvbnm,./", "|ZXCVBNM<>?"},
    };
    // Codes run on by one along each row, so a key's code is the row's first plus its position:
    // 'e' and 'E' are both at position 2 of the second row and give 0x10 + 2 = 0x12. The shift
    // state is thus not in the scan code; the character byte tells the two apart.
    static constexpr std::uint8_t first_scan[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == ' ')
        return 0x39;
    for (std::size_t r = 0; r < 4; ++r) {
        for (const std::string_view& keys : rows[r]) {
            if (auto pos = keys.find(c); pos != std::string_view::npos) {
                // The back quote sits left of 1 on the keyboard but after ' in the codes.
                if (r == 2 && pos == 11)
                    return 0x29;
                return static_cast<std::uint8_t>(first_scan[r] + pos);
            }
        }
    }
    // The four rows and the space hold all 95 printable ASCII characters, and key_from_name
    // refuses control characters first, so its calls do not end here.
    return 0;
}

// Exactly one UTF-8 encoded code point filling `s`; nullopt for anything else.
std::optional<char32_t> single_code_point(std::string_view s) {
    platform::utf8_char ch = platform::decode_utf8(s);
    if (!ch.valid || ch.length != s.size())
        return std::nullopt;
    return ch.code_point;
}

// Two digits at most keep the value within 0xFF, so the cast loses nothing. No prefix or sign is
// taken: "0x" stops at the x and is refused.
std::optional<std::uint8_t> parse_hex_byte(std::string_view s) {
    std::uint32_t v = 0;
    if (s.empty() || s.size() > 2)
        return std::nullopt;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc{} || ptr != s.data() + s.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

// The words are views into the line, valid only as long as the script's text is.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave an empty stretch at the end of the line, which must not count as a
        // word.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Converts the words of one line, and carries the file name and line number so that each refusal
// can name its place. It holds the file name by reference, so it must not outlive that string.
class line_parser {
  public:
    line_parser(const std::string& file, std::size_t line) : file_(file), line_(line) {}

    // Because this never returns, parse_script can use an optional right after the check that
    // calls it.
    [[noreturn]] void fail(const std::string& reason) const {
        throw script_error(file_, line_, reason);
    }

    // `args` excludes the frame and the command word. Callers that index a fixed number of
    // arguments call this first, as the indexing itself is unchecked.
    void expect_args(std::string_view cmd, const std::vector<std::string_view>& args,
                     std::size_t n) const {
        if (args.size() != n)
            fail(std::string(cmd) + " takes " + std::to_string(n) + " argument" +
                 (n == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
    }

    std::uint64_t frame(std::string_view w) const {
        std::uint64_t v = 0;
        auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // On overflow from_chars still moves past all the digits, so a number that is merely too
        // large passes this test and gets the "too large" message below. "12a" stops at the a, and
        // "-5" is no unsigned number; both are refused here.
        if (ec == std::errc::invalid_argument || ptr != w.data() + w.size())
            fail(quoted(w) + " is neither a frame number nor 'end'");
        if (ec == std::errc::result_out_of_range || v > max_frame_number)
            fail("frame " + escaped(w) + " is too large (at most " +
                 std::to_string(max_frame_number) + ")");
        return v;
    }

    // -1 means "absent" and comes only from "-": a written "-1" parses but is refused as negative.
    std::int32_t count(std::string_view w) const {
        if (w == "-")
            return -1;
        std::int32_t v = 0;
        auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // 3000000000 overflows 32 bits and is called too large; a negative number that overflows
        // falls through to the general message instead.
        if (ec == std::errc::result_out_of_range && ptr == w.data() + w.size() && w[0] != '-')
            fail("count " + escaped(w) + " is too large");
        if (ec != std::errc{} || ptr != w.data() + w.size() || v < 0)
            fail(quoted(w) + " is neither a count (0 or more) nor '-'");
        return v;
    }

    std::optional<double> position(std::string_view w) const {
        if (w == "-")
            return std::nullopt;
        double v = 0;
        // The finite test also protects script_lines, where a NaN would read back as an absent
        // axis.
        if (!read_double(w, v) || !std::isfinite(v))
            fail(quoted(w) + " is neither a position nor '-'");
        if (v < -1.0 || v > 1.0)
            fail("position " + escaped(w) + " is outside -1..1");
        return v;
    }

    // The result stays 1-based, as written in the script. Callers subtract 1 to get an array
    // position, which the refusal of 0 and of values above `max` keeps in bounds.
    std::size_t index(std::string_view w, std::size_t max, std::string_view what) const {
        std::size_t v = 0;
        auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc{} || ptr != w.data() + w.size() || v < 1 || v > max)
            fail(quoted(w) + " is not a " + std::string(what) + " number (1.." +
                 std::to_string(max) + ")");
        return v;
    }

    // A script may come from someone else: what it writes stays in its output
    // folder. The name inside it, without "." or "..".
    std::filesystem::path output(std::string_view w) const {
        std::filesystem::path p{std::string(w)};
        // Tested before the folder is joined on, since joining an absolute path with operator/
        // would replace the folder.
        if (p.has_root_name() || p.has_root_directory())
            fail(quoted(w) + " is an absolute path: a script writes only inside its output folder");
        // This works on the text alone and does not look at the disk: "a/../b.png" becomes
        // "b.png", and "a/../../b.png" becomes "../b.png".
        std::filesystem::path n = p.lexically_normal();
        // In a normalised relative path any ".." left over stands at the front, so the first
        // component is enough to test.
        if (!n.empty() && *n.begin() == "..")
            fail(quoted(w) + " leads out of the output folder");
        // Both forms are needed: "shots/" has no file name as written, while "a/.." turns into "."
        // and "a/b/.." into "a/" only once normalised.
        if (p.filename().empty() || n.filename().empty() || n.filename() == "." ||
            n.filename() == "..")
            fail(quoted(w) + " names a folder, not a file");
        return n;
    }

  private:
    const std::string& file_;
    std::size_t line_;
};

}  // namespace

// Looks in the table of names first, then takes the text as a single character: "a" gives scan
// code 0x1E and character 0x61. *error is written only on a refusal and may be null. The "scan:HH
// char:HH" form is handled by parse_script, not here.
std::optional<platform::keystroke> key_from_name(std::string_view name, std::string* error) {
    auto refuse = [&](std::string reason) -> std::optional<platform::keystroke> {
        if (error != nullptr)
            *error = std::move(reason);
        return std::nullopt;
    };
    for (const named_key& k : named_keys)
        if (k.name == name)
            return platform::keystroke{k.scan, k.character};
    std::optional<char32_t> u = single_code_point(name);
    if (!u)
        return refuse("unknown key " + quoted(name));
    if (*u < 0x20 || *u == 0x7F)
        return refuse("a control character is typed as 'scan:HH char:HH'");
    std::uint8_t c = platform::cp437_from_unicode(*u);
    // 0 is read as "no such character"; this cannot hide a real NUL, which was refused as a
    // control character above.
    if (c == 0)
        return refuse(quoted(name) + " has no code page 437 character");
    // Characters beyond ASCII are typed with Alt and the keypad, which gives scan code 0.
    std::uint8_t scan = c < 0x80 ? scan_of_ascii(static_cast<char>(c)) : 0;
    return platform::keystroke{scan, c};
}

// Goes through the text once, in file order. "end" lines may stand anywhere among the timed ones;
// they go to their own list and do not affect the frame order check.
script parse_script(std::string_view text, const std::string& file_name,
                    const std::filesystem::path& output_folder) {
    script s;
    s.source = file_name;
    s.output_folder = output_folder;
    // Room for every line at once, so that the lines are never copied while
    // they grow: a line is at least "0 plug" and its end.
    std::size_t line_ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n')
        ++line_ends;
    // The smaller bound wins: 700 bytes of nothing but line ends reserve 101 lines, not 700.
    s.timed.reserve(std::min(line_ends, text.size() / 7 + 1));
    std::uint64_t last_frame = 0;
    std::size_t line_number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        // Moved on before the line is parsed, so that skipping a blank line with `continue` still
        // makes progress.
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        // Blank and comment lines are counted too, so that messages match the line numbers of an
        // editor.
        ++line_number;
        line_parser p(file_name, line_number);

        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // This comes before the comment is cut off, so a NUL inside a comment is refused as well.
        if (line.find('\0') != std::string_view::npos)
            p.fail("the line holds a NUL byte");
        // '#' starts a comment even in the middle of a word, so "key #" loses its argument and is
        // refused; that key has to be written "scan:04 char:23".
        if (auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::vector<std::string_view> words = split_words(line);
        if (words.empty())
            continue;
        if (words.size() < 2)
            p.fail("a command is missing after the frame");

        script_event e;
        e.line = line_number;
        if (words[0] == "end") {
            e.at_end = true;
        } else {
            e.frame = p.frame(words[0]);
            // Equal frames are allowed: several lines may share a frame and keep their order in
            // the file.
            if (e.frame < last_frame)
                p.fail("frame " + std::to_string(e.frame) + " comes before frame " +
                       std::to_string(last_frame) + " of an earlier line");
            last_frame = e.frame;
        }
        std::string_view cmd = words[1];
        std::vector<std::string_view> args(words.begin() + 2, words.end());

        if (cmd == "counts") {
            e.command = script_command::counts;
            p.expect_args(cmd, args, 4);
            for (std::size_t k = 0; k < 4; ++k)
                e.counts[k] = p.count(args[k]);
        } else if (cmd == "stick") {
            e.command = script_command::stick;
            p.expect_args(cmd, args, 4);
            for (std::size_t k = 0; k < 4; ++k)
                e.axes[k] = p.position(args[k]);
        } else if (cmd == "lines") {
            e.command = script_command::lines;
            p.expect_args(cmd, args, 1);
            std::optional<std::uint8_t> v = parse_hex_byte(args[0]);
            // parse_hex_byte would take two digits, so the length is tested as well; the value
            // then stays within 0..15.
            if (args[0].size() != 1 || !v)
                p.fail(quoted(args[0]) + " is not one hex digit (F: nothing pressed)");
            e.lines = *v;
        } else if (cmd == "press" || cmd == "release") {
            e.command = cmd == "press" ? script_command::press : script_command::release;
            if (args.empty())
                p.fail(std::string(cmd) + " needs at least one button number");
            // Naming a button twice just sets the same flag again.
            for (std::string_view a : args)
                e.buttons[p.index(a, 6, "button") - 1] = true;
        } else if (cmd == "hat") {
            e.command = script_command::hat;
            p.expect_args(cmd, args, 2);
            e.hat_index = static_cast<std::uint8_t>(p.index(args[0], 2, "hat") - 1);
            std::optional<hat_position> h = hat_from_name(args[1]);
            if (!h)
                p.fail(quoted(args[1]) + " is not a hat position (centre, up, down, left, right)");
            e.hat = *h;
        } else if (cmd == "key") {
            e.command = script_command::key;
            // Only the exact pair of words takes this branch. "scan:1E" alone goes on as a key
            // name and is refused as unknown, being longer than one character.
            if (args.size() == 2 && args[0].starts_with("scan:") && args[1].starts_with("char:")) {
                std::optional<std::uint8_t> scan = parse_hex_byte(args[0].substr(5));
                std::optional<std::uint8_t> ch = parse_hex_byte(args[1].substr(5));
                if (!scan || !ch)
                    p.fail("scan: and char: take one or two hex digits each");
                e.key = {*scan, *ch};
            } else {
                p.expect_args(cmd, args, 1);
                std::string reason;
                std::optional<platform::keystroke> k = key_from_name(args[0], &reason);
                if (!k)
                    p.fail(reason);
                e.key = *k;
            }
        } else if (cmd == "unplug" || cmd == "plug") {
            e.command = cmd == "plug" ? script_command::plug : script_command::unplug;
            p.expect_args(cmd, args, 0);
        } else if (cmd == "shot" || cmd == "dump") {
            e.command = cmd == "shot" ? script_command::shot : script_command::dump;
            p.expect_args(cmd, args, 1);
            if (e.command == script_command::shot) {
                // The ending is compared in lower case, so "A.PNG" passes and keeps its spelling.
                // A file called just ".png" has no extension for std::filesystem and is refused.
                std::string ext = std::filesystem::path(std::string(args[0])).extension().string();
                for (char& c : ext)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                if (ext != ".png")
                    p.fail("a shot is a PNG picture: its name ends in .png");
            }
            e.name = p.output(args[0]);
            e.file = output_folder / e.name;
        } else {
            p.fail("unknown command " + quoted(cmd));
        }

        // Tested once the command has been parsed, so a mistake in the arguments is reported
        // before this one.
        if (e.at_end && e.command != script_command::shot && e.command != script_command::dump)
            p.fail("only shot and dump can run at the end");
        (e.at_end ? s.at_end : s.timed).push_back(e, output_folder);
    }
    s.timed.shrink_to_fit();
    s.at_end.shrink_to_fit();
    return s;
}

std::string read_script_file(const std::filesystem::path& file) {
    auto refuse = [&](const std::string& reason) { throw script_error(file.string(), 0, reason); };
    // Without waiting: a pipe given as the script is refused, not waited on.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        refuse(std::string("cannot be read: ") + std::strerror(errno));
    // Closes the descriptor on each way out, including the exceptions thrown by refuse. It is made
    // after the test for a failed open, so it holds a valid descriptor.
    struct fd_closer {
        int fd;
        ~fd_closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor rather than the path, so the answer is about the very file that
    // will be read.
    if (::fstat(fd, &st) != 0)
        refuse(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        refuse(S_ISDIR(st.st_mode) ? "is a folder, not a script" : "is not a plain file");
    auto too_big = [&]() {
        refuse("is larger than " + std::to_string(max_script_bytes / (1024 * 1024)) +
               " MB, the most a script may hold");
    };
    if (st.st_size > static_cast<off_t>(max_script_bytes))
        too_big();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The size is read again as the bytes come: the file may grow meanwhile.
    std::string text;
    // The extra byte leaves room for the read that reports the end of the file; with a full
    // buffer, an unchanged file would force one needless growth.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // Reading into no space would return 0 and look like the end of the file, so a full buffer
        // grows first: 101 bytes become 4298. Growth stops at one byte over the limit, and filling
        // that byte proves the file too big.
        if (got == text.size()) {
            if (text.size() > max_script_bytes)
                too_big();
            text.resize(std::min(text.size() * 2 + 4096, max_script_bytes + 1));
        }
        ssize_t r = ::read(fd, text.data() + got, text.size() - got);
        // A signal that interrupts the read is no error; the same read is tried again.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            refuse(std::string("cannot be read: ") + std::strerror(errno));
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    if (got > max_script_bytes)
        too_big();
    // Drops the unused tail, which would otherwise reach the parser as NUL bytes.
    text.resize(got);
    return text;
}

script load_script(const std::filesystem::path& file, const std::filesystem::path& output_folder) {
    std::string text = read_script_file(file);
    std::filesystem::path folder = output_folder.empty() ? file.parent_path() : output_folder;
    // A bare name such as "demo.txt" has an empty parent path, so the current folder is named
    // explicitly.
    if (folder.empty())
        folder = ".";
    return parse_script(text, file.string(), folder);
}

}  // namespace host
