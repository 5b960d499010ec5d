// The page's host: the emulated PC in the browser, built with emscripten.
// The program's blocking loop runs as it is: each wait for the retrace
// sleeps until the next frame (ASYNCIFY gives the browser its turn there).
// Once a frame it takes the keys the page's script has queued and reads the
// gamepad through navigator.getGamepads(); a frame that changed is handed to
// the page to draw. The session is recorded as a headless script, which the
// page offers for download, and a script chosen in the page is replayed in
// real time. The page's script only captures events and draws: the key
// table and the gamepad layout are host/web's.
//
// A second pad chosen in the page (--joystick-b, its index) makes the port a
// Y-cable: the first pad is stick A, the second stick B (y_cable in host/sticks).
// The inspector's panel asks tm_inspect for its figures once an animation
// frame while it is shown; the inspector itself follows every sample from
// the start, so that its ranges are those since the start or since R.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "host/common/input_choice.h"
#include "host/common/launch.h"
#include "host/common/options.h"
#include "host/common/recorder.h"
#include "host/common/screen.h"
#include "host/common/script.h"
#include "host/sticks/stick_models.h"
#include "host/web/display_watch.h"
#include "host/web/web_gamepad.h"
#include "host/web/web_inspector.h"
#include "host/web/web_keys.h"
#include "platform/vbe.h"

// --- the page's side (shell.html defines `tm`) ---
// JavaScript, which the C++ formatter would break.
// clang-format off

EM_JS(double, tm_now_ms, (), { return performance.now(); });

// The next queued key event as a line (host/web/web_keys.h); 0 when none is left.
EM_JS(int, tm_take_key, (char* buffer, int size), {
    const line = tm.keys.shift();
    if (line === undefined)
        return 0;
    stringToUTF8(line, buffer, size);
    return 1;
});

// The pad of stick `slot` (0: A, 1: B) as numbers (host/web/web_gamepad.h), its first 16 axes
// and 32 buttons; the count written, -1 for no pad.
EM_JS(int, tm_read_pad, (int slot, double* out, int size), {
    const pad = tm.readPad(slot);
    if (!pad)
        return -1;
    const axes = Array.from(pad.axes).slice(0, 16);
    const buttons = Array.from(pad.buttons).slice(0, 32);
    const n = [pad.mapping === "standard" ? 1 : 0, axes.length, buttons.length];
    for (const a of axes)
        n.push(a);
    for (const b of buttons)
        n.push(b.value, b.pressed ? 1 : 0);
    if (n.length > size)
        return -1;
    HEAPF64.set(n, out >> 3);
    return n.length;
});

EM_JS(void, tm_draw, (const std::uint8_t* rgba, int width, int height),
      { tm.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });

EM_JS(void, tm_waiting_for_pad, (int waiting), { tm.waitingForPad(waiting !== 0); });

EM_JS(void, tm_finished, (int code), { tm.finished(code); });

// What the page's choices offer, one name a line, and the ones in use.
EM_JS(void, tm_choices, (const char* sticks, const char* videos, const char* stick, const char* video), {
    tm.choices(UTF8ToString(sticks).split("\n"), UTF8ToString(videos).split("\n"),
               UTF8ToString(stick), UTF8ToString(video));
});

// Lines of the session's recording.
EM_JS(void, tm_record, (const char* lines), { tm.record(UTF8ToString(lines)); });
// clang-format on

namespace host {
namespace {

constexpr int pad_numbers = 3 + 16 + 2 * 32;

std::optional<browser_gamepad> read_pad(int slot) {
    std::array<double, pad_numbers> n{};
    int count = tm_read_pad(slot, n.data(), static_cast<int>(n.size()));
    if (count < 0)
        return std::nullopt;
    return browser_gamepad_from_numbers(std::span<const double>(n.data(), count));
}

// The page has nowhere to put a shot (main refuses a script with one).
bool no_shot(const std::filesystem::path&, const rgb_image&, std::string* error) {
    *error = "the page writes no pictures";
    return false;
}

class page_host final : public launch_host {
  public:
    page_host(const launch_options& options, const stick_model& model, std::optional<script> replay)
        : choice_(model, options.demo, std::move(replay), no_shot, stderr),
          sticks_(options.two_sticks() ? 2 : 1),
          recorder_(model.name) {
        choice_.record_to(&recorder_);
    }

    bool wants_inspector() const override { return true; }

    // The panel's figures (host/web/web_inspector.h): as of now while the
    // tester runs, as they were when it ended after; nullopt before it starts.
    std::optional<std::string> inspected() const {
        if (inspector() == nullptr)
            return final_figures_;
        return inspector_json(std::span(pads_.data(), sticks_), inspector()->figures());
    }

    void attach(platform::machine& m) override {
        m_ = &m;
        // A browser shows no pad until one of its buttons is pressed: the
        // tester starts once one is there, unless the port stays empty or
        // something else drives it.
        if (choice_.needs_live_stick() && !any_pad()) {
            tm_waiting_for_pad(1);
            do
                emscripten_sleep(50);
            while (!any_pad());
            // Keys typed while it waited were not the tester's: it had not started.
            std::array<char, 256> line{};
            while (tm_take_key(line.data(), static_cast<int>(line.size())) != 0) {
            }
            tm_waiting_for_pad(0);
        }
        start_ms_ = tm_now_ms();
        poll_input();
    }

    int finish(platform::machine& m, int code) override {
        m_ = &m;
        code = choice_.finish(m, code);
        present(m);
        final_figures_ = inspected();
        tm_finished(code);
        return code;
    }

