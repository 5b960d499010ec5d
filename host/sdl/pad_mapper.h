// The window's guided mapping of a pad SDL does not know (host/common/
// pad_mapping.h asks the controls): SDL's joystick events of the device
// become the answers, and the line made is kept in a file of mappings, one
// line a device, which the window hands SDL at start.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/common/pad_mapping.h"

namespace host {

// An axis moved this far from where it rested is an answer.
inline constexpr int mapping_axis_threshold = 16000;

// The device's GUID as SDL looks mappings up: without the checksum of its
// name (bytes 2 and 3), which SDL leaves out when it matches a line.
std::string mapping_guid(SDL_JoystickGUID guid);

// The answer an event of the joystick `which` gives: a button pressed, an
// axis past the threshold from `rest`, a hat in one direction; nullopt for
// anything else (a release, an axis near rest, a diagonal, another device).
std::optional<raw_input> mapping_input_of(const SDL_Event& e, SDL_JoystickID which, int rest);

// $XDG_CONFIG_HOME/testmanette/mappings.txt, else ~/.config/testmanette/
// mappings.txt; empty when neither variable is set.
std::filesystem::path default_mappings_file();

// `line` in `file` in place of the line of the same GUID, or after the
// others; the folder is made when missing. The file is written whole or not
// at all. False with a reason in *error.
bool store_mapping(const std::filesystem::path& file, const std::string& line, std::string* error);

// One run of the sequence on an open joystick.
class pad_mapper {
  public:
    // Starts asking for `j`'s controls.
    void start(SDL_Joystick* j);
    void stop() { sequence_.reset(); }
    bool active() const { return sequence_.has_value(); }
    SDL_JoystickID instance() const { return instance_; }
    const std::string& device_name() const { return name_; }
    // The prompt now ("Press A (bottom)").
    std::string prompt() const;
    // An event of the device: true when it answered the control asked.
    bool take(const SDL_Event& e);
    void skip();
    // Every control has had its turn: the line, with this platform's name,
    // and the sequence ends.
    std::optional<std::string> finished();

  private:
    std::optional<mapping_sequence> sequence_;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
    std::string name_;
};

}  // namespace host
