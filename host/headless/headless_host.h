// The headless host: no window and no clock. Virtual time moves by one
// microsecond per game-port read, jumps to the retrace the program waits for,
// and jumps to the next scripted event while the program waits for a key (when
// no key is left, through the remaining events to the end of the run), so
// a run takes as long as the emulation needs and gives the same bytes on
// every machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/launch.h"
#include "host/common/script.h"
#include "host/common/script_runner.h"
#include "host/common/stop_signal.h"
#include "host/sticks/stick_models.h"

namespace host {

class headless_host final : public launch_host, private script_sink {
  public:
    // `frame_budget`: the run is cut (exit_cut_short) once virtual time passes
    // the start of that frame. Messages go to `err`.
    headless_host(script s, const stick_model& model, std::uint64_t frame_budget,
                  std::FILE* err = stderr);

    void attach(platform::machine& m) override;
    int finish(platform::machine& m, int code) override;

    std::uint64_t now_us() override { return now_us_; }
    void elapse_us(std::uint64_t us) override {
        now_us_ += us;
        if (now_us_ >= next_check_us_)
            time_moved();
    }
    void sleep_until_us(std::uint64_t t_us) override;
    void poll_input() override {
        check_stop_signal();
        if (now_us_ >= next_check_us_)
            time_moved();
    }
    void wait_for_key() override;
    void present(const platform::machine&) override { ++frames_presented_; }

    // Frames (1/70 s ticks) since the start.
    std::uint64_t frame() const { return platform::frame_at_us(now_us_); }
    std::uint64_t frames_presented() const { return frames_presented_; }
    // What the port shows now, from the stick model and the raw commands.
    platform::game_port_input port_input() const;
    // The scripted stick, once it has had a line of its own.
    std::vector<timed_device> timed_devices(std::uint64_t t_us) const override;

  private:
    void time_moved();
    // A SIGINT, SIGTERM or SIGHUP ends the run here, between two steps of the program.
    void check_stop_signal() {
        if (pending_stop_signal() != 0)
            stop_on_signal();
    }
    [[noreturn]] void stop_on_signal();
    void run_due_events();
    void refresh_port();
    void update_next_check();
    [[noreturn]] void cut_short(const std::string& reason);

    // What the script does, through the runner.
    void key(const platform::keystroke& k) override { m_->push_key(k); }
    void port(const platform::game_port_input& input) override { m_->plug_game_port(input); }
    const platform::machine& shown() const override { return *m_; }
    bool write_picture(const output_place& place, const rgb_image& image,
                       std::string* error) override;

    script_runner runner_;
    std::FILE* err_;
    platform::machine* m_ = nullptr;

    std::uint64_t now_us_ = 0;
    std::uint64_t budget_frames_ = 0;
    std::uint64_t budget_us_ = 0;
    std::uint64_t next_event_us_ = 0;  // UINT64_MAX when none is left
    std::uint64_t next_check_us_ = 0;  // the earlier of the next event and the end of the budget
    std::uint64_t frames_presented_ = 0;
};

// The headless run: loads the script (exit_usage with "FILE:LINE: reason" on
// err when it is refused), plays it in virtual time, returns the exit code.
int run_headless(const launch_options& options, run_streams streams = {});

}  // namespace host
