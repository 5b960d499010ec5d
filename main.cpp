// The launcher: reads the command line, picks a host and runs the tester.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/common/launch.h"
#include "host/common/options.h"
#include "host/common/stop_signal.h"
#include "host/headless/headless_host.h"

#ifdef TM_WINDOW_MODULE
#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#endif

namespace {

// What went to standard output (the text screen, --help, a list) must have
// reached it: a full disk or a closed pipe is an output that failed.
int stdout_errno = 0;  // of the first failed write, when it is known

int checked_stdout(int code) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        int e = stdout_errno != 0 ? stdout_errno : errno;
        std::fprintf(stderr, "testmanette: standard output could not be written%s%s\n",
                     e != 0 ? ": " : "", e != 0 ? std::strerror(e) : "");
        return host::exit_output_error;
    }
    return code;
}

#ifdef TM_WINDOW_MODULE
// Why the module at `path` cannot be mapped, or empty. dlopen maps the
// segments that the program headers describe; a file cut short maps pages
// past its end, and the first touch of one kills the process with SIGBUS.
// What is not ELF at all is left to dlopen to say.
std::string cut_short(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    if (in.gcount() < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return ec.message();
    const std::string cut = "the file is cut short (" + std::to_string(size) + " bytes, ";
    if (static_cast<std::size_t>(in.gcount()) < sizeof header)
        return cut + "shorter than its ELF header)";
    if (header.e_phentsize != sizeof(Elf64_Phdr))
        return "its program headers are not of this machine's size";
    const std::uintmax_t table_end =
        header.e_phoff + std::uintmax_t{header.e_phnum} * sizeof(Elf64_Phdr);
    if (header.e_phoff > size || table_end > size)
        return cut + "its program headers end at " + std::to_string(table_end) + ")";
    in.seekg(static_cast<std::streamoff>(header.e_phoff));
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr ph{};
        in.read(reinterpret_cast<char*>(&ph), sizeof ph);
        if (!in)
            return cut + "its program headers cannot be read)";
        if (ph.p_type == PT_LOAD && (ph.p_offset > size || ph.p_filesz > size - ph.p_offset))
            return cut + "a segment ends at " + std::to_string(ph.p_offset + ph.p_filesz) + ")";
    }
    return {};
}

// The window front end (window_module.cpp), opened for a window run only:
// beside the launcher in the build tree, in ../lib/testmanette as installed.
// It gets the command line as it is and reads it itself.
int run_window_module(int argc, char** argv, const std::filesystem::path& folder) {
    const std::filesystem::path candidates[] = {
        folder / TM_WINDOW_MODULE, folder.parent_path() / "lib" / "testmanette" / TM_WINDOW_MODULE};
    std::string error = "found neither beside the launcher nor in ../lib/testmanette";
    for (const std::filesystem::path& module : candidates) {
        std::error_code ec;
        if (folder.empty() || !std::filesystem::is_regular_file(module, ec))
            continue;
        error = cut_short(module);
        if (!error.empty())
            break;
        // Never closed: SDL's threads and handlers live as long as the process.
        void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        void* entry = handle != nullptr ? dlsym(handle, "testmanette_run_window") : nullptr;
        if (entry != nullptr)
            return reinterpret_cast<int (*)(int, char**)>(entry)(argc, argv);
        error = dlerror();
        break;
    }
    std::fprintf(
        stderr,
        "testmanette: the window front end %s cannot be loaded: %s (--headless runs without it)\n",
        TM_WINDOW_MODULE, error.c_str());
    return host::exit_no_display;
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
        errno = 0;
        if (std::fputs(options.help ? host::usage_text().c_str() : host::version_text().c_str(),
                       stdout) == EOF)
            stdout_errno = errno;
        return 0;
    }
    const std::filesystem::path folder = host::launcher_folder(argc > 0 ? argv[0] : nullptr);
    if (options.dos_directory.empty())
        options.dos_directory = host::picture_folder(folder);

    try {
        if (options.headless)
            return host::run_headless(options);
#ifdef TM_WINDOW_MODULE
        return run_window_module(argc, argv, folder);
#else
        std::fputs("testmanette: built without a window host; running headless\n", stderr);
        return host::run_headless(options);
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testmanette: internal error: %s\n", e.what());
        return host::exit_internal_error;
    }
}

int main(int argc, char** argv) {
    // A closed pipe on standard output or an output is a failed write (74), not a kill.
    host::ignore_broken_pipe();
    return checked_stdout(launch(argc, argv));
}
