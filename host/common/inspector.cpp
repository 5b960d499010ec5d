/*
 * Turns samples of the game port into running figures, and those into JSON log lines and panel
 * text. port_inspector::sample brings each count to one convention, negative for a time-out, then
 * feeds four axis histories and two stick shapes. figures() computes a plain snapshot from them,
 * which the log, the sweep test and the text panel read without touching the live state; the trail
 * drawing reads the shapes themselves. Old samples are dropped only when a new one arrives, so
 * sample times must not go backwards, and the figures stand still while the tester takes no
 * samples.
 */
#include "host/common/inspector.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "host/sticks/stick_models.h"
#include "platform/host.h"

namespace host {

namespace {

// Two decimals, rounded half away from zero, never "-0.00".
std::string fixed2(double v) {
    // Rounding to a whole number before the sign is looked at is what rules out "-0.00": -0.004
    // becomes 0 and gets no sign. -0.05 becomes -5, so the whole part is 0, the two digits are 0
    // and 5, and the result is "-0.05".
    long long hundredths = std::llround(v * 100.0);
    std::string s = hundredths < 0 ? "-" : "";
    unsigned long long a =
        static_cast<unsigned long long>(hundredths < 0 ? -hundredths : hundredths);
    s += std::to_string(a / 100) + ".";
    unsigned long long frac = a % 100;
    s += static_cast<char>('0' + frac / 10);
    s += static_cast<char>('0' + frac % 10);
    return s;
}

std::string number_or_null(const std::optional<std::int32_t>& v) {
    return v ? std::to_string(*v) : "null";
}

std::string percent_or_null(const std::optional<double>& v) {
    return v ? fixed2(*v * 100.0) : "null";
}

// A count back to the position the port's count rule took it from.
double position_of_count(std::int32_t count) {
    // count_at_stop gives -1 and count_at_stop + count_span gives 1; a count halfway between gives
    // 0.
    return static_cast<double>(count - count_at_stop) * 2.0 / count_span - 1.0;
}

// A bar of `width` cells for v in lo..hi: small squares (FEh) up to v,
// middle dots (FAh) after; a cell apart from its neighbours, so that the bars
// of lines one above the other stay apart.
std::string bar(std::int64_t v, std::int64_t lo, std::int64_t hi, std::size_t width) {
    std::size_t filled = 0;
    // An empty or reversed range would divide by zero below; it gives a bar of dots only.
    if (hi > lo) {
        std::int64_t c = std::clamp(v, lo, hi) - lo;
        // Adding half the range before dividing rounds to the nearest cell: 50 in 0..100 over 8
        // cells is (400 + 50) / 100 = 4. The clamp keeps the result within 0..width, so the
        // subtraction for the dots cannot wrap.
        filled = static_cast<std::size_t>((c * static_cast<std::int64_t>(width) + (hi - lo) / 2) /
                                          (hi - lo));
    }
    return std::string(filled, '\xFE') + std::string(width - filled, '\xFA');
}

// Odd sizes give the plot a true middle cell, column 8 and row 4, for the centre mark.
constexpr std::size_t trail_plot_columns = 17;
constexpr std::size_t trail_plot_rows = 9;

}  // namespace

void axis_history::add(std::uint64_t t_us, std::int32_t count) {
    // A sample exactly one window old is dropped: one taken at 0 goes when the next comes at
    // 1,000,000 us. This also runs for a timed-out sample, so an axis that stops answering empties
    // its window.
    while (!recent_.empty() && recent_.front().t_us + inspector_window_us <= t_us)
        recent_.pop_front();
    last_ = count;
    // A time-out shows as the last count but enters neither the window nor the range, where -1
    // would pass for a very small count.
    if (count < 0)
        return;
    recent_.push_back({t_us, count});
    min_ = min_ ? std::min(*min_, count) : count;
    max_ = max_ ? std::max(*max_, count) : count;
}

void axis_history::reset_range() {
    min_.reset();
    max_.reset();
}

axis_figures axis_history::figures() const {
    axis_figures f;
    f.count = last_;
    f.range_min = min_;
    f.range_max = max_;
    f.samples = static_cast<std::uint32_t>(recent_.size());
    // Without an answered sample in the window the spread, centre and drift keep their zeros,
    // while the range and the last count are still reported.
    if (recent_.empty())
        return f;
    std::int32_t lo = recent_.front().count;
    std::int32_t hi = lo;
    double sum = 0.0;
    for (const entry& e : recent_) {
        lo = std::min(lo, e.count);
        hi = std::max(hi, e.count);
        sum += e.count;
    }
    f.peak_to_peak = hi - lo;
    f.centre = sum / static_cast<double>(recent_.size());
    double squares = 0.0;
    for (const entry& e : recent_)
        squares += (e.count - f.centre) * (e.count - f.centre);
    // Divides by the number of samples, not by one less, so a single sample gives 0 rather than a
    // division by zero.
    f.std_dev = std::sqrt(squares / static_cast<double>(recent_.size()));
    // The range can be missing while the window still has samples, just after reset_range. With a
    // range of 10..110 and a centre of 65 the drift is 65 - 60 = 5.
    if (min_ && max_)
        f.drift = f.centre - (static_cast<double>(*min_) + *max_) / 2.0;
    return f;
}

void port_inspector::sample(std::uint64_t trigger_us, const platform::game_port_input& input,
                            std::uint8_t port_byte) {
    // Counts every sample, also those in which all axes time out, so the sample rate is
    // independent of what is plugged in.
    while (!sample_times_.empty() && sample_times_.front() + inspector_window_us <= trigger_us)
        sample_times_.pop_front();
    sample_times_.push_back(trigger_us);
    std::array<std::int32_t, 4> counts{};
    for (std::size_t k = 0; k < 4; ++k) {
        // An unplugged port and a count that reaches the loop's limit both become -1, so that the
        // rest of the code has only the sign to test.
        std::int32_t c = input.plugged ? input.counts[k] : -1;
        counts[k] = c >= port_reads_before_time_out ? -1 : c;
        axes_[k].add(trigger_us, counts[k]);
    }
    // Axes 0 and 1 make the first stick, 2 and 3 the second. A point needs both of its axes, so a
    // sample in which either times out adds nothing to that shape.
    for (std::size_t st = 0; st < 2; ++st) {
        const std::int32_t x = counts[2 * st], y = counts[2 * st + 1];
        if (x >= 0 && y >= 0)
            shapes_[st].add(trigger_us, position_of_count(x), position_of_count(y));
    }
    last_.plugged = input.plugged;
    // Released lines read 1, so an unplugged port shows all four as released; the mask drops
    // whatever is above the four button bits.
    last_.lines = input.plugged ? static_cast<std::uint8_t>(input.lines & 0x0F) : 0x0F;
    last_.port_byte = port_byte;
    last_.samples_per_second = static_cast<std::uint32_t>(sample_times_.size());
    ++last_.samples;
    last_.last_sample_us = trigger_us;
}

// Only what builds up since the last calibration starts again here. The samples of the last second
// stay, so spread and centre go on without a gap.
void port_inspector::reconfigured() {
    for (axis_history& a : axes_)
        a.reset_range();
    for (stick_shape& s : shapes_)
        s.reset_edge();
}

port_figures port_inspector::figures() const {
    // last_ holds only the figures of the port as a whole; the axes and sticks are worked out
    // afresh into this copy.
    port_figures f = last_;
    for (std::size_t k = 0; k < 4; ++k)
        f.axes[k] = axes_[k].figures();
    for (std::size_t st = 0; st < 2; ++st)
        f.sticks[st] = shapes_[st].figures();
    return f;
}

bool axes_need_sweep(const port_figures& f) {
    if (!f.plugged)
        return false;
    for (const axis_figures& a : f.axes) {
        // An axis that does not answer can never be swept, so counting it would keep a two-axis
        // stick asking for ever.
        if (a.times_out())
            continue;
        // Both ends of the range are set and reset together, so testing one is enough. No range
        // yet counts as no movement.
        const std::int32_t range = a.range_min ? *a.range_max - *a.range_min : 0;
        // Compares range / count_span with 3/4 in whole numbers. For a span of 1000, a range of
        // 749 still needs a sweep (2996 < 3000) and 750 does not.
        if (range * 4 < count_span * 3)
            return true;
    }
    return false;
}

std::string inspect_log_line(const port_figures& f, std::uint64_t t_us,
                             const std::vector<timed_device>& timed) {
    std::string s = "{\"us\":" + std::to_string(t_us) +
                    ",\"frame\":" + std::to_string(platform::frame_at_us(t_us)) +
                    ",\"plugged\":" + (f.plugged ? "true" : "false") +
                    ",\"samples\":" + std::to_string(f.samples) +
                    ",\"samples_per_second\":" + std::to_string(f.samples_per_second) +
                    ",\"lines\":" + std::to_string(f.lines) +
                    ",\"port_byte\":" + std::to_string(f.port_byte) + ",\"axes\":[";
    // A timed-out axis has a null count but keeps the min and max it reached earlier, since these
    // are null only when there is no range.
    for (std::size_t k = 0; k < 4; ++k) {
        const axis_figures& a = f.axes[k];
        if (k != 0)
            s += ",";
        s += "{\"axis\":" + std::to_string(k + 1) +
             ",\"count\":" + (a.times_out() ? std::string("null") : std::to_string(a.count)) +
             ",\"times_out\":" + (a.times_out() ? "true" : "false") +
             ",\"samples\":" + std::to_string(a.samples) +
             ",\"peak_to_peak\":" + std::to_string(a.peak_to_peak) +
             ",\"std_dev\":" + fixed2(a.std_dev) + ",\"centre\":" + fixed2(a.centre) +
             ",\"min\":" + number_or_null(a.range_min) + ",\"max\":" + number_or_null(a.range_max) +
             ",\"drift\":" + fixed2(a.drift) + "}";
    }
    s += "],\"sticks\":[";
    for (std::size_t st = 0; st < 2; ++st) {
        const shape_figures& sh = f.sticks[st];
        s += std::string(st == 0 ? "" : ",") + "{\"axes\":\"" + (st == 0 ? "1-2" : "3-4") +
             "\",\"sectors\":" + std::to_string(sh.sectors_reached) +
             ",\"circularity_error_pct\":" + percent_or_null(sh.circularity_error) +
             ",\"dead_zone_pct\":" + percent_or_null(sh.rest_dead_zone) + "}";
    }
    s += "],\"updates\":[";
    for (std::size_t d = 0; d < timed.size(); ++d) {
        // The stick letter goes between the quotes as it is, without escaping, so it has to be a
        // plain character.
        const update_figures& u = timed[d].updates;
        s += std::string(d == 0 ? "" : ",") + "{\"stick\":\"" + timed[d].stick +
             "\",\"updates\":" + std::to_string(u.updates) +
             ",\"per_second\":" + (u.per_second ? fixed2(*u.per_second) : "null") +
             ",\"mean_interval_us\":" + fixed2(u.mean_interval_us) +
             ",\"interval_sd_us\":" + fixed2(u.interval_sd_us) +
             ",\"shortest_interval_us\":" + std::to_string(u.shortest_interval_us) +
             ",\"longest_interval_us\":" + std::to_string(u.longest_interval_us) + "}";
    }
    return s + "]}";
}

// A sample at 3,200,000 us sets the next line for 4,000,000 us, and so does one at exactly
// 3,000,000 us.
void inspect_log::write(const port_figures& f, const std::vector<timed_device>& timed) {
    // One line however many seconds went by without a sample.
    next_us_ = (f.last_sample_us / inspector_window_us + 1) * inspector_window_us;
    // The first failed write ends the output for good. The next time was already moved on above,
    // so due() still answers true only once a second.
    if (!ok_)
        return;
    std::string line = inspect_log_line(f, f.last_sample_us, timed) + "\n";
    // Cleared first so that an error left by an earlier call is not taken for this one; EIO stands
    // in when the failed write sets none.
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) {
        ok_ = false;
        errno_ = errno != 0 ? errno : EIO;
    }
}

