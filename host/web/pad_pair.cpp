#include "host/web/pad_pair.h"

#include <cstddef>

namespace host {

controller_state y_cable_controller(const controller_state& first, const controller_state& second) {
    controller_state s;
    s.plugged = first.plugged || second.plugged;
    const controller_state* leads[2] = {&first, &second};
    for (std::size_t lead = 0; lead < 2; ++lead) {
        const controller_state& c = *leads[lead];
        for (std::size_t k = 0; k < 2; ++k) {
            s.axes[2 * lead + k] = c.plugged ? c.axes[k] : std::nullopt;
            s.buttons[2 * lead + k] = c.plugged && c.buttons[k];
        }
    }
    return s;
}

}  // namespace host
