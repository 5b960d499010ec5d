// A read buffer that hands out an open file byte by byte, up to an end position.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace Tampon {

extern Fichier FichierLecture;
extern std::uint8_t* ZoneTampon;
extern std::int32_t TailleTampon;
extern std::int32_t FinLecture;
extern std::uint16_t PosTampon;
extern std::uint16_t LongueurRemplie;
extern bool FinAtteinte;

void Initialise();  // nothing to do
void AlloueTampon(std::int32_t limite);
std::uint8_t LitOctet();
void LibereTampon();

}  // namespace Tampon
