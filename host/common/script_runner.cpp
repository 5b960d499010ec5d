#include "host/common/script_runner.h"

#include <algorithm>

#include "host/common/dump.h"
#include "host/common/launch.h"
#include "host/common/quoted.h"

namespace host {

script_runner::script_runner(script s, const stick_model& model, std::FILE* err)
    : script_(std::move(s)), model_(&model), err_(err) {
    keys_left_ = static_cast<std::size_t>(
        std::count_if(script_.timed.begin(), script_.timed.end(),
                      [](const script_event& e) { return e.command == script_command::key; }));
}

std::optional<std::uint64_t> script_runner::next_frame() const {
    if (finished())
        return std::nullopt;
    return script_.timed[next_].frame;
}

void script_runner::run_next(script_sink& sink) {
    if (finished())
        return;
    const script_event& e = script_.timed[next_++];
    apply(e, sink);
}

void script_runner::run_due(std::uint64_t frame, script_sink& sink) {
    while (!finished() && script_.timed[next_].frame <= frame)
        run_next(sink);
}

void script_runner::run_at_end(script_sink& sink) {
    for (const script_event& e : script_.at_end)
        apply(e, sink);
}

int script_runner::exit_code(int code) const {
    return output_error_ ? exit_output_error : code;
}

void script_runner::apply(const script_event& e, script_sink& sink) {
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
        case script_command::shot:
            if (!sink.write_picture(e.file, render_screen(sink.shown()), &error))
                output_failed(e, error);
            return;
        case script_command::dump:
            if (!write_dump(e.file, sink.shown(), &error))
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

const script_event* first_line_outside(const script& s,
                                       std::initializer_list<script_command> allowed) {
    for (const script_event& e : s.timed)
        if (std::find(allowed.begin(), allowed.end(), e.command) == allowed.end())
            return &e;
    if (!s.at_end.empty())
        return &s.at_end.front();
    return nullptr;
}

}  // namespace host
