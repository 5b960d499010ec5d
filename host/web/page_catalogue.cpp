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

std::string json_string(std::string_view text) {
    std::string s;
    append_json_string(s, text);
    return s;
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

template <typename F>
std::string json_list(std::size_t count, F item) {
    std::string s = "[";
    for (std::size_t i = 0; i < count; ++i)
        s += (i == 0 ? "" : ",") + item(i);
    return s + "]";
}

}  // namespace

namespace {

// A model as the page has it: its name, summary, legend, and where each
// control of the standard numbering arrives.
std::string model_json(const stick_model& model) {
    const std::vector<legend_line> legend = gamepad_legend(model);
    return "{\"name\":" + json_string(model.name) + ",\"summary\":" + json_string(model.summary) +
           ",\"legend\":" +
           json_list(legend.size(),
                     [&](std::size_t i) {
                         return "{\"control\":" + json_string(legend[i].control) +
                                ",\"reaches\":" + json_string(legend[i].reaches) +
                                ",\"on_port\":" + (legend[i].on_port ? "true" : "false") + "}";
                     }) +
           ",\"buttons\":" +
           json_list(
               standard_buttons,
               [&](std::size_t i) { return json_string(standard_button_reaches(model, i)); }) +
           ",\"axes\":" +
           json_list(std::size(standard_axes),
                     [&](std::size_t i) {
                         return json_string(pad_axis_reaches(model, standard_axes[i]));
                     }) +
           "}";
}

}  // namespace

std::string page_catalogue_json() {
    const auto models = stick_models();
    std::string s = "{\"sticks\":" +
                    json_list(models.size(), [&](std::size_t m) { return model_json(models[m]); });
    s += ",\"leads\":" + json_list(2, [](std::size_t lead) {
             return model_json(y_cable_lead(static_cast<int>(lead)));
         });
    const auto videos = platform::adapter_profiles();
    s += ",\"videos\":" + json_list(videos.size(), [&](std::size_t v) {
             return "{\"name\":" + json_string(videos[v].name) +
                    ",\"summary\":" + json_string(videos[v].summary) +
                    ",\"faulty\":" + (videos[v].faulty ? "true" : "false") + "}";
         });
    s += ",\"buttons\":" + json_list(standard_buttons, [](std::size_t i) {
             return json_string(standard_button_name(i));
         });
    s += ",\"axes\":" + json_list(std::size(standard_axes), [](std::size_t i) {
             return json_string(pad_axis_name(standard_axes[i]));
         });
    return s + "}";
}

}  // namespace host
