// What a live host (the window, the page) hands the machine once a frame:
// the keys typed, then the port, driven by one of three things: a --script
// replayed in real time, the demo stick, or the live sticks (one, or the two
// of a Y-cable read as the one four-axis controller the tester sees). What
// it handed goes into the recording, when there is one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "host/common/recorder.h"
#include "host/common/screen.h"
#include "host/common/script.h"
#include "host/common/script_runner.h"
#include "host/sticks/stick_models.h"
#include "platform/machine.h"

namespace host {

// The live sticks of a frame: stick A, and stick B of a Y-cable.
struct live_sticks {
    controller_state a{};
    std::optional<controller_state> b;  // nullopt: one stick
};

// A shot of the replay written to `place`; false with a reason in *error.
using picture_writer = bool (*)(const output_place& place, const rgb_image& image,
                                std::string* error);

class input_choice final : private script_sink {
  public:
    enum class driver { replay, demo, live };

    // `replay`: the script --script names (played in real time), if any;
    // `demo`: --demo. `err` takes the lines of the replay's outputs that failed.
    input_choice(const stick_model& model, bool demo, std::optional<script> replay,
                 picture_writer write_picture, std::FILE* err = stderr);

    driver driving() const {
        return player_ ? driver::replay : demo_ ? driver::demo : driver::live;
    }
    const script_runner* replay() const { return player_ ? &*player_ : nullptr; }
    // D on the waiting screen: the demo stick drives the port from now on.
    void start_demo() { demo_ = true; }
    // The port waits for a live stick: one is needed and nothing else drives it.
    bool needs_live_stick() const { return driving() == driver::live && model_->name != "none"; }
    // Where what is handed to the machine is written down (not owned), or nullptr.
    void record_to(input_record* recording) { recording_ = recording; }

    // Frame `frame`: the keys `typed`, then the replay's lines due by it
    // (their keys after the typed ones), then the port as the driver makes
    // it. `read_live` gives the live sticks; it is called only when they
    // drive the port.
    template <typename ReadLive>
    void take_frame(platform::machine& m, std::uint64_t frame,
                    std::span<const platform::keystroke> typed, ReadLive&& read_live) {
        take_keys(m, frame, typed);
        plug(driving() == driver::live ? read_live() : live_sticks{});
    }

    // The program has ended with `code`: the replay's "end" lines, and the
    // code the run ends with (exit_output_error when one of its outputs failed).
    int finish(platform::machine& m, int code);

  private:
    void take_keys(platform::machine& m, std::uint64_t frame,
                   std::span<const platform::keystroke> typed);
    void plug(const live_sticks& live);
    void deliver(platform::keystroke k);

    void key(const platform::keystroke& k) override { deliver(k); }
    void port(const platform::game_port_input&) override {}  // plugged once a frame, after
    const platform::machine& shown() const override { return *m_; }
    bool write_picture(const output_place& place, const rgb_image& image,
                       std::string* error) override {
        return write_picture_(place, image, error);
    }

    const stick_model* model_;
    bool demo_ = false;
    std::optional<script_runner> player_;
    picture_writer write_picture_;
    input_record* recording_ = nullptr;
    platform::machine* m_ = nullptr;
    std::uint64_t frame_ = 0;  // the frame being taken
};

}  // namespace host
