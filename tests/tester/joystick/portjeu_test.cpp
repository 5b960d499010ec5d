/*
 * Exercises a game-port joystick driver on an emulated PC, from the raw timing loop up to scaled
 * axes, buttons, hats and detection. A test plugs a described input into the machine's port, calls
 * LitManette, then reads the results from the driver's globals EtatManette, MasqueAxes and
 * OctetPort. ConfigureManette comes before the samples, because it picks the axis mask and
 * restarts calibration, which then builds up from one sample to the next. Those globals outlive a
 * single test, so the shared fixture calls Initialise before each one. Expected values come from
 * tables or, for the timing loop, from a second statement of the rule.
 */
#include "joystick/PortJeu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "platform/chaine_texte.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

using testing_support::fresh_machine;
using namespace PortJeu;

namespace {

// An axis that never falls: it is found running on each read, so under a mask that includes it the
// loop can end only by time-out.
constexpr std::int32_t absent = -1;

// counts[0] is axis 1. The low four bits of lines are the button lines, and a low line means
// pressed, so the default 0Fh is a stick with no button held.
platform::game_port_input stick(std::array<std::int32_t, 4> counts, std::uint8_t lines = 0x0F) {
    platform::game_port_input in;
    in.plugged = true;
    in.counts = counts;
    in.lines = lines;
    return in;
}

// A fresh PC with the driver initialised (type 2, scale 100, dead zone 20).
class Driver : public ::testing::Test {
  protected:
    // The driver state is global while f is new for each test, so without this call a test would
    // start from the calibration and buttons of the one before.
    void SetUp() override { Initialise(); }

    void plug(const platform::game_port_input& in) { f.pc().plug_game_port(in); }
    // One LitManette with this on the port; returns the reads it took.
    std::uint64_t sample(std::array<std::int32_t, 4> counts, std::uint8_t lines = 0x0F) {
        plug(stick(counts, lines));
        // The port's read counter keeps running across samples, so the cost of one LitManette is a
        // difference, taken after plugging.
        const std::uint64_t before = f.pc().game_port().reads;
        LitManette();
        return f.pc().game_port().reads - before;
    }
    std::array<std::uint16_t, 4> bruts() const {
        // The driver's axes are used from index 1; this shifts them to a zero-based array that
        // lines up with the counts given to stick.
        const auto& a = EtatManette.Axes;
        return {a[1].Brut, a[2].Brut, a[3].Brut, a[4].Brut};
    }

    fresh_machine f;
};

// ---------------------------------------------------------------- timing loop

struct TimingCase {
    std::string name;
    std::uint8_t type;  // sets the mask: 0 -> 03h, 2 -> 0Fh
    platform::game_port_input input;
    // Expected port reads, which is also the expected time in microseconds, since the test
    // compares the clock with the same number.
    std::uint64_t reads;
    std::array<std::uint16_t, 4> brut;
    // The last byte read from the port: the low four bits are axes still running, the high four
    // the button lines. FCh means axes 1 and 2 have fallen, 3 and 4 are still running and no
    // button is pressed.
    std::uint8_t octet;
};

// Named cases print as their name, not as raw bytes.
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

// Driver is already a googletest Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class TimingLoop : public Driver, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TimingLoop, CountsReadsAndStoresAllFourBruts) {
    const TimingCase& c = GetParam();
    // Only the type matters here: it picks the mask that decides which axes the loop waits for.
    // Scale and dead zone have no part in the raw counts.
    ConfigureManette(c.type, 100, 20);
    plug(c.input);
    const std::uint64_t before = f.pc().game_port().reads;
    const std::uint64_t t0 = f.pc().now_us();
    LitManette();
    EXPECT_EQ(f.pc().game_port().reads - before, c.reads);
    // Each read costs exactly one microsecond of emulated time and nothing else in LitManette
    // costs any, so a time-out lasts 65536 us.
    EXPECT_EQ(f.pc().now_us() - t0, c.reads);
    EXPECT_EQ(bruts(), c.brut);
    EXPECT_EQ(OctetPort, c.octet);
}

