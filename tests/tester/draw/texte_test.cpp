/*
 * Checks text drawing by building the expected picture with a second, simpler painter and
 * comparing it with the emulated frame. The Texte fixture points the drawing code at a glyph table
 * of its own, and peint reads the same table, so both sides work from the same bits. The table of
 * wrapping cases states where each line must land, and the test runs it once without and once with
 * a background colour. The PoliceRom tests do without the fixture and use the font that Initialise
 * takes from the BIOS.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "platform/chaine_texte.h"
#include "tests/tester/draw/cadre.h"

namespace {

using draw_test::Cadre;
using draw_test::difference;

constexpr std::uint8_t encre = 15;
constexpr std::uint8_t fond = 1;

// A glyph table of our own, so the rules are checked whatever the BIOS font
// looks like. Every glyph differs from every other and has set and clear bits
// in most rows. The table sits between guard bytes of all ink, so a glyph
// read from outside it would show.
class Texte : public Cadre {
  protected:
    void SetUp() override {
        Cadre::SetUp();
        // The 256 glyphs of 8 bytes take 2048 bytes in the middle, leaving 1024 bytes of guard on
        // each side. That is just enough for a code wrongly read as signed: the lowest, -128,
        // would land at -128 * 8 = -1024, the first guard byte.
        tampon_.fill(0xFF);
        for (int c = 0; c < 256; ++c) {
            std::uint8_t* g = table() + 8 * c;
            const auto o = static_cast<std::uint8_t>(c);
            // Rows 0, 2 and 6 depend on the code and keep the glyphs apart; the fixed rows add a
            // full row, an empty one and one with ink only in the two edge columns.
            const std::uint8_t lignes[8] = {o,    0xFF, static_cast<std::uint8_t>(~o),       0x81,
                                            0x00, 0x3C, static_cast<std::uint8_t>(o ^ 0x5A), 0x80};
            for (int r = 0; r < 8; ++r)
                g[r] = lignes[r];
        }
        // Set after Cadre::SetUp, so that this table is the one in force when the test body draws.
        PoliceRom::Police8x8 = table();
    }

    std::uint8_t* table() { return tampon_.data() + 1024; }

    // What the drawing rules give for one line starting at (colonne, ligne),
    // keeping only the pixels inside the 320x200 frame.
    void peint(std::vector<std::uint8_t>& octets, int colonne, int ligne, const std::string& texte,
               bool avec_fond) {
        for (std::size_t k = 0; k < texte.size(); ++k) {
            // The cast matters where char is signed: é is 82h and would otherwise become -126,
            // giving an address in front of the table.
            const std::uint8_t* g = table() + 8 * static_cast<std::uint8_t>(texte[k]);
            for (int r = 0; r < 8; ++r)
                for (int b = 0; b < 8; ++b) {
                    const int x = colonne + 8 * static_cast<int>(k) + b;
                    const int y = ligne + r;
                    // Clipping is decided pixel by pixel, not by character, so a cell across an
                    // edge keeps its visible part. With colonne -52, character 6 covers x from -4
                    // to 3 and its last four columns are painted.
                    if (x < 0 || x >= 320 || y < 0 || y >= 200)
                        continue;
                    if (g[r] & (0x80 >> b))
                        octets[y * 320 + x] = encre;
                    else if (avec_fond)
                        octets[y * 320 + x] = fond;
                }
        }
    }

    void ecrit(bool avec_fond, std::int16_t x, std::int16_t y, const Chaine& t) {
        if (avec_fond)
            Dessin::EcritTexteFond(x, y, t, encre, fond);
        else
            Dessin::EcritTexte(x, y, t, encre);
    }

    // First frame row holding ink, -1 if none.
    int premiere_ligne_encree() {
        // The frame is scanned row by row from the top, so the first hit lies in the topmost inked
        // row; the division drops the column.
        for (int i = 0; i < 64000; ++i)
            if (memoire()[i] == encre)
                return i / 320;
        return -1;
    }

  private:
    std::array<std::uint8_t, 4096> tampon_{};
};

std::string fois(int n, char c) {
    return std::string(static_cast<std::size_t>(n), c);
}
// n characters with no space, each column telling its position.
std::string suite(int n) {
    // The characters run from '0' to 'Z' and repeat only after 43, more than the 40 of a full row.
    // Within such a row no two are alike, and the next row does not repeat it column for column,
    // so a shifted or doubled piece shows.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + i % 43);
    return s;
}

// A line expected on the screen. The position is held in int because a line below y = 32760 starts
// at 32768, which no longer fits std::int16_t.
struct Ligne {
    int colonne, ligne;
    std::string texte;
};

struct CasCoupure {
    const char* nom;
    std::int16_t x, y;
    std::string texte;
    std::vector<Ligne> lignes;
};

// The expected lines follow a room of (320 - x) / 8 characters, rounded down and at least 1: 40
// for x = 0 or -1, 5 for 280, 52 for -100, 1 for 313. With a negative x each line is centred on
// its own at (320 - 8 * length) / 2, so 7 characters start at 132 and 52 at -48. Each further line
// is 8 pixels lower.
const std::vector<CasCoupure>& cas_coupure() {
    // For a text longer than the room w, the break is the last space at positions 2 to w, counted
    // from 1, and that space is dropped. "ab cd ef" with w = 5 gives "ab", as the space at
    // position 6 is not looked at. With no such space the line is cut after w characters, and one
    // space right after the cut is dropped too.
    static const std::vector<CasCoupure> cas = {
        {"empty text", 10, 20, "", {}},
        {"40 centred on one line", -1, 20, suite(40), {{0, 20, suite(40)}}},
        {"41 centred wrap at 40",
         -1,
         20,
         suite(41),
         {{0, 20, suite(40)}, {156, 28, suite(41).substr(40)}}},
        {"one centred character", -1, 20, "A", {{156, 20, "A"}}},
        {"100 centred",
         -1,
         20,
         suite(100),
         {{0, 20, suite(40)}, {0, 28, suite(80).substr(40)}, {80, 36, suite(100).substr(80)}}},
        {"centred break at a space",
         -1,
         20,
         fois(37, 'a') + " " + fois(7, 'b'),
         {{12, 20, fois(37, 'a')}, {132, 28, fois(7, 'b')}}},
        {"x=0 takes 40", 0, 20, suite(40), {{0, 20, suite(40)}}},
        {"x=0 cuts 41", 0, 20, suite(41), {{0, 20, suite(40)}, {0, 28, suite(41).substr(40)}}},
        // x = 280 leaves room for 5 characters.
        {"space found from position 5", 280, 20, "ab cdef", {{280, 20, "ab"}, {280, 28, "cdef"}}},
        {"word cut at the room's width",
         280,
         20,
         "abcdefgh",
         {{280, 20, "abcde"}, {280, 28, "fgh"}}},
        {"space at position w", 280, 20, "abcd efg", {{280, 20, "abcd"}, {280, 28, "efg"}}},
        {"word ending at w goes down", 280, 20, "ab cd ef", {{280, 20, "ab"}, {280, 28, "cd ef"}}},
        {"cut, then space at w+1 dropped",
         280,
         20,
         "abcde fg",
         {{280, 20, "abcde"}, {280, 28, "fg"}}},
        {"two spaces after a cut", 280, 20, "abcde  fg", {{280, 20, "abcde"}, {280, 28, " fg"}}},
        {"two spaces before w", 280, 20, "ab  cdef", {{280, 20, "ab "}, {280, 28, "cdef"}}},
        {"leading space is not a break",
         280,
         20,
         " abcdefg",
         {{280, 20, " abcd"}, {280, 28, "efg"}}},
        {"accented letters",
         280,
         20,
         platform::octets(cp437("été àé")),
         {{280, 20, platform::octets(cp437("été"))}, {280, 28, platform::octets(cp437("àé"))}}},
        // Left to us: one character per line and clipping at the frame's edges.
        {"x=313 one clipped character per line",
         313,
         20,
         "abc",
         {{313, 20, "a"}, {313, 28, "b"}, {313, 36, "c"}}},
        {"x=400 draws nothing", 400, 20, "abc", {{400, 20, "a"}, {400, 28, "b"}, {400, 36, "c"}}},
        {"x=-100 centres past the left edge", -100, 0, suite(52), {{-48, 0, suite(52)}}},
        {"x=-104 a cell across the left edge", -104, 0, suite(53), {{-52, 0, suite(53)}}},
        {"off the bottom",
         0,
         190,
         suite(100),
         {{0, 190, suite(40)}, {0, 198, suite(80).substr(40)}, {0, 206, suite(100).substr(80)}}},
        {"far below",
         0,
         32760,
         suite(100),
         {{0, 32760, suite(40)},
          {0, 32768, suite(80).substr(40)},
          {0, 32776, suite(100).substr(80)}}},
    };
    return cas;
}

TEST_F(Texte, LinesBreakAtTheLastFittingSpace) {
    for (bool avec_fond : {false, true}) {
        for (const CasCoupure& c : cas_coupure()) {
            SCOPED_TRACE(testing::Message() << c.nom << (avec_fond ? " (EcritTexteFond)" : ""));
            remplit(draw_test::sentinelle);
            // The expectation starts from the filled frame and the whole picture is compared, so a
            // stray pixel anywhere fails the case, as does a line that should have been clipped.
            auto attendu = instantane();
            for (const Ligne& l : c.lignes)
                peint(attendu, l.colonne, l.ligne, l.texte, avec_fond);
            ecrit(avec_fond, c.x, c.y, Chaine(c.texte));
            EXPECT_EQ(difference(attendu, instantane()), "");
        }
    }
}

TEST_F(Texte, CallersTextIsLeftAsItWas) {
    // This text does not fit the 5 characters left at x = 280 and has a double space, so breaking
    // it drops spaces; none of that may reach the caller's string.
    const Chaine t("ab  cdef ghij");
    Chaine copie = t;
    Dessin::EcritTexte(280, 20, copie, encre);
    EXPECT_EQ(copie, t);
}

TEST_F(Texte, NegativeYPlacesTheTextNearTheMiddle) {
    struct Cas {
        std::int16_t x;
        int longueur;
        int y;
    };
    // Centred texts are expected at 100 - 4 * (length / 40), with the quotient rounded down and at
    // least 1. So 79 stays at 96, although it takes two lines, 80 moves to 92, and 255 gives 100 -
    // 24 = 76. With x at 0 or above the expected row is 96 whatever the length.
    const Cas cas[] = {{10, 3, 96},   {-1, 40, 96},  {-1, 41, 96},  {-1, 79, 96},  {-1, 80, 92},
                       {-1, 100, 92}, {-1, 120, 88}, {-1, 255, 76}, {10, 100, 96}, {0, 255, 96}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " length=" << c.longueur);
        remplit(draw_test::sentinelle);
        // 'a' has ink in its top row, so the first inked row is the text's y.
        Dessin::EcritTexte(c.x, -1, Chaine(fois(c.longueur, 'a')), encre);
        EXPECT_EQ(premiere_ligne_encree(), c.y);
    }
}

TEST_F(Texte, ClearGlyphBitsKeepThePictureOnlyWithoutBackground) {
    // Alternating bits put ink and gaps next to each other in every row and column, so a mirrored
    // or shifted glyph fails as well.
    for (int r = 0; r < 8; ++r)
        table()[8 * 'X' + r] = (r % 2) ? 0xAA : 0x55;
    for (bool avec_fond : {false, true}) {
        SCOPED_TRACE(avec_fond ? "EcritTexteFond" : "EcritTexte");
        remplit(draw_test::sentinelle);
        ecrit(avec_fond, 16, 24, Chaine("X"));
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b) {
                const bool encre_ici = (table()[8 * 'X' + r] & (0x80 >> b)) != 0;
                const std::uint8_t attendu =
                    encre_ici ? encre : (avec_fond ? fond : draw_test::sentinelle);
                EXPECT_EQ(memoire()[(24 + r) * 320 + 16 + b], attendu)
                    << "row " << r << " col " << b;
            }
    }
}

TEST_F(Texte, UpperHalfCodesReadGlyphsFrom400h) {
    // With the rest of the table blank, ink can come only from the two glyphs set below. Each sits
    // at 8 times its code: 82h * 8 = 410h and 85h * 8 = 428h.
    std::fill(table(), table() + 2048, 0);
    const std::uint8_t e_aigu[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    const std::uint8_t a_grave[8] = {0xF0, 0x0F, 0xF0, 0x0F, 0xC3, 0x3C, 0x81, 0x7E};
    for (int r = 0; r < 8; ++r) {
        table()[0x410 + r] = e_aigu[r];   // é is 82h
        table()[0x428 + r] = a_grave[r];  // à is 85h
    }
    Dessin::EcritTexteFond(0, 0, cp437("éà"), encre, fond);
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 16; ++b) {
            const std::uint8_t ligne = b < 8 ? e_aigu[r] : a_grave[r];
            const bool encre_ici = (ligne & (0x80 >> (b % 8))) != 0;
            EXPECT_EQ(memoire()[r * 320 + b], encre_ici ? encre : fond)
                << "row " << r << " col " << b;
        }
}

TEST(PoliceRom, TakesTheBiosFont) {
    testing_support::fresh_machine f;
    // Cleared first, so that a pointer left by an earlier test cannot make the comparison pass.
    PoliceRom::Police8x8 = nullptr;
    PoliceRom::Initialise();
    EXPECT_EQ(PoliceRom::Police8x8, BiosPoliceRom());
}

TEST(PoliceRom, BiosFontHasInkWhereLettersAreAndNoneInTheSpace) {
    testing_support::fresh_machine f;
    BiosModeVideo(0x13);
    PoliceRom::Initialise();
    Dessin::Initialise();
    // Counts the set bits of the glyph's 8 rows, which is the number of pixels it should ink.
    auto encre_du_glyphe = [](std::uint8_t code) {
        int n = 0;
        for (int r = 0; r < 8; ++r)
            n += std::popcount(PoliceRom::Police8x8[8 * code + r]);
        return n;
    };
    EXPECT_GT(encre_du_glyphe('A'), 0);
    EXPECT_GT(encre_du_glyphe(0x82), 0);  // é, in the upper half
    EXPECT_EQ(encre_du_glyphe(' '), 0);
    // Drawn through the text operation, 'A' inks exactly its glyph's pixels.
    Dessin::EcritTexte(0, 0, Chaine("A"), 15);
    // Totals are compared here: pixels of colour 15 in the top left cell against set bits in the
    // glyph.
    int inked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            inked += MemoireGraphique()[y * 320 + x] == 15;
    EXPECT_EQ(inked, encre_du_glyphe('A'));
}

}  // namespace
