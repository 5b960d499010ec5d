#include "host/sdl/window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/common/input_choice.h"
#include "host/common/launch.h"
#include "host/common/quoted.h"
#include "host/common/recorder.h"
#include "host/common/screen.h"
#include "host/common/script.h"
#include "host/common/script_runner.h"
#include "host/common/stop_signal.h"
#include "host/png/png_file.h"
#include "host/sdl/display.h"
#include "host/sdl/joysticks.h"
#include "host/sdl/keyboard.h"
#include "host/sdl/status.h"
#include "host/sticks/stick_models.h"

namespace host {

namespace {

constexpr const char* first_title = "TestManette";  // until the status is known
// The inspector's panel takes its lines every fourth frame: 17.5 times a second.
constexpr std::uint64_t panel_refresh_frames = 4;
// Set in the environment, the first frame drawn prints the wall-clock time
// on stderr, for the start-up benchmark.
constexpr const char* first_frame_variable = "TM_REPORT_FIRST_FRAME";

void report_first_frame() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::fprintf(stderr, "testmanette: first frame shown at %lld.%06ld\n",
                 static_cast<long long>(ts.tv_sec), ts.tv_nsec / 1000);
}

// ---------------------------------------------------------------- SDL setup

class sdl_library {
  public:
    explicit sdl_library(Uint32 flags) : ok_(SDL_Init(flags) == 0) {}
    ~sdl_library() { SDL_Quit(); }
    sdl_library(const sdl_library&) = delete;
    sdl_library& operator=(const sdl_library&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

struct window_deleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// A replay's shots are PNG files.
bool write_shot(const std::filesystem::path& file, const rgb_image& image, std::string* error) {
    return write_png(file.string(), image, error);
}

// Keys that type nothing by themselves: they do not close a failed run's
// last screen (Alt is half of Alt+Enter).
bool is_modifier(SDL_Scancode k) {
    return (k >= SDL_SCANCODE_LCTRL && k <= SDL_SCANCODE_RGUI) || k == SDL_SCANCODE_CAPSLOCK ||
           k == SDL_SCANCODE_NUMLOCKCLEAR || k == SDL_SCANCODE_SCROLLLOCK || k == SDL_SCANCODE_MODE;
}

void set_hints(const launch_options& options) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // our own, see stop_signal_scope
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The retrace clock paces the frames; a renderer must not wait for its own.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (!options.renderer.empty())
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.renderer.c_str());
}

// Without a display SDL falls back on its offscreen driver: the run would go
// on with nothing shown. Only a user who asks for it by name gets it.
bool on_a_display() {
    const char* video_driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return video_driver == nullptr ||
           (std::strcmp(video_driver, "offscreen") != 0 &&
            std::strcmp(video_driver, "dummy") != 0) ||
           (asked != nullptr && std::strcmp(asked, video_driver) == 0);
}

// ------------------------------------------------------------------- host

struct window_parts {
    std::unique_ptr<SDL_Window, window_deleter> window;
    std::unique_ptr<presenter> display;  // goes before the window
};

// The loop that ties the pieces together. Once a frame it takes SDL's
// events (keys and text to the keyboard, joysticks coming and going to the
// port, the window's own here), gives the machine the keystrokes and the
// stick (live, the demo's or the replay's, which the script runner plays),
// keeps the recording, says in the title what is on the port, and has the
// presenter draw what the machine shows. Before the program, with no
// joystick, it shows the waiting screen; after a failed program, its last
// screen until a key.
//
// With --joystick-b (or two virtual devices) the port has the two leads of a
// Y-cable (port_leads): it carries the two sticks as y_cable_controller()
// makes them one, each plugged and unplugged on its own.
//
// The inspector's panel (--inspect, Alt+I) shows the port inspector's
// figures and the devices beside the tester's screen, its lines taken every
// fourth frame; the window grows by its width when it shows and shrinks when it
// goes.
//
// Two clocks: the host's from the window's opening (the keyboard's repeat,
// the --virtual-joystick script, the waiting screen) and the program's from
// its start (its retrace, the recording and the replay).
class window_host final : public launch_host {
  public:
    window_host(const launch_options& options, const stick_model& model, window_parts parts,
                std::optional<script> replay, std::unique_ptr<virtual_joystick> virtual_stick,
                std::unique_ptr<virtual_joystick> virtual_stick_b,
                std::unique_ptr<recording_file> recording)
        : options_(options),
          model_(model),
          parts_(std::move(parts)),
          ports_(choice_of_a(options, virtual_stick.get(), virtual_stick_b.get()),
                 choice_of_b(options, virtual_stick_b.get()), options.raw_axes),
          choice_(model, options.demo, std::move(replay), write_shot, stderr),
          virtual_stick_(std::move(virtual_stick)),
          virtual_stick_b_(std::move(virtual_stick_b)),
          recording_(std::move(recording)),
          inspector_shown_(options.inspect),
          report_first_frame_(std::getenv(first_frame_variable) != nullptr) {
        choice_.record_to(recording_.get());
    }