// An axis with count n is found running on n reads and fallen on the next, so a longest masked
// count of 400 costs 401 reads. When axis 1 never falls it counts 65536, which wraps to 0 in its
// 16-bit Brut.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimingLoop,
    ::testing::Values(
        TimingCase{"NothingPlugged", 2, platform::game_port_input{}, 65536, {0, 0, 0, 0}, 0xFF},
        // Every axis already fallen and every button pressed: one read.
        TimingCase{"PortReads00", 2, stick({0, 0, 0, 0}, 0x0), 1, {0, 0, 0, 0}, 0x00},
        TimingCase{"FourAxes", 2, stick({100, 200, 300, 400}), 401, {100, 200, 300, 400}, 0xF0},
        // Axis 2 answered, yet only axis 1 keeps its count on a time-out.
        TimingCase{"TwoAxesUnderFourAxisMask",
                   2,
                   stick({300, 500, absent, absent}),
                   65536,
                   {300, 0, 0, 0},
                   0xFC},
        // Axes 3 and 4 count until axes 1 and 2 fall, and are stored anyway.
        TimingCase{"TwoAxisMaskStoresAxes3And4",
                   0,
                   stick({100, 200, 300, 400}),
                   201,
                   {100, 200, 201, 201},
                   0xFC},
        TimingCase{"Axis1MissingWrapsToZero",
                   2,
                   stick({absent, 200, 300, 400}),
                   65536,
                   {0, 0, 0, 0},
                   0xF1},
        // The mask ends the loop on read 65535...
        TimingCase{
            "FallsJustBeforeTimeOut", 0, stick({65534, 10, 0, 0}), 65535, {65534, 10, 0, 0}, 0xF0},
        // ...but on read 65536 the time-out wins, even though the mask is clear.
        TimingCase{
            "FallsOnTheTimeOutRead", 0, stick({65535, 10, 0, 0}), 65536, {65535, 0, 0, 0}, 0xF0},
        TimingCase{"ButtonsInOctetPort", 2, stick({1, 1, 1, 1}, 0b0101), 2, {1, 1, 1, 1}, 0x50}),
    [](const auto& info) { return info.param.name; });

// Every mix of short, long, endless and never-running axes under both masks,
// against the loop's rule put another way: the loop ends on the first read
// that finds every masked axis fallen, or on read 65536; an axis counts the
// reads that found it running, and after a time-out only axis 1 keeps its
// count, taken modulo 65536.
TEST_F(Driver, TimingLoopCountsEveryMixOfAxes) {
    // Already fallen, the shortest running count, an ordinary one, one that falls exactly on the
    // time-out read, and one that never falls.
    const std::array<std::int32_t, 5> counts = {0, 1, 574, 65535, absent};
    for (std::uint8_t type : {0, 2}) {
        ConfigureManette(type, 100, 20);
        const std::uint8_t masque = type == 0 ? 0x03 : 0x0F;
        // The four base-5 digits of code choose the four counts, giving 625 mixes. Code 7 has the
        // digits 2, 1, 0, 0 from the lowest up, so the counts are 574, 1, 0, 0.
        for (std::size_t code = 0; code < 5 * 5 * 5 * 5; ++code) {
            std::array<std::int32_t, 4> c{};
            for (std::size_t k = 0, rest = code; k < 4; ++k, rest /= 5)
                c[k] = counts[rest % 5];
            // Reads until every masked axis has fallen: one past its count.
            std::uint64_t reads = 1;
            // An axis outside the mask never lengthens the loop. Counts 574, 1, absent, absent
            // give 575 reads under mask 03h, but under 0Fh the absent axes push the result up to
            // the time-out.
            for (std::size_t k = 0; k < 4; ++k)
                if ((masque >> k & 1) != 0)
                    reads = std::max<std::uint64_t>(
                        reads, c[k] == absent ? UINT64_MAX : std::uint64_t(c[k]) + 1);
            // A masked count of 65535 needs 65536 reads and so lands on the time-out side,
            // although the axis has fallen by then.
            const bool time_out = reads >= 65536;
            reads = std::min<std::uint64_t>(reads, 65536);
            std::array<std::uint16_t, 4> brut{};
            for (std::size_t k = 0; k < 4; ++k) {
                const std::uint64_t running =
                    c[k] == absent ? reads : std::min<std::uint64_t>(reads, std::uint64_t(c[k]));
                // The cast matters for axis 1 alone: running through all 65536 reads gives 0, the
                // same wrap as in the driver's 16-bit count.
                brut[k] = time_out && k > 0 ? 0 : static_cast<std::uint16_t>(running);
            }
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ", counts " << c[0] << " "
                                            << c[1] << " " << c[2] << " " << c[3]);
            EXPECT_EQ(sample(c), reads);
            EXPECT_EQ(bruts(), brut);
        }
    }
}

