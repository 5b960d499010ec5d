#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/tester/draw/cadre.h"

namespace {

using draw_test::Cadre;
using draw_test::difference;

constexpr std::uint8_t couleur = 0x3C;

// A run of bytes of the window, [debut, debut + nombre) modulo 65536.
struct Bande {
    std::uint32_t debut;
    std::uint32_t nombre;
};

// What a byte-by-byte fill of those runs gives.
std::vector<std::uint8_t> avec_bandes(std::vector<std::uint8_t> octets,
                                      const std::vector<Bande>& bandes, std::uint8_t c) {
    for (const Bande& b : bandes)
        for (std::uint32_t i = 0; i < b.nombre; ++i)
            octets[(b.debut + i) % 0x10000] = c;
    return octets;
}

using DessinFrame = Cadre;

TEST_F(DessinFrame, PixelsAreAddressedLinearlyWith16BitOffsets) {
    struct Cas {
        std::int16_t x, y;
        std::uint32_t decalage;
    };
    const Cas cas[] = {
        {0, 0, 0},
        {319, 199, 63999},
        {320, 0, 320},            // past the right edge: first pixel of the next row
        {-1, 1, 319},             // negative x: end of the row above
        {0, 205, 65600 - 65536},  // below the 64 KB window: wraps to the top
        {-1, 0, 65535},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        remplit(draw_test::sentinelle);
        auto attendu = avec_bandes(instantane(), {{c.decalage, 1}}, 0x42);
        Dessin::PosePixel(c.x, c.y, 0x42);
        EXPECT_EQ(difference(attendu, instantane()), "");
        memoire()[c.decalage] = 0x17;
        EXPECT_EQ(Dessin::LitPixel(c.x, c.y), 0x17);
    }
}

TEST_F(DessinFrame, RemplitLigneMatchesAByteByByteFillAndNothingElse) {
    struct Cas {
        std::uint16_t position, nombre;
    };
    const Cas cas[] = {
        {1000, 0},  {1000, 3},  {1000, 4},    {1000, 7}, {1001, 7},  // remainders and odd start
        {63998, 4},                            // past the frame, inside the window
        {65532, 4},                            // last whole store of the window
        {65533, 4},                            // a store straddling FFFFh -> 0000h
        {65534, 7}, {65535, 1}, {100, 65535},  // every byte but the one before the start
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "position=" << c.position << " nombre=" << c.nombre);
        remplit(draw_test::sentinelle);
        auto attendu = avec_bandes(instantane(), {{c.position, c.nombre}}, couleur);
        Dessin::RemplitLigne(c.position, c.nombre, couleur);
        EXPECT_EQ(difference(attendu, instantane()), "");
    }
}

