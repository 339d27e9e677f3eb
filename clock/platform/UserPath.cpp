/*
 * Joins a relative path to the current folder and returns one starting with "/" unchanged.
 */
#include "platform/UserPath.h"

#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <vector>

namespace pyon {

QString absoluteUserPath(const QString& path) {
    if (path.startsWith(u'/')) return path;
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only a buffer that is too small is retried, doubling from 4096 bytes up to 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return QString();
        buffer.resize(buffer.size() * 2);
    }
    QString folder = QFile::decodeName(buffer.data());
    if (!folder.startsWith(u'/')) return QString();  // "(unreachable)/..." and the like
    // In the root folder the slash is already there.
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + path;
}

}  // namespace pyon
