// The window's host in-process, on SDL's dummy video driver, with virtual
// devices: their events go through the window's own event path, stamped
// with known times, the keys of the rumble test and of the device choice
// through its keyboard, and the inspector's panel is read as the window
// gives it to its presenter.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/common/inspector.h"
#include "host/common/options.h"
#include "host/common/script.h"
#include "host/sdl/display.h"
#include "host/sdl/panel.h"
#include "host/sdl/virtual_joystick.h"
#include "host/sdl/window_host.h"
#include "host/sticks/stick_models.h"

namespace host {

struct window_host_test_access {
    static void take(window_host& h, const SDL_Event& e) { h.take_event(e, 0); }
    static void use_sdl_clock(window_host& h, Uint64 (*ticks)()) { h.sdl_ticks_ = ticks; }
    // The panel's lines taken now, as the next frame would show them.
    static const std::vector<std::string>& panel(window_host& h) {
        h.panel_.taken_at = std::numeric_limits<std::uint64_t>::max();
        h.refresh_panel();
        return h.panel_.lines;
    }
};

}  // namespace host

namespace {

using access = host::window_host_test_access;

// SDL's clock as the test sets it, in milliseconds.
Uint64 sdl_now_ms = 0;
Uint64 test_ticks() {
    return sdl_now_ms;
}

class WindowHost : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // As the window has it: a window without the focus still gets the devices' events.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0)
            << SDL_GetError();
        options_.inspect = true;
    }
    void TearDown() override {
        host_.reset();
        devices_.clear();
        SDL_Quit();
    }

    // A virtual device a script moves, attached unless the script unplugs
    // it at frame 0; named "TestManette virtual stick<suffix>" (or gamepad).
    host::virtual_joystick& device(const std::string& lines, bool gamepad, const char* suffix) {
        devices_.push_back(std::make_unique<host::virtual_joystick>(
            host::parse_script(lines, "vj", "."), gamepad, suffix));
        std::string error;
        EXPECT_TRUE(devices_.back()->start(&error)) << error;
        return *devices_.back();
    }
    // The window, its panel shown, with the devices present at start, and
    // SDL's first events (the devices announced) taken.
    void open() {
        const host::stick_model* model = host::find_stick_model(options_.stick);
        ASSERT_NE(model, nullptr);
        host::window_parts parts;
        parts.window.reset(SDL_CreateWindow("TestManette", 0, 0, 960 + host::panel_width, 720, 0));
        ASSERT_TRUE(parts.window) << SDL_GetError();
        parts.display =
            host::make_surface_presenter(parts.window.get(), true, host::window_scaler::sharp);
        host_ = std::make_unique<host::window_host>(options_, *model, std::move(parts),
                                                    std::nullopt, host::virtual_sticks{}, nullptr);
        host_->open_devices();
        access::use_sdl_clock(*host_, test_ticks);
        events(0);
    }
    // SDL's events as the window takes them, each stamped `at_ms`.
    void events(Uint32 at_ms) {
        SDL_Event e{};
        while (SDL_PollEvent(&e) != 0) {
            e.common.timestamp = at_ms;
            access::take(*host_, e);
        }
    }
    // The devices' scripts played to `frame`, their reports stamped `at_ms`.
    void advance(std::uint64_t frame, Uint32 at_ms) {
        for (auto& d : devices_)
            d->advance(frame);
        events(at_ms);
    }
    // A key pressed with left Alt, and released.
    void alt_key(SDL_Keycode k, SDL_Scancode s) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = k;
            e.key.keysym.scancode = s;
            e.key.keysym.mod = KMOD_LALT;
            access::take(*host_, e);
        }
    }
    std::string panel() {
        std::string all;
        for (const std::string& l : access::panel(*host_))
            all += l + "\n";
        return all;
    }
    // The panel's lines of the device list: which stick has which device.
    std::vector<std::string> device_list() {
        const std::vector<std::string>& lines = access::panel(*host_);
        auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("Devices (", 0) == 0;
        });
        std::vector<std::string> list;
        for (auto it = first == lines.end() ? first : first + 1; it != lines.end() && !it->empty();
             ++it)
            list.push_back(*it);
        return list;
    }

    host::launch_options options_;
    std::vector<std::unique_ptr<host::virtual_joystick>> devices_;
    std::unique_ptr<host::window_host> host_;
};

// Updates every `step` frames up to `last`, each a new position of two axes
// and, one in two, a button: several events of one report, of one
// millisecond.
std::string moving(int step, int last) {
    std::string s = "0 stick 0 0 0 0\n";
    for (int f = step; f <= last; f += step) {
        s += std::to_string(f) + " stick " + std::to_string(f % 2 == 0 ? 0.5 : -0.5) + " " +
             std::to_string(f % 3 == 0 ? 0.25 : -0.25) + " 0 0\n";
        s += std::to_string(f) + (f / step % 2 == 0 ? " press 1\n" : " release 1\n");
    }
    return s;
}

