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
//
// A pad can be mapped from the inspector (host/web/web_pad_mapping.h): while
// the sequence asks, the port holds what it had and the page keeps the keys
// from the tester; the line made then puts that pad in the standard
// numbering for the rest of the session.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/common/exit_messages.h"
#include "host/common/input_choice.h"
#include "host/common/inspector.h"
#include "host/common/launch.h"
#include "host/common/options.h"
#include "host/common/picture.h"
#include "host/common/recorder.h"
#include "host/common/screen.h"
#include "host/common/script.h"
#include "host/sticks/stick_models.h"
#include "host/web/page_catalogue.h"
#include "host/web/web_gamepad.h"
#include "host/web/web_inspector.h"
#include "host/web/web_keys.h"
#include "host/web/web_pad_mapping.h"
#include "platform/vbe.h"

// --- the page's side (shell.html defines `tm`) ---
// JavaScript, which the C++ formatter would break.
// clang-format off

EM_JS(double, tm_now_ms, (), { return performance.now(); });

// The next queued key event as a line (host/web/web_keys.h); 0 when none is left.
EM_JS(int, tm_take_key, (char* buffer, int size), {
    const line = tm.takeKey();
    if (line === undefined)
        return 0;
    stringToUTF8(line, buffer, size);
    return 1;
});

// The pad of stick `slot` (0: A, 1: B) as numbers (host/web/web_gamepad.h), its first 16 axes
// and 32 buttons, over the `known` numbers of the last call at `out`: the count written, 0 when
// they are all the same as then, -1 for no pad. The first number is 2 for the pad the session
// has mapped on that stick: its own numbering, which the mapping puts in the standard one.
// At `stamp`, the time of the pad's last update (the Gamepad API's timestamp, milliseconds of
// performance.now()), -1 for none.
EM_JS(int, tm_read_pad, (int slot, double* out, int size, int known, double* stamp), {
    const pad = tm.readPad(slot);
    const t = pad ? pad.timestamp : -1;
    HEAPF64[stamp >> 3] = typeof t === "number" && isFinite(t) ? t : -1;
    if (!pad)
        return -1;
    const axes = pad.axes;
    const buttons = pad.buttons;
    const na = Math.min(axes.length, 16);
    const nb = Math.min(buttons.length, 32);
    const n = 3 + na + 2 * nb;
    if (n > size)
        return -1;
    // Read at every frame: compared and written in place, nothing made.
    const at = out >> 3;
    const heap = HEAPF64;
    let same = n === known;
    const kind = tm.mappedPad(slot, pad) ? 2 : pad.mapping === "standard" ? 1 : 0;
    if (heap[at] !== kind || heap[at + 1] !== na || heap[at + 2] !== nb) {
        heap[at] = kind;
        heap[at + 1] = na;
        heap[at + 2] = nb;
        same = false;
    }
    for (let i = 0; i < na; ++i) {
        const v = axes[i];
        if (heap[at + 3 + i] !== v) {
            heap[at + 3 + i] = v;
            same = false;
        }
    }
    for (let i = 0, j = at + 3 + na; i < nb; ++i, j += 2) {
        const b = buttons[i];
        const v = b.value;
        const pressed = b.pressed ? 1 : 0;
        if (heap[j] !== v || heap[j + 1] !== pressed) {
            heap[j] = v;
            heap[j + 1] = pressed;
            same = false;
        }
    }
    return same ? 0 : n;
});

// The picture in the program's memory (RGBA bytes, rows top to bottom) and the bands of rows
// that changed, pairs of first and last + 1.
EM_JS(void, tm_draw, (const std::uint32_t* pixels, int width, int height, const int* bands, int count),
      { tm.draw(HEAPU8.buffer, pixels, width, height, HEAP32.subarray(bands >> 2, (bands >> 2) + 2 * count)); });

EM_JS(void, tm_waiting_for_pad, (int waiting), { tm.waitingForPad(waiting !== 0); });

// The run's end: its code, what the code means, and (after an error screen) the English line.
EM_JS(void, tm_finished, (int code, const char* meaning), { tm.finished(code, UTF8ToString(meaning)); });

// The English line for the error screen the program ended on (host/common/exit_messages.h).
EM_JS(void, tm_explain_end, (const char* line), { tm.explainEnd(UTF8ToString(line)); });