// A host that watches the interrupt flag at each port access.
class watching_host : public testing_support::test_host {
  public:
    // The flag is recorded only when the port's trigger counter equals the firings already noted
    // here. The null check lets calls through that come before the test has set m.
    void poll_input() override {
        // The machine asks for input when the port is fired.
        if (m != nullptr && m->game_port().triggers == triggers_seen) {
            trigger_with_interrupts = m->interrupts_enabled();
            ++triggers_seen;
        }
    }
    // Counts calls made with interrupts on, not microseconds, and still passes the time to the
    // base host so that the emulated clock moves on.
    void elapse_us(std::uint64_t us) override {
        if (m != nullptr && m->interrupts_enabled())
            ++reads_with_interrupts;
        test_host::elapse_us(us);
    }
    std::uint64_t triggers_seen = 0;
    // Starts at true, the failing value, so the test cannot pass if no firing was ever noticed.
    bool trigger_with_interrupts = true;
    std::uint64_t reads_with_interrupts = 0;
};

// Builds its own machine instead of using Driver, because the host has to be the watching one. The
// host is declared first, so it outlives the machine that refers to it.
TEST(DriverInterrupts, MaskedFromTheTriggerToTheLastReadOnly) {
    watching_host h;
    platform::machine pc(h, {});
    h.m = &pc;
    // Must come before Initialise: the driver functions take no machine argument and work on the
    // current one.
    platform::set_current(&pc);
    Initialise();
    // One input ends the loop by time-out and the other by the mask, so interrupts are seen to
    // come back on after both exits.
    for (const auto& in : {platform::game_port_input{}, stick({100, 200, 300, 400})}) {
        pc.plug_game_port(in);
        // Cleared just before the sample, so that time passed during setup or between samples with
        // interrupts on is not counted.
        h.reads_with_interrupts = 0;
        LitManette();
        EXPECT_FALSE(h.trigger_with_interrupts);
        EXPECT_EQ(h.reads_with_interrupts, 0u);
        EXPECT_TRUE(pc.interrupts_enabled());
    }
    // pc is destroyed when the test returns; clearing the pointer first keeps later code from
    // reaching a dead machine.
    platform::set_current(nullptr);
}

TEST_F(Driver, TellsTheHostItsStateAfterConfiguringAndSamplingWithInterruptsBackOn) {
    // Drops whatever SetUp's Initialise may have reported, so the two events checked below come
    // from this test alone.
    f.host().driver_events.clear();
    // Moves the clock off zero, so that a time stamp left at 0 would show up as an error.
    f.host().elapse_us(20000);
    ConfigureManette(1, 32, 5);
    const std::uint64_t trigger_us = f.pc().now_us();
    sample({10, 20, absent, absent}, 0x0E);
    const auto& ev = f.host().driver_events;
    // An ASSERT, since the lines below index both events and must not run with fewer.
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_FALSE(ev[0].sample);
    EXPECT_EQ(ev[0].us, 20000u);
    EXPECT_EQ(ev[0].state.type, 1);
    EXPECT_EQ(ev[0].state.axis[0].scale, 32);
    EXPECT_EQ(ev[0].state.axis[1].dead_zone, 5);
    EXPECT_TRUE(ev[1].sample);
    // The sample event carries the time at which sampling began, not when it ended: the loop
    // itself takes 21 reads, hence 21 us, for counts 10 and 20.
    EXPECT_EQ(ev[1].us, trigger_us);
    // Everything the driver holds after the sample, field by field.
    const platform::driver_state& s = ev[1].state;
    EXPECT_EQ(s.type, EtatManette.TypeManette);
    EXPECT_EQ(s.axes, EtatManette.NbAxes);
    EXPECT_EQ(s.axis_mask, MasqueAxes);
    EXPECT_EQ(s.port_byte, OctetPort);
    for (std::size_t k = 0; k < 4; ++k) {
        // The reported state counts axes from 0 and the driver from 1; the buttons below are
        // shifted the same way.
        const Axe& a = EtatManette.Axes[k + 1];
        EXPECT_EQ(s.axis[k].raw, a.Brut) << k;
        EXPECT_EQ(s.axis[k].min, a.Mini) << k;
        EXPECT_EQ(s.axis[k].max, a.Maxi) << k;
        EXPECT_EQ(s.axis[k].span, a.Etendue) << k;
        EXPECT_EQ(s.axis[k].value, a.Valeur) << k;
        EXPECT_EQ(s.axis[k].scale, a.Echelle) << k;
        EXPECT_EQ(s.axis[k].dead_zone, a.ZoneMorte) << k;
    }
    EXPECT_EQ(s.axis[0].raw, 10);
    EXPECT_EQ(s.axis[1].raw, 20);
    EXPECT_EQ(s.buttons, EtatManette.NbBoutons);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(s.button[k], EtatManette.Boutons[k + 1]) << k;
    EXPECT_EQ(s.button[0], 1);  // line 1 low: pressed
    EXPECT_EQ(s.hats, EtatManette.NbPov);
    EXPECT_EQ(s.hat_mode, EtatManette.ModePov);
    EXPECT_EQ(s.hat_step, EtatManette.PasPov);
    EXPECT_TRUE(ev[0].interrupts_enabled);
    EXPECT_TRUE(ev[1].interrupts_enabled);
}

