// The video BIOS's 8x8 font (INT 10h AX=1130h BH=03h): 256 glyphs of 8 bytes,
// glyph c at 8 x c, top row first, bit 7 the leftmost pixel.
#include "draw/PoliceRom.h"

#include "platform/platform.h"

namespace PoliceRom {

const std::uint8_t* Police8x8 = nullptr;

void Initialise() {
    LitAdressePolice();
}

void LitAdressePolice() {
    Police8x8 = BiosPoliceRom();
}

}  // namespace PoliceRom
