/*
 * Gives a pad the browser's standard numbering by means of a mapping line, and makes such a line
 * from the controls a user moves. parse_mapping_line turns a line into one input per control, and
 * apply_mapping uses the result to fill a standard pad from a raw one. For a new line,
 * identity_of_browser_pad derives a GUID and a name from the browser's id, start records the pad
 * at rest, and take feeds fresh presses and movements to the sequence until finished hands over
 * the line. Without start, take and finished do nothing.
 */
#include "host/web/web_pad_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

namespace {

// Where each control of a line goes in the browser's standard numbering.
struct standard_place {
    std::string_view name;
    bool axis;
    std::size_t index;
};
constexpr standard_place places[] = {
    {"a", false, 0},
    {"b", false, 1},
    {"x", false, 2},
    {"y", false, 3},
    {"leftshoulder", false, 4},
    {"rightshoulder", false, 5},
    {"lefttrigger", false, 6},
    {"righttrigger", false, 7},
    {"back", false, 8},
    {"start", false, 9},
    {"leftstick", false, 10},
    {"rightstick", false, 11},
    {"dpup", false, 12},
    {"dpdown", false, 13},
    {"dpleft", false, 14},
    {"dpright", false, 15},
    {"guide", false, 16},
    {"leftx", true, 0},
    {"lefty", true, 1},
    {"rightx", true, 2},
    {"righty", true, 3},
};

// The digits at the start of `s` in `base` (10 or 16), at most `most` of
// them: their value and how many there were (0: none, or too many).
struct digits {
    unsigned value = 0;
    std::size_t count = 0;
};
digits leading_digits(std::string_view s, unsigned base, std::size_t most) {
    digits d;
    for (char c : s) {
        unsigned v = 0;
        if (c >= '0' && c <= '9')
            v = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            v = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            v = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        // One digit too many voids the result rather than cutting it short: 1234 with a limit of 3
        // gives a count of 0, not 123. The limit also keeps the value from overflowing.
        if (++d.count > most)
            return {};
        d.value = d.value * base + v;
    }
    return d;
}

// An input's number: decimal digits and nothing else, 0..255.
std::optional<int> small_number(std::string_view s) {
    const digits d = leading_digits(s, 10, 3);
    if (d.count == 0 || d.count != s.size() || d.value > 255)
        return std::nullopt;
    return static_cast<int>(d.value);
}

// Reads an optional sign, an optional trailing ~, a kind letter and a number: -a2 is the negative
// half of axis 2, a5~ is axis 5 inverted, b3 is button 3. Sign and ~ together, or either one on a
// button or hat, are refused.
std::optional<mapped_input> input_of(std::string_view s) {
    mapped_input in;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        in.half = s.front() == '+' ? 1 : -1;
        s.remove_prefix(1);
    }
    if (!s.empty() && s.back() == '~') {
        in.inverted = true;
        s.remove_suffix(1);
    }
    if (s.empty())
        return std::nullopt;
    const char k = s.front();
    s.remove_prefix(1);
    if (k == 'b' && in.half == 0 && !in.inverted) {
        in.what = mapped_input::kind::button;
    } else if (k == 'a' && !(in.half != 0 && in.inverted)) {
        in.what = mapped_input::kind::axis;
    } else if (k == 'h' && in.half == 0 && !in.inverted) {
        // For a hat, half carries the number after the dot instead of a sign: h0.4 gives index 0
        // and half 4. Cutting s at the dot leaves the hat's own number for the shared check below.
        const std::size_t dot = s.find('.');
        std::optional<int> bits =
            dot == std::string_view::npos ? std::nullopt : small_number(s.substr(dot + 1));
        if (!bits)
            return std::nullopt;
        in.what = mapped_input::kind::hat;
        in.half = *bits;
        s = s.substr(0, dot);
    } else {
        return std::nullopt;
    }
    std::optional<int> index = small_number(s);
    if (!index)
        return std::nullopt;
    in.index = *index;
    return in;
}