// ---------------------------------------------------------------- calibration and scaling

TEST_F(Driver, FirstSampleAfterConfigurationPinsEveryAxisAtMinusEchelle) {
    // Counts 0, 1, an ordinary one and the largest a sample can give.
    sample({0, 1, 500, 60000});
    // Index 0 is unused. Configuration sets Mini to FFFFh and Maxi to 1, so count 0 gives 0 and 1,
    // while 500 gives 500 for both. The range of 0 that 500 would give is raised to 1.
    const std::array<std::uint16_t, 5> mini = {0, 0, 1, 500, 60000};
    const std::array<std::uint16_t, 5> maxi = {0, 1, 1, 500, 60000};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const Axe& a = EtatManette.Axes[i];
        EXPECT_EQ(a.Mini, mini[i]);
        EXPECT_EQ(a.Maxi, maxi[i]);
        EXPECT_EQ(a.Etendue, 1);
        // With Brut equal to Mini the scaled part is 0, which leaves minus Echelle whatever the
        // count was.
        EXPECT_EQ(a.Valeur, -100);
    }
}

TEST_F(Driver, OneCountOfJitterSwingsFromEndToEndUntilMoved) {
    ConfigureManette(0, 32, 5);
    const std::array<std::int32_t, 4> rest = {500, 500, absent, absent};
    sample(rest);
    EXPECT_EQ(EtatManette.Axes[1].Valeur, -32);
    sample({501, 500, absent, absent});
    // Mini 500 and Maxi 501 make the range 1, so a single count spans the whole scale: 1 x 64 / 1
    // - 32 = 32.
    EXPECT_EQ(EtatManette.Axes[1].Valeur, 32);
    sample(rest);
    EXPECT_EQ(EtatManette.Axes[1].Valeur, -32);
    EXPECT_EQ(EtatManette.Axes[1].Etendue, 1);
}

// One calibrated range with a count inside it. mini must not exceed maxi and brut must lie between
// them, or the third sample would widen the range.
struct ScaleCase {
    std::uint8_t echelle, zone;
    std::uint16_t mini, maxi, brut;
    std::int16_t valeur;
};

class Scaling : public Driver, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(Scaling, ValueFromCalibratedRange) {
    const ScaleCase& c = GetParam();
    ConfigureManette(0, c.echelle, c.zone);
    // The first sample sets Mini, the second Maxi, and the third is the one judged. Axis 2 stays
    // at 10 throughout so that the loop does not time out.
    sample({c.mini, 10, absent, absent});
    sample({c.maxi, 10, absent, absent});
    sample({c.brut, 10, absent, absent});
    EXPECT_EQ(EtatManette.Axes[1].Etendue, c.maxi - c.mini);
    // Valeur is (Brut - Mini) x 2 x Echelle / Etendue - Echelle, then set to 0 if strictly inside
    // the dead zone. With zone 5 and range 100 to 164, Brut 127 gives -5 and is kept, while 128
    // gives -4 and becomes 0.
    EXPECT_EQ(EtatManette.Axes[1].Valeur, c.valeur);
}

