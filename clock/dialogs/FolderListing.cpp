/*
 * Lists folders, matches names against "*" and "?" patterns, and works out which mounted file
 * system a path belongs to. readFolder does the directory reading; listFolder runs it under a time
 * bound, and anyFileMatches uses it when the last part of a path is a pattern. On the mount side,
 * parseMounts turns the system's table into a list of mount points, which mountHolding can then
 * search for a path. Names and paths stay raw bytes throughout, so no encoding is assumed.
 */
#include "dialogs/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>

namespace pyon {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Folds ASCII letters alone; other bytes compare by unsigned value, so bytes from 0x80 up sort
// after ASCII. Names that differ just in case fall back to a plain byte comparison ("Ab" before
// "ab"), which keeps the order the same on every listing.
bool lessWithoutCase(const QByteArray& a, const QByteArray& b) {
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        const char x = lower(a[i]), y = lower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size() || (a.size() == b.size() && a < b);
}

bool matchFrom(const char* n, const char* nEnd, const char* p, const char* pEnd) {
    // Iterative matching with one backtrack point for the last "*".
    const char* star = nullptr;
    const char* starName = nullptr;
    while (n < nEnd) {
        if (p < pEnd && (*p == '?' || lower(*p) == lower(*n))) {
            ++n;
            ++p;
        } else if (p < pEnd && *p == '*') {
            // Lets the star take nothing at first and remembers where to resume.
            star = p++;
            starName = n;
        } else if (star != nullptr) {
            // On a mismatch the last star takes one more byte and matching restarts behind it.
            // With "a*b" and "acbb", the star first takes "c", the pattern then ends one byte
            // early, and the retry with "cb" succeeds.
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pEnd && *p == '*') ++p;
    return p == pEnd;
}

QByteArray unescapeMount(const QByteArray& field) {
    // /proc/self/mounts writes blanks, tabs, newlines and backslashes as \ooo.
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The bound leaves room for three digits after the backslash. "\040" is octal for 32, a
        // blank; a sequence that is not octal is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray octal = field.mid(i + 1, 3);
            bool ok = false;
            const int value = octal.toInt(&ok, 8);
            if (ok && octal.size() == 3) {
                out.append(char(value));
                // Skips the digits, while the loop's own step skips the backslash.
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

}  // namespace

std::optional<FolderEntries> readFolder(const QByteArray& folder) {
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return std::nullopt;
    // From here the stream owns dirFd: closedir closes it, so it is closed by hand just when
    // fdopendir fails.
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return std::nullopt;
    }
    FolderEntries entries;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.isEmpty() || name.startsWith('.')) continue;
        unsigned char type = e->d_type;
        // Some file systems leave the type unknown, and a link has to be judged by its target.
        // fstatat with no flags follows links, so a link to a folder is listed as a folder and a
        // dangling link is left out.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {};
            if (::fstatat(dirFd, e->d_name, &st, 0) != 0) continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type == DT_REG) entries.files.push_back(name);
        if (type == DT_DIR) entries.folders.push_back(name);
    }
    ::closedir(dir);
    std::sort(entries.files.begin(), entries.files.end(), lessWithoutCase);
    std::sort(entries.folders.begin(), entries.folders.end(), lessWithoutCase);
    return entries;
}

std::optional<FolderEntries> listFolder(const QByteArray& folder, std::chrono::milliseconds bound) {
    // The folder name is captured by copy, so the task does not refer to the caller's argument.
    // The outer optional is empty when runBounded gives no answer, the inner one when the folder
    // cannot be read; callers see both as nullopt.
    auto answer =
        runBounded<std::optional<FolderEntries>>([folder] { return readFolder(folder); }, bound);
    if (!answer.has_value()) return std::nullopt;
    return std::move(*answer);
}

bool matchesPattern(const QByteArray& name, const QByteArray& pattern) {
    return matchFrom(name.constData(), name.constData() + name.size(), pattern.constData(),
                     pattern.constData() + pattern.size());
}