// Whether an axis of the pad still has to be moved over its whole range.
EM_JS(void, tm_needs_sweep, (int needed), { tm.needsSweep(needed !== 0); });

// The mapping of stick `slot`'s pad: 0 asking (`text` the prompt), 1 done (`text` the line),
// 2 stopped (`text` why, or empty when asked to).
EM_JS(void, tm_mapping_said, (int slot, int state, const char* text), {
    tm.mappingSaid(slot, state, UTF8ToString(text));
});

// The browser's id of stick `slot`'s pad, and SDL's name of the platform the page runs on
// (empty when the page cannot tell).
EM_JS(void, tm_mapping_pad, (int slot, char* id, int id_size, char* platform, int platform_size), {
    stringToUTF8(tm.padId(slot), id, id_size);
    stringToUTF8(tm.sdlPlatform(), platform, platform_size);
});

// The replayed script has no line left.
EM_JS(void, tm_replay_ended, (), { tm.replayEnded(); });

// What the page can offer (host/web/page_catalogue.h), before the program
// starts; the page checks its URL against it. 0: the URL is refused, the
// page says why, and the program does not start.
EM_JS(int, tm_catalogue, (const char* json), { return tm.catalogue(JSON.parse(UTF8ToString(json))) ? 1 : 0; });

// The choices in use, once the command line is read.
EM_JS(void, tm_choices, (const char* stick, const char* video), {
    tm.choices(UTF8ToString(stick), UTF8ToString(video));
});
// clang-format on

