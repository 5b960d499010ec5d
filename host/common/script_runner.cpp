#include "host/common/script_runner.h"

#include <algorithm>

#include "host/common/dump.h"
#include "host/common/launch.h"
#include "host/common/quoted.h"
#include "host/common/stop_signal.h"

namespace host {

script_runner::script_runner(script s, const stick_model& model, std::FILE* err)
    : script_(std::move(s)), model_(&model), err_(err) {
    for (std::size_t i = 0; i < script_.timed.size(); ++i)
        if (script_.timed.command(i) == script_command::key)
            ++keys_left_;
    // Once, before the run: a folder swapped meanwhile changes nothing. One
    // that cannot be opened fails each output in its turn.
    folder_.open(script_.output_folder, nullptr);
}

std::optional<std::uint64_t> script_runner::next_frame() const {
    if (finished())
        return std::nullopt;
    return script_.timed.frame(next_);
}

void script_runner::run_next(script_sink& sink) {
    if (finished())
        return;
    const script_event e = script_.timed[next_++];
    apply(e, sink);
}

void script_runner::run_due(std::uint64_t frame, script_sink& sink) {
    while (!finished() && pending_stop_signal() == 0 && script_.timed.frame(next_) <= frame)
        run_next(sink);
}

void script_runner::run_at_end(script_sink& sink) {
    for (std::size_t i = 0; i < script_.at_end.size() && pending_stop_signal() == 0; ++i)
        apply(script_.at_end[i], sink);
}

output_place script_runner::place_of(const script_event& e) const {
    return {&folder_, e.name, e.file};
}

int script_runner::exit_code(int code) const {
    return output_error_ ? exit_output_error : code;
}

void script_runner::apply(const script_event& e, script_sink& sink) {
    // What a device would report; the raw counts and lines, and plugging,
    // are the port's, not the stick's.
    const bool update = e.command == script_command::stick || e.command == script_command::press ||
                        e.command == script_command::release || e.command == script_command::hat;
    if (update && !e.at_end)
        stick_updates_.update(platform::frame_start_us(e.frame));
    if (stick_.apply(e)) {
        sink.port(port_input());
        return;
    }
    std::string error;
    switch (e.command) {
        case script_command::key:
            if (keys_left_ > 0)
                --keys_left_;
            sink.key(e.key);
            return;
        // A write cut short by a stop signal is no failure of the output:
        // the run ends as the signal says.
        case script_command::shot:
            if (pending_stop_signal() == 0 &&
                !sink.write_picture(place_of(e), render_screen(sink.shown()), &error) &&
                pending_stop_signal() == 0)
                output_failed(e, error);
            return;
        case script_command::dump:
            if (pending_stop_signal() == 0 && !write_dump(place_of(e), sink.shown(), &error) &&
                pending_stop_signal() == 0)
                output_failed(e, error);
            return;
        default:
            return;  // the stick's own lines, handled above
    }
}

void script_runner::output_failed(const script_event& e, const std::string& reason) {
    std::fprintf(err_, "%s:%zu: %s\n", shown_path(script_.source).c_str(), e.line,
                 escaped(reason, 2 * quoted_path_length).c_str());
    output_error_ = true;
}

std::optional<script_event> first_line_outside(const script& s,
                                               std::initializer_list<script_command> allowed) {
    for (std::size_t i = 0; i < s.timed.size(); ++i)
        if (std::find(allowed.begin(), allowed.end(), s.timed.command(i)) == allowed.end())
            return s.timed[i];
    if (!s.at_end.empty())
        return s.at_end.front();
    return std::nullopt;
}

}  // namespace host
