/*
 * Turns the keyboard's rumble verdicts into a new rumble length or a request to the sticks, and
 * keeps the text that came of it. take() picks between next_length() and send(), which share
 * length_ and answers_.
 */
#include "host/sdl/rumble.h"

#include <cstdio>
#include <iterator>

namespace host {

bool rumble_test::take(keyboard_input::verdict v, const port_leads& ports) {
    using verdict = keyboard_input::verdict;
    using motors = joystick_port::rumble_motors;
    switch (v) {
        case verdict::rumble_length:
            next_length();
            return true;
        case verdict::rumble_weak:
            send(ports, motors::weak);
            return true;
        case verdict::rumble_strong:
            send(ports, motors::strong);
            return true;
        case verdict::rumble_both:
            send(ports, motors::both);
            return true;
        case verdict::rumble_triggers:
            send(ports, motors::triggers);
            return true;
        default:
            return false;
    }
}

void rumble_test::next_length() {
    // length_ starts at 1 (500 ms); after 5000 ms it wraps, (4 + 1) % 5 = 0, back to 250 ms.
    length_ = (length_ + 1) % std::size(lengths_ms);
    char text[48];
    // Seconds and hundredths by integer division: 250 gives 0 and 25, so "0.25 s".
    std::snprintf(text, sizeof text, "length now %u.%02u s", lengths_ms[length_] / 1000,
                  lengths_ms[length_] % 1000 / 10);
    answers_.fill(text);
}

void rumble_test::send(const port_leads& ports, joystick_port::rumble_motors motors) {
    answers_[0] = ports.a().rumble(motors, lengths_ms[length_]);
    if (ports.b() != nullptr)
        answers_[1] = ports.b()->rumble(motors, lengths_ms[length_]);
}

}  // namespace host
