// make_soak, the soak run's script generator: the same seed and length give
// the same bytes, and whatever the seed the script is one the launcher
// accepts, in time order, with every event before the two closing lines.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "host/common/script.h"

namespace tools {
namespace {

struct generated {
    std::string text;
    int exit_code = -1;
};

generated make_soak(const std::string& arguments) {
    generated g;
    std::string command = std::string(TM_MAKE_SOAK) + " " + arguments + " 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return g;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        g.text.append(buffer, n);
    int status = pclose(p);
    g.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return g;
}

TEST(MakeSoak, SameSeedAndLengthGiveTheSameBytes) {
    generated a = make_soak("7 30000");
    generated b = make_soak("7 30000");
    ASSERT_EQ(a.exit_code, 0);
    ASSERT_EQ(b.exit_code, 0);
    EXPECT_GT(a.text.size(), 1000u);
    EXPECT_EQ(a.text, b.text);
    EXPECT_NE(a.text, make_soak("8 30000").text);
}

// The generator's output for a seed is part of what a soak run means: a
// failing seed must give the same script on another machine, built by
// another compiler, in another release. These texts were written by the
// generator once; a change to its random numbers, to the order of its draws
// (seed 54 draws twice for its hat line) or to its mix of events changes
// them, and must be deliberate.
TEST(MakeSoak, OutputForAFixedSeedIsFrozen) {
    struct frozen {
        const char* arguments;
        const char* text;
    };
    const frozen cases[] = {
        {"1 600",
         "# soak run, seed 1, 600 frames\n"
         "0 stick 0 0 0 0\n"
         "5 key enter\n"
         "10 unplug\n"
         "30 plug\n"
         "221 key r\n"
         "383 stick -0.19 0.68 0.08 0.66\n"
         "580 lines F\n"
         "585 key esc\n"},
        {"54 1500",
         "# soak run, seed 54, 1500 frames\n"
         "0 stick 0 0 0 0\n"
         "5 key enter\n"
         "10 hat 2 up\n"
         "484 release 2\n"
         "486 unplug\n"
         "492 plug\n"
         "631 counts 47 - 217 -\n"
         "634 stick 0 0 0 0\n"
         "695 stick -0.11 0.69 0.45 0.55\n"
         "811 stick 0.65 -0.03 0.96 0.86\n"
         "1006 stick 0.12 0.26 0.62 0.66\n"
         "1078 lines 1\n"
         "1414 stick -0.97 0.92 -0.20 -0.61\n"
         "1480 lines F\n"
         "1485 key esc\n"},
    };
    for (const frozen& c : cases)
        EXPECT_EQ(make_soak(c.arguments).text, c.text) << c.arguments;
}

// Many seeds and lengths, down to runs too short for any group: the real
// parser accepts each script, frames never go back, and the closing lines
// come last, after every group has ended.
TEST(MakeSoak, EverySeedGivesAScriptThatEndsWithItsClosingLines) {
    std::map<host::script_command, int> seen;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        std::uint64_t frames = seed < 5 ? seed * 10 : 1000 + seed * 137 % 20000;
        std::string arguments = std::to_string(seed) + " " + std::to_string(frames);
        SCOPED_TRACE(arguments);
        generated g = make_soak(arguments);
        ASSERT_EQ(g.exit_code, 0);
        host::script s;
        try {
            s = host::parse_script(g.text, "soak.script", std::filesystem::path("."));
        } catch (const host::script_error& e) {
            FAIL() << e.what();
        }
        ASSERT_GE(s.timed.size(), 4u);
        EXPECT_TRUE(s.at_end.empty());
        const std::uint64_t last = (frames < 40 ? 40 : frames) - 20;
        const host::script_event& lines = s.timed[s.timed.size() - 2];
        const host::script_event& esc = s.timed.back();
        EXPECT_EQ(lines.command, host::script_command::lines);
        EXPECT_EQ(lines.lines, 0x0F);
        EXPECT_EQ(lines.frame, last);
        EXPECT_EQ(esc.command, host::script_command::key);
        EXPECT_EQ(esc.key.scan, 0x01);
        EXPECT_EQ(esc.frame, last + 5);
        for (std::size_t i = 0; i + 2 < s.timed.size(); ++i) {
            EXPECT_LT(s.timed[i].frame, last) << "line " << s.timed[i].line;
            if (i > 0) {
                EXPECT_LE(s.timed[i - 1].frame, s.timed[i].frame) << "line " << s.timed[i].line;
            }
            ++seen[s.timed[i].command];
        }
    }
    // The mix of events: every kind the soak is meant to send shows up.
    for (host::script_command c :
         {host::script_command::counts, host::script_command::stick, host::script_command::lines,
          host::script_command::press, host::script_command::release, host::script_command::hat,
          host::script_command::key, host::script_command::unplug, host::script_command::plug})
        EXPECT_GT(seen[c], 0) << "command " << static_cast<int>(c);
}

TEST(MakeSoak, RefusesArgumentsItCannotRead) {
    for (const char* arguments : {"", "1", "1 2 3", "x 100", "1 -5", "1 100x", "1 200000000"}) {
        SCOPED_TRACE(arguments);
        generated g = make_soak(arguments);
        EXPECT_EQ(g.exit_code, 64);
        EXPECT_TRUE(g.text.empty());
    }
}

}  // namespace
}  // namespace tools