TEST_F(WindowHost, EachDeviceShowsItsOwnUpdateRateByItsEventsTimestamps) {
    // Stick A's gamepad reports every frame, stick B's stick every other,
    // a frame being 10 ms of SDL's clock here: 100 and 50 a second.
    device(moving(1, 100), true, " A");
    device(moving(2, 100), false, " B");
    options_.joystick_b_name = "B";
    open();
    for (std::uint64_t f = 1; f <= 100; ++f)
        advance(f, static_cast<Uint32>(10 * f));
    sdl_now_ms = 1000;
    const std::string all = panel();
    EXPECT_NE(all.find("Updates: rate, interval, spread\n A 100.00/s  10.00 ms  sd 0.00\n"
                       " B 50.00/s  20.00 ms  sd 0.00\n"),
              std::string::npos)
        << all;
    // The log's figures are the same.
    const std::vector<host::timed_device> timed = host_->timed_devices(0);
    ASSERT_EQ(timed.size(), 2u);
    const struct {
        char stick;
        std::uint32_t updates;
        double per_second, mean_us;
    } want[] = {{'A', 100, 100.0, 10'000.0}, {'B', 50, 50.0, 20'000.0}};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(want[k].stick);
        EXPECT_EQ(timed[k].stick, want[k].stick);
        const host::update_figures& u = timed[k].updates;
        EXPECT_EQ(u.updates, want[k].updates);
        ASSERT_TRUE(u.per_second.has_value());
        EXPECT_DOUBLE_EQ(*u.per_second, want[k].per_second);
        EXPECT_DOUBLE_EQ(u.mean_interval_us, want[k].mean_us);
        EXPECT_EQ(u.interval_sd_us, 0.0);
        EXPECT_EQ(u.shortest_interval_us, static_cast<std::uint64_t>(want[k].mean_us));
        EXPECT_EQ(u.longest_interval_us, static_cast<std::uint64_t>(want[k].mean_us));
    }
    // Half a second of silence later, the last second holds half of them.
    sdl_now_ms = 1500;
    EXPECT_NE(panel().find(" A 100.00/s  10.00 ms  sd 0.00\n B 50.00/s  20.00 ms  sd 0.00\n"),
              std::string::npos);
    EXPECT_EQ(host_->timed_devices(0)[0].updates.updates, 50u);
}

// Left Alt+1 to 4 each ask for their motors, with the length Alt+5 chose;
// the gamepad's callback gets the strengths (the strong motor is SDL's
// low-frequency one), and the panel says what came of it.
TEST_F(WindowHost, TheRumbleKeysReachTheGamepadAndTheStickSaysItHasNone) {
    host::virtual_joystick& pad = device("0 stick 0 0 0 0\n", true, " A");
    device("0 stick 0 0 0 0\n", false, " B");
    options_.joystick_b_name = "B";
    open();
    const struct {
        SDL_Keycode key;
        SDL_Scancode scan;
        const char *a, *b;
        int motor_calls, trigger_calls;
        Uint16 low, high;
    } rows[] = {
        {SDLK_1, SDL_SCANCODE_1, "weak motor, 0.50 s, sent", "this device has no rumble", 1, 0, 0,
         0xFFFF},
        {SDLK_2, SDL_SCANCODE_2, "strong motor, 0.50 s, sent", "this device has no rumble", 2, 0,
         0xFFFF, 0},
        {SDLK_5, SDL_SCANCODE_5, "length now 1.00 s", "length now 1.00 s", 2, 0, 0xFFFF, 0},
        {SDLK_3, SDL_SCANCODE_3, "both motors, 1.00 s, sent", "this device has no rumble", 3, 0,
         0xFFFF, 0xFFFF},
        {SDLK_5, SDL_SCANCODE_5, "length now 2.00 s", "length now 2.00 s", 3, 0, 0xFFFF, 0xFFFF},
        {SDLK_5, SDL_SCANCODE_5, "length now 5.00 s", "length now 5.00 s", 3, 0, 0xFFFF, 0xFFFF},
        {SDLK_5, SDL_SCANCODE_5, "length now 0.25 s", "length now 0.25 s", 3, 0, 0xFFFF, 0xFFFF},
        // Too long for one line of the panel: the rest on the next.
        {SDLK_4, SDL_SCANCODE_4, "triggers, 0.25 s, sent",
         "this device has no trigger\n          rumble", 3, 1, 0xFFFF, 0xFFFF},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.a);
        alt_key(r.key, r.scan);
        const std::string all = panel();
        EXPECT_NE(all.find(std::string(" rumble A ") + r.a + "\n rumble B " + r.b + "\n"),
                  std::string::npos)
            << all;
        EXPECT_EQ(pad.rumbles().motors, r.motor_calls);
        EXPECT_EQ(pad.rumbles().triggers, r.trigger_calls);
        EXPECT_EQ(pad.rumbles().low_frequency, r.low);
        EXPECT_EQ(pad.rumbles().high_frequency, r.high);
    }
    EXPECT_EQ(pad.rumbles().left, 0xFFFF);
    EXPECT_EQ(pad.rumbles().right, 0xFFFF);
}

