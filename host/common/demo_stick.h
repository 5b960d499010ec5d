// A stick that plays by itself, so that a user without a joystick sees the
// tester at work: the four axes trace slow Lissajous figures, the buttons
// are pressed one after the other and the hats go round their directions.
// The port gets what the stick model carries of it: buttons 5 and 6 and the
// hats only through hat-buttons, hat 1 through hat-axis4, axes 3 and 4 and
// buttons 3 and 4 not through 2a2b (the legends of host/common/gamepad.h).
// A pure function of the frame number, so a headless run of it gives the
// same bytes every time.
#pragma once

#include <cstdint>

#include "host/sticks/stick_models.h"

namespace host {

// Frames a button stays down, and a hat in one direction: half a second.
inline constexpr std::uint64_t demo_step_frames = 35;
// The figure of axes 1 and 2 closes after this many frames (20 s).
inline constexpr std::uint64_t demo_period_frames = 20 * 70;

// What the demo stick does at this frame (1/70 s ticks since the start).
// Buttons 1..6 go down in turn, one step each, then two steps with none;
// hat 1 steps up, right, down, left, centre; hat 2 does the same two steps
// behind. Every axis stays within -1..1 and moves by less than 0.02 a frame.
controller_state demo_controller(std::uint64_t frame);

}  // namespace host
