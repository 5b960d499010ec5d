// What the emulated PC needs from the world outside it. The front ends (the
// headless scripted host, the window, the page) and the picture tools
// (pcxshow, make_icon) each implement this one interface, as the tests' host
// does; the machine never knows which one drives it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/driver_state.h"

namespace platform {

class machine;

// One frame of the display is 1/70 s; the vertical retrace starts each frame.
inline constexpr std::uint64_t frame_us_numerator = 1'000'000;
inline constexpr std::uint64_t frames_per_second = 70;
// Vertical sync lasts two scan lines of a 31.5 kHz line rate.
inline constexpr std::uint64_t retrace_length_us = 64;

// Start of frame n, in microseconds since the program started.
constexpr std::uint64_t frame_start_us(std::uint64_t frame) {
    return frame * frame_us_numerator / frames_per_second;
}
// Number of whole frames that have begun at or before t (frame 0 starts at 0).
constexpr std::uint64_t frame_at_us(std::uint64_t t_us) {
    // Smallest n with frame_start_us(n + 1) > t.
    std::uint64_t n = t_us * frames_per_second / frame_us_numerator;
    while (frame_start_us(n + 1) <= t_us)
        ++n;
    while (n > 0 && frame_start_us(n) > t_us)
        --n;
    return n;
}

class host {
  public:
    virtual ~host() = default;

    // Microseconds since the program started (virtual in the headless host).
    virtual std::uint64_t now_us() = 0;
    // The processor spent this long (one game-port read costs a microsecond).
    // A real-time host ignores it; the headless host advances its clock.
    virtual void elapse_us(std::uint64_t us) = 0;
    // The program waits, without spinning, until time t (a retrace edge).
    virtual void sleep_until_us(std::uint64_t t_us) = 0;

    // Deliver what has happened by now (keys, stick moves, plugging) to the machine.
    virtual void poll_input() = 0;
    // The program waits for a keystroke: return once the machine's keyboard queue
    // holds one. A host that can never deliver one ends the run (throws host_abort).
    virtual void wait_for_key() = 0;

    // A frame edge was reached: a host may present the display now.
    virtual void present(const machine& m) = 0;

    // The game-port driver has taken a sample (the port was triggered at
    // trigger_us), or has been configured (at now_us). A host that traces
    // the driver writes them down; the others need not listen.
    virtual void driver_sampled(const driver_state& s, std::uint64_t trigger_us) {
        (void)s;
        (void)trigger_us;
    }
    virtual void driver_configured(const driver_state& s, std::uint64_t now_us) {
        (void)s;
        (void)now_us;
    }
};

// Thrown by TermineProgramme: the program ended with this exit code.
struct program_end {
    int code = 0;
};

// Thrown by a host that has to end a run the program did not end itself
// (script exhausted, frame budget spent, window closed).
struct host_abort {
    int code = 0;
    std::string reason;
};

}  // namespace platform
