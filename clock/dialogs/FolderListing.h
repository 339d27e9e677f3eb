#pragma once

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pyon {

// How long a dialog waits for the file system. A folder of thousands of files lists in a
// few milliseconds; a network mount that has gone away can block a thread for minutes.
constexpr std::chrono::milliseconds kFileSystemBound{2000};

// Runs `job` on a thread of its own and waits at most `bound` for its answer. When the
// job takes longer it is left to finish on its own and nothing is answered, so a stuck
// file system holds the calling thread (the GUI thread, and with it the clock's ticks)
// for `bound` at each call instead of for good; a stuck thread costs nothing but itself.
template <typename T>
std::optional<T> runBounded(std::function<T()> job, std::chrono::milliseconds bound) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<T> answer;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, job = std::move(job)] {
        T answer = job();
        std::lock_guard lock(shared->mutex);
        shared->answer = std::move(answer);
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    shared->done.wait_for(lock, bound, [&] { return shared->answer.has_value(); });
    return std::move(shared->answer);
}

// The visible entries of a folder, as the file system's bytes, each list sorted without
// regard to case. Names beginning with a dot are hidden and left out.
struct FolderEntries {
    std::vector<QByteArray> files;    // regular files (or links to them)
    std::vector<QByteArray> folders;  // folders (or links to them)
};

// Reads `folder` on the calling thread; nothing when it cannot be read.
std::optional<FolderEntries> readFolder(const QByteArray& folder);

// readFolder off the GUI thread, bounded.
std::optional<FolderEntries> listFolder(const QByteArray& folder,
                                        std::chrono::milliseconds bound = kFileSystemBound);

// Whether `name` matches the pattern, where "*" stands for any run of bytes and "?" for
// one, letters compared without regard to case ("*.wav" matches "A.WAV").
bool matchesPattern(const QByteArray& name, const QByteArray& pattern);

// The names among `names` that match `pattern`, in their order.
std::vector<QByteArray> matchingNames(const std::vector<QByteArray>& names,
                                      const QByteArray& pattern);

// `folder` and `name` joined with "/" (no doubled "/" after the root).
QByteArray joinPath(const QByteArray& folder, const QByteArray& name);

// The directory search of "決定": whether any regular file matches `nameOrPattern`, a
// name or a pattern in its last part, relative names looked up in `currentFolder`.
// A name without "*" or "?" must exist as it is written.
bool anyFileMatches(const QByteArray& nameOrPattern, const QByteArray& currentFolder);

// The mounted file systems' mount points, the root first, pseudo file systems
// (/proc, /sys, /dev and the like) left out. Read from /proc/self/mounts, which never
// touches the mounts themselves.
std::vector<QByteArray> mountedFileSystems();
std::vector<QByteArray> parseMounts(const QByteArray& mountsText);

// The mount point among `mounts` that holds `path` (the longest one that is a prefix).
QByteArray mountHolding(const std::vector<QByteArray>& mounts, const QByteArray& path);

}  // namespace pyon
