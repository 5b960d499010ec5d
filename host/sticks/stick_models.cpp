/*
 * Turns a controller's state into the axis counts and button lines that the game port answers
 * with. to_game_port settles the unplugged case, then calls the model's map function; most maps
 * build on straight, which converts positions to counts and buttons to lines. A Y-cable first
 * merges two controllers into one and then uses the four-axis, four-button map. The wiring tables
 * put the same routes into words; nothing here derives them from the maps, so a change to one
 * needs the same change in the other. Jitter is a separate step on a finished port input, and its
 * generator state carries over between calls.
 */
#include "host/sticks/stick_models.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace host {

namespace {

constexpr std::int32_t absent_axis = -1;
constexpr std::uint8_t all_released = 0x0F;

// An axis the controller lacks becomes -1, which no real position can give, since
// count_from_position never goes below 24.
std::int32_t axis_count(const std::optional<double>& axis) {
    return axis ? count_from_position(*axis) : absent_axis;
}

// Buttons first..last (1-based) onto lines 1.. , 0 while pressed.
std::uint8_t button_lines(const controller_state& s, int buttons) {
    // Starts with all four lines high and clears one bit per pressed button: with buttons 1 and 3
    // down, 0x0F loses bits 0 and 2 and becomes 0x0A. Only four lines exist, so `buttons` must not
    // exceed 4.
    std::uint8_t lines = all_released;
    for (int n = 0; n < buttons; ++n)
        if (s.buttons[static_cast<std::size_t>(n)])
            lines = static_cast<std::uint8_t>(lines & ~(1u << n));
    return lines;
}

// Carries the first `axes` axes and `buttons` buttons over, number for number. It marks the port
// plugged whatever s.plugged says, so callers must have dealt with an unplugged controller first.
// Counts past `axes` keep the default of game_port_input.
platform::game_port_input straight(const controller_state& s, int axes, int buttons) {
    platform::game_port_input in;
    in.plugged = true;
    for (int k = 0; k < axes; ++k)
        in.counts[static_cast<std::size_t>(k)] = axis_count(s.axes[static_cast<std::size_t>(k)]);
    in.lines = button_lines(s, buttons);
    return in;
}

platform::game_port_input map_none(const controller_state&) {
    return {};
}
platform::game_port_input map_2a2b(const controller_state& s) {
    return straight(s, 2, 2);
}
platform::game_port_input map_2a4b(const controller_state& s) {
    return straight(s, 2, 4);
}
platform::game_port_input map_4a4b(const controller_state& s) {
    return straight(s, 4, 4);
}

// The four-axis, six-button, two-hat stick sends one code on its button lines
// (nibble bit 0 = port bit 4). Codes 2 and 15 mean nothing pressed.
constexpr std::array<std::uint8_t, 6> button_codes = {14, 13, 11, 7, 10, 6};  // buttons 1..6
// By hat, codes for up, down, left, right.
constexpr std::array<std::array<std::uint8_t, 4>, 2> hat_codes = {{
    {0, 8, 12, 4},  // hat 1
    {1, 9, 3, 5},   // hat 2
}};

std::uint8_t hat_code(std::size_t hat, hat_position p) {
    switch (p) {
        case hat_position::up:
            return hat_codes[hat][0];
        case hat_position::down:
            return hat_codes[hat][1];
        case hat_position::left:
            return hat_codes[hat][2];
        case hat_position::right:
            return hat_codes[hat][3];
        case hat_position::centre:
            break;
    }
    // Centred gives 15, the same value as no button pressed.
    return all_released;
}

platform::game_port_input map_hat_buttons(const controller_state& s) {
    // Zero buttons leaves the lines at 15, the code for nothing pressed, which stands unless a
    // loop below finds something active.
    platform::game_port_input in = straight(s, 4, 0);
    // The first pressed button returns at once, because the lines hold a single code: button 5
    // held with hat 1 up sends 10, and the hat goes unseen until the button is released.
    for (std::size_t n = 0; n < button_codes.size(); ++n) {
        if (s.buttons[n]) {
            in.lines = button_codes[n];
            return in;
        }
    }
    for (std::size_t h = 0; h < 2; ++h) {
        if (s.hats[h] != hat_position::centre) {
            in.lines = hat_code(h, s.hats[h]);
            return in;
        }
    }
    return in;
}

// Hat on axis 4, placed so that a calibrated range from up to centred puts
// right, down and left in the middle of their fifths.
double hat_axis_position(hat_position p) {
    // From up (24) to centred (1124) a fifth is 220 counts, so the second fifth runs from 244 to
    // 464 and right, at 354, sits in its middle.
    switch (p) {
        case hat_position::up:
            return -1.0;
        case hat_position::right:
            return -0.4;
        case hat_position::down:
            return 0.0;
        case hat_position::left:
            return 0.4;
        case hat_position::centre:
            break;
    }
    return 1.0;
}

platform::game_port_input map_hat_axis4(const controller_state& s) {
    platform::game_port_input in = straight(s, 3, 4);
    // The hat alone sets the fourth count; the controller's own axis 4 is not read. A centred hat
    // gives 1124, so this axis is present even when nothing is pressed.
    in.counts[3] = count_from_position(hat_axis_position(s.hats[0]));
    return in;
}

using kind = controller_part_kind;
constexpr controller_part axis(int n) {
    return {kind::axis, n};
}
constexpr controller_part button(int n) {
    return {kind::button, n};
}
constexpr controller_part hat(int n) {
    return {kind::hat, n};
}

constexpr std::array<controller_part, 12> all_parts = {
    axis(1),   axis(2),   axis(3),   axis(4),   button(1), button(2),
    button(3), button(4), button(5), button(6), hat(1),    hat(2),
};

constexpr part_wiring wiring_2a2b[] = {
    {axis(1), "axis 1"}, {axis(2), "axis 2"}, {button(1), "button 1"}, {button(2), "button 2"}};
constexpr part_wiring wiring_2a4b[] = {{axis(1), "axis 1"},     {axis(2), "axis 2"},
                                       {button(1), "button 1"}, {button(2), "button 2"},
                                       {button(3), "button 3"}, {button(4), "button 4"}};
constexpr part_wiring wiring_4a4b[] = {{axis(1), "axis 1"},     {axis(2), "axis 2"},
                                       {axis(3), "axis 3"},     {axis(4), "axis 4"},
                                       {button(1), "button 1"}, {button(2), "button 2"},
                                       {button(3), "button 3"}, {button(4), "button 4"}};
constexpr part_wiring wiring_hat_buttons[] = {
    {axis(1), "axis 1"},
    {axis(2), "axis 2"},
    {axis(3), "axis 3"},
    {axis(4), "axis 4"},
    {button(1), "button 1, as a code on the button lines"},
    {button(2), "button 2, as a code on the button lines"},
    {button(3), "button 3, as a code on the button lines"},
    {button(4), "button 4, as a code on the button lines"},
    {button(5), "button 5, as a code on the button lines"},
    {button(6), "button 6, as a code on the button lines"},
    {hat(1), "hat 1, as a code on the button lines"},
    {hat(2), "hat 2, as a code on the button lines"}};
// Axis 4 is left out because map_hat_axis4 gives its count to the hat; hat 2 is left out because
// the map never reads it.
constexpr part_wiring wiring_hat_axis4[] = {
    {axis(1), "axis 1"},     {axis(2), "axis 2"},           {axis(3), "axis 3"},
    {button(1), "button 1"}, {button(2), "button 2"},       {button(3), "button 3"},
    {button(4), "button 4"}, {hat(1), "the hat, on axis 4"}};

constexpr std::array<stick_model, 6> models = {{
    {"none", "nothing plugged in: the port reads FFh", -1, map_none, {}},
    {"2a2b", "two axes, two buttons", 0, map_2a2b, wiring_2a2b},
    {"2a4b", "two axes, four buttons", 1, map_2a4b, wiring_2a4b},
    {"4a4b", "four axes, four buttons", 2, map_4a4b, wiring_4a4b},
    {"hat-buttons", "four axes; six buttons and two hats coded on the button lines", 3,
     map_hat_buttons, wiring_hat_buttons},
    {"hat-axis4", "three axes, four buttons, the hat on axis 4", 4, map_hat_axis4,
     wiring_hat_axis4},
}};

}  // namespace

