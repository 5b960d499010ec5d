// One run of the tester, shared by the headless and the window hosts: build
// the emulated PC from the options, run the program, show what the text
// screen held at the end, and turn the outcome into the process exit code.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/common/exit_codes.h"
#include "host/common/inspector.h"
#include "host/common/options.h"
#include "host/common/trace.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace host {

struct script;
struct stick_model;

// A host that run_program can drive.
class launch_host : public platform::host {
  public:
    // The driver's events go to the run's trace, when it has one.
    void trace_to(trace_writer* t) { trace_ = t; }
    // The samples go to an inspector, which looks at what `m`'s port carries,
    // and its figures to a log once a second (either may be null).
    void inspect_with(port_inspector* inspector, const platform::machine* m, inspect_log* log) {
        inspector_ = inspector;
        inspected_ = m;
        inspect_log_ = log;
    }
    // A host that shows the inspector's figures asks for one even without a log.
    virtual bool wants_inspector() const { return false; }
    const port_inspector* inspector() const { return inspector_; }
    // The devices on the port whose own updates the host times, and their
    // figures as of host time `t_us`, for the log; none by default.
    virtual std::vector<timed_device> timed_devices(std::uint64_t t_us) const {
        (void)t_us;
        return {};
    }

    void driver_sampled(const platform::driver_state& s, std::uint64_t trigger_us) override {
        if (trace_ != nullptr)
            trace_->sampled(s, trigger_us);
        if (inspector_ != nullptr) {
            inspector_->sample(trigger_us, inspected_->game_port_plugged(), s.port_byte);
            if (inspect_log_ != nullptr && inspect_log_->due(trigger_us))
                inspect_log_->write(inspector_->figures(), timed_devices(trigger_us));
        }
    }
    void driver_configured(const platform::driver_state& s, std::uint64_t now_us) override {
        if (trace_ != nullptr)
            trace_->configured(s, now_us);
        if (inspector_ != nullptr)
            inspector_->reconfigured();
    }

    // The machine is built and current; the program has not started yet.
    virtual void attach(platform::machine& m) = 0;
    // The program has ended on one of its error screens, which `line`
    // explains in English (host/common/exit_messages.h); the launcher has
    // written it on standard error. Comes before finish.
    virtual void explain_end(const std::string& line) { (void)line; }
    // The program has ended with `code` (or the run was cut short with it);
    // the machine still holds its last state. Returns the exit code to use.
    virtual int finish(platform::machine& m, int code) {
        (void)m;
        return code;
    }

  private:
    trace_writer* trace_ = nullptr;
    port_inspector* inspector_ = nullptr;
    const platform::machine* inspected_ = nullptr;
    inspect_log* inspect_log_ = nullptr;
};

// Where the bundled picture is looked for when --dir is not given: the
// launcher's own folder (the build tree copies the picture there), then
// <prefix>/share/testmanette beside its bin/ (as installed). The first that
// holds Manette.pcx (any case of the name, as DOS finds it); empty when
// neither does, and the run reads the picture from the current folder.
std::filesystem::path picture_folder(const std::filesystem::path& launcher_folder);

// The folder of the running launcher (/proc/self/exe, else argv[0] made
// absolute); empty when neither tells. The window module, loaded into the
// launcher, finds the same.
std::filesystem::path launcher_folder(const char* argv0);

struct run_streams {
    std::FILE* out = stdout;  // the program's standard output and the final text screen
    std::FILE* err = stderr;  // our own messages
};

// The whole run: checks --dir, --video and --trace (exit_usage when one is
// refused, with a line on err), builds the machine with `h`, installs the
// trace, runs TestManette::Programme, lets the host finish, prints the text
// screen when the display is in a text mode (ANSI colours only when `out` is
// a terminal), and returns the exit code.
int run_program(const launch_options& options, launch_host& h, run_streams streams = {});

// What every front end reads first. The model --stick names, or nullptr after
// a line on err.
const stick_model* chosen_stick_model(const launch_options& options, std::FILE* err);
// The script --script names, read and checked (`played` stays empty without
// one). Returns 0, or exit_usage after the parser's "FILE:LINE: reason" on err.
int load_played_script(const launch_options& options, std::optional<script>& played,
                       std::FILE* err);

// Before the run, for both hosts: an output of the run (--trace, --record, the
// shots and dumps of `played`) must not overwrite one of its inputs (the
// --script and --virtual-joystick files, the picture Manette.pcx in the DOS
// folder), compared by what the file is, not by how it is named, nor another
// output (a device such as /dev/null excepted); --out must be a folder; a
// shot or dump of `played` goes through no symbolic link inside its output
// folder. Returns 0, or exit_usage after a line on err ("FILE:LINE: reason"
// for a script's line).
int check_outputs(const launch_options& options, const script* played, std::FILE* err);

}  // namespace host
