/*
 * Tells whether the serial ports COM1 to COM9 are held by some process. isHeldOpen answers from a
 * snapshot of all nine, retaken once it is as old as snapshotLife_. A snapshot joins three signs:
 * a lock file naming a live process, a lock in /proc/locks, and another process's open file. The
 * search for open files walks all of /proc, so inotify watches on the devices tell whether its
 * last result, kept in openElsewhere_, can be used again. Port n sits at index n - 1 in the
 * arrays.
 */
#include "platform/ComPorts.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace pyon {
namespace {

// One port's device as takeSnapshot found it; while exists is false, the other fields carry
// nothing.
struct PortDevice {
    bool exists = false;
    QByteArray canonical;  // what /proc/*/fd links to when a process has it open
    dev_t device = 0;      // the file system the device node lives on, and its inode,
    ino_t inode = 0;       // as /proc/locks names locked files
};

// A small file read at once (lock files, /proc/locks); empty when it cannot be read.
QByteArray readSmallFile(const QByteArray& path, qint64 limit) {
    // A file longer than limit is cut there, not refused.
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    return file.read(limit);
}

// The lock file's name: the device's path below /dev with '/' as '_' (LCK..ttyS0).
QByteArray lockFileName(const QByteArray& device) {
    // A device in a subfolder keeps its folders in the name: /dev/serial/x gives LCK..serial_x.
    QByteArray name = device.startsWith("/dev/") ? device.mid(5) : device;
    name.replace('/', '_');
    return "LCK.." + name;
}

bool isLiveOtherProcess(long pid) {
    // Zero and negative numbers would address process groups in kill, and larger ones do not fit a
    // pid_t. The clock's own pid does not count as another holder.
    if (pid <= 0 || pid > INT_MAX || pid == long(getpid())) return false;
    // Signal 0 delivers nothing and only tests for the process. EPERM means that it exists but
    // belongs to another user.
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool allNumeric(const char* s) {
    if (*s == '\0') return false;
    for (; *s != '\0'; ++s) {
        if (*s < '0' || *s > '9') return false;
    }
    return true;
}

// Marks every port whose device another process has open, reading only the fd links.
void scanOpenFiles(const std::array<PortDevice, 9>& ports, std::array<bool, 9>& held) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return;
    const long self = long(getpid());
    char target[PATH_MAX];
    // True once nothing is left to find, which ends the walk early. Ports without a device are
    // left out, as they would keep it from ever being true.
    auto allHeld = [&] {
        for (size_t i = 0; i < ports.size(); ++i) {
            if (ports[i].exists && !held[i]) return false;
        }
        return true;
    };
    while (dirent* process = readdir(proc)) {
        if (!allNumeric(process->d_name) || std::atol(process->d_name) == self) continue;
        char fdPath[sizeof process->d_name + 4];
        std::snprintf(fdPath, sizeof fdPath, "%s/fd", process->d_name);
        int fdDirFd = openat(dirfd(proc), fdPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDirFd < 0) continue;  // gone, or not ours to read: it reports nothing
        DIR* fds = fdopendir(fdDirFd);
        // On success the stream owns the descriptor and closedir closes it; only on failure must
        // it be closed here.
        if (fds == nullptr) {
            close(fdDirFd);
            continue;
        }
        while (dirent* fd = readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            // readlinkat writes no ending zero, so the comparison below goes by length and bytes.
            ssize_t length = readlinkat(fdDirFd, fd->d_name, target, sizeof target - 1);
            if (length <= 0 || target[0] != '/') continue;  // sockets, pipes, anon inodes
            for (size_t i = 0; i < ports.size(); ++i) {
                if (ports[i].exists && size_t(length) == size_t(ports[i].canonical.size()) &&
                    std::memcmp(target, ports[i].canonical.constData(), size_t(length)) == 0) {
                    held[i] = true;
                }
            }
        }
        closedir(fds);
        if (allHeld()) break;
    }
    closedir(proc);
}

}  // namespace

