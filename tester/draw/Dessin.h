// Drawing on the 320x200 frame at A000:0000: one byte per pixel, rows of 320,
// 16-bit offsets that wrap, no clipping.
#pragma once

#include <cstdint>

#include "platform/chaine.h"

namespace Dessin {

void Initialise();  // sets Ecran to A000:0000

void PosePixel(std::int16_t x, std::int16_t y, std::uint8_t couleur);
std::uint8_t LitPixel(std::int16_t x, std::int16_t y);
void RemplitLigne(std::uint16_t position, std::uint16_t nombre, std::uint8_t couleur);
void RemplitRectangle(std::int16_t x, std::int16_t y, std::uint16_t largeur, std::uint16_t hauteur,
                      std::uint8_t couleur);
void RecolorieRectangle(std::int16_t x, std::int16_t y, std::uint16_t largeur,
                        std::uint16_t hauteur, std::uint8_t ancienne, std::uint8_t nouvelle);
void EffaceEcran(std::uint8_t couleur);

// Text with the ROM 8x8 font; a negative x centres each line, a negative y
// places the text near the middle of the screen.
void EcritTexte(std::int16_t x, std::int16_t y, Chaine texte, std::uint8_t encre);
void EcritTexteFond(std::int16_t x, std::int16_t y, Chaine texte, std::uint8_t encre,
                    std::uint8_t fond);

}  // namespace Dessin
