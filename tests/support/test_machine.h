// A fresh emulated PC for a test, driven by a scriptable host with virtual time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/machine.h"

namespace testing_support {

// Virtual time: a microsecond per game-port read, sleeps jump the clock.
// Keys queued with `type` arrive when the program asks; a wait for a key with
// none left ends the run with host_abort{124}.
class test_host : public platform::host {
  public:
    std::uint64_t now_us() override { return now_; }
    void elapse_us(std::uint64_t us) override { now_ += us; }
    void sleep_until_us(std::uint64_t t) override {
        if (t > now_)
            now_ = t;
        ++sleeps;
    }
    void poll_input() override {}
    void wait_for_key() override;
    void present(const platform::machine&) override { ++frames_presented; }
    // The driver's events, as a tracing host would get them.
    struct driver_event {
        bool sample = false;  // false: a configuration
        platform::driver_state state{};
        std::uint64_t us = 0;  // the trigger's time for a sample, the time now otherwise
        bool interrupts_enabled = false;
    };
    void driver_sampled(const platform::driver_state& s, std::uint64_t trigger_us) override {
        driver_events.push_back({true, s, trigger_us, m != nullptr && m->interrupts_enabled()});
    }
    void driver_configured(const platform::driver_state& s, std::uint64_t now_us) override {
        driver_events.push_back({false, s, now_us, m != nullptr && m->interrupts_enabled()});
    }

    void type(std::uint8_t scan, std::uint8_t character) { pending_.push_back({scan, character}); }

    platform::machine* m = nullptr;
    std::uint64_t sleeps = 0;
    std::uint64_t frames_presented = 0;
    std::vector<driver_event> driver_events;

  private:
    std::uint64_t now_ = 0;
    std::deque<platform::keystroke> pending_;
};

// Owns a host and a machine and makes it the current one for its lifetime. The
// tester's modules start from a loaded program's state (reset_program_state) and
// the host's record of driver events starts empty, whatever ran before.
class fresh_machine {
  public:
    explicit fresh_machine(platform::machine_config config = {});
    ~fresh_machine();
    platform::machine& pc() { return *machine_; }
    test_host& host() { return host_; }

  private:
    test_host host_;
    std::unique_ptr<platform::machine> machine_;
};

// Runs f and returns the exit code the program ended with, or -1 when f returned.
template <typename F>
int exit_code_of(F&& f) {
    try {
        f();
    } catch (const platform::program_end& e) {
        return e.code;
    }
    return -1;
}

}  // namespace testing_support
