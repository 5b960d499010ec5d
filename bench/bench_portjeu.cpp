// One LitManette: the worst case (nothing plugged, 65536 reads with the
// interrupts masked) and a centred four-axis stick (575 reads).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/sticks/stick_models.h"
#include "joystick/PortJeu.h"
#include "tests/support/test_machine.h"

namespace {

// Times PortJeu::LitManette on a fresh emulated PC: each benchmark hands over its stick, plugged
// in after PortJeu::Initialise and before the timed loop, and the machine's own read counter
// supplies the figures reported beside the time.
void run(benchmark::State& state, const platform::game_port_input& input) {
    testing_support::fresh_machine f;
    PortJeu::Initialise();
    f.pc().plug_game_port(input);
    // Baseline, so that reads made before the loop stay out of the counts.
    const std::uint64_t reads_before = f.pc().game_port().reads;
    for (auto _ : state) {
        PortJeu::LitManette();
        benchmark::DoNotOptimize(PortJeu::EtatManette);
    }
    const auto reads = static_cast<double>(f.pc().game_port().reads - reads_before);
    // An average: 5750 reads over 10 iterations give 575.
    state.counters["reads_per_sample"] = reads / static_cast<double>(state.iterations());
    // kIsRate divides by the elapsed time, giving reads per second.
    state.counters["port_reads"] = benchmark::Counter(reads, benchmark::Counter::kIsRate);
}

void BM_LitManette_TimeOut(benchmark::State& state) {
    run(state, platform::game_port_input{});  // nothing plugged
}
BENCHMARK(BM_LitManette_TimeOut);

void BM_LitManette_FourAxes(benchmark::State& state) {
    run(state, host::to_game_port(*host::find_stick_model("4a4b"), host::controller_state{}));
}
BENCHMARK(BM_LitManette_FourAxes);

}  // namespace
