// Text console: coloured text written straight into the 80x25 text screen,
// with its own scrolling; the cursor lives in the BIOS cursor bytes and the CRTC.
#pragma once

#include <cstdint>

#include "platform/chaine.h"

namespace EcranTexte {

extern std::uint8_t CouleurTexte;  // attribute used by Ecrit and EcritLn
extern std::uint16_t PosEcran;     // byte offset of the next cell during a write

void Initialise();  // CouleurTexte := 7; screen and cursor untouched

void OuvreConsole();
void EffaceConsole();
void PlaceCurseur(std::uint8_t colonne, std::uint8_t ligne);
void PlaceCurseurPos(std::uint16_t position);
void DefileEcran();
void ALaLigne();
void ALaLigneApres(std::uint16_t position);
void Ecrit(const Chaine& texte);
void EcritLn(const Chaine& texte);
void EcritCouleur(const Chaine& texte, std::uint8_t attribut);
void EcritLnCouleur(const Chaine& texte, std::uint8_t attribut);

}  // namespace EcranTexte
