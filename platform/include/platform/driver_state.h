// What the game-port driver holds, as it hands it to the host after every
// sample and every configuration. The machine passes it on to its host, which
// ignores it unless it traces or inspects the driver.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct driver_axis {
    std::uint16_t raw = 0;       // Brut
    std::uint16_t min = 0;       // Mini
    std::uint16_t max = 0;       // Maxi
    std::uint16_t span = 0;      // Etendue
    std::int16_t value = 0;      // Valeur
    std::uint8_t scale = 0;      // Echelle
    std::uint8_t dead_zone = 0;  // ZoneMorte
};

struct driver_state {
    std::uint8_t type = 0;                            // TypeManette
    std::uint8_t axes = 0;                            // NbAxes
    std::uint8_t axis_mask = 0;                       // MasqueAxes
    std::uint8_t port_byte = 0;                       // OctetPort
    std::array<driver_axis, 4> axis{};                // axes 1..4
    std::uint8_t buttons = 0;                         // NbBoutons
    std::array<std::uint8_t, 8> button{};             // buttons 1..8, 1 while pressed
    std::uint8_t hats = 0;                            // NbPov
    std::uint8_t hat_mode = 0;                        // ModePov
    std::array<std::array<std::int8_t, 2>, 2> hat{};  // hats 1..2, x and y
    std::uint16_t hat_step = 0;                       // PasPov
};

}  // namespace platform
