// The launcher's exit codes of its own, every front end's, and the signals'
// (stop_signal.h), as a shell reports them. Beside them come the program's (0,
// 1, the DOS error of a failed open, the "Runtime error" numbers); --help
// lists all.
#pragma once

namespace host {

inline constexpr int exit_usage = 64;  // a bad option or script, or one the front end refuses
// No window can be opened: no display, the renderer fails, or the window
// front end cannot be loaded.
inline constexpr int exit_no_display = 69;
inline constexpr int exit_internal_error = 70;  // an exception nobody expected
inline constexpr int exit_output_error = 74;    // a picture, dump, trace or standard output failed
inline constexpr int exit_cut_short = 124;      // the host ended the run (script, frame budget)
inline constexpr int exit_hung_up = 129;        // SIGHUP: the terminal went away
inline constexpr int exit_interrupted = 130;    // SIGINT: Ctrl+C
inline constexpr int exit_terminated = 143;     // SIGTERM

}  // namespace host
