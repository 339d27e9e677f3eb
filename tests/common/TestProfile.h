#pragma once

// A profile of the test's own: PYONCLOCK.INI in a temporary folder, for a dialog's
// ProfileStore or the clock's --profile to be pointed at. The file is there only once
// something is written into it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Replaces what the file at `path` holds with `bytes`.
inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

class TestProfile {
  public:
    TestProfile() : path_(dir_.filePath(QStringLiteral("PYONCLOCK.INI"))) {}

    // Replaces what the profile holds with `bytes`.
    void write(const QByteArray& bytes) { WriteFile(path_, bytes); }

    const QString& path() const { return path_; }
    // The folder that holds it, the test's own to put other files into.
    QString folder() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    QString path_;
};
