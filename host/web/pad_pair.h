// Two pads in the page as the two sticks of a Y-cable (y_cable in
// host/sticks): stick A, the first pad, on axes 1-2 and buttons 1-2, stick B,
// the second, on axes 3-4 and buttons 3-4, each plugged or not on its own.
#pragma once

#include "host/sticks/stick_models.h"

namespace host {

// The pair as the one four-axis, four-button controller the tester reads:
// through the 4a4b model it gives the port that y_cable(first, second)
// gives, so a session recorded with two pads replays as a 4a4b script. An
// unplugged stick's axes are absent and its buttons released; the whole is
// plugged while either stick is.
controller_state y_cable_controller(const controller_state& first, const controller_state& second);

}  // namespace host
