// The window's guided mapping on an SDL virtual device in its own numbering:
// the device's events answer the questions, the line makes it a gamepad in
// the standard layout, and the file of mappings keeps one line a device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl/pad_mapper.h"
#include "tests/support/files.h"
#include "tests/support/pcx_writer.h"

namespace {

using host::raw_input;
using kind = raw_input::kind;

// Follows a mapping from single events to a working gamepad and its stored line. The first two
// tests check the pieces that need no device: which event answers a question, and how a device is
// identified. ScrambledPad then attaches a virtual joystick and drives a mapper through start, one
// input or skip for each prompt, and finished; the resulting line is given to SDL and read back
// through its controller interface. The last tests cover the file of mappings, and need neither
// SDL_Init nor a device.
TEST(MappingInput, EventsThatAnswerAndEventsThatDoNot) {
    // Device 3 is the one being mapped in each row; a row passes another id only to be turned
    // away.
    auto axis = [](Uint8 a, Sint16 v, SDL_JoystickID which = 3) {
        SDL_Event e{};
        e.type = SDL_JOYAXISMOTION;
        e.jaxis.which = which;
        e.jaxis.axis = a;
        e.jaxis.value = v;
        return e;
    };
    auto button = [](Uint32 type, Uint8 b) {
        SDL_Event e{};
        e.type = type;
        e.jbutton.which = 3;
        e.jbutton.button = b;
        return e;
    };
    auto hat = [](Uint8 v) {
        SDL_Event e{};
        e.type = SDL_JOYHATMOTION;
        e.jhat.which = 3;
        e.jhat.hat = 1;
        e.jhat.value = v;
        return e;
    };
    struct row {
        const char* what;
        SDL_Event e;
        // Where the axis sits untouched: 0 for a stick, -32768 for a trigger at its stop.
        int rest;
        std::optional<raw_input> want;
    };
    // What counts is the distance from rest, not the value. A trigger at 0 is 32768 away from its
    // stop and answers, while at -20000 it has moved only 12768 and does not; a stick at -20000
    // with rest 0 does. A hat answers with one direction alone, as a diagonal does not say which
    // was meant.
    const row rows[] = {
        {"button pressed", button(SDL_JOYBUTTONDOWN, 5), 0, raw_input{kind::button, 5, 0}},
        {"button released", button(SDL_JOYBUTTONUP, 5), 0, std::nullopt},
        {"axis pushed up", axis(2, 20000), 0, raw_input{kind::axis, 2, 1}},
        {"axis pushed down", axis(2, -20000), 0, raw_input{kind::axis, 2, -1}},
        {"axis short of the threshold", axis(2, 15000), 0, std::nullopt},
        {"trigger from its stop", axis(4, 0), -32768, raw_input{kind::axis, 4, 1}},
        {"trigger near its stop", axis(4, -20000), -32768, std::nullopt},
        {"another device", axis(2, 30000, 4), 0, std::nullopt},
        {"hat left", hat(SDL_HAT_LEFT), 0, raw_input{kind::hat, 1, SDL_HAT_LEFT}},
        {"hat on the diagonal", hat(SDL_HAT_LEFTUP), 0, std::nullopt},
        {"hat centred", hat(SDL_HAT_CENTERED), 0, std::nullopt},
    };
    for (const row& r : rows) {
        const std::optional<raw_input> got = host::mapping_input_of(r.e, 3, r.rest);
        // Stops the test on a mismatch, so that r.want surely holds a value when got does below.
        ASSERT_EQ(got.has_value(), r.want.has_value()) << r.what;
        if (got) {
            EXPECT_EQ(got->what, r.want->what) << r.what;
            EXPECT_EQ(got->index, r.want->index) << r.what;
            EXPECT_EQ(got->value, r.want->value) << r.what;
        }
    }
}

TEST(MappingGuid, LeavesOutTheNameChecksum) {
    SDL_JoystickGUID g{};
    // Gives each byte a recognisable value, 11, 22 up to ff, with the last wrapping round to 11.
    // Bytes 2 and 3, which would read 33 and 44, must come out as 0000 and the rest unchanged.
    for (int i = 0; i < 16; ++i)
        g.data[i] = static_cast<Uint8>(0x11 * (i % 15 + 1));
    EXPECT_EQ(host::mapping_guid(g), "112200005566778899aabbccddeeff11");
}

// A device that numbers its controls its own way: buttons X A B Y, the
// shoulders, Back, Start; axes left X, left Y, left trigger, right X, right
// Y, right trigger; one hat.
class ScrambledPad : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before SDL_Init, which would otherwise install SDL's own handlers for
        // interrupt and terminate signals in the test process.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // The mapper learns of the controls from queued events, so joystick events must be on.
        SDL_JoystickEventState(SDL_ENABLE);
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 6;
        desc.nbuttons = 8;
        desc.nhats = 1;
        desc.name = "TestManette scrambled pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index_, 0) << SDL_GetError();
        // SDL must not know the device as a gamepad yet, or the same question after adding the
        // line would prove nothing.
        ASSERT_NE(SDL_IsGameController(index_), SDL_TRUE);
        j_ = SDL_JoystickOpen(index_);
        ASSERT_NE(j_, nullptr) << SDL_GetError();
        // The triggers rest at their stop.
        SDL_JoystickSetVirtualAxis(j_, 2, -32768);
        SDL_JoystickSetVirtualAxis(j_, 5, -32768);
        // Empties the queue of what attaching the device and moving the triggers produced, while
        // the mapper is not asking, so none of it can pass for an answer later.
        feed();
    }
    // GoogleTest runs this even when an ASSERT in SetUp failed, so the joystick may never have
    // been opened. The handle is closed before SDL_Quit ends the subsystem it belongs to.
    void TearDown() override {
        if (j_ != nullptr)
            SDL_JoystickClose(j_);
        SDL_JoystickDetachVirtual(index_);
        SDL_Quit();
    }
    // The device's events so far to the mapper (none while it is not asking).
    int feed() {
        // Setting a virtual control only stores its new state; this call turns the change into
        // events for the loop below.
        SDL_JoystickUpdate();
        int answered = 0;
        SDL_Event e{};
        while (SDL_PollEvent(&e) != 0)
            answered += mapper_.take(e) ? 1 : 0;
        // The number of events that answered a question, which lets a test tell exactly one answer
        // from none.
        return answered;
    }
    int index_ = -1;
    SDL_Joystick* j_ = nullptr;
    host::pad_mapper mapper_;
};