    std::uint64_t now_us() override {
        double t = (tm_now_ms() - start_ms_) * 1000.0;
        return t > 0 ? static_cast<std::uint64_t>(t) : 0;
    }
    void elapse_us(std::uint64_t) override {}  // real time runs by itself

    void sleep_until_us(std::uint64_t t_us) override {
        std::uint64_t now = now_us();
        // The browser gets its turn even when the program is late.
        emscripten_sleep(t_us > now ? static_cast<unsigned>((t_us - now + 999) / 1000) : 0);
        poll_input();
    }

    void poll_input() override {
        std::uint64_t now = now_us();
        std::uint64_t frame = platform::frame_at_us(now);
        if (polled_ && frame == polled_frame_)
            return;
        polled_ = true;
        polled_frame_ = frame;

        std::vector<platform::keystroke> typed;
        std::array<char, 256> line{};
        while (tm_take_key(line.data(), static_cast<int>(line.size())) != 0) {
            if (auto e = parse_dom_key_event(line.data()))
                keyboard_.take(*e, now, typed);
        }
        keyboard_.repeat(now, typed);
        choice_.take_frame(*m_, frame, typed, [this] {
            live_sticks live;
            pads_[0] = read_pad(0);
            live.a = controller_from_browser_pad(pads_[0]);
            if (sticks_ == 2) {
                pads_[1] = read_pad(1);
                live.b = controller_from_browser_pad(pads_[1]);
            }
            return live;
        });
        if (std::string lines = recorder_.take(); !lines.empty())
            tm_record(lines.c_str());
    }

    void wait_for_key() override {
        // The machine does not present while the program waits for a key.
        while (m_->keys_queued() == 0) {
            sleep_until_us(platform::frame_start_us(platform::frame_at_us(now_us()) + 1));
            present(*m_);
        }
    }

    // A frame that did not change is not drawn again, nor its picture made.
    void present(const platform::machine& m) override {
        if (!watch_.changed(m))
            return;
        rgb_image shown = render_screen(m);
        if (shown.width == 0)
            return;  // a mode whose format is unknown
        rgba_.resize(static_cast<std::size_t>(shown.width) *
                     static_cast<std::size_t>(shown.height) * 4);
        for (std::size_t i = 0, j = 0; i < shown.rgb.size(); i += 3, j += 4) {
            rgba_[j] = shown.rgb[i];
            rgba_[j + 1] = shown.rgb[i + 1];
            rgba_[j + 2] = shown.rgb[i + 2];
            rgba_[j + 3] = 0xFF;
        }
        tm_draw(rgba_.data(), shown.width, shown.height);
    }

  private:
    bool any_pad() { return read_pad(0) || (sticks_ == 2 && read_pad(1)); }

    input_choice choice_;                                   // the replay, the demo or the pads
    std::size_t sticks_ = 1;                                // 2: two pads on a Y-cable
    std::array<std::optional<browser_gamepad>, 2> pads_{};  // as last read, for the inspector
    std::optional<std::string> final_figures_;
    platform::machine* m_ = nullptr;
    double start_ms_ = 0;
    input_recorder recorder_;
    bool polled_ = false;
    std::uint64_t polled_frame_ = 0;
    web_keyboard keyboard_{};
    display_watch watch_{};
    std::vector<std::uint8_t> rgba_;
};

const page_host* inspected_page = nullptr;
std::string inspected_json = "null";

}  // namespace
}  // namespace host

// For the page's inspector panel: the figures as of now, or the last ones
// once the run has ended ("null" before the tester starts). The text stays
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tm_inspect() {
    if (host::inspected_page != nullptr) {
        if (std::optional<std::string> json = host::inspected_page->inspected())
            host::inspected_json = std::move(*json);
    }
    return host::inspected_json.c_str();
}

// The page passes its URL's choices as the launcher's options.
int main(int argc, char** argv) {
    host::launch_options options;
    try {
        options = host::parse_options(argc, argv);
    } catch (const host::usage_error& e) {
        std::fprintf(stderr, "testmanette: %s\n", e.what());
        tm_finished(host::exit_usage);
        return host::exit_usage;
    }
    options.dos_directory = "/testmanette";  // where the picture is embedded
    std::string sticks, videos;
    for (const host::stick_model& m : host::stick_models())
        sticks += std::string(m.name) + "\n";
    for (const platform::adapter_profile_info& p : platform::adapter_profiles())
        videos += std::string(p.name) + "\n";
    sticks.pop_back();
    videos.pop_back();
    tm_choices(sticks.c_str(), videos.c_str(), options.stick.c_str(),
               options.video.profile.c_str());

    const host::stick_model* model = host::chosen_stick_model(options, stderr);
    std::optional<host::script> replay;
    if (model == nullptr || host::load_played_script(options, replay, stderr) != 0) {
        tm_finished(host::exit_usage);
        return host::exit_usage;
    }
    // The page has nowhere to put a shot or a dump.
    if (replay) {
        if (const host::script_event* bad = host::first_line_outside(
                *replay, {host::script_command::counts, host::script_command::stick,
                          host::script_command::lines, host::script_command::press,
                          host::script_command::release, host::script_command::hat,
                          host::script_command::key, host::script_command::unplug,
                          host::script_command::plug})) {
            std::fprintf(stderr, "%s:%zu: the page replays no shot or dump lines\n",
                         replay->source.c_str(), bad->line);
            tm_finished(host::exit_usage);
            return host::exit_usage;
        }
    }
    host::page_host page(options, *model, std::move(replay));
    host::inspected_page = &page;
    int code = host::run_program(options, page);
    tm_inspect();  // the last figures stay for the panel
    host::inspected_page = nullptr;
    std::fflush(stdout);
    return code;
}
