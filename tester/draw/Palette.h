// The VGA DAC's 256 colour registers, through ports 3C6h..3C9h.
#pragma once

#include <cstdint>

namespace Palette {

void Initialise();  // nothing to do
void FixeCouleur(std::uint8_t index, std::uint8_t rouge, std::uint8_t vert, std::uint8_t bleu);
void FixePalette(const std::uint8_t* table, std::uint8_t premier, std::uint16_t nombre);
std::uint8_t CouleurPlusClaire();
std::uint8_t CouleurPlusSombre();

}  // namespace Palette
