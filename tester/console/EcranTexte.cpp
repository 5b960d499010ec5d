// Text console over the colour text screen at B800:0000.
//
// Screen layout (mode 03h, page 0): 25 rows of 80 cells, two bytes a cell,
// the character at the even offset and its attribute at the odd one; cell
// (column c, row r) at r * 160 + c * 2; 4000 bytes in all. The cursor lives in
// the BIOS bytes at 0040:0050 (column) and 0040:0051 (row) and in the CRTC
// cursor location registers 0Eh/0Fh (cell index r * 80 + c), kept equal so
// that BIOS output and ours continue from one another.
#include "console/EcranTexte.h"

#include <cstring>

#include "platform/platform.h"

namespace EcranTexte {

std::uint8_t CouleurTexte = 0;
std::uint16_t PosEcran = 0;

namespace {

constexpr std::uint16_t Colonnes = 80;
constexpr std::uint16_t Lignes = 25;
constexpr std::uint16_t OctetsLigne = Colonnes * 2;          // 160
constexpr std::uint16_t OctetsEcran = OctetsLigne * Lignes;  // 4000
constexpr std::uint8_t CaseVide[2] = {0x20, 0x07};           // the blank cell, word 0720h

// Working variables of a write: the cells of the piece being written and the
// index of the character being written.
std::uint8_t NombreCases = 0;
std::uint8_t IndexCaractere = 0;

// The cursor bytes as a write starts from them. Only the BIOS and this module
// write them, but a byte outside 80x25 would send the write past the screen's
// 4000 bytes, so such a position is taken as the nearest cell on the screen.
std::uint8_t ColonneCurseur() {
    std::uint8_t colonne = CurseurBios()[0];
    return colonne < Colonnes ? colonne : static_cast<std::uint8_t>(Colonnes - 1);
}
std::uint8_t LigneCurseur() {
    std::uint8_t ligne = CurseurBios()[1];
    return ligne < Lignes ? ligne : static_cast<std::uint8_t>(Lignes - 1);
}

void RemplitVide(std::uint8_t* depart, std::uint16_t octets) {
    for (std::uint16_t i = 0; i < octets; i += 2)
        std::memcpy(depart + i, CaseVide, 2);
}

// Writes the first NombreCases characters of texte from PosEcran on.
void EcritCases(const Chaine& texte, std::uint8_t attribut) {
    std::uint8_t* ecran = MemoireTexte();
    for (IndexCaractere = 1; IndexCaractere <= NombreCases; ++IndexCaractere) {
        ecran[PosEcran] = texte[IndexCaractere];
        ecran[PosEcran + 1] = attribut;
        PosEcran += 2;
        if (IndexCaractere == 255)
            break;  // the byte counter would wrap
    }
}

// Steps shared by the four writes: the text is written from the cursor on,
// and whenever it reaches the end of the screen the screen scrolls up one
// row and the rest continues at column 0 of row 24. Only the end of the
// screen scrolls; a text runs from one row into the next on its own.
void EcritTexte(const Chaine& texte, std::uint8_t attribut, bool a_la_ligne) {
    Chaine t = texte;  // full capacity: nothing is cut on entry
    if (a_la_ligne && t.vide()) {
        ALaLigne();
        return;
    }
    PosEcran = static_cast<std::uint16_t>(LigneCurseur() * OctetsLigne + ColonneCurseur() * 2);
    while (2 * t.longueur() + PosEcran >= OctetsEcran) {
        NombreCases = static_cast<std::uint8_t>((OctetsEcran - PosEcran) / 2);
        EcritCases(t, attribut);
        DefileEcran();
        PosEcran -= OctetsLigne;
        t.supprime(1, NombreCases);
    }
    NombreCases = t.longueur();
    EcritCases(t, attribut);
    if (a_la_ligne) {
        ALaLigneApres(PosEcran);
    } else {
        PlaceCurseurPos(PosEcran);
    }
}

}  // namespace

void Initialise() {
    CouleurTexte = 7;
}

void OuvreConsole() {
    BiosModeVideo(0x03);
    CouleurTexte = 7;
}

void EffaceConsole() {
    RemplitVide(MemoireTexte(), OctetsEcran);
    PlaceCurseur(0, 0);
}

void PlaceCurseur(std::uint8_t colonne, std::uint8_t ligne) {
    CurseurBios()[0] = colonne;
    CurseurBios()[1] = ligne;
    CurseurCrtc(static_cast<std::uint16_t>(ligne * Colonnes + colonne));
}

void PlaceCurseurPos(std::uint16_t position) {
    CurseurCrtc(static_cast<std::uint16_t>(position / 2));
    CurseurBios()[0] = static_cast<std::uint8_t>((position % OctetsLigne) / 2);
    CurseurBios()[1] = static_cast<std::uint8_t>(position / OctetsLigne);
}

void DefileEcran() {
    std::uint8_t* ecran = MemoireTexte();
    std::memmove(ecran, ecran + OctetsLigne, OctetsEcran - OctetsLigne);
    RemplitVide(ecran + (OctetsEcran - OctetsLigne), OctetsLigne);
}

void ALaLigne() {
    // A row byte beyond the screen counts as the last row (see LigneCurseur).
    std::uint8_t ligne = static_cast<std::uint8_t>(LigneCurseur() + 1);
    if (ligne == Lignes) {
        DefileEcran();
        ligne = Lignes - 1;
    }
    PlaceCurseur(0, ligne);
}

void ALaLigneApres(std::uint16_t position) {
    std::uint8_t colonne = static_cast<std::uint8_t>((position % OctetsLigne) / 2);
    std::uint8_t ligne = static_cast<std::uint8_t>(position / OctetsLigne);
    // A text that ended exactly at the end of a row already stands at column 0
    // of the next one: no further row then.
    if (colonne != 0) {
        ++ligne;
        colonne = 0;
        if (ligne == Lignes) {
            DefileEcran();
            ligne = Lignes - 1;
        }
    }
    PlaceCurseur(colonne, ligne);
}

void Ecrit(const Chaine& texte) {
    EcritTexte(texte, CouleurTexte, false);
}
void EcritLn(const Chaine& texte) {
    EcritTexte(texte, CouleurTexte, true);
}
void EcritCouleur(const Chaine& texte, std::uint8_t attribut) {
    EcritTexte(texte, attribut, false);
}
// An empty text moves one row down, as EcritLn does.
void EcritLnCouleur(const Chaine& texte, std::uint8_t attribut) {
    EcritTexte(texte, attribut, true);
}

}  // namespace EcranTexte