std::optional<hat_position> hat_from_name(std::string_view name) {
    // Compares with hat_name's own words, so the two directions cannot drift apart. The match is
    // exact, case included.
    for (hat_position p : {hat_position::centre, hat_position::up, hat_position::down,
                           hat_position::left, hat_position::right})
        if (hat_name(p) == name)
            return p;
    return std::nullopt;
}

std::string_view hat_name(hat_position hat) {
    switch (hat) {
        case hat_position::up:
            return "up";
        case hat_position::down:
            return "down";
        case hat_position::left:
            return "left";
        case hat_position::right:
            return "right";
        case hat_position::centre:
            break;
    }
    return "centre";
}

std::int32_t count_from_position(double p) {
    // NaN has to go first: it compares false with both limits, so it would pass through the clamps
    // and reach lround, whose result for it is unspecified.
    if (std::isnan(p))
        p = 0.0;
    if (p < -1.0)
        p = -1.0;
    if (p > 1.0)
        p = 1.0;
    // For p = -0.4 this is 24 + round(1100 x 0.6 / 2) = 24 + 330 = 354.
    return count_at_stop + static_cast<std::int32_t>(std::lround(count_span * (p + 1.0) / 2.0));
}

std::span<const controller_part> controller_parts() {
    return all_parts;
}

