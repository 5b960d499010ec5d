#include "host/common/demo_stick.h"

#include <array>
#include <cmath>
#include <numbers>

namespace host {

namespace {

constexpr std::array<hat_position, 5> hat_round = {hat_position::up, hat_position::right,
                                                   hat_position::down, hat_position::left,
                                                   hat_position::centre};
constexpr std::uint64_t button_round_steps = 8;  // six buttons, then two steps of rest

}  // namespace

controller_state demo_controller(std::uint64_t frame) {
    controller_state s;
    // Whole turns of the figure are taken off first so that the angle stays
    // small and exact however long the demo runs.
    double turn =
        static_cast<double>(frame % demo_period_frames) / static_cast<double>(demo_period_frames);
    double a = 2.0 * std::numbers::pi * turn;
    // Three turns of X against four of Y: a figure that crosses the whole
    // square, so the calibration soon finds both stops of each axis.
    s.axes[0] = std::sin(3.0 * a);
    s.axes[1] = std::sin(4.0 * a + std::numbers::pi / 2.0);
    s.axes[2] = std::sin(2.0 * a);
    s.axes[3] = std::cos(a);

    std::uint64_t step = frame / demo_step_frames;
    std::uint64_t slot = step % button_round_steps;
    for (std::size_t b = 0; b < s.buttons.size(); ++b)
        s.buttons[b] = slot == b;
    s.hats[0] = hat_round[step % hat_round.size()];
    s.hats[1] = hat_round[(step + hat_round.size() - 2) % hat_round.size()];
    return s;
}

}  // namespace host
