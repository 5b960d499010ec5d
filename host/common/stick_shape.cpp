/*
 * Each added point feeds the trail, the largest radius of its sector and the rest dead zone, which
 * is measured by walking back over the trail. Times must not go backwards, since trimming and the
 * rest test both compare with the oldest point.
 */
#include "host/common/stick_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {

void stick_shape::add(std::uint64_t t_us, double x, double y) {
    // clamp would let a NaN through, so non-finite input counts as centred.
    x = std::isfinite(x) ? std::clamp(x, -1.0, 1.0) : 0.0;
    y = std::isfinite(y) ? std::clamp(y, -1.0, 1.0) : 0.0;
    while (!trail_.empty() && trail_.front().t_us + shape_trail_us <= t_us)
        trail_.pop_front();
    trail_.push_back({t_us, x, y});

    const double r = std::hypot(x, y);
    if (r > shape_edge_radius) {
        double turn = std::atan2(y, x) / (2.0 * std::numbers::pi);
        if (turn < 0.0)
            turn += 1.0;
        // For (0, -1) turn is -0.25, then 0.75, which gives sector 27. The min catches a tiny
        // negative angle that rounds up to a whole turn and would index past the end.
        const std::size_t sector =
            std::min(static_cast<std::size_t>(turn * shape_sectors), shape_sectors - 1);
        edge_[sector] = std::max(edge_[sector], r);
    }

    // At rest when a whole second of the trail stays near the centre. The
    // trail holds a second only once its oldest point is a second old.
    if (trail_.front().t_us + shape_rest_us > t_us)
        return;
    double widest = 0.0;
    // Newest first, up to and including the first point at least a second old.
    for (auto it = trail_.rbegin(); it != trail_.rend(); ++it) {
        const double d = std::hypot(it->x, it->y);
        if (d > shape_rest_radius)
            return;
        widest = std::max(widest, d);
        if (it->t_us + shape_rest_us <= t_us)
            break;
    }
    dead_zone_ = widest;
}

void stick_shape::reset_edge() {
    edge_.fill(0.0);
}

shape_figures stick_shape::figures() const {
    shape_figures f;
    f.rest_dead_zone = dead_zone_;
    double sum = 0.0;
    for (double r : edge_) {
        if (r == 0.0)
            continue;
        ++f.sectors_reached;
        sum += std::abs(r - 1.0);
    }
    if (f.sectors_reached != 0)
        f.circularity_error = sum / static_cast<double>(f.sectors_reached);
    return f;
}

}  // namespace host