TEST_F(DessinFrame, RemplitRectangleFillsEachRowLinearly) {
    struct Cas {
        const char* nom;
        std::int16_t x, y;
        std::uint16_t largeur, hauteur;
        std::vector<Bande> bandes;
    };
    const Cas cas[] = {
        {"height 0", 10, 10, 5, 0, {}},
        {"width 0", 10, 10, 0, 5, {}},
        {"plain box", 10, 20, 5, 3, {{20 * 320 + 10, 5}, {21 * 320 + 10, 5}, {22 * 320 + 10, 5}}},
        // Past the right edge the row goes on at the start of the next one.
        {"right edge", 318, 10, 5, 2, {{10 * 320 + 318, 5}, {11 * 320 + 318, 5}}},
        // The axis bar: x 257..319 of the row above, then x 0..36 of its own row.
        {"negative x", -63, 100, 100, 2, {{99 * 320 + 257, 100}, {100 * 320 + 257, 100}}},
        // Row 204 starts at 65280 and runs past the window's end to offset 63.
        {"window wrap", 0, 204, 320, 1, {{65280, 256}, {0, 64}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        remplit(draw_test::sentinelle);
        auto attendu = avec_bandes(instantane(), c.bandes, couleur);
        Dessin::RemplitRectangle(c.x, c.y, c.largeur, c.hauteur, couleur);
        EXPECT_EQ(difference(attendu, instantane()), "");
    }
}

// The window holds colours 0, 1, 2 in turn, so every box has pixels of
// several colours and of none that the box's neighbours lack.
class Recolorie : public Cadre {
  protected:
    void SetUp() override {
        Cadre::SetUp();
        motif();
    }
    void motif() {
        for (std::size_t i = 0; i < 0x10000; ++i)
            memoire()[i] = static_cast<std::uint8_t>(i % 3);
    }
};

TEST_F(Recolorie, OnlyPixelsOfTheOldColourInsideTheBoxChange) {
    struct Cas {
        const char* nom;
        std::int16_t x, y;
        std::uint16_t largeur, hauteur;
        std::vector<Bande> bandes;
    };
    const Cas cas[] = {
        {"plain box", 10, 20, 6, 2, {{20 * 320 + 10, 6}, {21 * 320 + 10, 6}}},
        {"menu band", 0, 40, 320, 8, {{40 * 320, 320 * 8}}},
        {"negative x", -63, 100, 100, 1, {{99 * 320 + 257, 100}}},
        {"window wrap", 0, 204, 320, 1, {{65280, 256}, {0, 64}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        motif();
        auto attendu = instantane();
        for (const Bande& b : c.bandes)
            for (std::uint32_t i = 0; i < b.nombre; ++i) {
                std::uint8_t& o = attendu[(b.debut + i) % 0x10000];
                if (o == 1)
                    o = 9;
            }
        Dessin::RecolorieRectangle(c.x, c.y, c.largeur, c.hauteur, 1, 9);
        EXPECT_EQ(difference(attendu, instantane()), "");
    }
}

TEST_F(Recolorie, EqualColoursLeaveTheFrameUnchanged) {
    auto avant = instantane();
    Dessin::RecolorieRectangle(0, 0, 320, 200, 1, 1);
    EXPECT_EQ(difference(avant, instantane()), "");
}

TEST_F(Recolorie, SwappingBackRestoresTheBoxOnlyWithoutPixelsOfTheNewColour) {
    auto avant = instantane();
    Dessin::RecolorieRectangle(10, 10, 30, 8, 1, 5);
    Dessin::RecolorieRectangle(10, 10, 30, 8, 5, 1);
    EXPECT_EQ(difference(avant, instantane()), "") << "no pixel of colour 5 before: restored";

    // Colour 1 to 2 and back: the box's own pixels of colour 2 become 1 too.
    Dessin::RecolorieRectangle(10, 10, 30, 8, 1, 2);
    Dessin::RecolorieRectangle(10, 10, 30, 8, 2, 1);
    const std::uint32_t deux = 10 * 320 + 12;  // was 2 before the first call (offset mod 3)
    ASSERT_EQ(avant[deux], 2);
    EXPECT_EQ(memoire()[deux], 1) << "a pixel of the new colour is not given back";
    EXPECT_NE(difference(avant, instantane()), "");
}

TEST_F(DessinFrame, RecolorieRectangleWithAnEmptyBoxDoesNotTouchTheFrame) {
    // With no machine current, any look at the frame throws; an empty box must
    // return before that.
    platform::set_current(nullptr);
    EXPECT_NO_THROW(Dessin::RecolorieRectangle(5, 5, 0, 10, 1, 2));
    EXPECT_NO_THROW(Dessin::RecolorieRectangle(5, 5, 10, 0, 1, 2));
    EXPECT_THROW(Dessin::RecolorieRectangle(5, 5, 1, 1, 1, 2), std::logic_error);
    platform::set_current(&f.pc());
}

TEST_F(DessinFrame, EffaceEcranSetsTheFrameAndNothingBeyond) {
    auto attendu = avec_bandes(instantane(), {{0, 64000}}, couleur);
    Dessin::EffaceEcran(couleur);
    EXPECT_EQ(difference(attendu, instantane()), "");
}

}  // namespace
