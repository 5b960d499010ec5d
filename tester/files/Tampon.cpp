// The read buffer: one block from the heap, sized from the free memory and
// the file, filled in whole blocks and handed out a byte at a time.
#include "files/Tampon.h"

#include "errors/Erreurs.h"
#include "platform/chaine.h"
#include "platform/platform.h"

namespace Tampon {

Fichier FichierLecture;
std::uint8_t* ZoneTampon = nullptr;
std::int32_t TailleTampon = 0;
std::int32_t FinLecture = 0;
std::uint16_t PosTampon = 0;
std::uint16_t LongueurRemplie = 0;
bool FinAtteinte = false;

namespace {
constexpr std::uint32_t MemoireMinimale = 256;
constexpr std::int32_t TailleMaximale = 65535;
}  // namespace

void Initialise() {}

void Remplit() {
    auto position = static_cast<std::int64_t>(DosPositionFichier(FichierLecture));
    std::int64_t nombre = TailleTampon;
    if (position + TailleTampon > FinLecture)
        nombre = FinLecture - position;
    // An end limit below the position (an 8-bit picture shorter than its
    // header and palette) is an empty stretch: nothing is read, the data
    // has ended. Without this the fill would ask for a negative count.
    if (nombre <= 0) {
        FinAtteinte = true;
        LongueurRemplie = 0;
        return;
    }
    DosLitFichier(FichierLecture, ZoneTampon, static_cast<std::uint16_t>(nombre));
    LongueurRemplie = static_cast<std::uint16_t>(nombre);
    PosTampon = 0;
}

void AlloueTampon(std::int32_t limite) {
    std::uint32_t libre = MemoireLibre();
    if (libre < MemoireMinimale) {
        Erreurs::ErreurFataleDetail(
            cp437("l'allouage du tampon de lecture dans le fichier"),
            cp437("Mémoire libre insuffisante"),
            cp437("manque:") + Chaine::entier(MemoireMinimale - libre) + cp437(" octets"));
    }
    std::uint32_t taille_fichier = DosTailleFichier(FichierLecture);
    std::uint32_t taille = libre;
    if (taille_fichier < taille)
        taille = taille_fichier;
    if (taille > static_cast<std::uint32_t>(TailleMaximale))
        taille = TailleMaximale;
    TailleTampon = static_cast<std::int32_t>(taille);
    ZoneTampon = static_cast<std::uint8_t*>(AlloueMemoire(taille));
    FinLecture = limite >= 0 ? limite : static_cast<std::int32_t>(taille_fichier);
    FinAtteinte = false;
    PosTampon = 0;
    LongueurRemplie = 0;
    Remplit();
}

void LibereTampon() {
    LibereMemoire(ZoneTampon, static_cast<std::uint32_t>(TailleTampon));
}

}  // namespace Tampon
