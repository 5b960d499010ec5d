/*
 * Checks the path from a controller's state to what the joystick driver reports: a stick model
 * turns positions, buttons and hats into port counts and lines, optional jitter disturbs the
 * counts, the emulated port is plugged with them, and PortJeu reads it into EtatManette. That
 * structure is the driver's shared state, so a test configures a type first, moves the axes to
 * both stops where it checks scaled values, and looks at the results after the last sample.
 * Lookups, the jitter and the cable joining two sticks are also tested directly, without the
 * driver.
 */
#include "host/sticks/stick_models.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "joystick/PortJeu.h"
#include "tests/support/test_machine.h"

using namespace host;
using PortJeu::EtatManette;
using testing_support::fresh_machine;

namespace {

// The rule is linear, 574 + 550 x p, so 0.5 gives 849 and -0.4 gives 354. Positions beyond the
// stops are clamped to 24 or 1124, and a NaN reads as the centre.
TEST(CountRule, PositionToReads) {
    struct row {
        double p;
        std::int32_t count;
    };
    for (const row& r : {row{-1.0, 24}, row{0.0, 574}, row{1.0, 1124}, row{0.5, 849},
                         row{-0.4, 354}, row{-3.0, 24}, row{7.0, 1124}, row{NAN, 574}})
        EXPECT_EQ(count_from_position(r.p), r.count) << r.p;
}

TEST(StickLookup, EveryListedModelIsFoundByItsName) {
    std::set<std::string_view> names;
    for (const stick_model& m : stick_models()) {
        // Comparing addresses shows that the lookup returns the listed model itself, not an equal
        // copy.
        EXPECT_EQ(find_stick_model(m.name), &m);
        // The second member of insert's result is false for a name already present, which catches
        // duplicates.
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
    }
    // The set must match exactly, so adding or renaming a model means updating this list.
    const std::set<std::string_view> expected = {"none", "2a2b",        "2a4b",
                                                 "4a4b", "hat-buttons", "hat-axis4"};
    EXPECT_EQ(names, expected);
    // Lookup is exact: another case, a mere prefix or a trailing space finds nothing.
    for (std::string_view bad : {"", "4A4B", "hat", "4a4b "})
        EXPECT_EQ(find_stick_model(bad), nullptr) << bad;
}

TEST(HatNames, RoundTrip) {
    for (hat_position p : {hat_position::centre, hat_position::up, hat_position::down,
                           hat_position::left, hat_position::right})
        EXPECT_EQ(hat_from_name(hat_name(p)), p);
    // Only the spelling hat_name gives is accepted, not the American one, and case counts.
    EXPECT_EQ(hat_from_name("center"), std::nullopt);
    EXPECT_EQ(hat_from_name("UP"), std::nullopt);
}

// The real driver reads whatever the model put on the emulated port.
class OnThePort : public ::testing::Test {
  protected:
    // The driver's state is global and outlives a test, so it is initialised again before each
    // one.
    void SetUp() override { PortJeu::Initialise(); }

    // Configures the model's driver type at scale 32 and samples once.
    void use(std::string_view name) {
        model = find_stick_model(name);
        ASSERT_NE(model, nullptr);
        // A negative driver type marks a model with no type to configure, so the driver is left as
        // Initialise set it.
        if (model->driver_type >= 0)
            PortJeu::ConfigureManette(static_cast<std::uint8_t>(model->driver_type), 32, 5);
    }
    void sample(const controller_state& s) {
        platform::game_port_input in = to_game_port(*model, s);
        // The noise goes on after the conversion and before the port is plugged, so the driver
        // sees only disturbed counts. The default jitter changes nothing.
        jitter.apply(in);
        f.pc().plug_game_port(in);
        PortJeu::LitManette();
    }
    // Moves every axis to both stops, as a user does after choosing a type.
    void sweep_axes() {
        controller_state s;
        // The driver needs to have seen both ends of an axis before its values can be compared
        // with the scale: afterwards -1.0 reads -32 and 1.0 reads 32.
        s.axes = {-1.0, -1.0, -1.0, -1.0};
        sample(s);
        s.axes = {1.0, 1.0, 1.0, 1.0};
        sample(s);
    }
    static controller_state pressing(int n) {
        controller_state s;
        // Buttons are numbered from 1 in the tests and from 0 in the array, so n runs from 1 to 6.
        s.buttons[static_cast<std::size_t>(n - 1)] = true;
        return s;
    }
    static controller_state hat(int h, hat_position p) {
        controller_state s;
        s.hats[static_cast<std::size_t>(h - 1)] = p;
        return s;
    }
    // Passing 0 expects no button at all, since k starts at 1.
    void expect_only_button(int n) {
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(EtatManette.Boutons[k], k == n ? 1 : 0) << k;
    }
    // X is -1 for left and 1 for right, Y is -1 for up and 1 for down; a centred hat is 0, 0.
    void expect_pov(int h, int x, int y) {
        EXPECT_EQ(EtatManette.Pov[h].X, x) << "hat " << h;
        EXPECT_EQ(EtatManette.Pov[h].Y, y) << "hat " << h;
    }

