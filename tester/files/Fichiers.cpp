// Opening files with a default extension, and the fatal file error with the
// French text of its DOS or run-time error code.
#include "files/Fichiers.h"

#include "errors/Erreurs.h"
#include "platform/chaine.h"
#include "platform/platform.h"

namespace Fichiers {

namespace {

constexpr std::size_t CapaciteExtension = 4;
constexpr std::size_t CapaciteContexte = 63;
// "fichier:'" + name + "'" stays within the 78 characters of the detail line.
constexpr std::size_t CapaciteNom = 68;

struct TexteCode {
    std::uint8_t code;
    Chaine texte;
};

constexpr TexteCode TextesErreurs[] = {
    {0, cp437("Aucune erreur !")},
    {2, cp437("Fichier introuvable")},
    {3, cp437("Chemin ou partie du chemin introuvable")},
    {5, cp437("Accès refusé (protection contre écriture, par exemple)")},
    {8, cp437("Mémoire insuffisante (pour charger le fichier en mémoire)")},
    {15, cp437("L'unité de disque indiquée est incorrecte")},
    {16, cp437("Suppression du répertoire courant interdite")},
    {18, cp437("Plus de fichier (Recherche terminée)")},
    {100, cp437("Lecture dans un fichier hors de ses limites")},
    {150, cp437("Fichier déjà ouvert (par une application Windows ?)")},
    {152, cp437("Unité de disque non prête ou occupée (aucun CD-Rom dans le lecteur?)")},
    {160, cp437("Erreur d'écriture (support physique endomagé)")},  // spelling kept as shown
    {161, cp437("Erreur de lecture (support physique endomagé)")},
    {162, cp437("Lecteur (de disquette) occupé ou inaccessible")},
};

}  // namespace

void Initialise() {}

void AjouteExtension(Chaine& nom, Chaine extension) {
    extension = extension.coupe(CapaciteExtension);
    // The last component follows the last backslash; a drive colon or a
    // slash does not start one.
    std::size_t debut = 1;
    for (std::size_t i = 1; i <= nom.longueur(); ++i)
        if (nom[i] == '\\')
            debut = i + 1;
    for (std::size_t i = debut; i <= nom.longueur(); ++i)
        if (nom[i] == '.')
            return;
    if (extension.cherche(Chaine(".")) == 0)
        nom += Chaine(".");
    nom += extension;
}

std::uint8_t OuvreFichier(Fichier& fichier, std::uint8_t mode, Chaine& nom, Chaine extension) {
    AjouteExtension(nom, extension);
    // DosOuvreFichier binds the file to the name, records the mode as the
    // run time's open mode (left set afterwards) and opens the existing file
    // with it. Its code is taken, not raised.
    return DosOuvreFichier(fichier, nom, mode);
}

Chaine TexteErreurDos(std::uint8_t code) {
    for (const TexteCode& t : TextesErreurs)
        if (t.code == code)
            return t.texte;
    return cp437("Erreur inconnue (=") + Chaine::entier(code) + cp437(")");
}

void VerifieFichier(std::uint8_t code, Chaine contexte, Chaine nom) {
    if (code == 0)
        return;
    contexte = contexte.coupe(CapaciteContexte);
    nom = nom.coupe(CapaciteNom);
    Erreurs::CodeSortie = code;
    Erreurs::ErreurFataleDetail(contexte, TexteErreurDos(code),
                                cp437("fichier:'") + nom + cp437("'"));
}

}  // namespace Fichiers
