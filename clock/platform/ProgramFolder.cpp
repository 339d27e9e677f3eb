/*
 * Resolves the executable's link and drops the last path component.
 */
#include "platform/ProgramFolder.h"

#include <QFileInfo>

namespace pyon {

QString findProgramFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

}  // namespace pyon
