// --record: the live input of a window or page run written down as a script that
// --script (headless or in the window) plays back. One line per change, by
// frame: the stick's four axes, buttons going down and up, hats, keys and
// the device coming and going.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/output_file.h"
#include "host/common/position_texts.h"
#include "host/sticks/stick_models.h"
#include "platform/machine.h"

namespace host {

// The script's word for a position, as precise as the port sees it: the
// position of the middle of its axis count, in at most six decimals without
// trailing zeros ("0.5", "-1", "0.123636"), "-" for an absent axis. Played
// back, it gives the same count as `p`.
std::string script_position(std::optional<double> p);

// A key name of the script that reads back as exactly this keystroke
// (key_from_name(name) == k): "esc", "f1", "a", or "scan:HH char:HH" when
// no shorter name gives both bytes.
std::string script_key_name(platform::keystroke k);

// Where a host writes down the input it hands the machine, frame by frame.
class input_record {
  public:
    virtual ~input_record() = default;
    // The controller as it is at this frame.
    virtual void controller(std::uint64_t frame, const controller_state& s) = 0;
    virtual void key(std::uint64_t frame, platform::keystroke k) = 0;
};

class input_recorder final : public input_record {
  public:
    // The first lines: comments that say what made the recording.
    explicit input_recorder(std::string_view stick_model);

    // The first call writes the whole state; later calls write what changed
    // since the call before.
    void controller(std::uint64_t frame, const controller_state& s) override;
    void key(std::uint64_t frame, platform::keystroke k) override;

    // The lines written since the last call, for the host to put in the file.
    std::string take();
    // The lines written and not taken yet: the whole recording for a host
    // that never takes them.
    const std::string& pending() const { return pending_; }

  private:
    void line(std::uint64_t frame, std::string_view command);

    std::string pending_;
    bool started_ = false;
    controller_state last_{};
    std::string last_stick_;  // the last "stick" line's command
    std::string command_;     // the command being made, kept for its room
    position_texts positions_;
};

// The recording as a file. The lines go into a temporary file as they come,
// flushed each time, so that a crash leaves what it had there; when the run
// ends the file takes the recording's name, whole or not at all.
class recording_file final : public input_record {
  public:
    // False with a reason in *error when the file cannot be made.
    bool open(const std::filesystem::path& file, std::string_view stick_model, std::string* error);

    void controller(std::uint64_t frame, const controller_state& s) override;
    void key(std::uint64_t frame, platform::keystroke k) override;

    // The run ended: the file is put in place. False with a reason in
    // *error when a write or the rename failed; the file is then as it was.
    bool finish(std::string* error);

  private:
    void write();

    std::optional<input_recorder> recorder_;
    output_file file_;
    bool failed_ = false;  // a write failed: later ones are not tried
};

}  // namespace host
