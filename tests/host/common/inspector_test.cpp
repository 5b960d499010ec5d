// The inspector's figures from known count sequences, its log, and its panel.
#include "host/common/inspector.h"
#include "host/sticks/stick_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One sample a frame, at the frame's start.
constexpr std::uint64_t frame_us(std::uint64_t frame) {
    // Integer division drops the fraction: frame 1 is at 14285 us and frame 70 at exactly 1000000,
    // so a second holds 70 samples.
    return frame * 1'000'000 / 70;
}

// A count of -1 stands for an axis that does not fall in time; axes 3 and 4 are left that way.
platform::game_port_input port_with(std::int32_t axis1, std::int32_t axis2 = -1) {
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {axis1, axis2, -1, -1};
    return in;
}

// The figures of one axis. samples, peak_to_peak, std_dev and centre cover the last second; min
// and max go back to the start or the last reconfiguration. drift is the centre less the middle of
// min and max.
struct expected {
    std::uint32_t samples;
    std::int32_t peak_to_peak;
    double std_dev;
    double centre;
    std::int32_t min, max;
    double drift;
};

TEST(Inspector, FiguresOfKnownCountSequences) {
    const struct {
        const char* what;
        std::vector<std::int32_t> counts;  // axis 1, one a frame; the last second counts
        expected axis1;
    } rows[] = {
        {"a still stick without noise",
         std::vector<std::int32_t>(140, 574),
         {70, 0, 0.0, 574.0, 574, 574, 0.0}},
        {"noise of +-4 about the middle",
         [] {
             std::vector<std::int32_t> v;
             // Half the samples are 4 below 574 and half 4 above: spread 8, deviation 4.0, centre
             // 574.
             for (int i = 0; i < 140; ++i)
                 v.push_back(i % 2 == 0 ? 570 : 578);
             return v;
         }(),
         {70, 8, 4.0, 574.0, 570, 578, 0.0}},
        {"swept stop to stop, then resting off centre: the drift",
         [] {
             std::vector<std::int32_t> v = {24, 300, 574, 900, 1124};
             // Seventy resting samples push the five sweep counts out of the last second, yet the
             // range keeps them: its middle is (24 + 1124) / 2 = 574, so the drift is 600 - 574 =
             // 26.
             v.insert(v.end(), 70, 600);
             return v;
         }(),
         {70, 0, 0.0, 600.0, 24, 1124, 26.0}},
        {"four samples of 1, 2, 3, 4", {1, 2, 3, 4}, {4, 3, 1.118033988749895, 2.5, 1, 4, 0.0}},
        {"a second ago is gone from the spread, not from the range",
         [] {
             std::vector<std::int32_t> v(70, 1000);
             v.insert(v.end(), 70, 500);
             return v;
         }(),
         {70, 0, 0.0, 500.0, 500, 1000, -250.0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A new inspector for each row, because the range would carry over from the row before.
        host::port_inspector in;
        for (std::size_t i = 0; i < r.counts.size(); ++i)
            in.sample(frame_us(i), port_with(r.counts[i]), 0xF0);
        const host::axis_figures a = in.figures().axes[0];
        EXPECT_EQ(a.count, r.counts.back());
        EXPECT_EQ(a.samples, r.axis1.samples);
        EXPECT_EQ(a.peak_to_peak, r.axis1.peak_to_peak);
        // The deviation divides by the number of samples, not by one less: for 1, 2, 3, 4 the
        // squares add up to 5, 5 / 4 = 1.25, and the root is 1.118.
        EXPECT_NEAR(a.std_dev, r.axis1.std_dev, 1e-9);
        EXPECT_NEAR(a.centre, r.axis1.centre, 1e-9);
        ASSERT_TRUE(a.range_min && a.range_max);
        EXPECT_EQ(*a.range_min, r.axis1.min);
        EXPECT_EQ(*a.range_max, r.axis1.max);
        EXPECT_NEAR(a.drift, r.axis1.drift, 1e-9);
    }
}

TEST(Inspector, AxesThatTimeOutTakeNoPartAndAReconfigurationRestartsTheRanges) {
    host::port_inspector in;
    // A count equal to the loop's limit means that axis 2 had not fallen when the reading stopped,
    // so it is treated as timed out, like -1.
    in.sample(0, port_with(100, host::port_reads_before_time_out), 0xF1);
    in.sample(frame_us(1), port_with(200, 7), 0xF0);
    in.reconfigured();
    in.sample(frame_us(2), port_with(150, -1), 0xF3);
    host::port_figures f = in.figures();
    // Axis 1: the range starts again at the reconfiguration, the spread does not.
    EXPECT_EQ(f.axes[0].range_min, 150);
    EXPECT_EQ(f.axes[0].range_max, 150);
    EXPECT_EQ(f.axes[0].samples, 3u);
    EXPECT_EQ(f.axes[0].peak_to_peak, 100);
    // Axis 2: lasted the whole loop, then 7, then never fell.
    EXPECT_TRUE(f.axes[1].times_out());
    EXPECT_EQ(f.axes[1].samples, 1u);
    EXPECT_EQ(f.axes[1].centre, 7.0);
    // The one good count, 7, came before the reconfiguration, so the new range is empty and the
    // drift falls back to 0.0.
    EXPECT_FALSE(f.axes[1].range_min.has_value());
    EXPECT_EQ(f.axes[1].drift, 0.0);
    // Axes 3 and 4 were never there.
    EXPECT_TRUE(f.axes[2].times_out());
    EXPECT_EQ(f.axes[2].samples, 0u);
    EXPECT_EQ(f.samples, 3u);
    EXPECT_EQ(f.samples_per_second, 3u);
    EXPECT_EQ(f.port_byte, 0xF3);

    // Unplugged: every axis times out and the lines read released.
    platform::game_port_input none;
    none.lines = 0x00;
    in.sample(frame_us(3), none, 0xFF);
    f = in.figures();
    EXPECT_FALSE(f.plugged);
    // The input's lines were 0x00, so the released state comes from the port being unplugged and
    // not from that field.
    EXPECT_EQ(f.lines, 0x0F);
    EXPECT_TRUE(f.axes[0].times_out());
    EXPECT_EQ(f.axes[0].samples, 3u);  // the samples of the last second stay
}

// Feeds one stream of samples to the inspector and the log, reads the temporary file back, splits
// it into lines and compares their beginnings, then one whole line.
TEST(Inspector, TheLogHasOneLineASecondWithFixedDecimals) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    host::port_inspector in;
    host::inspect_log log(out);
    // 2.5 seconds of samples at 70 a second, axis 1 alternating 573/576, then
    // a silence of three seconds and one last sample.
    std::vector<std::uint64_t> times;
    for (std::uint64_t i = 0; i < 175; ++i)
        times.push_back(i * 1'000'000 / 70);
    // One late sample gives one line, not one for each silent second.
    times.push_back(6'000'000);
    for (std::size_t i = 0; i < times.size(); ++i) {
        platform::game_port_input p = port_with(i % 2 == 0 ? 573 : 576, 24);
        p.lines = 0x0A;
        in.sample(times[i], p, 0xA0);
        // The sample goes in before the log is asked, so a line includes the sample that made it
        // due: at frame 140, samples is 141.
        if (log.due(times[i]))
            log.write(in.figures());
    }
    ASSERT_TRUE(log.ok());
    // The stream was last written to, and C requires a repositioning or a flush before it is read.
    std::rewind(out);
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, out))
        text.append(buf, n);
    std::fclose(out);

    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t eol = text.find('\n', pos);
        ASSERT_NE(eol, std::string::npos) << "a line without its newline";
        lines.push_back(text.substr(pos, eol - pos));
        pos = eol + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << text;  // at 1 s, 2 s, and once after the silence
    EXPECT_EQ(lines[0].rfind("{\"us\":1000000,\"frame\":70,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("{\"us\":2000000,\"frame\":140,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("{\"us\":6000000,\"frame\":420,", 0), 0u) << lines[2];
    // The window leaves out the sample exactly one second old: frames 71 to 140 are 70 samples,
    // half 573 and half 576, so the centre is 574.50 and the deviation 1.50. Axes that time out
    // print null for count, min and max, but zeros for their other figures.
    EXPECT_EQ(lines[1],
              "{\"us\":2000000,\"frame\":140,\"plugged\":true,\"samples\":141,"
              "\"samples_per_second\":70,\"lines\":10,\"port_byte\":160,\"axes\":["
              "{\"axis\":1,\"count\":573,\"times_out\":false,\"samples\":70,\"peak_to_peak\":3,"
              "\"std_dev\":1.50,\"centre\":574.50,\"min\":573,\"max\":576,\"drift\":0.00},"
              "{\"axis\":2,\"count\":24,\"times_out\":false,\"samples\":70,\"peak_to_peak\":0,"
              "\"std_dev\":0.00,\"centre\":24.00,\"min\":24,\"max\":24,\"drift\":0.00},"
              "{\"axis\":3,\"count\":null,\"times_out\":true,\"samples\":0,\"peak_to_peak\":0,"
              "\"std_dev\":0.00,\"centre\":0.00,\"min\":null,\"max\":null,\"drift\":0.00},"
              "{\"axis\":4,\"count\":null,\"times_out\":true,\"samples\":0,\"peak_to_peak\":0,"
              "\"std_dev\":0.00,\"centre\":0.00,\"min\":null,\"max\":null,\"drift\":0.00}],"
              "\"sticks\":[{\"axes\":\"1-2\",\"sectors\":2,\"circularity_error_pct\":0.00,"
              "\"dead_zone_pct\":null},{\"axes\":\"3-4\",\"sectors\":0,"
              "\"circularity_error_pct\":null,\"dead_zone_pct\":null}],\"updates\":[]}");
    // After three silent seconds only the last sample is in the window.
    EXPECT_NE(lines[2].find("\"samples_per_second\":1,"), std::string::npos) << lines[2];
}

TEST(Inspector, TheLogGivesEachTimedDeviceItsUpdates) {
    // Updates at multiples of 6000 are on time and those between come 1 us late. Up to 999000
    // there are 334, but the one at 0 is a full second old, which leaves 333 with a mean interval
    // of 3000 us.
    host::update_timing a;
    // Every 3 ms, one in two a microsecond late: intervals of 3001 and 2999 us.
    for (std::uint64_t t = 0; t <= 1'000'000; t += 3'000)
        a.update(t + (t % 2'000 == 0 ? 0 : 1));
    host::update_timing b;
    // A single update has no interval, so its rate is null and the interval figures are zero.
    b.update(400'000);
    const std::string line =
        host::inspect_log_line(host::port_figures{}, 1'000'000,
                               {{'A', a.figures_at(1'000'000)}, {'B', b.figures_at(1'000'000)}});
    EXPECT_NE(line.find(",\"updates\":[{\"stick\":\"A\",\"updates\":333,\"per_second\":333.33,"
                        "\"mean_interval_us\":3000.00,\"interval_sd_us\":1.00,"
                        "\"shortest_interval_us\":2999,\"longest_interval_us\":3001},"
                        "{\"stick\":\"B\",\"updates\":1,\"per_second\":null,"
                        "\"mean_interval_us\":0.00,\"interval_sd_us\":0.00,"
                        "\"shortest_interval_us\":0,\"longest_interval_us\":0}]}"),
              std::string::npos)
        << line;
}

TEST(Inspector, EachPairOfAxesIsAStickWhoseCountsReadBackAsPositions) {
    host::port_inspector in;
    // A full turn at full deflection through the port's count rule, then
    // back to the centre: the counts' rounding is all that parts it from a circle.
    std::uint64_t frame = 0;
    for (int i = 0; i <= 360; ++i, ++frame) {
        const double a = i * 3.14159265358979323846 / 180.0;
        platform::game_port_input p = port_with(host::count_from_position(std::cos(a)),
                                                host::count_from_position(std::sin(a)));
        in.sample(frame_us(frame), p, 0xF0);
    }
    host::port_figures f = in.figures();
    EXPECT_TRUE(f.sticks[0].full_turn());
    EXPECT_LT(*f.sticks[0].circularity_error, 0.001);
    // The dead zone needs a rest near the centre, and the stick has so far stayed on the edge.
    EXPECT_FALSE(f.sticks[0].rest_dead_zone.has_value());
    // Axes 3 and 4 time out: no stick there.
    EXPECT_EQ(f.sticks[1].sectors_reached, 0u);
    // At rest one count either side of the middle for a second.
    for (int i = 0; i < 80; ++i, ++frame)
        in.sample(frame_us(frame), port_with(i % 2 == 0 ? 573 : 575, 574), 0xF0);
    f = in.figures();
    // One count off the middle, divided by half the span, is 2 / count_span of the full
    // deflection.
    EXPECT_NEAR(*f.sticks[0].rest_dead_zone, 2.0 / host::count_span, 1e-12);
    // A reconfiguration starts the edge again.
    in.reconfigured();
    EXPECT_EQ(in.figures().sticks[0].sectors_reached, 0u);
    EXPECT_TRUE(in.figures().sticks[0].rest_dead_zone.has_value());
}

TEST(Inspector, ThePanelNamesAGamepadsControlsAndMarksThoseThatReachThePort) {
    host::device_view pad;
    pad.name = "Pad";
    pad.plugged = true;
    pad.axes = {16384, 0, 0, 0, -32768, -32768};  // raw: not shown beside the named ones
    pad.buttons = {false, true, false, false, false, false, false, false, true};
    pad.pad_axes = {{"Left stick X", 16384, true, false}, {"Right trigger", 32767, false, true}};
    // The second field is the value and the third decides the mark in front of the name: Start and
    // Paddle 1 are pressed but unmarked.
    pad.pad_buttons = {{"A (bottom)", 1, true, false},
                       {"B (right)", 0, true, false},
                       {"Start", 1, false, false},
                       {"Paddle 1", 1, false, false}};
    host::port_inspector in;
    std::string all;
    for (const std::string& l : host::inspector_panel_lines({pad}, in.figures(), 40)) {
        EXPECT_LE(l.size(), 40u) << l;
        all += l + "\n";
    }
    // A bar has 19 cells. For 16384 the position is (16384 + 32768) / 65535, about 0.75, and 19
    // times that is 14.25: 14 filled cells and 5 empty ones.
    const std::string full(19, '\xFE');
    EXPECT_NE(all.find("\x10Left stick X  16384 " + std::string(14, '\xFE') +
                       std::string(5, '\xFA') + "\n Right trigger 32767 " + full + "\n"),
              std::string::npos)
        << all;
    // The literal is split after \x10 because a hex escape takes every hex digit that follows, and
    // the A would become part of it.
    EXPECT_NE(all.find(" pressed \x10"
                       "A (bottom) Start Paddle 1\n raw buttons .2......9\n"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find(" axis 1   16384"), std::string::npos) << all;
    // Nothing pressed says so.
    for (auto& b : pad.pad_buttons)
        b.value = 0;
    all.clear();
    for (const std::string& l : host::inspector_panel_lines({pad}, in.figures(), 40))
        all += l + "\n";
    // The raw buttons are still down, so this rests on the named controls alone.
    EXPECT_NE(all.find(" pressed none\n"), std::string::npos) << all;
}

TEST(Inspector, ThePanelGivesEachStickItsShapeAndTrail) {
    host::port_inspector in;
    // Axes 1-2 rest a second and a half one count off the middle, then go to
    // the right-hand stop; axes 3-4 are not there.
    std::uint64_t frame = 0;
    for (; frame < 105; ++frame)
        in.sample(frame_us(frame), port_with(575, 574), 0xF0);
    in.sample(frame_us(frame), port_with(1124, 574), 0xF0);
    std::vector<std::string> lines = host::inspector_panel_lines({}, in.figures(), 40);
    for (std::string& l : host::trail_panel_lines(in, 40))
        lines.push_back(std::move(l));
    // Each plot is 17 columns with 2 spaces before it, so the pair needs 2 x (2 + 17) = 38, and a
    // width of 37 gives no lines.
    EXPECT_TRUE(host::trail_panel_lines(in, 37).empty());
    std::string all;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 40u) << l;
        all += l + "\n";
    }
    // Just the move to the stop reaches a sector, 1 of 36. The rest at 575 is one count off 574,
    // and with stops at 24 and 1124 that is 1 / 550 = 0.18%.
    EXPECT_NE(all.find(" 1-2   1/36  0.00%  dz 0.18%\n 3-4  -\n"), std::string::npos) << all;
    EXPECT_NE(all.find("  axes 1-2           axes 3-4\n"), std::string::npos) << all;
    // The middle row of the plots: the rest at the centre (over its cross),
    // the stop at the right-hand edge; axes 3-4 only the cross.
    const std::string dots(8, '\xFA');
    // The o marks the latest sample and \xFE an earlier one: the centre is the ninth column of a
    // plot and the stop the seventeenth.
    EXPECT_NE(
        all.find("  " + dots + "\xFE" + std::string(7, '\xFA') + "o  " + dots + "+" + dots + "\n"),
        std::string::npos)
        << all;
}

TEST(Inspector, ThePanelNamesTheDevicesAndFitsItsWidth) {
    host::port_inspector in;
    in.sample(0, port_with(574, 24), 0xF0);
    host::device_view a;
    a.name = "Left stick with a name far longer than the panel is wide";
    a.identifier = "030000005e040000";
    a.axes = {-32768, 0, 32767};
    a.buttons = {true, false, true};
    a.hats = {"up"};
    a.plugged = true;
    host::update_timing timing;
    // Updates 4 ms apart give 250 a second with no spread.
    for (std::uint64_t t = 0; t <= 1'000'000; t += 4'000)
        timing.update(t);
    a.updates = timing.figures();
    host::device_view b;
    // plugged is not set for this device, and the panel then adds (unplugged) to its name.
    b.name = "Right stick";
    b.updates = host::update_figures{};
    a.rumble = "both motors, 0.50 s, sent";
    b.rumble = "this device has no rumble";
    const std::vector<std::string> lines = host::inspector_panel_lines({a, b}, in.figures(), 36);
    std::string all;
    for (const std::string& l : lines) {
        // The name of stick A is longer than 36 characters, so it must be cut to pass.
        EXPECT_LE(l.size(), 36u) << l;
        all += l + "\n";
    }
    EXPECT_NE(all.find("Stick A: Left stick with"), std::string::npos) << all;
    EXPECT_NE(all.find("Stick B: Right stick (unplugged)"), std::string::npos) << all;
    EXPECT_NE(all.find(" buttons 1.3"), std::string::npos) << all;
    EXPECT_NE(all.find(" hat 1 up"), std::string::npos) << all;
    EXPECT_NE(all.find("Updates: rate, interval, spread\n A 250.00/s  4.00 ms  sd 0.00\n"
                       " B 0 update(s)\n rumble A both motors, 0.50 s, sent\n"
                       " rumble B this device has no rumble\n"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("axis 1    574 reads"), std::string::npos) << all;
    EXPECT_NE(all.find("axis 3   times out"), std::string::npos) << all;
    // The axis bars: empty at the low stop, full at the high one.
    EXPECT_NE(all.find("-32768 \xFA\xFA"), std::string::npos) << all;
    EXPECT_NE(all.find(" 32767 \xFE\xFE"), std::string::npos) << all;
}

}  // namespace
