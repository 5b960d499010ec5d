// The launcher: reads the command line, picks a host and runs the tester.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/common/launch.h"
#include "host/common/options.h"
#include "host/headless/headless_host.h"

#ifdef TM_WINDOW_MODULE
#include <dlfcn.h>
#endif

namespace {

constexpr int exit_internal_error = 70;
// No window could be opened: the window front end is missing (the window host's own code).
constexpr int exit_no_window = 69;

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

#ifdef TM_WINDOW_MODULE
// The window front end (window_module.cpp), opened for a window run only:
// beside the launcher in the build tree, in ../lib/testmanette as installed.
int run_window_module(const host::launch_options& options, const std::filesystem::path& folder) {
    const std::filesystem::path candidates[] = {
        folder / TM_WINDOW_MODULE, folder.parent_path() / "lib" / "testmanette" / TM_WINDOW_MODULE};
    std::string error = "found neither beside the launcher nor in ../lib/testmanette";
    for (const std::filesystem::path& module : candidates) {
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_regular_file(module, ec))
            continue;
        // Never closed: SDL's threads and handlers live as long as the process.
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        void* entry = handle != nullptr ? dlsym(handle, "testmanette_run_window") : nullptr;
        if (entry != nullptr)
            return reinterpret_cast<int (*)(const host::launch_options&)>(entry)(options);
        error = dlerror();
        break;
    }
    std::fprintf(
        stderr,
        "testmanette: the window front end %s cannot be loaded: %s (--headless runs without it)\n",
        TM_WINDOW_MODULE, error.c_str());
    return exit_no_window;
}
#endif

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
    const std::filesystem::path folder = launcher_folder(argc > 0 ? argv[0] : nullptr);
    if (options.dos_directory.empty())
        options.dos_directory = host::picture_folder(folder);

    try {
        if (options.headless)
            return host::run_headless(options);
#ifdef TM_WINDOW_MODULE
        return run_window_module(options, folder);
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
