// The keyboard's own repeat, as an AT keyboard starts up: the key pressed
// last, while it stays down, types its keystroke again after 500 ms and then
// 10.9 times a second. Shared by the window and the page, which both give the
// desktop's own repeat no say, so the rate is the PC's.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace host {

class typematic {
  public:
    static constexpr std::uint64_t delay_us = 500'000;
    static constexpr std::uint64_t period_us = 91'743;  // 1/10.9 s

    // `k` is what the press of the key `key_id` typed. The id is the front
    // end's own name for a physical key (SDL's scancode, a USB usage).
    void pressed(std::uint32_t key_id, platform::keystroke k, std::uint64_t now_us);
    void released(std::uint32_t key_id);
    // The repeats due by `now_us`, in order.
    void repeat(std::uint64_t now_us, std::vector<platform::keystroke>& out);

  private:
    bool held_ = false;
    std::uint32_t key_id_ = 0;
    platform::keystroke key_{};
    std::uint64_t next_us_ = 0;
};

}  // namespace host
