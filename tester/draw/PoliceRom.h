// The address of the video BIOS's 8x8 font.
#pragma once

#include <cstdint>

namespace PoliceRom {

extern const std::uint8_t* Police8x8;  // 256 glyphs of 8 bytes

void Initialise();  // LitAdressePolice
void LitAdressePolice();

}  // namespace PoliceRom
