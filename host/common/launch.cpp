/*
 * Carries one run of the tester from parsed options to an exit code. The small helpers settle the
 * picture folder, the stick and the script beforehand; run_program then builds the machine, opens
 * the output files, lends the host a trace writer and an inspector, and calls the program, which
 * ends by returning or by an exception. What follows keeps a fixed order: the English end line,
 * the host's finish, the trace and log files, the text screen, and standard output last. A failed
 * output replaces the exit code the program or the host gave.
 */
#include "host/common/launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "app/TestManette.h"
#include "host/common/exit_messages.h"
#include "host/common/names.h"
#include "host/common/output_file.h"
#include "host/common/quoted.h"
#include "host/common/screen.h"
#include "host/common/script.h"
#include "host/common/stop_signal.h"
#include "host/common/trace.h"
#include "host/sticks/stick_models.h"
#include "platform/platform.h"

namespace host {

namespace {

bool holds_picture(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        return false;
    // With `ec` given, a folder that cannot be opened yields an end iterator, so the loop is
    // skipped and the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (is_picture_name(entry.path()))
            return true;
    return false;
}

// Leaves the process-wide seams as they were found, whatever way the run ends.
struct current_machine_scope {
    explicit current_machine_scope(platform::machine* m) { platform::set_current(m); }
    ~current_machine_scope() { platform::set_current(nullptr); }
    // A copy would clear the current machine when it was destroyed, while the run still needed it.
    current_machine_scope(const current_machine_scope&) = delete;
    current_machine_scope& operator=(const current_machine_scope&) = delete;
};

}  // namespace

std::filesystem::path launcher_folder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // absolute() sets `ec` afresh, so a success here wipes the first failure. With a null argv0
    // the first error stays and the result is empty.
    if (ec && argv0 != nullptr)
        self = std::filesystem::absolute(argv0, ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path picture_folder(const std::filesystem::path& launcher_folder) {
    if (holds_picture(launcher_folder))
        return launcher_folder;
    if (!launcher_folder.empty()) {
        // From /usr/bin this gives /usr/share/testmanette.
        std::filesystem::path shared = launcher_folder.parent_path() / "share" / "testmanette";
        if (holds_picture(shared))
            return shared;
    }
    return {};
}

const stick_model* chosen_stick_model(const launch_options& options, std::FILE* err) {
    const stick_model* model = find_stick_model(options.stick);
    if (model == nullptr)
        std::fprintf(err, "testmanette: --stick: unknown model %s\n",
                     host::quoted(options.stick).c_str());
    return model;
}

int load_played_script(const launch_options& options, std::optional<script>& played,
                       std::FILE* err) {
    // Emptied first, and assigned only once the script has loaded, so after a refusal `played`
    // holds nothing from an earlier call.
    played.reset();
    if (options.script.empty())
        return 0;
    try {
        played = load_script(options.script, options.output_folder);
    } catch (const script_error& e) {
        std::fprintf(err, "%s\n", e.what());
        return exit_usage;
    }
    return 0;
}

int run_program(const launch_options& options, launch_host& h, run_streams streams) {
    std::filesystem::path dir = options.dos_directory.empty() ? "." : options.dos_directory;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(streams.err, "testmanette: --dir: %s is not a folder\n",
                     host::quoted(dir.string(), quoted_path_length).c_str());
        return exit_usage;
    }

    // The program's standard output and the screen at the end go through a
    // stream that waits for a slow reader only until a stop signal.
    std::FILE* out = streams.out;
    // Declared before the stream that is handed its address, and so still alive when `closer`
    // closes that stream on an early return.
    int out_write_errno = 0;
#ifndef __EMSCRIPTEN__
    // Text still buffered in the given stream would otherwise come out after what is written
    // through the copy.
    std::fflush(streams.out);
    if (int fd = ::fileno(streams.out); fd >= 0) {
        // The new stream gets a descriptor of its own, so closing it leaves the caller's stream
        // open. If either step fails, the run goes on with the given stream, and a copy that no
        // stream took over is closed here.
        int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        std::FILE* aware = copy >= 0 ? stop_aware_stream(copy, &out_write_errno) : nullptr;
        if (aware != nullptr)
            out = aware;
        else if (copy >= 0)
            ::close(copy);
    }
#endif
    // Closes the extra stream on the early returns below; the caller's own stream is left open.
    struct stream_closer {
        std::FILE* out;
        std::FILE* given;
        ~stream_closer() {
            if (out != given)
                std::fclose(out);
        }
    } closer{out, streams.out};

    platform::machine_config config;
    config.video = options.video;
    config.heap_bytes = options.heap_bytes;
    config.dos_directory = dir;
    config.standard_output = out;
    if (!options.rom_font.empty()) {
        std::array<std::uint8_t, 2048> font{};
        std::FILE* f = std::fopen(options.rom_font.c_str(), "rb");
        // The size must match exactly: 2047 bytes fail the fread count, and with 2049 the fgetc
        // finds a byte where the end should be.
        const bool whole = f != nullptr &&
                           std::fread(font.data(), 1, font.size(), f) == font.size() &&
                           std::fgetc(f) == EOF;
        if (f != nullptr)
            std::fclose(f);
        if (!whole) {
            std::fprintf(streams.err, "testmanette: --rom-font: %s is not a file of 2048 bytes\n",
                         host::quoted(options.rom_font.string(), quoted_path_length).c_str());
            return exit_usage;
        }
        config.font_8x8 = font;
    }
    std::unique_ptr<platform::machine> m;
    try {
        m = std::make_unique<platform::machine>(h, config);
    } catch (const std::invalid_argument& e) {
        std::fprintf(streams.err, "testmanette: --video: %s\n", e.what());
        return exit_usage;
    }

    // The trace and the inspector's log grow in temporary files that take
    // their names when the run ends.
    output_file trace_file;
    output_file inspect_file;
    const std::pair<output_file*, const std::filesystem::path*> streamed[] = {
        {&trace_file, &options.trace}, {&inspect_file, &options.inspect_log}};
    for (const auto& [file, path] : streamed) {
        std::string error;
        // An empty path means the option was not given. The file then stays closed, which
        // is_open() tells the code below.
        if (!path->empty() && !file->open(*path, &error)) {
            std::fprintf(streams.err, "testmanette: %s: %s\n",
                         file == &trace_file ? "--trace" : "--inspect-log",
                         escaped(error, 2 * quoted_path_length).c_str());
            return exit_output_error;
        }
    }
    std::optional<port_inspector> inspector;
    std::optional<inspect_log> log;
    // The log only writes down the inspector's figures, so asking for a log brings an inspector
    // even when the host wants none.
    if (h.wants_inspector() || inspect_file.is_open())
        inspector.emplace();
    if (inspect_file.is_open())
        log.emplace(inspect_file.stream());

    // Declared after `m`, so it is destroyed first: the current machine is cleared before the
    // machine is freed.
    current_machine_scope scope(m.get());
    int code = 0;
    bool program_ended = false;  // by itself, not cut short by the host
    // Outside the try block, so that the writer outlives the exception that ends the program and
    // its error can still be read.
    std::optional<trace_writer> trace;
    try {
        h.attach(*m);
        if (trace_file.is_open())
            trace.emplace(trace_file.stream());
        h.trace_to(trace ? &*trace : nullptr);
        h.inspect_with(inspector ? &*inspector : nullptr, m.get(), log ? &*log : nullptr);
        // A plain return leaves `code` at 0 and `program_ended` false, so no end line is looked
        // for.
        TestManette::Programme();
    } catch (const platform::program_end& e) {
        code = e.code;
        program_ended = true;
    } catch (const platform::host_abort& e) {
        std::fprintf(streams.err, "testmanette: %s\n", e.reason.c_str());
        code = e.code;
    }

    // The tester's error screens are in French: one line in English says
    // what happened and what to do.
    if (std::string line = program_ended ? end_line(code, recognise_end_screen(*m)) : "";
        !line.empty()) {
        std::fprintf(streams.err, "testmanette: %s\n", line.c_str());
        h.explain_end(line);
    }

    // Both error numbers are read now, because the writers are destroyed before the files are
    // committed.
    const int trace_errno = trace && !trace->ok() ? trace->error_number() : 0;
    const int log_errno = log && !log->ok() ? log->error_number() : 0;
    // The host keeps a bare pointer to the writer, so it must let go before the reset.
    h.trace_to(nullptr);
    trace.reset();
    code = h.finish(*m, code);
    // The inspector stays with the host until it has finished (the window
    // shows it to the end).
    h.inspect_with(nullptr, nullptr, nullptr);
    log.reset();
    const std::tuple<output_file*, const std::filesystem::path*, int, const char*> results[] = {
        {&trace_file, &options.trace, trace_errno, "--trace"},
        {&inspect_file, &options.inspect_log, log_errno, "--inspect-log"}};
    for (const auto& [file, path, write_errno, option] : results) {
        if (!file->is_open())
            continue;
        std::string error;
        // Cut short by a stop signal (a reader that stopped reading): what
        // was written stays, and the run ends as the signal says.
        const bool stopped = write_errno == EINTR && pending_stop_signal() != 0;
        if (write_errno != 0 && !stopped) {
            file->discard();
            error = "cannot write " + path->string() + ": " + std::strerror(write_errno);
        }
        // After a write error the left side is already true and commit is not tried on the
        // discarded file. Otherwise commit runs, and its failure counts unless a stop signal
        // caused it.
        if ((write_errno != 0 && !stopped) || (!file->commit(&error) && !file->stopped())) {
            std::fprintf(streams.err, "testmanette: %s: %s\n", option,
                         escaped(error, 2 * quoted_path_length).c_str());
            code = exit_output_error;
        }
    }
    if (m->geometry().text) {
        // As the screen would have stayed at the prompt.
        std::string screen = text_screen_dump(*m, isatty(fileno(streams.out)) == 1);
        std::fwrite(screen.data(), 1, screen.size(), out);
    }
    // Cleared so that an old errno is not reported as the reason. A write that failed earlier
    // shows in ferror, and its number, where the stream recorded one, is in `out_write_errno`,
    // which is preferred.
    errno = 0;
    bool failed = std::ferror(out) != 0;
    if (std::fflush(out) != 0)
        failed = true;
    int out_errno = out_write_errno != 0 ? out_write_errno : errno;
    if (out != streams.out) {
        // Told before the fclose, or `closer` would close the same stream a second time.
        closer.out = streams.out;
        // Closing can fail as well, but it does not replace the reason of an earlier failure.
        if (std::fclose(out) != 0 && !failed) {
            failed = true;
            out_errno = out_write_errno != 0 ? out_write_errno : errno;
        }
    }
    // A reader that stopped reading: the signal's code, not an output error.
    if (failed && !(out_errno == EINTR && pending_stop_signal() != 0)) {
        std::fprintf(streams.err, "testmanette: standard output could not be written%s%s\n",
                     out_errno != 0 ? ": " : "", out_errno != 0 ? std::strerror(out_errno) : "");
        code = exit_output_error;
    }
    return code;
}

}  // namespace host
