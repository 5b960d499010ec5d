// The shape figures of known paths: circles, a square gate, a noisy rest.
#include "host/common/stick_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

// 100 positions a second.
std::vector<host::stick_point> timed(const std::vector<std::pair<double, double>>& xy) {
    std::vector<host::stick_point> v;
    for (std::size_t i = 0; i < xy.size(); ++i)
        v.push_back({i * 10'000, xy[i].first, xy[i].second});
    return v;
}

// Both ends are included, giving steps + 1 positions counterclockwise from (radius, 0). A full
// turn in 720 steps therefore puts a position every half degree, about 20 in each 10-degree
// sector.
std::vector<std::pair<double, double>> arc(double radius, double turns, int steps) {
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2.0 * pi * turns * i / steps;
        v.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return v;
}

// The square gate's edge, its corners at (+-1, +-1).
std::vector<std::pair<double, double>> square(int steps_a_side) {
    std::vector<std::pair<double, double>> v;
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < steps_a_side; ++i) {
            // t starts at -1 and stops just short of 1, so each corner is added once, by the side
            // that starts there. Side 0 ends just below (1, 1) and side 1 opens with exactly that
            // point.
            const double t = -1.0 + 2.0 * i / steps_a_side;
            switch (side) {
                case 0:
                    v.push_back({1.0, t});
                    break;
                case 1:
                    v.push_back({-t, 1.0});
                    break;
                case 2:
                    v.push_back({-1.0, -t});
                    break;
                default:
                    v.push_back({t, -1.0});
                    break;
            }
        }
    }
    return v;
}

// +-0.02 on X and +-0.03 on Y about the centre, for `seconds`.
std::vector<std::pair<double, double>> noisy_rest(double seconds) {
    std::vector<std::pair<double, double>> v;
    // Both axes reach their widest together when i is a multiple of 6. The farthest position is
    // then (0.02, 0.03), about 0.036 from the centre, which is the dead zone the tests expect.
    for (int i = 0; i < seconds * 100; ++i)
        v.push_back({i % 2 == 0 ? 0.02 : -0.02, i % 3 == 0 ? 0.03 : -0.01});
    return v;
}

// The fold over the comma operator appends the parts from left to right. Since timed stamps the
// joined path afterwards, the clock runs on across the seams.
template <typename... P>
std::vector<std::pair<double, double>> then(P... parts) {
    std::vector<std::pair<double, double>> v;
    (v.insert(v.end(), parts.begin(), parts.end()), ...);
    return v;
}

// The square gate's error with 36 sectors of 10 degrees: a sector's outer
// edge is farthest at its end nearest a corner, at 1 / cos of that end's
// angle from the nearest axis. In each quarter the nine sectors reach
// 1/cos 10, 20, 30, 40 degrees, sqrt 2 (the corner's sector), then 40, 30,
// 20, 10 again.
double square_error() {
    // One quarter is enough because the four are alike. The corner's sector adds about 0.414 and
    // the eight others about 1.079 together, so the mean over nine is about 0.166.
    double sum = std::sqrt(2.0) - 1.0;
    for (int deg : {10, 20, 30, 40})
        sum += 2.0 * (1.0 / std::cos(deg * pi / 180.0) - 1.0);
    return sum / 9.0;
}

