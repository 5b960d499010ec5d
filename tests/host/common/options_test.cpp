/*
 * Checks the launcher's command line from both sides: which arguments set which field of
 * host::launch_options, and which are refused with a host::usage_error whose text is matched in
 * part. Most cases are rows of a table sent through parse, which puts a program name in front of
 * them as a real argv has one. The later tests read the help and version texts, then compare the
 * options of a manual page with host::option_table() in both directions. That last test finds the
 * page through the TM_SOURCE_DIR environment variable and fails at once when it is not set.
 */
#include "host/common/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Takes the arguments without the program name. The vector comes by value, so the insertion leaves
// the caller's row as it was and its text can still be shown after a failure. A host::usage_error
// from the parser passes straight through to the caller.
host::launch_options parse(std::vector<const char*> args) {
    args.insert(args.begin(), "testmanette");
    return host::parse_options(static_cast<int>(args.size()), args.data());
}

TEST(Options, Defaults) {
    host::launch_options o = parse({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.stick, "4a4b");
    EXPECT_EQ(o.video.profile, "vbe2");
    EXPECT_EQ(o.video.start_mode, 0x03);
    EXPECT_EQ(o.heap_bytes, 400000u);
    // This default stands without --headless, although giving the same number as --frames 4200
    // there is refused further down: what is refused is that the option was given, not its value.
    EXPECT_EQ(o.frames, 4200u);
    EXPECT_TRUE(o.dos_directory.empty());
    EXPECT_TRUE(o.script.empty());
    EXPECT_TRUE(o.trace.empty());
    // Zero can only mean that no scale was given, since the option itself takes 1..16 and refuses
    // 0.
    EXPECT_EQ(o.scale, 0);
    EXPECT_TRUE(o.aspect);
    // An optional, because 0 is a joystick index in its own right and could not stand for "none
    // chosen".
    EXPECT_FALSE(o.joystick_index.has_value());
}

TEST(Options, EachOptionSetsItsField) {
    struct row {
        std::vector<const char*> args;
        // A predicate instead of an expected value, since the fields differ in type and some rows
        // also check that a related field kept its default or was cleared.
        std::function<bool(const host::launch_options&)> holds;
    };
    // Both spellings, "--name value" and "--name=value", are accepted. The start mode is read as
    // hexadecimal with or without a closing h, so 101 gives 0x101. When an option is repeated the
    // last one wins, and for --joystick a name also clears the index set before it. --frames comes
    // with --headless and --out with --script because each is refused without its partner.
    const std::vector<row> rows = {
        {{"--headless"}, [](auto& o) { return o.headless; }},
        {{"--help"}, [](auto& o) { return o.help; }},
        {{"-h"}, [](auto& o) { return o.help && !o.version; }},
        {{"--version"}, [](auto& o) { return o.version && !o.help; }},
        {{"--script", "s.txt"}, [](auto& o) { return o.script == "s.txt"; }},
        {{"--script=dir/s t.txt"}, [](auto& o) { return o.script == "dir/s t.txt"; }},
        {{"--stick", "none"}, [](auto& o) { return o.stick == "none"; }},
        {{"--stick", "hat-axis4"}, [](auto& o) { return o.stick == "hat-axis4"; }},
        {{"--dir", "/tmp"}, [](auto& o) { return o.dos_directory == "/tmp"; }},
        {{"--heap", "0"}, [](auto& o) { return o.heap_bytes == 0; }},
        {{"--heap=4294967295"}, [](auto& o) { return o.heap_bytes == 4294967295u; }},
        {{"--trace", "t.jsonl"}, [](auto& o) { return o.trace == "t.jsonl"; }},
        {{"--headless", "--frames", "10000"}, [](auto& o) { return o.frames == 10000; }},
        {{"--video", "vbe1.2"}, [](auto& o) { return o.video.profile == "vbe1.2"; }},
        {{"--video=start-mode=101"},
         [](auto& o) { return o.video.profile == "vbe2" && o.video.start_mode == 0x101; }},
        {{"--video", "vbe3,start-mode=8117h"},
         [](auto& o) { return o.video.profile == "vbe3" && o.video.start_mode == 0x8117; }},
        {{"--scale", "3"}, [](auto& o) { return o.scale == 3; }},
        {{"--fullscreen"}, [](auto& o) { return o.fullscreen; }},
        {{"--aspect", "off"}, [](auto& o) { return !o.aspect; }},
        {{"--aspect", "off", "--aspect", "on"}, [](auto& o) { return o.aspect; }},
        {{"--renderer", "software"}, [](auto& o) { return o.renderer == "software"; }},
        {{"--joystick", "2"},
         [](auto& o) { return o.joystick_index == 2 && o.joystick_name.empty(); }},
        {{"--joystick", "Pad 2"},
         [](auto& o) { return !o.joystick_index && o.joystick_name == "Pad 2"; }},
        {{"--joystick", "1", "--joystick", "X"},
         [](auto& o) { return !o.joystick_index && o.joystick_name == "X"; }},
        {{"--list-joysticks"}, [](auto& o) { return o.list_joysticks; }},
        {{"--demo"}, [](auto& o) { return o.demo; }},
        {{"--record", "r.txt"}, [](auto& o) { return o.record == "r.txt"; }},
        {{"--mappings", "m.txt"}, [](auto& o) { return o.mappings == "m.txt"; }},
        {{"--virtual-joystick", "v.txt"}, [](auto& o) { return o.virtual_joystick == "v.txt"; }},
        {{"--script", "s.txt", "--out", "pics"}, [](auto& o) { return o.output_folder == "pics"; }},
    };
    for (const row& r : rows) {
        // The predicate yields only true or false, so the arguments are gathered here to tell
        // which row failed.
        std::string shown;
        for (const char* a : r.args)
            shown += std::string(a) + " ";
        EXPECT_TRUE(r.holds(parse(r.args))) << shown;
    }
}

TEST(Options, BadCommandLinesAreRefusedWithTheReason) {
    struct row {
        std::vector<const char*> args;
        // Looked for anywhere in the message, so a row pins the option's name and the reason but
        // not the wording around them.
        const char* reason_part;
    };
    // Numbers are tried one step outside their range: 4294967296 is 2^32, one more than the
    // largest heap. "-1" fails as not a whole number because of its sign, while twenty nines are
    // all digits and so count as outside the range. Control bytes must come back escaped: the
    // single byte 0x1b in the argument is expected as the four characters \x1b, and a newline as
    // \n.
    const std::vector<row> rows = {
        {{"--nope"}, "--nope: unknown option"},
        {{"-x"}, "unexpected argument"},
        {{"-help"}, "unexpected argument"},
        {{"--version=1"}, "--version: this option takes no value"},
        {{"file.txt"}, "unexpected argument"},
        {{"--script"}, "--script: a value is missing"},
        {{"--script="}, "--script: the file name is empty"},
        {{"--stick", "3a"}, "--stick: unknown model '3a'"},
        {{"--heap", "-1"}, "--heap: '-1' is not a whole number"},
        {{"--heap", "4294967296"}, "outside 0..4294967295"},
        {{"--heap", "12k"}, "not a whole number"},
        {{"--frames", "0"}, "--frames: 0 is outside"},
        {{"--frames", "99999999999999999999"}, "outside"},
        {{"--frames", ""}, "not a whole number"},
        {{"--scale", "0"}, "--scale: 0 is outside 1..16"},
        {{"--scale", "17"}, "outside 1..16"},
        {{"--aspect", "yes"}, "neither on nor off"},
        {{"--headless=1"}, "--headless: this option takes no value"},
        {{"--video", ""}, "--video: the profile name is empty"},
        {{"--video", "vbe4"}, "--video: unknown video adapter profile 'vbe4' (known: vbe2, vbe3"},
        {{"--video", "vbe2,vbe3"}, "one profile name, then optionally ,start-mode=HEX"},
        {{"--video", "vbe2,"}, "one profile name"},
        {{"--video", "start-mode=xyz"}, "hexadecimal mode number such as 101, not 'xyz'"},
        {{"--video", "start-mode=12345"}, "hexadecimal mode number"},
        {{"--video", "start-mode="}, "hexadecimal mode number"},
        {{"--video", "vbe2,start-mode=101,start-mode=103"}, "start-mode given twice"},
        {{"--video", "vbe2\x1b[2J"}, "--video: 'vbe2\\x1b[2J' is not a profile name"},
        {{"--bo\x1bgus"}, "--bo\\x1bgus: unknown option"},
        {{"--stick", "a\nb"}, "--stick: unknown model 'a\\nb'"},
        {{"--out", "pics"}, "--out: it places the shots and dumps of a --script"},
        {{"--joystick", "300"}, "--joystick: 300 is outside 0..255"},
        // The window's options with --headless would do nothing: refused.
        {{"--headless", "--demo"}, "--demo: a window option, not for --headless"},
        {{"--record", "r.txt", "--headless"}, "--record: a window option"},
        {{"--headless", "--mappings", "m.txt"}, "--mappings: a window option"},
        {{"--headless", "--aspect", "off"}, "--aspect: a window option"},
        {{"--headless", "--joystick", "Pad"}, "--joystick: a window option"},
        // Given at all, whatever the value: the defaults too.
        {{"--headless", "--aspect", "on", "--scaler", "sharp"}, "--aspect: a window option"},
        {{"--headless", "--scaler", "sharp"}, "--scaler: a window option"},
        // The window runs in real time: a frame budget would do nothing there.
        {{"--frames", "70"}, "--frames: a headless option (virtual time), not for the window"},
        {{"--frames=70", "--demo"}, "--frames: a headless option"},
        {{"--frames", "4200"}, "--frames: a headless option"},
    };
    for (const row& r : rows) {
        std::string shown;
        for (const char* a : r.args)
            shown += std::string(a) + " ";
        // Only host::usage_error is caught, so a refusal by another kind of exception fails the
        // test instead of passing for a proper message.
        try {
            parse(r.args);
            // Records the failure without leaving the loop, so the rows after an accepted one are
            // still tried.
            ADD_FAILURE() << "accepted: " << shown;
        } catch (const host::usage_error& e) {
            EXPECT_NE(std::string(e.what()).find(r.reason_part), std::string::npos)
                << shown << "-> " << e.what();
        }
    }
}

// A number too long to be one is cut in the message like any other text.
TEST(Options, ANumberOfThousandsOfDigitsIsEchoedCut) {
    // A named string, because parse is handed only a pointer into it and the text must outlive the
    // call.
    const std::string nines(2000, '9');
    try {
        parse({"--frames", nines.c_str()});
        ADD_FAILURE() << "accepted";
    } catch (const host::usage_error& e) {
        std::string m = e.what();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // "starts with" test.
        EXPECT_EQ(m.rfind("--frames: 999", 0), 0u) << m;
        EXPECT_NE(m.find("... is outside"), std::string::npos) << m;
        // The 2000 digits cannot fit in this length, so passing proves the cut. The dots checked
        // above must stand directly before the reason, which therefore survives it.
        EXPECT_LT(m.size(), 120u);
    }
}

TEST(Options, HelpListsTheStickModelsAndTheVideoCards) {
    std::string help = host::usage_text();
    // The four spaces before and the one after tie the match to an indented list entry, so a name
    // that is only mentioned in running text does not count.
    for (const char* model : {"none", "2a2b", "2a4b", "4a4b", "hat-buttons", "hat-axis4"})
        EXPECT_NE(help.find(std::string("    ") + model + " "), std::string::npos) << model;
    // The names come from the platform's own table, so a profile added there fails this test until
    // the help lists it too. The newline in front demands that the entry starts its row.
    for (const auto& p : platform::adapter_profiles())
        EXPECT_NE(help.find("\n    " + std::string(p.name) + " "), std::string::npos) << p.name;
    EXPECT_NE(help.find("--heap BYTES"), std::string::npos);
}

TEST(Options, HelpFitsAnEightyColumnTerminal) {
    std::string help = host::usage_text();
    std::size_t from = 0, row = 1;
    while (from < help.size()) {
        std::size_t eol = help.find('\n', from);
        // Must stop the test: with npos the next start would be npos + 1, which wraps to 0, and
        // the loop would read the help from the top again without end.
        ASSERT_NE(eol, std::string::npos) << "the help does not end with a newline";
        // The newline is not counted, so the longest row allowed has 79 characters. The length is
        // in bytes, so a character outside ASCII would count more than once.
        EXPECT_LT(eol - from, 80u) << "row " << row << ": " << help.substr(from, eol - from);
        from = eol + 1;
        ++row;
    }
}

TEST(Options, VersionNamesTheProgram) {
    // The whole text has to match, closing newline included. The version needs at least two
    // numbers: 1.2 and 1.2.3 pass, a lone 1 does not.
    EXPECT_TRUE(
        std::regex_match(host::version_text(), std::regex("testmanette [0-9]+(\\.[0-9]+)+\n")))
        << host::version_text();
}

// The manual page's option list against the parser's table: the same
// options, each under the front ends the table gives it.
TEST(Options, TheManualPageListsTheTablesOptions) {
    const char* source = std::getenv("TM_SOURCE_DIR");
    // Checked before use, since building a path from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::filesystem::path(source) / "packaging" / "testmanette.1");
    ASSERT_TRUE(in) << "no manual page";
    // Each ".TP" entry of OPTIONS: its option, and where the page says it
    // applies: "(both)" and the like opening its text, else its section's
    // title ("(both front ends)", "The window"); the first section holds the
    // options that choose the front end or stop at once.
    std::map<std::string, std::string> page;
    // pending is the option whose entry has just begun. It lives for one line, the first of the
    // entry's text, where a tag of its own may stand.
    std::string line, section, pending;
    // in_options limits the reading to one section of the page; head_next is true only for the
    // line straight after ".TP".
    bool in_options = false, head_next = false;
    // The page writes each hyphen of an option as a backslash and a hyphen. From ".B
    // \-\-list\-joysticks" the group captures "list\-joysticks", backslash included.
    const std::regex option_head(R"(^\.B[IR]? +\\-\\-([a-z\\-]+))");
    const std::regex own_tag(R"(^\((both|window|headless)\))");
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            // Any other section heading switches the reading off again, so options named elsewhere
            // on the page are not taken for entries.
            in_options = line == ".SH OPTIONS";
            continue;
        }
        if (!in_options)
            continue;
        if (line.rfind(".SS ", 0) == 0) {
            // An unknown title leaves the section empty, which the comparison below treats like
            // the first section.
            section = line.find("(both front ends)") != std::string::npos ? "both"
                      : line.find("The window") != std::string::npos      ? "window"
                                                                          : "";
            continue;
        }
        if (line == ".TP") {
            head_next = true;
            continue;
        }
        if (head_next && std::regex_search(line, m, option_head)) {
            // Takes the backslashes out, so "list\-joysticks" becomes "--list-joysticks", the form
            // in which the parser's table holds its names.
            pending = "--" + std::regex_replace(m[1].str(), std::regex(R"(\\-)"), "-");
            // The section's front end is entered first as the default; a tag on the next line
            // replaces it.
            page[pending] = section;
            head_next = false;
            continue;
        }
        // A line after ".TP" that names no option uses up the mark, so a later line that looks
        // like an option is not taken for its head.
        head_next = false;
        if (!pending.empty() && std::regex_search(line, m, own_tag))
            page[pending] = m[1].str();
        pending.clear();
    }
    // Indexed by the value of host::front_end below, so the order here must stay that of the
    // enumerators.
    const char* names[] = {"both", "window", "headless"};
    std::set<std::string> table;
    for (const host::option_info& o : host::option_table()) {
        const std::string name(o.name);
        table.insert(name);
        // Has to come before page[name], which would add an empty entry for a missing option and
        // make it look like one of the first section.
        ASSERT_TRUE(page.count(name)) << "the manual page does not list " << name;
        // Entries of the first section carry no front end to compare, so the table must give them
        // to both. --headless is excepted because it is the option that chooses between the two.
        if (page[name].empty())  // the first section: --headless, --help, --version
            EXPECT_TRUE(name == "--headless" || o.where == host::front_end::both) << name;
        else
            EXPECT_EQ(page[name], names[static_cast<int>(o.where)]) << name;
    }
    // The other direction: an entry that stays on the page after its option has left the table is
    // caught here.
    for (const auto& [name, where] : page)
        EXPECT_TRUE(table.count(name)) << "the manual page lists " << name << ", not an option";
}

}  // namespace
