/*
 * Returns the tester's global variables to zero, module by module, by assigning each a
 * value-initialised object of its own type. The list is kept by hand: a module variable that is
 * not named in it keeps its value from one test to the next.
 */
#include "tests/support/program_state.h"

#include "app/TestManette.h"
#include "console/EcranTexte.h"
#include "errors/Erreurs.h"
#include "files/Tampon.h"
#include "joystick/PortJeu.h"
#include "pcx/ImagePCX.h"
#include "vesa/Vesa2.h"

namespace testing_support {

namespace {

// T is deduced from the variable, so scalars, structs and std::array all work, while a built-in
// array would not compile because it cannot be assigned.
template <typename T>
void zero(T& variable) {
    variable = T{};
}

}  // namespace

void reset_program_state() {
    zero(TestManette::CouleurClaire);
    zero(TestManette::CouleurSombre);
    zero(TestManette::DerniereTouche);
    zero(TestManette::PixelSousCurseur);
    zero(TestManette::LigneChoisie);

    zero(EcranTexte::CouleurTexte);
    zero(EcranTexte::PosEcran);

    zero(Erreurs::CodeSortie);

    // The buffer lived in the memory of a machine that is gone.
    zero(Tampon::FichierLecture);
    Tampon::ZoneTampon = nullptr;
    zero(Tampon::TailleTampon);
    zero(Tampon::FinLecture);
    zero(Tampon::PosTampon);
    zero(Tampon::LongueurRemplie);
    zero(Tampon::FinAtteinte);

    zero(PortJeu::EtatManette);
    zero(PortJeu::MasqueAxes);
    zero(PortJeu::OctetPort);

    zero(ImagePCX::EntetePCX);
    zero(ImagePCX::LignePCX);
    zero(ImagePCX::LongueurLigne);

    zero(Vesa2::StatutVesa);
    zero(Vesa2::InfoVesa);
    zero(Vesa2::InfoMode);
    zero(Vesa2::ModeDepart);
    zero(Vesa2::FenetreLecture);
    zero(Vesa2::FenetreEcriture);
    zero(Vesa2::DecalageGranularite);
    zero(Vesa2::BanqueEcriture);
    zero(Vesa2::TamponConversion);
}

}  // namespace testing_support
