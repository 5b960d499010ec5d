#include "host/sdl/window_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>

#include "host/common/gamepad.h"
#include "host/common/stop_signal.h"
#include "host/png/png_file.h"
#include "host/sdl/device_choice.h"

namespace host {

namespace {

// The title's end while a stick's axes have not been swept.
constexpr const char* sweep_title = " - move the stick over its whole range";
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

// A replay's shots are PNG files.
bool write_shot(const output_place& place, const rgb_image& image, std::string* error) {
    return write_png(place, image, error);
}

// Keys that type nothing by themselves: they do not close a failed run's
// last screen (Alt is half of Alt+Enter).
bool is_modifier(SDL_Scancode k) {
    return (k >= SDL_SCANCODE_LCTRL && k <= SDL_SCANCODE_RGUI) || k == SDL_SCANCODE_CAPSLOCK ||
           k == SDL_SCANCODE_NUMLOCKCLEAR || k == SDL_SCANCODE_SCROLLLOCK || k == SDL_SCANCODE_MODE;
}

std::string cut_to(std::string s, std::size_t columns) {
    if (s.size() > columns)
        s.resize(columns);
    return s;
}

}  // namespace

window_size fit_with_decorations(SDL_Window* w, window_size wanted) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &usable) != 0)
        return wanted;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    return fit_to_display(wanted, usable.w - left - right, usable.h - top - bottom);
}

window_host::window_host(const launch_options& options, const stick_model& model,
                         window_parts parts, std::optional<script> replay, virtual_sticks sticks,
                         std::unique_ptr<recording_file> recording)
    : options_(options),
      model_(model),
      parts_(std::move(parts)),
      ports_(choice_of_a(options, sticks), choice_of_b(options, sticks), options.raw_axes),
      choice_(model, options.demo, std::move(replay), write_shot, stderr),
      sticks_(std::move(sticks)),
      recording_(std::move(recording)),
      report_first_frame_(std::getenv(first_frame_variable) != nullptr) {
    choice_.record_to(recording_.get());
    panel_.shown = options.inspect;
}

void window_host::open_devices() {
    ports_.open_at_start(stderr);
    // --stick none and a script need no device; --demo brings its own.
    if (!any_plugged() && choice_.needs_live_stick()) {
        mode_ = waiting{waiting_screen_cells(options_.joystick_name)};
    }
    update_status();
}

void window_host::attach(platform::machine& m) {
    m_ = &m;
    if (in<waiting>())
        own_frames();  // until the program is to run: the other ends throw
    start_ = std::chrono::steady_clock::now();
    poll_input();
}

int window_host::finish(platform::machine& m, int code) {
    m_ = &m;
    // The program ended by itself, and failed: its last screen stays.
    const bool failed = !aborted_ && code != 0;
    code = choice_.finish(m, code);
    if (std::string error; recording_ && !recording_->finish(&error)) {
        std::fprintf(stderr, "testmanette: --record: %s\n", error.c_str());
        code = exit_output_error;
    }
    // A signal during the replay's "end" lines (the runner stops at it)
    // ends the run as the signal.
    if (int sig = pending_stop_signal(); sig != 0 && !aborted_) {
        std::fprintf(stderr, "testmanette: %s\n", stop_signal_reason(sig));
        return stop_signal_exit_code(sig);
    }
    return failed ? hold_last_screen(code) : code;
}

void window_host::sleep_until_us(std::uint64_t t_us) {
    // A plain sleep to the edge: events are taken after it, at least 70
    // times a second, which keeps the window responsive without waking the
    // processor more often than the frames do.
    std::this_thread::sleep_until(start_ + std::chrono::microseconds(t_us));
    poll_input();
}

void window_host::poll_input() {
    check_stop();
    // Input is taken once a frame: the program samples the port once a
    // frame, and each look at the event queue costs a round trip to the X
    // server.
    const std::uint64_t frame = platform::frame_at_us(now_us());
    if (polled_frame_ == frame)
        return;
    polled_frame_ = frame;
    take_frame(frame);
    check_stop();
}

void window_host::wait_for_key() {
    // The machine does not present while the program waits for a key: the
    // window keeps its own frames (the cursor blinks, an exposed window is
    // drawn again).
    while (m_->keys_queued() == 0) {
        sleep_until_us(platform::frame_start_us(platform::frame_at_us(now_us()) + 1));
        show();
    }
}

