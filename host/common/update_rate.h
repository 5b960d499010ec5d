// A device's own update rate, from the times it says it updated: an SDL
// event's timestamp in the window, a Gamepad API pad's `timestamp` in the
// page. Updates that carry the same time are one update (SDL gives a
// millisecond to each of the events of one report), so a device read more
// often than its clock ticks shows that clock's rate at most.
//
// Over the updates of the last second of the device's own clock (up to and
// including the last one): their number, the mean interval between
// consecutive ones and its spread (standard deviation, smallest and
// largest). The rate is one second over the mean interval, so that a second
// that has just begun does not read low.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace host {

struct update_figures {
    std::uint32_t updates = 0;  // of the last second
    // Nullopt with fewer than two updates in the last second.
    std::optional<double> per_second;
    double mean_interval_us = 0.0;
    double interval_sd_us = 0.0;
    std::uint64_t shortest_interval_us = 0;
    std::uint64_t longest_interval_us = 0;
};

class update_timing {
  public:
    // The device updated at t_us of its own clock. A time before the last
    // (a clock that started again: a device plugged in anew) starts the
    // figures again.
    void update(std::uint64_t t_us);
    void clear() { times_.clear(); }
    // No update since the start or the last clear.
    bool empty() const { return times_.empty(); }
    // As of the last update.
    update_figures figures() const;
    // As of `now_us` of the device's clock: a device that has gone quiet
    // has fewer updates in the last second, and none after a second; those
    // after now_us do not count.
    update_figures figures_at(std::uint64_t now_us) const;

  private:
    std::deque<std::uint64_t> times_;  // of the last two seconds, oldest first
};

}  // namespace host
