/*
 * Runs the DOS program on an emulated machine over a given host and turns whatever ends it into an
 * exit code. run_headless picks the stick model and the script, builds the host and hands it to
 * run_program, which checks the options, makes the machine current, attaches the host and calls
 * the program. The program leaves by a plain return or by an exception, and both ways meet in one
 * closing sequence: trace, host, trace file, then the text screen. picture_folder stands apart and
 * looks for the folder that has the picture.
 */
#include "host/headless/launch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/TestManette.h"
#include "host/common/screen.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "host/headless/trace.h"
#include "host/sticks/stick_models.h"
#include "platform/platform.h"

namespace host {

namespace {

// Names are compared in lower case, ASCII letters only, so MANETTE.PCX also matches on a
// case-sensitive file system. With the error_code overloads, a folder that is absent or cannot be
// opened counts as one without the picture.
bool holds_picture(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (name == "manette.pcx")
            return true;
    }
    return false;
}

// Leaves the process-wide seams as they were found, whatever way the run ends.
struct current_machine_scope {
    explicit current_machine_scope(platform::machine* m) { platform::set_current(m); }
    ~current_machine_scope() { platform::set_current(nullptr); }
    current_machine_scope(const current_machine_scope&) = delete;
    current_machine_scope& operator=(const current_machine_scope&) = delete;
};

struct file_closer {
    void operator()(std::FILE* f) const {
        if (f != nullptr)
            std::fclose(f);
    }
};

}  // namespace

// Tried in order: the launcher's own folder, then share/testmanette beside it, so a launcher in
// /opt/x/bin finds /opt/x/share/testmanette. source_assets is returned without a look inside, so
// the result may still lack the picture.
std::filesystem::path picture_folder(const std::filesystem::path& launcher_folder,
                                     const std::filesystem::path& source_assets) {
    if (holds_picture(launcher_folder))
        return launcher_folder;
    if (!launcher_folder.empty()) {
        std::filesystem::path shared = launcher_folder.parent_path() / "share" / "testmanette";
        if (holds_picture(shared))
            return shared;
    }
    return source_assets;
}

int run_program(const launch_options& options, launch_host& h, run_streams streams) {
    std::filesystem::path dir = options.dos_directory.empty() ? "." : options.dos_directory;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(streams.err, "testmanette: --dir: '%s' is not a folder\n", dir.c_str());
        return exit_usage;
    }

    platform::machine_config config;
    config.video = options.video;
    config.heap_bytes = options.heap_bytes;
    config.dos_directory = dir;
    config.standard_output = streams.out;
    std::unique_ptr<platform::machine> m;
    try {
        m = std::make_unique<platform::machine>(h, config);
    } catch (const std::invalid_argument& e) {
        std::fprintf(streams.err, "testmanette: --video: %s\n", e.what());
        return exit_usage;
    }

    // Opened before the program starts, so a bad path ends the run at once with exit_usage.
    std::unique_ptr<std::FILE, file_closer> trace_file;
    if (!options.trace.empty()) {
        trace_file.reset(std::fopen(options.trace.c_str(), "wb"));
        if (!trace_file) {
            std::fprintf(streams.err, "testmanette: --trace: %s: %s\n", options.trace.c_str(),
                         std::strerror(errno));
            return exit_usage;
        }
    }

    // Declared after `m`, hence destroyed before it: the current machine is cleared while the
    // machine still exists.
    current_machine_scope scope(m.get());
    int code = 0;
    std::optional<trace_writer> trace;
    try {
        h.attach(*m);
        if (trace_file)
            trace.emplace(trace_file.get());
        h.trace_to(trace ? &*trace : nullptr);
        TestManette::Programme();
    } catch (const platform::program_end& e) {
        code = e.code;
    } catch (const platform::host_abort& e) {
        std::fprintf(streams.err, "testmanette: %s\n", e.reason.c_str());
        code = e.code;
    }

    // ok() is read while the writer lives, and the host is given a null pointer before the writer
    // is destroyed, so finish runs with no trace.
    bool trace_ok = !trace || trace->ok();
    h.trace_to(nullptr);
    trace.reset();
    code = h.finish(*m, code);
    if (trace_file) {
        // Closed by hand because fclose writes the buffered tail and may be the first call to
        // report a full disk; the deleter would drop that result. A failed trace replaces the code
        // the program ended with.
        std::FILE* f = trace_file.release();
        bool closed = std::fclose(f) == 0;
        if (!trace_ok || !closed) {
            std::fprintf(streams.err, "testmanette: --trace: %s: the trace could not be written\n",
                         options.trace.c_str());
            code = exit_output_error;
        }
    }
    if (m->geometry().text) {
        // As the screen would have stayed at the prompt.
        std::string screen = text_screen_dump(*m, isatty(fileno(streams.out)) == 1);
        std::fwrite(screen.data(), 1, screen.size(), streams.out);
    }
    std::fflush(streams.out);
    return code;
}

int run_headless(const launch_options& options, run_streams streams) {
    const stick_model* model = find_stick_model(options.stick);
    if (model == nullptr) {
        std::fprintf(streams.err, "testmanette: --stick: unknown model '%s'\n",
                     options.stick.c_str());
        return exit_usage;
    }
    script s;
    if (!options.script.empty()) {
        try {
            s = load_script(options.script);
        } catch (const script_error& e) {
            std::fprintf(streams.err, "%s\n", e.what());
            return exit_usage;
        }
    }
    headless_host h(std::move(s), *model, options.frames, streams.err);
    return run_program(options, h, streams);
}

}  // namespace host