std::optional<int> window_host::own_frames() {
    for (;;) {
        if (std::optional<int> code = check_stop())
            return code;
        take_frame(0);
        if (std::optional<int> code = check_stop())
            return code;
        if (in<running>())
            return std::nullopt;
        show();
        sleep_to_next_host_frame();
    }
}

void window_host::take_frame(std::uint64_t frame) {
    sticks_.advance(host_frame());
    take_events();
    if (in<running>()) {
        choice_.take_frame(*m_, frame, typed_, [this] {
            live_sticks live{ports_.a().read(), std::nullopt};
            if (ports_.b() != nullptr)
                live.b = ports_.b()->read();
            return live;
        });
    } else if (waiting* w = std::get_if<waiting>(&mode_)) {
        // The program has not started: the keys are the waiting screen's.
        for (const platform::keystroke& k : typed_) {
            const waiting_key key = waiting_key_of(k);
            if (key == waiting_key::demo)
                choice_.start_demo();
            w->quit = w->quit || key == waiting_key::quit;
        }
        if (!w->quit && (!choice_.needs_live_stick() || any_plugged())) {
            mode_ = running{};
            window_dirty_ = true;
        }
    }
    // Holding: a key pressed now ends the hold (take_events).
    typed_.clear();
    // A stick's axes read off centre until each has been moved over its
    // range (the tester's calibration): the title says so until then,
    // looked at a few times a second.
    if (in<running>() && choice_.driving() == input_choice::driver::live &&
        inspector() != nullptr && host_frame() % 8 == 0) {
        const bool needed = axes_need_sweep(inspector()->figures());
        if (needed && !sweep_needed_)
            std::fprintf(stderr,
                         "testmanette: move the stick over its whole range: until each "
                         "axis has been swept, the tester reads it off centre\n");
        if (needed != sweep_needed_)
            title_.said.reset();  // the title again
        sweep_needed_ = needed;
    }
    update_status();
}

// The events of the frame: keys and text to the keyboard, joysticks plugged
// in and out to the port, the window's own to the window.
void window_host::take_events() {
    const std::uint64_t now = since_us(opened_);
    SDL_Event e{};
    while (SDL_PollEvent(&e) != 0)
        take_event(e, now);
    keyboard_.end_of_events(now, typed_);
    // Each question on standard error too, for a panel out of sight.
    if (mapper_.active() && mapper_.prompt() != mapping_asked_) {
        mapping_asked_ = mapper_.prompt();
        if (!mapping_asked_.empty())
            std::fprintf(stderr, "testmanette: mapping: %s\n", mapping_asked_.c_str());
    }
    if (std::optional<std::string> line = mapper_.finished())
        end_mapping(*line);
    fit_decorations();
}

void window_host::take_event(const SDL_Event& e, std::uint64_t now_us) {
    if (mapping_event(e))
        return;
    if (keyboard_input::verdict v = keyboard_.take(e, now_us);
        v != keyboard_input::verdict::not_a_key) {
        window_key(v);
        // On the held screen, a key pressed now; not the repeat of one
        // held from before.
        holding* h = std::get_if<holding>(&mode_);
        if (h != nullptr && v == keyboard_input::verdict::taken && e.type == SDL_KEYDOWN &&
            e.key.repeat == 0 && !is_modifier(e.key.keysym.scancode))
            h->released = true;
        return;
    }
    take_window_event(e);
    time_update(e);
    if (e.type == SDL_JOYDEVICEADDED)
        ports_.devices_changed(std::nullopt, stderr);
    else if (e.type == SDL_JOYDEVICEREMOVED)
        ports_.devices_changed(e.jdevice.which, stderr);
}

bool window_host::mapping_event(const SDL_Event& e) {
    if (!mapper_.active())
        return false;
    if (e.type == SDL_KEYDOWN) {
        const SDL_Keycode k = e.key.keysym.sym;
        if (e.key.repeat == 0 && k == SDLK_m && (e.key.keysym.mod & KMOD_LALT) != 0) {
            start_or_stop_mapping();
        } else if (e.key.repeat == 0 && (k == SDLK_ESCAPE || k == SDLK_BACKSPACE)) {
            mapper_.skip();
            panel_.taken_at = std::numeric_limits<std::uint64_t>::max();
        }
        return true;  // no key pressed during the mapping reaches the program
    }
    if (e.type == SDL_TEXTINPUT || e.type == SDL_TEXTEDITING)
        return true;
    // Releases still reach the keyboard, which forgets the keys held.
    if (mapper_.take(e))
        panel_.taken_at = std::numeric_limits<std::uint64_t>::max();
    return false;
}

