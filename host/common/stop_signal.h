// SIGINT, SIGTERM and SIGHUP end a run between two steps of the program
// instead of killing it: the handler only notes the signal, and the host
// looks at the note where the program can stop cleanly (a frame, a key wait,
// a port read), so that the outputs are closed whole and the text screen is
// still printed. The exit code is the one a shell reports for the signal.
#pragma once

#include <csignal>

namespace host {

inline constexpr int exit_hung_up = 129;      // SIGHUP: the terminal went away
inline constexpr int exit_interrupted = 130;  // SIGINT: Ctrl+C
inline constexpr int exit_terminated = 143;   // SIGTERM

// The signal received since the scope began, 0 for none.
extern volatile std::sig_atomic_t stop_signal_received;
inline int pending_stop_signal() {
    return stop_signal_received;
}

// 128 + the signal, and the words of the message, e.g. "terminated (SIGTERM)".
int stop_signal_exit_code(int sig);
const char* stop_signal_reason(int sig);

// Catches the three signals while it lives and puts the old handlers back after.
class stop_signal_scope {
  public:
    stop_signal_scope();
    ~stop_signal_scope();
    stop_signal_scope(const stop_signal_scope&) = delete;
    stop_signal_scope& operator=(const stop_signal_scope&) = delete;

  private:
    struct sigaction old_[3]{};
};

}  // namespace host
