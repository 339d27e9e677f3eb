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
#include <thread>

#include "platform/XdgPaths.h"
#include "settings/ProfileText.h"

namespace pyon {

namespace {

constexpr QByteArrayView kSection = "PYON PYON CLOCK";

// How long a write waits for another clock's write to finish before giving up,
// so a stuck holder of the lock cannot freeze this clock's dialogs.
constexpr auto kLockPatience = std::chrono::seconds(5);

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

bool ReadAll(int fd, qint64 sizeHint, QByteArray& out) {
    out.clear();
    out.reserve(qsizetype(std::max<qint64>(sizeHint, 0)) + 1);
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, qsizetype(n));
    }
}

bool WriteAll(int fd, QByteArrayView bytes) {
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
int OpenRegularForReading(const QByteArray& path, struct stat& info) {
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::optional<QByteArray> ReadProfileFile(const QString& path) {
    struct stat info {};
    Fd fd(OpenRegularForReading(QFile::encodeName(path), info));
    if (!fd) return std::nullopt;
    QByteArray bytes;
    if (!ReadAll(fd.get(), info.st_size, bytes)) return std::nullopt;
    return bytes;
}

bool LockExclusive(int fd) {
    auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SyncFolder(const QByteArray& folder) {
    Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

ProfileStore::ProfileStore(QString path) : path_(std::move(path)) {}

QString ProfileStore::defaultPath() {
    return XdgConfigHome() + QStringLiteral("/pyonclock/PYONCLOCK.INI");
}

QByteArray ProfileStore::readText(const QByteArray& key, const QByteArray& def, int capacity) {
    std::optional<QByteArray> file = ReadProfileFile(path_);
    std::optional<QByteArray> value;
    if (file) value = FindProfileValue(*file, kSection, key);
    QByteArray text = value ? *value : def;
    text.truncate(std::max(capacity - 1, 0));
    return text;
}

int16_t ProfileStore::readInt(const QByteArray& key, int16_t def) {
    std::optional<QByteArray> file = ReadProfileFile(path_);
    if (!file) return def;
    std::optional<QByteArray> value = FindProfileValue(*file, kSection, key);
    return value ? ParseProfileInt(*value) : def;
}

bool ProfileStore::write(const QByteArray& key, const QByteArray& value) {
    if (!IsWritableProfileKey(key) || !IsWritableProfileValue(value)) return false;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    const QByteArray file = QFile::encodeName(path_);

    // The lock file is never removed: removing it would let a late writer lock a
    // file that a newer one has already replaced.
    Fd lock(::open((file + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!lock || !LockExclusive(lock.get())) return false;

    // Read, change and replace all under the lock, so another clock's write that
    // lands in between is read here instead of being overwritten.
    struct stat old {};
    bool exists = false;
    QByteArray content;
    {
        Fd in(OpenRegularForReading(file, old));
        if (in) {
            exists = true;
            if (!ReadAll(in.get(), old.st_size, content)) return false;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    // A profile the user made read-only stays as it is.
    if (exists && ::access(file.constData(), W_OK) != 0) return false;

    const QByteArray next = SetProfileValue(content, kSection, key, value);

    // One fixed name is enough under the lock, and it does away with what a writer
    // killed before its rename left behind.
    const QByteArray temp = file + ".tmp";
    ::unlink(temp.constData());
    Fd out(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!out) return false;
    bool ok = WriteAll(out.get(), next);
    if (ok && exists) ok = ::fchmod(out.get(), old.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(out.get()) == 0;
    ok = out.close() && ok;
    if (ok) ok = ::rename(temp.constData(), file.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    SyncFolder(QFile::encodeName(folder));
    return true;
}

}  // namespace pyon
