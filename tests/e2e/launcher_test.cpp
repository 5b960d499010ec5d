// The real launcher, run headless with scripts: exit codes, what it prints,
// dumps, pictures and traces.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using testing_support::read_text;
using testing_support::write_text;

// A 320x200 picture of 8 bits per pixel, run-length encoded, in colour 2 with
// a grey ramp for a palette: enough for the program to start.
std::string tiny_pcx() {
    std::string h(128, '\0');
    h[0] = 0x0A;  // Manufacturer
    h[1] = 5;     // Version
    h[2] = 1;     // Encoding
    h[3] = 8;     // BitsPerPixel
    h[8] = static_cast<char>(319 & 0xFF);
    h[9] = static_cast<char>(319 >> 8);  // Xmax
    h[10] = static_cast<char>(199);      // Ymax
    h[65] = 1;                           // NPlanes
    h[66] = static_cast<char>(320 & 0xFF);
    h[67] = static_cast<char>(320 >> 8);  // BytesPerLine
    h[68] = 1;
    std::string data;
    for (int y = 0; y < 200; ++y) {
        for (int left = 320; left > 0; left -= 63) {
            int run = left < 63 ? left : 63;
            data += static_cast<char>(0xC0 | run);
            data += static_cast<char>(2);
        }
    }
    std::string palette(1, '\x0C');
    for (int i = 0; i < 256; ++i)
        palette += std::string(3, static_cast<char>(i));
    return h + data + palette;
}

struct launched {
    int code = -1;
    std::string out;
    std::string err;
};

class Launcher : public testing::Test {
  protected:
    void SetUp() override {
        // CTest gives TM_LAUNCHER; the launcher's place in the build tree otherwise.
        if (const char* l = std::getenv("TM_LAUNCHER"); l != nullptr && *l != '\0') {
            launcher_ = l;
        } else if (const char* b = std::getenv("TM_BINARY_DIR"); b != nullptr && *b != '\0') {
            launcher_ = (fs::path(b) / "testmanette").string();
        }
        ASSERT_FALSE(launcher_.empty()) << "neither TM_LAUNCHER nor TM_BINARY_DIR is set";
        ASSERT_TRUE(fs::exists(launcher_)) << launcher_;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of other build trees, side by side, out of this folder;
        // a failed test leaves it behind for a look.
        dir_ = fs::path(testing::TempDir()) /
               ("e2e_" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "dos");
        write_text(dir_ / "dos" / "Manette.pcx", tiny_pcx());
    }
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(dir_);
    }

    // Runs the launcher without a shell; standard output and error go to files.
    launched run(const std::vector<std::string>& args, const std::string& tag = "run") {
        fs::path out = dir_ / (tag + ".out"), err = dir_ / (tag + ".err");
        std::vector<std::string> all = {launcher_};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, launcher_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        launched r;
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << launcher_;
            return r;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_text(out);
        r.err = read_text(err);
        return r;
    }

    // A headless run of `script_text` with the fixture's picture folder.
    launched headless(const std::string& script_text, std::vector<std::string> extra = {},
                      const std::string& tag = "run") {
        fs::path script = dir_ / (tag + ".script");
        write_text(script, script_text);
        std::vector<std::string> args = {"--headless", "--dir", (dir_ / "dos").string(), "--script",
                                         script.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args, tag);
    }

    std::string launcher_;
    fs::path dir_;
};

// The sample lines of a trace, each field as text (arrays keep their brackets).
std::vector<std::map<std::string, std::string>> samples_of(const std::string& trace) {
    std::vector<std::map<std::string, std::string>> lines;
    static const std::regex field("\"([A-Za-z]+)\":(\\[[^\\]]*(\\][^,\\]]*)*\\]|-?[0-9]+)");
    std::size_t pos = 0;
    while (pos < trace.size()) {
        std::size_t eol = trace.find('\n', pos);
        std::string line = trace.substr(pos, eol - pos);
        pos = eol == std::string::npos ? trace.size() : eol + 1;
        std::map<std::string, std::string> m;
        for (std::sregex_iterator it(line.begin(), line.end(), field), end; it != end; ++it)
            m[(*it)[1]] = (*it)[2];
        lines.push_back(m);
    }
    return lines;
}

