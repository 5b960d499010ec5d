// The launcher: reads the command line, picks a host and runs the tester.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "host/common/launch.h"
#include "host/common/options.h"
#include "host/headless/headless_host.h"

#if defined(TM_HAVE_SDL) && __has_include("host/sdl/window.h")
#include "host/sdl/window.h"
#define TM_WINDOW_HOST 1
#endif

namespace {

constexpr int exit_internal_error = 70;

// What went to standard output (the text screen, --help, a list) must have
// reached it: a full disk or a closed pipe is an output that failed.
int checked_stdout(int code) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("testmanette: standard output could not be written\n", stderr);
        return host::exit_output_error;
    }
    return code;
}

std::filesystem::path launcher_folder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0 != nullptr)
        self = std::filesystem::absolute(argv0, ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace

static int launch(int argc, char** argv) {
    host::launch_options options;
    try {
        options = host::parse_options(argc, argv);
    } catch (const host::usage_error& e) {
        std::fprintf(stderr, "testmanette: %s\n", e.what());
        return host::exit_usage;
    }
    if (options.help || options.version) {
        std::fputs(options.help ? host::usage_text().c_str() : host::version_text().c_str(),
                   stdout);
        return 0;
    }
    if (options.dos_directory.empty())
        options.dos_directory = host::picture_folder(launcher_folder(argc > 0 ? argv[0] : nullptr));

    try {
        if (options.headless)
            return host::run_headless(options);
#ifdef TM_WINDOW_HOST
        return host::run_window(options);
#else
        std::fputs("testmanette: built without a window host; running headless\n", stderr);
        return host::run_headless(options);
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testmanette: internal error: %s\n", e.what());
        return exit_internal_error;
    }
}

int main(int argc, char** argv) {
    return checked_stdout(launch(argc, argv));
}
