// The window's rumble test (left Alt+1 to 5): the length of the next rumble,
// and each stick's answer to the last one asked, for the inspector.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/sdl/joysticks.h"
#include "host/sdl/keyboard.h"

namespace host {

class rumble_test {
  public:
    static constexpr std::uint32_t lengths_ms[] = {250, 500, 1000, 2000, 5000};

    // A rumble key: Alt+1 to 4 ask stick A's device, and stick B's if there
    // is one, for their motors; Alt+5 takes the next length, which both
    // answers then say. False for any other verdict.
    bool take(keyboard_input::verdict v, const port_leads& ports);
    // Stick A's (0) or B's (1): empty until something was asked.
    const std::string& answer(std::size_t lead) const { return answers_[lead]; }

  private:
    void next_length();
    void send(const port_leads& ports, joystick_port::rumble_motors motors);

    std::size_t length_ = 1;
    std::array<std::string, 2> answers_{};
};

}  // namespace host