    fresh_machine f;
    const stick_model* model = nullptr;
    potentiometer_jitter jitter;
};

struct StraightCase {
    std::string model;
    int type, axes, buttons;
};

void PrintTo(const StraightCase& c, std::ostream* os) {
    *os << c.model;
}

// OnThePort already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class StraightModel : public OnThePort, public ::testing::WithParamInterface<StraightCase> {};

TEST_P(StraightModel, AxesAndButtonsReadBackThroughTheDriver) {
    const StraightCase& c = GetParam();
    use(c.model);
    EXPECT_EQ(model->driver_type, c.type);
    sweep_axes();
    controller_state s;
    s.axes = {-1.0, 1.0, 0.0, 0.5};
    sample(s);
    // At scale 32 the position 0.5 becomes 16. Only the first c.axes entries are compared.
    const std::array<std::int16_t, 4> valeur = {-32, 32, 0, 16};
    for (int i = 1; i <= c.axes; ++i)
        EXPECT_EQ(EtatManette.Axes[i].Valeur, valeur[i - 1]) << i;
    // An axis the model lacks is checked on the port itself, where -1 means that nothing is
    // connected.
    for (int i = c.axes + 1; i <= 4; ++i)
        EXPECT_EQ(f.pc().game_port_plugged().counts[static_cast<std::size_t>(i - 1)], -1) << i;
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(testing::Message() << "button " << n);
        sample(pressing(n));
        // A button beyond the model's own must leave all four clear: on 2a2b, pressing button 3
        // reads 0, 0, 0, 0.
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(EtatManette.Boutons[k], (k == n && n <= c.buttons) ? 1 : 0) << k;
    }
    // Initialising again makes detection start afresh with the stick still plugged.
    PortJeu::Initialise();
    EXPECT_TRUE(PortJeu::DetecteManette());
}

// The model's name becomes the test's name, which works because these three contain only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Models, StraightModel,
                         ::testing::Values(StraightCase{"2a2b", 0, 2, 2},
                                           StraightCase{"2a4b", 1, 2, 4},
                                           StraightCase{"4a4b", 2, 4, 4}),
                         [](const auto& info) { return info.param.model; });

TEST_F(OnThePort, NothingAnswersWithNoneOrUnplugged) {
    controller_state unplugged;
    unplugged.plugged = false;
    for (const stick_model& m : stick_models()) {
        SCOPED_TRACE(m.name);
        // Set directly, without use(), because detection is tested here with no type configured.
        model = &m;
        EXPECT_FALSE(to_game_port(m, unplugged).plugged);
        // The model "none" gets a plugged controller, to show that the model alone keeps the port
        // empty; the others get the unplugged one.
        sample(m.name == "none" ? controller_state{} : unplugged);
        PortJeu::Initialise();
        EXPECT_FALSE(PortJeu::DetecteManette());
        EXPECT_EQ(PortJeu::OctetPort, 0xFF);
    }
}

// Buttons and hats share the same lines on this model, so each input is checked for what it must
// not trigger as well as for what it must.
TEST_F(OnThePort, HatButtonsSendsEachButtonAndHatAlone) {
    use("hat-buttons");
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(testing::Message() << "button " << n);
        sample(pressing(n));
        expect_only_button(n);
        expect_pov(1, 0, 0);
        expect_pov(2, 0, 0);
    }
    struct direction {
        hat_position p;
        int x, y;
    };
    for (int h = 1; h <= 2; ++h) {
        for (const direction& d :
             {direction{hat_position::up, 0, -1}, direction{hat_position::down, 0, 1},
              direction{hat_position::left, -1, 0}, direction{hat_position::right, 1, 0}}) {
            SCOPED_TRACE(testing::Message() << "hat " << h << " " << hat_name(d.p));
            sample(hat(h, d.p));
            expect_pov(h, d.x, d.y);
            // 3 - h is the other hat: 2 for 1, and 1 for 2.
            expect_pov(3 - h, 0, 0);
            expect_only_button(0);
        }
    }
    // A neutral sample at the end shows that the last direction does not linger.
    sample(controller_state{});
    expect_only_button(0);
    expect_pov(1, 0, 0);
    expect_pov(2, 0, 0);
}