const char no_stick_message[] = "Aucune manette de jeu n'est connectée à l'ordinateur ...";

TEST_F(Launcher, WithoutAStickTheMessageIsAllThatShows) {
    launched r = headless("end dump end.bin\n", {"--stick", "none"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, std::string(no_stick_message) + "\n");
    // The screen's French, in one English line on standard error.
    EXPECT_EQ(r.err.find("testmanette: exit code 1: no joystick answers on the game port; "), 0u)
        << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;

    std::string d = read_text(dir_ / "end.bin");
    ASSERT_EQ(d.size(), 72364u);
    EXPECT_EQ(d.substr(0, 8), std::string("TMDUMP\0\x01", 8));
    EXPECT_EQ(d.substr(8, 2), std::string("\x03\x00", 2));  // never left text mode
    EXPECT_EQ(d[10], 0) << "cursor column";
    EXPECT_EQ(d[11], 2) << "cursor row";
    // The message in code page 437 (82h for é, 85h for à), light red, from row 0
    // column 0; every other cell a blank on grey.
    std::string message =
        "Aucune manette de jeu n'est connect\x82"
        "e \x85 l'ordinateur ...";
    const std::size_t text = 66316;
    for (std::size_t cell = 0; cell < 2000; ++cell) {
        char ch = d[text + 2 * cell];
        char attr = d[text + 2 * cell + 1];
        if (cell < message.size()) {
            EXPECT_EQ(ch, message[cell]) << "cell " << cell;
            EXPECT_EQ(attr, 0x0C) << "cell " << cell;
        } else if (ch != 0x20 || attr != 0x07) {
            ADD_FAILURE() << "cell " << cell << " holds " << int(ch) << "/" << int(attr);
            break;
        }
    }
}

// Another BIOS's font, as a test that compares with that PC hands it over.
TEST_F(Launcher, TheRomFontIsTheOneTheBiosHandsOut) {
    std::string font;
    for (int i = 0; i < 2048; ++i)
        font += static_cast<char>(i * 7 + i / 256);
    write_text(dir_ / "other.font", font);
    launched r = headless("end dump end.bin\n",
                          {"--stick", "none", "--rom-font", (dir_ / "other.font").string()});
    EXPECT_EQ(r.code, 1) << r.err;
    std::string d = read_text(dir_ / "end.bin");
    ASSERT_EQ(d.size(), 72364u);
    EXPECT_EQ(d.substr(70316, 2048), font);
}

TEST_F(Launcher, EscInTheMainLoopEndsWithZero) {
    launched r = headless("10 key enter\n20 key esc\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");  // back in a cleared text mode: nothing to show
}

TEST_F(Launcher, RRestartsTheCalibration) {
    launched r = headless("10 key enter\n20 stick 0.5 -0.5 0.2 1\n30 key r\n50 key esc\n",
                          {"--trace", (dir_ / "t.jsonl").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string trace = read_text(dir_ / "t.jsonl");
    auto lines = samples_of(trace);
    // The configuration made by R, then every processed axis at -32 while the stick rests.
    std::size_t r_line = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].count("ConfigureManette") && lines[i].at("frame") == "30")
            r_line = i;
    ASSERT_LT(r_line + 2, lines.size()) << trace;
    EXPECT_EQ(lines[r_line].at("ConfigureManette"), "[2,32,5]");
    for (std::size_t i = r_line + 1; i < r_line + 3; ++i) {
        EXPECT_EQ(lines[i].at("Valeur"), "[-32,-32,-32,-32]") << "line " << i + 1;
        EXPECT_EQ(lines[i].at("Etendue"), "[1,1,1,1]") << "line " << i + 1;
    }
}

TEST_F(Launcher, TheTraceShowsWhatTheDriverSees) {
    launched r = headless("10 key enter\n20 stick 1 -1 - 0\n25 press 1 3\n40 key esc\n",
                          {"--trace", (dir_ / "t.jsonl").string(), "--stick", "4a4b"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = samples_of(read_text(dir_ / "t.jsonl"));
    ASSERT_GT(lines.size(), 10u);
    // The driver's own start-up configuration comes first, at frame 0.
    EXPECT_EQ(lines[0].at("ConfigureManette"), "[2,100,20]");
    EXPECT_EQ(lines[0].at("frame"), "0");
    const auto* last = &lines.back();
    ASSERT_TRUE(last->count("Brut"));
    EXPECT_EQ(last->at("TypeManette"), "2");
    EXPECT_EQ(last->at("MasqueAxes"), "15");
    // Axis 3 is missing, so the loop times out and clears axes 2 to 4.
    EXPECT_EQ(last->at("Brut"), "[1124,0,0,0]");
    EXPECT_EQ(last->at("Boutons"), "[1,0,1,0,0,0,0,0]");
    EXPECT_EQ(last->at("OctetPort"), std::to_string(0xA0 | 0x04));
    // Virtual time and frames agree, and only grow.
    long long previous_us = -1;
    for (const auto& l : lines) {
        if (!l.count("us"))
            continue;
        long long us = std::stoll(l.at("us"));
        long long frame = std::stoll(l.at("frame"));
        EXPECT_GE(us, previous_us);
        // Frame n starts at n x 1000000 / 70 us, rounded down.
        EXPECT_LE(frame * 1000000 / 70, us);
        EXPECT_GT((frame + 1) * 1000000 / 70, us);
        previous_us = us;
    }
    EXPECT_EQ(std::stoll(last->at("frame")), 40);
}

TEST_F(Launcher, TheInspectLogGivesEachAxisItsFiguresOnceASecond) {
    launched r = headless("10 key enter\n20 stick 1 -1 0 -\n150 key esc\n",
                          {"--inspect-log", (dir_ / "i.jsonl").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string log = read_text(dir_ / "i.jsonl");
    auto lines = samples_of(log);
    ASSERT_EQ(lines.size(), 2u) << log;  // at 1 s and 2 s of the 2.1 s run
    EXPECT_EQ(lines[0].at("frame"), "70");
    const std::string second = log.substr(log.find('\n') + 1);
    EXPECT_EQ(lines[1].at("frame"), "140");
    // Axis 4 went at frame 20: every pass of the tester's loop now times out
    // after 65536 reads, and it samples 14 times a second instead of 70.
    EXPECT_NE(second.find("\"samples_per_second\":14,"), std::string::npos) << second;
    // Axis 1 rests at its stop all the last second; its range since the type
    // was chosen runs from the centre (frames 10 to 19) to there.
    EXPECT_NE(second.find("{\"axis\":1,\"count\":1124,\"times_out\":false,\"samples\":14,"
                          "\"peak_to_peak\":0,\"std_dev\":0.00,\"centre\":1124.00,"
                          "\"min\":574,\"max\":1124,\"drift\":275.00}"),
              std::string::npos)
        << second;
    // Axis 4 times out and has no spread; its range is that of frames 10 to 19.
    EXPECT_NE(second.find("{\"axis\":4,\"count\":null,\"times_out\":true,\"samples\":0,"
                          "\"peak_to_peak\":0,\"std_dev\":0.00,\"centre\":0.00,\"min\":574,"
                          "\"max\":574,\"drift\":0.00}"),
              std::string::npos)
        << second;
    // Axes 1-2 as a stick went to the corner of the square (1, -1): one
    // sector of the turn, sqrt 2 out from a circle; axes 3-4 have no stick.
    EXPECT_NE(second.find("\"sticks\":[{\"axes\":\"1-2\",\"sectors\":1,"
                          "\"circularity_error_pct\":41.42,\"dead_zone_pct\":null},"
                          "{\"axes\":\"3-4\",\"sectors\":0,\"circularity_error_pct\":null,"
                          "\"dead_zone_pct\":null}],"),
              std::string::npos)
        << second;
    // The stick's one line, at frame 20, is more than a second old.
    EXPECT_NE(second.find(",\"updates\":[{\"stick\":\"A\",\"updates\":0,\"per_second\":null,"),
              std::string::npos)
        << second;
}

// The scripted stick's lines are its device's updates, at the start of their
// frames: one every two frames is 35 a second, 1/35 s apart, the frames'
// whole microseconds making the intervals 28571 and 28572 us.
TEST_F(Launcher, TheInspectLogGivesTheScriptedStickItsUpdateRate) {
    std::string every_two = "10 key enter\n";
    for (int f = 20; f <= 300; f += 2)
        every_two += std::to_string(f) + (f % 4 == 0 ? " stick 0.5 0 - -\n" : " press 1\n");
    every_two += "310 key esc\n";
    const struct {
        const char* what;
        std::string script;
        std::string at_two_seconds;
    } rows[] = {
        {"stick and button lines every two frames", every_two,
         "\"updates\":[{\"stick\":\"A\",\"updates\":35,\"per_second\":35.00,"
         "\"mean_interval_us\":28571.44,\"interval_sd_us\":0.50,"
         "\"shortest_interval_us\":28571,\"longest_interval_us\":28572}]}"},
        // Two lines of one frame are one update; the last second holds the
        // one at frame 100 alone.
        {"one frame's lines, then another's",
         "10 key enter\n40 stick 1 0 - -\n40 press 2\n"
         "100 stick 0 0 - -\n150 key esc\n",
         "\"updates\":[{\"stick\":\"A\",\"updates\":1,\"per_second\":null,"
         "\"mean_interval_us\":0.00,\"interval_sd_us\":0.00,"
         "\"shortest_interval_us\":0,\"longest_interval_us\":0}]}"},
        // Raw counts and lines set the port, not the stick: no device updates.
        {"no line of the stick's own",
         "10 key enter\n40 counts 100 200 - -\n60 lines E\n"
         "150 key esc\n",
         "\"updates\":[]}"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::string logs[2];
        for (std::string& log : logs) {
            launched l = headless(r.script, {"--inspect-log", (dir_ / "i.jsonl").string()});
            ASSERT_EQ(l.code, 0) << l.err;
            log = read_text(dir_ / "i.jsonl");
        }
        EXPECT_EQ(logs[0], logs[1]) << "the same run gives the same bytes";
        const std::size_t second = logs[0].find("{\"us\":2000000,");
        ASSERT_NE(second, std::string::npos) << logs[0];
        const std::string line = logs[0].substr(second, logs[0].find('\n', second) - second);
        // The figures end the line.
        const std::string end = "," + r.at_two_seconds;
        ASSERT_GT(line.size(), end.size()) << line;
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    }
}

TEST_F(Launcher, ABadScriptIsRefusedBeforeTheProgramStarts) {
    launched r = headless("10 key enter\n20 key nope\n", {"--trace", (dir_ / "t.jsonl").string()});
    EXPECT_EQ(r.code, 64);
    EXPECT_EQ(r.err, (dir_ / "run.script").string() + ":2: unknown key 'nope'\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir_ / "t.jsonl"));
}

TEST_F(Launcher, BadOptionsAreRefused) {
    struct row {
        std::vector<std::string> args;
        const char* message_part;
    };
    const std::vector<row> rows = {
        {{"--headless", "--stick", "6a"}, "--stick: unknown model '6a'"},
        {{"--headless", "--frames", "ten"}, "--frames: 'ten' is not a whole number"},
        {{"--headless", "--bogus"}, "--bogus: unknown option"},
        {{"--headless", "--dir", "/no/such/folder"}, "--dir: '/no/such/folder' is not a folder"},
        {{"--headless", "--script", "/no/such/script"}, "/no/such/script:0: "},
        {{"--headless", "--video", "no-such-adapter"}, "--video: "},
        {{"--headless", "--rom-font", (dir_ / "short.font").string()}, "--rom-font: "},
        {{"--headless", "--rom-font", (dir_ / "long.font").string()},
         "is not a file of 2048 bytes"},
        {{"--headless", "--rom-font", (dir_ / "no.font").string()}, "is not a file of 2048 bytes"},
    };
    write_text(dir_ / "short.font", std::string(2047, 'x'));
    write_text(dir_ / "long.font", std::string(2049, 'x'));
    int n = 0;
    for (const row& r : rows) {
        launched l = run(r.args, "bad" + std::to_string(n++));
        EXPECT_EQ(l.code, 64) << r.args.back() << ": " << l.err;
        EXPECT_NE(l.err.find(r.message_part), std::string::npos) << l.err;
        EXPECT_EQ(l.out, "");
    }
}

TEST_F(Launcher, RunningOutOfKeysEndsTheRunWith124) {
    struct row {
        const char* script;
        const char* why;
    };
    const row rows[] = {
        {"# nothing but a comment\n", "the first type menu waits for ever"},
        {"10 key enter\n20 key space\n30 stick 1 1 1 1\n", "the menu opened by Space waits"},
    };
    int n = 0;
    for (const row& r : rows) {
        launched l = headless(r.script, {}, "keys" + std::to_string(n++));
        EXPECT_EQ(l.code, 124) << r.why << ": " << l.err;
        EXPECT_NE(l.err.find("none left"), std::string::npos) << r.why << ": " << l.err;
        EXPECT_EQ(std::count(l.err.begin(), l.err.end(), '\n'), 1) << l.err;
    }
}

TEST_F(Launcher, TheFrameBudgetCutsARunThatNeverEnds) {
    launched r = headless("10 key enter\n", {"--frames", "200"});
    EXPECT_EQ(r.code, 124);
    EXPECT_NE(r.err.find("frame budget of 200 frames"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Esc in the last frame of the budget still counts.
    launched in_time = headless("10 key enter\n199 key esc\n", {"--frames", "200"}, "in_time");
    EXPECT_EQ(in_time.code, 0) << in_time.err;
}

TEST_F(Launcher, TheSameScriptGivesTheSameBytes) {
    const std::string script =
        "10 key enter\n20 stick 0.3 -0.7 0.1 -1\n30 hat 1 up\n35 shot s.png\n40 dump d.bin\n"
        "45 press 2\n60 key space\n70 key down\n75 key enter\n90 key esc\nend dump e.bin\n";
    std::map<std::string, std::string> first;
    for (int run_index = 0; run_index < 2; ++run_index) {
        std::string tag = "r" + std::to_string(run_index);
        fs::create_directories(dir_ / tag);
        write_text(dir_ / tag / "s.script", script);
        launched r =
            run({"--headless", "--dir", (dir_ / "dos").string(), "--script",
                 (dir_ / tag / "s.script").string(), "--trace", (dir_ / tag / "t.jsonl").string()},
                tag);
        ASSERT_EQ(r.code, 0) << r.err;
        for (const char* f : {"s.png", "d.bin", "e.bin", "t.jsonl"}) {
            std::string bytes = read_text(dir_ / tag / f);
            EXPECT_FALSE(bytes.empty()) << f;
            if (run_index == 0) {
                first[f] = bytes;
            } else {
                EXPECT_TRUE(bytes == first[f]) << f << " differs between two runs";
            }
        }
    }
}

TEST_F(Launcher, OutputNamesAreTakenLiterallyBesideTheScript) {
    // Shell characters in a name make a file of that name, nothing else.
    launched r = headless("0 shot a;b&c'$(x)|y.png\n0 dump `z`\n", {"--stick", "none"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "a;b&c'$(x)|y.png"));
    EXPECT_TRUE(fs::exists(dir_ / "`z`"));
}

// An output named after an input of the same run, however it is spelled, is
// refused before anything is written: the input is left as it was.
TEST_F(Launcher, AnOutputThatWouldOverwriteAnInputIsRefused) {
    fs::create_symlink(dir_ / "run.script", dir_ / "link.script");
    fs::create_directories(dir_ / "other");
    const std::string script = "0 stick 0 0 0 0\n";
    const std::string picture = tiny_pcx();
    struct row {
        std::string lines;  // after the script's first line
        std::vector<std::string> extra;
        const char* message_part;
    };
    const std::string dos = (dir_ / "dos").string();
    const std::string font = (dir_ / "font.bin").string();
    write_text(font, std::string(2048, '\x55'));
    const std::vector<row> rows = {
        {"", {"--trace", (dir_ / "run.script").string()}, "--trace: "},
        {"", {"--trace", (dir_ / "." / "dos" / ".." / "run.script").string()}, "is the script"},
        {"", {"--trace", (dir_ / "link.script").string()}, "is the script"},
        {"", {"--trace", dos + "/Manette.pcx"}, "is the picture"},
        {"", {"--trace", dos + "/MANETTE.PCX"}, "is the picture"},
        {"5 dump run.script\n", {}, "run.script:2: "},
        {"5 dump ./link.script\n", {}, "is the script"},
        {"end dump manette.pcx\n", {"--out", dos}, "run.script:2: "},
        {"5 dump run.script\n", {"--out", (dir_ / "other" / "..").string()}, "is the script"},
        {"", {"--rom-font", font, "--trace", font}, "is the ROM font"},
        {"5 dump font.bin\n", {"--rom-font", font}, "is the ROM font"},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.lines + (r.extra.empty() ? "" : r.extra.back()));
        launched l = headless(script + r.lines, r.extra);
        EXPECT_EQ(l.code, 64) << l.err;
        EXPECT_NE(l.err.find(r.message_part), std::string::npos) << l.err;
        EXPECT_NE(l.err.find("would be overwritten"), std::string::npos) << l.err;
        EXPECT_EQ(std::count(l.err.begin(), l.err.end(), '\n'), 1) << l.err;
        EXPECT_EQ(read_text(dir_ / "run.script"), script + r.lines);
        EXPECT_EQ(read_text(dir_ / "dos" / "Manette.pcx"), picture);
        EXPECT_FALSE(fs::exists(dir_ / "dos" / "manette.pcx.png")) << ++n;
    }
    // The same names elsewhere are fine.
    launched ok =
        headless(script + "end dump manette.pcx\n",
                 {"--stick", "none", "--trace", (dir_ / "other" / "run.script").string()});
    EXPECT_EQ(ok.code, 1) << ok.err;
    EXPECT_TRUE(fs::exists(dir_ / "manette.pcx"));
}

// Two outputs given one file would leave only the one renamed last.
TEST_F(Launcher, TwoOutputsInOneFileAreRefused) {
    const std::string t = (dir_ / "out.jsonl").string();
    const std::string same = (dir_ / "dos" / ".." / "out.jsonl").string();
    for (const auto& extra : {std::vector<std::string>{"--trace", t, "--inspect-log", t},
                              std::vector<std::string>{"--trace", t, "--inspect-log", same}}) {
        launched l = headless("10 key esc\n", extra);
        EXPECT_EQ(l.code, 64) << l.err;
        EXPECT_NE(l.err.find("--trace and --inspect-log name the same file"), std::string::npos)
            << l.err;
        EXPECT_FALSE(fs::exists(t));
    }
    // A script's shot or dump is an output like the others.
    for (const char* line : {"5 dump out.jsonl\n", "end dump dos/../out.jsonl\n"}) {
        launched l = headless(std::string("0 stick 0 0 0 0\n") + line, {"--inspect-log", t});
        EXPECT_EQ(l.code, 64) << l.err;
        EXPECT_NE(l.err.find("run.script:2: "), std::string::npos) << l.err;
        EXPECT_NE(l.err.find("is the file of --inspect-log"), std::string::npos) << l.err;
        EXPECT_FALSE(fs::exists(t));
    }
    // A device is no file of its own: both may go there.
    launched discarded = headless(
        "10 key esc\n", {"--stick", "none", "--trace", "/dev/null", "--inspect-log", "/dev/null"});
    EXPECT_EQ(discarded.code, 1) << discarded.err;
}

// A script's shots and dumps go to its own folder, or to --out; a name that
// leads anywhere else is refused before the run, with its line.
TEST_F(Launcher, AScriptWritesOnlyInsideItsOutputFolder) {
    fs::create_directories(dir_ / "sub");
    fs::create_directories(dir_ / "pics");
    fs::create_directories(dir_ / "outside");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "pics" / "away");
    struct row {
        std::string line;
        std::vector<std::string> extra;
        const char* written;  // relative to dir_; nullptr: refused
        const char* message_part;
    };
    const std::vector<row> rows = {
        {"0 shot x.png", {}, "x.png", nullptr},
        {"0 dump sub/d.bin", {}, "sub/d.bin", nullptr},
        {"end shot a/../y.png", {}, "y.png", nullptr},
        {"0 shot x.png", {"--out", (dir_ / "pics").string()}, "pics/x.png", nullptr},
        {"0 shot " + (dir_ / "abs.png").string(), {}, nullptr, "is an absolute path"},
        {"0 shot ../x.png", {}, nullptr, "leads out of the output folder"},
        {"0 dump a/../../d.bin", {}, nullptr, "leads out of the output folder"},
        {"0 shot ../x.png", {"--out", (dir_ / "pics").string()}, nullptr, "leads out"},
        {"end dump away/d.bin", {"--out", (dir_ / "pics").string()}, nullptr, "through a link"},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.line + (r.extra.empty() ? "" : " --out"));
        std::string tag = "out" + std::to_string(n++);
        launched l = headless("0 stick 0 0 0 0\n" + r.line + "\n", r.extra, tag);
        if (r.written != nullptr) {
            EXPECT_EQ(l.code, 124) << l.err;
            EXPECT_TRUE(fs::exists(dir_ / r.written));
            fs::remove(dir_ / r.written);
        } else {
            EXPECT_EQ(l.code, 64) << l.err;
            EXPECT_EQ(l.err.rfind((dir_ / (tag + ".script")).string() + ":2: ", 0), 0u) << l.err;
            EXPECT_NE(l.err.find(r.message_part), std::string::npos) << l.err;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
    EXPECT_FALSE(fs::exists(dir_ / "abs.png"));
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "x.png"));
    launched missing = headless("0 shot x.png\n", {"--out", (dir_ / "nowhere").string()}, "miss");
    EXPECT_EQ(missing.code, 64);
    EXPECT_NE(missing.err.find("--out: "), std::string::npos) << missing.err;
}

// The first menu waits for a key that never comes: the lines after the last
// key still run at their frames before the run ends with 124.
TEST_F(Launcher, LinesAfterTheLastKeyStillRun) {
    launched r = headless("0 stick 0 0 0 0\n70 shot x.png\n80 stick 1 1 1 1\nend dump e.bin\n");
    EXPECT_EQ(r.code, 124) << r.err;
    EXPECT_NE(r.err.find("waits for a key at frame 0 and the script has none left"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_text(dir_ / "x.png").substr(0, 4), "\x89PNG");
    std::string d = read_text(dir_ / "e.bin");
    ASSERT_FALSE(d.empty());
}

// A shot in the 16-colour planar mode the machine was left in: a picture of
// the mode's size (black, since nothing drew in it).
TEST_F(Launcher, AShotInThePlanarModeIsAPicture) {
    launched r = headless("0 shot p.png\n", {"--video", "start-mode=102"});
    EXPECT_EQ(r.code, 124) << r.err;
    EXPECT_EQ(r.err.find("empty"), std::string::npos) << r.err;
    std::string png = read_text(dir_ / "p.png");
    ASSERT_GT(png.size(), 24u);
    // IHDR: width and height, big-endian, at bytes 16..23.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x02\x58", 8));  // 800x600
}

TEST_F(Launcher, AMissingPictureShowsTheFileErrorScreen) {
    fs::create_directories(dir_ / "empty");
    launched r = run({"--headless", "--dir", (dir_ / "empty").string()});
    EXPECT_EQ(r.code, 2);  // the DOS code of a file that is not found
    EXPECT_NE(r.out.find("Erreur lors de "), std::string::npos) << r.out;
}

TEST_F(Launcher, HelpDescribesTheOptions) {
    launched r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* o : {"--headless", "--script FILE", "--out DIR", "--stick MODEL", "--dir DIR",
                          "--heap BYTES", "--trace FILE", "--frames N", "--video NAME"})
        EXPECT_NE(r.out.find(o), std::string::npos) << o;
    launched h = run({"-h"}, "short");
    EXPECT_EQ(h.code, 0);
    EXPECT_EQ(h.out, r.out);
}

TEST_F(Launcher, VersionIsOneLine) {
    launched r = run({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::regex_match(r.out, std::regex("testmanette [0-9]+(\\.[0-9]+)+\n"))) << r.out;
}

}  // namespace
