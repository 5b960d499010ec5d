// Whether the display shows something new since the last look, without
// making its picture: the page draws only the frames that changed, and most
// frames of the tester change nothing. What a picture is made of is kept and
// compared: the mode and its geometry, the DAC, and the memory the picture
// is read from (text memory in a text mode, video memory up to the frame's
// end otherwise). The font is the BIOS's own and does not change.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace host {

class display_watch {
  public:
    // True the first time, then whenever what the screen shows differs from
    // the last call's.
    bool changed(const platform::machine& m);

  private:
    bool seen_ = false;
    std::uint16_t mode_ = 0;
    platform::machine::display_geometry geometry_{};
    std::array<std::uint8_t, 768> dac_{};
    std::uint8_t pixel_mask_ = 0;
    std::vector<std::uint8_t> memory_;
};

}  // namespace host