double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// The input's value: a button's 0..1; an axis's -1..+1 whole (inverted with
// "~"), or 0..1 on its half.
std::optional<double> value_of(const mapped_input& in, const browser_gamepad& raw) {
    const auto i = static_cast<std::size_t>(in.index);
    switch (in.what) {
        case mapped_input::kind::button:
            if (i >= raw.button_values.size())
                return std::nullopt;
            return finite_or_zero(raw.button_values[i]);
        case mapped_input::kind::axis: {
            if (i >= raw.axes.size())
                return std::nullopt;
            // Clamping first keeps a half within 0 to 1. With half at -1, an axis at -0.6 gives
            // 0.6 and one at 0.3 gives 0.
            const double v = std::clamp(finite_or_zero(raw.axes[i]), -1.0, 1.0);
            if (in.half != 0)
                return std::max(0.0, in.half * v);
            return in.inverted ? -v : v;
        }
        // A browser_gamepad has no hat field, so a hat input has no value here and its control
        // stays at rest.
        case mapped_input::kind::none:
        case mapped_input::kind::hat:
            break;
    }
    return std::nullopt;
}

bool whole_axis(const mapped_input& in) {
    return in.what == mapped_input::kind::axis && in.half == 0;
}

// A "Vendor: 0079" field of Chromium's id, its four hex digits.
std::optional<unsigned> hex_after(std::string_view id, std::string_view label) {
    const std::size_t at = id.find(label);
    if (at == std::string_view::npos)
        return std::nullopt;
    const digits d = leading_digits(id.substr(at + label.size()), 16, 4);
    if (d.count != 4)
        return std::nullopt;
    return d.value;
}

// Firefox's "79-11-Name": one to four hex digits, a dash, again, a dash.
bool firefox_numbers(std::string_view id, unsigned& vendor, unsigned& product,
                     std::string_view& name) {
    unsigned v[2] = {};
    for (unsigned& n : v) {
        const digits d = leading_digits(id, 16, 4);
        // The length test comes before the indexing, so an id that ends with its digits is refused
        // instead of being read past its end. For 79-11-Name the two rounds give 0x79 and 0x11 and
        // leave Name.
        if (d.count == 0 || d.count >= id.size() || id[d.count] != '-')
            return false;
        n = d.value;
        id.remove_prefix(d.count + 1);
    }
    vendor = v[0];
    product = v[1];
    name = id;
    return true;
}

}  // namespace

// An unknown field name is passed over, but one unreadable input on a known control refuses the
// whole line. A control given twice keeps its last input.
std::optional<browser_pad_mapping> parse_mapping_line(std::string_view line) {
    browser_pad_mapping m;
    for (int field = 0; !line.empty(); ++field) {
        const std::size_t comma = line.find(',');
        const std::string_view f = line.substr(0, comma);
        line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
        if (field < 2)
            continue;  // the GUID and the name
        const std::size_t colon = f.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = f.substr(0, colon);
        const auto place = std::find_if(std::begin(places), std::end(places),
                                        [&](const standard_place& p) { return p.name == name; });
        if (place == std::end(places))
            continue;
        std::optional<mapped_input> in = input_of(f.substr(colon + 1));
        if (!in)
            return std::nullopt;
        (place->axis ? m.axes[place->index] : m.buttons[place->index]) = *in;
    }
    return m;
}

browser_gamepad apply_mapping(const browser_pad_mapping& mapping, const browser_gamepad& raw) {
    browser_gamepad pad;
    pad.standard = true;
    // Everything starts at rest, so a control without a mapping, or whose input the raw pad lacks,
    // stays at 0 and not pressed.
    pad.axes.assign(mapping.axes.size(), 0.0);
    pad.button_values.assign(standard_buttons, 0.0);
    pad.button_pressed.assign(standard_buttons, false);
    for (std::size_t a = 0; a < mapping.axes.size(); ++a) {
        const mapped_input& in = mapping.axes[a];
        if (std::optional<double> v = value_of(in, raw))
            pad.axes[a] = *v;
    }
    for (std::size_t b = 0; b < standard_buttons; ++b) {
        const mapped_input& in = mapping.buttons[b];
        std::optional<double> v = value_of(in, raw);
        if (!v)
            continue;
        // A whole axis runs from -1 to 1 but a button's value from 0 to 1: -1 gives 0, 0 gives 0.5
        // and 1 gives 1. A half axis already fits.
        if (whole_axis(in))
            v = (*v + 1) / 2;  // from its stop at one end to the other
        pad.button_values[b] = *v;
        if (in.what == mapped_input::kind::button)
            pad.button_pressed[b] =
                in.index >= 0 && static_cast<std::size_t>(in.index) < raw.button_pressed.size() &&
                raw.button_pressed[static_cast<std::size_t>(in.index)];
        else
            pad.button_pressed[b] = *v >= browser_mapping_threshold;
    }
    return pad;
}

