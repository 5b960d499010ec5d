// Input scripts: what happens to the emulated PC at which frame. The headless
// host plays them; the window host's virtual joystick reads the same format.
//
// One command a line, "FRAME COMMAND ARGS"; '#' starts a comment, blank lines
// are skipped. FRAME is a whole number of 1/70 s frames since the start,
// never smaller than on the line before, or the word "end": the line then
// runs once the program has ended, after its last action. Commands:
//   counts A1 A2 A3 A4   raw count of each axis (reads during which its bit is
//                        1 after a trigger); '-' for an axis that is not there
//   stick X Y R A        positions -1..1 ('-' absent) through the stick model
//   lines H              the button lines, port bits 7..4 as one hex digit
//                        (F: nothing pressed)
//   press N...           buttons 1..6 down, through the stick model
//   release N...         buttons 1..6 up
//   hat N DIR            hat 1 or 2: centre, up, down, left or right
//   key NAME             esc enter space tab backspace up down left right
//                        f1..f12, one printable character (UTF-8), or
//                        scan:HH char:HH
//   unplug / plug        nothing on the port / the stick back as it was
//   shot FILE.png        a picture of the screen
//   dump FILE            the machine state (see dump.h)
// FILE is relative to the script's output folder and stays inside it: an
// absolute name, or one whose ".." leads out of the folder, is refused.
// counts and lines set the port directly; the next stick, press, release or
// hat puts the whole port back under the stick model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/sticks/stick_models.h"
#include "platform/machine.h"

namespace host {

enum class script_command : std::uint8_t {
    counts,
    stick,
    lines,
    press,
    release,
    hat,
    key,
    unplug,
    plug,
    shot,
    dump,
};

// One line of a script, as the code that plays it reads it.
struct script_event {
    std::size_t line = 0;  // 1-based line of the script
    bool at_end = false;   // "end" instead of a frame
    std::uint64_t frame = 0;
    script_command command = script_command::plug;

    std::array<std::int32_t, 4> counts{-1, -1, -1, -1};  // counts; -1 absent
    std::array<std::optional<double>, 4> axes{};         // stick; nullopt absent
    std::uint8_t lines = 0x0F;                           // lines; bit 0 = port bit 4
    std::array<bool, 6> buttons{};                       // press, release: the buttons named
    std::uint8_t hat_index = 0;                          // hat: 0 for hat 1
    hat_position hat = hat_position::centre;
    platform::keystroke key{};
    std::filesystem::path name;  // shot, dump: the file inside the output folder
    std::filesystem::path file;  // shot, dump: the output folder / name
};

// The lines of a script, held compactly: a long recording of "0 plug" or
// "0 stick" lines takes a small multiple of the file's size. Each line is 16
// bytes; stick positions, raw counts and file names are kept beside them.
// Reading a line builds its script_event.
class script_lines {
  public:
    script_lines(bool at_end = false) : at_end_(at_end) {}

    std::size_t size() const { return packed_.size(); }
    bool empty() const { return packed_.empty(); }
    script_event operator[](std::size_t i) const;
    script_event at(std::size_t i) const;  // std::out_of_range past the end
    script_event front() const { return (*this)[0]; }
    script_event back() const { return (*this)[size() - 1]; }
    // Without building the whole line.
    std::uint64_t frame(std::size_t i) const { return packed_[i].frame; }
    script_command command(std::size_t i) const {
        return static_cast<script_command>(packed_[i].command);
    }

    class iterator {
      public:
        using value_type = script_event;
        using difference_type = std::ptrdiff_t;
        iterator(const script_lines* lines, std::size_t i) : lines_(lines), i_(i) {}
        script_event operator*() const { return (*lines_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

      private:
        const script_lines* lines_;
        std::size_t i_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    // `e` with its name inside `folder` (shot and dump), whose file is folder / name.
    void push_back(const script_event& e, const std::filesystem::path& folder);
    void reserve(std::size_t n) { packed_.reserve(n); }
    void shrink_to_fit();

  private:
    struct packed_line {
        std::uint64_t frame : 40;   // at most max_frame_number, below 2^40
        std::uint64_t command : 8;  // script_command
        std::uint64_t small : 16;   // lines, buttons, hat, or the key's two bytes
        std::uint32_t line = 0;     // a 16 MB file has fewer lines than 2^32
        std::uint32_t index = 0;    // into counts_, axes_ or names_
    };
    static_assert(sizeof(packed_line) == 16);

    bool at_end_ = false;
    std::vector<packed_line> packed_;
    std::vector<std::array<std::int32_t, 4>> counts_;
    std::vector<std::array<double, 4>> axes_;  // NaN for an absent axis
    std::vector<std::string> names_;
    std::filesystem::path folder_;
};

struct script {
    std::string source;                   // the file name, for messages
    std::filesystem::path output_folder;  // where its shots and dumps go
    script_lines timed{false};            // in the order of the file, frames non-decreasing
    script_lines at_end{true};            // "end" lines, in the order of the file
};

// A refused script: what() reads "FILE:LINE: reason" (LINE 0 when the file
// itself cannot be read), FILE with its control characters escaped.
class script_error : public std::runtime_error {
  public:
    script_error(std::string file, std::size_t line, std::string reason);
    const std::string& file() const { return file_; }
    std::size_t line() const { return line_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string file_;
    std::size_t line_ = 0;
    std::string reason_;
};

// Parses a whole script. `file_name` names it in errors; the output paths of
// shot and dump are placed in `output_folder`.
script parse_script(std::string_view text, const std::string& file_name,
                    const std::filesystem::path& output_folder);

// The most bytes a script file may hold: an hour and a half of a window
// recording with the stick moving in every frame; the parsed lines take a
// few times as much.
inline constexpr std::size_t max_script_bytes = 16 * 1024 * 1024;

// The bytes of a script file: a script_error (line 0) when it is not a plain
// file, is larger than max_script_bytes or a read fails.
std::string read_script_file(const std::filesystem::path& file);

// Reads and parses the file; outputs go to `output_folder`, or next to the
// file when it is empty.
script load_script(const std::filesystem::path& file,
                   const std::filesystem::path& output_folder = {});

// The keystroke a key name of the script stands for, or a reason in *error.
std::optional<platform::keystroke> key_from_name(std::string_view name, std::string* error);

}  // namespace host
