#include "host/common/recorder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "host/common/script.h"
#include "platform/chaine_texte.h"

namespace host {

namespace {

bool same_key(const std::optional<platform::keystroke>& a, platform::keystroke b) {
    return a && a->scan == b.scan && a->character == b.character;
}

}  // namespace

// The middle of the count's step, so that the decimals cannot move the
// count: six of them are off by less than 0.0003 of a read.
std::string script_position(std::optional<double> p) {
    return p ? position_text_of_count(count_from_position(*p)) : std::string("-");
}

std::string script_key_name(platform::keystroke k) {
    static constexpr std::string_view names[] = {
        "esc", "enter", "space", "tab", "backspace", "up", "down", "left", "right", "f1", "f2",
        "f3",  "f4",    "f5",    "f6",  "f7",        "f8", "f9",   "f10",  "f11",   "f12"};
    for (std::string_view name : names)
        if (same_key(key_from_name(name, nullptr), k))
            return std::string(name);
    // A printable character, when its name gives the same scan code too. The
    // script splits on blanks and '#' starts a comment: those never get here.
    if (k.character > 0x20 && k.character != 0x7F && k.character != '#') {
        std::string name = platform::utf8_from_cp437(
            std::string_view(reinterpret_cast<const char*>(&k.character), 1));
        if (same_key(key_from_name(name, nullptr), k))
            return name;
    }
    char text[24] = {};
    std::snprintf(text, sizeof text, "scan:%02X char:%02X", k.scan, k.character);
    return text;
}

input_recorder::input_recorder(std::string_view stick_model) {
    pending_ = "# Recorded by testmanette --record; play it back with the same --stick ";
    pending_ += stick_model;
    pending_ += ".\n";
}

void input_recorder::line(std::uint64_t frame, std::string_view command) {
    char digits[24];
    char* last = std::to_chars(std::begin(digits), std::end(digits), frame).ptr;
    pending_.append(digits, static_cast<std::size_t>(last - digits));
    pending_ += ' ';
    pending_ += command;
    pending_ += '\n';
}

void input_recorder::controller(std::uint64_t frame, const controller_state& s) {
    // Most frames change nothing: nothing to write, nor to format and compare.
    if (started_ && s.plugged == last_.plugged && s.axes == last_.axes &&
        s.buttons == last_.buttons && s.hats == last_.hats)
        return;
    // Plugging in comes before the rest of the frame and unplugging after it,
    // so that a replay never shows a state the device did not have.
    if ((!started_ && s.plugged) || (started_ && s.plugged && !last_.plugged))
        line(frame, "plug");

    // The text is built in place, with no string of its own held across a
    // call: in the page each such call that can throw goes out to
    // JavaScript and back.
    command_ = "stick";
    for (const std::optional<double>& axis : s.axes) {
        command_ += ' ';
        if (axis)
            command_ += positions_.text(count_from_position(*axis));
        else
            command_ += '-';
    }
    if (!started_ || command_ != last_stick_)
        line(frame, command_);
    last_stick_.swap(command_);

    // The button numbers are single digits (1..6).
    for (const bool down : {true, false}) {
        command_ = down ? "press" : "release";
        const std::size_t bare = command_.size();
        for (std::size_t b = 0; b < s.buttons.size(); ++b) {
            bool was = started_ && last_.buttons[b];
            char number[3] = {' ', static_cast<char>('1' + b), '\0'};
            if (down ? s.buttons[b] && !was : !s.buttons[b] && was)
                command_.append(number);
        }
        if (command_.size() > bare)
            line(frame, command_);
    }

    for (std::size_t h = 0; h < s.hats.size(); ++h) {
        hat_position was = started_ ? last_.hats[h] : hat_position::centre;
        if (s.hats[h] == was)
            continue;
        command_ = "hat ";
        command_.push_back(static_cast<char>('1' + h));
        command_.push_back(' ');
        command_.append(hat_name(s.hats[h]));
        line(frame, command_);
    }

    if ((!started_ && !s.plugged) || (started_ && !s.plugged && last_.plugged))
        line(frame, "unplug");
    last_ = s;
    started_ = true;
}

void input_recorder::key(std::uint64_t frame, platform::keystroke k) {
    line(frame, std::string("key ").append(script_key_name(k)));
}

std::string input_recorder::take() {
    std::string out;
    out.swap(pending_);
    return out;
}

bool recording_file::open(const std::filesystem::path& file, std::string_view stick_model,
                          std::string* error) {
    if (!file_.open(file, error))
        return false;
    recorder_.emplace(stick_model);
    return true;
}

void recording_file::controller(std::uint64_t frame, const controller_state& s) {
    recorder_->controller(frame, s);
    write();
}

void recording_file::key(std::uint64_t frame, platform::keystroke k) {
    recorder_->key(frame, k);
}

bool recording_file::finish(std::string* error) {
    write();
    return file_.commit(error);
}

void recording_file::write() {
    std::string text = recorder_->take();
    if (text.empty() || failed_)
        return;
    if (!file_.write(text) || !file_.flush())
        failed_ = true;
}

}  // namespace host
