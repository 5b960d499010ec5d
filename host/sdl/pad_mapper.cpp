/*
 * Runs a guided mapping on one joystick and keeps the resulting lines in a file. Starting creates
 * the question sequence, events are reduced to raw answers and fed to it, and once it is done the
 * finished line is handed over and the session ends. The optional sequence is the session's only
 * sign of life, so events, skips and prompts outside a session have no effect. Storing a line is
 * separate and rewrites the whole file.
 */
#include "host/sdl/pad_mapper.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/common/output_file.h"

namespace host {

std::string mapping_guid(SDL_JoystickGUID guid) {
    // The GUID came by value, so clearing these bytes leaves the caller's copy alone.
    guid.data[2] = 0;
    guid.data[3] = 0;
    // 16 bytes make 32 hexadecimal digits, plus the terminating zero.
    char text[33] = {};
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

std::optional<raw_input> mapping_input_of(const SDL_Event& e, SDL_JoystickID which, int rest) {
    using kind = raw_input::kind;
    if (e.type == SDL_JOYBUTTONDOWN && e.jbutton.which == which)
        return raw_input{kind::button, e.jbutton.button, 0};
    if (e.type == SDL_JOYAXISMOTION && e.jaxis.which == which) {
        // Measured from rest because a trigger may rest at -32768: reaching -16000 is then a move
        // of 16768 and answers +1, while the raw value would look like a negative push. The
        // difference can reach 65535, hence int.
        const int moved = int{e.jaxis.value} - rest;
        if (moved >= mapping_axis_threshold)
            return raw_input{kind::axis, e.jaxis.axis, 1};
        if (moved <= -mapping_axis_threshold)
            return raw_input{kind::axis, e.jaxis.axis, -1};
        return std::nullopt;
    }
    if (e.type == SDL_JOYHATMOTION && e.jhat.which == which) {
        // A diagonal has two direction bits set, such as 3 for up and right, and equals none of
        // the four values; the centred hat is 0.
        const int v = e.jhat.value;
        if (v == SDL_HAT_UP || v == SDL_HAT_RIGHT || v == SDL_HAT_DOWN || v == SDL_HAT_LEFT)
            return raw_input{kind::hat, e.jhat.hat, v};
    }
    return std::nullopt;
}

std::filesystem::path default_mappings_file() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    if (config != nullptr && *config != '\0') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        // Without a home the result is empty, as an empty base would give a path relative to the
        // working directory.
        if (home == nullptr || *home == '\0')
            return {};
        folder = std::filesystem::path(home) / ".config";
    }
    return folder / "testmanette" / "mappings.txt";
}

bool store_mapping(const std::filesystem::path& file, const std::string& line, std::string* error) {
    // The GUID is the text before the first comma, or the whole line if it has none. `error` must
    // point to a string, as failures write to it unchecked.
    const std::string guid = line.substr(0, line.find(','));
    std::string kept;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        if (!in) {
            *error = file.string() + " cannot be read";
            return false;
        }
        std::string old;
        // Drops each line of this GUID and keeps the rest in order; the new line is then added
        // last.
        while (std::getline(in, old))
            if (old.substr(0, old.find(',')) != guid)
                kept += old + "\n";
        // Tells a read error from the end of the file. Going on would replace the file with only
        // the part that was read.
        if (in.bad()) {
            *error = file.string() + " cannot be read";
            return false;
        }
    } else if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            *error = file.parent_path().string() + " cannot be made: " + ec.message();
            return false;
        }
    }
    kept += line;
    kept += "\n";
    return write_output_file(file, kept.data(), kept.size(), error);
}

// Only the pointer is kept, so the joystick must stay open while events are taken. Starting during
// a session replaces its sequence.
void pad_mapper::start(SDL_Joystick* j) {
    joystick_ = j;
    instance_ = SDL_JoystickInstanceID(j);
    const char* n = SDL_JoystickName(j);
    name_ = n != nullptr && *n != '\0' ? n : "pad";
    // A mapping line's fields are split at commas.
    for (char& c : name_)
        if (c == ',')
            c = ' ';
    sequence_.emplace(mapping_guid(SDL_JoystickGetGUID(j)), name_);
}

std::string pad_mapper::prompt() const {
    return sequence_ ? sequence_->prompt() : std::string();
}

bool pad_mapper::take(const SDL_Event& e) {
    if (!sequence_)
        return false;
    // Stays 0 when SDL has no initial state for the axis. For another device's event the value
    // goes unused, as mapping_input_of turns that event down.
    int rest = 0;
    if (e.type == SDL_JOYAXISMOTION) {
        Sint16 initial = 0;
        if (SDL_JoystickGetAxisInitialState(joystick_, e.jaxis.axis, &initial) == SDL_TRUE)
            rest = initial;
    }
    const std::optional<raw_input> in = mapping_input_of(e, instance_, rest);
    return in && sequence_->take(*in);
}

void pad_mapper::skip() {
    if (sequence_)
        sequence_->skip();
}

std::optional<std::string> pad_mapper::finished() {
    if (!sequence_ || !sequence_->done())
        return std::nullopt;
    // SDL reads from a file only the lines that name its platform.
    std::string line = sequence_->line() + "platform:" + SDL_GetPlatform() + ",";
    // Ends the session only after the line is built from it. A second call returns nothing, so the
    // caller must keep the line.
    sequence_.reset();
    return line;
}

}  // namespace host
