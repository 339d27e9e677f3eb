/*
 * Switches the clock's start at login on or off by writing or removing one desktop entry, and
 * reports its state. runAutostart finds the entry's path first, and its requests then work on that
 * one file. Switching on picks the command, builds the entry's bytes around it and puts them in
 * place as a whole. Failures give exit status 1.
 */
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

#include "platform/XdgPaths.h"

namespace pyon {

namespace {

// The string escapes of a Desktop Entry value.
QByteArray escapeString(const QByteArray& text) {
    // Working byte by byte suits UTF-8: the bytes of a multi-byte character are all above the
    // ASCII range and fall through to the default case.
    QByteArray out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

QString autostartEntryPath() {
    const QString base = xdgConfigHome();
    // Without this, the path would begin at the root folder; the empty result is what runAutostart
    // tests for.
    if (base.isEmpty()) return QString();
    return base + QStringLiteral("/autostart/" PYON_APP_ID ".desktop");
}

QString installedCommand(const QString& programFolder) {
    const QString self = programFolder + QStringLiteral("/pyonclock");
    const QString command =
        QDir::cleanPath(programFolder + QStringLiteral("/" PYON_COMMAND_FROM_PROGRAM_DIR));
    // The command is used only if it resolves to the same file as this program, so a pyonclock
    // from another installation is not started instead. The unresolved path is returned, which
    // keeps the entry naming the command and not its target.
    const QFileInfo link(command);
    if (link.exists() && link.isExecutable() &&
        link.canonicalFilePath() == QFileInfo(self).canonicalFilePath())
        return command;
    return self;
}

// The two layers must go on in this order, since a reader undoes the string escapes first. The
// path /a$b becomes "/a\$b" with its quotes, then "/a\\$b" in the file.
QByteArray desktopExecArgument(const QString& path) {
    QByteArray arg = path.toUtf8();
    static const QByteArray reserved = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = false;
    for (char c : arg) quote = quote || reserved.contains(c);
    if (quote) {
        QByteArray quoted = "\"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        arg = quoted + '"';
    }
    // A single % would start a field code in an Exec line, so it is doubled, quoted or not.
    arg.replace("%", "%%");
    return escapeString(arg);
}

// TryExec holds a bare path and takes the string escapes alone; Exec holds a command line and
// needs the argument quoting too.
QByteArray autostartEntry(const QString& command) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=PyonClock\n"
           "Name[ja]=ぴょんぴょん時計\n"
           "Comment=A desk clock with a dancing rabbit\n"
           "Comment[ja]=うさぎが踊る置き時計\n"
           "Icon=" PYON_APP_ID
           "\n"
           // Once the program is removed, the entry asks for nothing at login.
           "TryExec=" +
           escapeString(command.toUtf8()) + "\nExec=" + desktopExecArgument(command) +
           "\n"
           "Terminal=false\n";
}

// A file that cannot be opened counts as off. The first Hidden key in the main group decides, and
// without one the entry is on. Checking for '=' after the name accepts "Hidden = true" but passes
// over longer keys that merely begin with Hidden.
bool autostartIsOn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.startsWith("Hidden") && line.mid(6).trimmed().startsWith('='))
            return line.mid(line.indexOf('=') + 1).trimmed() != "true";
    }
    return true;
}

int runAutostart(AutostartRequest request, const QString& programFolder) {
    const QString path = autostartEntryPath();
    const QByteArray shown = QFile::encodeName(path);
    // None needs no path and still succeeds without a configuration folder.
    if (path.isEmpty() && request != AutostartRequest::None) {
        std::fprintf(stderr,
                     "pyonclock: no configuration folder: neither XDG_CONFIG_HOME nor HOME "
                     "is a path from the root\n");
        return 1;
    }
    switch (request) {
        case AutostartRequest::None:
            return 0;
        case AutostartRequest::Query:
            if (autostartIsOn(path))
                std::printf("autostart is on: %s\n", shown.constData());
            else
                std::printf("autostart is off\n");
            return 0;
        case AutostartRequest::On: {
            // The result is not looked at: if the folder could not be made, opening the file below
            // fails and reports it.
            QDir().mkpath(QFileInfo(path).path());
            // QSaveFile writes to a temporary file and replaces the entry at commit, so a failure
            // on the way leaves an earlier entry whole.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(autostartEntry(installedCommand(programFolder))) < 0 || !file.commit()) {
                std::fprintf(stderr, "pyonclock: cannot write %s: %s\n", shown.constData(),
                             qPrintable(file.errorString()));
                return 1;
            }
            std::printf("autostart is on: wrote %s\n", shown.constData());
            return 0;
        }
        case AutostartRequest::Off: {
            QFile file(path);
            // isFile follows links, so a dangling link is caught by isSymLink. Removing a link
            // leaves its target alone.
            if (!QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
                std::printf("autostart is off: there was no %s\n", shown.constData());
                return 0;
            }
            if (!file.remove()) {
                std::fprintf(stderr, "pyonclock: cannot remove %s: %s\n", shown.constData(),
                             qPrintable(file.errorString()));
                return 1;
            }
            std::printf("autostart is off: removed %s\n", shown.constData());
            return 0;
        }
    }
    return 0;
}

}  // namespace pyon
