/*
 * Copies the port's state into a snapshot without counting a read.
 */
#include "platform/game_port.h"

namespace platform {

game_port_state game_port::state() const {
    game_port_state s;
    s.input = input_;
    s.remaining = remaining_;
    // Bit k stands for axis k + 1: endless_ 4 sets endless[2] alone.
    for (std::size_t k = 0; k < 4; ++k)
        s.endless[k] = (endless_ >> k & 1) != 0;
    s.trigger_us = trigger_us_;
    s.triggers = triggers_;
    s.reads = reads_;
    return s;
}

}  // namespace platform
