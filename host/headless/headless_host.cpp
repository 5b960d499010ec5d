#include "host/headless/headless_host.h"

#include <algorithm>
#include <limits>

#include "host/common/png_file.h"
#include "host/common/screen.h"
#include "host/headless/dump.h"
#include "host/headless/quoted.h"

namespace host {

namespace {
constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
}

headless_host::headless_host(script s, const stick_model& model, std::uint64_t frame_budget,
                             std::FILE* err)
    : script_(std::move(s)),
      model_(&model),
      err_(err),
      budget_frames_(frame_budget),
      budget_us_(platform::frame_start_us(frame_budget)) {
    keys_left_ = static_cast<std::size_t>(
        std::count_if(script_.timed.begin(), script_.timed.end(),
                      [](const script_event& e) { return e.command == script_command::key; }));
    update_next_check();
}

void headless_host::attach(platform::machine& m) {
    m_ = &m;
    refresh_port();
    // Frame-0 events happen before the program's first instruction.
    time_moved();
}

int headless_host::finish(platform::machine& m, int code) {
    m_ = &m;
    for (const script_event& e : script_.at_end)
        apply(e);
    return output_error_ ? exit_output_error : code;
}

void headless_host::sleep_until_us(std::uint64_t t_us) {
    check_stop_signal();
    if (t_us > now_us_)
        now_us_ = t_us;
    if (now_us_ >= next_check_us_)
        time_moved();
}

void headless_host::wait_for_key() {
    while (m_->keys_queued() == 0) {
        check_stop_signal();
        if (keys_left_ == 0) {
            // No key can come any more; the script's other lines (pictures,
            // dumps, the stick) still run at their frames, then the run ends.
            std::uint64_t waiting_since = frame();
            while (next_event_ < script_.timed.size()) {
                now_us_ = std::max(now_us_, next_event_us_);
                time_moved();
            }
            cut_short("the program waits for a key at frame " + std::to_string(waiting_since) +
                      " and the script has none left");
        }
        // Nothing can happen before the next event: jump to it.
        now_us_ = std::max(now_us_, next_event_us_);
        time_moved();
    }
}

platform::game_port_input headless_host::port_input() const {
    return stick_.port_input(*model_);
}

void headless_host::time_moved() {
    run_due_events();
    if (now_us_ > budget_us_)
        cut_short("the frame budget of " + std::to_string(budget_frames_) + " frames is spent");
}

void headless_host::run_due_events() {
    if (m_ == nullptr)
        return;
    std::uint64_t due_us = std::min(now_us_, budget_us_);
    while (next_event_ < script_.timed.size() &&
           platform::frame_start_us(script_.timed[next_event_].frame) <= due_us) {
        // Advance first: apply() may end up here again through the machine.
        const script_event& e = script_.timed[next_event_++];
        apply(e);
    }
    update_next_check();
}

void headless_host::update_next_check() {
    next_event_us_ = next_event_ < script_.timed.size()
                         ? platform::frame_start_us(script_.timed[next_event_].frame)
                         : never;
    next_check_us_ = std::min(next_event_us_, budget_us_ + 1);
}

void headless_host::apply(const script_event& e) {
    if (stick_.apply(e)) {
        refresh_port();
        return;
    }
    switch (e.command) {
        case script_command::key:
            if (keys_left_ > 0)
                --keys_left_;
            m_->push_key(e.key);
            return;
        case script_command::shot: {
            std::string error;
            if (!write_png(e.file.string(), render_screen(*m_), &error))
                output_failed(e, error);
            return;
        }
        case script_command::dump: {
            std::string error;
            if (!write_dump(e.file, *m_, &error))
                output_failed(e, error);
            return;
        }
        default:
            return;  // the stick's own lines, handled above
    }
}

void headless_host::refresh_port() {
    if (m_ != nullptr)
        m_->plug_game_port(port_input());
}

void headless_host::stop_on_signal() {
    int sig = pending_stop_signal();
    throw platform::host_abort{stop_signal_exit_code(sig), stop_signal_reason(sig)};
}

void headless_host::cut_short(const std::string& reason) {
    throw platform::host_abort{exit_cut_short, reason};
}

void headless_host::output_failed(const script_event& e, const std::string& reason) {
    // The run goes on, so that later pictures still come; the exit code tells.
    std::fprintf(err_, "%s:%zu: %s\n", shown_path(script_.source).c_str(), e.line,
                 escaped(reason, 2 * quoted_path_length).c_str());
    output_error_ = true;
}

}  // namespace host