    // Before the program runs: the devices present at start, stick A first.
    void open_devices() {
        ports_.open_at_start(stderr);
        // --stick none and a script need no device; --demo brings its own.
        waiting_ = !any_plugged() && choice_.needs_live_stick();
        update_status();
    }

    bool wants_inspector() const override { return true; }

    void attach(platform::machine& m) override {
        m_ = &m;
        if (waiting_)
            wait_for_a_stick();
        start_ = std::chrono::steady_clock::now();
        poll_input();
    }

    int finish(platform::machine& m, int code) override {
        m_ = &m;
        // The program ended by itself, and failed: its last screen stays.
        const bool failed = !aborted_ && code != 0;
        code = choice_.finish(m, code);
        if (std::string error; recording_ && !recording_->finish(&error)) {
            std::fprintf(stderr, "testmanette: --record: %s\n", error.c_str());
            output_error_ = true;
        }
        code = output_error_ ? exit_output_error : code;
        return failed ? hold_last_screen(code) : code;
    }

    std::uint64_t now_us() override { return since_us(start_); }
    void elapse_us(std::uint64_t) override {}  // real time runs by itself
    // Nothing here waits on the processor's time: the machine need not report it.
    std::uint64_t quiet_us() override { return std::numeric_limits<std::uint64_t>::max(); }

    void sleep_until_us(std::uint64_t t_us) override {
        // A plain sleep to the edge: events are taken after it, at least 70
        // times a second, which keeps the window responsive without waking
        // the processor more often than the frames do.
        std::this_thread::sleep_until(start_ + std::chrono::microseconds(t_us));
        poll_input();
    }

    void poll_input() override {
        check_stop();
        // Input is taken once a frame: the program samples the port once a
        // frame, and each look at the event queue costs a round trip to the
        // X server.
        std::uint64_t frame = platform::frame_at_us(now_us());
        if (polled_ && frame == polled_frame_)
            return;
        polled_ = true;
        polled_frame_ = frame;
        advance_virtual_sticks();
        take_events();
        choice_.take_frame(*m_, frame, typed_, [this] {
            live_sticks live{ports_.a().read(), std::nullopt};
            if (ports_.b() != nullptr)
                live.b = ports_.b()->read();
            return live;
        });
        typed_.clear();
        update_status();
        check_stop();
    }

    void wait_for_key() override {
        // The machine does not present while the program waits for a key:
        // the window keeps its own frames (the cursor blinks, an exposed
        // window is drawn again).
        while (m_->keys_queued() == 0) {
            std::uint64_t next = platform::frame_start_us(platform::frame_at_us(now_us()) + 1);
            sleep_until_us(next);
            show();
        }
    }

    void present(const platform::machine&) override { show(); }

