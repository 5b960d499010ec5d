/*
 * Feeds script text to the parser and checks the events, output paths and refusals that come back.
 * Accepted lines land in either timed or at_end, while a refusal arrives as a thrown script_error
 * carrying the file, line and reason. Tables of good and bad input drive the larger tests, and bad
 * rows match just a part of the reason, so wording around it may change. Key names are also tried
 * directly through key_from_name, which returns an empty optional and fills an error string
 * instead of throwing. Loading is tested with a real script in a temporary folder, and no test
 * depends on another.
 */
#include "host/common/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/support/pcx_writer.h"

namespace {

using host::parse_script;
using host::script_command;
using host::script_error;

// The fixed source name and output folder are what the expected messages and paths below are built
// on.
host::script parse(const std::string& text) {
    return parse_script(text, "t.txt", "/out");
}

// The count is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value. If nothing was parsed, at(0) throws instead of reading past the end.
host::script_event one(const std::string& line) {
    host::script s = parse(line);
    EXPECT_EQ(s.timed.size() + s.at_end.size(), 1u) << line;
    return s.timed.empty() ? s.at_end.at(0) : s.timed.at(0);
}

TEST(Script, EveryCommandParses) {
    auto e = one("12 counts 10 0 - 65535");
    EXPECT_EQ(e.frame, 12u);
    EXPECT_EQ(e.command, script_command::counts);
    // A dash stands for an axis without a count and is stored as -1, which cannot clash with a
    // real count because negative numbers are refused.
    EXPECT_EQ(e.counts, (std::array<std::int32_t, 4>{10, 0, -1, 65535}));

    e = one("3 stick -1 0.5 - 1");
    EXPECT_EQ(e.command, script_command::stick);
    EXPECT_EQ(e.axes[0], -1.0);
    EXPECT_EQ(e.axes[1], 0.5);
    // For positions -1 is a real value, so here a dash leaves the optional empty instead.
    EXPECT_FALSE(e.axes[2].has_value());
    EXPECT_EQ(e.axes[3], 1.0);

    e = one("0 lines a");
    EXPECT_EQ(e.command, script_command::lines);
    EXPECT_EQ(e.lines, 0x0A);

    e = one("1 press 1 6 3");
    EXPECT_EQ(e.command, script_command::press);
    // Buttons are numbered from 1 in the script and from 0 in the array, and may come in any
    // order: "1 6 3" sets entries 0, 5 and 2.
    EXPECT_EQ(e.buttons, (std::array<bool, 6>{true, false, true, false, false, true}));
    e = one("1 release 2");
    EXPECT_EQ(e.command, script_command::release);
    EXPECT_EQ(e.buttons, (std::array<bool, 6>{false, true, false, false, false, false}));

    e = one("5 hat 2 left");
    EXPECT_EQ(e.command, script_command::hat);
    EXPECT_EQ(e.hat_index, 1);
    EXPECT_EQ(e.hat, host::hat_position::left);

    e = one("7 key scan:1c char:0D");
    EXPECT_EQ(e.command, script_command::key);
    EXPECT_EQ(e.key.scan, 0x1C);
    EXPECT_EQ(e.key.character, 0x0D);

    EXPECT_EQ(one("8 unplug").command, script_command::unplug);
    EXPECT_EQ(one("9 plug").command, script_command::plug);

    e = one("10 shot pics/a.PNG");
    // The upper-case ending shows that .png is matched without regard to case, while the path
    // keeps the case as written.
    EXPECT_EQ(e.command, script_command::shot);
    EXPECT_EQ(e.file, std::filesystem::path("/out/pics/a.PNG"));
    e = one("11 dump d.bin");
    EXPECT_EQ(e.command, script_command::dump);
    EXPECT_EQ(e.file, std::filesystem::path("/out/d.bin"));
}

// A script may come from anyone: what it writes stays in its output folder.
TEST(Script, OutputsStayInsideTheOutputFolder) {
    struct row {
        const char* name;
        const char* placed;  // nullptr: refused
        const char* reason_part;
    };
    // Names are judged after "." and ".." are worked out, so "a/../x.png" is fine and "..x.png" is
    // an ordinary name. "sub/./../../out/x.png" would end up back in /out, but it is refused
    // because it climbs above the folder on the way.
    const row rows[] = {
        {"x.png", "/out/x.png", nullptr},
        {"sub/x.png", "/out/sub/x.png", nullptr},
        {"./x.png", "/out/x.png", nullptr},
        {"a/../x.png", "/out/x.png", nullptr},
        {"..x.png", "/out/..x.png", nullptr},
        {"/tmp/x.png", nullptr, "'/tmp/x.png' is an absolute path"},
        {"//x.png", nullptr, "is an absolute path"},
        {"../x.png", nullptr, "'../x.png' leads out of the output folder"},
        {"a/../../x.png", nullptr, "leads out of the output folder"},
        {"sub/./../../out/x.png", nullptr, "leads out of the output folder"},
        {"a/../..", nullptr, "leads out of the output folder"},
        {"a/..", nullptr, "names a folder"},
        {".", nullptr, "names a folder"},
    };
    for (const char* command : {"shot", "dump"}) {
        for (const row& r : rows) {
            std::string name = r.name;
            // A shot without .png is refused for its ending, which would hide the reason under
            // test, so those rows run with dump alone.
            if (std::string(command) == "shot" && !name.ends_with(".png"))
                continue;
            std::string line = "3 " + std::string(command) + " " + name;
            if (r.placed != nullptr) {
                EXPECT_EQ(one(line).file, std::filesystem::path(r.placed)) << line;
                continue;
            }
            try {
                parse("0 key esc\n" + line + "\n");
                // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining rows still
                // run.
                ADD_FAILURE() << "accepted: " << line;
            } catch (const script_error& e) {
                EXPECT_EQ(e.line(), 2u) << line;
                EXPECT_NE(e.reason().find(r.reason_part), std::string::npos)
                    << line << " -> " << e.what();
            }
        }
    }
}

TEST(Script, KeyNames) {
    struct row {
        const char* name;
        std::uint8_t scan, character;
    };
    // Two characters on one key share a scan code and differ in character, such as "1" and "!" at
    // 0x02. Keys that type nothing have character 0, and accented letters have scan 0 with their
    // code page 437 character, so the two UTF-8 bytes of é become 0x82.
    const row rows[] = {
        {"esc", 0x01, 0x1B},   {"enter", 0x1C, 0x0D}, {"space", 0x39, 0x20}, {"up", 0x48, 0},
        {"down", 0x50, 0},     {"left", 0x4B, 0},     {"right", 0x4D, 0},    {"f1", 0x3B, 0},
        {"f10", 0x44, 0},      {"f11", 0x85, 0},      {"f12", 0x86, 0},      {"r", 0x13, 'r'},
        {"R", 0x13, 'R'},      {"1", 0x02, '1'},      {"!", 0x02, '!'},      {"`", 0x29, '`'},
        {"z", 0x2C, 'z'},      {"/", 0x35, '/'},      {"\\", 0x2B, '\\'},    {"'", 0x28, '\''},
        {"\xC3\xA9", 0, 0x82},  // é, typed on the keypad
        {"\xC3\xA0", 0, 0x85},  // à
    };
    for (const row& r : rows) {
        std::string error;
        auto k = host::key_from_name(r.name, &error);
        // This has to be an ASSERT, since the optional is dereferenced right after it.
        ASSERT_TRUE(k.has_value()) << r.name << ": " << error;
        EXPECT_EQ(k->scan, r.scan) << r.name;
        EXPECT_EQ(k->character, r.character) << r.name;
    }
    // Names are case-sensitive, so "F1" fails where "f1" is accepted. The euro sign is valid UTF-8
    // but has no code page 437 character, and a lone 0xC3 is a UTF-8 sequence cut short.
    for (const char* bad : {"escape", "F1", "ab", "\xE2\x82\xAC" /* euro */, "\xC3", "\x7F"}) {
        std::string error;
        EXPECT_FALSE(host::key_from_name(bad, &error).has_value()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(Script, CommentsBlankLinesAndLineEnds) {
    // The text mixes a CRLF ending, tabs between words, a trailing comment and a last line without
    // a newline; none of these may change the events.
    host::script s = parse(
        "# a script\n"
        "\n"
        "   \t  \n"
        "10 key esc   # leave\r\n"
        "10\tkey\tenter\n"
        "end dump d.bin");
    ASSERT_EQ(s.timed.size(), 2u);
    EXPECT_EQ(s.timed[0].line, 4u);
    EXPECT_EQ(s.timed[0].key.character, 0x1B);
    EXPECT_EQ(s.timed[1].line, 5u);
    ASSERT_EQ(s.at_end.size(), 1u);
    EXPECT_TRUE(s.at_end[0].at_end);
    EXPECT_EQ(s.at_end[0].line, 6u);
    EXPECT_EQ(s.at_end[0].file, std::filesystem::path("/out/d.bin"));
    EXPECT_EQ(s.source, "t.txt");
}

TEST(Script, FramesNeverGoBackButEndLinesStandAnywhere) {
    // Equal frames are allowed, and the end line between them has no frame to compare.
    host::script s = parse("5 key a\nend shot x.png\n5 key b\n9 key c\n");
    ASSERT_EQ(s.timed.size(), 3u);
    EXPECT_EQ(s.at_end.size(), 1u);
    try {
        // Frame 4 is measured against the last timed line, frame 5, even though an end line stands
        // in between.
        parse("5 key a\nend shot x.png\n4 key b\n");
        FAIL() << "a frame before an earlier one was accepted";
    } catch (const script_error& e) {
        EXPECT_EQ(e.line(), 3u);
        EXPECT_EQ(e.file(), "t.txt");
        EXPECT_NE(e.reason().find("before frame 5"), std::string::npos) << e.what();
        // rfind with start position 0 can match only at the beginning, so this is a starts-with
        // check.
        EXPECT_EQ(std::string(e.what()).rfind("t.txt:3: ", 0), 0u) << e.what();
    }
}

TEST(Script, BadLinesNameTheirLineAndReason) {
    struct row {
        const char* text;
        std::size_t line;
        const char* reason_part;
    };
    // The long frame number does not fit in 64 bits, and 99999999999 does not fit in a 32-bit
    // count; both must be refused, not wrapped. Likewise "-1" must not turn into a huge frame, and
    // "nan" must not slip past the range check on positions.
    const row rows[] = {
        {"x key esc", 1, "neither a frame number"},
        {"-1 key esc", 1, "neither a frame number"},
        {"99999999999999999999 key esc", 1, "too large"},
        {"10", 1, "command is missing"},
        {"\n10 jump", 2, "unknown command 'jump'"},
        {"1 counts 1 2 3", 1, "takes 4 arguments, not 3"},
        {"1 counts 1 2 3 x", 1, "'x' is neither a count"},
        {"1 counts 1 2 3 -5", 1, "'-5' is neither a count"},
        {"1 counts 1 2 3 99999999999", 1, "too large"},
        {"1 stick 0 0 0 1.5", 1, "outside -1..1"},
        {"1 stick 0 0 0 nan", 1, "neither a position"},
        {"1 stick 0 0 0 0.5x", 1, "neither a position"},
        {"1 lines 10", 1, "not one hex digit"},
        {"1 lines g", 1, "not one hex digit"},
        {"1 press", 1, "at least one button"},
        {"1 press 7", 1, "not a button number (1..6)"},
        {"1 release 0", 1, "not a button number"},
        {"1 hat 3 up", 1, "not a hat number (1..2)"},
        {"1 hat 1 north", 1, "not a hat position"},
        {"1 hat 1", 1, "takes 2 arguments"},
        {"1 key", 1, "takes 1 argument, not 0"},
        {"1 key nope", 1, "unknown key 'nope'"},
        {"1 key scan:123 char:00", 1, "hex digits"},
        {"1 key scan:zz char:00", 1, "hex digits"},
        {"1 plug now", 1, "takes 0 arguments"},
        {"1 shot picture.bmp", 1, "ends in .png"},
        {"1 shot", 1, "takes 1 argument"},
        {"1 dump a b", 1, "takes 1 argument, not 2"},
        {"1 dump out/", 1, "names a folder"},
        {"end key esc", 1, "only shot and dump"},
        {"end stick 0 0 0 0", 1, "only shot and dump"},
    };
    for (const row& r : rows) {
        try {
            parse(r.text);
            ADD_FAILURE() << "accepted: " << r.text;
        } catch (const script_error& e) {
            EXPECT_EQ(e.line(), r.line) << r.text;
            EXPECT_NE(e.reason().find(r.reason_part), std::string::npos)
                << r.text << " -> " << e.what();
        }
    }
    // A NUL byte cannot sit in the table's C strings.
    EXPECT_THROW(parse(std::string("1 key esc\0x", 11)), script_error);
    // What the script says is echoed escaped, and the file name too.
    try {
        parse_script("1 key \x1b[2J\n", "s\x1b.txt", "/out");
        ADD_FAILURE() << "an escape sequence as a key name was accepted";
    } catch (const script_error& e) {
        // The whole message is compared here, so it pins the layout "file:line: reason" as well as
        // the escaping. The expected text holds a backslash followed by x1b, not the escape byte
        // itself.
        EXPECT_EQ(std::string(e.what()), "s\\x1b.txt:1: unknown key '\\x1b[2J'");
    }
}

// A word echoed in a refusal, a number too, is escaped and cut: a huge number
// or an escape sequence after one cannot fill or drive the terminal.
TEST(Script, EchoedNumbersAreEscapedAndCut) {
    const std::string digits(5000, '9');
    // The rows cover a count, a frame number and a position, because each kind of number has its
    // own refusal that echoes the word.
    const std::string rows[] = {
        "1 counts 1 2 3 99999999999\x1b[2J",
        digits + " key esc",
        "1 counts " + digits + " 0 0 0",
        "1 stick 0 0 0 1.5" + std::string(5000, '0'),
    };
    for (const std::string& text : rows) {
        // The trace is cut as well, since a failing row would otherwise print thousands of digits.
        SCOPED_TRACE(text.substr(0, 40));
        try {
            parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const script_error& e) {
            EXPECT_EQ(e.reason().find('\x1b'), std::string::npos) << e.reason();
            // The limit covers the entire reason, so it holds only if the echoed word is shortened
            // and not copied whole.
            EXPECT_LT(e.reason().size(), 120u) << e.reason();
        }
    }
}

TEST(Script, LoadReadsTheFileAndPlacesOutputsBesideIt) {
    const testing_support::temp_folder folder;
    const std::filesystem::path& dir = folder.path();
    std::filesystem::path file = dir / "s.txt";
    {
        // The inner block closes the stream, which flushes the text to disk before load_script
        // opens the file.
        std::ofstream out(file);
        out << "0 shot a.png\n2 key esc\n";
    }
    // No output folder is passed, so the script's own folder is used.
    host::script s = host::load_script(file);
    ASSERT_EQ(s.timed.size(), 2u);
    EXPECT_EQ(s.timed[0].file, dir / "a.png");
    EXPECT_EQ(s.output_folder, dir);
    // --out puts them elsewhere.
    s = host::load_script(file, dir / "pics");
    // The test never creates "pics", so loading works out the path without needing the folder to
    // exist.
    EXPECT_EQ(s.timed[0].file, dir / "pics" / "a.png");

    try {
        host::load_script(dir / "missing.txt");
        FAIL() << "a missing script was accepted";
    } catch (const script_error& e) {
        EXPECT_EQ(e.line(), 0u);
        EXPECT_NE(std::string(e.what()).find("missing.txt:0: "), std::string::npos);
    }
    EXPECT_THROW(host::load_script(dir), script_error);  // a folder
}

}  // namespace
