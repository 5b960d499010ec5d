// The window's host: the loop that ties the window's pieces together.
//
// Once a frame it takes SDL's events (keys and text to the keyboard,
// joysticks coming and going to the port, the window's own here), says in
// the title what is on the port, and has the presenter draw. What it does
// with the frame depends on its mode:
//   - waiting: no joystick at start; the waiting screen shows until one is
//     plugged in (the one --joystick names, if it names one) or D gives the
//     demo stick; Esc or Q ends the run with 0, as a user's quit;
//   - running: the program runs; the machine gets the keystrokes and the
//     port (input_choice: live, the demo's or the replay's), and the
//     recording keeps them;
//   - holding: the program failed (a fatal screen, the tester's word that no
//     stick answers); its last screen stays until a key or the close button.
// While running, the program's waits drive the frames (poll_input); in the
// other two modes the window's own loop does (own_frames). A signal ends the
// run at once in any mode.
//
// With --joystick-b (or two virtual devices) the port has the two leads of a
// Y-cable (port_leads), each plugged and unplugged on its own.
//
// The inspector's panel (--inspect, Alt+I) shows the port inspector's
// figures and the devices beside the tester's screen, its lines taken every
// fourth frame; the window grows by its width when it shows and shrinks when
// it goes.
//
// Two clocks: the host's from the window's opening (the keyboard's repeat,
// the --virtual-joystick script, the waiting screen) and the program's from
// its start (its retrace, the recording and the replay).
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/common/input_choice.h"
#include "host/common/launch.h"
#include "host/common/options.h"
#include "host/common/recorder.h"
#include "host/common/script.h"
#include "host/common/update_rate.h"
#include "host/sdl/display.h"
#include "host/sdl/joysticks.h"
#include "host/sdl/keyboard.h"
#include "host/sdl/pad_mapper.h"
#include "host/sdl/rumble.h"
#include "host/sdl/status.h"
#include "host/sdl/virtual_joystick.h"
#include "host/sticks/stick_models.h"

namespace host {

struct window_deleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// The largest size of `wanted`'s shape that fits the usable area of the
// window's display with the window manager's decorations around it (its
// title bar and borders as the window has them now; none known, none).
window_size fit_with_decorations(SDL_Window* w, window_size wanted);

// The window and what draws in it.
struct window_parts {
    std::unique_ptr<SDL_Window, window_deleter> window;
    std::unique_ptr<presenter> display;  // goes before the window
};

class window_host final : public launch_host {
  public:
    window_host(const launch_options& options, const stick_model& model, window_parts parts,
                std::optional<script> replay, virtual_sticks sticks,
                std::unique_ptr<recording_file> recording);

    // Before the program runs: the devices present at start, stick A first.
    void open_devices();

    bool wants_inspector() const override { return true; }
    // The live devices' updates by their events' timestamps; a replay's
    // stick by its lines.
    std::vector<timed_device> timed_devices(std::uint64_t t_us) const override;
    void attach(platform::machine& m) override;
    void explain_end(const std::string& line) override { explanation_ = line; }
    int finish(platform::machine& m, int code) override;

    std::uint64_t now_us() override { return since_us(start_); }
    void elapse_us(std::uint64_t) override {}  // real time runs by itself
    void sleep_until_us(std::uint64_t t_us) override;
    void poll_input() override;
    void wait_for_key() override;
    void present(const platform::machine&) override { show(); }

  private:
    // The window's in-process tests: they hand its event path events of
    // known timestamps, set SDL's clock and read the panel's lines.
    friend struct window_host_test_access;

    // The modes, each with what it alone needs.
    struct waiting {
        std::vector<std::uint8_t> screen;  // its cells
        bool quit = false;                 // Q or Esc
    };
    struct running {};
    struct holding {
        int code = 0;           // the code the run ends with
        bool released = false;  // a key was pressed
    };
    using mode = std::variant<waiting, running, holding>;
    template <typename M>
    bool in() const {
        return std::holds_alternative<M>(mode_);
    }