browser_pad_identity identity_of_browser_pad(std::string_view id) {
    browser_pad_identity who;
    unsigned vendor = 0, product = 0;
    std::string_view name = id;
    std::optional<unsigned> v = hex_after(id, "Vendor: "), p = hex_after(id, "Product: ");
    if (v && p) {
        vendor = *v;
        product = *p;
        who.known = true;
        // The cut is at the last opening parenthesis, so a name with parentheses of its own keeps
        // them.
        if (const std::size_t paren = id.rfind(" ("); paren != std::string_view::npos)
            name = id.substr(0, paren);
    } else if (firefox_numbers(id, vendor, product, name)) {
        who.known = true;
    }
    // SDL's GUID of a USB device: the bus (3), then the vendor and the
    // product, each a little-endian 16-bit word followed by a zero word.
    char guid[40];
    // The low byte goes first: vendor 0x0079 is written as 7900 and product 0x0011 as 1100. The
    // result has 32 characters.
    std::snprintf(guid, sizeof guid, "03000000%02x%02x0000%02x%02x000000000000", vendor & 0xFFu,
                  (vendor >> 8) & 0xFFu, product & 0xFFu, (product >> 8) & 0xFFu);
    who.guid = who.known ? guid : std::string(32, '0');
    who.name = name.empty() ? "pad" : std::string(name);
    return who;
}

// Starts over, replacing any sequence under way. Buttons already held count as pressed, so they
// must be let go before they can answer. Axes are later measured from where they rest now, since a
// trigger may rest at -1 rather than 0.
void browser_pad_mapper::start(const browser_gamepad& at_rest, const browser_pad_identity& who) {
    sequence_.emplace(who.guid, who.name);
    rest_.fill(0);
    past_.fill(0);
    pressed_.fill(false);
    for (std::size_t a = 0; a < at_rest.axes.size() && a < most; ++a)
        rest_[a] = finite_or_zero(at_rest.axes[a]);
    for (std::size_t b = 0; b < at_rest.button_pressed.size() && b < most; ++b)
        pressed_[b] = at_rest.button_pressed[b];
}

// At most one input answers per call, buttons before axes and lower numbers before higher. The
// others still update their stored state, so a second button pressed in the same reading gives no
// answer until it is released and pressed again.
bool browser_pad_mapper::take(const browser_gamepad& pad) {
    if (!sequence_)
        return false;
    std::optional<raw_input> answer;
    for (std::size_t b = 0; b < most; ++b) {
        const bool now = b < pad.button_pressed.size() && pad.button_pressed[b];
        if (now && !pressed_[b] && !answer)
            answer = raw_input{raw_input::kind::button, static_cast<int>(b), 0};
        pressed_[b] = now;
    }
    for (std::size_t a = 0; a < pad.axes.size() && a < most; ++a) {
        const double moved = finite_or_zero(pad.axes[a]) - rest_[a];
        const signed char past = moved >= browser_mapping_threshold    ? 1
                                 : moved <= -browser_mapping_threshold ? -1
                                                                       : 0;
        // An axis answers when it passes the threshold on a new side. Held there it stays silent;
        // coming back inside stores 0, which lets the same side answer again.
        if (past != 0 && past != past_[a] && !answer)
            answer = raw_input{raw_input::kind::axis, static_cast<int>(a), past};
        past_[a] = past;
    }
    return answer && sequence_->take(*answer);
}

void browser_pad_mapper::skip() {
    if (sequence_)
        sequence_->skip();
}

std::optional<std::string> browser_pad_mapper::finished(std::string_view platform) {
    if (!sequence_ || !sequence_->done())
        return std::nullopt;
    std::string line = sequence_->line();
    if (!platform.empty())
        line += "platform:" + std::string(platform) + ",";
    // The line is handed out once: afterwards take returns false and finished returns nullopt
    // until the next start.
    sequence_.reset();
    return line;
}

}  // namespace host
