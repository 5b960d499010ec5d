// Playing a script in real time: the window host's --script and its test-only
// virtual joystick. The lines come due by frame as the clock reaches them;
// what they do to the stick is kept here, what they do to the machine (keys,
// pictures, dumps) is left to the host.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "host/headless/scripted_stick.h"
#include "host/sticks/stick_models.h"
#include "platform/machine.h"

namespace host {

class script_player {
  public:
    explicit script_player(script s) : script_(std::move(s)) {}

    // The next timed line due at or before `frame`, or nullptr; each line
    // comes out once, in the order of the file.
    const script_event* next_due(std::uint64_t frame);
    bool finished() const { return next_ >= script_.timed.size(); }
    const script& lines() const { return script_; }

  private:
    script script_;
    std::size_t next_ = 0;
};

// The first line of `s` whose command is not one of `allowed`, or nullptr.
const script_event* first_line_outside(const script& s,
                                       std::initializer_list<script_command> allowed);

}  // namespace host
