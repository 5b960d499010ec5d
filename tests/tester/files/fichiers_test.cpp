/*
 * Checks how a file name is completed and opened, how a DOS error code becomes a text, and how a
 * failed open ends on the error screen. OuvreFichier completes the caller's name in place and
 * returns the DOS code; VerifieFichier takes that code with the same name, returns on 0 and
 * otherwise shows the screen and ends the program with the code. The tests that touch files or the
 * screen run in a dos_folder_machine, which gives each its own folder and a fresh machine.
 */
#include "files/Fichiers.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/Erreurs.h"
#include "platform/chaine_texte.h"
#include "tests/tester/files/dos_folder.h"

using testing_support::dos_folder_machine;
using testing_support::exit_code_of;
using testing_support::write_file;

namespace {
std::string utf8(const Chaine& c) {
    // Converts the code page 437 text to UTF-8, so it can be compared with the accented literals
    // of this source.
    return platform::utf8_from_cp437(platform::vue(c));
}
}  // namespace

TEST(AjouteExtension, CompletesOnlyANameWithoutDotInItsLastComponent) {
    struct cas {
        const char* nom;
        const char* extension;
        const char* attendu;
    };
    // The extension is cut to 4 characters before its point is looked at: "pcxyz" becomes "pcxy"
    // and gives nom.pcxy, while ".pcxyz" becomes ".pcx" and gives nom.pcx. A point in an earlier
    // component does not count, but one at the very end of the name does, so "image." stays as it
    // is.
    const cas cases[] = {
        {"Manette", "pcx", "Manette.pcx"},
        {"image.bmp", "pcx", "image.bmp"},
        {"image.", "pcx", "image."},
        {"rep.d\\nom", "pcx", "rep.d\\nom.pcx"},
        {"rep\\", "pcx", "rep\\.pcx"},
        {"nom", ".pcx", "nom.pcx"},
        {"nom", "", "nom."},
        {"nom", "pcxyz", "nom.pcxy"},
        {"nom", ".pcxyz", "nom.pcx"},
        {"c:nom", "pcx", "c:nom.pcx"},
        {"a.b/nom", "pcx", "a.b/nom"},  // only the backslash starts a component
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.nom);
        Chaine nom(c.nom);
        Fichiers::AjouteExtension(nom, Chaine(c.extension));
        EXPECT_EQ(platform::octets(nom), c.attendu);
    }
}

TEST(AjouteExtension, ResultIsCutAt255) {
    // 253 characters and the point leave room for one letter of the extension: 253 + 1 + 1 = 255.
    Chaine nom(std::string(253, 'n'));
    Fichiers::AjouteExtension(nom, Chaine("pcx"));
    EXPECT_EQ(platform::octets(nom), std::string(253, 'n') + ".p");
}

TEST(TexteErreurDos, KnownCodesAndTheRest) {
    struct cas {
        std::uint8_t code;
        const char* texte;
    };
    // The codes in the last four cases have no text of their own and are shown by number; 1, 4 and
    // 151 sit right beside known codes.
    const cas cases[] = {
        {0, "Aucune erreur !"},
        {2, "Fichier introuvable"},
        {3, "Chemin ou partie du chemin introuvable"},
        {5, "Accès refusé (protection contre écriture, par exemple)"},
        {8, "Mémoire insuffisante (pour charger le fichier en mémoire)"},
        {15, "L'unité de disque indiquée est incorrecte"},
        {16, "Suppression du répertoire courant interdite"},
        {18, "Plus de fichier (Recherche terminée)"},
        {100, "Lecture dans un fichier hors de ses limites"},
        {150, "Fichier déjà ouvert (par une application Windows ?)"},
        {152, "Unité de disque non prête ou occupée (aucun CD-Rom dans le lecteur?)"},
        {160, "Erreur d'écriture (support physique endomagé)"},
        {161, "Erreur de lecture (support physique endomagé)"},
        {162, "Lecteur (de disquette) occupé ou inaccessible"},
        {1, "Erreur inconnue (=1)"},
        {4, "Erreur inconnue (=4)"},
        {151, "Erreur inconnue (=151)"},
        {255, "Erreur inconnue (=255)"},
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(utf8(Fichiers::TexteErreurDos(c.code)), c.texte);
    }
    // Held in code page 437: è is 8Ah, é 82h.
    EXPECT_EQ(Fichiers::TexteErreurDos(5)[4], 0x8A);
}