// One input at a time gets through. Buttons 2 and 5 with both hats held read as button 2, the
// lower number; with the buttons released hat 1 is read, and hat 2 appears only once hat 1 is
// centred.
TEST_F(OnThePort, HatButtonsPriorityButtonsThenHat1ThenHat2) {
    use("hat-buttons");
    controller_state s;
    s.buttons[4] = s.buttons[1] = true;  // 5 and 2
    s.hats = {hat_position::up, hat_position::left};
    sample(s);
    expect_only_button(2);
    expect_pov(1, 0, 0);
    s.buttons = {};
    s.buttons[5] = true;  // 6
    sample(s);
    expect_only_button(6);
    s.buttons = {};
    sample(s);
    expect_only_button(0);
    expect_pov(1, 0, -1);
    expect_pov(2, 0, 0);
    s.hats[0] = hat_position::centre;
    sample(s);
    expect_pov(2, -1, 0);
}

TEST_F(OnThePort, HatButtonsHasFourAxes) {
    use("hat-buttons");
    sweep_axes();
    controller_state s;
    s.axes = {0.0, 0.5, -1.0, 1.0};
    sample(s);
    EXPECT_EQ(EtatManette.Axes[1].Valeur, 0);
    EXPECT_EQ(EtatManette.Axes[2].Valeur, 16);
    EXPECT_EQ(EtatManette.Axes[3].Valeur, -32);
    EXPECT_EQ(EtatManette.Axes[4].Valeur, 32);
}

struct HatAxisCase {
    hat_position p;
    int x, y;
};
constexpr std::array<HatAxisCase, 5> hat_axis_cases = {{{hat_position::up, 0, -1},
                                                        {hat_position::right, 1, 0},
                                                        {hat_position::down, 0, 1},
                                                        {hat_position::left, -1, 0},
                                                        {hat_position::centre, 0, 0}}};

TEST_F(OnThePort, HatAxis4DecodesEveryDirectionOnceSwept) {
    use("hat-axis4");
    // One pass through all five positions shows the driver the full range of the hat's axis before
    // any direction is checked.
    for (const HatAxisCase& c : hat_axis_cases)
        sample(hat(1, c.p));
    for (const HatAxisCase& c : hat_axis_cases) {
        SCOPED_TRACE(hat_name(c.p));
        controller_state s = hat(1, c.p);
        s.hats[1] = hat_position::up;  // no line for hat 2 on this stick
        // An axis at its stop and button 3 are held as well, so the hat must decode correctly
        // while other controls are in use.
        s.axes[0] = 1.0;
        s.buttons[2] = true;
        sample(s);
        expect_pov(1, c.x, c.y);
        expect_pov(2, 0, 0);
        EXPECT_EQ(EtatManette.Boutons[3], 1);
    }
}

TEST_F(OnThePort, HatAxis4HoldsWithAWornPotentiometer) {
    // Noise of up to 50 counts either way, with a fixed seed so that every run sees the same
    // sequence. It is set before the sweep, so the range the driver learns is noisy too.
    jitter = potentiometer_jitter(50, 7);
    use("hat-axis4");
    // The sweep: the user rolls the hat round a few times.
    for (int round = 0; round < 50; ++round)
        for (const HatAxisCase& c : hat_axis_cases)
            sample(hat(1, c.p));
    for (int n = 0; n < 200; ++n) {
        for (const HatAxisCase& c : hat_axis_cases) {
            sample(hat(1, c.p));
            // ASSERT stops at the first wrong reading, which keeps a failure among 1000 samples
            // readable.
            ASSERT_EQ(EtatManette.Pov[1].X, c.x) << hat_name(c.p) << " sample " << n;
            ASSERT_EQ(EtatManette.Pov[1].Y, c.y) << hat_name(c.p) << " sample " << n;
        }
    }
}