  private:
    // Stick A: --joystick, or the first of two virtual devices when it names none.
    static joystick_choice choice_of_a(const launch_options& options, const virtual_joystick* a,
                                       const virtual_joystick* b) {
        joystick_choice choice{options.joystick_index, options.joystick_name};
        if (!choice.index && choice.name.empty() && a != nullptr && b != nullptr)
            choice.name = a->name();
        return choice;
    }
    // Stick B: --joystick-b, or the second virtual device; nullopt for one stick.
    static std::optional<joystick_choice> choice_of_b(const launch_options& options,
                                                      const virtual_joystick* b) {
        if (!options.two_sticks())
            return std::nullopt;
        joystick_choice choice{options.joystick_b_index, options.joystick_b_name};
        if (!choice.index && choice.name.empty() && b != nullptr)
            choice.name = b->name();
        return choice;
    }

    bool any_plugged() const { return ports_.any_plugged(); }

    void advance_virtual_sticks() {
        for (virtual_joystick* v : {virtual_stick_.get(), virtual_stick_b_.get()})
            if (v != nullptr)
                v->advance(host_frame());
    }

    [[noreturn]] void stop(int code, const char* reason) {
        aborted_ = true;
        throw platform::host_abort{code, reason};
    }

    void check_stop() {
        if (int sig = pending_stop_signal(); sig != 0)
            stop(stop_signal_exit_code(sig), stop_signal_reason(sig));
        if (close_requested_)
            stop(exit_window_closed, "the window was closed");
    }

