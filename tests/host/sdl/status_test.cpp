// What the window says about the port: its title and standard error line
// for each status, the waiting screen and its keys.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/sdl/status.h"

namespace {

using host::window_status;
using kind = window_status::kind;

// One status with the exact title and standard error line it must give. Both strings are compared
// whole, so a change of wording in either function has to be matched here.
struct status_case {
    window_status status;
    std::string title;
    // Carries the "testmanette: " prefix but no newline at its end.
    std::string line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// status_case; a failing case is then shown by its title instead of as a dump of its bytes.
void PrintTo(const status_case& c, std::ostream* os) {
    *os << c.title;
}

class StatusWords : public ::testing::TestWithParam<status_case> {};

TEST_P(StatusWords, NameWhatIsOnThePortInTheTitleAndOnStandardError) {
    const status_case& c = GetParam();
    EXPECT_EQ(host::window_title(c.status), c.title);
    EXPECT_EQ(host::status_line(c.status), c.line);
}

// The defaults let a kind that needs no name, layout or exit code be written as of(kind::demo);
// only the ended case passes a code.
window_status of(kind what, std::string name = {},
                 host::device_layout layout = host::device_layout::own_numbering, int code = 0) {
    window_status s;
    s.what = what;
    s.name = std::move(name);
    s.layout = layout;
    s.exit_code = code;
    return s;
}

// Two sticks on a Y-cable: A's name and whether it is plugged, then B's.
window_status pair(std::string a, bool a_plugged, std::string b, bool b_plugged,
                   host::device_layout layout_b = host::device_layout::own_numbering) {
    // Built on of(), so stick A always has own_numbering and the exit code is 0; only B's layout
    // can be chosen.
    window_status s = of(kind::pair, std::move(a));
    s.a_plugged = a_plugged;
    s.name_b = std::move(b);
    s.b_plugged = b_plugged;
    s.layout_b = layout_b;
    return s;
}

// The name goes into the title as it is, but into the line with its control characters escaped:
// the byte 1Bh stays one byte in the title and becomes the four characters \x1b in the line. In a
// pair, an unplugged stick with a name reads "unplugged", while one with an empty name reads "no
// stick A" in the title and "not plugged in yet" in the line.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StatusWords,
    ::testing::Values(
        status_case{of(kind::device, "Pad X", host::device_layout::gamepad), "TestManette - Pad X",
                    "testmanette: on the game port: Pad X (gamepad layout)"},
        status_case{of(kind::device, "Stick"), "TestManette - Stick",
                    "testmanette: on the game port: Stick (own numbering)"},
        status_case{of(kind::unplugged, "Pad X"), "TestManette - Pad X unplugged",
                    "testmanette: Pad X unplugged: the port is empty until a joystick is plugged "
                    "in"},
        status_case{of(kind::waiting), "TestManette - waiting for a joystick",
                    "testmanette: no joystick found: waiting for one (D: the demo stick, Esc or Q: "
                    "quit)"},
        status_case{of(kind::waiting, "xbox"), "TestManette - waiting for \"xbox\"",
                    "testmanette: waiting for a joystick named like 'xbox' (D: the demo stick, "
                    "Esc or Q: quit)"},
        status_case{of(kind::demo), "TestManette - demo stick",
                    "testmanette: on the game port: the demo stick"},
        status_case{of(kind::script, "rec.script"), "TestManette - script rec.script",
                    "testmanette: on the game port: the stick of the script 'rec.script'"},
        status_case{of(kind::nothing), "TestManette - nothing on the game port",
                    "testmanette: --stick none: nothing on the game port"},
        status_case{of(kind::ended, "", host::device_layout::own_numbering, 203),
                    "TestManette - ended with exit code 203: press a key to close",
                    "testmanette: the program ended with exit code 203: a key or the close "
                    "button closes the window"},
        status_case{pair("Stick", true, "Pad X", true, host::device_layout::gamepad),
                    "TestManette - Stick + Pad X",
                    "testmanette: on the game port through a Y-cable: stick A Stick (own "
                    "numbering), stick B Pad X (gamepad layout)"},
        status_case{pair("Stick", true, "Pad X", false), "TestManette - Stick + Pad X unplugged",
                    "testmanette: on the game port through a Y-cable: stick A Stick (own "
                    "numbering), stick B Pad X unplugged"},
        status_case{pair("", false, "Pad X", true), "TestManette - no stick A + Pad X",
                    "testmanette: on the game port through a Y-cable: stick A not plugged in "
                    "yet, stick B Pad X (own numbering)"},
        status_case{pair("Bad\x1b", true, "", false), "TestManette - Bad\x1b + no stick B",
                    "testmanette: on the game port through a Y-cable: stick A Bad\\x1b (own "
                    "numbering), stick B not plugged in yet"},
        // A device's name reaches the terminal with its control characters escaped.
        status_case{of(kind::device, "Bad\x1b[2J"), "TestManette - Bad\x1b[2J",
                    "testmanette: on the game port: Bad\\x1b[2J (own numbering)"}));

// Row `row` of the waiting screen as text (code page 437 bytes), spaces cut at the end.
std::string row_text(const std::vector<std::uint8_t>& cells, int row) {
    std::string s;
    // A cell is two bytes, the character and then its attribute, so column 0 of row 3 is at (3 *
    // 80 + 0) * 2 = 480. Only the characters are taken.
    for (int c = 0; c < host::waiting_columns; ++c)
        s +=
            static_cast<char>(cells[static_cast<std::size_t>(row * host::waiting_columns + c) * 2]);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string screen_text(const std::vector<std::uint8_t>& cells) {
    std::string s;
    // Each row ends in a newline, so a phrase searched for in the result is found only if it lies
    // within a single row.
    for (int r = 0; r < host::waiting_rows; ++r)
        s += row_text(cells, r) + "\n";
    return s;
}

TEST(WaitingScreen, SaysWhatItWaitsForAndTheKeys) {
    std::vector<std::uint8_t> any = host::waiting_screen_cells("");
    // An ASSERT, since the reads below index the cells without checking bounds: 80 * 25 * 2 = 4000
    // bytes.
    ASSERT_EQ(any.size(), 80u * 25u * 2u);
    std::string text = screen_text(any);
    EXPECT_NE(text.find("No joystick is plugged in: waiting for one."), std::string::npos) << text;
    EXPECT_NE(text.find("D     the demo stick"), std::string::npos) << text;
    EXPECT_NE(text.find("Esc   quit (Q too)"), std::string::npos) << text;
    // The keys stand out in yellow on black; the rest is the DOS grey.
    std::size_t d = static_cast<std::size_t>(6 * 80 + 4) * 2;
    // Row 6, column 4: d is (6 * 80 + 4) * 2 = 968. The byte after it is the attribute of the D,
    // and d + 3 is the attribute of the cell to its right.
    EXPECT_EQ(any[d], 'D');
    EXPECT_EQ(any[d + 1], 0x0E);
    EXPECT_EQ(any[d + 3], 0x07);

    // The name goes in as UTF-8. The two bytes of the accented letter come out as one cell, and
    // the three bytes of the euro sign as a single question mark.
    std::string named = screen_text(host::waiting_screen_cells("Pad \xC3\xA9t\xE2\x82\xAC"));
    // é is in code page 437 (82h); the euro sign is not.
    EXPECT_NE(named.find("Waiting for a joystick named like \"Pad \x82t?\"."), std::string::npos)
        << named;
}

TEST(WaitingScreen, CutsALongNameButKeepsItsClosingQuote) {
    std::vector<std::uint8_t> cells = host::waiting_screen_cells(std::string(200, 'x'));
    std::string row = row_text(cells, 3);
    // row_text cuts spaces at the end, so a length of 80 means that the text reaches the last
    // column.
    EXPECT_EQ(row.size(), 80u);
    EXPECT_EQ(row.substr(row.size() - 3), "x\".");
}

// The character decides, not the scan code: scan 10h quits with 'q' and does nothing with 'a'.
TEST(WaitingScreen, TakesDForTheDemoAndEscOrQToQuit) {
    const struct {
        platform::keystroke key;
        host::waiting_key want;
    } cases[] = {
        {{0x20, 'd'}, host::waiting_key::demo},  {{0x20, 'D'}, host::waiting_key::demo},
        {{0x01, 0x1B}, host::waiting_key::quit}, {{0x10, 'q'}, host::waiting_key::quit},
        {{0x1E, 'q'}, host::waiting_key::quit},  // Q where an AZERTY keyboard has it
        {{0x10, 'a'}, host::waiting_key::none},  // and A there
        {{0x1C, 0x0D}, host::waiting_key::none}, {{0x39, ' '}, host::waiting_key::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::waiting_key_of(c.key), c.want)
            << "scan " << int(c.key.scan) << " char " << int(c.key.character);
}

// The panel beside a failed run's last screen: the code, its English words
// cut at the panel's width without losing one, and the key that closes it.
TEST(HeldPanel, SaysTheCodeItsMeaningAndTheKeyThatCloses) {
    // The "exit code 2: " at the front is not expected again among the words below, as the panel's
    // first line already gives the code.
    const std::string line =
        "exit code 2: Manette.pcx was not found in the folder given by --dir; put it there, or "
        "point --dir at the folder that holds it.";
    const std::vector<std::string> lines = host::held_panel_lines(2, line, 38);
    // Keeps the index size() - 2 below in range.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "The tester ended with exit code 2");
    EXPECT_EQ(lines[lines.size() - 2], "Press a key to close");
    std::string words;
    // Leaves out the heading and the last three lines, the key's line among them: of 8 lines, 1 to
    // 4 are read. Adding 3 to i, rather than taking it from the unsigned size, cannot wrap below
    // zero.
    for (std::size_t i = 1; i + 3 < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 38u) << lines[i];
        EXPECT_EQ(lines[i][0], ' ') << lines[i];
        words += lines[i];
    }
    // Each line starts with a space, which stands for the one at the break, so the joined lines
    // equal the message with one space in front; a word lost or split at a break would show here.
    EXPECT_EQ(words,
              " Manette.pcx was not found in the folder given by --dir; put it there, or "
              "point --dir at the folder that holds it.");
    // Without an error screen, the code's meaning.
    EXPECT_EQ(host::held_panel_lines(74, "", 38)[1], " an output (shot, dump, trace,");
}

}  // namespace
