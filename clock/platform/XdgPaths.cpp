#include "platform/XdgPaths.h"

#include <QDir>

namespace pyon {

QString XdgConfigHome() {
    // A relative XDG_CONFIG_HOME is to be ignored, like an unset one.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base;
}

}  // namespace pyon