    std::uint64_t since_us(std::chrono::steady_clock::time_point t) const {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - t)
                                              .count());
    }
    std::uint64_t host_us() const { return since_us(opened_); }
    std::uint64_t host_frame() const { return platform::frame_at_us(host_us()); }
    void sleep_to_next_host_frame() const {
        std::this_thread::sleep_until(
            opened_ + std::chrono::microseconds(platform::frame_start_us(host_frame() + 1)));
    }

    // The events of the frame: keys and text to the keyboard, joysticks
    // plugged in and out to the port, the window's own to the window.
    void take_events() {
        SDL_Event e{};
        while (SDL_PollEvent(&e) != 0) {
            if (keyboard_input::verdict v = keyboard_.take(e, host_us());
                v != keyboard_input::verdict::not_a_key) {
                window_key(v);
                continue;
            }
            take_window_event(e);
            switch (e.type) {
                case SDL_JOYDEVICEADDED:
                    ports_.device_added(e.jdevice.which, stderr);
                    break;
                case SDL_JOYDEVICEREMOVED:
                    ports_.device_removed(e.jdevice.which);
                    break;
                default:
                    break;
            }
        }
        keyboard_.end_of_events(host_us(), typed_);
    }

    // The window's own keys.
    void window_key(keyboard_input::verdict v) {
        if (v == keyboard_input::verdict::toggle_fullscreen)
            toggle_fullscreen();
        else if (v == keyboard_input::verdict::toggle_inspector)
            toggle_inspector();
    }

    // The close button and the window's need to be drawn again.
    void take_window_event(const SDL_Event& e) {
        if (e.type == SDL_QUIT)
            close_requested_ = true;
        if (e.type != SDL_WINDOWEVENT)
            return;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            close_requested_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            window_dirty_ = true;
    }

    // No joystick at start: the waiting screen, until one is plugged in (the
    // one --joystick names, if it names one) or D gives the demo stick; Esc
    // or Q ends the run with 0, as a user's quit.
    void wait_for_a_stick() {
        const std::vector<std::uint8_t> screen = waiting_screen_cells(options_.joystick_name);
        for (;;) {
            check_stop();
            advance_virtual_sticks();
            take_events();
            check_stop();
            bool quit = false;
            for (const platform::keystroke& k : typed_) {
                waiting_key key = waiting_key_of(k);
                if (key == waiting_key::demo)
                    choice_.start_demo();
                quit = quit || key == waiting_key::quit;
            }
            typed_.clear();  // the program has not started: they are not its keys
            if (quit)
                stop(0, "quit while waiting for a joystick");
            if (!choice_.needs_live_stick() || any_plugged())
                break;
            update_status();
            refresh_panel();
            if (parts_.display->present_cells(screen, window_dirty_))
                window_dirty_ = false;
            sleep_to_next_host_frame();
        }
        waiting_ = false;
        window_dirty_ = true;
    }

    // The program failed (a fatal screen, the tester's word that no stick
    // answers): its last screen stays until a key or the close button, then
    // the run ends with `code`. A signal still ends it at once.
    int hold_last_screen(int code) {
        ended_code_ = code;
        ended_ = true;
        update_status();
        window_dirty_ = true;
        for (;;) {
            if (int sig = pending_stop_signal(); sig != 0) {
                std::fprintf(stderr, "testmanette: %s\n", stop_signal_reason(sig));
                return stop_signal_exit_code(sig);
            }
            if (close_requested_)  // with the program's last frame, or since
                return code;
            SDL_Event e{};
            while (SDL_PollEvent(&e) != 0) {
                keyboard_input::verdict v = keyboard_.take(e, host_us());
                if (v == keyboard_input::verdict::toggle_fullscreen ||
                    v == keyboard_input::verdict::toggle_inspector) {
                    window_key(v);
                } else if (v != keyboard_input::verdict::not_a_key) {
                    // A key pressed now; not the repeat of one held from before.
                    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
                        !is_modifier(e.key.keysym.scancode))
                        return code;
                } else {
                    take_window_event(e);
                }
            }
            show();
            sleep_to_next_host_frame();
        }
    }

    // What the title and standard error say about the port now, into `s`
    // (its strings keep their room: a look once a frame allocates nothing).
    void status_into(window_status& s) const {
        using kind = window_status::kind;
        auto said = [&s](kind what, const std::string& name = {},
                         device_layout layout = device_layout::own_numbering, int code = 0) {
            s.what = what;
            s.name.assign(name);
            s.layout = layout;
            s.exit_code = code;
            s.name_b.clear();
            s.layout_b = device_layout::own_numbering;
            s.a_plugged = false;
            s.b_plugged = false;
        };
        if (ended_)
            return said(kind::ended, {}, device_layout::own_numbering, ended_code_);
        if (choice_.driving() == input_choice::driver::replay)
            return said(kind::script, options_.script.filename().string());
        if (choice_.driving() == input_choice::driver::demo)
            return said(kind::demo);
        if (model_.name == "none")
            return said(kind::nothing);
        const joystick_port& a = ports_.a();
        const joystick_port* b = ports_.b();
        if (b != nullptr && (any_plugged() || !a.name().empty() || !b->name().empty())) {
            said(kind::pair, a.name(), a.layout());
            s.name_b.assign(b->name());
            s.layout_b = b->layout();
            s.a_plugged = a.plugged();
            s.b_plugged = b->plugged();
            return;
        }
        if (a.plugged())
            return said(kind::device, a.name(), a.layout());
        if (!a.name().empty())
            return said(kind::unplugged, a.name());
        return said(kind::waiting, options_.joystick_name);
    }

    void update_status() {
        status_into(status_now_);
        if (said_ && *said_ == status_now_)
            return;
        SDL_SetWindowTitle(parts_.window.get(), window_title(status_now_).c_str());
        std::fprintf(stderr, "%s\n", status_line(status_now_).c_str());
        said_ = status_now_;
    }

    void toggle_fullscreen() {
        SDL_Window* w = parts_.window.get();
        bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        window_dirty_ = true;
    }

    // Alt+I: the panel shows or goes, and the window grows or shrinks by its
    // width (a full-screen or maximised window keeps its size: the screen
    // makes room).
    void toggle_inspector() {
        inspector_shown_ = !inspector_shown_;
        window_dirty_ = true;
        panel_frame_ = std::numeric_limits<std::uint64_t>::max();  // its lines again now
        SDL_Window* w = parts_.window.get();
        if ((SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0)
            return;
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        window_size wanted{width, height};
        if (inspector_shown_) {
            wanted.w += panel_width_at(height);
            SDL_Rect usable{};
            if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &usable) == 0)
                wanted = fit_to_display(wanted, usable.w, usable.h);
        } else {
            wanted.w = std::max(1, width - panel_width_at(height));
        }
        SDL_SetWindowSize(w, wanted.w, wanted.h);
    }

    // The panel's lines every panel_refresh_frames frames of host time,
    // while it shows (at once when it comes): the devices as SDL reports
    // them (none with a script or the demo stick) and the inspector's
    // figures (none before the program runs). The tester's screen is still
    // drawn every frame; figures that change with every frame of a moving
    // stick would otherwise be laid out, painted and sent 70 times a second,
    // faster than they can be read.
    void refresh_panel() {
        if (!inspector_shown_) {
            parts_.display->set_panel(nullptr);
            return;
        }
        const std::uint64_t frame = host_frame();
        if (parts_.display->panel_shown() && panel_frame_ <= frame &&
            frame - panel_frame_ < panel_refresh_frames)
            return;
        panel_frame_ = frame;
        std::vector<device_view> devices;
        if (choice_.driving() == input_choice::driver::live) {
            devices.push_back(ports_.a().view());
            if (ports_.b() != nullptr)
                devices.push_back(ports_.b()->view());
        }
        const port_figures figures =
            inspector() != nullptr ? inspector()->figures() : port_figures{};
        panel_lines_ = inspector_panel_lines(devices, figures, panel_text_columns);
        parts_.display->set_panel(&panel_lines_);
    }

    // Draws the display when it changed since the last frame drawn, or when
    // the window needs it.
    void show() {
        refresh_panel();
        if (!parts_.display->present(*m_, platform::frame_at_us(now_us()), window_dirty_))
            return;
        window_dirty_ = false;
        if (report_first_frame_) {
            report_first_frame_ = false;
            report_first_frame();
        }
    }

    const launch_options& options_;
    const stick_model& model_;
    window_parts parts_;

    port_leads ports_;      // one stick, or the two of a Y-cable
    input_choice choice_;   // the replay, the demo stick or the devices
    bool waiting_ = false;  // no joystick at start: the waiting screen comes first
    std::unique_ptr<virtual_joystick> virtual_stick_;
    std::unique_ptr<virtual_joystick> virtual_stick_b_;
    std::unique_ptr<recording_file> recording_;  // --record
    bool output_error_ = false;

    bool inspector_shown_ = false;
    std::uint64_t panel_frame_ = std::numeric_limits<std::uint64_t>::max();  // lines taken then
    std::vector<std::string> panel_lines_;

    keyboard_input keyboard_{};
    std::vector<platform::keystroke> typed_;  // the frame's keystrokes, delivered at once

    platform::machine* m_ = nullptr;
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point start_ = opened_;
    bool window_dirty_ = true;
    bool close_requested_ = false;
    bool aborted_ = false;  // the host ended the run (a signal, the close button, a quit)
    bool ended_ = false;    // the program failed and its last screen is held
    int ended_code_ = 0;
    std::optional<window_status> said_;  // the status last put in the title
    window_status status_now_;           // the status as of the last look
    bool polled_ = false;
    std::uint64_t polled_frame_ = 0;
    bool report_first_frame_ = false;
};

