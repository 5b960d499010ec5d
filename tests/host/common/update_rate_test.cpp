// A device's update rate from the times of its updates.
#include "host/common/update_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Updates every `step_us` over `seconds`, the n-th at n x step_us + jitter(n).
std::vector<std::uint64_t> every(std::uint64_t step_us, double seconds,
                                 std::int64_t (*jitter)(std::uint64_t) = nullptr) {
    std::vector<std::uint64_t> v;
    for (std::uint64_t n = 0; n * step_us <= seconds * 1e6; ++n)
        v.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(n * step_us) +
                                               (jitter ? jitter(n) : 0)));
    return v;
}

TEST(UpdateRate, FiguresOfKnownUpdateTimes) {
    const struct {
        const char* what;
        std::vector<std::uint64_t> times;
        std::uint32_t updates;
        std::optional<double> per_second;
        double mean_us, sd_us;
        std::uint64_t shortest_us, longest_us;
        double within = 1e-9;  // of the rate, the mean and the spread, relative
    } rows[] = {
        {"250 a second for two seconds", every(4'000, 2.0), 250, 250.0, 4000.0, 0.0, 4000, 4000},
        {"125 a second, every update told three times (SDL's events of one report)",
         [] {
             std::vector<std::uint64_t> v;
             for (std::uint64_t t : every(8'000, 2.0))
                 v.insert(v.end(), {t, t, t});
             return v;
         }(),
         125, 125.0, 8000.0, 0.0, 8000, 8000},
        // The last second's 249 intervals are 125 of 5 ms and 124 of 3 ms.
        {"every 3 ms and 5 ms in turn: about 250 a second, spread about 1 ms",
         every(4'000, 2.0, [](std::uint64_t n) -> std::int64_t { return n % 2 == 0 ? 0 : -1000; }),
         250, 250.0, 4000.0, 1000.0, 3000, 5000, 0.002},
        {"a 1 ms clock read at 1000 a second", every(1'000, 1.5), 1000, 1000.0, 1000.0, 0.0, 1000,
         1000},
        {"one update: no rate yet", {5'000}, 1, std::nullopt, 0.0, 0.0, 0, 0},
        {"a silence of over a second leaves only the last update",
         {0, 10'000, 20'000, 1'500'000},
         1,
         std::nullopt,
         0.0,
         0.0,
         0,
         0},
        {"a clock that starts again starts the figures again",
         {5'000'000, 5'010'000, 5'020'000, 1'000, 11'000},
         2,
         100.0,
         10000.0,
         0.0,
         10000,
         10000},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        host::update_timing timing;
        for (std::uint64_t t : r.times)
            timing.update(t);
        const host::update_figures f = timing.figures();
        EXPECT_EQ(f.updates, r.updates);
        ASSERT_EQ(f.per_second.has_value(), r.per_second.has_value());
        if (r.per_second) {
            EXPECT_NEAR(*f.per_second, *r.per_second, *r.per_second * r.within);
        }
        EXPECT_NEAR(f.mean_interval_us, r.mean_us, r.mean_us * r.within);
        EXPECT_NEAR(f.interval_sd_us, r.sd_us, r.sd_us * r.within);
        EXPECT_EQ(f.shortest_interval_us, r.shortest_us);
        EXPECT_EQ(f.longest_interval_us, r.longest_us);
    }
}

TEST(UpdateRate, ADeviceThatGoesQuietHasFewerUpdatesInTheLastSecond) {
    host::update_timing timing;
    for (std::uint64_t t : every(10'000, 1.0))
        timing.update(t);
    EXPECT_EQ(timing.figures_at(1'000'000).updates, 100u);
    EXPECT_NEAR(*timing.figures_at(1'000'000).per_second, 100.0, 1e-9);
    // Half a second later only the updates after 0.5 s are of the last second.
    EXPECT_EQ(timing.figures_at(1'500'000).updates, 50u);
    EXPECT_NEAR(*timing.figures_at(1'500'000).per_second, 100.0, 1e-9);
    EXPECT_EQ(timing.figures_at(1'995'000).updates, 1u);
    EXPECT_FALSE(timing.figures_at(1'995'000).per_second.has_value());
    EXPECT_EQ(timing.figures_at(2'000'000).updates, 0u);
}

// A host that asks after the updates have gone on (the headless log, taken
// after the port's reads at the time they began) gets that moment's figures:
// the later updates left out, the earlier ones of its second still there.
TEST(UpdateRate, TheFiguresOfAMomentBeforeTheLastUpdate) {
    host::update_timing timing;
    for (std::uint64_t t : every(10'000, 2.5))
        timing.update(t);
    const host::update_figures f = timing.figures_at(1'505'000);
    EXPECT_EQ(f.updates, 100u);  // 0.51 s to 1.50 s
    EXPECT_NEAR(*f.per_second, 100.0, 1e-9);
    EXPECT_EQ(timing.figures_at(2'000'000).updates, 100u);
    EXPECT_EQ(timing.figures_at(5'000).updates, 0u);  // kept no longer than needed
}

}  // namespace
