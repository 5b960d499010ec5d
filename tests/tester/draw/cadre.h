// A fresh PC in mode 13h with the drawing modules initialised, and the bytes
// around the frame filled with a sentinel, so a test sees every byte an
// operation wrote: the whole 64 KB window at A000h and a few bytes of video
// memory past its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw/Dessin.h"
#include "draw/PoliceRom.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace draw_test {

inline constexpr std::size_t fenetre_octets = 0x10000;
// What a test compares: the window and 16 bytes beyond it.
inline constexpr std::size_t octets_observes = fenetre_octets + 16;
inline constexpr std::uint8_t sentinelle = 0xEE;

class Cadre : public ::testing::Test {
  protected:
    void SetUp() override {
        BiosModeVideo(0x13);
        PoliceRom::Initialise();
        Dessin::Initialise();
        remplit(sentinelle);
    }

    std::uint8_t* memoire() { return f.pc().video_memory().data(); }
    void remplit(std::uint8_t valeur) {
        for (std::size_t i = 0; i < octets_observes; ++i)
            memoire()[i] = valeur;
    }
    std::vector<std::uint8_t> instantane() {
        return std::vector<std::uint8_t>(memoire(), memoire() + octets_observes);
    }

    testing_support::fresh_machine f;
};

// "" when equal, else where and how many bytes differ.
inline std::string difference(const std::vector<std::uint8_t>& attendu,
                              const std::vector<std::uint8_t>& obtenu) {
    std::size_t nombre = 0;
    std::size_t premier = 0;
    for (std::size_t i = 0; i < attendu.size(); ++i) {
        if (attendu[i] != obtenu[i]) {
            if (nombre++ == 0)
                premier = i;
        }
    }
    if (nombre == 0)
        return "";
    return std::to_string(nombre) + " bytes differ, first at offset " + std::to_string(premier) +
           ": expected " + std::to_string(attendu[premier]) + ", got " +
           std::to_string(obtenu[premier]);
}

}  // namespace draw_test
