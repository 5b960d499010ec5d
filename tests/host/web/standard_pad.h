// A pad in the browser's standard mapping, at rest: four axes centred,
// seventeen buttons released.
#pragma once

#include "host/web/web_gamepad.h"

namespace testing_support {

inline host::browser_gamepad standard_pad() {
    host::browser_gamepad p;
    p.standard = true;
    p.axes = {0, 0, 0, 0};
    p.button_values.assign(17, 0.0);
    p.button_pressed.assign(17, false);
    return p;
}

}  // namespace testing_support
