// Fatal error screens: the heading, the message and for file and memory
// errors a detail line, in colour text mode; then the program ends.
//
//   row 0  "Erreur lors de " context " :"   light red (12)
//   row 1  "└> " message "."                 marker bright white (15), rest light grey (7)
//   row 2  "(" detail ")"                    light magenta (13), ErreurFataleDetail only
//
// The capacities of the three texts (63, 76, 78) keep every line within one
// 80-column row, so each line starts on the row below the one before.
#include "errors/Erreurs.h"

#include "console/EcranTexte.h"
#include "platform/platform.h"

namespace Erreurs {

std::uint8_t CodeSortie = 0;

namespace {

constexpr std::size_t CapaciteContexte = 63;
constexpr std::size_t CapaciteMessage = 76;
constexpr std::size_t CapaciteDetail = 78;

constexpr std::uint8_t CouleurTitre = 12;
constexpr std::uint8_t CouleurMarqueur = 15;
constexpr std::uint8_t CouleurMessage = 7;
constexpr std::uint8_t CouleurDetail = 13;

constexpr Chaine Titre = cp437("Erreur lors de ");
constexpr Chaine FinTitre = cp437(" :");
constexpr Chaine Marqueur = cp437("└> ");  // C0h, the box-drawing corner

// Steps 2 to 4 of both screens: text mode, heading, message.
void EcritTitreEtMessage(const Chaine& contexte, const Chaine& message) {
    EcranTexte::OuvreConsole();
    EcranTexte::CouleurTexte = CouleurTitre;
    EcranTexte::Ecrit(Titre);
    EcranTexte::Ecrit(contexte);
    EcranTexte::EcritLn(FinTitre);
    EcranTexte::EcritCouleur(Marqueur, CouleurMarqueur);
    EcranTexte::CouleurTexte = CouleurMessage;
    EcranTexte::Ecrit(message);
    EcranTexte::EcritLn(cp437("."));
}

// One empty row under the last line, then the end of the program.
[[noreturn]] void Termine() {
    EcranTexte::ALaLigne();
    TermineProgramme(CodeSortie);
}

}  // namespace

void Initialise() {
    CodeSortie = 1;
}

void ErreurFatale(const Chaine& contexte, const Chaine& message) {
    EcritTitreEtMessage(contexte.coupe(CapaciteContexte), message.coupe(CapaciteMessage));
    Termine();
}

void ErreurFataleDetail(const Chaine& contexte, const Chaine& message, const Chaine& detail) {
    Chaine d = detail.coupe(CapaciteDetail);
    EcritTitreEtMessage(contexte.coupe(CapaciteContexte), message.coupe(CapaciteMessage));
    EcranTexte::CouleurTexte = CouleurDetail;
    EcranTexte::Ecrit(cp437("("));
    EcranTexte::Ecrit(d);
    EcranTexte::EcritLn(cp437(")"));
    EcranTexte::CouleurTexte = CouleurMessage;
    Termine();
}

}  // namespace Erreurs
