// Runs a program and writes the peak resident size it reached, in kB (the
// kernel's ru_maxrss of that child), to a file. A measure of what the run
// needed at its worst, taken once at its end: unlike samples of the resident
// size taken on a clock, it does not depend on how fast the machine is.
// The exit code is the program's (128 + N when signal N ended it).
//
//   peak_rss OUTPUT PROGRAM [ARGS...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_rss OUTPUT PROGRAM [ARGS...]\n");
        return 64;
    }
    pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "peak_rss: fork: %s\n", std::strerror(errno));
        return 71;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "peak_rss: %s: %s\n", argv[2], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "peak_rss: wait: %s\n", std::strerror(errno));
            return 71;
        }
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr || std::fprintf(out, "%ld\n", usage.ru_maxrss) < 0 ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "peak_rss: cannot write %s\n", argv[1]);
        return 74;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
