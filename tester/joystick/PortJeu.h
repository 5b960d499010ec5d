// Game-port joystick driver: times the four axes, calibrates them on the fly,
// scales them with a dead zone, decodes buttons and hats for five stick types.
#pragma once

#include <array>
#include <cstdint>

#include "platform/chaine.h"

namespace PortJeu {

struct Axe {
    std::uint16_t Brut = 0;
    std::uint16_t Mini = 0;
    std::uint16_t Maxi = 0;
    std::uint16_t Etendue = 0;
    std::int16_t Valeur = 0;
    std::uint8_t Echelle = 0;
    std::uint8_t ZoneMorte = 0;
};

struct PositionPov {
    std::int8_t X = 0;
    std::int8_t Y = 0;
};

// Index 0 of the arrays is unused: the tester counts buttons, hats and axes from 1.
struct EtatManetteT {
    std::uint8_t TypeManette = 0;
    std::uint8_t NbBoutons = 0;
    std::array<std::uint8_t, 9> Boutons{};  // 1..8
    std::uint8_t NbPov = 0;
    std::uint8_t ModePov = 0;
    std::array<PositionPov, 3> Pov{};  // 1..2
    std::uint16_t PasPov = 0;
    std::uint8_t NbAxes = 0;
    std::array<Axe, 5> Axes{};  // 1..4
};

extern EtatManetteT EtatManette;
extern std::uint8_t MasqueAxes;
extern std::uint8_t OctetPort;
extern const std::array<Chaine, 5> NomsManettes;

void Initialise();  // every field to 0, then ConfigureManette(2, 100, 20)
void LitManette();
void ConfigureManette(std::uint8_t type, std::uint8_t echelle, std::uint8_t zoneMorte);
bool DetecteManette();

}  // namespace PortJeu
