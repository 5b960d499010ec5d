// What a script does to the stick, for the headless host and the window's
// replay alike.
#pragma once

#include <array>
#include <cstdint>

#include "host/common/script.h"
#include "host/sticks/stick_models.h"
#include "platform/machine.h"

namespace host {

// The stick of a script: the controller its stick, press, release, hat,
// unplug and plug lines build, and the raw counts and lines that override
// the model until the next of those.
struct scripted_stick {
    controller_state controller{};
    bool raw_counts = false;
    std::array<std::int32_t, 4> counts{-1, -1, -1, -1};
    bool raw_lines = false;
    std::uint8_t lines = 0x0F;

    // True when the line was one of the stick's (the port may have changed).
    bool apply(const script_event& e);
    // What the port shows through this model.
    platform::game_port_input port_input(const stick_model& model) const;
};

}  // namespace host
