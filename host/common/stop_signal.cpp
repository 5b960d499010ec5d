#include "host/common/stop_signal.h"

namespace host {

volatile std::sig_atomic_t stop_signal_received = 0;

namespace {

constexpr int caught[3] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void note_stop_signal(int sig) {
    stop_signal_received = sig;
}

}  // namespace

int stop_signal_exit_code(int sig) {
    return 128 + sig;
}

const char* stop_signal_reason(int sig) {
    switch (sig) {
        case SIGINT:
            return "interrupted (Ctrl+C)";
        case SIGHUP:
            return "hung up (SIGHUP)";
        case SIGTERM:
            return "terminated (SIGTERM)";
        default:
            return "stopped by a signal";
    }
}

stop_signal_scope::stop_signal_scope() {
    stop_signal_received = 0;
    struct sigaction sa {};
    sa.sa_handler = note_stop_signal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i)
        sigaction(caught[i], &sa, &old_[i]);
}

stop_signal_scope::~stop_signal_scope() {
    for (int i = 0; i < 3; ++i)
        sigaction(caught[i], &old_[i], nullptr);
}

}  // namespace host
