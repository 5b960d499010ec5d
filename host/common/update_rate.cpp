#include "host/common/update_rate.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr std::uint64_t window_us = 1'000'000;
// Updates are kept for two seconds, so that the figures of a moment up to a
// second before the last update are whole.
constexpr std::uint64_t kept_us = 2 * window_us;

}  // namespace

void update_timing::update(std::uint64_t t_us) {
    if (!times_.empty()) {
        if (t_us == times_.back())
            return;
        if (t_us < times_.back())
            times_.clear();
    }
    times_.push_back(t_us);
    while (times_.front() + kept_us <= t_us)
        times_.pop_front();
}

update_figures update_timing::figures() const {
    return times_.empty() ? update_figures{} : figures_at(times_.back());
}

update_figures update_timing::figures_at(std::uint64_t now_us) const {
    update_figures f;
    // Updates after now_us are not yet (a host that asks for an earlier
    // moment than it has reached).
    const std::size_t end = static_cast<std::size_t>(
        std::upper_bound(times_.begin(), times_.end(), now_us) - times_.begin());
    std::size_t first = 0;
    while (first < end && times_[first] + window_us <= now_us)
        ++first;
    const std::size_t n = end - first;
    f.updates = static_cast<std::uint32_t>(n);
    if (n < 2)
        return f;
    const std::size_t intervals = n - 1;
    f.mean_interval_us =
        static_cast<double>(times_[end - 1] - times_[first]) / static_cast<double>(intervals);
    f.per_second = 1e6 / f.mean_interval_us;
    double squares = 0.0;
    f.shortest_interval_us = times_[first + 1] - times_[first];
    for (std::size_t i = first + 1; i < end; ++i) {
        const std::uint64_t d = times_[i] - times_[i - 1];
        f.shortest_interval_us = std::min(f.shortest_interval_us, d);
        f.longest_interval_us = std::max(f.longest_interval_us, d);
        const double e = static_cast<double>(d) - f.mean_interval_us;
        squares += e * e;
    }
    f.interval_sd_us = std::sqrt(squares / static_cast<double>(intervals));
    return f;
}

}  // namespace host
