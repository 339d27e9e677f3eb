// Runs a command with its monotonic clock set forward by a number of nanoseconds, in a time
// namespace of its own (its children share it). Qt's coarse timers round a 500 ms timer's
// expiry to the monotonic clock's whole and half seconds, so every Qt program on the machine
// wakes at the same instants; a program started through this wakes as many nanoseconds
// earlier, and nothing else about it changes (the time of day is the machine's).
//
//   bench-phase-shift NANOSECONDS COMMAND [ARG]...
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    char* end = nullptr;
    const long long ns = argc > 2 ? std::strtoll(argv[1], &end, 10) : -1;
    if (argc < 3 || end == argv[1] || *end != '\0' || ns < 0 || ns >= 1'000'000'000) {
        std::fprintf(stderr,
                     "usage: bench-phase-shift NANOSECONDS(0-999999999) COMMAND [ARG]...\n");
        return 2;
    }
    if (unshare(CLONE_NEWTIME) != 0) {
        std::fprintf(stderr, "bench-phase-shift: no time namespace: %s\n", std::strerror(errno));
        return 1;
    }
    // The new namespace's offsets can be set until a process enters it; execve enters it.
    char line[64];
    const int length = std::snprintf(line, sizeof line, "monotonic 0 %lld\n", ns);
    const int fd = open("/proc/self/timens_offsets", O_WRONLY | O_CLOEXEC);
    if (fd < 0 || write(fd, line, size_t(length)) != length) {
        std::fprintf(stderr, "bench-phase-shift: cannot set the offset: %s\n",
                     std::strerror(errno));
        return 1;
    }
    close(fd);
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "bench-phase-shift: cannot run %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
