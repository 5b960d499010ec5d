// Chaine beside the host's own strings: what a host, a test or the machine
// needs to show a text, name a file or compare one. The tester never needs
// them, so they stay out of chaine.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/chaine.h"

namespace platform {

// The bytes up to the length, as they are (code page 437).
inline std::string_view vue(const Chaine& c) {
    return std::string_view(reinterpret_cast<const char*>(c.donnees()), c.longueur());
}
inline std::string octets(const Chaine& c) {
    return std::string(vue(c));
}

// Unicode code point shown for a code page 437 byte (the screen glyph, so 01h is a smiley).
char32_t unicode_from_cp437(std::uint8_t c);
// UTF-8 text of code page 437 bytes, as a modern terminal shows them.
std::string utf8_from_cp437(std::string_view cp437);

}  // namespace platform
