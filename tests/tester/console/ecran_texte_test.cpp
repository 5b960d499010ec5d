/*
 * Runs EcranTexte on a simulated PC and checks the outcome in text memory, in the BIOS cursor
 * bytes and in the CRTC cursor. The fixture sets mode 03h and marks the rows. Its curseur helper
 * writes only the BIOS bytes, so the next EcranTexte call has to pick the position up from there.
 * Scrolls are counted from the row marks, so tests that count them over several cases call SetUp
 * again before each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/EcranTexte.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

using testing_support::fresh_machine;

namespace {

class TextConsole : public ::testing::Test {
  protected:
    void SetUp() override {
        EcranTexte::Initialise();
        BiosModeVideo(0x03);
        // Each row starts with its own mark ('A' + row) so that scrolls can be counted.
        for (int ligne = 0; ligne < 25; ++ligne) {
            // A row takes 160 bytes, 80 cells of a character byte followed by an attribute byte,
            // so column 10 of row 3 starts at 3 * 160 + 20 = 500.
            MemoireTexte()[ligne * 160] = static_cast<std::uint8_t>('A' + ligne);
            MemoireTexte()[ligne * 160 + 1] = 0x07;
        }
    }

    static std::uint8_t car(int colonne, int ligne) {
        return MemoireTexte()[ligne * 160 + colonne * 2];
    }
    static std::uint8_t attr(int colonne, int ligne) {
        return MemoireTexte()[ligne * 160 + colonne * 2 + 1];
    }
    static void curseur(std::uint8_t colonne, std::uint8_t ligne) {
        CurseurBios()[0] = colonne;
        CurseurBios()[1] = ligne;
    }
    // How many rows the screen has scrolled since SetUp, from the row marks.
    static int defilements() {
        // After n scrolls the mark of row n stands in the top left cell, so 'E' there means 4.
        // This holds only while the text under test has not overwritten that mark.
        for (int n = 0; n < 25; ++n)
            if (car(0, 0) == 'A' + n)
                return n;
        // Reached when the top left cell holds no mark, for instance after a clear; it matches no
        // expected count, so the test fails.
        return -1;
    }
    // Cursor as both BIOS bytes and the CRTC see it; the CRTC must agree.
    void attend_curseur(int colonne, int ligne) {
        EXPECT_EQ(CurseurBios()[0], colonne);
        EXPECT_EQ(CurseurBios()[1], ligne);
        // The CRTC counts cells, not bytes: column 14 of row 3 is 3 * 80 + 14 = 254.
        EXPECT_EQ(f.pc().crtc_cursor(), ligne * 80 + colonne);
    }
    static bool ligne_vide(int ligne) {
        for (int c = 0; c < 80; ++c)
            if (car(c, ligne) != 0x20 || attr(c, ligne) != 0x07)
                return false;
        return true;
    }

    fresh_machine f;
};

TEST_F(TextConsole, EcritPutsEachByteInACellWithCouleurTexte) {
    EcranTexte::CouleurTexte = 14;
    curseur(10, 3);
    // CR and LF are glyphs on this screen: they take a cell and move nothing.
    EcranTexte::Ecrit(cp437("é\r\n!"));
    EXPECT_EQ(car(10, 3), 0x82);
    EXPECT_EQ(car(11, 3), 0x0D);
    EXPECT_EQ(car(12, 3), 0x0A);
    EXPECT_EQ(car(13, 3), '!');
    for (int c = 10; c < 14; ++c)
        EXPECT_EQ(attr(c, 3), 14);
    attend_curseur(14, 3);
}

TEST_F(TextConsole, EcritCouleurNeitherReadsNorChangesCouleurTexte) {
    EcranTexte::CouleurTexte = 12;
    curseur(0, 5);
    // The two letters leave the cursor at column 2, which is why the colour of "c" is looked up
    // there below.
    EcranTexte::EcritCouleur("ab", 0x1F);
    EcranTexte::EcritLnCouleur("c", 0x2E);
    EXPECT_EQ(attr(0, 5), 0x1F);
    EXPECT_EQ(attr(2, 5), 0x2E);
    EXPECT_EQ(EcranTexte::CouleurTexte, 12);
    attend_curseur(0, 6);
}

TEST_F(TextConsole, TextRunsOnIntoTheNextRowWithoutScrolling) {
    curseur(78, 3);
    EcranTexte::Ecrit("12345");
    EXPECT_EQ(car(78, 3), '1');
    EXPECT_EQ(car(79, 3), '2');
    EXPECT_EQ(car(0, 4), '3');
    EXPECT_EQ(car(2, 4), '5');
    EXPECT_EQ(defilements(), 0);
    attend_curseur(3, 4);
}

TEST_F(TextConsole, EmptyEcritRewritesTheCursorWhereItWas) {
    curseur(10, 5);
    // Moves the CRTC cursor away from the BIOS position, so the check passes only if the empty
    // write sets it again.
    CurseurCrtc(0);
    EcranTexte::Ecrit("");
    attend_curseur(10, 5);
    CurseurCrtc(0);
    EcranTexte::EcritCouleur("", 0x4F);
    attend_curseur(10, 5);
    EXPECT_EQ(car(10, 5), 0x20);
    EXPECT_EQ(defilements(), 0);
}

// EcritLn and EcritLnCouleur with an empty text both move one row down,
// scrolling on the last row, whatever the column.
TEST_F(TextConsole, EmptyEcritLnMovesOneRowDown) {
    struct Cas {
        bool couleur;
        std::uint8_t colonne, ligne;
        int ligne_apres, defile;
    };
    const Cas cas[] = {
        {false, 0, 5, 6, 0}, {false, 40, 5, 6, 0}, {false, 0, 24, 24, 1},
        {true, 0, 5, 6, 0},  {true, 0, 24, 24, 1}, {true, 17, 23, 24, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message()
                     << "couleur " << c.couleur << " at " << int(c.colonne) << "," << int(c.ligne));
        // Puts the marks back and undoes the scrolls of the previous case, which would otherwise
        // add to this one's count.
        SetUp();
        curseur(c.colonne, c.ligne);
        if (c.couleur) {
            EcranTexte::EcritLnCouleur("", 0x0C);
        } else {
            EcranTexte::EcritLn("");
        }
        attend_curseur(0, c.ligne_apres);
        EXPECT_EQ(defilements(), c.defile);
    }
}

TEST_F(TextConsole, TextEndingAtTheEndOfARowGetsNoFurtherRow) {
    // Ten characters from column 70 fill the row exactly and the cursor already wraps to row 3.
    // EcritLn must then add no second line move, or it would end on row 4. With nine characters
    // the cursor stops at column 79 and EcritLn makes the move itself.
    curseur(70, 2);
    EcranTexte::Ecrit("0123456789");
    attend_curseur(0, 3);
    curseur(70, 2);
    EcranTexte::EcritLn("0123456789");
    attend_curseur(0, 3);
    curseur(70, 2);
    EcranTexte::EcritLn("012345678");
    attend_curseur(0, 3);
    EXPECT_EQ(defilements(), 0);
}

TEST_F(TextConsole, TextEndingInTheLastCellScrollsOnce) {
    struct Cas {
        const char* texte;
        std::uint8_t colonne;
        bool ln;
    };
    const Cas cas[] = {{"X", 79, false}, {"X", 79, true}, {"123456789X", 70, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        SetUp();
        curseur(c.colonne, 24);
        if (c.ln) {
            EcranTexte::EcritLn(c.texte);
        } else {
            EcranTexte::Ecrit(c.texte);
        }
        EXPECT_EQ(defilements(), 1);
        // The X was written on row 24 and the single scroll carried it up to row 23.
        EXPECT_EQ(car(79, 23), 'X');
        EXPECT_TRUE(ligne_vide(24));
        attend_curseur(0, 24);
    }
}

TEST_F(TextConsole, FullLengthTextFromTheLastCellScrollsFourTimes) {
    std::string octets;
    // The bytes run from 21h to 7Ah and never include the blank 20h, so text can be told from
    // cleared cells. The period of 90 differs from the row width of 80, so neighbouring rows
    // differ and a lost or doubled row shows up.
    for (int i = 0; i < 255; ++i)
        octets += static_cast<char>(0x21 + i % 90);
    Chaine texte(octets);
    ASSERT_EQ(texte.longueur(), 255);
    EcranTexte::CouleurTexte = 0x0E;
    curseur(79, 24);
    EcranTexte::Ecrit(texte);

    // The first character fills the last cell and scrolls once, then each of the three full rows
    // scrolls once more: 1 + 3 = 4. The remaining 255 - 241 = 14 characters do not fill row 24.
    EXPECT_EQ(defilements(), 4);
    // Pieces of 1, 80, 80 and 80 characters, then the last 14 on row 24.
    auto attendu = [&](int i) { return static_cast<std::uint8_t>(octets[i]); };
    EXPECT_EQ(car(79, 20), attendu(0));
    for (int c = 0; c < 80; ++c) {
        EXPECT_EQ(car(c, 21), attendu(1 + c));
        EXPECT_EQ(car(c, 22), attendu(81 + c));
        EXPECT_EQ(car(c, 23), attendu(161 + c));
    }
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(car(c, 24), attendu(241 + c));
        EXPECT_EQ(attr(c, 24), 0x0E);
    }
    for (int c = 14; c < 80; ++c)
        EXPECT_EQ(car(c, 24), 0x20);
    attend_curseur(14, 24);
}

TEST_F(TextConsole, ALaLigneScrollsOnlyFromTheLastRow) {
    for (std::uint8_t ligne = 0; ligne < 25; ++ligne) {
        SCOPED_TRACE(int(ligne));
        SetUp();
        curseur(33, ligne);
        EcranTexte::ALaLigne();
        attend_curseur(0, ligne == 24 ? 24 : ligne + 1);
        EXPECT_EQ(defilements(), ligne == 24 ? 1 : 0);
    }
}

TEST_F(TextConsole, ScrollAndClearFillWithGreyBlanksWhateverCouleurTexte) {
    EcranTexte::CouleurTexte = 12;
    EcranTexte::PlaceCurseur(5, 7);
    EcranTexte::DefileEcran();
    EXPECT_EQ(defilements(), 1);
    EXPECT_TRUE(ligne_vide(24));
    attend_curseur(5, 7);  // scrolling does not move the cursor

    EcranTexte::EffaceConsole();
    for (int ligne = 0; ligne < 25; ++ligne)
        EXPECT_TRUE(ligne_vide(ligne)) << ligne;
    attend_curseur(0, 0);
}

TEST_F(TextConsole, OuvreConsoleSwitchesToTextModeAndResetsCouleurTexte) {
    // Starts from a graphics mode so that the switch back to 03h can be seen.
    BiosModeVideo(0x13);
    EcranTexte::CouleurTexte = 12;
    EcranTexte::OuvreConsole();
    EXPECT_EQ(f.pc().video_mode(), 0x03);
    EXPECT_EQ(EcranTexte::CouleurTexte, 7);
    EXPECT_TRUE(ligne_vide(0));
    attend_curseur(0, 0);
}

TEST_F(TextConsole, PlaceCurseurPosSplitsAByteOffset) {
    struct Cas {
        std::uint16_t position;
        int colonne, ligne;
    };
    // Half the offset is the cell number: 1234 / 2 = 617 = 7 * 80 + 57, hence column 57 of row 7.
    const Cas cas[] = {{0, 0, 0}, {158, 79, 0}, {160, 0, 1}, {3998, 79, 24}, {1234, 57, 7}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.position);
        EcranTexte::PlaceCurseurPos(c.position);
        attend_curseur(c.colonne, c.ligne);
    }
}

// Cursor bytes beyond 80x25 are taken as the nearest cell on the screen, so
// nothing is ever written at offset 4000 or beyond.
TEST_F(TextConsole, CursorOutsideTheScreenNeverWritesPastIt) {
    // The screen takes 25 * 160 = 4000 bytes, so this is the first byte after the last cell.
    std::uint8_t* apres = MemoireTexte() + 4000;
    auto marque_apres = [&] { std::memset(apres, 0xAA, 4000); };
    auto apres_intact = [&] {
        for (int i = 0; i < 4000; ++i)
            if (apres[i] != 0xAA)
                return false;
        return true;
    };
    struct Cas {
        std::uint8_t colonne, ligne;
        int colonne_z, ligne_z, defile;
    };
    // In the last case the position becomes column 79 of row 24. Writing there fills the last cell
    // and scrolls, so the Z is found on row 23.
    const Cas cas[] = {{200, 3, 79, 3, 0}, {5, 25, 5, 24, 0}, {255, 255, 79, 23, 1}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << int(c.colonne) << "," << int(c.ligne));
        SetUp();
        marque_apres();
        curseur(c.colonne, c.ligne);
        EcranTexte::Ecrit("Z");
        EXPECT_EQ(car(c.colonne_z, c.ligne_z), 'Z');
        EXPECT_EQ(defilements(), c.defile);
        EXPECT_LT(CurseurBios()[0], 80);
        EXPECT_LT(CurseurBios()[1], 25);
        EXPECT_TRUE(apres_intact());
    }
    SetUp();
    marque_apres();
    curseur(0, 200);
    EcranTexte::ALaLigne();
    attend_curseur(0, 24);
    EXPECT_EQ(defilements(), 1);
    // Taken as the last cell, so the 255 characters scroll four times and end at column 14 of row
    // 24. The line move then scrolls once more, which tries the guard bytes on repeated scrolls
    // too.
    curseur(90, 90);
    EcranTexte::EcritLn(Chaine(std::string(255, '#')));
    attend_curseur(0, 24);
    EXPECT_TRUE(apres_intact());
}

}  // namespace
