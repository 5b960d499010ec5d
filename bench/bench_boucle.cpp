// One pass of the tester's main loop, as the live display runs it: the sample
// of the stick, the marker, the bars, the hats, the buttons and the four axis
// values. The retrace wait costs nothing here: the bench host's clock jumps to
// the next retrace instead of sleeping.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/TestManette.h"
#include "joystick/PortJeu.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "vesa/Vesa2.h"

namespace {

void prepare(testing_support::fresh_machine& f, bool time_out) {
    TestManette::InitialiseModules();
    Vesa2::LanceMode(320, 200, 8);
    platform::game_port_input stick;
    stick.plugged = true;
    // A four-axis stick near its centre; for the time-out case axis 4 never falls.
    stick.counts = {574, 574, 574, time_out ? -1 : 574};
    stick.lines = 0x0E;  // button 1 held
    f.pc().plug_game_port(stick);
    PortJeu::ConfigureManette(time_out ? 3 : 2, 32, 5);
    // Calibrate over the whole range once, as a user does after choosing the type.
    for (int c : {24, 1124, 574}) {
        stick.counts = {c, c, c, time_out ? -1 : c};
        f.pc().plug_game_port(stick);
        PortJeu::LitManette();
    }
}

void pass(benchmark::State& state, bool time_out) {
    testing_support::fresh_machine f;
    prepare(f, time_out);
    for (auto _ : state) {
        TestManette::AfficheManette();
        TestManette::AfficheAxes();
    }
    benchmark::DoNotOptimize(MemoireGraphique()[0]);
}

void BM_PassFourAxisStick(benchmark::State& state) {
    pass(state, false);
}
void BM_PassSampleTimesOut(benchmark::State& state) {
    pass(state, true);
}

BENCHMARK(BM_PassFourAxisStick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassSampleTimesOut)->Unit(benchmark::kMicrosecond);

}  // namespace
