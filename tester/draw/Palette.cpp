// The VGA DAC's colour registers, reached through the adapter's ports:
//   3C6h  pixel mask: the bits of a pixel that take part in the lookup
//   3C7h  read index: the entry that the next reads of 3C9h return
//   3C8h  write index: the entry that the next writes to 3C9h set
//   3C9h  data: red, green, blue in turn, 6 bits each; after the third
//         component the DAC moves on to the next entry by itself
// A write index or read index restarts the component sequence at red.
#include "draw/Palette.h"

#include "platform/platform.h"

namespace Palette {

namespace {

constexpr std::uint16_t PortMasque = 0x3C6;
constexpr std::uint16_t PortIndexLecture = 0x3C7;
constexpr std::uint16_t PortIndexEcriture = 0x3C8;
constexpr std::uint16_t PortDonnees = 0x3C9;

// Red + green + blue of one entry, read through the read index. With 6-bit
// components the sum is at most 189, so the 8-bit result never wraps.
std::uint8_t Luminosite(std::uint8_t index) {
    EcritPort(PortIndexLecture, index);
    std::uint8_t rouge = LitPort(PortDonnees);
    std::uint8_t vert = LitPort(PortDonnees);
    std::uint8_t bleu = LitPort(PortDonnees);
    return static_cast<std::uint8_t>(rouge + vert + bleu);
}

// Both searches visit entry 0 first, then 255 down to 1 (a counter from 256
// down to 1, the entry being the counter modulo 256), and let an equal value
// replace the best one. Deliberate: on a tie the answer is the lowest index
// above 0, and entry 0 wins only when no other entry equals it.
template <typename Meilleure>
std::uint8_t Cherche(std::uint8_t depart, Meilleure meilleure) {
    EcritPort(PortMasque, 0xFF);
    std::uint8_t index = 0;
    std::uint8_t valeur = depart;
    for (std::uint16_t compteur = 256; compteur >= 1; --compteur) {
        std::uint8_t entree = static_cast<std::uint8_t>(compteur % 256);
        std::uint8_t l = Luminosite(entree);
        if (meilleure(l, valeur)) {
            index = entree;
            valeur = l;
        }
    }
    return index;
}

}  // namespace

void Initialise() {}

void FixeCouleur(std::uint8_t index, std::uint8_t rouge, std::uint8_t vert, std::uint8_t bleu) {
    EcritPort(PortMasque, 0xFF);
    EcritPort(PortIndexEcriture, index);
    EcritPort(PortDonnees, rouge);
    EcritPort(PortDonnees, vert);
    EcritPort(PortDonnees, bleu);
}

void FixePalette(const std::uint8_t* table, std::uint8_t premier, std::uint16_t nombre) {
    EcritPort(PortMasque, 0xFF);
    EcritPort(PortIndexEcriture, premier);
    const std::uint32_t octets = 3u * nombre;
    for (std::uint32_t i = 0; i < octets; ++i)
        EcritPort(PortDonnees, table[i]);
}

std::uint8_t CouleurPlusClaire() {
    return Cherche(0, [](std::uint8_t l, std::uint8_t best) { return l >= best; });
}

std::uint8_t CouleurPlusSombre() {
    return Cherche(255, [](std::uint8_t l, std::uint8_t best) { return l <= best; });
}

}  // namespace Palette