// Range 64 at scale 32 and range 200 at scale 100 make Valeur = Brut - Mini - Echelle,
// which walks across both edges of the dead zone.
INSTANTIATE_TEST_SUITE_P(
    DeadZone, Scaling,
    ::testing::Values(ScaleCase{32, 5, 100, 164, 100, -32}, ScaleCase{32, 5, 100, 164, 127, -5},
                      ScaleCase{32, 5, 100, 164, 128, 0}, ScaleCase{32, 5, 100, 164, 132, 0},
                      ScaleCase{32, 5, 100, 164, 136, 0}, ScaleCase{32, 5, 100, 164, 137, 5},
                      ScaleCase{32, 5, 100, 164, 164, 32}, ScaleCase{100, 20, 100, 300, 119, -81},
                      ScaleCase{100, 20, 100, 300, 180, -20}, ScaleCase{100, 20, 100, 300, 181, 0},
                      ScaleCase{100, 20, 100, 300, 219, 0}, ScaleCase{100, 20, 100, 300, 220, 20},
                      // No dead zone: nothing is cleared, the midpoint is 0 by itself.
                      ScaleCase{32, 0, 100, 164, 133, 1}));

// Products that overflow 16 bits, and a quotient that truncates.
INSTANTIATE_TEST_SUITE_P(WideRange, Scaling,
                         ::testing::Values(ScaleCase{255, 0, 1000, 60000, 60000, 255},
                                           ScaleCase{255, 0, 1000, 60000, 30500, 0},
                                           ScaleCase{255, 0, 1000, 60000, 1000, -255},
                                           // 3 x 64 / 7 = 27.4 -> 27, minus 32.
                                           ScaleCase{32, 0, 10, 17, 13, -5}));

TEST_F(Driver, CalibrationOnlyWidens) {
    ConfigureManette(0, 32, 5);
    // 400 sets both ends, 200 and 600 each move one, and 300 and 500 fall inside and must leave
    // both alone.
    for (std::int32_t c : {400, 200, 600, 300, 500})
        sample({c, 10, absent, absent});
    EXPECT_EQ(EtatManette.Axes[1].Mini, 200);
    EXPECT_EQ(EtatManette.Axes[1].Maxi, 600);
    EXPECT_EQ(EtatManette.Axes[1].Etendue, 400);
    EXPECT_EQ(EtatManette.Axes[1].Valeur, 16);  // 300 x 64 / 400 - 32
}

TEST_F(Driver, AxesBeyondNbAxesKeepTheirValueButTakeTheirCount) {
    sample({500, 500, 500, 500});  // four axes at -100
    ConfigureManette(0, 32, 5);
    // Under mask 03h the loop ends on read 701, when axis 2 with count 700 is found fallen; axes 3
    // and 4 were still running on all 701 reads.
    sample({600, 700, 800, 900});
    EXPECT_EQ(EtatManette.Axes[3].Brut, 701);  // counted up to the read where axis 2 fell
    EXPECT_EQ(EtatManette.Axes[4].Brut, 701);
    EXPECT_EQ(EtatManette.Axes[3].Valeur, -100);
    EXPECT_EQ(EtatManette.Axes[4].Valeur, -100);
    // Still the limit from the first sample: the count of 701 was stored but not used for
    // calibration.
    EXPECT_EQ(EtatManette.Axes[3].Maxi, 500);
}

// ---------------------------------------------------------------- buttons

TEST_F(Driver, ButtonLinesForEveryTypeButThree) {
    // Type 3 is left out because it reads the four lines as one code instead of four separate
    // buttons.
    for (std::uint8_t type : {0, 1, 2, 4}) {
        ConfigureManette(type, 32, 5);
        // Marks planted above the four real lines, to show that sampling leaves the upper buttons
        // alone for these types.
        EtatManette.Boutons[5] = EtatManette.Boutons[8] = 1;
        for (std::uint8_t lines = 0; lines < 16; ++lines) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << " lines " << int(lines));
            sample({10, 10, 10, 10}, lines);
            for (int k = 1; k <= 4; ++k)
                EXPECT_EQ(EtatManette.Boutons[k], (lines >> (k - 1) & 1) ? 0 : 1);
            EXPECT_EQ(EtatManette.Boutons[5], 1);
            EXPECT_EQ(EtatManette.Boutons[8], 1);
        }
    }
}

// ---------------------------------------------------------------- hats, type 3

struct CodeCase {
    // The four button lines taken as one number from 0 to 15.
    std::uint8_t code;
    std::array<PositionPov, 2> pov;
    int bouton;  // 0: none
};

