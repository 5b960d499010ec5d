// Keyboard: one-byte key codes over the keyboard BIOS. A key with a character
// gives that character; one without gives 80h OR its scan code.
#pragma once

#include <cstdint>

namespace Clavier {

void Initialise();  // nothing to do
bool ToucheAppuyee();
std::uint8_t LitTouche();

}  // namespace Clavier
