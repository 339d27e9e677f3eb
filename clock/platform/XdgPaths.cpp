#include "platform/XdgPaths.h"

#include <QDir>

namespace pyon {

QString xdgConfigHome() {
    // A relative XDG_CONFIG_HOME is to be ignored, like an unset one. Only a path from the
    // root counts: Qt would take ":" for its resource prefix, while the file functions
    // would find ":/pyonclock" in whatever folder is current.
    const QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.startsWith(u'/')) return base;
    const QString home = QDir::homePath();
    return home.startsWith(u'/') ? home + QStringLiteral("/.config") : QString();
}

}  // namespace pyon
