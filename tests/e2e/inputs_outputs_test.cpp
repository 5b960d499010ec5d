// The real launcher against hostile inputs and outputs: special files where
// the picture or the script should be, output destinations that cannot take
// a file, a standard output that fails, and signals in the middle of a run.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

using testing_support::read_text;
using testing_support::write_text;

struct finished {
    int code = -1;
    std::string out;
    std::string err;
};

struct launch_setup {
    std::string out;        // standard output: this file (default: a file of the test)
    rlim_t file_limit = 0;  // RLIMIT_FSIZE when not 0
};

class InputsOutputs : public testing::Test {
  protected:
    void SetUp() override {
        const char* l = std::getenv("TM_LAUNCHER");
        ASSERT_TRUE(l != nullptr && *l != '\0') << "TM_LAUNCHER is not set";
        launcher_ = l;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Short: a UNIX socket's path must fit in 108 bytes.
        dir_ = fs::path("/tmp") / ("tmio_" + std::string(info->name()).substr(0, 12) + "-" +
                                   std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "dos");
        fs::path picture = fs::path(launcher_).parent_path() / "Manette.pcx";
        ASSERT_TRUE(fs::exists(picture)) << picture;
        fs::copy_file(picture, dir_ / "dos" / "Manette.pcx");
    }
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(dir_);
    }

    // Starts the launcher; standard input is /dev/null.
    pid_t start(const std::vector<std::string>& args, const launch_setup& setup = {}) {
        std::vector<std::string> all = {launcher_};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string out = setup.out.empty() ? (dir_ / "run.out").string() : setup.out;
        std::string err = (dir_ / "run.err").string();
        pid_t pid = ::fork();
        if (pid == 0) {
            int in_fd = ::open("/dev/null", O_RDONLY);
            int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in_fd < 0 || out_fd < 0 || err_fd < 0)
                ::_exit(200);
            ::dup2(in_fd, 0);
            ::dup2(out_fd, 1);
            ::dup2(err_fd, 2);
            if (setup.file_limit != 0) {
                // A write past the limit fails with EFBIG instead of a signal.
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit lim{setup.file_limit, setup.file_limit};
                ::setrlimit(RLIMIT_FSIZE, &lim);
            }
            ::execv(argv[0], argv.data());
            ::_exit(201);
        }
        return pid;
    }

    finished wait_for(pid_t pid) {
        finished r;
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) {
            ADD_FAILURE() << "cannot start " << launcher_;
            return r;
        }
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_text(dir_ / "run.out");
        r.err = read_text(dir_ / "run.err");
        return r;
    }

    finished run(const std::vector<std::string>& args, const launch_setup& setup = {}) {
        return wait_for(start(args, setup));
    }

    // The arguments of a headless run of `script_text`, kept as NAME.script in the
    // test's folder (its shots and dumps go there).
    std::vector<std::string> headless(const std::string& script_text,
                                      std::vector<std::string> extra = {},
                                      const std::string& name = "run") {
        fs::path script = dir_ / (name + ".script");
        write_text(script, script_text);
        std::vector<std::string> args = {"--headless", "--dir", (dir_ / "dos").string(), "--script",
                                         script.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Files of `folder` whose names start with a dot: the temporary files of outputs.
    static std::vector<std::string> hidden_files(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().filename().string().starts_with("."))
                names.push_back(e.path().filename().string());
        return names;
    }

    std::string launcher_;
    fs::path dir_;
};

void make_socket(const fs::path& p) {
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(p.string().size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, p.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0)
        << std::strerror(errno);
    ::close(s);  // the socket file stays
}