void window_host::start_or_stop_mapping() {
    panel_.taken_at = std::numeric_limits<std::uint64_t>::max();
    if (mapper_.active()) {
        mapper_.stop();
        mapping_said_ = "Mapping stopped";
        return;
    }
    if (choice_.driving() != input_choice::driver::live || !ports_.a().plugged()) {
        mapping_said_ = "Mapping: no device on stick A";
        return;
    }
    mapper_.start(ports_.a().joystick());
    mapping_said_.clear();
    mapping_asked_.clear();
    std::fprintf(stderr,
                 "testmanette: mapping %s: each control of the gamepad layout in turn, Esc or "
                 "Backspace skips one\n",
                 mapper_.device_name().c_str());
    if (!panel_.shown)
        toggle_inspector();
}

// The line is SDL's at once, the device is opened again in its layout, and
// the line is kept for the next runs.
void window_host::end_mapping(const std::string& line) {
    panel_.taken_at = std::numeric_limits<std::uint64_t>::max();
    std::fprintf(stderr, "testmanette: mapping line: %s\n", line.c_str());
    if (SDL_GameControllerAddMapping(line.c_str()) < 0) {
        mapping_said_ = std::string("Mapping refused by SDL: ") + SDL_GetError();
        std::fprintf(stderr, "testmanette: %s\n", mapping_said_.c_str());
        return;
    }
    ports_.reopen_a(stderr);
    const std::filesystem::path file =
        options_.mappings.empty() ? default_mappings_file() : options_.mappings;
    std::string error;
    if (file.empty()) {
        mapping_said_ = "Mapping used, not kept: no HOME";
    } else if (!store_mapping(file, line, &error)) {
        mapping_said_ = "Mapping used, not kept: " + error;
    } else {
        mapping_said_ = "Mapping kept in " + file.string();
    }
    std::fprintf(stderr, "testmanette: %s\n", mapping_said_.c_str());
}

// The window's first size was fitted to the screen without the window
// manager's title bar and borders, which are known only once it has framed
// the window: with them, a window too tall or too wide for the screen takes
// the largest size of its shape that fits, once, in its first second.
void window_host::fit_decorations() {
    if (decoration_looks_ <= 0)
        return;
    --decoration_looks_;
    SDL_Window* w = parts_.window.get();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0 ||
        (top | left | bottom | right) == 0)
        return;
    decoration_looks_ = 0;
    if ((SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0)
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    const window_size fitted = fit_with_decorations(w, {width, height});
    if (fitted.w == width && fitted.h == height)
        return;
    SDL_SetWindowSize(w, fitted.w, fitted.h);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    window_dirty_ = true;
}

// A joystick's report, by its event's timestamp, to its lead's timing.
void window_host::time_update(const SDL_Event& e) {
    SDL_JoystickID which = -1;
    if (e.type == SDL_JOYAXISMOTION)
        which = e.jaxis.which;
    else if (e.type == SDL_JOYHATMOTION)
        which = e.jhat.which;
    else if (e.type == SDL_JOYBALLMOTION)
        which = e.jball.which;
    else if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP)
        which = e.jbutton.which;
    else
        return;
    const joystick_port* leads[2] = {&ports_.a(), ports_.b()};
    for (std::size_t k = 0; k < 2; ++k) {
        if (leads[k] == nullptr || !leads[k]->plugged() || leads[k]->instance() != which)
            continue;
        if (timed_[k] != which) {
            updates_[k].clear();
            timed_[k] = which;
        }
        updates_[k].update(std::uint64_t{e.common.timestamp} * 1000);
    }
}

std::optional<update_figures> window_host::lead_updates(std::size_t k) const {
    const joystick_port* lead = k == 0 ? &ports_.a() : ports_.b();
    if (lead == nullptr || !lead->plugged())
        return std::nullopt;
    return updates_[k].figures_at(sdl_ticks_() * 1000);
}

std::vector<timed_device> window_host::timed_devices(std::uint64_t t_us) const {
    std::vector<timed_device> timed;
    if (const script_runner* replay = choice_.replay()) {
        if (!replay->stick_updates().empty())
            timed.push_back({'A', replay->stick_updates().figures_at(t_us)});
    } else if (choice_.driving() == input_choice::driver::live) {
        for (std::size_t k = 0; k < 2; ++k)
            if (std::optional<update_figures> u = lead_updates(k))
                timed.push_back({static_cast<char>('A' + k), *u});
    }
    return timed;
}