TEST_F(WindowHost, OneStickSaysItsRumbleWithoutALetter) {
    device("0 stick 0 0 0 0\n", false, "");
    open();
    alt_key(SDLK_3, SDL_SCANCODE_3);
    const std::string all = panel();
    EXPECT_NE(all.find("\n rumble this device has no rumble\n"), std::string::npos) << all;
}

// Left Alt+D gives stick A the next device present, Alt+F stick B, each
// passing over the other's; the panel's list says which has which.
TEST_F(WindowHost, EachStickTakesTheNextDeviceNeverTheOthers) {
    device("0 stick 0 0 0 0\n", false, " one");
    device("0 stick 0 0 0 0\n", false, " two");
    device("0 stick 0 0 0 0\n", false, " three");
    options_.joystick_b_name = "virtual stick";
    open();
    using list = std::vector<std::string>;
    const std::string one = "TestManette virtual stick one", two = "TestManette virtual stick two",
                      three = "TestManette virtual stick three";
    EXPECT_EQ(device_list(), (list{" A 0 " + one, " B 1 " + two, "   2 " + three}));
    const struct {
        SDL_Keycode key;
        SDL_Scancode scan;
        list after;
    } rows[] = {
        // A goes past B's device to the third, then round to the first.
        {SDLK_d, SDL_SCANCODE_D, {"   0 " + one, " B 1 " + two, " A 2 " + three}},
        {SDLK_d, SDL_SCANCODE_D, {" A 0 " + one, " B 1 " + two, "   2 " + three}},
        // B takes the one A left, then its own again, never A's.
        {SDLK_f, SDL_SCANCODE_F, {" A 0 " + one, "   1 " + two, " B 2 " + three}},
        {SDLK_f, SDL_SCANCODE_F, {" A 0 " + one, " B 1 " + two, "   2 " + three}},
        {SDLK_f, SDL_SCANCODE_F, {" A 0 " + one, "   1 " + two, " B 2 " + three}},
    };
    for (const auto& r : rows) {
        alt_key(r.key, r.scan);
        EXPECT_EQ(device_list(), r.after);
    }
    // The device taken is the stick's choice: unplugged and back, it is
    // taken again.
    devices_.erase(devices_.begin() + 2);
    events(0);
    EXPECT_EQ(device_list(), (list{" A 0 " + one, "   1 " + two}));
    device("0 stick 0 0 0 0\n", false, " three");
    events(0);
    EXPECT_EQ(device_list(), (list{" A 0 " + one, "   1 " + two, " B 2 " + three}));
}

// Everything the panel has for two gamepads, or one with the legend of
// where its controls go, with a program running (every axis with figures,
// both sticks with trails) and a device more present: every line has its
// row in the panel of the default window.
TEST_F(WindowHost, EveryLineOfThePanelIsInThePanel) {
    const struct {
        const char* what;
        bool second_pad;
    } rows[] = {{"one gamepad and its legend", false}, {"two gamepads", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        devices_.clear();
        device("0 stick 0.5 -0.5 0.25 0\n0 press 1 2 3 4 5 6\n0 hat 1 left\n", true, " A");
        device("0 stick 0 0 0 0\n", true, " B");
        device("0 stick 0 0 0 0\n", false, " C");
        options_.joystick_b_name = r.second_pad ? "B" : "";
        open();
        // A second of samples: both sticks turned round, the rumble asked.
        host::port_inspector in;
        for (int i = 0; i <= 70; ++i) {
            const double a = i * 2 * 3.14159265358979323846 / 70;
            platform::game_port_input p;
            p.plugged = true;
            const std::int32_t x = host::count_from_position(std::cos(a));
            const std::int32_t y = host::count_from_position(std::sin(a));
            p.counts = {x, y, y, x};
            in.sample(static_cast<std::uint64_t>(i) * 1'000'000 / 70, p, 0xF0);
        }
        host_->inspect_with(&in, nullptr, nullptr);
        alt_key(SDLK_4, SDL_SCANCODE_4);
        const std::vector<std::string>& lines = access::panel(*host_);
        std::vector<std::string> wanted, shown;
        for (const std::string& l : lines)
            if (!l.empty())
                wanted.push_back(l);
        for (const std::string& l : host::panel_text_rows(lines, host::panel_rows_at(720)))
            if (!l.empty())
                shown.push_back(l);
        EXPECT_EQ(shown, wanted);
        // The last sections are there: the device list and the trails.
        EXPECT_NE(std::find(shown.begin(), shown.end(), "   2 TestManette virtual stick C"),
                  shown.end());
        EXPECT_EQ(shown.back().size(), 2 + 17 + 2 + 17u) << shown.back();
        for (const std::string& l : lines)
            EXPECT_LE(l.size(), static_cast<std::size_t>(host::panel_text_columns)) << l;
        host_->inspect_with(nullptr, nullptr, nullptr);
        host_.reset();
    }
}

}  // namespace
