#include "host/web/page_catalogue.h"

#include <string_view>

#include "host/common/gamepad.h"
#include "host/sticks/stick_models.h"
#include "host/web/web_gamepad.h"
#include "platform/vbe.h"

namespace host {

namespace {

// `text` as a JSON string, at the end of `out`. The characters go onto the
// caller's string, in a function of their own (not inlined): in the page,
// exceptions are JavaScript's, and while a string of this function's own was
// alive each character appended was a call out to JavaScript and back,
// thousands of them before the first frame.
[[gnu::noinline]] void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

constexpr pad_axis standard_axes[] = {pad_axis::left_x, pad_axis::left_y, pad_axis::right_x,
                                      pad_axis::right_y};

// The standard numbering's button `index`: the triggers are 6 and 7.
std::string_view standard_button_name(std::size_t index) {
    if (std::optional<pad_button> b = standard_button(index))
        return pad_button_name(*b);
    return pad_axis_name(index == 6 ? pad_axis::left_trigger : pad_axis::right_trigger);
}

std::string standard_button_reaches(const stick_model& model, std::size_t index) {
    if (std::optional<pad_button> b = standard_button(index))
        return pad_button_reaches(model, *b);
    return pad_axis_reaches(model, index == 6 ? pad_axis::left_trigger : pad_axis::right_trigger);
}

// The JSON is appended to the one string, by functions that hold no string
// or vector of their own across the appends (the same reason as above).
[[gnu::noinline]] void append_legend_json(std::string& out,
                                          const std::vector<legend_line>& legend) {
    out += '[';
    for (std::size_t i = 0; i < legend.size(); ++i) {
        out += i == 0 ? "{\"control\":" : ",{\"control\":";
        append_json_string(out, legend[i].control);
        out += ",\"reaches\":";
        append_json_string(out, legend[i].reaches);
        out += ",\"on_port\":";
        out += legend[i].on_port ? "true}" : "false}";
    }
    out += ']';
}

// A model as the page has it: its name, summary, legend, and where each
// control of the standard numbering arrives.
void append_model_json(std::string& out, const stick_model& model) {
    out += "{\"name\":";
    append_json_string(out, model.name);
    out += ",\"summary\":";
    append_json_string(out, model.summary);
    out += ",\"legend\":";
    append_legend_json(out, gamepad_legend(model));
    out += ",\"buttons\":[";
    for (std::size_t i = 0; i < standard_buttons; ++i) {
        if (i != 0)
            out += ',';
        append_json_string(out, standard_button_reaches(model, i));
    }
    out += "],\"axes\":[";
    for (std::size_t i = 0; i < std::size(standard_axes); ++i) {
        if (i != 0)
            out += ',';
        append_json_string(out, pad_axis_reaches(model, standard_axes[i]));
    }
    out += "]}";
}

}  // namespace

std::string page_catalogue_json() {
    std::string s = "{\"sticks\":[";
    const auto models = stick_models();
    for (std::size_t m = 0; m < models.size(); ++m) {
        if (m != 0)
            s += ',';
        append_model_json(s, models[m]);
    }
    s += "],\"leads\":[";
    for (int lead = 0; lead < 2; ++lead) {
        if (lead != 0)
            s += ',';
        append_model_json(s, y_cable_lead(lead));
    }
    s += "],\"videos\":[";
    const auto videos = platform::adapter_profiles();
    for (std::size_t v = 0; v < videos.size(); ++v) {
        s += v == 0 ? "{\"name\":" : ",{\"name\":";
        append_json_string(s, videos[v].name);
        s += ",\"summary\":";
        append_json_string(s, videos[v].summary);
        s += ",\"faulty\":";
        s += videos[v].faulty ? "true}" : "false}";
    }
    s += "],\"buttons\":[";
    for (std::size_t i = 0; i < standard_buttons; ++i) {
        if (i != 0)
            s += ',';
        append_json_string(s, standard_button_name(i));
    }
    s += "],\"axes\":[";
    for (std::size_t i = 0; i < std::size(standard_axes); ++i) {
        if (i != 0)
            s += ',';
        append_json_string(s, pad_axis_name(standard_axes[i]));
    }
    s += "]}";
    return s;
}

}  // namespace host
