// The inspector: what the game port carries and what the tester's samples
// make of it, beside the tester's screen and never on it.
//
// Each time the tester fires the port (once a pass of its main loop), the
// host hands the inspector the port's input at that moment and the byte the
// driver's loop read last. Per axis it keeps the counts of the last second
// of samples and, from them:
//   peak to peak, standard deviation  the spread: a still stick's noise;
//   centre                            the mean count of the last second;
//   range                             the smallest and largest count since
//                                     the start or the last reconfiguration
//                                     (R or a type chosen in the menu, which
//                                     restart the tester's own calibration);
//   drift                             centre minus the middle of the range:
//                                     how far a released stick rests from
//                                     where it should.
// An axis whose timer never falls (nothing wired there) or lasts the whole
// 65536 reads of the driver's loop times out: it has a count of -1 here and
// takes no part in the figures.
//
// The same figures go once a second of host time to --inspect-log as JSON
// lines (inspect_log_line), fixed-point decimals only, so that the same run
// gives the same bytes everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/common/stick_shape.h"
#include "host/common/update_rate.h"
#include "platform/game_port.h"

namespace host {

// The driver's loop gives up after this many reads.
inline constexpr std::int32_t port_reads_before_time_out = 65536;
// The spread and the centre are taken over this much host time.
inline constexpr std::uint64_t inspector_window_us = 1'000'000;

struct axis_figures {
    std::int32_t count = -1;  // reads the timer lasted in the last sample; -1 times out
    bool times_out() const { return count < 0; }
    std::uint32_t samples = 0;  // samples of the last second in which the axis answered
    std::int32_t peak_to_peak = 0;
    double std_dev = 0.0;
    double centre = 0.0;
    // Smallest and largest count since the start or the last reconfiguration;
    // nullopt while the axis has not answered since.
    std::optional<std::int32_t> range_min;
    std::optional<std::int32_t> range_max;
    // centre - (range_min + range_max) / 2; 0 without a range or without samples.
    double drift = 0.0;
};

struct port_figures {
    bool plugged = false;
    std::array<axis_figures, 4> axes{};
    std::uint8_t lines = 0x0F;             // button lines 1..4 as bits 0..3, 1 released
    std::uint8_t port_byte = 0xFF;         // the last byte the driver's loop read
    std::uint32_t samples_per_second = 0;  // samples taken in the last second
    std::uint64_t samples = 0;             // since the start
    std::uint64_t last_sample_us = 0;      // host time of the last sample
    // The shape of axes 1-2 and of axes 3-4 taken as sticks
    // (host/common/stick_shape.h), their counts read back as positions by
    // the port's count rule.
    std::array<shape_figures, 2> sticks{};
};

// Whether an axis that answers has not yet been moved over most of its
// range (three quarters of it) since the start or the last reconfiguration.
// Until each has, the tester's own calibration reads a stick at rest far
// from its middle, so the hosts ask the user, outside the tester's screen,
// to move the stick over its whole range.
bool axes_need_sweep(const port_figures& f);

// A table of counts over a sliding second.
class axis_history {
  public:
    void add(std::uint64_t t_us, std::int32_t count);  // count < 0: timed out
    void reset_range();
    // As of the last sample.
    axis_figures figures() const;

  private:
    struct entry {
        std::uint64_t t_us;
        std::int32_t count;
    };
    std::deque<entry> recent_;  // answered samples of the last second
    std::int32_t last_ = -1;
    std::optional<std::int32_t> min_, max_;
};

class port_inspector {
  public:
    // The tester fired the port at host time `trigger_us`; `input` is what the
    // port carried then, `port_byte` the last byte its loop read.
    void sample(std::uint64_t trigger_us, const platform::game_port_input& input,
                std::uint8_t port_byte);
    // The tester restarted its calibration: the ranges start again.
    void reconfigured();
    port_figures figures() const;
    // Axes 1-2 (0) or 3-4 (1) as a stick: its trail, for the panels.
    const stick_shape& shape(std::size_t stick) const { return shapes_[stick]; }