TEST_F(ScrambledPad, TheSequenceMakesALineThatPutsEachControlInTheLayout) {
    // Starts with the sticks centred and the triggers at their stops.
    mapper_.start(j_);
    using act = std::function<void(SDL_Joystick*, bool)>;
    auto press = [](int b) {
        return act([b](SDL_Joystick* j, bool on) {
            SDL_JoystickSetVirtualButton(j, b, on ? SDL_PRESSED : SDL_RELEASED);
        });
    };
    // The rest position is passed in because letting go means something else for each kind: 0 for
    // a stick, -32768 for a trigger.
    auto push = [](int a, Sint16 to, Sint16 rest) {
        return act(
            [=](SDL_Joystick* j, bool on) { SDL_JoystickSetVirtualAxis(j, a, on ? to : rest); });
    };
    auto hat = [](Uint8 v) {
        return act([v](SDL_Joystick* j, bool on) {
            SDL_JoystickSetVirtualHat(j, 0, on ? v : SDL_HAT_CENTERED);
        });
    };
    struct step {
        const char* prompt_has;
        std::optional<act> what;  // nullopt: skipped
    };
    // The order is that of the mapper's questions. Controls this device lacks, the guide button
    // and the stick clicks, are skipped.
    const std::vector<step> steps = {
        {"A", press(1)},
        {"B", press(2)},
        {"X", press(0)},
        {"Y", press(3)},
        {"Back", press(6)},
        {"Guide", std::nullopt},
        {"Start", press(7)},
        {"left stick in", std::nullopt},
        {"right stick in", std::nullopt},
        {"left shoulder", press(4)},
        {"right shoulder", press(5)},
        {"up", hat(SDL_HAT_UP)},
        {"down", hat(SDL_HAT_DOWN)},
        {"left", hat(SDL_HAT_LEFT)},
        {"right", hat(SDL_HAT_RIGHT)},
        {"left stick right", push(0, 32767, 0)},
        // Pushed up when asked down: the axis is written inverted.
        {"left stick down", push(1, -32767, 0)},
        {"right stick right", push(3, 32767, 0)},
        {"right stick down", push(4, 32767, 0)},
        {"left trigger", push(2, 32767, -32768)},
        {"right trigger", push(5, 32767, -32768)},
    };
    for (const step& s : steps) {
        // ASSERT here and on the prompt: once a question is out of step, each later answer would
        // go to the wrong control.
        ASSERT_TRUE(mapper_.active());
        ASSERT_NE(mapper_.prompt().find(s.prompt_has), std::string::npos) << mapper_.prompt();
        if (!s.what) {
            mapper_.skip();
            continue;
        }
        (*s.what)(j_, true);
        // Moving a control gives one answer and letting it go gives none; otherwise the release
        // would answer the next question.
        EXPECT_EQ(feed(), 1) << s.prompt_has;
        (*s.what)(j_, false);
        EXPECT_EQ(feed(), 0) << s.prompt_has;
    }
    const std::optional<std::string> line = mapper_.finished();
    ASSERT_TRUE(line.has_value());
    EXPECT_FALSE(mapper_.active());
    // The tilde marks axis 1 as inverted, since it was pushed up when down was asked.
    EXPECT_NE(line->find("lefty:a1~"), std::string::npos) << *line;

    // SDL returns 1 for a new mapping, 0 for an updated one and -1 on failure.
    ASSERT_GE(SDL_GameControllerAddMapping(line->c_str()), 0) << SDL_GetError() << *line;
    // Turns true only if the identifier in the line matches the attached device.
    ASSERT_EQ(SDL_IsGameController(index_), SDL_TRUE) << *line;
    SDL_GameController* c = SDL_GameControllerOpen(index_);
    ASSERT_NE(c, nullptr) << SDL_GetError();
    struct button_row {
        int own;
        SDL_GameControllerButton standard;
    };
    const button_row buttons[] = {
        {1, SDL_CONTROLLER_BUTTON_A},
        {2, SDL_CONTROLLER_BUTTON_B},
        {0, SDL_CONTROLLER_BUTTON_X},
        {3, SDL_CONTROLLER_BUTTON_Y},
        {6, SDL_CONTROLLER_BUTTON_BACK},
        {7, SDL_CONTROLLER_BUTTON_START},
        {4, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {5, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    };
    for (const button_row& b : buttons) {
        SDL_JoystickSetVirtualButton(j_, b.own, SDL_PRESSED);
        // The controller's state changes only on an update, so each change of a control needs one
        // before it is read.
        SDL_GameControllerUpdate();
        EXPECT_EQ(SDL_GameControllerGetButton(c, b.standard), 1) << b.own;
        SDL_JoystickSetVirtualButton(j_, b.own, SDL_RELEASED);
        SDL_GameControllerUpdate();
        EXPECT_EQ(SDL_GameControllerGetButton(c, b.standard), 0) << b.own;
    }
    struct hat_row {
        Uint8 own;
        SDL_GameControllerButton standard;
    };
    const hat_row hats[] = {{SDL_HAT_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
                            {SDL_HAT_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                            {SDL_HAT_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                            {SDL_HAT_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    // No release between rows: each new hat value replaces the last.
    for (const hat_row& h : hats) {
        SDL_JoystickSetVirtualHat(j_, 0, h.own);
        SDL_GameControllerUpdate();
        EXPECT_EQ(SDL_GameControllerGetButton(c, h.standard), 1) << int{h.own};
    }
    SDL_JoystickSetVirtualHat(j_, 0, SDL_HAT_CENTERED);
    struct axis_row {
        int own;
        Sint16 value;
        SDL_GameControllerAxis standard;
        Sint16 want;
    };
    // Inversion mirrors the whole range from -32768 to 32767, so a value v becomes -1 - v, and
    // 16384 reads as -16385, not -16384.
    const axis_row axes[] = {
        {0, 16384, SDL_CONTROLLER_AXIS_LEFTX, 16384},
        {1, 16384, SDL_CONTROLLER_AXIS_LEFTY, -16385},  // inverted
        {3, -16384, SDL_CONTROLLER_AXIS_RIGHTX, -16384},
        {4, 16384, SDL_CONTROLLER_AXIS_RIGHTY, 16384},
        {2, 32767, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767},
        {5, 32767, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767},
    };
    for (const axis_row& a : axes) {
        SDL_JoystickSetVirtualAxis(j_, a.own, a.value);
        SDL_GameControllerUpdate();
        EXPECT_EQ(SDL_GameControllerGetAxis(c, a.standard), a.want) << a.own;
    }
    SDL_GameControllerClose(c);
}

// Button 1 answers A; pressed again, it must not be taken for B as well, or one button would stand
// for two controls.
TEST_F(ScrambledPad, AnInputAlreadyGivenIsPassedOver) {
    mapper_.start(j_);
    SDL_JoystickSetVirtualButton(j_, 1, SDL_PRESSED);
    EXPECT_EQ(feed(), 1);  // A
    SDL_JoystickSetVirtualButton(j_, 1, SDL_RELEASED);
    feed();
    SDL_JoystickSetVirtualButton(j_, 1, SDL_PRESSED);
    EXPECT_EQ(feed(), 0);  // A's again: B is still asked
    EXPECT_NE(mapper_.prompt().find("B"), std::string::npos) << mapper_.prompt();
}

// The replaced line moves to the end: after the third call aaaa follows bbbb, and its old b0 is
// gone.
TEST(StoreMapping, ReplacesTheDevicesLineKeepsTheOthersAndMakesTheFolder) {
    testing_support::temp_folder dir;
    const auto file = dir / "config/testmanette/mappings.txt";
    std::string error;
    ASSERT_TRUE(host::store_mapping(file, "aaaa,one,a:b0,", &error)) << error;
    ASSERT_TRUE(host::store_mapping(file, "bbbb,two,a:b1,", &error)) << error;
    ASSERT_TRUE(host::store_mapping(file, "aaaa,one,a:b2,", &error)) << error;
    EXPECT_EQ(testing_support::read_text(file), "bbbb,two,a:b1,\naaaa,one,a:b2,\n");
}

// The parent of the target is a regular file, so no folder can be made there; the call must return
// false and say why.
TEST(StoreMapping, AFolderInTheWayIsAClearFailure) {
    testing_support::temp_folder dir;
    testing_support::write_text(dir / "blocker", "x");
    std::string error;
    EXPECT_FALSE(host::store_mapping(dir / "blocker" / "mappings.txt", "aaaa,one,", &error));
    EXPECT_FALSE(error.empty());
}

TEST(DefaultMappingsFile, IsInTheUsersConfigurationFolder) {
    const char* old_config = std::getenv("XDG_CONFIG_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied at once, because setenv may invalidate the pointers getenv returned.
    const std::string keep_config = old_config != nullptr ? old_config : "";
    const std::string keep_home = old_home != nullptr ? old_home : "";
    setenv("XDG_CONFIG_HOME", "/c", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(host::default_mappings_file(), "/c/testmanette/mappings.txt");
    // An empty value counts as unset, and the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(host::default_mappings_file(), "/h/.config/testmanette/mappings.txt");
    unsetenv("HOME");
    // With neither variable to go by, the result is an empty path.
    EXPECT_EQ(host::default_mappings_file(), "");
    if (old_config != nullptr)
        setenv("XDG_CONFIG_HOME", keep_config.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // No else needed: HOME is already unset at this point. Both variables are put back for the
    // tests that run after this one in the same process.
    if (old_home != nullptr)
        setenv("HOME", keep_home.c_str(), 1);
}

}  // namespace
