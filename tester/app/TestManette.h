// The joystick tester: start-up, the main loop, the type menu, the live display.
#pragma once

#include <cstdint>

#include "platform/chaine.h"

namespace TestManette {

extern std::uint8_t CouleurClaire;
extern std::uint8_t CouleurSombre;
extern std::uint8_t DerniereTouche;
extern std::uint8_t PixelSousCurseur;
extern std::uint8_t LigneChoisie;

void InitialiseModules();  // every module's initialisation, in the program's order
void DemarreTest();
void BouclePrincipale();
[[noreturn]] void Programme();  // the whole program: initialisations, start-up, loop, end

void ChoixManette(std::uint8_t type);
void DeplaceChoix(std::int8_t pas);
void AfficheManette();
void AfficheAxes();

}  // namespace TestManette