TEST(OuvreFichier, CompletesTheNameSetsTheModeAndOpens) {
    dos_folder_machine d;
    write_file(d.folder / "Manette.pcx", {1, 2, 3});
    Fichier fichier;
    // The file on disk is Manette.pcx, so the open also shows that case is ignored, while the name
    // keeps the letters the caller gave it.
    Chaine nom("MANETTE");
    EXPECT_EQ(Fichiers::OuvreFichier(fichier, 0, nom, Chaine("pcx")), 0);
    EXPECT_EQ(platform::octets(nom), "MANETTE.pcx");
    EXPECT_TRUE(fichier.ouvert);
    EXPECT_EQ(platform::octets(fichier.nom), "MANETTE.pcx");
    EXPECT_EQ(DosTailleFichier(fichier), 3u);
    // The run time's open mode stays as the last open left it.
    EXPECT_EQ(d.f.pc().dos().open_mode, 0);
    DosFermeFichier(fichier);

    // A failed open still leaves its traces: the name has its extension and the open mode is 2.
    // The error screen relies on the first of these to show the full name.
    Fichier absent;
    Chaine autre("absent");
    EXPECT_EQ(Fichiers::OuvreFichier(absent, 2, autre, Chaine("pcx")), 2);
    EXPECT_EQ(platform::octets(autre), "absent.pcx");
    EXPECT_EQ(d.f.pc().dos().open_mode, 2);
}

TEST(VerifieFichier, CodeZeroReturnsAndChangesNothing) {
    dos_folder_machine d;
    Fichiers::VerifieFichier(0, Chaine("contexte"), Chaine("nom"));
    // CodeSortie still has its initial 1, so code 0 was not stored as the exit code.
    EXPECT_EQ(Erreurs::CodeSortie, 1);
    EXPECT_EQ(d.f.pc().video_mode(), 0x03);
    EXPECT_EQ(d.row(0), "");
}

TEST(VerifieFichier, MissingFileGivesTheScreenAndItsCode) {
    dos_folder_machine d;
    // Starts from graphics mode, so the text mode found afterwards must have been set by the error
    // screen.
    BiosModeVideo(0x13);
    Fichier fichier;
    Chaine nom("Manette");
    int code = exit_code_of([&] {
        // The open adds the extension to the name before the name is passed on,
        // as the picture's reader does.
        const std::uint8_t ouverture = Fichiers::OuvreFichier(fichier, 0, nom, Chaine("pcx"));
        Fichiers::VerifieFichier(ouverture, cp437("l'affichage d'une image PCX"), nom);
    });
    // The DOS code for a missing file, 2, becomes the program's exit code in place of the usual 1.
    EXPECT_EQ(code, 2);
    EXPECT_EQ(d.f.pc().video_mode(), 0x03);
    EXPECT_EQ(d.row(0), "Erreur lors de l'affichage d'une image PCX :");
    EXPECT_EQ(d.row(1), "└> Fichier introuvable.");
    EXPECT_EQ(d.row(2), "(fichier:'Manette.pcx')");
    EXPECT_EQ(d.output(), "");
}

TEST(VerifieFichier, ContextAndNameAreCutToTheirCapacities) {
    dos_folder_machine d;
    // The name is cut to 68 before the quote and parenthesis are added, so they survive: 10 + 68 +
    // 2 fills the 80 columns. The context keeps the 63 characters that fit its heading.
    std::string contexte(70, 'c');
    std::string nom(75, 'n');
    int code = exit_code_of([&] { Fichiers::VerifieFichier(255, Chaine(contexte), Chaine(nom)); });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(d.row(0), "Erreur lors de " + std::string(63, 'c') + " :");
    EXPECT_EQ(d.row(1), "└> Erreur inconnue (=255).");
    EXPECT_EQ(d.row(2), "(fichier:'" + std::string(68, 'n') + "')");
}