std::vector<QByteArray> matchingNames(const std::vector<QByteArray>& names,
                                      const QByteArray& pattern) {
    std::vector<QByteArray> out;
    for (const QByteArray& name : names) {
        if (matchesPattern(name, pattern)) out.push_back(name);
    }
    return out;
}

QByteArray joinPath(const QByteArray& folder, const QByteArray& name) {
    if (folder.endsWith('/')) return folder + name;
    return folder + '/' + name;
}

bool anyFileMatches(const QByteArray& nameOrPattern, const QByteArray& currentFolder) {
    if (nameOrPattern.isEmpty()) return false;
    const QByteArray path =
        nameOrPattern.startsWith('/') ? nameOrPattern : joinPath(currentFolder, nameOrPattern);
    const qsizetype slash = path.lastIndexOf('/');
    // For a file directly under the root, left(0) would be empty, hence the explicit "/".
    const QByteArray folder = slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray last = path.mid(slash + 1);
    // A path ending in a slash names no file.
    if (last.isEmpty()) return false;
    // A plain name is asked of the file system directly, so its case counts as the file system
    // decides and a name starting with a dot can be found. The pattern branch ignores ASCII case
    // and does not see dot names, because readFolder skips them.
    if (!last.contains('*') && !last.contains('?')) {
        struct stat st {};
        return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
    }
    // A pattern only in the last part, as the old directory search had it.
    const std::optional<FolderEntries> entries = readFolder(folder);
    if (!entries) return false;
    return std::any_of(entries->files.begin(), entries->files.end(),
                       [&](const QByteArray& name) { return matchesPattern(name, last); });
}

std::vector<QByteArray> parseMounts(const QByteArray& mountsText) {
    static const std::vector<QByteArray> pseudo = {
        "proc",       "sysfs",   "devpts",      "devtmpfs", "cgroup",     "cgroup2",  "mqueue",
        "securityfs", "debugfs", "tracefs",     "pstore",   "bpf",        "configfs", "fusectl",
        "hugetlbfs",  "autofs",  "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",     "selinuxfs"};
    static const std::vector<QByteArray> systemTrees = {"/proc", "/sys", "/dev"};
    std::vector<QByteArray> mounts = {"/"};
    for (const QByteArray& line : mountsText.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fields used are the second, the mount point, and the third, the type; this also
        // drops the empty piece after the last newline.
        if (fields.size() < 3) continue;
        const QByteArray point = unescapeMount(fields[1]);
        const QByteArray& type = fields[2];
        if (!point.startsWith('/') || point == "/") continue;
        if (std::find(pseudo.begin(), pseudo.end(), type) != pseudo.end()) continue;
        const bool system = std::any_of(systemTrees.begin(), systemTrees.end(), [&](auto& tree) {
            // The added slash keeps the test to whole path parts: "/dev/shm" is dropped, "/device"
            // is not.
            return point == tree || point.startsWith(tree + '/');
        });
        if (system) continue;
        if (std::find(mounts.begin(), mounts.end(), point) == mounts.end()) mounts.push_back(point);
    }
    return mounts;
}

std::vector<QByteArray> mountedFileSystems() {
    QFile file(QStringLiteral("/proc/self/mounts"));
    if (!file.open(QIODevice::ReadOnly)) return {"/"};
    return parseMounts(file.readAll());
}

QByteArray mountHolding(const std::vector<QByteArray>& mounts, const QByteArray& path) {
    QByteArray best = "/";
    for (const QByteArray& point : mounts) {
        // joinPath ends the mount point with one slash, so "/media/a" does not hold "/media/ab/x",
        // and "/" stays "/". Of nested mounts the longest wins: with "/media" and "/media/a", the
        // path "/media/a/x" gives "/media/a".
        const bool holds = path == point || path.startsWith(joinPath(point, ""));
        if (holds && point.size() > best.size()) best = point;
    }
    return best;
}

}  // namespace pyon
