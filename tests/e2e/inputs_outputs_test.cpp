// The real launcher against hostile inputs and outputs: special files where
// the picture or the script should be, output destinations that cannot take
// a file, a standard output that fails, and signals in the middle of a run.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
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
    std::string out;              // standard output: this file (default: a file of the test)
    rlim_t file_limit = 0;        // RLIMIT_FSIZE when not 0
    int out_fd = -1;              // standard output: this descriptor instead of a file
    bool ignore_hang_up = false;  // as nohup starts it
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
            int out_fd = setup.out_fd >= 0
                             ? setup.out_fd
                             : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in_fd < 0 || out_fd < 0 || err_fd < 0)
                ::_exit(200);
            ::dup2(in_fd, 0);
            ::dup2(out_fd, 1);
            ::dup2(err_fd, 2);
            if (setup.ignore_hang_up)
                ::signal(SIGHUP, SIG_IGN);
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

    // Whether the run has ended, without collecting it.
    static bool ended(pid_t pid) {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    }

    // Until `ready()` holds, or the run ends (a minute at most): whether it held.
    template <typename F>
    static bool wait_until(pid_t pid, F ready) {
        for (int tries = 0; tries < 60'000; ++tries) {
            if (ready())
                return true;
            if (ended(pid))
                return ready();
            ::usleep(1000);
        }
        return false;
    }

    // The end of a run that was sent a signal: a minute at most, then it is killed.
    finished wait_for_end(pid_t pid) {
        if (!wait_until(pid, [&] { return ended(pid); })) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << "the run did not end within a minute of the signal";
        }
        return wait_for(pid);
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
        // The signal ends the run at once: the end lines with it.
        EXPECT_FALSE(fs::exists(dir_ / "end.bin"));
        EXPECT_EQ(hidden_files(dir_), std::vector<std::string>{});
    }
}

