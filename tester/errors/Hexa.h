// Hexadecimal text with an "h" suffix, no superfluous zeros, and a leading "0"
// when the first digit is a letter.
#pragma once

#include <cstdint>

#include "platform/chaine.h"

namespace Hexa {

void Initialise();  // nothing to do
Chaine HexaOctet(std::uint8_t valeur);
Chaine HexaMot(std::uint16_t valeur);

}  // namespace Hexa
