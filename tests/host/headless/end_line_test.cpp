// The English line a run ends with, for each of the tester's error screens
// and exit codes: what the launcher writes on standard error is the table's
// line for the screen it recognised, and the page shows the same line (its
// test compares the page with this launcher's standard error).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/common/exit_messages.h"
#include "host/common/launch.h"
#include "host/common/script.h"
#include "host/headless/headless_host.h"

namespace {

// Rewinding takes the stream from writing to reading and back to its first byte. The loop keeps
// fgetc's int, so a byte 0xFF is not taken for EOF.
std::string read_all(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        s += static_cast<char>(c);
    return s;
}

// Only makes the name; the caller creates the folder. The process id keeps apart test processes
// running side by side, and the counter keeps apart the runs within one process, such as the seven
// rows of the first test.
std::filesystem::path unique_dir() {
    static int serial = 0;
    return std::filesystem::path(testing::TempDir()) /
           ("end_line_test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
}

struct ended {
    int code = 0;
    host::end_screen screen = host::end_screen::none;
    std::string err;
};

// One headless run with a pad at rest and no key: it ends on the screen
// the set-up leads to, or is cut at the first key wait.
ended run(host::launch_options options, const std::string& picture) {
    const std::filesystem::path dir = unique_dir();
    std::filesystem::create_directories(dir);
    // The picture is one of three things: the word "bundled" copies assets/Manette.pcx, an empty
    // string leaves the folder without a picture, and other text becomes the file's bytes. A
    // bundled run needs TM_SOURCE_DIR in the environment.
    if (picture == "bundled") {
        std::filesystem::copy_file(
            std::filesystem::path(std::getenv("TM_SOURCE_DIR")) / "assets" / "Manette.pcx",
            dir / "Manette.pcx");
    } else if (!picture.empty()) {
        std::ofstream(dir / "Manette.pcx", std::ios::binary) << picture;
    }
    options.dos_directory = dir;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The only event centres the stick at frame 0, and 300 is the frame budget. The model is
    // dereferenced at once, so options.stick must be a name that find_stick_model knows.
    host::headless_host h(host::parse_script("0 stick 0 0 0 0\n", "t", dir),
                          *host::find_stick_model(options.stick), 300, err);
    ended e;
    e.code = host::run_program(options, h, {out, err});
    e.err = read_all(err);
    std::fclose(out);
    std::fclose(err);
    std::filesystem::remove_all(dir);
    return e;
}

TEST(EndLine, EachErrorScreenEndsWithItsLineOnStandardError) {
    struct row {
        const char* what;
        const char* stick;
        const char* video;
        std::uint64_t heap;
        std::string picture;  // "bundled", a file's bytes, or "" for none
        int code;
        host::end_screen screen;
        const char* says;  // part of the line
    };
    // Code 1 is shared by the joystick, video, picture and memory screens, so the code alone
    // cannot pick the line: the screen must be recognised too. Seven bytes of "garbage" end in
    // code 100 without a screen, while 300 bytes of x reach the picture screen.
    const row rows[] = {
        {"no stick", "none", "vbe2", host::default_heap_bytes, "bundled", 1,
         host::end_screen::no_joystick, "no joystick answers"},
        {"a card without 320x200", "4a4b", "no-320x200", host::default_heap_bytes, "bundled", 1,
         host::end_screen::video, "choose another video adapter"},
        {"an old card", "4a4b", "vbe1.1", host::default_heap_bytes, "bundled", 1,
         host::end_screen::video, "VBE 1.2 or later"},
        {"no picture", "4a4b", "vbe2", host::default_heap_bytes, "", 2, host::end_screen::file,
         "Manette.pcx was not found in the folder given by --dir"},
        {"not a picture", "4a4b", "vbe2", host::default_heap_bytes, std::string(300, 'x'), 1,
         host::end_screen::picture, "not a picture the tester can show"},
        {"too little memory", "4a4b", "vbe2", 0, "bundled", 1, host::end_screen::memory, "--heap"},
        {"a picture cut short", "4a4b", "vbe2", host::default_heap_bytes, "garbage", 100,
         host::end_screen::none, "a Runtime error"},
    };
    for (const row& r : rows) {
        host::launch_options o;
        o.headless = true;
        o.stick = r.stick;
        o.video = platform::video_adapter(r.video);
        o.heap_bytes = r.heap;
        ended e = run(o, r.picture);
        EXPECT_EQ(e.code, r.code) << r.what << ": " << e.err;
        const std::string line = host::end_line(r.code, r.screen);
        EXPECT_NE(line.find(r.says), std::string::npos) << r.what << ": " << line;
        // Comparing the whole stream proves that the line was printed once with nothing beside it.
        // The wanted line is built from the row's screen, so a run that recognised another screen
        // would show up here as a different text.
        EXPECT_EQ(e.err, "testmanette: " + line + "\n") << r.what;
    }
}

TEST(EndLine, NoLineWithoutAnErrorScreen) {
    host::launch_options o;
    o.headless = true;
    ended e = run(o, "bundled");  // cut at the menu's key wait
    EXPECT_EQ(e.code, host::exit_cut_short);
    EXPECT_EQ(e.err.find("exit code"), std::string::npos) << e.err;
    // Codes 100 and 203 are not in this list: they get a line even without a screen.
    for (int code : {0, 64, 69, 70, 74, 124, 129, 130, 143})
        EXPECT_EQ(host::end_line(code, host::end_screen::none), "") << code;
}

TEST(EndLine, EveryCodeAndScreenHasItsWords) {
    struct row {
        int code;
        host::end_screen screen;
        const char* line;
    };
    // Whole sentences are pinned here, where the first test looks for a part. 42 has no words of
    // its own: with the file screen it gets a general sentence that carries the number.
    const row rows[] = {
        {3, host::end_screen::file,
         "exit code 3: the folder of Manette.pcx was not found; point --dir at an existing folder "
         "that holds Manette.pcx."},
        {5, host::end_screen::file,
         "exit code 5: Manette.pcx could not be opened: access refused; make Manette.pcx a "
         "readable file in the folder given by --dir."},
        {161, host::end_screen::file,
         "exit code 161: the disk that holds Manette.pcx could not be read; check the disk, or "
         "copy the folder elsewhere and point --dir at it."},
        {42, host::end_screen::file,
         "exit code 42: DOS could not open Manette.pcx; check the file and the folder given by "
         "--dir."},
        {203, host::end_screen::none,
         "exit code 203: DOS ran out of memory for the picture (a Runtime error); give it more "
         "with --heap (default 400000)."},
        {103, host::end_screen::none,
         "exit code 103: a file was read that was not open (a Runtime error)."},
    };
    for (const row& r : rows)
        EXPECT_EQ(host::end_line(r.code, r.screen), r.line) << r.code;
    // Having a meaning is separate from having an end line: 0 and 64 have a meaning here, yet the
    // test above gets an empty line for them.
    for (int code : {0, 1, 2, 64, 69, 70, 74, 100, 124, 130, 203})
        EXPECT_NE(host::exit_code_meaning(code), "an unknown exit code") << code;
    EXPECT_EQ(host::exit_code_meaning(7), "DOS could not open Manette.pcx (DOS error 7)");
}

}  // namespace