namespace {

// A stick's trail on a grid of middle dots (FAh), the centre a '+', the
// cells the trail went through small squares (FEh), the last position 'o'.
// X goes right and Y down, as the port counts them.
std::vector<std::string> trail_plot(const stick_shape& shape) {
    std::vector<std::string> grid(trail_plot_rows, std::string(trail_plot_columns, '\xFA'));
    grid[trail_plot_rows / 2][trail_plot_columns / 2] = '+';
    // Maps -1..1 onto cells 0..n-1, to the nearest: over 17 columns -1 is cell 0, 0 is cell 8 and
    // 1 is cell 16.
    auto cell = [](double p, std::size_t n) {
        return static_cast<std::size_t>(std::lround((p + 1.0) / 2.0 * static_cast<double>(n - 1)));
    };
    const std::deque<stick_point>& trail = shape.trail();
    for (const stick_point& p : trail)
        grid[cell(p.y, trail_plot_rows)][cell(p.x, trail_plot_columns)] = '\xFE';
    // Drawn last so that the current position shows over the trail and the centre mark.
    if (!trail.empty())
        grid[cell(trail.back().y, trail_plot_rows)][cell(trail.back().x, trail_plot_columns)] = 'o';
    return grid;
}

}  // namespace

std::vector<std::string> inspector_panel_lines(const std::vector<device_view>& devices,
                                               const port_figures& f, std::size_t columns) {
    std::vector<std::string> lines;
    auto add = [&](std::string s) {
        if (s.size() > columns)
            s.resize(columns);
        lines.push_back(std::move(s));
    };
    // A sentence longer than the panel goes on over the next lines, broken
    // at a blank, each indented by `indent`.
    auto add_wrapped = [&](std::string s, std::size_t indent) {
        // An indent that leaves no room for text would keep the loop below from shortening the
        // sentence.
        if (indent + 1 >= columns)
            indent = 0;
        while (s.size() > columns) {
            // The search takes in the position just past the last column, since a blank there lets
            // a full line fit. In 20 columns " rumble both motors, 0.50 s, sent" breaks at
            // position 20, and the rest with an indent of 8 is again exactly 20 long.
            std::size_t cut = s.rfind(' ', columns);
            // A blank inside the indent is no place to break: it would give an empty line and no
            // progress. A word too long for the line is cut at the last column instead.
            if (cut == std::string::npos || cut <= indent)
                cut = columns;
            lines.push_back(s.substr(0, cut));
            s = std::string(indent, ' ') + s.substr(s[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(std::move(s));
    };
    // The text before a raw axis bar takes 16 columns, and the bar gets the rest up to 20 cells:
    // 14 in a panel of 30. In a very narrow panel add() cuts off what sticks out.
    const std::size_t bar_width = columns > 24 ? std::min<std::size_t>(columns - 16, 20) : 8;
    char buf[96];
    for (std::size_t d = 0; d < devices.size(); ++d) {
        const device_view& v = devices[d];
        std::string title = devices.size() > 1 ? "Stick " + std::string(1, char('A' + d)) + ": "
                                               : std::string("Device: ");
        add(title + (v.plugged ? v.name : v.name.empty() ? "none" : v.name + " (unplugged)"));
        if (!v.identifier.empty())
            add(" id " + v.identifier);
        // A mark (10h, a right-pointing triangle) before each control that
        // reaches the port.
        for (const device_view::named_control& a : v.pad_axes) {
            // The name is both padded and cut to 13 characters, so that the values and bars of all
            // controls line up.
            std::snprintf(buf, sizeof buf, "%c%-13.13s%6d ", a.reaches ? '\x10' : ' ',
                          a.name.c_str(), static_cast<int>(a.value));
            // The text before this bar takes 21 columns, hence a smaller limit than bar_width has.
            const std::size_t w = columns > 28 ? std::min<std::size_t>(columns - 21, 19) : 6;
            add(buf + bar(a.value, a.trigger ? 0 : v.axis_min, v.axis_max, w));
        }
        if (!v.pad_buttons.empty()) {
            std::string line = " pressed";
            bool any = false;
            for (const device_view::named_control& b : v.pad_buttons) {
                if (b.value == 0)
                    continue;
                any = true;
                std::string word = std::string(b.reaches ? "\x10" : "") + b.name;
                // Starts a new line before a name that would not fit, as add() would cut it off.
                // The blanks are as wide as " pressed", so the names stay aligned.
                if (line.size() + 1 + word.size() > columns) {
                    add(line);
                    line = "        ";
                }
                line += " " + word;
            }
            add(any ? line : line + " none");
        }
        if (v.pad_axes.empty()) {
            for (std::size_t i = 0; i < v.axes.size(); ++i) {
                std::snprintf(buf, sizeof buf, " axis %-2zu %6d ", i + 1,
                              static_cast<int>(v.axes[i]));
                add(buf + bar(v.axes[i], v.axis_min, v.axis_max, bar_width));
            }
        }
        if (!v.buttons.empty()) {
            std::string b = v.pad_buttons.empty() ? " buttons " : " raw buttons ";
            // Each button keeps its place, with a dot while released. The first nine show as
            // digits and letters follow, so the twelfth shows as C.
            for (std::size_t i = 0; i < v.buttons.size(); ++i)
                b += v.buttons[i] ? static_cast<char>(i < 9 ? '1' + i : 'A' + (i - 9)) : '.';
            add(b);
        }
        for (std::size_t i = 0; i < v.hats.size(); ++i)
            add(" hat " + std::to_string(i + 1) + " " + v.hats[i]);
        add("");
    }
    add(std::string("Port 200h: ") + (f.plugged ? "plugged" : "nothing plugged"));
    for (std::size_t k = 0; k < 4; ++k) {
        const axis_figures& a = f.axes[k];
        if (a.times_out()) {
            std::snprintf(buf, sizeof buf, " axis %zu   times out", k + 1);
        } else {
            std::snprintf(buf, sizeof buf, " axis %zu %6d reads", k + 1, static_cast<int>(a.count));
        }
        add(buf);
    }
    std::string b = " buttons ";
    // A pressed button pulls its line to 0: lines of 0Dh have only bit 1 clear and give ".2..".
    for (int i = 0; i < 4; ++i)
        b += (f.lines >> i & 1) == 0 ? static_cast<char>('1' + i) : '.';
    add(b);
    std::snprintf(buf, sizeof buf, " byte %02Xh  %u samples/s", f.port_byte,
                  static_cast<unsigned>(f.samples_per_second));
    add(buf);
    bool timed = false;
    for (std::size_t d = 0; d < devices.size(); ++d) {
        if (!devices[d].updates)
            continue;
        // The heading waits for the first device that has update figures, so a panel without any
        // gets no empty section.
        if (!timed)
            add("Updates: rate, interval, spread");
        timed = true;
        const update_figures& u = *devices[d].updates;
        const std::string who = devices.size() > 1 ? std::string(1, char('A' + d)) : "";
        // Without a rate there is no interval to show either, so only the number of updates is
        // given.
        if (!u.per_second) {
            std::snprintf(buf, sizeof buf, " %s %u update(s)", who.c_str(),
                          static_cast<unsigned>(u.updates));
        } else {
            std::snprintf(buf, sizeof buf, " %s %s/s  %s ms  sd %s", who.c_str(),
                          fixed2(*u.per_second).c_str(),
                          fixed2(u.mean_interval_us / 1000.0).c_str(),
                          fixed2(u.interval_sd_us / 1000.0).c_str());
        }
        add(buf);
    }
    for (std::size_t d = 0; d < devices.size(); ++d) {
        if (devices[d].rumble.empty())
            continue;
        const std::string head = std::string(" rumble ") +
                                 (devices.size() > 1 ? std::string(1, char('A' + d)) + " " : "");
        // The width of the heading is the indent, so further lines start under the text of the
        // answer.
        add_wrapped(head + devices[d].rumble, head.size());
    }
    add("");
    add("Last second: spread, range, drift");
    for (std::size_t k = 0; k < 4; ++k) {
        const axis_figures& a = f.axes[k];
        if (a.samples == 0) {
            std::snprintf(buf, sizeof buf, " %zu  -", k + 1);
            add(buf);
            continue;
        }
        std::snprintf(buf, sizeof buf, " %zu  p-p %d  sd %s", k + 1,
                      static_cast<int>(a.peak_to_peak), fixed2(a.std_dev).c_str());
        add(buf);
        // The range is missing for a moment after a reconfiguration, while samples from before it
        // are still in the window; it then shows as 0..0.
        std::snprintf(buf, sizeof buf, "    %d..%d  drift %s",
                      static_cast<int>(a.range_min.value_or(0)),
                      static_cast<int>(a.range_max.value_or(0)), fixed2(a.drift).c_str());
        add(buf);
    }
    add("");
    add("Sticks: turn, out of round, dead zone");
    for (std::size_t st = 0; st < 2; ++st) {
        const shape_figures& sh = f.sticks[st];
        const char* axes = st == 0 ? "1-2" : "3-4";
        // A single dash stands for a stick with neither a turn nor a rest to report. When only one
        // figure is missing, the dash takes its place in the full line below.
        if (sh.sectors_reached == 0 && !sh.rest_dead_zone) {
            std::snprintf(buf, sizeof buf, " %s  -", axes);
        } else {
            // The strings made by fixed2 live until the whole call has ended, so their c_str()
            // pointers are still good while snprintf reads them.
            std::snprintf(
                buf, sizeof buf, " %s  %2zu/%zu  %s%%  dz %s%%", axes, sh.sectors_reached,
                shape_sectors,
                sh.circularity_error ? fixed2(*sh.circularity_error * 100.0).c_str() : "-",
                sh.rest_dead_zone ? fixed2(*sh.rest_dead_zone * 100.0).c_str() : "-");
        }
        add(buf);
    }
    return lines;
}

std::vector<std::string> trail_panel_lines(const port_inspector& in, std::size_t columns) {
    std::vector<std::string> lines;
    // Two plots of 17 columns with two blanks before each need 38. The rows are not cut to the
    // width, so a narrower panel gets none.
    if (columns < 2 * trail_plot_columns + 4)
        return lines;
    // 2 + 8 + 11 characters put the second heading at column 21, where the second plot starts (2 +
    // 17 + 2).
    lines.push_back("  axes 1-2" + std::string(trail_plot_columns - 8 + 2, ' ') + "axes 3-4");
    const std::vector<std::string> a = trail_plot(in.shape(0));
    const std::vector<std::string> b = trail_plot(in.shape(1));
    for (std::size_t r = 0; r < trail_plot_rows; ++r)
        lines.push_back("  " + a[r] + "  " + b[r]);
    return lines;
}

}  // namespace host
