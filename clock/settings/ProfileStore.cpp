#include "settings/ProfileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include "platform/XdgPaths.h"
#include "settings/ProfileText.h"

namespace pyon {

namespace {

constexpr QByteArrayView kSection = "PYON PYON CLOCK";

// How long a write waits for another clock's write to finish before giving up, so a
// stuck holder of the lock holds this clock's dialog (and its ticks) this long, not for good.
constexpr auto kLockPatience = std::chrono::seconds(5);

// The profile's own files are a few hundred bytes; one of more than a mebibyte is taken
// for something else and is unreadable: its keys read as their defaults and a write
// leaves it alone. Reading a file of this size takes a millisecond or two.
constexpr qint64 kMaxProfileBytes = 1024 * 1024;

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closing is where some file systems report a failed write.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Reads the whole file, refusing one that turns out larger than kMaxProfileBytes
// (it may have grown since fstat). Never asks for more memory than the cap.
bool readAll(int fd, qint64 sizeHint, QByteArray& out) {
    out.clear();
    if (sizeHint > kMaxProfileBytes) return false;
    out.reserve(qsizetype(std::max<qint64>(sizeHint, 0)) + 1);
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (out.size() + n > kMaxProfileBytes) return false;
        out.append(buffer, qsizetype(n));
    }
}

bool writeAll(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Only a regular file is a profile: a device or a pipe named by mistake would
// otherwise block the clock or feed it without end. Opening without blocking keeps
// a FIFO from stalling us before we can tell.
int openRegularForReading(const QByteArray& path, struct stat& info) {
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool lockExclusive(int fd) {
    auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// As many links in a row as the kernel follows in one path.
constexpr int kMaxLinkHops = 40;

// The file `path` names once its symbolic links are followed, so that a profile kept
// elsewhere and linked into the configuration folder is replaced where it lives and stays
// linked. A link to nothing yet names the file it would make. Nothing for a loop, a chain
// longer than the kernel follows, or a path that cannot be looked at.
std::optional<QByteArray> followLinks(QByteArray path) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) {
            if (errno == ENOENT) return path;
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target) return std::nullopt;
        const QByteArray to(target, qsizetype(n));
        // A relative target counts from the folder that holds the link.
        path = to.startsWith('/') ? to : path.left(path.lastIndexOf('/') + 1) + to;
    }
    return std::nullopt;
}

QByteArray folderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : file.left(slash);
}

void syncFolder(const QByteArray& folder) {
    Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

ProfileStore::ProfileStore(QString path) : path_(std::move(path)) {}

QString ProfileStore::defaultPath() {
    // Without a configuration folder from the root there is no profile: its keys read as
    // defaults and writes are refused.
    const QString base = xdgConfigHome();
    if (base.isEmpty()) return QString();
    return base + QStringLiteral("/pyonclock/PYONCLOCK.INI");
}

const std::optional<QByteArray>& ProfileStore::file() {
    // The load asks for eighteen keys in a row: the file is read once for them and read
    // again only when it has changed since (another clock's write replaces it).
    struct stat info {};
    Fd fd(openRegularForReading(QFile::encodeName(path_), info));
    if (!fd) {
        cached_.reset();
        bytes_.reset();
        return bytes_;
    }
    if (cached_ && sameFile(*cached_, info)) return bytes_;
    QByteArray bytes;
    if (readAll(fd.get(), info.st_size, bytes))
        bytes_ = std::move(bytes);
    else
        bytes_.reset();
    cached_ = info;
    return bytes_;
}

QByteArray ProfileStore::readText(const QByteArray& key, const QByteArray& def, int capacity) {
    const std::optional<QByteArray>& bytes = file();
    std::optional<QByteArray> value;
    if (bytes) value = findProfileValue(*bytes, kSection, key);
    QByteArray text = value ? *value : def;
    text.truncate(std::max(capacity - 1, 0));
    return text;
}

int16_t ProfileStore::readInt(const QByteArray& key, int16_t def) {
    const std::optional<QByteArray>& bytes = file();
    if (!bytes) return def;
    std::optional<QByteArray> value = findProfileValue(*bytes, kSection, key);
    return value ? parseProfileInt(*value) : def;
}

bool ProfileStore::write(const QByteArray& key, const QByteArray& value) {
    return write({{key, value}});
}

bool ProfileStore::write(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    cached_.reset();
    for (const auto& [key, value] : entries)
        if (!isWritableProfileKey(key) || !isWritableProfileValue(value)) return false;
    // A relative path would land in whatever folder is current (the program's own).
    if (!path_.startsWith(u'/')) return false;
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
    // Written through its links: the lock, the temporary file and the rename are beside
    // the file itself. No folder is made where a link points.
    const std::optional<QByteArray> real = followLinks(QFile::encodeName(path_));
    if (!real) return false;
    const QByteArray file = *real;
    {
        // Nothing is made beside what is no profile at all (a link to a device).
        struct stat info {};
        if (::lstat(file.constData(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
    }

    // The lock file is never removed: removing it would let a late writer lock a
    // file that a newer one has already replaced.
    Fd lock(::open((file + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!lock || !lockExclusive(lock.get())) return false;

    // Read, change and replace all under the lock, so another clock's write that
    // lands in between is read here instead of being overwritten.
    struct stat old {};
    bool exists = false;
    QByteArray content;
    {
        Fd in(openRegularForReading(file, old));
        if (in) {
            exists = true;
            if (!readAll(in.get(), old.st_size, content)) return false;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    // A profile the user made read-only stays as it is.
    if (exists && ::access(file.constData(), W_OK) != 0) return false;

    QByteArray next = content;
    for (const auto& [key, value] : entries) next = setProfileValue(next, kSection, key, value);

    // One fixed name is enough under the lock, and it does away with what a writer
    // killed before its rename left behind.
    const QByteArray temp = file + ".tmp";
    ::unlink(temp.constData());
    Fd out(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!out) return false;
    bool ok = writeAll(out.get(), next);
    if (ok && exists) ok = ::fchmod(out.get(), old.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(out.get()) == 0;
    ok = out.close() && ok;
    if (ok) ok = ::rename(temp.constData(), file.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    syncFolder(folderOf(file));
    return true;
}

QString ProfileStore::writtenPath() const {
    if (!path_.startsWith(u'/')) return path_;
    const std::optional<QByteArray> real = followLinks(QFile::encodeName(path_));
    return real ? QFile::decodeName(*real) : path_;
}

}  // namespace pyon