// A set variable replaces the default mapping entirely: "COM3=/dev/ttyUSB0" leaves the other eight
// ports without a device. Malformed items are skipped, names may be in lower case, and the last
// item for a port wins.
std::array<QByteArray, 9> comDeviceMapping(const QByteArray& environment, bool isSet) {
    std::array<QByteArray, 9> devices;
    if (!isSet) {
        for (int n = 1; n <= 9; ++n)
            devices[size_t(n - 1)] = "/dev/ttyS" + QByteArray::number(n - 1);
        return devices;
    }
    for (const QByteArray& item : environment.split(',')) {
        const QByteArray entry = item.trimmed();
        const qsizetype equals = entry.indexOf('=');
        if (equals < 0) continue;
        const QByteArray name = entry.left(equals).trimmed().toUpper();
        const QByteArray path = entry.mid(equals + 1).trimmed();
        if (name.size() != 4 || !name.startsWith("COM") || name[3] < '1' || name[3] > '9') continue;
        devices[size_t(name[3] - '1')] = path;
    }
    return devices;
}

// Accepts a pid as decimal text, such as "      1234\n", or as a four-byte integer in the
// machine's byte order. Four digits are taken as text. Other contents leave pid at 0, which names
// no process.
bool lockFileNamesLiveProcess(const QByteArray& contents) {
    long pid = 0;
    const QByteArray text = contents.trimmed();
    bool ascii = !text.isEmpty();
    for (char c : text) ascii = ascii && c >= '0' && c <= '9';
    if (ascii) {
        // A number too large for a long comes back as 0 and is refused like any other 0.
        pid = text.toLong(&ascii);
    } else if (contents.size() == 4) {
        int32_t binary = 0;
        std::memcpy(&binary, contents.constData(), 4);
        pid = binary;
    }
    return isLiveOtherProcess(pid);
}

bool procLocksHold(const QByteArray& procLocks, dev_t device, ino_t inode) {
    // "1: POSIX  ADVISORY  WRITE 1234 08:01:393240 0 EOF" - major and minor in hex,
    // the inode in decimal; a waiting lock ("1: -> POSIX ...") is not a held one.
    for (const QByteArray& line : procLocks.split('\n')) {
        // simplified() folds the runs of blanks that align the columns, so the device and inode
        // are at index 5.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] == "->") continue;
        const QList<QByteArray> id = fields[5].split(':');
        if (id.size() != 3) continue;
        bool ok1 = false, ok2 = false, ok3 = false;
        const unsigned major = id[0].toUInt(&ok1, 16);
        const unsigned minor = id[1].toUInt(&ok2, 16);
        const qulonglong ino = id[2].toULongLong(&ok3, 10);
        if (ok1 && ok2 && ok3 && makedev(major, minor) == device && ino == qulonglong(inode)) {
            return true;
        }
    }
    return false;
}

ComPorts::ComPorts(std::chrono::milliseconds snapshotLife) : snapshotLife_(snapshotLife) {
    // -1 stands for no watch; 0 would look like a valid descriptor number.
    watches_.fill(-1);
    const char* mapping = std::getenv("PYON_COM_DEVICES");
    // Set but empty differs from unset: it leaves no port with a device, while unset gives the
    // /dev/ttyS defaults.
    devices_ = comDeviceMapping(mapping ? QByteArray(mapping) : QByteArray(), mapping != nullptr);
    const char* lockDir = std::getenv("PYON_COM_LOCK_DIR");
    lockDir_ = lockDir && *lockDir ? QByteArray(lockDir) : QByteArray("/var/lock");
}

ComPorts::~ComPorts() {
    // Closing the inotify descriptor drops its watches too.
    if (inotify_ >= 0) close(inotify_);
}

bool ComPorts::isHeldOpen(int n) {
    if (n < 1 || n > 9) return false;
    const auto now = std::chrono::steady_clock::now();
    // Asking for several ports in a row costs one snapshot. The steady clock keeps its age right
    // when the system time is changed.
    if (!haveSnapshot_ || now - snapshotTime_ >= snapshotLife_) {
        takeSnapshot();
        snapshotTime_ = now;
        haveSnapshot_ = true;
    }
    return held_[size_t(n - 1)];
}