std::string_view part_reaches(const stick_model& model, controller_part part) {
    for (const part_wiring& w : model.wiring)
        if (w.part.kind == part.kind && w.part.number == part.number)
            return w.reaches;
    return {};
}

std::string part_name(controller_part part) {
    const char* word = part.kind == kind::axis     ? "axis "
                       : part.kind == kind::button ? "button "
                                                   : "hat ";
    return word + std::to_string(part.number);
}

std::span<const stick_model> stick_models() {
    return models;
}

const stick_model* find_stick_model(std::string_view name) {
    for (const stick_model& m : models)
        if (m.name == name)
            return &m;
    return nullptr;
}

platform::game_port_input to_game_port(const stick_model& model, const controller_state& state) {
    if (!state.plugged)
        return {};
    return model.map(state);
}

namespace {

constexpr part_wiring wiring_lead_a[] = {{{controller_part_kind::axis, 1}, "axis 1"},
                                         {{controller_part_kind::axis, 2}, "axis 2"},
                                         {{controller_part_kind::button, 1}, "button 1"},
                                         {{controller_part_kind::button, 2}, "button 2"}};
constexpr part_wiring wiring_lead_b[] = {{{controller_part_kind::axis, 1}, "axis 3"},
                                         {{controller_part_kind::axis, 2}, "axis 4"},
                                         {{controller_part_kind::button, 1}, "button 3"},
                                         {{controller_part_kind::button, 2}, "button 4"}};

platform::game_port_input lead_a_alone(const controller_state& s) {
    // A controller_state starts out plugged with centred axes, so the other lead must be unplugged
    // explicitly or it would read as a second stick at rest.
    controller_state none;
    none.plugged = false;
    return y_cable(s, none);
}
platform::game_port_input lead_b_alone(const controller_state& s) {
    controller_state none;
    none.plugged = false;
    return y_cable(none, s);
}

// Kept apart from `models`, so find_stick_model does not find them and stick_models does not list
// them.
constexpr stick_model lead_models[] = {
    {"y-cable stick A", "the first stick of a Y-cable", 2, lead_a_alone, wiring_lead_a},
    {"y-cable stick B", "the second stick of a Y-cable", 2, lead_b_alone, wiring_lead_b},
};

}  // namespace

const stick_model& y_cable_lead(int lead) {
    // Any lead other than 0 gives the second one, so the index stays within the table.
    return lead_models[lead == 0 ? 0 : 1];
}

controller_state y_cable_controller(const controller_state& first, const controller_state& second) {
    controller_state s;
    s.plugged = first.plugged || second.plugged;
    const controller_state* leads[2] = {&first, &second};
    for (std::size_t lead = 0; lead < 2; ++lead) {
        const controller_state& c = *leads[lead];
        for (std::size_t k = 0; k < 2; ++k) {
            // Lead 1 lands two places up: its second axis (k = 1) goes to axes[3], axis 4. An
            // unplugged lead must write nullopt, since the default 0.0 would read as a centred
            // stick. Buttons 5 and 6 and the hats are not carried and stay at rest.
            s.axes[2 * lead + k] = c.plugged ? c.axes[k] : std::nullopt;
            s.buttons[2 * lead + k] = c.plugged && c.buttons[k];
        }
    }
    return s;
}

platform::game_port_input y_cable(const controller_state& first, const controller_state& second) {
    controller_state pair = y_cable_controller(first, second);
    return pair.plugged ? map_4a4b(pair) : platform::game_port_input{};
}

// splitmix64: a tiny generator with the same sequence everywhere.
std::uint64_t potentiometer_jitter::next() {
    // Unsigned 64-bit arithmetic wraps, so overflow here is well defined and part of the sequence.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void potentiometer_jitter::apply(platform::game_port_input& input) {
    if (amplitude_ == 0)
        return;
    // An amplitude of 50 gives 101 choices, 0 to 100, which become -50 to +50 below. The 64-bit
    // constant keeps the doubling from overflowing for any 32-bit amplitude.
    const std::uint64_t choices = 2ull * amplitude_ + 1;
    for (std::int32_t& c : input.counts) {
        if (c < 0)
            continue;  // an absent axis stays absent
        // Draws one number per present axis, so the sequence each axis sees depends on how many
        // axes are present.
        const auto offset = static_cast<std::int64_t>(next() % choices) - amplitude_;
        const std::int64_t moved = c + offset;
        // The floor of 0 matters because a negative count means an absent axis: 24 moved by -50
        // would be -26, and becomes 0 instead.
        c = static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, 0, INT32_MAX));
    }
}

}  // namespace host
