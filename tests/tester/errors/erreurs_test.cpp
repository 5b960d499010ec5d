/*
 * Checks the fatal error screens by letting them end the program and then reading what they left
 * in the emulated machine: characters and attributes in text memory, the video mode, the cursor
 * and the exit code. exit_code_of runs the call and hands back the code it ended with, so the test
 * can go on and look at the screen. Each test starts in graphics mode with both modules freshly
 * initialised, and the expected columns are counted in code page 437 bytes, one for each
 * character.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/EcranTexte.h"
#include "errors/Erreurs.h"
#include "platform/chaine_texte.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

using testing_support::exit_code_of;
using testing_support::fresh_machine;

namespace {

class ErrorScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        EcranTexte::Initialise();
        Erreurs::Initialise();
        // The screens are shown from the application's graphics mode.
        BiosModeVideo(0x13);
    }

    // Row as code page 437 bytes, blanks at the end cut.
    static std::string ligne(int r) {
        std::string s;
        // A cell takes two bytes, the character and then its attribute, so a row is 160 bytes.
        for (int c = 0; c < 80; ++c)
            s += static_cast<char>(MemoireTexte()[r * 160 + c * 2]);
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
        // the empty string.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    static std::uint8_t attr(int colonne, int r) {
        return MemoireTexte()[r * 160 + colonne * 2 + 1];
    }
    static std::string octets(std::string_view utf8) { return platform::octets(cp437(utf8)); }
    // Every written cell of row r, from column debut to fin (excluded), has attribute a.
    static void attend_couleur(int r, int debut, int fin, std::uint8_t a) {
        for (int c = debut; c < fin; ++c)
            EXPECT_EQ(attr(c, r), a) << "row " << r << " col " << c;
    }

    // As a member it is built before SetUp runs, so the machine is there when the modules are
    // initialised.
    fresh_machine f;
};

TEST_F(ErrorScreens, ErreurFataleShowsHeadingAndMessage) {
    int code = exit_code_of([] { Erreurs::ErreurFatale("la lecture", cp437("fichier abîmé")); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(f.pc().video_mode(), 0x03);
    EXPECT_EQ(ligne(0), "Erreur lors de la lecture :");
    EXPECT_EQ(ligne(1), octets("└> fichier abîmé."));
    EXPECT_EQ(static_cast<std::uint8_t>(ligne(1)[0]), 0xC0);
    EXPECT_EQ(ligne(2), "");
    // The bounds are text lengths: 15 for the fixed opening, 10 for the context and 2 for " :"
    // make 27. On the next row the mark takes columns 0 to 2, and 13 characters and the point
    // reach column 17.
    attend_couleur(0, 0, 27, 12);
    attend_couleur(1, 0, 3, 15);
    attend_couleur(1, 3, 17, 7);  // the final "." too
    // One row stays blank below the message, so the cursor waits in row 3; the detail line of the
    // other screen moves it to row 4.
    EXPECT_EQ(CurseurBios()[0], 0);
    EXPECT_EQ(CurseurBios()[1], 3);
    EXPECT_EQ(f.pc().crtc_cursor(), 3 * 80);
    EXPECT_EQ(EcranTexte::CouleurTexte, 7);
}

TEST_F(ErrorScreens, ErreurFataleDetailAddsAMagentaDetailLine) {
    int code = exit_code_of([] {
        Erreurs::ErreurFataleDetail("l'ouverture de 'Manette.pcx'", cp437("Fichier non trouvé"),
                                    "Manette.pcx");
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ligne(0), "Erreur lors de l'ouverture de 'Manette.pcx' :");
    EXPECT_EQ(ligne(1), octets("└> Fichier non trouvé."));
    EXPECT_EQ(ligne(2), "(Manette.pcx)");
    EXPECT_EQ(ligne(3), "");
    attend_couleur(0, 0, 45, 12);
    attend_couleur(1, 0, 3, 15);
    attend_couleur(1, 3, 22, 7);
    attend_couleur(2, 0, 13, 13);  // parentheses included
    EXPECT_EQ(CurseurBios()[0], 0);
    EXPECT_EQ(CurseurBios()[1], 4);
    EXPECT_EQ(f.pc().crtc_cursor(), 4 * 80);
    EXPECT_EQ(EcranTexte::CouleurTexte, 7);
}

TEST_F(ErrorScreens, BothScreensEndWithCodeSortie) {
    Erreurs::CodeSortie = 2;  // what the file module sets after "file not found"
    // Two screens in a row give 2, so showing one does not reset CodeSortie; Initialise does.
    EXPECT_EQ(exit_code_of([] { Erreurs::ErreurFataleDetail("a", "b", "c"); }), 2);
    EXPECT_EQ(exit_code_of([] { Erreurs::ErreurFatale("a", "b"); }), 2);
    Erreurs::Initialise();
    EXPECT_EQ(Erreurs::CodeSortie, 1);
    EXPECT_EQ(exit_code_of([] { Erreurs::ErreurFatale("a", "b"); }), 1);
}

// Each text is cut to its capacity, so each line fills at most its own row
// and the next line starts directly below it.
TEST_F(ErrorScreens, LongTextsAreCutToTheirCapacities) {
    // 100 characters exceed each capacity. The cut texts fill the 80 columns exactly: 15 + 63 + 2,
    // 3 + 76 + 1 and 1 + 78 + 1.
    const std::string contexte(100, 'c'), message(100, 'm'), detail(100, 'd');
    int code = exit_code_of(
        [&] { Erreurs::ErreurFataleDetail(Chaine(contexte), Chaine(message), Chaine(detail)); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ligne(0), "Erreur lors de " + std::string(63, 'c') + " :");
    EXPECT_EQ(ligne(0).size(), 80u);
    EXPECT_EQ(ligne(1), octets("└> ") + std::string(76, 'm') + ".");
    EXPECT_EQ(ligne(2), "(" + std::string(78, 'd') + ")");
    EXPECT_EQ(ligne(3), "");
    attend_couleur(0, 0, 80, 12);
    attend_couleur(1, 3, 80, 7);
    attend_couleur(2, 0, 80, 13);
    // The same row as with short texts: a line that fills its row must not cause an extra line
    // feed.
    EXPECT_EQ(CurseurBios()[1], 4);
}

TEST_F(ErrorScreens, EmptyMessageAndDetailKeepTheirMarks) {
    exit_code_of([] { Erreurs::ErreurFataleDetail("x", "", ""); });
    EXPECT_EQ(ligne(1), octets("└> ."));
    EXPECT_EQ(ligne(2), "()");
    // Only the closing point is left after the mark, in column 3.
    attend_couleur(1, 3, 4, 7);
    attend_couleur(2, 0, 2, 13);
    EXPECT_EQ(CurseurBios()[1], 4);
}

}  // namespace
