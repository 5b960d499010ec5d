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
void LibereTampon();

// The fill rule: the next stretch of the file, up to FinLecture, into the buffer.
void Remplit();

// The next data byte, 0 once the data has ended. The common path is an
// indexed fetch and an increment, inline in the decoder's loop; the file is
// touched only when a fill is used up.
inline std::uint8_t LitOctet() {
    if (PosTampon >= LongueurRemplie)
        return 0;
    std::uint8_t octet = ZoneTampon[PosTampon++];
    if (PosTampon == LongueurRemplie)
        Remplit();
    return octet;
}

// For a decoder that walks the buffer itself: the bytes of the current fill
// not handed out yet (`nombre` of them), then Consomme with how many it took
// (at most `nombre`). Taking bytes this way or one by one with LitOctet
// reads the file the same way: a fill used up is refilled at once.
inline const std::uint8_t* Restants(std::uint16_t& nombre) {
    // Once the data has ended LongueurRemplie is 0 and PosTampon keeps its value.
    nombre = PosTampon < LongueurRemplie ? static_cast<std::uint16_t>(LongueurRemplie - PosTampon)
                                         : std::uint16_t{0};
    return ZoneTampon + PosTampon;
}
inline void Consomme(std::uint16_t nombre) {
    if (nombre == 0)
        return;
    PosTampon = static_cast<std::uint16_t>(PosTampon + nombre);
    if (PosTampon == LongueurRemplie)
        Remplit();
}

}  // namespace Tampon
