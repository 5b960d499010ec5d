#include "host/common/stop_signal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef __EMSCRIPTEN__
#include <limits.h>
#include <poll.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace host {

volatile std::sig_atomic_t stop_signal_received = 0;

namespace {

constexpr int caught[3] = {SIGINT, SIGTERM, SIGHUP};

// The first signal decides how the run ends; later ones change nothing.
extern "C" void note_stop_signal(int sig) {
    if (stop_signal_received == 0)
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
    sa.sa_flags = 0;  // no SA_RESTART: a write waiting on a pipe must come back
    for (int i = 0; i < 3; ++i) {
        if (sigaction(caught[i], nullptr, &old_[i]) != 0 || old_[i].sa_handler == SIG_IGN)
            continue;  // nohup asked for this one to be ignored
        caught_[i] = sigaction(caught[i], &sa, nullptr) == 0;
    }
}

stop_signal_scope::~stop_signal_scope() {
    for (int i = 0; i < 3; ++i)
        if (caught_[i])
            sigaction(caught[i], &old_[i], nullptr);
}

void ignore_broken_pipe() {
#ifndef __EMSCRIPTEN__
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int write_unless_stopped(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
#ifdef __EMSCRIPTEN__
    while (size > 0) {
        ssize_t w = ::write(fd, p, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return errno;
        p += w;
        size -= static_cast<std::size_t>(w);
    }
    return 0;
#else
    struct stat st {};
    // A file on a disk never waits for a reader: it is written whole.
    const bool may_wait = ::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
    while (size > 0) {
        std::size_t n = size;
        if (may_wait) {
            // Waits until the reader makes room, looking at the note between
            // waits; the timeout is only there for a signal that another
            // thread took. Once a stop signal is pending, nothing waits.
            pollfd pfd{fd, POLLOUT, 0};
            int r = ::poll(&pfd, 1, pending_stop_signal() != 0 ? 0 : 100);
            if (r < 0 && errno == EINTR)
                continue;
            if (r == 0) {
                if (pending_stop_signal() != 0)
                    return EINTR;
                continue;
            }
            if (r > 0 && (pfd.revents & POLLNVAL) != 0)
                return EBADF;
            // What a pipe takes at once when poll says it has room.
            n = std::min<std::size_t>(size, PIPE_BUF);
        }
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && (errno == EINTR || errno == EAGAIN))
            continue;  // the loop looks at the note again
        if (w < 0)
            return errno;
        p += w;
        size -= static_cast<std::size_t>(w);
    }
    return 0;
#endif
}

namespace {

#ifndef __EMSCRIPTEN__
struct stream_cookie {
    int fd;
    int* last_error;
};

extern "C" ssize_t stream_write(void* cookie, const char* data, std::size_t size) {
    auto* c = static_cast<stream_cookie*>(cookie);
    if (int e = write_unless_stopped(c->fd, data, size); e != 0) {
        if (c->last_error != nullptr)
            *c->last_error = e;
        errno = e;
        return 0;  // a cookie stream's error
    }
    return static_cast<ssize_t>(size);
}

extern "C" int stream_close(void* cookie) {
    auto* c = static_cast<stream_cookie*>(cookie);
    int r = ::close(c->fd);
    delete c;
    return r;
}
#endif

}  // namespace

std::FILE* stop_aware_stream(int fd, int* last_error) {
#ifdef __EMSCRIPTEN__
    (void)last_error;
    return ::fdopen(fd, "wb");
#else
    cookie_io_functions_t io{};
    io.write = stream_write;
    io.close = stream_close;
    auto* cookie = new stream_cookie{fd, last_error};
    std::FILE* f = ::fopencookie(cookie, "wb", io);
    if (f == nullptr)
        delete cookie;
    return f;
#endif
}

}  // namespace host
