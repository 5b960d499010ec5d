// The script's words for the positions of a stick's axes, each made once. A
// recording writes a stick line whenever the stick moves, four positions a
// frame; formatting each with six decimals was the most of what recording a
// moving stick cost in the page, where code that runs once a frame runs cold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/sticks/stick_models.h"

namespace host {

// The script's word for the position of axis count `count`: the position of
// the middle of the count's step, in at most six decimals without trailing
// zeros ("0.5", "-1", "0.123636"). Made at each call.
std::string position_text_of_count(std::int32_t count);

// position_text_of_count, each count's made the first time it is asked for.
class position_texts {
  public:
    // The text stays as long as this object.
    std::string_view text(std::int32_t count);

  private:
    // Counts count_at_stop to count_at_stop + count_span: the length, then the
    // characters; a length of 0 is a text not made yet.
    std::array<std::array<char, 12>, count_span + 1> texts_{};
    std::string other_;  // a count outside them, made again each time
};

}  // namespace host
