// Stick models: what a host controller looks like on the PC game port.
//
// A host (the SDL window with a real joystick, the headless host with its
// script) keeps a `controller_state` of what the controller is doing and, each
// time the emulated program fires the port, maps it through the chosen model
// into the `platform::game_port_input` that the port then answers with.
//
// The resistive port. Each axis of an analogue stick is a potentiometer that
// sets how long a one-shot timer runs after the program writes to the port;
// the program counts the reads during which the axis bit stays 1. Here a
// position p from -1 (left, up, throttle/rudder at one end) to +1 gives
//     count = 24 + round(1100 x (p + 1) / 2) reads
// so 24 at one stop, 574 centred, 1124 at the other stop: a 100 kOhm stick on
// a slow machine. The constant 24 is the timer's own minimum (the fixed
// resistor in series on the card). A missing axis is count -1: its timer never
// falls and its bit reads 1 for ever.
//
// Button lines are port bits 4..7, 0 while pressed; `lines` holds them as a
// nibble (bit 0 = port bit 4 = button 1), 1 released.
//
// Models (pick by name with find_stick_model):
//   none         nothing plugged: the port reads FFh.
//   2a2b         axes 1-2, buttons 1-2; axes 3-4 absent.       (driver type 0)
//   2a4b         axes 1-2, buttons 1-4; axes 3-4 absent.       (driver type 1)
//   4a4b         axes 1-4, buttons 1-4.                        (driver type 2)
//   hat-buttons  axes 1-4; buttons 1-6 and hats 1-2 sent as one code on the
//                four button lines, the code table of driver type 3. Only one
//                code fits at a time; when several are active the first of
//                this order wins: button 1, 2, ... 6, then hat 1, then hat 2.
//   hat-axis4    axes 1-3, buttons 1-4, hat 1 on axis 4.         (driver type 4)
//                The hat drives axis 4 like a position: up -1, right -0.4,
//                down 0, left +0.4, centred +1 (24, 354, 574, 794, 1124 reads).
//                The driver cuts the observed range of axis 4 into five bands
//                of a fifth of it, counted from the smallest count. Once the
//                hat has been through every direction, the range runs from up
//                to centred: up is band 0, right, down and left sit in the
//                middle of bands 1, 2 and 3, and centred at the top is band 5.
//                Until then the bands are wrong (the driver's own calibration).
//                The margins hold for a jitter up to 50 counts.
// A model ignores the controller's parts it has no line for (buttons 5-6 and
// hats outside hat-buttons, hat 2 on hat-axis4, axis 4 on hat-axis4). An axis
// the model wires but the controller lacks is absent on the port.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace host {

enum class hat_position : std::uint8_t { centre, up, down, left, right };

// "centre", "up", "down", "left", "right" (the script's words); nullopt otherwise.
std::optional<hat_position> hat_from_name(std::string_view name);
std::string_view hat_name(hat_position hat);

// What the host controller is doing. Numbers count from 0 here: buttons[0] is
// button 1, hats[0] is hat 1, axes[0] is axis 1 (X), [1] Y, [2] R, [3] A.
struct controller_state {
    bool plugged = true;
    // -1..+1; outside is clamped, NaN reads as centred. nullopt: no such axis.
    std::array<std::optional<double>, 4> axes{0.0, 0.0, 0.0, 0.0};
    std::array<bool, 6> buttons{};
    std::array<hat_position, 2> hats{hat_position::centre, hat_position::centre};
};

inline constexpr std::int32_t count_at_stop = 24;  // p = -1
inline constexpr std::int32_t count_span = 1100;   // from p = -1 to p = +1

// The rule above: 24 + round(1100 x (p + 1) / 2), p clamped to -1..+1.
std::int32_t count_from_position(double p);

// A part of the controller, as controller_state numbers it from 1.
enum class controller_part_kind : std::uint8_t { axis, button, hat };
struct controller_part {
    controller_part_kind kind = controller_part_kind::axis;
    int number = 1;  // axis 1..4, button 1..6, hat 1..2
};
// Every part of a controller_state, axes, then buttons, then hats.
std::span<const controller_part> controller_parts();

// Where a part of the controller arrives on the port through a model, in
// words ("axis 3", "button 5, as a code on the button lines"); empty when
// the model has no line for it.
struct part_wiring {
    controller_part part;
    std::string_view reaches;
};

struct stick_model {
    std::string_view name;     // as given to --stick
    std::string_view summary;  // one line for --help
    int driver_type = -1;      // the TypeManette that decodes it; -1 for none
    platform::game_port_input (*map)(const controller_state& state) = nullptr;
    // The parts the model carries to the port (what `map` does, for legends).
    std::span<const part_wiring> wiring{};
};

// Where `part` arrives through `model`; empty when it does not.
std::string_view part_reaches(const stick_model& model, controller_part part);
// "axis 1", "button 5", "hat 2".
std::string part_name(controller_part part);

// Every model, in the order listed above (for --help).
std::span<const stick_model> stick_models();
// The model of that name; nullptr when there is none.
const stick_model* find_stick_model(std::string_view name);

// The port input for this controller through this model (unplugged: plugged false).
platform::game_port_input to_game_port(const stick_model& model, const controller_state& state);

// A worn potentiometer: each present axis count moves by a uniform offset of
// -amplitude..+amplitude reads, never below 0. The sequence comes from a
// seeded generator, so a headless run gives the same counts on every machine.
// Apply it once per port trigger (from the host's poll_input).
class potentiometer_jitter {
  public:
    explicit potentiometer_jitter(std::uint32_t amplitude_counts = 0, std::uint64_t seed = 1)
        : amplitude_(amplitude_counts), state_(seed) {}
    void apply(platform::game_port_input& input);
    std::uint32_t amplitude_counts() const { return amplitude_; }

  private:
    std::uint64_t next();
    std::uint32_t amplitude_ = 0;
    std::uint64_t state_ = 0;
};

// Two sticks on one port through a Y-cable: each lead takes a two-axis,
// two-button stick; the first carries axes 1-2 and buttons 1-2, the second
// axes 3-4 and buttons 3-4 (the card has four timers and four lines, the
// cable shares them). A stick's axis that the controller lacks, and every
// line of an unplugged stick, stay as nothing were there: the axis never
// falls, the buttons read released. The port is plugged while either is.
// The tester reads the pair as a four-axis, four-button stick (driver type 2).
platform::game_port_input y_cable(const controller_state& first, const controller_state& second);
// The pair as the one four-axis, four-button controller the tester reads:
// through the 4a4b model it is y_cable(first, second), so a session recorded
// with two sticks as this controller replays as a 4a4b script.
controller_state y_cable_controller(const controller_state& first, const controller_state& second);
// Each lead of the Y-cable as a model of its own, for the legends: what of
// the stick on lead 0 (the first) or 1 reaches the port, and where. Its
// `map` is that lead alone on the cable.
const stick_model& y_cable_lead(int lead);

}  // namespace host
