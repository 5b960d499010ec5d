/*
 * Translates a gamepad reading into the numbered axes, buttons and hat of a controller_state, and
 * describes in words where those controls arrive through a given stick model. The translation and
 * the legends share one button order, so the text agrees with what is sent. Legend lines are
 * filled by asking the model about the parts behind a control; if none arrives, the other models
 * are searched for one that carries it. The panel version then shortens the finished sentences by
 * matching their exact phrases, so a change of wording here must be made there too.
 */
#include "host/common/gamepad.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace host {

namespace {

// The position gives the button number, less one: the left shoulder at index 4 is button 5. The
// legend and controller_from_gamepad both walk this array, so reordering it moves the buttons and
// their descriptions together.
constexpr std::array<pad_button, 6> port_buttons{pad_button::a,
                                                 pad_button::b,
                                                 pad_button::x,
                                                 pad_button::y,
                                                 pad_button::left_shoulder,
                                                 pad_button::right_shoulder};

// The controller's part each control drives; the triggers drive axes 3 and
// 4 only on a pad without a right stick.
std::optional<controller_part> part_of(pad_button b) {
    for (std::size_t n = 0; n < port_buttons.size(); ++n)
        if (port_buttons[n] == b)
            return controller_part{controller_part_kind::button, static_cast<int>(n) + 1};
    switch (b) {
        case pad_button::dpad_up:
        case pad_button::dpad_down:
        case pad_button::dpad_left:
        case pad_button::dpad_right:
            // The four directions are one part, since a hat arrives or fails to arrive as a whole.
            return controller_part{controller_part_kind::hat, 1};
        // Back, Start, Guide and the stick clicks end here; nullopt means no part of the
        // controller stands for them.
        default:
            return std::nullopt;
    }
}

// The right stick and the triggers share axes 3 and 4, so this answer alone does not tell which of
// them is driving; pad_axis_reaches adds that condition to the text.
controller_part part_of(pad_axis a) {
    switch (a) {
        case pad_axis::left_x:
            return {controller_part_kind::axis, 1};
        case pad_axis::left_y:
            return {controller_part_kind::axis, 2};
        case pad_axis::right_x:
        case pad_axis::left_trigger:
            return {controller_part_kind::axis, 3};
        case pad_axis::right_y:
        case pad_axis::right_trigger:
            break;
    }
    return {controller_part_kind::axis, 4};
}

bool is_trigger(pad_axis a) {
    return a == pad_axis::left_trigger || a == pad_axis::right_trigger;
}

// In this file the legend's text is appended in place, in functions that hold
// no string of their own across the appends: in the page, exceptions are
// JavaScript's, and each call made while such a string was alive went out to
// JavaScript and back, hundreds of them at the start.

// The models that carry `part`, by name, with their types in the tester's menu
// if `with_type`, appended to `out`.
void append_models_carrying(std::string& out, controller_part part, bool with_type) {
    bool first = true;
    for (const stick_model& m : stick_models()) {
        // An empty answer from part_reaches is the sign, throughout these functions, that a model
        // does not carry the part.
        if (part_reaches(m, part).empty())
            continue;
        if (!first)
            out += ", ";
        first = false;
        out += m.name;
        if (!with_type)
            continue;
        out += " (type ";
        char digits[16];
        // to_chars writes no terminating null, so the length comes from the pointer it returns.
        char* last = std::to_chars(std::begin(digits), std::end(digits), m.driver_type).ptr;
        out.append(digits, static_cast<std::size_t>(last - digits));
        out += ')';
    }
}

// Expects `l` with empty texts: whether `reaches` is still empty after the loop decides if the
// control is on the port. Kept out of line so that its appends are not merged into line_for, which
// does hold strings. `parts` must name at least one part, as the first is read when none arrives.
[[gnu::noinline]] void fill_line(legend_line& l, const stick_model& model,
                                 std::initializer_list<controller_part> parts,
                                 std::string_view note) {
    for (controller_part p : parts) {
        std::string_view r = part_reaches(model, p);
        if (r.empty())
            continue;
        // Two parts that arrive join as "axis 1 and axis 2", the phrase that legend_panel_lines
        // looks for.
        if (!l.reaches.empty())
            l.reaches += " and ";
        l.reaches += r;
    }
    // One arriving part is enough to count the control as on the port; the parts that do not
    // arrive are then left unmentioned.
    if (!l.reaches.empty()) {
        l.on_port = true;
        l.reaches += note;
        return;
    }
    // Compared by address, so a copy of a Y-cable lead would not be recognised. Returning here
    // leaves other_models empty, and the panel shows a bare "-".
    if (&model == &y_cable_lead(0) || &model == &y_cable_lead(1)) {
        l.reaches = "not on a Y-cable, which carries two axes and two buttons a stick";
        return;
    }
    // The first part speaks for the whole control: for a stick, the models listed are those that
    // carry its first axis. It is filled before the test for "none", so the panel can still
    // suggest a model when nothing is plugged in.
    append_models_carrying(l.other_models, *parts.begin(), false);
    if (model.name == "none") {
        l.reaches = "nothing is plugged into the port";
        return;
    }
    l.reaches = "not with ";
    l.reaches += model.name;
    l.reaches += "; with ";
    append_models_carrying(l.reaches, *parts.begin(), true);
}

legend_line line_for(const stick_model& model, std::string control,
                     std::initializer_list<controller_part> parts, std::string_view note = {}) {
    legend_line l{std::move(control), {}, false, {}};
    fill_line(l, model, parts, note);
    return l;
}

}  // namespace