// The window's own keys.
void window_host::window_key(keyboard_input::verdict v) {
    if (v == keyboard_input::verdict::toggle_fullscreen)
        toggle_fullscreen();
    else if (v == keyboard_input::verdict::toggle_inspector)
        toggle_inspector();
    else if (v == keyboard_input::verdict::map_pad)
        start_or_stop_mapping();
    else if (!take_device_key(v, ports_, stderr))
        rumble_.take(v, ports_);
}

// The close button and the window's need to be drawn again.
void window_host::take_window_event(const SDL_Event& e) {
    if (e.type == SDL_QUIT)
        close_requested_ = true;
    if (e.type != SDL_WINDOWEVENT)
        return;
    if (e.window.event == SDL_WINDOWEVENT_CLOSE)
        close_requested_ = true;
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        window_dirty_ = true;
}

std::optional<int> window_host::check_stop() {
    const holding* h = std::get_if<holding>(&mode_);
    const waiting* w = std::get_if<waiting>(&mode_);
    int code = 0;
    const char* reason = nullptr;
    if (int sig = pending_stop_signal(); sig != 0) {
        code = stop_signal_exit_code(sig);
        reason = stop_signal_reason(sig);
    } else if (h != nullptr && (close_requested_ || h->released)) {
        code = h->code;  // with the program's last frame, or since
    } else if (close_requested_) {
        // A user's way out, as Esc is: the run ends as well as it would.
        reason = "the window was closed";
    } else if (w != nullptr && w->quit) {
        reason = "quit while waiting for a joystick";
    } else {
        return std::nullopt;
    }
    if (h == nullptr)
        stop(code, reason);
    if (reason != nullptr)
        std::fprintf(stderr, "testmanette: %s\n", reason);
    return code;
}

void window_host::stop(int code, const char* reason) {
    aborted_ = true;
    throw platform::host_abort{code, reason};
}

// The program failed: its last screen stays until a key or the close
// button, then the run ends with `code`.
int window_host::hold_last_screen(int code) {
    mode_ = holding{code};
    window_dirty_ = true;
    sweep_needed_ = false;
    // The panel beside the screen says that a key closes the window: the
    // window grows for it as for the inspector.
    if (!panel_.shown)
        resize_for_panel(true);
    panel_.taken_at = std::numeric_limits<std::uint64_t>::max();
    update_status();
    return own_frames().value_or(code);
}