TEST_F(Driver, Type3DecodesEveryCodeOfTheTable) {
    // Each code stands for at most one hat direction or one button, so this type cannot report two
    // at once. Code 15, all lines high, is the stick at rest. X is 1 to the right and Y is -1
    // upwards.
    const std::array<CodeCase, 16> table = {{
        {0, {{{0, -1}, {0, 0}}}, 0},
        {1, {{{0, 0}, {0, -1}}}, 0},
        {2, {{{0, 0}, {0, 0}}}, 0},
        {3, {{{0, 0}, {-1, 0}}}, 0},
        {4, {{{1, 0}, {0, 0}}}, 0},
        {5, {{{0, 0}, {1, 0}}}, 0},
        {6, {{{0, 0}, {0, 0}}}, 6},
        {7, {{{0, 0}, {0, 0}}}, 4},
        {8, {{{0, 1}, {0, 0}}}, 0},
        {9, {{{0, 0}, {0, 1}}}, 0},
        {10, {{{0, 0}, {0, 0}}}, 5},
        {11, {{{0, 0}, {0, 0}}}, 3},
        {12, {{{-1, 0}, {0, 0}}}, 0},
        {13, {{{0, 0}, {0, 0}}}, 2},
        {14, {{{0, 0}, {0, 0}}}, 1},
        {15, {{{0, 0}, {0, 0}}}, 0},
    }};
    ConfigureManette(3, 32, 5);
    for (const CodeCase& c : table) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code));
        // What the previous sample or type left behind must be cleared.
        EtatManette.Boutons.fill(1);
        EtatManette.Pov[1] = {1, 1};
        EtatManette.Pov[2] = {-1, -1};
        sample({10, 10, 10, 10}, c.code);
        for (int p = 1; p <= 2; ++p) {
            EXPECT_EQ(EtatManette.Pov[p].X, c.pov[p - 1].X) << "pov " << p;
            EXPECT_EQ(EtatManette.Pov[p].Y, c.pov[p - 1].Y) << "pov " << p;
        }
        // All eight buttons were set beforehand, so this also proves that 7 and 8 are cleared,
        // though the type has only six.
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(EtatManette.Boutons[k], k == c.bouton ? 1 : 0);
    }
}

// ---------------------------------------------------------------- hat, type 4

TEST_F(Driver, Type4HatBandsOnAxis4) {
    ConfigureManette(4, 32, 5);
    // Type 4 has a single hat, so this planted position must survive each sample below.
    EtatManette.Pov[2] = {1, 1};
    sample({10, 10, 10, 100});
    // The step divides the axis count to find the band, so it must not be 0; 1 / 5 would truncate
    // to 0.
    EXPECT_EQ(EtatManette.PasPov, 1);  // range 1 gives 0, floored to 1
    sample({10, 10, 10, 600});
    // Counts 100 to 600 make a range of 500, and a fifth of that is one band.
    EXPECT_EQ(EtatManette.PasPov, 100);
    struct band {
        std::int32_t count;
        PositionPov pov;
    };
    // The band is (count - 100) / 100, truncated: 199 is still band 0 and 200 begins band 1. All
    // counts stay within 100 to 600, so the step does not change during the loop.
    const std::array<band, 9> bands = {{
        {100, {0, -1}},  // band 0, up
        {199, {0, -1}},
        {200, {1, 0}},   // 1, right
        {350, {0, 1}},   // 2, down
        {499, {-1, 0}},  // 3, left
        {500, {0, 0}},   // 4, centred
        {600, {0, 0}},   // top of the range: band 5, centred
        {300, {0, 1}},
        {400, {-1, 0}},
    }};
    for (const band& b : bands) {
        SCOPED_TRACE(b.count);
        sample({10, 10, 10, b.count});
        EXPECT_EQ(EtatManette.Pov[1].X, b.pov.X);
        EXPECT_EQ(EtatManette.Pov[1].Y, b.pov.Y);
        EXPECT_EQ(EtatManette.Pov[2].X, 1);
        EXPECT_EQ(EtatManette.Pov[2].Y, 1);
    }
    // Axis 4 is scaled like the others.
    EXPECT_EQ(EtatManette.Axes[4].Valeur, 6);  // 300 x 64 / 500 - 32 = 6.4 -> 6
}

TEST_F(Driver, Type4BandUsesTheMiniWidenedBySameSample) {
    ConfigureManette(4, 32, 5);
    sample({10, 10, 10, 500});
    sample({10, 10, 10, 1000});  // PasPov 100
    EXPECT_EQ(EtatManette.Pov[1].X, 0);
    EXPECT_EQ(EtatManette.Pov[1].Y, 0);
    // Mini has to be widened before the band is worked out: (0 - 0) / 200 is band 0, while the old
    // Mini of 500 would put the count below the range.
    sample({10, 10, 10, 0});  // new Mini 0, range 1000, PasPov 200: band 0
    EXPECT_EQ(EtatManette.PasPov, 200);
    EXPECT_EQ(EtatManette.Pov[1].Y, -1);
}

