// Hexadecimal text in the form of a suffixed constant: upper-case digits, an
// "h" at the end, no superfluous leading zeros, and a "0" in front when the
// text would otherwise begin with a letter (0FFh, not FFh).
#include "errors/Hexa.h"

namespace Hexa {

namespace {

constexpr Chaine ChiffresHexa = "0123456789ABCDEF";

// Digit d (0 to 15), counted from 0.
std::uint8_t Chiffre(unsigned d) {
    return ChiffresHexa[(d & 0x0F) + 1];
}

void ZeroDevantLettre(Chaine& s) {
    if (s[1] >= 'A' && s[1] <= 'F')
        s.insere("0", 1);
}

}  // namespace

void Initialise() {}

Chaine HexaOctet(std::uint8_t valeur) {
    Chaine s;
    s.ajoute(Chiffre(valeur >> 4));
    s.ajoute(Chiffre(valeur));
    s.ajoute('h');
    if (s[1] == '0')
        s.supprime(1, 1);  // once only: one digit always remains
    ZeroDevantLettre(s);
    return s;
}

Chaine HexaMot(std::uint16_t valeur) {
    Chaine s;
    for (int decalage = 12; decalage >= 0; decalage -= 4)
        s.ajoute(Chiffre(valeur >> decalage));
    s.ajoute('h');
    while (s[1] == '0' && s.longueur() > 2)
        s.supprime(1, 1);
    ZeroDevantLettre(s);
    return s;
}

}  // namespace Hexa
