#pragma once

// A failed correctness check in a fuzz target: libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                            \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// An in-memory regular file with a name open() takes, for readers that take file names.
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>

class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("fuzz", MFD_CLOEXEC)) {}
    ~MemoryFile() { ::close(fd_); }
    // Replaces the content; `extra` NUL bytes more are added without being written.
    void set(const void* data, size_t size, off_t extra = 0) {
        (void)::ftruncate(fd_, 0);
        if (size > 0) (void)::pwrite(fd_, data, size, 0);
        if (extra > 0) (void)::ftruncate(fd_, off_t(size) + extra);
    }
    QByteArray name() const { return "/proc/self/fd/" + QByteArray::number(fd_); }

  private:
    int fd_;
};
