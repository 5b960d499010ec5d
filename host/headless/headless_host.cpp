/*
 * Runs the program in virtual time, with script events taking the place of a user. The clock moves
 * only when the program sleeps or waits for a key, and time_moved then runs the events that have
 * come due before it checks the frame budget. A stop signal or a run cut short leaves through a
 * thrown host_abort, and finish settles the exit code after the end lines.
 */
#include "host/headless/headless_host.h"

#include <algorithm>
#include <limits>

#include "host/png/png_file.h"

namespace host {

namespace {
constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
}

headless_host::headless_host(script s, const stick_model& model, std::uint64_t frame_budget,
                             std::FILE* err)
    : runner_(std::move(s), model, err),
      err_(err),
      budget_frames_(frame_budget),
      budget_us_(platform::frame_start_us(frame_budget)) {
    // Needs runner_ and budget_us_ already set, to work out the first time worth checking.
    update_next_check();
}

void headless_host::attach(platform::machine& m) {
    m_ = &m;
    // The port gets its first state before any event runs, so a script with nothing at frame 0
    // still starts with the stick in place.
    refresh_port();
    // Frame-0 events happen before the program's first instruction.
    time_moved();
}

int headless_host::finish(platform::machine& m, int code) {
    m_ = &m;
    // A signal that ended the program skips the end lines too; one that comes
    // while they run stops them.
    runner_.run_at_end(*this);
    // A code that already equals the signal's exit code is not reported a second time.
    if (int sig = pending_stop_signal(); sig != 0 && code != stop_signal_exit_code(sig)) {
        std::fprintf(err_, "testmanette: %s\n", stop_signal_reason(sig));
        return stop_signal_exit_code(sig);
    }
    return runner_.exit_code(code);
}

void headless_host::sleep_until_us(std::uint64_t t_us) {
    check_stop_signal();
    if (t_us > now_us_)
        now_us_ = t_us;
    // One comparison covers both the next event and the budget, so most short sleeps cost no more
    // than this.
    if (now_us_ >= next_check_us_)
        time_moved();
}

void headless_host::wait_for_key() {
    // An event need not be a key, so the queue is looked at again after each jump.
    while (m_->keys_queued() == 0) {
        check_stop_signal();
        if (runner_.keys_left() == 0) {
            // No key can come any more; the script's other lines (pictures,
            // dumps, the stick) still run at their frames, then the run ends.
            std::uint64_t waiting_since = frame();
            // Ends when the script is finished, or earlier if time_moved throws because the budget
            // is spent.
            while (!runner_.finished()) {
                // The max keeps the clock from going back when the event is already due.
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
    return runner_.port_input();
}

std::vector<timed_device> headless_host::timed_devices(std::uint64_t t_us) const {
    const update_timing& u = runner_.stick_updates();
    if (u.empty())
        return {};
    return {timed_device{'A', u.figures_at(t_us)}};
}

void headless_host::time_moved() {
    run_due_events();
    if (now_us_ > budget_us_)
        cut_short("the frame budget of " + std::to_string(budget_frames_) + " frames is spent");
}

void headless_host::run_due_events() {
    if (m_ == nullptr)
        return;
    // A long sleep may jump past the budget; events beyond it must not run, so the due time stops
    // there and time_moved then cuts the run short.
    std::uint64_t due_us = std::min(now_us_, budget_us_);
    for (std::optional<std::uint64_t> f = runner_.next_frame();
         f && platform::frame_start_us(*f) <= due_us; f = runner_.next_frame()) {
        check_stop_signal();
        runner_.run_next(*this);
    }
    update_next_check();
}

void headless_host::update_next_check() {
    std::optional<std::uint64_t> f = runner_.next_frame();
    next_event_us_ = f ? platform::frame_start_us(*f) : never;
    // The budget's last microsecond still belongs to the run, as time_moved tests for strictly
    // later, so the check falls one past it. With no event left, never makes the budget the only
    // limit.
    next_check_us_ = std::min(next_event_us_, budget_us_ + 1);
}

bool headless_host::write_picture(const output_place& place, const rgb_image& image,
                                  std::string* error) {
    return write_png(place, image, error);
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

}  // namespace host
