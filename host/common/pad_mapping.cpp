/*
 * Walks the user through a fixed table of controls and turns the answers into one mapping line.
 * next_ is the position in that table: take() stores an accepted input and moves on, skip() moves
 * on without storing, and a refused input leaves the same control being asked. line() can be
 * called at any point and writes what has been stored so far.
 */
#include "host/common/pad_mapping.h"

#include <iterator>
#include <utility>

namespace host {

namespace {

// Decides which inputs take() accepts for a control and how binding() writes an axis.
enum class asks { button, stick, trigger, dpad };

struct control {
    const char* sdl_name;
    const char* prompt;
    asks how;
};

// The standard layout, in the order the user is asked.
constexpr control controls[] = {
    {"a", "Press A (bottom)", asks::button},
    {"b", "Press B (right)", asks::button},
    {"x", "Press X (left)", asks::button},
    {"y", "Press Y (top)", asks::button},
    {"back", "Press Back", asks::button},
    {"guide", "Press Guide", asks::button},
    {"start", "Press Start", asks::button},
    {"leftstick", "Press the left stick in", asks::button},
    {"rightstick", "Press the right stick in", asks::button},
    {"leftshoulder", "Press the left shoulder", asks::button},
    {"rightshoulder", "Press the right shoulder", asks::button},
    {"dpup", "Press the d-pad up", asks::dpad},
    {"dpdown", "Press the d-pad down", asks::dpad},
    {"dpleft", "Press the d-pad left", asks::dpad},
    {"dpright", "Press the d-pad right", asks::dpad},
    {"leftx", "Push the left stick right", asks::stick},
    {"lefty", "Push the left stick down", asks::stick},
    {"rightx", "Push the right stick right", asks::stick},
    {"righty", "Push the right stick down", asks::stick},
    {"lefttrigger", "Pull the left trigger", asks::trigger},
    {"righttrigger", "Pull the right trigger", asks::trigger},
};
constexpr std::size_t control_count = std::size(controls);

// For an axis, value 0 stands for the whole axis and so matches either half, while +1 and -1
// differ from each other. Hat directions 1 and 4 on one hat are likewise different inputs.
bool same_input(const raw_input& a, const raw_input& b) {
    if (a.what != b.what || a.index != b.index)
        return false;
    // A hat's directions, and an axis's halves for a d-pad, are inputs of their own.
    return a.what == raw_input::kind::button || a.value == b.value ||
           (a.what == raw_input::kind::axis && (a.value == 0 || b.value == 0));
}

// Hat 0 with value 1 gives "h0.1". Axis 6 moved to -1 gives "-a6" for a d-pad direction, "a6~" for
// a stick and plain "a6" for a trigger or a button.
std::string binding(const control& c, const raw_input& in) {
    switch (in.what) {
        case raw_input::kind::button:
            return "b" + std::to_string(in.index);
        case raw_input::kind::hat:
            return "h" + std::to_string(in.index) + "." + std::to_string(in.value);
        case raw_input::kind::axis:
            break;
    }
    const std::string axis = "a" + std::to_string(in.index);
    if (c.how == asks::dpad)
        return (in.value < 0 ? "-" : "+") + axis;
    if (c.how == asks::stick && in.value < 0)
        return axis + "~";
    return axis;
}

}  // namespace

mapping_sequence::mapping_sequence(std::string guid, std::string name)
    : guid_(std::move(guid)), name_(std::move(name)) {
    // A comma would end the name's field.
    for (char& ch : name_)
        if (ch == ',')
            ch = ' ';
}

// The view points at a string literal in the table, so it stays valid after this object is gone.
std::optional<std::string_view> mapping_sequence::asked() const {
    if (next_ >= control_count)
        return std::nullopt;
    return controls[next_].sdl_name;
}

std::string mapping_sequence::prompt() const {
    if (next_ >= control_count)
        return "Done";
    return controls[next_].prompt;
}

bool mapping_sequence::take(raw_input in) {
    if (next_ >= control_count)
        return false;
    const control& c = controls[next_];
    // Hats give directions, not a stick's axis or a trigger.
    if (in.what == raw_input::kind::hat && (c.how == asks::stick || c.how == asks::trigger))
        return false;
    // Only the direction matters to a whole-axis control, so any size of movement becomes -1 or 1.
    if (in.what == raw_input::kind::axis && c.how != asks::dpad)
        in.value = in.value < 0 ? -1 : 1;
    // Axis 6 may serve dpleft with -1 and dpright with +1, but leftx is then refused on it, since
    // a stick claims both halves.
    for (const bound& b : bound_) {
        raw_input held = b.in;
        // A stick's or a trigger's axis is the whole axis.
        if (held.what == raw_input::kind::axis && controls[b.control].how != asks::dpad)
            held.value = 0;
        // A copy is widened to the whole axis; the direction kept in `in` is still needed for the
        // "~".
        raw_input asked_in = in;
        if (asked_in.what == raw_input::kind::axis && c.how != asks::dpad)
            asked_in.value = 0;
        if (same_input(held, asked_in))
            return false;
    }
    // The control's index is stored with its input because skipped controls leave gaps between the
    // two lists.
    bound_.push_back({next_, in});
    ++next_;
    return true;
}

void mapping_sequence::skip() {
    if (next_ < control_count)
        ++next_;
}

// With a on button 1, b skipped and x on button 0, the line is "GUID,NAME,a:b1,x:b0,"; a skipped
// control leaves no field.
std::string mapping_sequence::line() const {
    std::string s = guid_ + "," + name_ + ",";
    for (const bound& b : bound_)
        s += std::string(controls[b.control].sdl_name) + ":" + binding(controls[b.control], b.in) +
             ",";
    return s;
}

}  // namespace host
