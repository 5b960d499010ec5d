/*
 * Hands out a script's timed lines one by one as frames pass, and finds the first line a caller
 * does not allow.
 */
#include "host/sdl/script_player.h"

#include <algorithm>

namespace host {

const script_event* script_player::next_due(std::uint64_t frame) {
    if (next_ >= script_.timed.size() || script_.timed[next_].frame > frame)
        return nullptr;
    // Points into script_: valid only while the player lives.
    return &script_.timed[next_++];
}

const script_event* first_line_outside(const script& s,
                                       std::initializer_list<script_command> allowed) {
    for (const script_event& e : s.timed)
        if (std::find(allowed.begin(), allowed.end(), e.command) == allowed.end())
            return &e;
    // A line in at_end is reported whatever its command.
    if (!s.at_end.empty())
        return &s.at_end.front();
    return nullptr;
}

}  // namespace host