// ---------------------------------------------------------------- configuration

TEST_F(Driver, ConfigureSetsTheTypeTable) {
    struct row {
        std::uint8_t type, axes, masque, boutons, pov, mode;
    };
    // Columns follow row: type, axes, mask, buttons, hats, hat mode.
    const std::array<row, 5> rows = {{{0, 2, 0x03, 2, 0, 0},
                                      {1, 2, 0x03, 4, 0, 0},
                                      {2, 4, 0x0F, 4, 0, 0},
                                      {3, 4, 0x0F, 6, 2, 2},
                                      {4, 4, 0x0F, 4, 1, 1}}};
    for (const row& r : rows) {
        SCOPED_TRACE(int(r.type));
        // Starts each row from type 2 with scale 100, so that nothing the previous row configured
        // can pass for this row's result.
        Initialise();
        // Gives all four axes known values, Mini and Maxi 300 and Valeur -100, against which reset
        // and untouched fields can be told apart.
        sample({300, 300, 300, 300});
        ConfigureManette(r.type, 32, 5);
        EXPECT_EQ(EtatManette.TypeManette, r.type);
        EXPECT_EQ(EtatManette.NbAxes, r.axes);
        EXPECT_EQ(MasqueAxes, r.masque);
        EXPECT_EQ(EtatManette.NbBoutons, r.boutons);
        EXPECT_EQ(EtatManette.NbPov, r.pov);
        EXPECT_EQ(EtatManette.ModePov, r.mode);
        for (int i = 1; i <= 4; ++i) {
            const Axe& a = EtatManette.Axes[i];
            // Only the axes the new type uses are reset; the others keep their earlier
            // calibration, scale and dead zone.
            const bool reset = i <= r.axes;
            // Mini above Maxi is the empty range: the first ordinary count replaces both.
            EXPECT_EQ(a.Mini, reset ? 0xFFFF : 300) << i;
            EXPECT_EQ(a.Maxi, reset ? 1 : 300) << i;
            EXPECT_EQ(a.Etendue, 1) << i;
            EXPECT_EQ(a.Echelle, reset ? 32 : 100) << i;
            EXPECT_EQ(a.ZoneMorte, reset ? 5 : 20) << i;
            EXPECT_EQ(a.Brut, 300) << i;     // not touched
            EXPECT_EQ(a.Valeur, -100) << i;  // not touched
        }
    }
}

TEST_F(Driver, ConfigureType0AfterType3KeepsHatsAndUpperButtons) {
    ConfigureManette(3, 32, 5);
    sample({10, 10, 10, 10}, 10);  // button 5
    EXPECT_EQ(EtatManette.Boutons[5], 1);
    // Code 3 leaves hat 2 pointing left, the leftover that the switch to type 0 must not clear.
    sample({10, 10, 10, 10}, 3);  // hat 2 left, button 5 released
    ConfigureManette(0, 32, 5);
    sample({10, 10, absent, absent}, 0x0F);
    EXPECT_EQ(EtatManette.NbAxes, 2);
    EXPECT_EQ(EtatManette.NbBoutons, 2);
    EXPECT_EQ(EtatManette.NbPov, 0);
    EXPECT_EQ(EtatManette.Pov[2].X, -1);
    EXPECT_EQ(EtatManette.Pov[1].X, 0);
    // Set by hand because the last type 3 sample had released the upper buttons.
    EtatManette.Boutons[6] = 1;
    sample({10, 10, absent, absent}, 0x00);
    // Buttons 3 and 4 follow their lines even though NbBoutons is now 2.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(EtatManette.Boutons[k], 1);
    EXPECT_EQ(EtatManette.Boutons[6], 1);
    EXPECT_EQ(EtatManette.Pov[2].X, -1);
}