// Each special file in place of the picture ends the run on the file error
// screen with a DOS code; none of them makes the open or the reads wait.
TEST_F(InputsOutputs, SpecialFilesAsThePictureEndWithADosError) {
    struct row {
        const char* what;
        void (*make)(const fs::path&);
        int code;
        const char* text;
    };
    const row rows[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, 5,
         "Accès refusé"},
        {"UNIX socket", make_socket, 5, "Accès refusé"},
        {"character device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, 5,
         "Accès refusé"},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, 5, "Accès refusé"},
        {"symlink loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, 3,
         "Chemin ou partie du chemin introuvable"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::path picture = dir_ / "dos" / "Manette.pcx";
        fs::remove_all(picture);
        r.make(picture);
        finished f = run(headless("", {"--stick", "4a4b"}));
        EXPECT_EQ(f.code, r.code) << f.err;
        EXPECT_NE(f.out.find(r.text), std::string::npos) << f.out;
        EXPECT_NE(f.out.find("Manette.pcx"), std::string::npos) << f.out;
    }
}

TEST_F(InputsOutputs, ScriptsThatCannotBeReadGive64) {
    fs::path folder = dir_ / "folder.script";
    fs::create_directory(folder);
    fs::path fifo = dir_ / "fifo.script";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Larger than the bound, without the bytes: a file with a hole.
    fs::path big = dir_ / "big.script";
    write_text(big, "");
    fs::resize_file(big, 16 * 1024 * 1024 + 1);
    struct row {
        fs::path script;
        const char* reason;
    };
    const row rows[] = {
        {folder, "is a folder"},
        {fifo, "is not a plain file"},
        {dir_ / "missing.script", "No such file or directory"},
        // A plain file whose first read fails (EIO): the read error shows.
        {"/proc/self/mem", "Input/output error"},
        {big, "is larger than 16 MB"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.script.string());
        finished f =
            run({"--headless", "--dir", (dir_ / "dos").string(), "--script", r.script.string()});
        EXPECT_EQ(f.code, 64);
        EXPECT_EQ(f.err.find(r.script.string() + ":0: "), 0u) << f.err;
        EXPECT_NE(f.err.find(r.reason), std::string::npos) << f.err;
        EXPECT_EQ(f.out, "");
    }
}

// A shot, a dump or a trace that cannot be written: exit 74, a message, no
// partial file, and a folder in the way still a folder.
TEST_F(InputsOutputs, OutputsThatCannotBeWrittenGive74AndLeaveNoPartialFile) {
    fs::create_directories(dir_ / "in-the-way.png");
    fs::create_directories(dir_ / "in-the-way.bin");
    fs::create_directories(dir_ / "in-the-way.jsonl");
    struct row {
        const char* command;  // shot, dump, or nullptr for --trace
        std::string name;     // relative to the script's folder
    };
    const row rows[] = {
        // A script's shots and dumps cannot reach a device: a link out of the
        // output folder is refused before the run (64). A full disk for them is
        // the half-way failure below.
        {"shot", "no/such.png"},    {"shot", "in-the-way.png"}, {"dump", "no/such.bin"},
        {"dump", "in-the-way.bin"}, {nullptr, "no/such.jsonl"}, {nullptr, "in-the-way.jsonl"},
        {nullptr, "/dev/full"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.command ? r.command : "trace") + " " + r.name);
        std::string script = "0 stick 0 0 0 0\n5 key enter\n";
        std::vector<std::string> extra;
        fs::path target = r.name.starts_with("/") ? fs::path(r.name) : dir_ / r.name;
        if (r.command != nullptr)
            script += "20 " + std::string(r.command) + " " + r.name + "\n";
        else
            extra = {"--trace", target.string()};
        finished f = run(headless(script + "30 key esc\n", extra));
        EXPECT_EQ(f.code, 74) << f.err;
        EXPECT_NE(f.err.find(target.string()), std::string::npos) << f.err;
        EXPECT_EQ(hidden_files(dir_), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(dir_ / "no"));
        EXPECT_TRUE(fs::is_directory(dir_ / ("in-the-way" + target.extension().string())) ||
                    target == "/dev/full");
    }
}