  private:
    std::array<axis_history, 4> axes_{};
    std::array<stick_shape, 2> shapes_{};
    std::deque<std::uint64_t> sample_times_;  // of the last second
    port_figures last_{};
};

// A device on the port and its own updates, for the log: the stick it is
// ('A', or 'B' of a Y-cable) and its figures as of the line's time.
struct timed_device {
    char stick = 'A';
    update_figures updates;
};

// One JSON object, without the newline:
//   {"us":T,"frame":F,"plugged":true,"samples":N,"samples_per_second":S,
//    "lines":L,"port_byte":B,"axes":[{"axis":1,"count":C,"times_out":false,
//    "samples":N,"peak_to_peak":P,"std_dev":D,"centre":M,"min":A,"max":Z,
//    "drift":R}, ...4],"sticks":[{"axes":"1-2","sectors":K,
//    "circularity_error_pct":E,"dead_zone_pct":Z},{"axes":"3-4",...}],
//    "updates":[{"stick":"A","updates":U,"per_second":H,"mean_interval_us":I,
//    "interval_sd_us":V,"shortest_interval_us":S,"longest_interval_us":L}, ...]}
// D, M and R with two decimals; count, min and max null when there are none.
// K is the sectors of the turn reached (of shape_sectors), E the circularity
// error and Z the rest's dead zone (host/common/stick_shape.h) as percents
// with two decimals, null while there are none. "updates" has an object for
// each device in `timed` (none: []): its updates of the last second
// (host/common/update_rate.h), H, I and V with two decimals, H null with
// fewer than two.
std::string inspect_log_line(const port_figures& f, std::uint64_t t_us,
                             const std::vector<timed_device>& timed = {});

// Writes a line to `out` (not owned) for each whole second of host time that
// the samples pass: the figures as of the first sample at or after it.
class inspect_log {
  public:
    explicit inspect_log(std::FILE* out) : out_(out) {}
    inspect_log(const inspect_log&) = delete;
    inspect_log& operator=(const inspect_log&) = delete;

    // True when a sample at t_us passes the next whole second.
    bool due(std::uint64_t t_us) const { return t_us >= next_us_; }
    // The line for figures taken at such a sample, with the devices' updates
    // as of then.
    void write(const port_figures& f, const std::vector<timed_device>& timed = {});
    bool ok() const { return ok_; }
    int error_number() const { return errno_; }

  private:
    std::FILE* out_;
    std::uint64_t next_us_ = inspector_window_us;
    bool ok_ = true;
    int errno_ = 0;
};

// What a front end knows of a host device, for the inspector's panel.
struct device_view {
    std::string name;
    std::string identifier;          // a GUID, the browser's id, ...
    std::vector<std::int32_t> axes;  // as the host reports them
    std::int32_t axis_min = -32768;  // the host's scale of those numbers
    std::int32_t axis_max = 32767;
    std::vector<bool> buttons;
    std::vector<std::string> hats;  // "centre", "up", ... as the host reports them
    bool plugged = false;
    // The device's own updates (host/common/update_rate.h); nullopt when the
    // front end does not time them.
    std::optional<update_figures> updates;
    // A gamepad in the standard layout: its controls by name, with their
    // values on the host's scale (sticks axis_min..axis_max, triggers
    // 0..axis_max, buttons 0 or 1), those that reach the port through the
    // stick model marked; empty for a device in its own numbering. The
    // panel then gives these instead of the raw axes, and the raw buttons
    // (those beyond the layout among them) and hats after them.
    struct named_control {
        std::string name;
        std::int32_t value = 0;
        bool reaches = false;
        bool trigger = false;  // an axis from 0
    };
    std::vector<named_control> pad_axes;
    std::vector<named_control> pad_buttons;
    // The front end's answer to the last rumble asked of the device ("both
    // motors, 0.50 s, sent", "this device has no rumble"); empty: none asked.
    std::string rumble;
};

// The panel's text, one string a line (code page 437 bytes, bars of FEh and FAh cells, at most
// `columns` of them): each device's name, identifier, axes, buttons and
// hats, then the port (counts, time-outs, lines, byte, samples a second),
// then each timed device's updates of the last second (their rate, their
// mean interval and its spread), then the figures of each axis, then those of axes 1-2 and 3-4 as
// sticks (the sectors of the turn reached, the circularity error, the dead zone). `devices` may be
// empty (a script, the demo).
std::vector<std::string> inspector_panel_lines(const std::vector<device_view>& devices,
                                               const port_figures& f, std::size_t columns);

// The trails of axes 1-2 and 3-4 drawn side by side as lines for the panel,
// a heading naming them first; none in fewer than 38 columns.
std::vector<std::string> trail_panel_lines(const port_inspector& in, std::size_t columns);

}  // namespace host
