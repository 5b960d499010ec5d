#include "host/common/update_rate.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr std::uint64_t window_us = 1'000'000;

}  // namespace

void update_timing::update(std::uint64_t t_us) {
    if (!times_.empty()) {
        if (t_us == times_.back())
            return;
        if (t_us < times_.back())
            times_.clear();
    }
    times_.push_back(t_us);
    while (times_.front() + window_us <= t_us)
        times_.pop_front();
}

update_figures update_timing::figures() const {
    return times_.empty() ? update_figures{} : figures_at(times_.back());
}

update_figures update_timing::figures_at(std::uint64_t now_us) const {
    update_figures f;
    std::size_t first = 0;
    while (first < times_.size() && times_[first] + window_us <= now_us)
        ++first;
    const std::size_t n = times_.size() - first;
    f.updates = static_cast<std::uint32_t>(n);
    if (n < 2)
        return f;
    const std::size_t intervals = n - 1;
    f.mean_interval_us =
        static_cast<double>(times_.back() - times_[first]) / static_cast<double>(intervals);
    f.per_second = 1e6 / f.mean_interval_us;
    double squares = 0.0;
    f.shortest_interval_us = times_[first + 1] - times_[first];
    for (std::size_t i = first + 1; i < times_.size(); ++i) {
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
