// Setting the window up: SDL, the window and its presenter, the devices, then
// the run on window_host.
#include "host/sdl/window.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/common/launch.h"
#include "host/common/quoted.h"
#include "host/common/script.h"
#include "host/common/stop_signal.h"
#include "host/sdl/display.h"
#include "host/sdl/joysticks.h"
#include "host/sdl/pad_mapper.h"
#include "host/sdl/virtual_joystick.h"
#include "host/sdl/window_host.h"
#include "host/sticks/stick_models.h"

namespace host {

namespace {

constexpr const char* first_title = "TestManette";  // until the status is known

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
    // Without --scale, the desktop's scale factor scales the default, as it
    // does every other program of a HiDPI desktop.
    const int scale = options.scale != 0
                          ? options.scale
                          : default_window_scale(desktop_scale_factor(
                                std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR")));
    window_size size = initial_window_size(scale, options.aspect);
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

// The gamepad mappings kept by the window's mapping, handed to SDL before any
// device is opened; 0, or the exit code after the message.
int read_mappings(const launch_options& options) {
    const std::filesystem::path file =
        options.mappings.empty() ? default_mappings_file() : options.mappings;
    std::error_code ec;
    if (file.empty() || (options.mappings.empty() && !std::filesystem::exists(file, ec)))
        return 0;
    // SDL refuses a file with nothing in it, which holds no mapping to miss.
    if (std::filesystem::file_size(file, ec) == 0 && !ec)
        return 0;
    if (SDL_GameControllerAddMappingsFromFile(file.c_str()) >= 0)
        return 0;
    std::fprintf(stderr, "testmanette: %s%s cannot be read: %s\n",
                 options.mappings.empty() ? "" : "--mappings: ",
                 host::quoted(file.string()).c_str(), SDL_GetError());
    // The default file at fault does not stop the tester.
    return options.mappings.empty() ? 0 : exit_usage;
}

int list_devices(const launch_options& options, virtual_sticks sticks) {
    sdl_library sdl(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    if (!sdl.ok()) {
        std::fprintf(stderr, "testmanette: --list-joysticks: %s\n", SDL_GetError());
        return exit_no_display;
    }
    // The layout each device would get in the window, the kept mappings counted.
    if (int refused = read_mappings(options))
        return refused;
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

    // --mappings names a file that must be there; the default one may not be yet.
    if (!options.mappings.empty()) {
        std::FILE* f = std::fopen(options.mappings.c_str(), "rb");
        if (f == nullptr) {
            std::fprintf(stderr, "testmanette: --mappings: %s cannot be read: %s\n",
                         host::quoted(options.mappings.string()).c_str(), std::strerror(errno));
            return exit_usage;
        }
        std::fclose(f);
    }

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
    if (int refused = read_mappings(options))
        return refused;
    if (!sticks.start())
        return exit_usage;

    window_parts parts;
    if (int refused = open_window(options, parts))
        return refused;
    SDL_StartTextInput();

    stop_signal_scope signals;
    window_host h(options, *model, std::move(parts), std::move(replay), std::move(sticks),
                  std::move(recording));
    h.open_devices();
    return run_program(options, h);
}

int window_main(int argc, char** argv) {
    try {
        launch_options options = parse_options(argc, argv);
        if (options.dos_directory.empty())
            options.dos_directory = picture_folder(launcher_folder(argc > 0 ? argv[0] : nullptr));
        return run_window(options);
    } catch (const usage_error& e) {
        std::fprintf(stderr, "testmanette: %s\n", e.what());
        return exit_usage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testmanette: internal error: %s\n", e.what());
        return exit_internal_error;
    } catch (...) {
        std::fputs("testmanette: internal error\n", stderr);
        return exit_internal_error;
    }
}

}  // namespace host
