// The game port at 200h: four one-shot timers and four button lines.
//
//   OUT 200h (any value)   fires the four timers
//   IN  200h               bit   7    6    5    4    3    2    1    0
//                                B4   B3   B2   B1   A4   A3   A2   A1
//     A1..A4  axis 1..4: 1 while its timer runs, 0 once it has fallen
//     B1..B4  button 1..4 line: 1 released, 0 pressed
//
// On the card each timer is a one-shot whose period follows the stick's
// resistance; here a timer counts reads instead of time: after a trigger an
// axis bit reads 1 for exactly `count` reads, and for ever for an axis that
// is not there. With nothing plugged every line floats high: FFh.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// What is plugged into the game port, as the stick model gives it.
struct game_port_input {
    bool plugged = false;
    // Reads after a trigger during which the axis bit stays 1; -1: no axis there,
    // its bit then reads 1 for ever.
    std::array<std::int32_t, 4> counts{-1, -1, -1, -1};
    // Button lines as port bits 7..4 (bit 3 of this nibble is button 4); 1 = released.
    std::uint8_t lines = 0x0F;
};

// A snapshot of the port for pictures of the machine and for tests.
struct game_port_state {
    game_port_input input{};
    std::array<std::uint32_t, 4> remaining{};  // reads left before each timer falls
    std::array<bool, 4> endless{};             // an absent axis never falls
    std::uint64_t trigger_us = 0;              // host time of the last trigger
    std::uint64_t triggers = 0;
    std::uint64_t reads = 0;
};

class game_port {
  public:
    void plug(const game_port_input& input) { input_ = input; }
    const game_port_input& plugged() const { return input_; }

    // OUT 200h at host time `now_us`: every timer of a plugged axis starts.
    void trigger(std::uint64_t now_us) {
        trigger_us_ = now_us;
        ++triggers_;
        endless_ = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::int32_t c = input_.counts[k];
            remaining_[k] = input_.plugged && c > 0 ? static_cast<std::uint32_t>(c) : 0;
            if (input_.plugged && c < 0)
                endless_ |= static_cast<std::uint8_t>(1u << k);
        }
    }

    // IN 200h: the byte of the diagram above; each running timer counts one read.
    std::uint8_t read() {
        ++reads_;
        if (!input_.plugged)
            return 0xFF;
        std::uint8_t b = static_cast<std::uint8_t>((input_.lines & 0x0F) << 4 | endless_);
        for (std::size_t k = 0; k < 4; ++k) {
            if (remaining_[k] != 0) {
                --remaining_[k];
                b |= static_cast<std::uint8_t>(1u << k);
            }
        }
        return b;
    }

    game_port_state state() const;
    // Back to the state of a machine just switched on, nothing plugged.
    void reset() { *this = game_port{}; }

  private:
    game_port_input input_{};
    std::array<std::uint32_t, 4> remaining_{};
    std::uint8_t endless_ = 0;  // axes that never fall, as port bits
    std::uint64_t trigger_us_ = 0;
    std::uint64_t triggers_ = 0;
    std::uint64_t reads_ = 0;
};

}  // namespace platform
