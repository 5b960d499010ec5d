// The VBE status in words, the check after a call and the video error screen.
#include <gtest/gtest.h>

#include "platform/chaine_texte.h"
#include "tests/tester/vesa/vesa_fixture.h"

namespace {

using testing_support::exit_code_of;
using vesa_test::text_attribute;
using vesa_test::text_row;
using vesa_test::vesa_machine;

struct message_case {
    std::uint16_t status;
    const char* text;
};

// The order of the tests matters. A low byte of 4Fh comes first, then a status of zero, then the
// high bytes 1 to 3. What is left is unknown and shows its low byte in hexadecimal, with a leading
// 0 before a letter: 00ABh gives "0ABh", 0401h gives "1h".
TEST(MessageVesa, TakesTheFirstRowThatApplies) {
    vesa_machine f;
    const message_case cases[] = {
        {0x004F, "Aucune erreur!"},
        {0x014F, "Aucune erreur!"},  // supported but failed: the low byte wins
        {0x0000, "Erreur=0 ! Si vous lisez ce message, le programme est bogué"},
        {0x0100, "Appel de fonction échoué"},
        {0x0201, "Fonction non supporté par la carte vidéo ou l'écran"},
        {0x0300, "Fonction invalide dans ce mode vidéo"},
        {0x4F00, "Erreur VESA inconnue (0h)"},
        {0x4F05, "Erreur VESA inconnue (5h)"},
        {0x00AB, "Erreur VESA inconnue (0ABh)"},
        {0x0401, "Erreur VESA inconnue (1h)"},
    };
    for (const auto& c : cases) {
        Vesa2::StatutVesa = c.status;
        EXPECT_EQ(platform::octets(Vesa2::MessageVesa()), platform::octets(cp437(c.text)))
            << std::hex << c.status;
    }
}

TEST(VerifieVesa, PassesOnLowByte4FWhateverTheHighByte) {
    vesa_machine f;
    // The high byte tells success from failure in VBE, but this check ignores it, just as
    // MessageVesa does for 014Fh.
    for (std::uint16_t status : {0x004F, 0x014F, 0x024F, 0x034F}) {
        Vesa2::StatutVesa = status;
        EXPECT_EQ(exit_code_of([] { Vesa2::VerifieVesa(cp437("contexte")); }), -1) << status;
    }
}

TEST(VerifieVesa, OtherLowBytesEndWithTheScreenNamingTheContext) {
    vesa_machine f;
    // The two bytes of a good status swapped: 4Fh in the high byte does not count.
    Vesa2::StatutVesa = 0x4F00;
    EXPECT_EQ(exit_code_of([] { Vesa2::VerifieVesa(cp437("la lecture du mode vidéo actuel")); }),
              1);
    EXPECT_EQ(text_row(f.pc(), 0),
              vesa_test::error_line1(cp437("la lecture du mode vidéo actuel")));
    EXPECT_EQ(text_row(f.pc(), 1), vesa_test::error_line2(cp437("Erreur VESA inconnue (0h)")));
}

TEST(ErreurVesa, ScreenLayoutColoursAndCursor) {
    vesa_machine f;
    BiosModeVideo(0x13);  // the screen comes back to text mode by itself
    EXPECT_EQ(exit_code_of([] {
                  Vesa2::ErreurVesa(cp437("la recherche d'un mode vidéo"),
                                    cp437("La liste des modes est incorrecte"));
              }),
              1);
    const auto& m = f.pc();
    EXPECT_EQ(m.video_mode(), 0x03);
    // Written out in full instead of through error_line1 and error_line2, so this test also pins
    // down the wording that those helpers assume.
    EXPECT_EQ(text_row(m, 0),
              platform::octets(cp437("Erreur VESA lors de la recherche d'un mode vidéo :")));
    EXPECT_EQ(text_row(m, 1), platform::octets(cp437("└> La liste des modes est incorrecte.")));
    EXPECT_EQ(text_row(m, 2), "");
    // "Erreur " light red, "VESA" yellow, the rest of line 1 light red.
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(text_attribute(m, 0, c), 12) << c;
    // Columns are counted in code page 437, where "é" and "└" take one byte each. The first line
    // is 7 + 4 + 39 = 50 characters long, the second 3 + 33 + 1 = 37.
    for (int c = 7; c < 11; ++c)
        EXPECT_EQ(text_attribute(m, 0, c), 14) << c;
    for (int c = 11; c < 50; ++c)
        EXPECT_EQ(text_attribute(m, 0, c), 12) << c;
    // "└> " bright white, the message and its full stop light grey.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(text_attribute(m, 1, c), 15) << c;
    for (int c = 3; c < 37; ++c)
        EXPECT_EQ(text_attribute(m, 1, c), 7) << c;
    // One empty row after the message: the cursor waits at the start of row 3.
    EXPECT_EQ(f.pc().bios_cursor()[0], 0);
    // bios_cursor holds the column first, then the row.
    EXPECT_EQ(f.pc().bios_cursor()[1], 3);
    EXPECT_EQ(EcranTexte::CouleurTexte, 7);
}

// The cuts keep both lines within the 80 columns: 20 + 57 + 2 = 79 for the first and 3 + 76 + 1 =
// 80 for the second. The closing " :" and the full stop are added after the cut, so they still
// show.
TEST(ErreurVesa, CutsContextTo57AndMessageTo76) {
    vesa_machine f;
    const std::string context(70, 'c');
    const std::string message(90, 'm');
    EXPECT_EQ(exit_code_of([&] { Vesa2::ErreurVesa(Chaine(context), Chaine(message)); }), 1);
    EXPECT_EQ(text_row(f.pc(), 0), "Erreur VESA lors de " + std::string(57, 'c') + " :");
    EXPECT_EQ(text_row(f.pc(), 1), platform::octets(cp437("└> ")) + std::string(76, 'm') + ".");
}

TEST(ErreurVesa, StartUpContextIsShownCut) {
    vesa_machine f;
    Chaine full =
        cp437("la lecture des information sur le VESA (Video Electronics Standarts Association)");
    // Makes sure the text is longer than the limit: 23 of its 80 characters go, from the blank
    // before "Standarts" on.
    ASSERT_EQ(full.longueur(), 80);
    EXPECT_EQ(exit_code_of([&] { Vesa2::ErreurVesa(full, cp437("x")); }), 1);
    EXPECT_EQ(
        text_row(f.pc(), 0),
        platform::octets(cp437(
            "Erreur VESA lors de la lecture des information sur le VESA (Video Electronics :")));
}

}  // namespace