    // What the title says, and what it said last.
    struct title_state {
        std::optional<window_status> said;
        std::optional<window_status> said_line;  // on standard error
        window_status now;  // as of the last look (its strings keep their room)
    };

    // The inspector's panel as the window feeds it.
    struct panel_feed {
        bool shown = false;
        std::uint64_t taken_at = std::numeric_limits<std::uint64_t>::max();  // host frame
        std::vector<std::string> lines;
    };

    // The window's own frames while the program runs none (waiting,
    // holding), until the mode changes or the run ends; the exit code when
    // it ends while holding.
    std::optional<int> own_frames();
    // One frame of input, whatever the mode (`frame`: the program's frame).
    void take_frame(std::uint64_t frame);
    void take_events();
    // One of them (`now_us`: host time, for the keyboard's repeat).
    void take_event(const SDL_Event& e, std::uint64_t now_us);
    void take_window_event(const SDL_Event& e);
    void time_update(const SDL_Event& e);
    // Lead k's device updates as of now, for the panel and the log; nullopt
    // while it is not plugged.
    std::optional<update_figures> lead_updates(std::size_t k) const;
    void window_key(keyboard_input::verdict v);
    // While the mapping runs: keys go to it, not to the program; true when
    // the event was its.
    bool mapping_event(const SDL_Event& e);
    void start_or_stop_mapping();
    void end_mapping(const std::string& line);
    // Ends the run if something ends it now: a signal, the close button, a
    // quit on the waiting screen, a key on the held screen. Waiting or
    // running, it throws host_abort; holding, it returns the exit code.
    std::optional<int> check_stop();
    [[noreturn]] void stop(int code, const char* reason);
    int hold_last_screen(int code);

    void status_into(window_status& s) const;
    void update_status();
    void toggle_fullscreen();
    void toggle_inspector();
    // The window grows by the panel's width, or shrinks by it (a full-screen
    // or maximised window keeps its size).
    void resize_for_panel(bool with_panel);
    void refresh_panel();
    void show();

    bool any_plugged() const { return ports_.any_plugged(); }
    std::uint64_t since_us(std::chrono::steady_clock::time_point t) const;
    std::uint64_t host_frame() const { return platform::frame_at_us(since_us(opened_)); }
    void sleep_to_next_host_frame() const;

    const launch_options& options_;
    const stick_model& model_;
    window_parts parts_;

    mode mode_ = running{};
    port_leads ports_;                           // one stick, or the two of a Y-cable
    input_choice choice_;                        // the replay, the demo stick or the devices
    virtual_sticks sticks_;                      // --virtual-joystick
    std::unique_ptr<recording_file> recording_;  // --record
    std::string explanation_;                    // the English line of the error screen
    bool sweep_needed_ = false;                  // an axis not yet moved over its range

    keyboard_input keyboard_{};
    std::vector<platform::keystroke> typed_;  // the frame's keystrokes, delivered at once
    // Each lead's device updates, from its events' timestamps (milliseconds:
    // SDL's events carry no finer time), for the inspector.
    std::array<update_timing, 2> updates_{};
    std::array<SDL_JoystickID, 2> timed_{-1, -1};
    Uint64 (*sdl_ticks_)() = SDL_GetTicks64;  // SDL's clock, which stamps the events
    rumble_test rumble_{};                    // left Alt+1 to 5
    // The guided mapping of stick A's device (left Alt+M), and what the
    // last one came to, for the inspector.
    pad_mapper mapper_{};
    std::string mapping_said_;
    std::string mapping_asked_;  // the question last said on standard error
    panel_feed panel_;

    platform::machine* m_ = nullptr;
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point start_ = opened_;
    std::optional<std::uint64_t> polled_frame_;  // the program's frame input was taken at
    bool window_dirty_ = true;
    bool close_requested_ = false;
    bool aborted_ = false;  // the host ended the run (a signal, the close button, a quit)
    title_state title_;
    bool report_first_frame_ = false;
    // Frames left in which to look for the window manager's decorations,
    // which it reports once it has framed the window.
    int decoration_looks_ = 70;
    void fit_decorations();
};

}  // namespace host