TEST_F(Driver, InitialiseStartsAgainFromZero) {
    ConfigureManette(3, 32, 5);
    sample({10, 20, 30, 40}, 0);
    // A type 3 stick has no need of this step, so a value is planted to make the reset visible.
    EtatManette.PasPov = 7;
    Initialise();
    EXPECT_EQ(EtatManette.TypeManette, 2);
    EXPECT_EQ(EtatManette.NbAxes, 4);
    EXPECT_EQ(MasqueAxes, 0x0F);
    EXPECT_EQ(OctetPort, 0);
    EXPECT_EQ(EtatManette.PasPov, 0);
    EXPECT_EQ(EtatManette.Pov[1].Y, 0);
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(EtatManette.Boutons[k], 0);
    for (int i = 1; i <= 4; ++i) {
        // Unlike ConfigureManette, which leaves Brut and Valeur as they were, Initialise zeroes
        // them too.
        EXPECT_EQ(EtatManette.Axes[i].Brut, 0);
        EXPECT_EQ(EtatManette.Axes[i].Valeur, 0);
        EXPECT_EQ(EtatManette.Axes[i].Mini, 0xFFFF);
        EXPECT_EQ(EtatManette.Axes[i].Echelle, 100);
        EXPECT_EQ(EtatManette.Axes[i].ZoneMorte, 20);
    }
}

TEST(NomsManettes, FiveNamesInCodePage437) {
    // Byte 85h is the accented a of code page 437. The space after each escape matters, because a
    // C++ hex escape takes in every hex digit that follows it.
    const std::array<std::string, 5> bytes = {
        "Manette \x85 2 axes et 2 boutons", "Manette \x85 2 axes et 4 boutons",
        "Manette \x85 4 axes et 4 boutons", "TrustMaster: 4 axes, 6 boutons, 2 POVs",
        "SideWinder 3D: 3 axes, 4 boutons, 1 POV"};
    for (std::size_t t = 0; t < 5; ++t) {
        EXPECT_EQ(platform::octets(NomsManettes[t]), bytes[t]);
        // The longest name, the SideWinder one, is exactly 39 characters, so there is no room to
        // lengthen it.
        EXPECT_LE(NomsManettes[t].longueur(), 39);
    }
}

// ---------------------------------------------------------------- detection

struct DetectCase {
    std::string name;
    platform::game_port_input input;
    // In these cases the answer follows axis 1 alone: TwoAxes times out but keeps its 300 and is
    // found, while a missing axis 1 wraps to 0 and is not.
    bool answer;
    std::uint64_t reads;
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.name;
}

class Detection : public Driver, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(Detection, AnswersAndRestoresTheAxisCount) {
    const DetectCase& c = GetParam();
    // A two-axis type on purpose: detection must widen the mask to all four axes for its sample
    // and put the old settings back afterwards.
    ConfigureManette(1, 32, 5);
    plug(c.input);
    const std::uint64_t before = f.pc().game_port().reads;
    EXPECT_EQ(DetecteManette(), c.answer);
    // FourAxes takes 601 reads, set by axis 4 at 600; with the configured mask 03h the loop would
    // have ended after 401.
    EXPECT_EQ(f.pc().game_port().reads - before, c.reads);
    EXPECT_EQ(EtatManette.NbAxes, 2);
    EXPECT_EQ(MasqueAxes, 0x03);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Detection,
    ::testing::Values(DetectCase{"NothingPlugged", platform::game_port_input{}, false, 65536},
                      DetectCase{"TwoAxes", stick({300, 400, absent, absent}), true, 65536},
                      DetectCase{"FourAxes", stick({300, 400, 500, 600}), true, 601},
                      DetectCase{"Axis1Missing", stick({absent, 400, 500, 600}), false, 65536}),
    [](const auto& info) { return info.param.name; });

TEST_F(Driver, DetectionSampleCalibratesAllFourAxes) {
    plug(stick({300, 400, 500, 600}));
    ASSERT_TRUE(DetecteManette());
    for (int i = 1; i <= 4; ++i) {
        // Maps axes 1 to 4 to their plugged counts of 300 to 600.
        EXPECT_EQ(EtatManette.Axes[i].Mini, 100 * (i + 2));
        EXPECT_EQ(EtatManette.Axes[i].Valeur, -100);
    }
    // Under a two-axis type, axes 3 and 4 are still processed by the detection sample.
    ConfigureManette(0, 32, 5);
    plug(stick({300, 400, 250, 700}));
    DetecteManette();
    // Axis 3 was not reset by type 0 and still has Mini 500 from the first detection, so 250
    // widens it downwards.
    EXPECT_EQ(EtatManette.Axes[3].Mini, 250);
    EXPECT_EQ(EtatManette.Axes[4].Maxi, 700);
    // Axis 4 keeps Mini 600 and scale 100 as well: (700 - 600) x 200 / 100 - 100 = 100.
    EXPECT_EQ(EtatManette.Axes[4].Valeur, 100);
}

}  // namespace
