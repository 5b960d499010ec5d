/*
 * Turns the page's keyboard event lines into BIOS keystrokes. A line is parsed into a
 * dom_key_event, whose code gives the key's place and whose key gives the character;
 * web_keyboard::take joins both with the modifiers and asks bios_key_for_usage for the scan code.
 * A press that types something yields one keystroke at once and is passed to the typematic for its
 * repeats. The typematic is the only state kept, so events must be taken in order and repeat
 * called as time passes.
 */
#include "host/web/web_keys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "platform/chaine.h"

namespace host {

namespace {

// KeyboardEvent.code for each key of the shared table. Letters and digits
// ("KeyA", "Digit1") are worked out; the rest are named here.
constexpr std::pair<std::string_view, std::uint16_t> named_codes[] = {
    {"Enter", usage::enter},
    {"Escape", usage::escape},
    {"Backspace", usage::backspace},
    {"Tab", usage::tab},
    {"Space", usage::space},
    {"Minus", 0x2D},
    {"Equal", 0x2E},
    {"BracketLeft", 0x2F},
    {"BracketRight", 0x30},
    {"Backslash", 0x31},
    {"IntlHash", 0x32},
    {"Semicolon", 0x33},
    {"Quote", 0x34},
    {"Backquote", 0x35},
    {"Comma", 0x36},
    {"Period", 0x37},
    {"Slash", 0x38},
    {"F1", usage::f1},
    {"F2", usage::f1 + 1},
    {"F3", usage::f1 + 2},
    {"F4", usage::f1 + 3},
    {"F5", usage::f1 + 4},
    {"F6", usage::f1 + 5},
    {"F7", usage::f1 + 6},
    {"F8", usage::f1 + 7},
    {"F9", usage::f1 + 8},
    {"F10", usage::f1 + 9},
    {"F11", usage::f11},
    {"F12", usage::f12},
    {"Insert", usage::insert},
    {"Home", usage::home},
    {"PageUp", usage::page_up},
    {"Delete", usage::del},
    {"End", usage::end},
    {"PageDown", usage::page_down},
    {"ArrowRight", usage::right},
    {"ArrowLeft", usage::left},
    {"ArrowDown", usage::down},
    {"ArrowUp", usage::up},
    {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55},
    {"NumpadSubtract", 0x56},
    {"NumpadAdd", 0x57},
    {"NumpadEnter", usage::keypad_enter},
    {"NumpadDecimal", usage::keypad_period},
    {"Numpad0", usage::keypad_0},
    // Keys the page sees that the tester takes as their AT counterparts.
    {"IntlBackslash", 0x31},
    {"NumpadComma", usage::keypad_period},
    {"NumpadEqual", 0x2E},
    {"IntlRo", 0x38},
    {"IntlYen", 0x31},
};

}  // namespace

// The computed ranges are tried first and the table last. KeyC gives usage::a + 2; Numpad0 fails
// the 1 to 9 test and is found in the table.
std::uint16_t usage_from_code(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<std::uint16_t>(usage::a + (code[3] - 'A'));
    // Zero is separate because USB numbers the digit row 1 to 9 and then 0, so counting from
    // digit_1 would miss it.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? usage::digit_0
                              : static_cast<std::uint16_t>(usage::digit_1 + (code[5] - '1'));
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '1' && code[6] <= '9')
        return static_cast<std::uint16_t>(usage::keypad_1 + (code[6] - '1'));
    for (const auto& [name, u] : named_codes)
        if (name == code)
            return u;
    return 0;
}

std::uint8_t cp437_from_key(std::string_view key) {
    if (key.empty())
        return 0;
    // Only text that is wholly one UTF-8 character passes: é has two bytes and a decoded length of
    // 2, while Enter starts with a character of length 1 against a size of 5.
    platform::utf8_char ch = platform::decode_utf8(key);
    if (ch.length != key.size())
        return 0;  // a key name, several characters
    char32_t u = ch.code_point;
    if (u < 0x20 || u == 0x7F)
        return 0;
    return platform::cp437_from_unicode(u);
}

std::optional<dom_key_event> parse_dom_key_event(std::string_view line) {
    std::array<std::string_view, 5> f{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        std::size_t tab = line.find('\t', start);
        // A tab must follow each of the first four fields and none the fifth, so exactly four tabs
        // pass. After the last field tab + 1 wraps to 0, but start is not read again.
        if ((tab == std::string_view::npos) != (i + 1 == f.size()))
            return std::nullopt;
        f[i] = line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
        start = tab + 1;
    }
    dom_key_event e;
    if (f[0] != "down" && f[0] != "up")
        return std::nullopt;
    e.down = f[0] == "down";
    e.code = f[1];
    e.key = f[2];
    auto [end, ec] = std::from_chars(f[3].data(), f[3].data() + f[3].size(), e.modifiers);
    if (ec != std::errc{} || end != f[3].data() + f[3].size())
        return std::nullopt;
    if (f[4] != "0" && f[4] != "1")
        return std::nullopt;
    e.repeat = f[4] == "1";
    return e;
}

void web_keyboard::take(const dom_key_event& e, std::uint64_t now_us,
                        std::vector<platform::keystroke>& out) {
    std::uint16_t u = usage_from_code(e.code);
    // Releases are handled before the checks below, so one with an unknown code still reaches the
    // typematic, as usage 0.
    if (!e.down) {
        typematic_.released(u);
        return;
    }
    if (e.repeat || u == 0)
        return;  // the typematic stands in for the browser's repeat
    key_modifiers m;
    bool alt_graph = (e.modifiers & dom_modifier::alt_graph) != 0;
    m.shift = (e.modifiers & dom_modifier::shift) != 0;
    // AltGr comes as Ctrl and Alt on some systems: it only types characters.
    m.ctrl = (e.modifiers & dom_modifier::ctrl) != 0 && !alt_graph;
    m.alt = (e.modifiers & dom_modifier::alt) != 0 && !alt_graph;
    m.left_alt = m.alt;
    m.num_lock = (e.modifiers & dom_modifier::num_lock) != 0;
    std::uint8_t typed = cp437_from_key(e.key);
    // The letter follows the layout, not the key's place: where KeyQ types a or A,
    // bios_key_for_usage gets a. Anything but an ASCII letter gives a zero character.
    char letter = typed >= 'A' && typed <= 'Z'   ? static_cast<char>(typed - 'A' + 'a')
                  : typed >= 'a' && typed <= 'z' ? static_cast<char>(typed)
                                                 : '\0';
    bios_key k = bios_key_for_usage(u, letter, m);
    if (k.scan == 0)
        return;
    platform::keystroke ks{k.scan, k.character};
    if (k.takes_text) {
        if (typed == 0)
            return;  // a dead key, or a character no DOS keyboard driver could type
        ks.character = typed;
    }
    // The typematic gets the finished keystroke, so a later repeat needs neither the event nor its
    // modifiers.
    out.push_back(ks);
    typematic_.pressed(u, ks, now_us);
}

}  // namespace host