// The window at its first size, and the presenter --renderer asks for; 0,
// or the exit code after the message.
int open_window(const launch_options& options, window_parts& parts) {
    int driver = -1;
    if (!options.renderer.empty()) {
        driver = render_driver_index(options.renderer);
        if (driver == -2) {
            std::fprintf(stderr, "testmanette: --renderer: SDL has no renderer %s (it has: %s)\n",
                         host::quoted(options.renderer).c_str(), render_driver_names().c_str());
            return exit_usage;
        }
    }
    window_size size = initial_window_size(options.scale, options.aspect);
    if (options.inspect)
        size.w += panel_width_at(size.h);  // the inspector's panel beside the screen
    if (SDL_Rect usable{}; SDL_GetDisplayUsableBounds(0, &usable) == 0)
        size = fit_to_display(size, usable.w, usable.h);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    parts.window.reset(SDL_CreateWindow(first_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        size.w, size.h, flags));
    if (!parts.window) {
        std::fprintf(stderr, "testmanette: the window cannot be opened: %s\n", SDL_GetError());
        return exit_no_display;
    }
    if (driver >= 0) {
        renderer_ptr renderer(SDL_CreateRenderer(parts.window.get(), driver, 0));
        if (!renderer) {
            std::fprintf(stderr, "testmanette: --renderer %s cannot be started: %s\n",
                         host::quoted(options.renderer).c_str(), SDL_GetError());
            return exit_no_display;
        }
        parts.display =
            make_renderer_presenter(std::move(renderer), options.aspect, options.scaler);
    } else {
        parts.display = make_surface_presenter(parts.window.get(), options.aspect, options.scaler);
    }
    return 0;
}