TEST(StickShape, FiguresOfKnownPaths) {
    // The error is the mean distance of the reached sectors' farthest positions from 1, so a
    // circle at 0.9 gives 0.1. An arc of 0.49 turns ends at 176.4 degrees and touches 18 sectors.
    // The square gets a looser tolerance because its positions are 0.001 apart and can miss a
    // sector's exact end. The row with a push to 0.3 lasts over a second in all, but neither rest
    // does so alone, and 0.3 is too near the centre to reach a sector.
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> path;
        std::size_t sectors;
        std::optional<double> error;  // within `tolerance`
        double tolerance;
        std::optional<double> dead_zone;
    } rows[] = {
        {"a drawn circle of full deflection", arc(1.0, 1.0, 720), 36, 0.0, 1e-9, std::nullopt},
        {"a circle that stops short at 0.9", arc(0.9, 1.0, 720), 36, 0.1, 1e-9, std::nullopt},
        {"most of half a turn: its sectors, the figure so far", arc(1.0, 0.49, 360), 18, 0.0, 1e-9,
         std::nullopt},
        {"a square gate", square(2000), 36, square_error(), 1e-3, std::nullopt},
        {"a noisy rest reaches no sector; its dead zone hides the widest noise", noisy_rest(1.5), 0,
         std::nullopt, 0.0, std::hypot(0.02, 0.03)},
        {"less than a second at rest gives no dead zone", noisy_rest(0.9), 0, std::nullopt, 0.0,
         std::nullopt},
        {"the last rest's dead zone stays while the stick turns",
         then(noisy_rest(1.5), arc(1.0, 1.0, 720)), 36, 0.0, 1e-9, std::hypot(0.02, 0.03)},
        {"a stick pushed off the centre now and then is not at rest",
         then(noisy_rest(0.5), std::vector<std::pair<double, double>>{{0.3, 0.0}}, noisy_rest(0.9)),
         0, std::nullopt, 0.0, std::nullopt},
        {"the way out to the edge is not the edge",
         std::vector<std::pair<double, double>>{{0.2, 0.0}, {0.5, 0.0}, {0.8, 0.0}}, 1, 0.2, 1e-9,
         std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh shape for each row keeps the edge and dead zone of one path out of the next.
        host::stick_shape shape;
        for (const host::stick_point& p : timed(r.path))
            shape.add(p.t_us, p.x, p.y);
        const host::shape_figures f = shape.figures();
        EXPECT_EQ(f.sectors_reached, r.sectors);
        // Comparing presence first, and stopping on a mismatch, keeps the dereference below from
        // touching an empty optional.
        ASSERT_EQ(f.circularity_error.has_value(), r.error.has_value());
        if (r.error) {
            EXPECT_NEAR(*f.circularity_error, *r.error, r.tolerance);
        }
        ASSERT_EQ(f.rest_dead_zone.has_value(), r.dead_zone.has_value());
        if (r.dead_zone) {
            EXPECT_NEAR(*f.rest_dead_zone, *r.dead_zone, 1e-12);
        }
    }
}

TEST(StickShape, TheTrailKeepsTheLastTwoSecondsAndAResetStartsTheEdgeAgain) {
    host::stick_shape shape;
    for (const host::stick_point& p : timed(arc(0.9, 1.0, 360)))
        shape.add(p.t_us, p.x, p.y);
    // 361 positions over 3.6 s: the last two seconds' 200 stay.
    ASSERT_EQ(shape.trail().size(), 200u);
    // The window leaves out a position exactly two seconds old: 1,600,000 is dropped and 1,610,000
    // is the oldest kept, which makes 200 positions.
    EXPECT_EQ(shape.trail().front().t_us, 1'610'000u);
    EXPECT_EQ(shape.trail().back().t_us, 3'600'000u);
    shape.reset_edge();
    EXPECT_EQ(shape.figures().sectors_reached, 0u);
    EXPECT_FALSE(shape.figures().circularity_error.has_value());
    shape.add(3'610'000, 1.0, 0.0);
    EXPECT_EQ(shape.figures().sectors_reached, 1u);
    EXPECT_NEAR(*shape.figures().circularity_error, 0.0, 1e-12);
    // The reset cleared the edge but not the trail. The new position pushed out the one at
    // 1,610,000, so the size stays the same.
    EXPECT_EQ(shape.trail().size(), 200u);
    // Out of range and not-a-number positions are clamped and centred.
    shape.add(3'620'000, 5.0, std::nan(""));
    // The x of 5 is clamped to 1 and the NaN y becomes 0, so neither can spoil later figures.
    EXPECT_EQ(shape.trail().back().x, 1.0);
    EXPECT_EQ(shape.trail().back().y, 0.0);
}

}  // namespace