// The reading end of a FIFO that a test drains when it chooses: a run that
// writes into it waits once the pipe is full, at a point the test can see.
class fifo_reader {
  public:
    explicit fifo_reader(const fs::path& p) {
        if (::mkfifo(p.c_str(), 0644) == 0)
            fd_ = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~fifo_reader() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool is_open() const { return fd_ >= 0; }
    // The writer has filled the pipe: its next write waits.
    bool full() const {
        int queued = 0;
        return ::ioctl(fd_, FIONREAD, &queued) == 0 && queued >= ::fcntl(fd_, F_GETPIPE_SZ);
    }
    // Reads until the writer has closed its end.
    void drain_to_the_end(pid_t pid) {
        char buffer[4096];
        for (int tries = 0; tries < 60'000; ++tries) {
            ssize_t r = ::read(fd_, buffer, sizeof buffer);
            if (r == 0)
                return;
            if (r < 0 && errno != EAGAIN)
                return;
            if (r < 0)
                ::usleep(1000);
        }
        ADD_FAILURE() << "the writer of the FIFO never closed it (run " << pid << ")";
    }

  private:
    int fd_ = -1;
};

bool whole_png(const std::string& bytes) {
    static const std::string iend("IEND\xae\x42\x60\x82", 8);
    return bytes.starts_with("\x89PNG") && bytes.ends_with(iend);
}

// A SIGTERM while the run goes through many lines with no program step
// between them, or waits on a reader that does not read: the run ends at
// once with 143, the outputs written before are whole, and none comes after.
// Each run waits on the full FIFO `pipe` at a known point, and is sent the
// signal there.
TEST_F(InputsOutputs, ASignalEndsLongWorkAtOnce) {
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "LATER shot s" + std::to_string(i) + ".png\n";
    auto at = [&](const std::string& frame) {
        std::string lines = many;
        for (std::size_t p = lines.find("LATER"); p != std::string::npos; p = lines.find("LATER"))
            lines.replace(p, 5, frame);
        return lines;
    };
    struct row {
        const char* what;
        std::string script;
        bool trace;  // the pipe is the trace, not a dump
    };
    const row rows[] = {
        {"end lines", "0 stick 0 0 0 0\nend shot first.png\nend dump pipe\n" + at("end"), false},
        {"many lines at one frame",
         "0 stick 0 0 0 0\n5 key enter\n10 shot first.png\n10 dump pipe\n" + at("10"), false},
        {"the lines left once the keys are used up",
         "0 stick 0 0 0 0\n10 shot first.png\n20 dump pipe\n" + at("30"), false},
        {"a trace into a pipe", "0 stick 0.5 0 0 0\n5 key enter\n", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "dos");
        fs::copy_file(fs::path(launcher_).parent_path() / "Manette.pcx",
                      dir_ / "dos" / "Manette.pcx");
        fifo_reader pipe(dir_ / "pipe");
        ASSERT_TRUE(pipe.is_open());
        std::vector<std::string> extra = {"--frames", "100"};
        if (r.trace)
            extra = {"--trace", (dir_ / "pipe").string(), "--frames", "1000000000"};
        pid_t pid = start(headless(r.script, extra));
        ASSERT_GT(pid, 0);
        bool waiting = wait_until(pid, [&] { return pipe.full(); });
        if (!waiting) {
            ::kill(pid, SIGKILL);
            finished f = wait_for(pid);
            FAIL() << "the run never filled the pipe: " << f.code << " " << f.err;
        }
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        finished f = wait_for_end(pid);
        EXPECT_EQ(f.code, 143);
        // After the end of the program, for the end lines.
        EXPECT_TRUE(f.err.ends_with("testmanette: terminated (SIGTERM)\n")) << f.err;
        if (!r.trace) {
            EXPECT_TRUE(whole_png(read_text(dir_ / "first.png")));
        }
        EXPECT_FALSE(fs::exists(dir_ / "s0.png"));
        EXPECT_EQ(hidden_files(dir_), std::vector<std::string>{});
    }
}

// Started as nohup starts it, a run does not end on SIGHUP: the first signal
// it hears decides its code, and the SIGTERM sent after the SIGHUP gives 143.
TEST_F(InputsOutputs, AHangUpIgnoredAtTheStartStaysIgnored) {
    fifo_reader pipe(dir_ / "pipe");
    ASSERT_TRUE(pipe.is_open());
    launch_setup as_nohup;
    as_nohup.ignore_hang_up = true;
    pid_t pid = start(headless("0 stick 0.5 0 0 0\n5 key enter\n",
                               {"--trace", (dir_ / "pipe").string(), "--frames", "1000000000"}),
                      as_nohup);
    ASSERT_GT(pid, 0);
    // Running, its handlers in place: waiting on the pipe.
    ASSERT_TRUE(wait_until(pid, [&] { return pipe.full(); }));
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    finished f = wait_for_end(pid);
    EXPECT_EQ(f.code, 143);
    EXPECT_EQ(f.err, "testmanette: terminated (SIGTERM)\n");
}

// The output folder is opened once: swapping one of its folders for a link
// while the run waits on a FIFO sends nothing through the link.
TEST_F(InputsOutputs, AFolderSwappedForALinkMidRunTakesNothingOutside) {
    fs::create_directories(dir_ / "out" / "sub");
    fs::create_directories(dir_ / "outside");
    fifo_reader pipe(dir_ / "out" / "pipe");
    ASSERT_TRUE(pipe.is_open());
    pid_t pid = start(headless(
        "0 stick 0 0 0 0\n10 dump pipe\n20 shot sub/x.png\n30 dump sub/y.bin\nend dump sub/z.bin\n",
        {"--out", (dir_ / "out").string()}));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(wait_until(pid, [&] { return pipe.full(); }));
    fs::rename(dir_ / "out" / "sub", dir_ / "out" / "sub.old");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "out" / "sub");
    pipe.drain_to_the_end(pid);
    finished f = wait_for_end(pid);
    EXPECT_EQ(f.code, 74) << f.err;
    EXPECT_NE(f.err.find("sub/x.png: sub is a symbolic link"), std::string::npos) << f.err;
    EXPECT_NE(f.err.find("sub/z.bin"), std::string::npos) << f.err;
    EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
    EXPECT_TRUE(fs::is_empty(dir_ / "out" / "sub.old"));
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
        // A pipe whose reader has gone: a failed write too, not a SIGPIPE death.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        launch_setup into_pipe;
        into_pipe.out_fd = ends[1];
        finished closed = run(r.args, into_pipe);
        ::close(ends[1]);
        EXPECT_EQ(closed.code, 74);
        EXPECT_NE(closed.err.find("standard output could not be written: Broken pipe"),
                  std::string::npos)
            << closed.err;
    }
}

// A script at the size limit is held in a few times its size: 16 MB of
// "0 plug" lines, the most lines a script can have, under 100 MB at the peak.
TEST_F(InputsOutputs, AScriptAtTheSizeLimitTakesAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory would be counted";
#endif
    fs::path script = dir_ / "plug.script";
    {
        std::ofstream out(script, std::ios::binary);
        const std::string line = "0 plug\n";
        for (std::size_t n = 0; n + line.size() <= 16 * 1024 * 1024; n += line.size())
            out << line;
    }
    pid_t pid =
        start({"--headless", "--dir", (dir_ / "dos").string(), "--script", script.string()});
    ASSERT_GT(pid, 0);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 124) << read_text(dir_ / "run.err");
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "kB at the peak";
}

}  // namespace
