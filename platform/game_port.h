// The game port at 200h: four one-shot timers and four button lines.
//
//   OUT 200h (any value)  fires the four timers
//   IN  200h              bit 0..3  axis 1..4 timer still running (1)
//                         bit 4..7  button 1..4 line, 0 while pressed
//
// On the card each timer is a 558 one-shot whose period follows the stick's
// resistance; here a timer counts reads instead of time, so an axis bit reads
// 1 for exactly `count` reads after the trigger, and for ever for an axis
// that is not there. With nothing plugged every line floats high: FFh.
//
// Timing: an ISA read of the port takes about a microsecond, and that is the
// only time the processor spends that the machine counts itself. A host may
// grant a span of "quiet" microseconds (host::quiet_us) in which nothing of
// its own falls due; reads inside it are counted here and handed over in one
// elapse_us call when the span runs out or when anything else asks the host
// for the time (settle). Either way the host's clock ends the same.
//
// Between two events (a timer falling, the quiet span running out) every read
// gives the same byte and only counts; those reads are served inline from
// `quick_reads` (platform.h) and added up here when anything else happens.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host.h"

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
    std::uint64_t reads = 0;  // every read so far, those not yet told to the host included
};

class game_port {
  public:
    explicit game_port(host& h) : host_(&h) {}

    void plug(const game_port_input& input);
    const game_port_input& plugged() const { return input_; }

    // OUT 200h at host time `now_us` (the caller has settled the time first).
    void trigger(std::uint64_t now_us);
    // IN 200h: the port byte; a microsecond of the processor's time. Reads
    // the quick ones cannot serve come here.
    std::uint8_t read();
    // The reads LitPortJeu serves without calling the port.
    game_port_quick_reads& quick_reads() { return quick_; }
    // Tells the host of the reads made in quiet time and ends the quiet span.
    // Called before every other call to the host, so the host sees the right time.
    void settle();

    game_port_state state() const;
    // Back to the state of a machine just switched on, nothing plugged.
    void reset();

  private:
    void tell_host_of_read();
    std::uint8_t read_one();
    // Adds the quick reads made since the last `offer_quick_reads` to the
    // port's state; every operation does this first.
    void take_back_quick_reads();
    // Lets LitPortJeu serve the reads up to the next event by itself.
    void offer_quick_reads();
    std::uint8_t byte_now() const;

    host* host_;
    game_port_input input_{};
    std::array<std::uint32_t, 4> remaining_{};
    std::uint8_t axes_running_ = 0;  // axes whose timer still counts down, as port bits
    std::uint8_t axes_endless_ = 0;  // axes that never fall, as port bits
    std::uint64_t trigger_us_ = 0;
    std::uint64_t triggers_ = 0;
    std::uint64_t reads_told_ = 0;  // reads the host has heard of
    // The quiet span the host granted, and what is left of it: the difference
    // has been spent in reads and not yet told.
    std::uint64_t quiet_granted_us_ = 0;
    std::uint64_t quiet_left_us_ = 0;
    game_port_quick_reads quick_{};
    std::uint32_t quick_offered_ = 0;  // quick_.left when it was last offered
};

}  // namespace platform