TEST_F(InputsOutputs, AWriteThatFailsHalfWayKeepsThePreviousFile) {
    // Every file this run writes may hold 2048 bytes: each output is larger.
    struct row {
        const char* what;
        const char* name;
        bool trace;
    };
    const row rows[] = {
        {"shot", "x.png", false},
        {"dump", "x.bin", false},
        {"trace", "x.jsonl", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::path target = dir_ / r.name;
        write_text(target, "the previous file\n");
        std::string script = "0 stick 0 0 0 0\n5 key enter\n";
        std::vector<std::string> extra;
        if (r.trace)
            extra = {"--trace", target.string()};
        else
            script += std::string("20 ") + r.what + " " + r.name + "\n";
        script += "30 key esc\n";
        finished f = run(headless(script, extra), {.out = "", .file_limit = 2048});
        EXPECT_EQ(f.code, 74) << f.err;
        EXPECT_NE(f.err.find("File too large"), std::string::npos) << f.err;
        EXPECT_EQ(read_text(target), "the previous file\n");
        EXPECT_EQ(hidden_files(dir_), std::vector<std::string>{});
    }
}

// A headless run sent a signal stops at the next step of the program: the
// shell's code for the signal, a message, and outputs that are whole.
TEST_F(InputsOutputs, SignalsEndAHeadlessRunWithWholeOutputs) {
    struct row {
        int sig;
        int code;
        const char* message;
    };
    const row rows[] = {
        {SIGTERM, 143, "testmanette: terminated (SIGTERM)\n"},
        {SIGINT, 130, "testmanette: interrupted (Ctrl+C)\n"},
        {SIGHUP, 129, "testmanette: hung up (SIGHUP)\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.message);
        fs::path trace = dir_ / "t.jsonl";
        fs::remove(trace);
        fs::remove(dir_ / "end.bin");
        // The live display samples the stick for ever: the run only ends on the signal.
        pid_t pid = start(headless("0 stick 0.5 0 0 0\n5 key enter\nend dump end.bin\n",
                                   {"--trace", trace.string(), "--frames", "1000000000"}));
        ASSERT_GT(pid, 0);
        // Until the trace has reached its temporary file (a minute at most).
        bool growing = false;
        for (int tries = 0; !growing && tries < 60'000; ++tries) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the run ended by itself";
            for (const std::string& name : hidden_files(dir_)) {
                std::error_code ec;
                if (name.starts_with(".t.jsonl.") && fs::file_size(dir_ / name, ec) > 0 && !ec)
                    growing = true;
            }
            if (!growing)
                ::usleep(1000);
        }
        if (!growing) {
            ::kill(pid, SIGKILL);
            wait_for(pid);
            FAIL() << "the trace never reached its temporary file";
        }
        ASSERT_EQ(::kill(pid, r.sig), 0);
        finished f = wait_for(pid);
        EXPECT_EQ(f.code, r.code);
        EXPECT_EQ(f.err, r.message);
        std::string t = read_text(trace);
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.back(), '\n');
        std::size_t pos = 0, lines = 0;
        while (pos < t.size()) {
            std::size_t eol = t.find('\n', pos);
            std::string line = t.substr(pos, eol - pos);
            ASSERT_TRUE(line.starts_with("{\"frame\":") && line.ends_with("}")) << line;
            pos = eol + 1;
            ++lines;
        }
        EXPECT_GT(lines, 1u);
        EXPECT_EQ(fs::file_size(dir_ / "end.bin"), 72364u);
        EXPECT_EQ(hidden_files(dir_), std::vector<std::string>{});
    }
}

// What goes to standard output must get there: a full disk is an error.
TEST_F(InputsOutputs, AStandardOutputThatFailsGivesANonZeroCode) {
    struct row {
        const char* what;
        std::vector<std::string> args;
        int code_when_written;
    };
    const row rows[] = {
        {"--help", {"--help"}, 0},
        {"the no-joystick message", headless("", {"--stick", "none"}, "none"), 1},
        {"the video error screen", headless("", {"--video", "no-320x200"}, "video"), 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        finished written = run(r.args);
        EXPECT_EQ(written.code, r.code_when_written) << written.err;
        EXPECT_FALSE(written.out.empty());
        finished full = run(r.args, {.out = "/dev/full"});
        EXPECT_EQ(full.code, 74);
        EXPECT_NE(full.err.find("standard output could not be written"), std::string::npos)
            << full.err;
    }
}

}  // namespace
