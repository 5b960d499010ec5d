// What the page's inspector panel shows, as one JSON object that the page's
// script asks for once an animation frame while the panel is shown:
//   {"sticks":[S, ...],"port":P}
// P is the port's figures as inspect_log_line writes them (host/common/
// inspector.h). S, one per stick of the port (one, or two on a Y-cable, A
// then B), is the pad last read for it:
//   {"stick":"A","pad":null}  no pad
//   {"stick":"A","pad":{"standard":true,"axes":[X,...],
//    "buttons":[{"value":V,"pressed":false},...],"hat":"up"}}
// The axes and button values are the browser's numbers as read (the
// shortest decimal that reads back as the same double, null when not
// finite); "hat" is the d-pad as the shared gamepad layout reads it
// ("centre", "up", ...), null for a pad in its own numbering, which has none.
// The pad's id and index are the page's own: it chose the pad. With
// `updates` (one per stick) S gains the pad's own updates of the last second
// (host/common/update_rate.h), intervals in milliseconds with three decimals:
//   "updates":{"updates":N,"per_second":R,"interval_ms":M,"sd_ms":D,
//    "shortest_ms":A,"longest_ms":Z}   R null with fewer than two updates
// With `shapes`, the object ends with the trails of axes 1-2 and 3-4 as
// sticks (host/common/stick_shape.h), x then y of each position, oldest
// first, with three decimals: ,"trails":[[X,Y,...],[X,Y,...]]
#pragma once

#include <optional>
#include <span>
#include <string>

#include "host/common/inspector.h"
#include "host/web/web_gamepad.h"

namespace host {

std::string inspector_json(std::span<const std::optional<browser_gamepad>> sticks,
                           const port_figures& figures,
                           std::span<const update_figures> updates = {},
                           const port_inspector* shapes = nullptr);

}  // namespace host