std::string_view pad_button_name(pad_button b) {
    switch (b) {
        case pad_button::a:
            return "A (bottom)";
        case pad_button::b:
            return "B (right)";
        case pad_button::x:
            return "X (left)";
        case pad_button::y:
            return "Y (top)";
        case pad_button::left_shoulder:
            return "Left shoulder";
        case pad_button::right_shoulder:
            return "Right shoulder";
        case pad_button::back:
            return "Back";
        case pad_button::start:
            return "Start";
        case pad_button::guide:
            return "Guide";
        case pad_button::left_stick:
            return "Left stick click";
        case pad_button::right_stick:
            return "Right stick click";
        case pad_button::dpad_up:
            return "D-pad up";
        case pad_button::dpad_down:
            return "D-pad down";
        case pad_button::dpad_left:
            return "D-pad left";
        case pad_button::dpad_right:
            return "D-pad right";
    }
    // Reached just for a value outside the enumeration, as the switch covers every named button.
    return "?";
}

std::string_view pad_axis_name(pad_axis a) {
    switch (a) {
        case pad_axis::left_x:
            return "Left stick X";
        case pad_axis::left_y:
            return "Left stick Y";
        case pad_axis::right_x:
            return "Right stick X";
        case pad_axis::right_y:
            return "Right stick Y";
        case pad_axis::left_trigger:
            return "Left trigger";
        case pad_axis::right_trigger:
            return "Right trigger";
    }
    return "?";
}

// Empty both for a button without a part and for one whose part the model does not carry; the
// caller cannot tell the two apart.
std::string pad_button_reaches(const stick_model& model, pad_button b) {
    std::optional<controller_part> part = part_of(b);
    return part ? std::string(part_reaches(model, *part)) : std::string();
}

std::string pad_axis_reaches(const stick_model& model, pad_axis a) {
    std::string r(part_reaches(model, part_of(a)));
    // The condition is added to a non-empty text alone, so that empty keeps meaning "does not
    // arrive".
    if (!r.empty() && is_trigger(a))
        r += " on a pad without a right stick";
    return r;
}

std::vector<legend_line> gamepad_legend(const stick_model& model) {
    using kind = controller_part_kind;
    std::vector<legend_line> legend;
    legend.push_back(line_for(model, "Left stick", {{kind::axis, 1}, {kind::axis, 2}}));
    legend.push_back(line_for(model, "Right stick", {{kind::axis, 3}, {kind::axis, 4}}));
    for (std::size_t n = 0; n < port_buttons.size(); ++n)
        legend.push_back(line_for(model, std::string(pad_button_name(port_buttons[n])),
                                  {{kind::button, static_cast<int>(n) + 1}}));
    legend.push_back(line_for(model, "D-pad", {{kind::hat, 1}}));
    // The same axes as the right stick, so the note is what tells the two lines apart.
    legend.push_back(line_for(model, "Triggers", {{kind::axis, 3}, {kind::axis, 4}},
                              " on a pad without a right stick"));
    // Built by hand because these controls have no part to ask a model about; with other_models
    // empty, the panel prints "-" for them.
    legend.push_back({"Back, Start, Guide, stick clicks", "no place on the port", false, {}});
    return legend;
}