namespace host {
namespace {

// How many key events the page's script has queued: it keeps the number
// here (tm_queued_keys), and a frame with none does not call out to it.
int queued_keys = 0;

constexpr int pad_numbers = 3 + 16 + 2 * 32;

// A canvas's ImageData: red, green, blue and alpha bytes, in a little-endian 32-bit pixel.
constexpr pixel_layout canvas_layout{0, 8, 16, 0xFF000000u};

// The page has nowhere to put a shot (main refuses a script with one).
bool no_shot(const output_place&, const rgb_image&, std::string* error) {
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
    // The session as a script, for the page's download: the recorder keeps
    // it whole, and the page asks for it only when it is downloaded.
    const std::string& recording() const { return recorder_.pending(); }
    // Whether the run got as far as its end (a refused --video does not).
    bool finished() const { return finished_; }

    // The panel's figures (host/web/web_inspector.h): as of now while the
    // tester runs, as they were when it ended after; nullopt before it starts.
    std::optional<std::string> inspected() const {
        if (inspector() == nullptr)
            return final_figures_;
        const std::uint64_t now_us = static_cast<std::uint64_t>(tm_now_ms() * 1000.0);
        std::array<update_figures, 2> updates{};
        for (std::size_t k = 0; k < sticks_; ++k)
            updates[k] = updates_[k].figures_at(now_us);
        return inspector_json(std::span(pads_.data(), sticks_), inspector()->figures(),
                              std::span(updates.data(), sticks_), inspector());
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
        finished_ = true;
        code = choice_.finish(m, code);
        show(m);
        if (mapper_.active())
            stop_mapping("the tester has ended");
        final_figures_ = inspected();
        tm_finished(code, exit_code_meaning(code).c_str());
        return code;
    }

    void explain_end(const std::string& line) override { tm_explain_end(line.c_str()); }

    std::uint64_t now_us() override {
        shown_at_sleep_ = false;  // the program runs again
        double t = (tm_now_ms() - start_ms_) * 1000.0;
        return t > 0 ? static_cast<std::uint64_t>(t) : 0;
    }
    void elapse_us(std::uint64_t) override {}  // real time runs by itself

    void sleep_until_us(std::uint64_t t_us) override {
        // What the program drew is shown as it starts to wait, not a frame
        // later: nothing it shows changes while it sleeps, and the first
        // frame comes the sooner.
        show(*m_);
        std::uint64_t now = now_us();
        // The browser gets its turn even when the program is late.
        emscripten_sleep(t_us > now ? static_cast<unsigned>((t_us - now + 999) / 1000) : 0);
        poll_input();
        shown_at_sleep_ = true;
    }

    void poll_input() override {
        std::uint64_t now = now_us();
        std::uint64_t frame = platform::frame_at_us(now);
        if (polled_ && frame == polled_frame_)
            return;
        polled_ = true;
        polled_frame_ = frame;

        // What a frame holds is kept in members, not locals: a local with a
        // destructor held across a call that can throw makes the call go out
        // to JavaScript and back (emscripten's exceptions), a dozen a frame.
        typed_.clear();
        std::array<char, 256> line{};
        while (queued_keys > 0 && tm_take_key(line.data(), static_cast<int>(line.size())) != 0) {
            if (auto e = parse_dom_key_event(line.data()))
                keyboard_.take(*e, now, typed_);
        }
        keyboard_.repeat(now, typed_);
        choice_.take_frame(*m_, frame, typed_, [this] {
            live_sticks live;
            live.a = read_pad(0);
            if (sticks_ == 2)
                live.b = read_pad(1);
            return live;
        });
        const script_runner* replay = choice_.replay();
        if (replay != nullptr && replay->finished() && !replay_ended_) {
            replay_ended_ = true;
            tm_replay_ended();
        }
        // A pad's axes read wrong until each has been swept: the page says so
        // until then, looked at a few times a second.
        if (choice_.driving() == input_choice::driver::live && inspector() != nullptr &&
            frame % 8 == 0) {
            const bool needed = axes_need_sweep(inspector()->figures());
            if (needed != sweep_said_) {
                sweep_said_ = needed;
                tm_needs_sweep(needed ? 1 : 0);
            }
        }
    }

    void wait_for_key() override {
        // The machine does not present while the program waits for a key.
        while (m_->keys_queued() == 0) {
            sleep_until_us(platform::frame_start_us(platform::frame_at_us(now_us()) + 1));
            present(*m_);
        }
    }

    // The machine presents as its wait for a retrace wakes up, and so does
    // the wait for a key: that screen was shown as the sleep began, and the
    // program has not run since (it would have read the clock). Compared
    // again there, right after the sleep, the screen cost a still frame
    // some 10 µs more.
    void present(const platform::machine& m) override {
        if (std::exchange(shown_at_sleep_, false))
            return;
        show(m);
    }

    // The mapping of stick `slot`'s pad. 0: started; 1: no pad on that
    // stick; 2: the port is not the pads' (the demo, a replay); 3: the
    // tester has ended.
    int start_mapping(int slot) {
        const auto k = static_cast<std::size_t>(slot);
        if (finished_)
            return 3;
        if (choice_.driving() != input_choice::driver::live)
            return 2;
        if (slot < 0 || k >= sticks_ || !pads_[k])
            return 1;
        if (mapper_.active())
            stop_mapping("");
        mappings_[k].reset();
        mapping_slot_ = k;
        std::array<char, 256> id{};
        std::array<char, 32> platform{};
        tm_mapping_pad(slot, id.data(), static_cast<int>(id.size()), platform.data(),
                       static_cast<int>(platform.size()));
        platform_ = platform.data();
        for (std::size_t s = 0; s < sticks_; ++s)
            frozen_[s] = read_[s].controller;
        // The pad as the browser numbers it, the first number of the frame
        // read again: the page no longer marks it as mapped.
        read_[k].count = -1;
        browser_gamepad rest = *pads_[k];
        rest.standard = false;
        if (raw_[k])
            rest = *raw_[k];
        mapper_.start(rest, identity_of_browser_pad(id.data()));
        said_prompt_.clear();
        mapping_step();
        return 0;
    }
    void skip_mapping() {
        mapper_.skip();
        mapping_step();
    }
    void stop_mapping(const char* why) {
        if (!mapper_.active())
            return;
        mapper_.stop();
        tm_mapping_said(static_cast<int>(mapping_slot_), 2, why);
    }

  private:
    // Only the rows that changed are pictured again, into the one picture
    // the page draws from, and only they are drawn; a frame that did not
    // change is not drawn at all.
    void show(const platform::machine& m) {
        if (!picture_.update(m, false, canvas_layout))
            return;
        const packed_frame& f = picture_.frame();
        if (f.width == 0 || picture_.rows().empty())
            return;  // a mode whose format is unknown
        static_assert(sizeof(row_band) == 2 * sizeof(int));
        tm_draw(f.pixels.data(), f.width, f.height,
                reinterpret_cast<const int*>(picture_.rows().data()),
                static_cast<int>(picture_.rows().size()));
    }

    // The prompt when it changes; at the end, the line, which is the pad's
    // mapping from now on.
    void mapping_step() {
        if (std::optional<std::string> line = mapper_.finished(platform_)) {
            mappings_[mapping_slot_] = parse_mapping_line(*line);
            tm_mapping_said(static_cast<int>(mapping_slot_), 1, line->c_str());
            return;
        }
        if (mapper_.active() && mapper_.prompt() != said_prompt_) {
            said_prompt_ = mapper_.prompt();
            tm_mapping_said(static_cast<int>(mapping_slot_), 0, said_prompt_.c_str());
        }
    }

    bool any_pad() {
        read_pad(0);
        if (sticks_ == 2)
            read_pad(1);
        return pads_[0] || pads_[1];
    }

    // The controller of stick `slot`'s pad; a pad whose numbers did not
    // change since the last frame is not converted again. While a mapping
    // asks, the port keeps what it had when it began.
    const controller_state& read_pad(int slot) {
        const bool mapping = mapper_.active();
        const controller_state& c = read_pad_now(slot);
        return mapping ? frozen_[static_cast<std::size_t>(slot)] : c;
    }

    const controller_state& read_pad_now(int slot) {
        read_pads& r = read_[static_cast<std::size_t>(slot)];
        double t = -1;
        int count =
            tm_read_pad(slot, r.numbers.data(), static_cast<int>(r.numbers.size()), r.count, &t);
        // A pad's timestamp moves when the browser has new figures of it,
        // which may be fewer than the page's frames, or as many at most.
        if (t >= 0 && count >= 0)
            updates_[static_cast<std::size_t>(slot)].update(static_cast<std::uint64_t>(t * 1000.0));
        else
            updates_[static_cast<std::size_t>(slot)].clear();
        if (count == 0)
            return r.controller;
        r.count = std::max(count, 0);
        const auto k = static_cast<std::size_t>(slot);
        // Into the pad last read, whose vectors are reused: no pad made and
        // destroyed each frame the pad moves.
        auto& pad = pads_[k];
        if (count < 0) {
            pad.reset();
        } else {
            if (!pad)
                pad.emplace();
            if (!browser_gamepad_from_numbers(
                    std::span<const double>(r.numbers.data(), r.numbers.size())
                        .first(static_cast<std::size_t>(count)),
                    *pad))
                pad.reset();
        }
        raw_[k].reset();
        if (pad && r.numbers[0] == 2) {
            pad->standard = false;
            raw_[k] = pad;
            if (mappings_[k])
                pad = apply_mapping(*mappings_[k], *pad);
        }
        r.controller = controller_from_browser_pad(pad);
        if (mapper_.active() && k == mapping_slot_) {
            if (!pad) {
                stop_mapping("the pad went away");
            } else if (mapper_.take(*pad)) {
                mapping_step();
            }
        }
        return r.controller;
    }

    // The screen is as the last sleep showed it: the program has not run since.
    bool shown_at_sleep_ = false;

    input_choice choice_;                                   // the replay, the demo or the pads
    std::size_t sticks_ = 1;                                // 2: two pads on a Y-cable
    std::array<std::optional<browser_gamepad>, 2> pads_{};  // as last read, for the inspector
    struct read_pads {
        std::array<double, pad_numbers> numbers{};  // as the page last wrote them
        int count = 0;
        controller_state controller = controller_from_browser_pad(std::nullopt);
    };
    std::array<read_pads, 2> read_{};
    std::array<update_timing, 2> updates_{};  // of each stick's pad, for the inspector
    // The session's mappings, each of its stick's pad; the pad in its own numbering as last read.
    std::array<std::optional<browser_pad_mapping>, 2> mappings_{};
    std::array<std::optional<browser_gamepad>, 2> raw_{};
    browser_pad_mapper mapper_;
    std::size_t mapping_slot_ = 0;
    std::string platform_;
    std::string said_prompt_;
    std::array<controller_state, 2> frozen_{};  // what the port holds while the mapping asks
    std::optional<std::string> final_figures_;
    platform::machine* m_ = nullptr;
    double start_ms_ = 0;
    input_recorder recorder_;
    bool polled_ = false;
    std::uint64_t polled_frame_ = 0;
    bool finished_ = false;
    bool replay_ended_ = false;
    bool sweep_said_ = false;
    web_keyboard keyboard_{};
    std::vector<platform::keystroke> typed_;  // this frame's, for the machine
    display_picture picture_{};
};

page_host* inspected_page = nullptr;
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

// Where the page's script keeps the number of key events it has queued.
extern "C" EMSCRIPTEN_KEEPALIVE int* tm_queued_keys() {
    return &host::queued_keys;
}

// The inspector's mapping of stick `slot`'s pad (page_host::start_mapping).
extern "C" EMSCRIPTEN_KEEPALIVE int tm_map_start(int slot) {
    return host::inspected_page != nullptr ? host::inspected_page->start_mapping(slot) : 1;
}
extern "C" EMSCRIPTEN_KEEPALIVE void tm_map_skip() {
    if (host::inspected_page != nullptr)
        host::inspected_page->skip_mapping();
}
extern "C" EMSCRIPTEN_KEEPALIVE void tm_map_stop() {
    if (host::inspected_page != nullptr)
        host::inspected_page->stop_mapping("");
}

namespace host {
namespace {

// The run's options and host, made by main before the run starts.
struct page_run {
    launch_options options;
    std::optional<page_host> page;
};
page_run the_run;

// The page passes its URL's choices as the launcher's options, once it has
// checked them against what the program offers. 0 when the run can start.
int prepare_run(int argc, char** argv, page_run& run) {
    if (tm_catalogue(page_catalogue_json().c_str()) == 0)
        return exit_usage;  // the page has said what is wrong and how to go on
    launch_options& options = run.options;
    try {
        options = parse_options(argc, argv);
    } catch (const usage_error& e) {
        std::fprintf(stderr, "testmanette: %s\n", e.what());
        tm_finished(exit_usage, exit_code_meaning(exit_usage).c_str());
        return exit_usage;
    }
    options.dos_directory = "/testmanette";  // where the picture is embedded
    tm_choices(options.stick.c_str(), options.video.profile.c_str());

    const stick_model* model = chosen_stick_model(options, stderr);
    std::optional<script> replay;
    if (model == nullptr || load_played_script(options, replay, stderr) != 0) {
        tm_finished(exit_usage, exit_code_meaning(exit_usage).c_str());
        return exit_usage;
    }
    // The page has nowhere to put a shot or a dump.
    if (replay) {
        if (std::optional<script_event> bad = first_line_outside(
                *replay, {script_command::counts, script_command::stick, script_command::lines,
                          script_command::press, script_command::release, script_command::hat,
                          script_command::key, script_command::unplug, script_command::plug})) {
            std::fprintf(stderr, "%s:%zu: the page replays no shot or dump lines\n",
                         replay->source.c_str(), bad->line);
            tm_finished(exit_usage, exit_code_meaning(exit_usage).c_str());
            return exit_usage;
        }
    }
    run.page.emplace(options, *model, std::move(replay));
    return 0;
}

// After the run.
void end_run(const page_host& page, int code) {
    if (!page.finished())
        tm_finished(code, exit_code_meaning(code).c_str());
    tm_inspect();  // the last figures stay for the panel
    inspected_page = nullptr;
    std::fflush(stdout);
}

}  // namespace
}  // namespace host

// main prepares the run and returns; the page's script then starts the run
// with tm_run. At each sleep the program's stack is unwound into the browser
// and wound up again from its bottom: a small function there, not main with
// all the code that reads the choices, which then cost a good part of every
// frame.
int main(int argc, char** argv) {
    return host::prepare_run(argc, argv, host::the_run);
}

// The session's recording as a script ("" before the run starts), also once
// it has ended. The text stays until the next call into the program.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tm_recording() {
    return host::the_run.page ? host::the_run.page->recording().c_str() : "";
}

// The run main prepared; nothing when it refused to start one. Its code.
extern "C" EMSCRIPTEN_KEEPALIVE int tm_run() {
    if (!host::the_run.page)
        return host::exit_usage;
    host::page_host& page = *host::the_run.page;
    host::inspected_page = &page;
    const int code = host::run_program(host::the_run.options, page);
    host::end_run(page, code);
    return code;
}
