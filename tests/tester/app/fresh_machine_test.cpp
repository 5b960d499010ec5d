// The test machine starts every test from a loaded program's state, whatever
// an earlier test in the same process left in the modules.
#include <gtest/gtest.h>

#include "app/TestManette.h"
#include "console/EcranTexte.h"
#include "errors/Erreurs.h"
#include "files/Tampon.h"
#include "joystick/PortJeu.h"
#include "pcx/ImagePCX.h"
#include "tests/support/test_machine.h"
#include "vesa/Vesa2.h"

namespace {

using testing_support::fresh_machine;

// Puts non-zero values into all the modules, through plain variables, struct fields, array
// elements and a pointer, then expects a second machine to start without them. The inner scope
// matters: the first machine is gone before the second is built, since its destructor would
// otherwise clear the current machine under the second.
TEST(FreshMachine, StartsFromALoadedProgramsStateWhateverRanBefore) {
    static std::uint8_t elsewhere[4];
    {
        fresh_machine first;
        PortJeu::EtatManette.NbAxes = 4;
        PortJeu::OctetPort = 0xF0;
        TestManette::LigneChoisie = 3;
        EcranTexte::CouleurTexte = 0x1E;
        Erreurs::CodeSortie = 1;
        Tampon::ZoneTampon = elsewhere;
        Tampon::PosTampon = 7;
        ImagePCX::LignePCX[100] = 0xAA;
        Vesa2::InfoMode.XResolution = 640;
        Vesa2::TamponConversion[0] = 1;
    }
    fresh_machine second;
    EXPECT_EQ(PortJeu::EtatManette.NbAxes, 0);
    EXPECT_EQ(PortJeu::OctetPort, 0);
    EXPECT_EQ(TestManette::LigneChoisie, 0);
    EXPECT_EQ(EcranTexte::CouleurTexte, 0);
    EXPECT_EQ(Erreurs::CodeSortie, 0);
    EXPECT_EQ(Tampon::ZoneTampon, nullptr);
    EXPECT_EQ(Tampon::PosTampon, 0);
    EXPECT_EQ(ImagePCX::LignePCX[100], 0);
    EXPECT_EQ(Vesa2::InfoMode.XResolution, 0);
    EXPECT_EQ(Vesa2::TamponConversion[0], 0);
    // The record belongs to the new host, so this also checks that building a machine logs no
    // driver event.
    EXPECT_TRUE(second.host().driver_events.empty());
}

}  // namespace