std::vector<legend_line> stick_legend(const stick_model& model) {
    std::vector<legend_line> legend;
    for (controller_part part : controller_parts()) {
        std::string name = part_name(part);
        // Makes the first letter a capital by ASCII arithmetic ('b' becomes 'B'), which needs a
        // non-empty name that starts with a lower-case letter.
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        legend.push_back(line_for(model, name, {part}));
    }
    return legend;
}

std::vector<std::string> legend_panel_lines(const stick_model& model,
                                            const std::vector<legend_line>& legend,
                                            std::size_t columns) {
    std::vector<std::string> lines{"Where the controls go (" + std::string(model.name) + ")"};
    // Short words for the panel's narrow lines.
    const std::pair<std::string, std::string> shorter[] = {
        {", as a code on the button lines", " (coded)"},
        {" on a pad without a right stick", " (no R stick)"},
        {"axis 1 and axis 2", "axes 1-2"},
        {"axis 3 and axis 4", "axes 3-4"},
    };
    constexpr std::size_t widest = 14;  // of the controls' column; longer names stand alone
    std::size_t width = 0;
    // The column is as wide as the longest name that fits the limit. "Right shoulder" has exactly
    // 14 characters and still counts, while the line for Back, Start and the others is passed over
    // and does not widen the column.
    for (const legend_line& l : legend)
        if (l.control.size() <= widest)
            width = std::max(width, l.control.size());
    for (const legend_line& l : legend) {
        // A copy, so the caller's legend keeps its full wording. For the triggers, "axis 3 and
        // axis 4 on a pad without a right stick" shrinks to "axes 3-4 (no R stick)".
        std::string where = l.reaches;
        for (const auto& [words, short_words] : shorter)
            if (std::size_t at = where.find(words); at != std::string::npos)
                where.replace(at, words.size(), short_words);
        // Not on the port: the first model that carries it, if one does.
        if (!l.on_port)
            where = l.other_models.empty()
                        ? std::string("-")
                        : "- with " + l.other_models.substr(0, l.other_models.find(','));
        // Pads to one column: with a width of 14, "Left stick" gets five spaces and its text
        // starts after 16 characters, as does that of "Right shoulder" with one space. A longer
        // name takes a colon instead.
        std::string line =
            l.control.size() > width
                ? " " + l.control + ": " + where
                : " " + l.control + std::string(width + 1 - l.control.size(), ' ') + where;
        if (line.size() > columns)
            line.resize(columns);
        lines.push_back(std::move(line));
    }
    return lines;
}

controller_state controller_from_gamepad(const gamepad_reading& pad) {
    controller_state s;
    s.axes[0] = pad.axis(pad_axis::left_x);
    s.axes[1] = pad.axis(pad_axis::left_y);
    // Tests whether the axes exist, not their values: a centred right stick reads 0.0 and still
    // counts as present, so the triggers do not take over axes 3 and 4 while it rests.
    if (pad.axis(pad_axis::right_x) || pad.axis(pad_axis::right_y)) {
        s.axes[2] = pad.axis(pad_axis::right_x);
        s.axes[3] = pad.axis(pad_axis::right_y);
    } else {
        auto trigger = [](const std::optional<double>& t) -> std::optional<double> {
            if (!t)
                return std::nullopt;
            // Stretches 0..1 over the full travel of an axis: 0 gives -1, 0.5 gives 0 and 1 gives
            // +1. A trigger the pad lacks stays nullopt and is not turned into an axis held at a
            // stop.
            return *t * 2.0 - 1.0;
        };
        s.axes[2] = trigger(pad.axis(pad_axis::left_trigger));
        s.axes[3] = trigger(pad.axis(pad_axis::right_trigger));
    }
    for (std::size_t b = 0; b < port_buttons.size(); ++b)
        s.buttons[b] = pad.button(port_buttons[b]);
    // The order decides when several directions are down: up with left gives up, and up with down
    // gives up as well. With none pressed, the hat keeps the value a new controller_state starts
    // with.
    if (pad.button(pad_button::dpad_up))
        s.hats[0] = hat_position::up;
    else if (pad.button(pad_button::dpad_down))
        s.hats[0] = hat_position::down;
    else if (pad.button(pad_button::dpad_left))
        s.hats[0] = hat_position::left;
    else if (pad.button(pad_button::dpad_right))
        s.hats[0] = hat_position::right;
    return s;
}

}  // namespace host
