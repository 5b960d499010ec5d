// VESA video through the VBE of the video BIOS: the status of the last VBE
// call and the module's fatal screen, controller and mode information, the
// mode search and switch, the window set-up and the block writer.
//
// Windowed access: the display memory is reached only through the 64 KB
// window at A000h. A mode may offer two windows (A and B), each readable,
// writable or both, moved in steps of WinGranularity KB. The block writer
// counts in 64 KB banks and turns a bank into a window position by shifting it
// left by DecalageGranularite.
#include "vesa/Vesa2.h"

#include <algorithm>
#include <cstring>

#include "console/EcranTexte.h"
#include "errors/Hexa.h"
#include "platform/platform.h"

namespace Vesa2 {

std::uint16_t StatutVesa = 0;
InfoVesaT InfoVesa{};
InfoModeT InfoMode{};
std::uint16_t ModeDepart = 0;
std::uint8_t FenetreLecture = 0;
std::uint8_t FenetreEcriture = 0;
std::uint8_t DecalageGranularite = 0;
std::uint8_t BanqueEcriture = 0;
std::array<std::uint8_t, 6416> TamponConversion{};

namespace {

constexpr std::uint16_t FinListe = 0xFFFF;
// The last byte index of the mode list whose entry is examined; the entry at
// the next index is only compared with FinListe.
constexpr std::uint32_t DernierIndexListe = 65520;
constexpr std::uint32_t TailleFenetre = 0x10000;

constexpr std::uint8_t AttributLisible = 0x02;
constexpr std::uint8_t AttributEcrivable = 0x04;

constexpr std::size_t CapaciteContexte = 57;
constexpr std::size_t CapaciteMessage = 76;

// Working variables of the mode search.
std::uint32_t IndexListe = 0;
std::uint16_t EntreeListe = 0;

// The word at byte `index` of the mode list. The list is read through its far
// pointer as the processor would: the offset wraps within the segment.
std::uint16_t MotListe(std::uint32_t index) {
    std::uint32_t segment = InfoVesa.VideoModePtr & 0xFFFF0000u;
    std::uint32_t offset = InfoVesa.VideoModePtr & 0xFFFFu;
    std::uint8_t bas = *MemoireReelle(segment | ((offset + index) & 0xFFFF));
    std::uint8_t haut = *MemoireReelle(segment | ((offset + index + 1) & 0xFFFF));
    return static_cast<std::uint16_t>(bas | haut << 8);
}

Chaine ContexteModeVideo(std::uint16_t mode) {
    return cp437("l'initialisation du mode vidéo ") + Hexa::HexaMot(mode);
}

// The writable window moves to bank `banque`.
void DeplaceFenetre(std::uint8_t banque) {
    BanqueEcriture = banque;
    auto position = static_cast<std::uint16_t>(banque << DecalageGranularite);
    if (InfoMode.WinFuncPtr != 0) {
        VbeFenetreFixe(InfoMode.WinFuncPtr, FenetreEcriture, position);
    } else {
        // No direct window function in this mode: the BIOS interrupt does the
        // same move. Like the direct call, it leaves StatutVesa alone.
        static_cast<void>(VbeFenetreFixeBios(FenetreEcriture, position));
    }
}

// Writes `octets` bytes from `source` at byte `adresse` of the display memory.
void EcritOctets(std::uint32_t adresse, std::uint32_t octets, const std::uint8_t* source) {
    std::uint32_t decalage = adresse & 0xFFFF;
    auto banque = static_cast<std::uint8_t>(adresse >> 16);
    if (banque != BanqueEcriture)
        DeplaceFenetre(banque);
    if (decalage + octets < TailleFenetre) {
        // The whole run lies in the bank the window shows (an empty run may
        // come with no buffer at all).
        if (octets > 0)
            std::memcpy(MemoireGraphique() + decalage, source, octets);
        return;
    }
    // The run reaches the end of the window: what fits goes there, the window
    // moves to the next bank, and the rest starts at its offset 0. A run that
    // ends exactly at the end of a bank still moves the window (kept on purpose:
    // the next run of a picture usually starts there).
    while (octets > 0) {
        std::uint32_t morceau = std::min(octets, TailleFenetre - decalage);
        std::memcpy(MemoireGraphique() + decalage, source, morceau);
        source += morceau;
        octets -= morceau;
        if (decalage + morceau == TailleFenetre)
            DeplaceFenetre(static_cast<std::uint8_t>(BanqueEcriture + 1));
        decalage = 0;
    }
}

std::uint32_t AdressePixel(std::uint16_t x, std::uint16_t y, std::uint32_t octets_pixel) {
    std::uint32_t ligne = std::uint32_t{y} * InfoMode.XResolution;
    return (ligne + x) * octets_pixel;
}

void EcritBloc(std::uint16_t x, std::uint16_t y, std::uint16_t nombre, const std::uint8_t* source,
               std::uint32_t octets_pixel) {
    EcritOctets(AdressePixel(x, y, octets_pixel), std::uint32_t{nombre} * octets_pixel, source);
}

// Source pixels are blue, green, red. Writes a converted run piece by piece,
// each piece no longer than TamponConversion, so that a run of any length is
// written whole and the buffer never overflows.
template <typename Conversion>
void EcritConverti(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                   const std::uint8_t* source, std::uint32_t octets_pixel, Conversion convertit) {
    std::uint32_t adresse = AdressePixel(x, y, octets_pixel);
    std::uint32_t par_morceau = TamponConversion.size() / octets_pixel;
    std::uint32_t faits = 0;
    do {
        std::uint32_t n = std::min<std::uint32_t>(nombre - faits, par_morceau);
        for (std::uint32_t i = 0; i < n; ++i)
            convertit(source + 3 * (faits + i), &TamponConversion[i * octets_pixel]);
        EcritOctets(adresse + faits * octets_pixel, n * octets_pixel, TamponConversion.data());
        faits += n;
    } while (faits < nombre);
}

void Convertit15(const std::uint8_t* bvr, std::uint8_t* sortie) {
    std::uint8_t b = bvr[0], v = bvr[1], r = bvr[2];
    sortie[0] = static_cast<std::uint8_t>((b >> 3) + ((v >> 3) << 5));
    sortie[1] = static_cast<std::uint8_t>((v >> 6) + ((r >> 3) << 2));
}

void Convertit16(const std::uint8_t* bvr, std::uint8_t* sortie) {
    std::uint8_t b = bvr[0], v = bvr[1], r = bvr[2];
    sortie[0] = static_cast<std::uint8_t>((b >> 3) + ((v >> 2) << 5));
    sortie[1] = static_cast<std::uint8_t>((v >> 5) + (r & 0xF8));
}

void Convertit32(const std::uint8_t* bvr, std::uint8_t* sortie) {
    sortie[0] = bvr[0];
    sortie[1] = bvr[1];
    sortie[2] = bvr[2];
    sortie[3] = 0;
}

}  // namespace

// ---------------------------------------------------------------- status and error screen

Chaine MessageVesa() {
    auto bas = static_cast<std::uint8_t>(StatutVesa & 0xFF);
    auto haut = static_cast<std::uint8_t>(StatutVesa >> 8);
    if (bas == 0x4F)
        return cp437("Aucune erreur!");
    if (StatutVesa == 0)
        return cp437("Erreur=0 ! Si vous lisez ce message, le programme est bogué");
    if (haut == 1)
        return cp437("Appel de fonction échoué");
    if (haut == 2)
        return cp437("Fonction non supporté par la carte vidéo ou l'écran");
    if (haut == 3)
        return cp437("Fonction invalide dans ce mode vidéo");
    return cp437("Erreur VESA inconnue (") + Hexa::HexaOctet(bas) + cp437(")");
}

void VerifieVesa(const Chaine& contexte) {
    // Only the low byte is tested: a supported function that failed (AH not 0)
    // passes. Deliberate, as the BIOSes this was written for set AH loosely.
    if ((StatutVesa & 0xFF) != 0x4F)
        ErreurVesa(contexte, MessageVesa());
}

void ErreurVesa(const Chaine& contexte_entier, const Chaine& message_entier) {
    Chaine contexte = contexte_entier.coupe(CapaciteContexte);
    Chaine message = message_entier.coupe(CapaciteMessage);
    EcranTexte::OuvreConsole();
    EcranTexte::CouleurTexte = 12;
    EcranTexte::Ecrit(cp437("Erreur "));
    EcranTexte::EcritCouleur(cp437("VESA"), 14);
    EcranTexte::Ecrit(cp437(" lors de "));
    EcranTexte::Ecrit(contexte);
    EcranTexte::EcritLn(cp437(" :"));
    EcranTexte::EcritCouleur(cp437("└> "), 15);
    EcranTexte::CouleurTexte = 7;
    EcranTexte::Ecrit(message);
    EcranTexte::EcritLn(cp437("."));
    EcranTexte::ALaLigne();
    TermineProgramme(1);
}

// ---------------------------------------------------------------- start-up and modes

void Initialise() {
    StatutVesa = 0;
    InfoVesa = InfoVesaT{};
    InfoMode = InfoModeT{};
    ModeDepart = 0;
    FenetreLecture = 0;
    FenetreEcriture = 0;
    DecalageGranularite = 0;
    BanqueEcriture = 0;
    TamponConversion.fill(0);
    IndexListe = 0;
    EntreeListe = 0;

    LitInfoVesa();
    VerifieVesa(
        cp437("la lecture des information sur le VESA (Video Electronics Standarts Association)"));
    auto majeure = static_cast<std::uint8_t>(InfoVesa.VbeVersion >> 8);
    auto mineure = static_cast<std::uint8_t>(InfoVesa.VbeVersion & 0xFF);
    if (majeure == 0 || (majeure == 1 && mineure < 2))
        ErreurVesa(cp437("l'initialisation de l'unité Vesa2"),
                   cp437("Version du VESA 1.2 au minimum demandée"));
    ModeDepart = LitModeActuel();
    VerifieVesa(cp437("la lecture du mode vidéo actuel"));
    if (ModeDepart == 3) {
        ModeDepart = ChercheMode(320, 200, 8);
    } else {
        PrepareMode(ModeDepart);
    }
}

void LitInfoVesa() {
    StatutVesa = VbeInfoControleur(reinterpret_cast<std::uint8_t*>(&InfoVesa));
}

void LitInfoMode(std::uint16_t mode) {
    StatutVesa = VbeInfoMode(mode, reinterpret_cast<std::uint8_t*>(&InfoMode));
    VerifieVesa(cp437("la lecture des informations sur le mode vidéo ") + Hexa::HexaMot(mode));
}

std::uint16_t LitModeActuel() {
    std::uint16_t mode = 0;
    StatutVesa = VbeModeCourant(mode);
    return mode & 0x3FFF;
}

std::uint16_t ChercheMode(std::uint16_t largeur, std::uint16_t hauteur, std::uint8_t bits) {
    for (IndexListe = 0;; IndexListe += 2) {
        EntreeListe = MotListe(IndexListe);
        if (EntreeListe == FinListe)
            ErreurVesa(cp437("la recherche d'un mode vidéo"),
                       cp437("Mode vidéo (") + Chaine::entier(largeur) + cp437("x") +
                           Chaine::entier(hauteur) + cp437("x") + Chaine::entier(bits) +
                           cp437(") introuvable"));
        if (IndexListe > DernierIndexListe)
            ErreurVesa(cp437("la recherche d'un mode vidéo"),
                       cp437("La liste des modes est incorrecte"));
        LitInfoMode(EntreeListe);
        if ((InfoMode.ModeAttributes & 1) != 0 && InfoMode.XResolution == largeur &&
            InfoMode.YResolution == hauteur && InfoMode.BitsPerPixel == bits)
            return EntreeListe;
    }
}

void DefinitMode(std::uint16_t mode) {
    PrepareMode(mode);
    if (InfoMode.XResolution == 320 && InfoMode.YResolution == 200 && InfoMode.BitsPerPixel == 8) {
        BiosModeVideo(0x13);
    } else {
        StatutVesa = VbeChoisitMode(mode);
    }
}

void LanceMode(std::uint16_t largeur, std::uint16_t hauteur, std::uint8_t bits) {
    DefinitMode(ChercheMode(largeur, hauteur, bits));
    VerifieVesa(cp437("lancement d'un mode vidéo (LanceMode)"));
}

void ModeTexte() {
    BiosModeVideo(0x03);
}

void AttendRetourVertical() {
    // Bit 3 of the input status register is 1 during vertical retrace: wait for
    // the end of a retrace in progress, then for the start of the next one.
    while ((LitEtatEntree() & 0x08) != 0) {
    }
    while ((LitEtatEntree() & 0x08) == 0) {
    }
}

// ---------------------------------------------------------------- window set-up

void PrepareMode(std::uint16_t mode) {
    LitInfoMode(mode);
    if (!CalculeGranularite())
        ErreurVesa(ContexteModeVideo(mode),
                   cp437("Information sur le mode vidéo ou mode vidéo incorrect"));
    if (InfoMode.WinAAttributes & AttributLisible) {
        FenetreLecture = 0;
    } else if (InfoMode.WinBAttributes & AttributLisible) {
        FenetreLecture = 1;
    } else {
        ErreurVesa(ContexteModeVideo(mode), cp437("Aucune fenêtre lisible"));
    }
    if (InfoMode.WinAAttributes & AttributEcrivable) {
        FenetreEcriture = 0;
    } else if (InfoMode.WinBAttributes & AttributEcrivable) {
        FenetreEcriture = 1;
    } else {
        ErreurVesa(ContexteModeVideo(mode), cp437("Aucune fenêtre écrisible"));
    }
    // Stored as the BIOS reports it, in granularity units, for the mode on
    // screen now; its status is left for the caller's next check.
    BanqueEcriture = static_cast<std::uint8_t>(LitPositionFenetre(FenetreEcriture));
}

bool CalculeGranularite() {
    BanqueEcriture = 0;
    if (InfoMode.WinGranularity == 0)
        return false;
    std::uint16_t g = InfoMode.WinGranularity;
    std::uint8_t n = 0;
    while (g < 64) {
        g = static_cast<std::uint16_t>(g * 2);
        ++n;
    }
    DecalageGranularite = n;
    return true;
}

std::uint16_t LitPositionFenetre(std::uint8_t fenetre) {
    std::uint16_t position = 0;
    StatutVesa = VbeFenetreLit(fenetre, position);
    return position;
}

// ---------------------------------------------------------------- block writer

void EcritBlocVesa(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                   const std::uint8_t* source) {
    switch (InfoMode.BitsPerPixel) {
        case 8:
            EcritBloc8(x, y, nombre, source);
            break;
        case 15:
            EcritConverti(x, y, nombre, source, 2, Convertit15);
            break;
        case 16:
            EcritConverti(x, y, nombre, source, 2, Convertit16);
            break;
        case 24:
            EcritBloc24(x, y, nombre, source);
            break;
        case 32:
            EcritConverti(x, y, nombre, source, 4, Convertit32);
            break;
        default:
            break;  // a format the writer does not know: nothing at all
    }
}

void EcritBloc8(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                const std::uint8_t* source) {
    EcritBloc(x, y, nombre, source, 1);
}
void EcritBloc15(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                 const std::uint8_t* source) {
    EcritBloc(x, y, nombre, source, 2);
}
void EcritBloc16(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                 const std::uint8_t* source) {
    EcritBloc(x, y, nombre, source, 2);
}
void EcritBloc24(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                 const std::uint8_t* source) {
    EcritBloc(x, y, nombre, source, 3);
}
void EcritBloc32(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                 const std::uint8_t* source) {
    EcritBloc(x, y, nombre, source, 4);
}

}  // namespace Vesa2
