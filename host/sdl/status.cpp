/*
 * Builds the texts and the waiting screen that tell the user about the game port, from the
 * arguments alone, with no state kept between calls. The title and the standard error line each
 * switch over the same window_status kinds, so a new kind needs a case in both. The waiting screen
 * is a buffer of character and attribute bytes that put() writes over a blank background. The
 * panel of a failed run is word-wrapped text.
 */
#include "host/sdl/status.h"

#include <algorithm>

#include "host/common/exit_messages.h"
#include "host/common/quoted.h"
#include "platform/chaine.h"

namespace host {

namespace {

constexpr const char* title_start = "TestManette - ";

// Text-mode attributes: light grey on black as DOS leaves the screen, white
// for the heading, yellow for the keys.
constexpr std::uint8_t grey = 0x07;
constexpr std::uint8_t white = 0x0F;
constexpr std::uint8_t yellow = 0x0E;

// `utf8` written into row `row` from `column`, in code page 437 ('?' for a
// character it lacks), cut at the end of the row.
void put(std::vector<std::uint8_t>& cells, int row, int column, std::string_view utf8,
         std::uint8_t attribute) {
    std::size_t i = 0;
    // The byte index moves by each character's length, the column by one, so a two-byte letter
    // takes one cell. Only the column is checked: the caller must keep the row below waiting_rows.
    while (i < utf8.size() && column < waiting_columns) {
        platform::utf8_char ch = platform::decode_utf8(utf8.substr(i));
        std::uint8_t c = platform::cp437_from_unicode(ch.code_point);
        if (c < 0x20 || c == 0x7F)
            c = '?';  // a control character would show as a glyph of its own
        // Two bytes a cell: row 3, column 2 is cell 242, so its character is byte 484 and its
        // attribute byte 485.
        std::size_t cell = static_cast<std::size_t>(row * waiting_columns + column) * 2;
        cells[cell] = c;
        cells[cell + 1] = attribute;
        i += ch.length;
        ++column;
    }
}

// One stick of a pair, for the title: its name, "NAME unplugged" or "no stick A".
std::string title_part(const std::string& name, bool plugged, char letter) {
    if (plugged)
        return name;
    // The std::string has to come first: a literal plus a char would move a pointer, not append
    // the letter.
    return name.empty() ? std::string("no stick ") + letter : name + " unplugged";
}

// The same for standard error: "stick A NAME (own numbering)", ...
std::string line_part(const std::string& name, bool plugged, device_layout layout, char letter) {
    std::string s = std::string("stick ") + letter + " ";
    if (plugged)
        return s + escaped(name) + " (" + std::string(layout_name(layout)) + ")";
    return s + (name.empty() ? "not plugged in yet" : escaped(name) + " unplugged");
}

}  // namespace

std::string window_title(const window_status& s) {
    using k = window_status::kind;
    switch (s.what) {
        case k::device:
            return title_start + s.name;
        case k::unplugged:
            return title_start + s.name + " unplugged";
        case k::waiting:
            // Two const char* cannot be added, so one side is made a std::string first, here and
            // in the cases below.
            return s.name.empty() ? std::string(title_start) + "waiting for a joystick"
                                  : title_start + ("waiting for \"" + s.name + "\"");
        case k::demo:
            return std::string(title_start) + "demo stick";
        case k::script:
            return title_start + ("script " + s.name);
        case k::nothing:
            return std::string(title_start) + "nothing on the game port";
        case k::ended:
            return title_start + ("ended with exit code " + std::to_string(s.exit_code) +
                                  ": press a key to close");
        case k::pair:
            return title_start + title_part(s.name, s.a_plugged, 'A') + " + " +
                   title_part(s.name_b, s.b_plugged, 'B');
    }
    // Reached only by a value outside the enum, as every case returns.
    return "TestManette";
}

// Device and script names go through escaped() or quoted() here, while window_title() takes them
// as they are.
std::string status_line(const window_status& s) {
    using k = window_status::kind;
    const std::string start = "testmanette: ";
    switch (s.what) {
        case k::device:
            return start + "on the game port: " + escaped(s.name) + " (" +
                   std::string(layout_name(s.layout)) + ")";
        case k::unplugged:
            return start + escaped(s.name) +
                   " unplugged: the port is empty until a joystick is plugged in";
        case k::waiting:
            return start +
                   (s.name.empty() ? "no joystick found: waiting for one"
                                   : "waiting for a joystick named like " + host::quoted(s.name)) +
                   " (D: the demo stick, Esc or Q: quit)";
        case k::demo:
            return start + "on the game port: the demo stick";
        case k::script:
            return start + "on the game port: the stick of the script " + host::quoted(s.name);
        case k::nothing:
            return start + "--stick none: nothing on the game port";
        case k::ended:
            return start + "the program ended with exit code " + std::to_string(s.exit_code) +
                   ": a key or the close button closes the window";
        case k::pair:
            return start + "on the game port through a Y-cable: " +
                   line_part(s.name, s.a_plugged, s.layout, 'A') + ", " +
                   line_part(s.name_b, s.b_plugged, s.layout_b, 'B');
    }
    return start;
}

std::vector<std::uint8_t> waiting_screen_cells(std::string_view wanted) {
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(waiting_columns * waiting_rows) * 2);
    // Every cell gets a grey blank first, because put() touches only the cells it writes.
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = grey;
    }
    put(cells, 1, 2, "TestManette", white);
    if (wanted.empty()) {
        put(cells, 3, 2, "No joystick is plugged in: waiting for one.", grey);
        put(cells, 4, 2, "The tester starts as soon as a joystick or a gamepad is plugged in.",
            grey);
    } else {
        std::string line = "Waiting for a joystick named like \"" + std::string(wanted);
        // The name is cut, not the closing quote.
        constexpr std::size_t room = waiting_columns - 2 - 2;
        // room is 80 - 2 - 2 = 76: two columns of margin on the left, two for the closing quote
        // and the full stop. The 35 characters before the name leave it 41; a full line then ends
        // in column 77, with the quote in 78 and the stop in 79.
        std::size_t characters = 0;
        std::size_t end = 0;
        // Counts characters but moves by bytes, so that the cut does not split a UTF-8 sequence;
        // max() makes each pass advance by at least one byte.
        while (end < line.size() && characters < room) {
            end += std::max<std::size_t>(1, platform::decode_utf8(line.substr(end)).length);
            ++characters;
        }
        put(cells, 3, 2, line.substr(0, end) + "\".", grey);
        put(cells, 4, 2, "The tester starts as soon as it is plugged in.", grey);
    }
    put(cells, 6, 4, "D", yellow);
    put(cells, 6, 10, "the demo stick instead, a stick that moves by itself", grey);
    put(cells, 7, 4, "Esc", yellow);
    put(cells, 7, 10, "quit (Q too)", grey);
    return cells;
}

