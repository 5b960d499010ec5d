// The shape a stick draws, for the inspector: the trail of its last seconds,
// how round the outer edge of a full turn is, and the dead zone its rest
// needs.
//
// Positions are -1..+1 on each axis, the stop of the port's count rule at
// either end (host/sticks/stick_models.h), so that one figure means the same
// for every source: a pad, a script, the demo.
//
// Circularity error. The turn is cut into `shape_sectors` equal angular
// sectors about the centre (sector 0 starts at +X and they go the way of +Y).
// Each sector keeps the largest radius reached in it since the start or the
// last reset, counting only positions past `shape_edge_radius` (the outer
// edge, not the way out to it). The error is the mean, over the sectors so
// reached, of |r_max - 1|: the relative distance of the outer edge from the
// unit circle. A stick whose edge is a circle of full deflection gives 0; one
// that stops short at 0.9 everywhere gives 0.1; a square gate (corners at
// sqrt 2, clamped to the square as most pads are) gives about 0.166 with 36
// sectors. The figure is for a full turn once every sector has been reached,
// and is given before that with the count of sectors reached.
//
// Dead zone. The stick is at rest when, over a whole second, every position
// stays within `shape_rest_radius` of the centre. The dead zone that hides its
// noise is then the largest distance from the centre over that second: a
// round dead zone of that radius reads every one of those positions as the
// centre. It keeps the value of the last second at rest while the stick moves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace host {

inline constexpr std::size_t shape_sectors = 36;
inline constexpr double shape_edge_radius = 0.5;
inline constexpr double shape_rest_radius = 0.25;
// How far back the trail goes.
inline constexpr std::uint64_t shape_trail_us = 2'000'000;
// The time a stick must rest for a dead zone.
inline constexpr std::uint64_t shape_rest_us = 1'000'000;

struct stick_point {
    std::uint64_t t_us;
    double x, y;
};

struct shape_figures {
    std::size_t sectors_reached = 0;  // of shape_sectors
    bool full_turn() const { return sectors_reached == shape_sectors; }
    // The circularity error above, a fraction; nullopt before any sector is reached.
    std::optional<double> circularity_error;
    // The dead zone above, a fraction of full deflection; nullopt before a
    // second at rest.
    std::optional<double> rest_dead_zone;
};

class stick_shape {
  public:
    // The stick was at (x, y) at t_us; outside -1..+1 is clamped.
    void add(std::uint64_t t_us, double x, double y);
    // The edge starts again (the trail and the dead zone stay).
    void reset_edge();
    // The positions of the last shape_trail_us, oldest first.
    const std::deque<stick_point>& trail() const { return trail_; }
    shape_figures figures() const;

  private:
    std::deque<stick_point> trail_;
    std::array<double, shape_sectors> edge_{};  // 0: not reached
    std::optional<double> dead_zone_;
};

}  // namespace host
