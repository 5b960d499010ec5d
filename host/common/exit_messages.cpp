/*
 * Turns an exit code and the text left on the emulated screen into an English explanation. The
 * screen is classified first from its opening lines, because the same code means different things
 * on different screens; code and screen together then select a row of one constant table. Callers
 * that have no screen to offer get the rows marked none, with a general wording for DOS errors.
 */
#include "host/common/exit_messages.h"

#include <array>

#include "host/common/exit_codes.h"
#include "host/common/screen.h"

namespace host {

namespace {

// A code may stand in several rows, told apart by the screen: code 1 has five. A row with negative
// codes is no range to match but the fallback of its screen.
struct exit_row {
    int first_code;  // the codes first_code..last_code
    int last_code;
    end_screen screen;
    std::string_view meaning;
    std::string_view what_to_do;  // empty: nothing the user can change
};

// Every code a run ends with, by the screen it shows. The file rows are
// the DOS codes of a failed open of the picture; the rows without a screen
// from 100 up are the run-time errors, whose "Runtime error" line goes to
// standard output.
constexpr std::array<exit_row, 26> rows = {{
    {0, 0, end_screen::none, "the tester ended normally (Esc, or the window closed)", ""},
    {1, 1, end_screen::no_joystick, "no joystick answers on the game port",
     "plug in a joystick or choose a stick model other than none, then run the tester again"},
    {1, 1, end_screen::video,
     "the video card lacks what the tester needs (VBE 1.2 or later with the 320x200 "
     "256-colour mode 130h) or one of its calls failed",
     "choose another video adapter (--video vbe2, the default)"},
    {1, 1, end_screen::picture, "Manette.pcx is not a picture the tester can show",
     "put the Manette.pcx that comes with the tester back in the folder given by --dir"},
    {1, 1, end_screen::memory, "DOS has too little free memory to read Manette.pcx",
     "give it more with --heap (default 400000)"},
    {1, 1, end_screen::none, "the tester stopped on one of its error screens", ""},
    {2, 2, end_screen::file, "Manette.pcx was not found in the folder given by --dir",
     "put it there, or point --dir at the folder that holds it"},
    {3, 3, end_screen::file, "the folder of Manette.pcx was not found",
     "point --dir at an existing folder that holds Manette.pcx"},
    {4, 4, end_screen::file, "DOS has too many files open to open Manette.pcx",
     "close other programs' files, then run the tester again"},
    {5, 5, end_screen::file, "Manette.pcx could not be opened: access refused",
     "make Manette.pcx a readable file in the folder given by --dir"},
    {8, 8, end_screen::file, "DOS has too little memory to open Manette.pcx",
     "give it more with --heap (default 400000)"},
    {100, 100, end_screen::file, "Manette.pcx ends before its picture does",
     "put the Manette.pcx that comes with the tester back in the folder given by --dir"},
    {150, 162, end_screen::file, "the disk that holds Manette.pcx could not be read",
     "check the disk, or copy the folder elsewhere and point --dir at it"},
    {-1, -1, end_screen::file, "DOS could not open Manette.pcx",
     "check the file and the folder given by --dir"},
    {100, 100, end_screen::none, "reading Manette.pcx went past its end (a Runtime error)",
     "put the Manette.pcx that comes with the tester back in the folder given by --dir"},
    {103, 103, end_screen::none, "a file was read that was not open (a Runtime error)", ""},
    {150, 162, end_screen::none, "the disk that holds Manette.pcx failed (a Runtime error)",
     "check the disk, or copy the folder elsewhere and point --dir at it"},
    {203, 204, end_screen::none, "DOS ran out of memory for the picture (a Runtime error)",
     "give it more with --heap (default 400000)"},
    {exit_usage, exit_usage, end_screen::none,
     "a bad option or script, or an option this front end refuses", ""},
    {exit_no_display, exit_no_display, end_screen::none,
     "no window could be opened (no display, or the renderer failed)", ""},
    {exit_internal_error, exit_internal_error, end_screen::none, "an internal error", ""},
    {exit_output_error, exit_output_error, end_screen::none,
     "an output (shot, dump, trace, recording) could not be written", ""},
    {exit_cut_short, exit_cut_short, end_screen::none,
     "the run was cut short before the tester ended", ""},
    {129, 129, end_screen::none, "stopped by SIGHUP", ""},
    {130, 130, end_screen::none, "stopped by Ctrl+C (SIGINT)", ""},
    {143, 143, end_screen::none, "stopped by SIGTERM", ""},
}};

// Looks for a row whose screen and code range both fit; the first match wins, so ranges of one
// screen should not overlap. The pointer leads into the constant table and stays valid for the
// whole run.
const exit_row* find_row(int code, end_screen screen) {
    for (const exit_row& r : rows)
        if (r.screen == screen && code >= r.first_code && code <= r.last_code)
            return &r;
    // A file error screen gets an answer whatever the code: 12 fits no range there, so the row
    // marked -1 supplies the general "could not open" text. On another screen the same code gives
    // null.
    if (screen == end_screen::file) {
        for (const exit_row& r : rows)
            if (r.screen == screen && r.first_code < 0)
                return &r;
    }
    return nullptr;
}

// substr clamps the length, so a text shorter than `start` simply compares unequal, and an empty
// line matches none of the prefixes used below.
bool starts_with(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

}  // namespace

end_screen recognise_end_screen(const platform::machine& m) {
    if (!m.geometry().text)
        return end_screen::none;
    // Must outlive the views below, which point into this string instead of copying the lines.
    const std::string dump = text_screen_dump(m, false);
    std::array<std::string_view, 3> line{};
    std::string_view rest = dump;
    // Takes the first three lines. When the dump has fewer, the last piece is taken whole and the
    // remaining views stay empty, so the tests below need no check on the line count.
    for (std::string_view& l : line) {
        std::size_t end = rest.find('\n');
        l = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    if (starts_with(line[0], "Aucune manette de jeu"))
        return end_screen::no_joystick;
    if (starts_with(line[0], "Erreur VESA lors de "))
        return end_screen::video;
    if (!starts_with(line[0], "Erreur lors de "))
        return end_screen::none;
    // The search starts after the accented letter of "Mémoire", so it does not depend on how the
    // dump encodes that character.
    if (line[1].find("moire libre insuffisante") != std::string_view::npos)
        return end_screen::memory;
    if (starts_with(line[2], "(fichier:"))
        return end_screen::file;
    // What is left once memory and file errors are ruled out: the heading was there, but neither
    // of their marks. A new kind of "Erreur lors de" screen needs its test above this line.
    return end_screen::picture;
}

std::string end_line(int code, end_screen screen) {
    const exit_row* r = find_row(code, screen);
    // Without an error screen only the run-time errors need a line: the
    // host's own codes come with their own message.
    const bool runtime_error =
        code == 100 || code == 103 || (code >= 150 && code <= 162) || code == 203 || code == 204;
    // Code 2 without an error screen has no row and code 64 has one but is no run-time error, so
    // both give an empty line. Code 100 passes on either kind of screen, with a different text for
    // each.
    if (r == nullptr || (screen == end_screen::none && !runtime_error))
        return {};
    // Code 3 on the file screen reads "exit code 3: the folder of Manette.pcx was not found; point
    // --dir at an existing folder that holds Manette.pcx."
    std::string line = "exit code " + std::to_string(code) + ": " + std::string(r->meaning);
    if (!r->what_to_do.empty())
        line += "; " + std::string(r->what_to_do);
    return line + ".";
}

// Works without a screen, so code 1 gets the general "stopped on one of its error screens" and not
// one of its four specific rows.
std::string exit_code_meaning(int code) {
    if (const exit_row* r = find_row(code, end_screen::none))
        return std::string(r->meaning);
    // Must come after the table search: 64, 69, 70 and 74 also lie in this range but have rows of
    // their own. Code 5 has just a file row, so it ends here as "DOS error 5".
    if (code >= 2 && code <= 99)
        return "DOS could not open Manette.pcx (DOS error " + std::to_string(code) + ")";
    return "an unknown exit code";
}

}  // namespace host