// What the title and standard error say about the port now, into `s` (its
// strings keep their room: a look once a frame allocates nothing).
void window_host::status_into(window_status& s) const {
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
    if (const holding* h = std::get_if<holding>(&mode_))
        return said(kind::ended, {}, device_layout::own_numbering, h->code);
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

void window_host::update_status() {
    status_into(title_.now);
    if (title_.said && *title_.said == title_.now)
        return;
    std::string title = window_title(title_.now);
    if (sweep_needed_)
        title += sweep_title;
    SDL_SetWindowTitle(parts_.window.get(), title.c_str());
    if (!title_.said_line || *title_.said_line != title_.now)
        std::fprintf(stderr, "%s\n", status_line(title_.now).c_str());
    title_.said = title_.now;
    title_.said_line = title_.now;
}

void window_host::toggle_fullscreen() {
    SDL_Window* w = parts_.window.get();
    bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_dirty_ = true;
}

// Alt+I: the panel shows or goes, and the window grows or shrinks by its
// width (a full-screen or maximised window keeps its size: the screen makes
// room).
void window_host::toggle_inspector() {
    panel_.shown = !panel_.shown;
    panel_.taken_at = std::numeric_limits<std::uint64_t>::max();  // its lines again now
    window_dirty_ = true;
    // On the held screen the panel stays, with its hint.
    if (!in<holding>())
        resize_for_panel(panel_.shown);
}

void window_host::resize_for_panel(bool with_panel) {
    SDL_Window* w = parts_.window.get();
    if ((SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0)
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    window_size wanted{width, height};
    if (with_panel) {
        wanted.w += panel_width_at(height);
        wanted = fit_with_decorations(w, wanted);
    } else {
        wanted.w = std::max(1, width - panel_width_at(height));
    }
    SDL_SetWindowSize(w, wanted.w, wanted.h);
}

// The panel's lines every panel_refresh_frames frames of host time, while it
// shows (at once when it comes): the devices as SDL reports them (none with a
// script or the demo stick) and the inspector's figures (none before the
// program runs). The tester's screen is still drawn every frame; figures
// that change with every frame of a moving stick would otherwise be laid
// out, painted and sent 70 times a second, faster than they can be read.
void window_host::refresh_panel() {
    const holding* held = std::get_if<holding>(&mode_);
    if (!panel_.shown && held == nullptr) {
        parts_.display->set_panel(nullptr);
        return;
    }
    const std::uint64_t frame = host_frame();
    if (parts_.display->panel_shown() && panel_.taken_at <= frame &&
        frame - panel_.taken_at < panel_refresh_frames)
        return;
    panel_.taken_at = frame;
    std::vector<device_view> devices;
    if (choice_.driving() == input_choice::driver::live) {
        // With two devices each is half of a Y-cable, not the model's table.
        devices.push_back(ports_.a().view(ports_.b() == nullptr ? &model_ : nullptr));
        if (ports_.b() != nullptr)
            devices.push_back(ports_.b()->view());
        for (std::size_t k = 0; k < devices.size(); ++k) {
            devices[k].updates = lead_updates(k);
            devices[k].rumble = rumble_.answer(k);
        }
    }
    panel_.lines.clear();
    if (held != nullptr) {
        panel_.lines = held_panel_lines(held->code, explanation_, panel_text_columns);
        if (!panel_.shown) {
            parts_.display->set_panel(&panel_.lines);
            return;
        }
        panel_.lines.emplace_back();
    }
    // The mapping's question first, where the eye is.
    if (mapper_.active()) {
        panel_.lines.push_back(cut_to("Mapping " + mapper_.device_name(), panel_text_columns));
        panel_.lines.push_back(cut_to(mapper_.prompt(), panel_text_columns));
        panel_.lines.push_back(cut_to("Esc/Backspace: skip, Alt+M: stop", panel_text_columns));
        panel_.lines.emplace_back();
    } else if (!mapping_said_.empty()) {
        panel_.lines.push_back(cut_to(mapping_said_, panel_text_columns));
        panel_.lines.emplace_back();
    }
    const port_figures figures = inspector() != nullptr ? inspector()->figures() : port_figures{};
    for (std::string& line : inspector_panel_lines(devices, figures, panel_text_columns))
        panel_.lines.push_back(std::move(line));
    // Where the device's controls go on the port with this model, from the
    // model's own table (a gamepad in its layout, a stick in its numbering).
    if (choice_.driving() == input_choice::driver::live && ports_.b() == nullptr &&
        model_.name != "none") {
        const bool gamepad = ports_.a().layout() == device_layout::gamepad;
        panel_.lines.emplace_back();
        for (std::string& line :
             legend_panel_lines(model_, gamepad ? gamepad_legend(model_) : stick_legend(model_),
                                panel_text_columns))
            panel_.lines.push_back(std::move(line));
    }
    // Every device present, and which stick has it.
    if (choice_.driving() == input_choice::driver::live) {
        panel_.lines.emplace_back();
        for (std::string& line : device_choice_lines(ports_, panel_text_columns))
            panel_.lines.push_back(std::move(line));
    }
    // The sticks' trails last, at the foot of the panel's second column.
    if (inspector() != nullptr) {
        panel_.lines.emplace_back();
        for (std::string& line : trail_panel_lines(*inspector(), panel_text_columns))
            panel_.lines.push_back(std::move(line));
    }
    parts_.display->set_panel(&panel_.lines);
}

// Draws the mode's screen when it changed since the last frame drawn, or
// when the window needs it.
void window_host::show() {
    refresh_panel();
    int width = 0, height = 0;
    SDL_GetWindowSize(parts_.window.get(), &width, &height);
    parts_.display->set_panel_rows(panel_rows_at(height));
    if (const waiting* w = std::get_if<waiting>(&mode_)) {
        if (parts_.display->present_cells(w->screen, window_dirty_))
            window_dirty_ = false;
        return;
    }
    if (!parts_.display->present(*m_, platform::frame_at_us(now_us()), window_dirty_))
        return;
    window_dirty_ = false;
    if (report_first_frame_) {
        report_first_frame_ = false;
        report_first_frame();
    }
}

std::uint64_t window_host::since_us(std::chrono::steady_clock::time_point t) const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t)
            .count());
}

void window_host::sleep_to_next_host_frame() const {
    std::this_thread::sleep_until(
        opened_ + std::chrono::microseconds(platform::frame_start_us(host_frame() + 1)));
}

}  // namespace host