TEST(Jitter, SeededBoundedAndAbsentAxesStayAbsent) {
    platform::game_port_input base;
    base.plugged = true;
    // One axis in mid-range, one near zero to meet the clamp, one absent, and one more present.
    base.counts = {500, 2, -1, 1000};
    potentiometer_jitter a(3, 42), b(3, 42);
    std::set<std::int32_t> seen;
    for (int n = 0; n < 1000; ++n) {
        // Both start from base each time, so offsets never add up and the bounds below hold for a
        // single application.
        platform::game_port_input x = base, y = base;
        a.apply(x);
        b.apply(y);
        // Equal seeds must give equal noise at each step.
        ASSERT_EQ(x.counts, y.counts);
        EXPECT_GE(x.counts[0], 497);
        EXPECT_LE(x.counts[0], 503);
        EXPECT_GE(x.counts[1], 0);  // 2 - 3 is clamped
        // An absent axis must stay exactly -1, or noise could make it look connected.
        EXPECT_EQ(x.counts[2], -1);
        seen.insert(x.counts[0]);
    }
    EXPECT_EQ(seen.size(), 7u);  // every offset from -3 to +3 comes up
    platform::game_port_input still = base;
    potentiometer_jitter none;
    none.apply(still);
    EXPECT_EQ(still.counts, base.counts);
}

}  // namespace

namespace {

TEST(YCable, EachStickHasItsOwnHalfOfThePort) {
    controller_state a;
    a.axes = {-1.0, 1.0, 0.5, 0.5};  // axes 3-4 and buttons 3-6 of a stick go nowhere
    a.buttons = {true, false, true, true, true, true};
    controller_state b;
    b.axes = {0.0, std::nullopt, -1.0, -1.0};
    b.buttons = {false, true, true, false, false, false};
    // Keeps b's axes and buttons, so the rows show that an unplugged stick contributes nothing
    // whatever it holds.
    controller_state gone = b;
    gone.plugged = false;

    const struct {
        const char* what;
        controller_state first, second;
        bool plugged;
        std::array<std::int32_t, 4> counts;
        // One bit per button, 0 when pressed: bits 0 and 1 for the first stick, 2 and 3 for the
        // second. With a holding button 1 and b button 2, bits 0 and 3 are clear, giving 0x06.
        std::uint8_t lines;
    } rows[] = {
        {"both plugged", a, b, true, {24, 1124, 574, -1}, 0x06},
        {"the second unplugged", a, gone, true, {24, 1124, -1, -1}, 0x0E},
        {"the first unplugged", gone, b, true, {-1, -1, 574, -1}, 0x07},
        {"both unplugged", gone, gone, false, {-1, -1, -1, -1}, 0x0F},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        platform::game_port_input in = y_cable(r.first, r.second);
        EXPECT_EQ(in.plugged, r.plugged);
        EXPECT_EQ(in.counts, r.counts);
        EXPECT_EQ(in.lines, r.lines);
    }
}

TEST(YCable, TheTesterReadsThePairAsAFourAxisStick) {
    fresh_machine f;
    controller_state a;
    a.axes = {1.0, -1.0, 0.0, 0.0};
    a.buttons = {false, true, false, false, false, false};
    controller_state b;
    b.axes = {-1.0, 1.0, 0.0, 0.0};
    b.buttons = {true, false, false, false, false, false};
    // Type 2 is the four-axis, four-button type that the 4a4b model uses.
    PortJeu::ConfigureManette(2, 32, 5);
    // Two sweeps to each stop calibrate every axis, then the pair as it is.
    for (double p : {-1.0, 1.0}) {
        controller_state s;
        s.axes = {p, p, 0.0, 0.0};
        f.pc().plug_game_port(y_cable(s, s));
        PortJeu::LitManette();
    }
    f.pc().plug_game_port(y_cable(a, b));
    PortJeu::LitManette();
    const std::array<std::int16_t, 4> valeur = {32, -32, -32, 32};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(EtatManette.Axes[i].Valeur, valeur[i - 1]) << "axis " << i;
    // The first stick's button 2 stays button 2, and the second stick's button 1 becomes button 3.
    const std::array<std::uint8_t, 4> pressed = {0, 1, 1, 0};
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(EtatManette.Boutons[k], pressed[k - 1]) << "button " << k;
}

}  // namespace
