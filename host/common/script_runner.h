// Playing a script on a host, whatever its clock: the lines come due by
// frame, each once and in the order of the file; the runner keeps the
// scripted stick and the keys still to come, and hands what a line does to
// the host through a small sink. A shot or a dump that cannot be written is
// reported as "FILE:LINE: reason" and the run goes on, so that later
// pictures still come; the exit code tells (exit_code).
//
// The output folder is opened once, when the runner is made: every shot and
// dump is made inside it, following no link (output_file.h). The runner looks
// at the stop signal before each line: once one is pending, run_due and
// run_at_end return without running more, and the host ends the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "host/common/output_file.h"
#include "host/common/screen.h"
#include "host/common/script.h"
#include "host/common/scripted_stick.h"
#include "host/common/update_rate.h"
#include "host/sticks/stick_models.h"
#include "platform/machine.h"

namespace host {

// What a script does to the host it plays on.
class script_sink {
  public:
    virtual ~script_sink() = default;
    // A key the script types.
    virtual void key(const platform::keystroke& k) = 0;
    // The scripted stick changed: what the game port shows now.
    virtual void port(const platform::game_port_input& input) = 0;
    // The machine whose screen a shot takes and whose state a dump holds.
    virtual const platform::machine& shown() const = 0;
    // A shot's picture written to `place` (the native hosts write PNG);
    // false with a reason in *error.
    virtual bool write_picture(const output_place& place, const rgb_image& image,
                               std::string* error) = 0;
};

class script_runner {
  public:
    // `err` takes the lines of the outputs that failed.
    script_runner(script s, const stick_model& model, std::FILE* err = stderr);

    // The frame of the next timed line, nullopt when none is left.
    std::optional<std::uint64_t> next_frame() const;
    // Applies the next timed line (the runner moves past it first, so the
    // sink may come back into the runner).
    void run_next(script_sink& sink);
    // Applies every timed line due at or before `frame`, until a stop signal.
    void run_due(std::uint64_t frame, script_sink& sink);
    // Applies the "end" lines, once the program has ended, until a stop signal.
    void run_at_end(script_sink& sink);

    bool finished() const { return next_ >= script_.timed.size(); }
    // Key lines not applied yet.
    std::size_t keys_left() const { return keys_left_; }
    const scripted_stick& stick() const { return stick_; }
    // The scripted stick's own updates: its stick, press, release and hat
    // lines, each at the start of its frame (those of one frame are one
    // update). Empty until the first.
    const update_timing& stick_updates() const { return stick_updates_; }
    // What the port shows now, from the stick model and the raw lines.
    platform::game_port_input port_input() const { return stick_.port_input(*model_); }
    const script& lines() const { return script_; }
    // exit_output_error when an output failed, else `code`.
    int exit_code(int code) const;

  private:
    void apply(const script_event& e, script_sink& sink);
    void output_failed(const script_event& e, const std::string& reason);
    output_place place_of(const script_event& e) const;

    script script_;
    const stick_model* model_;
    std::FILE* err_;
    std::size_t next_ = 0;
    std::size_t keys_left_ = 0;
    scripted_stick stick_{};
    update_timing stick_updates_{};
    bool output_error_ = false;
    output_folder folder_;
};

// The first line of `s` whose command is not one of `allowed`, if any.
std::optional<script_event> first_line_outside(const script& s,
                                               std::initializer_list<script_command> allowed);

}  // namespace host
