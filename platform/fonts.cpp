// Placeholder: replaced by the tables that tools/make_fonts generates.
#include "platform/fonts.h"

namespace platform {
const std::uint8_t font_8x8_table[256 * 8] = {};
const std::uint8_t font_8x16_table[256 * 16] = {};
}  // namespace platform
