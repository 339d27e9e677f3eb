#pragma once

// Running the built or installed program and its tools, and looking at the files they leave.
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>

struct Ran {
    int status = -1;  // -1 when it did not finish in time
    QByteArray out, err;
};

// Runs `program` to its end (at most `timeoutMs`), with `env` added to this process's.
inline Ran RunProgram(const QString& program, const QStringList& args,
                      const QMap<QString, QString>& env = {}, int timeoutMs = 60000) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it) {
        if (it.value().isNull())
            e.remove(it.key());
        else
            e.insert(it.key(), it.value());
    }
    p.setProcessEnvironment(e);
    p.start(program, args);
    Ran ran;
    if (!p.waitForStarted(10000)) return ran;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return ran;
    }
    ran.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    ran.out = p.readAllStandardOutput();
    ran.err = p.readAllStandardError();
    return ran;
}

// Everything under `root`: each path relative to it, with a file's bytes, a link's target
// ("-> target") or "<dir>" for a folder.
inline QMap<QString, QByteArray> Snapshot(const QString& root) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(root).relativeFilePath(path);
        if (info.isSymLink()) {
            char target[4096];
            const ssize_t n = readlink(QFile::encodeName(path).constData(), target, sizeof target);
            tree[name] = "-> " + QByteArray(target, n > 0 ? int(n) : 0);
        } else if (info.isDir()) {
            tree[name] = "<dir>";
        } else {
            QFile f(path);
            tree[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
    }
    return tree;
}

inline QStringList FilesOf(const QMap<QString, QByteArray>& tree) {
    QStringList names;
    for (auto it = tree.begin(); it != tree.end(); ++it)
        if (it.value() != "<dir>") names << it.key();
    return names;
}

// The sizes the icons are drawn at ("16", "22", ...), from the pictures in the sources.
inline QStringList IconSizes() {
    QStringList sizes;
    const QDir icons(QStringLiteral(PYON_SOURCE_DIR "/clock/assets/icons"));
    for (QString name : icons.entryList({QStringLiteral("pyonclock-*.png")}, QDir::Files))
        sizes << name.remove(QStringLiteral("pyonclock-")).remove(QStringLiteral(".png"));
    return sizes;
}

// What an installation holds, relative to its prefix: the program's folder as the build made
// it, the command, and the desktop's files.
inline QStringList ExpectedInstallation() {
    QStringList files{QStringLiteral("bin/pyonclock"),
                      QStringLiteral("share/applications/" PYON_APP_ID ".desktop"),
                      QStringLiteral("share/metainfo/" PYON_APP_ID ".metainfo.xml"),
                      QStringLiteral("share/man/man1/pyonclock.1.gz"),
                      QStringLiteral("share/doc/pyonclock/copyright"),
                      QStringLiteral("share/doc/pyonclock/changelog.gz")};
    for (const QString& name : QDir(QStringLiteral(PYON_PROGRAM_DIR)).entryList(QDir::Files))
        files << QStringLiteral("lib/pyonclock/") + name;
    for (const QString& size : IconSizes())
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/" PYON_APP_ID ".png").arg(size);
    files.sort();
    return files;
}
