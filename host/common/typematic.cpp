/*
 * Tracks one key at a time: a new press replaces the held one and restarts the delay, and
 * releasing another key changes nothing.
 */
#include "host/common/typematic.h"

namespace host {

void typematic::pressed(std::uint32_t key_id, platform::keystroke k, std::uint64_t now_us) {
    held_ = true;
    key_id_ = key_id;
    key_ = k;
    next_us_ = now_us + delay_us;
}

void typematic::released(std::uint32_t key_id) {
    if (held_ && key_id == key_id_)
        held_ = false;
}

void typematic::repeat(std::uint64_t now_us, std::vector<platform::keystroke>& out) {
    while (held_ && next_us_ <= now_us) {
        out.push_back(key_);
        // Steps from the due time, not from now_us, so a late call catches up without drift:
        // pressed at 0 and called at 600000, it types at 500000 and 591743.
        next_us_ += period_us;
    }
}

}  // namespace host
