// The drawing operations of the display loop, on a fresh emulated PC in mode 13h.
#include <benchmark/benchmark.h>

#include "draw/Dessin.h"
#include "draw/PoliceRom.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

struct Cadre {
    Cadre() {
        BiosModeVideo(0x13);
        PoliceRom::Initialise();
        Dessin::Initialise();
    }
    testing_support::fresh_machine f;
};

void BM_EffaceEcran(benchmark::State& state) {
    Cadre c;
    std::uint8_t couleur = 0;
    for (auto _ : state) {
        Dessin::EffaceEcran(couleur++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_EffaceEcran);

// The menu's highlight: a band of 320x8 pixels, half of them of the old colour.
void BM_RecolorieBande(benchmark::State& state) {
    Cadre c;
    for (int i = 0; i < 64000; ++i)
        MemoireGraphique()[i] = static_cast<std::uint8_t>(i % 2 ? 7 : 0);
    std::uint8_t ancienne = 7;
    std::uint8_t nouvelle = 14;
    for (auto _ : state) {
        Dessin::RecolorieRectangle(0, 40, 320, 8, ancienne, nouvelle);
        std::swap(ancienne, nouvelle);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 320 * 8);
}
BENCHMARK(BM_RecolorieBande);

// An axis value of the live display: 12 characters over their background.
void BM_EcritTexteFond12(benchmark::State& state) {
    Cadre c;
    const Chaine texte("Axe 1 : -100");
    for (auto _ : state) {
        Dessin::EcritTexteFond(8, 160, texte, 15, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EcritTexteFond12);

}  // namespace
