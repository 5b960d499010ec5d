// Fatal error screens: colour text mode, two or three lines, then the program ends.
#pragma once

#include <cstdint>

#include "platform/chaine.h"

namespace Erreurs {

extern std::uint8_t CodeSortie;  // the exit code of both screens; 1 from Initialise on

void Initialise();
[[noreturn]] void ErreurFatale(const Chaine& contexte, const Chaine& message);
[[noreturn]] void ErreurFataleDetail(const Chaine& contexte, const Chaine& message,
                                     const Chaine& detail);

}  // namespace Erreurs