// The test-only virtual devices: none, one, or the two sticks of a Y-cable
// (named " A" and " B" then).
struct virtual_sticks {
    std::unique_ptr<virtual_joystick> a;
    std::unique_ptr<virtual_joystick> b;
    const char* option_a = "--virtual-joystick";
    const char* option_b = "--virtual-joystick";

    // Attaches them; false after a line on stderr.
    bool start() {
        const std::pair<virtual_joystick*, const char*> devices[] = {{a.get(), option_a},
                                                                     {b.get(), option_b}};
        for (const auto& [device, option] : devices) {
            std::string error;
            if (device != nullptr && !device->start(&error)) {
                std::fprintf(stderr, "testmanette: %s: %s\n", option, error.c_str());
                return false;
            }
        }
        return true;
    }
};

int list_devices(const launch_options& options, virtual_sticks sticks) {
    sdl_library sdl(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    if (!sdl.ok()) {
        std::fprintf(stderr, "testmanette: --list-joysticks: %s\n", SDL_GetError());
        return exit_no_display;
    }
    if (!sticks.start())
        return exit_usage;
    list_joysticks(stdout, options.raw_axes);
    sticks.b.reset();
    sticks.a.reset();
    return 0;
}

}  // namespace

int run_window(const launch_options& options) {
    const stick_model* model = chosen_stick_model(options, stderr);
    if (model == nullptr)
        return exit_usage;
    std::optional<script> replay;
    if (int refused = load_played_script(options, replay, stderr))
        return refused;
    virtual_sticks sticks;
    try {
        const bool pair = !options.virtual_joystick_b.empty();
        if (!options.virtual_joystick.empty())
            sticks.a = std::make_unique<virtual_joystick>(
                load_script(options.virtual_joystick), options.virtual_gamepad, pair ? " A" : "");
        if (pair)
            sticks.b = std::make_unique<virtual_joystick>(load_script(options.virtual_joystick_b),
                                                          options.virtual_gamepad_b, " B");
    } catch (const script_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return exit_usage;
    }
    sticks.option_a = options.virtual_gamepad ? "--virtual-gamepad" : "--virtual-joystick";
    sticks.option_b = options.virtual_gamepad_b ? "--virtual-gamepad" : "--virtual-joystick";

    set_hints(options);
    if (options.list_joysticks)
        return list_devices(options, std::move(sticks));

    if (int refused = check_outputs(options, replay ? &*replay : nullptr, stderr))
        return refused;
    std::unique_ptr<recording_file> recording;
    if (!options.record.empty()) {
        recording = std::make_unique<recording_file>();
        std::string error;
        if (!recording->open(options.record, options.stick, &error)) {
            std::fprintf(stderr, "testmanette: --record: %s\n", error.c_str());
            return exit_output_error;
        }
    }

    sdl_library sdl(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    if (!sdl.ok()) {
        std::fprintf(stderr, "testmanette: no window can be opened (%s); --headless runs without\n",
                     SDL_GetError());
        return exit_no_display;
    }
    if (!on_a_display()) {
        std::fprintf(stderr,
                     "testmanette: no display to open a window on; --headless runs without\n");
        return exit_no_display;
    }
    SDL_JoystickEventState(SDL_ENABLE);
    if (!sticks.start())
        return exit_usage;

    window_parts parts;
    if (int refused = open_window(options, parts))
        return refused;
    SDL_StartTextInput();

    stop_signal_scope signals;
    window_host h(options, *model, std::move(parts), std::move(replay), std::move(sticks.a),
                  std::move(sticks.b), std::move(recording));
    h.open_devices();
    return run_program(options, h);
}

}  // namespace host
