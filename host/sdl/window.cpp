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

#include "host/common/launch.h"
#include "host/common/quoted.h"
#include "host/common/screen.h"
#include "host/common/script.h"
#include "host/common/script_runner.h"
#include "host/common/stop_signal.h"
#include "host/png/png_file.h"
#include "host/sdl/demo_stick.h"
#include "host/sdl/display.h"
#include "host/sdl/joysticks.h"
#include "host/sdl/keyboard.h"
#include "host/sdl/recorder.h"
#include "host/sticks/stick_models.h"

namespace host {

namespace {

constexpr const char* window_title = "TestManette";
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
// keeps the recording, and has the presenter draw what the machine shows.
class window_host final : public launch_host, private script_sink {
  public:
    window_host(const launch_options& options, const stick_model& model, window_parts parts,
                std::optional<script> replay, std::unique_ptr<virtual_joystick> virtual_stick,
                std::unique_ptr<recording_file> recording)
        : options_(options),
          model_(model),
          parts_(std::move(parts)),
          port_(joystick_choice{options.joystick_index, options.joystick_name}),
          virtual_stick_(std::move(virtual_stick)),
          recording_(std::move(recording)),
          report_first_frame_(std::getenv(first_frame_variable) != nullptr) {
        if (replay)
            player_.emplace(std::move(*replay), model, stderr);
    }

    // Before the program runs: the devices present at start.
    void open_devices() {
        port_.open_at_start(stderr);
        if (!port_.plugged() && !options_.demo && !player_)
            std::fputs(
                "testmanette: no joystick found: the port is empty until one is plugged in "
                "(--demo plays a stick by itself)\n",
                stderr);
    }

    void attach(platform::machine& m) override {
        m_ = &m;
        start_ = std::chrono::steady_clock::now();
        poll_input();
    }

    int finish(platform::machine& m, int code) override {
        m_ = &m;
        if (player_) {
            player_->run_at_end(*this);
            code = player_->exit_code(code);
        }
        if (std::string error; recording_ && !recording_->finish(&error)) {
            std::fprintf(stderr, "testmanette: --record: %s\n", error.c_str());
            output_error_ = true;
        }
        return output_error_ ? exit_output_error : code;
    }

    std::uint64_t now_us() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start_)
                                              .count());
    }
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
        if (virtual_stick_)
            virtual_stick_->advance(frame);
        take_events();
        for (const platform::keystroke& k : typed_)
            deliver_key(frame, k);
        typed_.clear();
        if (player_)
            player_->run_due(frame, *this);

        controller_state c = player_         ? player_->stick().controller
                             : options_.demo ? demo_controller(frame)
                                             : port_.read();
        m_->plug_game_port(player_ ? player_->port_input() : to_game_port(model_, c));
        if (recording_)
            recording_->controller(frame, c);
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
    [[noreturn]] void stop(int code, const char* reason) {
        throw platform::host_abort{code, reason};
    }

    void check_stop() {
        if (int sig = pending_stop_signal(); sig != 0)
            stop(stop_signal_exit_code(sig), stop_signal_reason(sig));
        if (close_requested_)
            stop(exit_window_closed, "the window was closed");
    }

    // The events of the frame: keys and text to the keyboard, joysticks
    // plugged in and out to the port, the window's own to the window.
    void take_events() {
        SDL_Event e{};
        while (SDL_PollEvent(&e) != 0) {
            if (keyboard_input::verdict v = keyboard_.take(e, now_us());
                v != keyboard_input::verdict::not_a_key) {
                if (v == keyboard_input::verdict::toggle_fullscreen)
                    toggle_fullscreen();
                continue;
            }
            switch (e.type) {
                case SDL_QUIT:
                    close_requested_ = true;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                        close_requested_ = true;
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        window_dirty_ = true;
                    break;
                case SDL_JOYDEVICEADDED:
                    port_.device_added(e.jdevice.which, stderr);
                    break;
                case SDL_JOYDEVICEREMOVED:
                    port_.device_removed(e.jdevice.which);
                    break;
                default:
                    break;
            }
        }
        keyboard_.end_of_events(now_us(), typed_);
    }

    void deliver_key(std::uint64_t frame, platform::keystroke k) {
        m_->push_key(k);
        if (recording_)
            recording_->key(frame, k);
    }

    // The replay's lines, through the script runner. Its keys go in as typed
    // in the frame being polled; the port is plugged once a frame, after them.
    void key(const platform::keystroke& k) override { deliver_key(polled_frame_, k); }
    void port(const platform::game_port_input&) override {}
    const platform::machine& shown() const override { return *m_; }
    bool write_picture(const std::filesystem::path& file, const rgb_image& image,
                       std::string* error) override {
        return write_png(file.string(), image, error);
    }

    void toggle_fullscreen() {
        SDL_Window* w = parts_.window.get();
        bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        window_dirty_ = true;
    }

    // Draws the display when it changed since the last frame drawn, or when
    // the window needs it.
    void show() {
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

    joystick_port port_;
    std::unique_ptr<virtual_joystick> virtual_stick_;
    std::optional<script_runner> player_;
    std::unique_ptr<recording_file> recording_;  // --record
    bool output_error_ = false;

    keyboard_input keyboard_{};
    std::vector<platform::keystroke> typed_;  // the frame's keystrokes, delivered at once

    platform::machine* m_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool window_dirty_ = true;
    bool close_requested_ = false;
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
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    parts.window.reset(SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.w, size.h, flags));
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
        parts.display = make_renderer_presenter(std::move(renderer), options.aspect);
    } else {
        parts.display = make_surface_presenter(parts.window.get(), options.aspect);
    }
    return 0;
}

int list_devices(std::unique_ptr<virtual_joystick> virtual_stick) {
    sdl_library sdl(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    if (!sdl.ok()) {
        std::fprintf(stderr, "testmanette: --list-joysticks: %s\n", SDL_GetError());
        return exit_no_display;
    }
    std::string error;
    if (virtual_stick && !virtual_stick->attach(&error)) {
        std::fprintf(stderr, "testmanette: --virtual-joystick: %s\n", error.c_str());
        return exit_usage;
    }
    list_joysticks(stdout);
    virtual_stick.reset();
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
    std::unique_ptr<virtual_joystick> virtual_stick;
    try {
        if (!options.virtual_joystick.empty())
            virtual_stick =
                std::make_unique<virtual_joystick>(load_script(options.virtual_joystick));
    } catch (const script_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return exit_usage;
    }

    set_hints(options);
    if (options.list_joysticks)
        return list_devices(std::move(virtual_stick));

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
    if (virtual_stick) {
        std::string error;
        if (!virtual_stick->attach(&error)) {
            std::fprintf(stderr, "testmanette: --virtual-joystick: %s\n", error.c_str());
            return exit_usage;
        }
    }

    window_parts parts;
    if (int refused = open_window(options, parts))
        return refused;
    SDL_StartTextInput();

    stop_signal_scope signals;
    window_host h(options, *model, std::move(parts), std::move(replay), std::move(virtual_stick),
                  std::move(recording));
    h.open_devices();
    return run_program(options, h);
}

}  // namespace host
