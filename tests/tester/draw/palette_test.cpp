/*
 * Checks the palette routines against the emulated DAC, whose colour bytes, pixel mask and write
 * index the tests set and read directly in the machine. The searches are first fed by charge,
 * without FixePalette, and the last test joins the two by searching what FixePalette has loaded.
 * Each test, or each case where a test loops, builds its own fresh_machine, so no colour or
 * register value carries over to the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "draw/Palette.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::fresh_machine;

struct Entree {
    std::uint8_t index, rouge, vert, bleu;
};

// The DAC set straight in the machine, so the searches are tested on their own.
void charge(fresh_machine& f, std::array<std::uint8_t, 3> fond,
            const std::vector<Entree>& entrees) {
    auto& rgb = f.pc().dac().rgb;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = fond[c];
    // The entries are written after the background and so override it; if an index came twice, the
    // later entry would win.
    for (const Entree& e : entrees) {
        rgb[e.index * 3] = e.rouge;
        rgb[e.index * 3 + 1] = e.vert;
        rgb[e.index * 3 + 2] = e.bleu;
    }
}

TEST(Palette, SearchesBreakTiesTowardsTheLowestIndexAboveZero) {
    struct Cas {
        const char* nom;
        std::array<std::uint8_t, 3> fond;
        std::vector<Entree> entrees;
        std::uint8_t plus_claire, plus_sombre;
    };
    // Index 0 is the expected answer only when it is strictly better than the rest. In "0 and 7
    // white" both sum to 189, so 7 is expected; in "0 alone white" 189 beats 15, so 0 is.
    const Cas cas[] = {
        {"all black", {0, 0, 0}, {}, 1, 1},
        {"0 and 7 white", {10, 10, 10}, {{0, 63, 63, 63}, {7, 63, 63, 63}}, 7, 1},
        {"0 alone black", {20, 20, 20}, {{0, 0, 0, 0}}, 1, 0},
        {"0 alone white", {5, 5, 5}, {{0, 63, 63, 63}}, 0, 1},
        // Components weigh alike: pure red and pure green are equally bright.
        {"red and green", {0, 0, 0}, {{200, 63, 0, 0}, {100, 0, 63, 0}}, 100, 1},
        {"darkest high", {30, 30, 30}, {{255, 1, 0, 0}, {0, 63, 63, 63}}, 0, 255},
        {"all white", {63, 63, 63}, {}, 1, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fresh_machine f;
        charge(f, c.fond, c.entrees);
        // Cleared before each of the two searches, so the 0xFF found afterwards must come from
        // that very call.
        f.pc().dac().pixel_mask = 0;
        EXPECT_EQ(Palette::CouleurPlusClaire(), c.plus_claire);
        EXPECT_EQ(f.pc().dac().pixel_mask, 0xFF);
        f.pc().dac().pixel_mask = 0;
        EXPECT_EQ(Palette::CouleurPlusSombre(), c.plus_sombre);
        EXPECT_EQ(f.pc().dac().pixel_mask, 0xFF);
    }
}

TEST(Palette, FixeCouleurSetsOneEntryWithTheFullPixelMask) {
    fresh_machine f;
    charge(f, {1, 2, 3}, {});
    f.pc().dac().pixel_mask = 0x0F;
    Palette::FixeCouleur(248, 63, 0, 0);
    EXPECT_EQ(f.pc().dac().pixel_mask, 0xFF);
    auto& rgb = f.pc().dac().rgb;
    EXPECT_EQ((std::array{rgb[248 * 3], rgb[248 * 3 + 1], rgb[248 * 3 + 2]}),
              (std::array<std::uint8_t, 3>{63, 0, 0}));
    // The neighbours on both sides keep the background, which shows that exactly three bytes were
    // written at the right offset.
    for (int i : {247, 249})
        EXPECT_EQ((std::array{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}),
                  (std::array<std::uint8_t, 3>{1, 2, 3}))
            << "entry " << i;
}

TEST(Palette, FixePaletteWritesCountEntriesFromTheFirstIndex) {
    struct Cas {
        std::uint8_t premier;
        std::uint16_t nombre;
    };
    // Count 0 writes only the mask and the index; the DAC index wraps after 255.
    const Cas cas[] = {{0, 256}, {9, 0}, {16, 1}, {250, 10}};
    std::vector<std::uint8_t> table(3 * 256);
    // The values run from 1 to 61: they fit the DAC's 6 bits and are never 0, so a written byte
    // always differs from the black background.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>(i % 61 + 1);
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "premier=" << int(c.premier) << " nombre=" << c.nombre);
        fresh_machine f;
        charge(f, {0, 0, 0}, {});
        auto& dac = f.pc().dac();
        dac.pixel_mask = 0;
        dac.write_index = 5;
        dac.write_component = 1;  // a triple left half-written
        std::array<std::uint8_t, 768> attendu{};
        // For premier 250 and nombre 10, byte 750 + 18 = 768 folds back to 0: the last four
        // triples are expected in entries 0 to 3, and write_index ends at 260 - 256 = 4.
        for (std::uint32_t i = 0; i < 3u * c.nombre; ++i)
            attendu[(c.premier * 3u + i) % 768] = table[i];
        Palette::FixePalette(table.data(), c.premier, c.nombre);
        EXPECT_EQ(dac.rgb, attendu);
        EXPECT_EQ(dac.pixel_mask, 0xFF);
        EXPECT_EQ(dac.write_index, static_cast<std::uint8_t>(c.premier + c.nombre));
        EXPECT_EQ(dac.write_component, 0);
    }
}

TEST(Palette, WhatFixePaletteLoadsTheSearchesReadBack) {
    fresh_machine f;
    std::vector<std::uint8_t> table(3 * 256, 20);
    table[3 * 42] = 63;     // brightest: 63 + 20 + 20
    table[3 * 77 + 2] = 0;  // darkest: 20 + 20 + 0
    Palette::FixePalette(table.data(), 0, 256);
    EXPECT_EQ(Palette::CouleurPlusClaire(), 42);
    EXPECT_EQ(Palette::CouleurPlusSombre(), 77);
}

}  // namespace
