// SIGINT, SIGTERM and SIGHUP end a run between two steps of the program
// instead of killing it: the handler only notes the signal, and the host
// looks at the note where the program can stop cleanly (a frame, a key wait,
// a port read, each script line, each output write), so that the outputs are
// closed whole and the run ends within a frame's work of the signal. The exit
// code is the one a shell reports for the signal.
//
// A signal that was ignored when the process started (nohup, a shell's
// background job) stays ignored. Writes to a reader that does not read (a
// pipe, a FIFO) wait only while no stop signal has come: write_unless_stopped
// never makes a signalled run wait for its reader.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>

#include "host/common/exit_codes.h"

namespace host {

// The signal received since the scope began, 0 for none.
extern volatile std::sig_atomic_t stop_signal_received;
inline int pending_stop_signal() {
    return stop_signal_received;
}

// 128 + the signal, and the words of the message, e.g. "terminated (SIGTERM)".
int stop_signal_exit_code(int sig);
const char* stop_signal_reason(int sig);

// Catches the three signals while it lives (those not ignored when it began)
// and puts the old handlers back after. Blocking system calls are not
// restarted: a write waiting on a pipe returns, and the caller looks at the note.
class stop_signal_scope {
  public:
    stop_signal_scope();
    ~stop_signal_scope();
    stop_signal_scope(const stop_signal_scope&) = delete;
    stop_signal_scope& operator=(const stop_signal_scope&) = delete;

  private:
    struct sigaction old_[3]{};
    bool caught_[3]{};
};

// A closed pipe on an output gives EPIPE, an output error like any other,
// instead of killing the process. For the whole process, from main.
void ignore_broken_pipe();

// Writes `size` bytes to `fd`. Waits for a slow reader (a pipe, a FIFO, a
// terminal) only while no stop signal is pending: once one is, what can be
// written without waiting is written and the rest is dropped. Returns 0 when
// everything was written, EINTR when a stop signal cut the write short, or
// the errno of the failure.
int write_unless_stopped(int fd, const void* data, std::size_t size);

// A write-only stream on `fd`, which it owns (fclose closes it), whose writes
// go through write_unless_stopped: fwrite fails with errno EINTR when a stop
// signal cut it short. nullptr with errno when it cannot be made (fd stays
// open). The errno of the last failed write goes to *last_error when given
// (a writer that does not look at each write's result can still tell why).
std::FILE* stop_aware_stream(int fd, int* last_error = nullptr);

}  // namespace host