void ComPorts::takeSnapshot() {
    held_.fill(false);
    std::array<PortDevice, 9> ports;
    bool any = false;
    for (size_t i = 0; i < ports.size(); ++i) {
        if (devices_[i].isEmpty()) continue;
        struct stat st {};
        if (stat(devices_[i].constData(), &st) != 0) continue;
        char* real = realpath(devices_[i].constData(), nullptr);
        if (real == nullptr) continue;
        ports[i] = {true, QByteArray(real), st.st_dev, st.st_ino};
        std::free(real);
        any = true;
        // The lock file is looked up under the configured path, not the resolved one, so a link's
        // own name counts.
        held_[i] =
            lockFileNamesLiveProcess(readSmallFile(lockDir_ + '/' + lockFileName(devices_[i]), 64));
    }
    // With no device present there is nothing to look for, and the reading of /proc is spared.
    if (!any) return;

    const QByteArray locks = readSmallFile("/proc/locks", 1 << 20);
    for (size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].exists && !held_[i]) {
            held_[i] = procLocksHold(locks, ports[i].device, ports[i].inode);
        }
    }
    std::array<QByteArray, 9> canonical;
    for (size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].exists) canonical[i] = ports[i].canonical;
    }
    // The watches are set up or renewed in this call, before the scan. When it answers false,
    // openElsewhere_ still holds from the last scan.
    if (openFilesMayHaveChanged(canonical)) {
        openElsewhere_.fill(false);
        scanOpenFiles(ports, openElsewhere_);
    }
    // The open-file result is kept apart from held_, which starts afresh each time; a released
    // lock thus does not linger.
    for (size_t i = 0; i < ports.size(); ++i) held_[i] = held_[i] || openElsewhere_[i];
}

bool ComPorts::openFilesMayHaveChanged(const std::array<QByteArray, 9>& canonical) {
    if (inotify_ < 0) inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without inotify nothing can be ruled out, so each snapshot scans.
    if (inotify_ < 0) return true;
    bool changed = false;
    // What the watches told since the last look: any open or close, or a device gone.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // The descriptor does not block, so the loop ends once the queue is drained.
        const ssize_t got = read(inotify_, buffer, sizeof buffer);
        if (got <= 0) break;
        changed = true;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // The kernel has dropped this watch, for instance because the device is gone. Ports
            // sharing the device share the number, so all of them are cleared and can be watched
            // anew below.
            if (e->mask & IN_IGNORED) {
                for (size_t i = 0; i < watches_.size(); ++i) {
                    if (watches_[i] == e->wd) watches_[i] = -1;
                }
            }
            // Events vary in length: len bytes of name may follow the fixed part.
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    bool unwatched = false;
    for (size_t i = 0; i < watches_.size(); ++i) {
        if (watches_[i] >= 0 && watched_[i] == canonical[i]) continue;
        if (watches_[i] >= 0) {
            // The port now names another device, or none: its old watch goes unless
            // another port shares it (one device, one watch).
            bool shared = false;
            for (size_t j = 0; j < watches_.size(); ++j)
                shared |= j != i && watches_[j] == watches_[i];
            if (!shared) inotify_rm_watch(inotify_, watches_[i]);
            watches_[i] = -1;
            changed = true;
        }
        watched_[i] = canonical[i];
        if (canonical[i].isEmpty()) continue;
        // Watched before the scan that follows, so an open during the scan is told too.
        watches_[i] = inotify_add_watch(inotify_, canonical[i].constData(),
                                        IN_OPEN | IN_CLOSE | IN_DELETE_SELF | IN_MOVE_SELF);
        changed = true;
        // A port that cannot be watched stays at -1, so the watch is tried again at the next
        // snapshot, and a scan is asked for each time until it succeeds.
        if (watches_[i] < 0) unwatched = true;
    }
    return changed || unwatched;
}

}  // namespace pyon