std::vector<std::string> held_panel_lines(int exit_code, std::string_view explanation,
                                          int columns) {
    std::vector<std::string> lines{"The tester ended with exit code " + std::to_string(exit_code)};
    std::string text(explanation);
    // Either text may lose its start below: "exit code 2: bad option" has its colon at 11, so it
    // is kept from 13 on, "bad option". A text that begins otherwise keeps its colons.
    if (text.empty())
        text = exit_code_meaning(exit_code) + ".";
    // The code is in the heading: the explanation from its meaning on.
    if (std::size_t colon = text.find(": ");
        text.rfind("exit code ", 0) == 0 && colon != std::string::npos)
        text = text.substr(colon + 2);
    // One column goes to the space put before each line, so 40 columns leave 39. The minimum of 8
    // also keeps a tiny or negative width from becoming a huge unsigned number.
    const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 8));
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        // The 1 is the joining space: with a room of 39, a line of 30 takes a word of 8 but not
        // one of 9. The test for an empty line keeps a long first word from pushing out a blank
        // line.
        if (!line.empty() && line.size() + 1 + word.size() > room) {
            lines.push_back(" " + line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // After the last word this is size() + 1, which ends the loop.
        start = end + 1;
    }
    // The last line has no further word to push it out.
    if (!line.empty())
        lines.push_back(" " + line);
    lines.emplace_back();
    lines.emplace_back("Press a key to close");
    lines.emplace_back(" (or the window's close button).");
    return lines;
}

waiting_key waiting_key_of(const platform::keystroke& k) {
    constexpr std::uint8_t esc_scan = 0x01;
    // Esc is known by its scan code, the letters by the character typed.
    if (k.scan == esc_scan || k.character == 'q' || k.character == 'Q')
        return waiting_key::quit;
    if (k.character == 'd' || k.character == 'D')
        return waiting_key::demo;
    return waiting_key::none;
}

}  // namespace host
