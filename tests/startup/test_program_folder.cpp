// The program's folder is relocatable, and a missing or broken library is told once.
#include <dlfcn.h>

#include <QtTest>

#include "DesktopSession.h"

namespace {

// Copies the built program's folder into `to`, leaving out `skip`.
void CopyProgramFolder(const QString& to, const QString& skip = {}) {
    QDir from(QStringLiteral(PYON_PROGRAM_DIR));
    for (const QFileInfo& entry : from.entryInfoList(QDir::Files)) {
        if (entry.fileName() == skip) continue;
        QVERIFY(QFile::copy(entry.filePath(), to + u'/' + entry.fileName()));
    }
}

}  // namespace

class ProgramFolderTest : public QObject {
    Q_OBJECT
  private slots:
    void runsFromACopy_data() {
        QTest::addColumn<QString>("library");  // what becomes of libpyonhook.so in the copy
        QTest::addColumn<int>("complaints");   // lines on stderr naming it
        QTest::newRow("whole copy") << "keep" << 0;
        QTest::newRow("library missing") << "remove" << 1;
        QTest::newRow("library broken") << "garbage" << 1;
        // Each of the three exports the clock calls is missing: each is told once, however
        // often the clock calls it.
        QTest::newRow("library without the exports") << "other" << 3;
    }
    void runsFromACopy() {
        QFETCH(QString, library);
        QFETCH(int, complaints);
        QTemporaryDir dir;
        const QString lib = QStringLiteral("libpyonhook.so");
        CopyProgramFolder(dir.path(), library == "keep" ? QString() : lib);
        if (library == "garbage") {
            QFile broken(dir.filePath(lib));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("this is not a shared library\n");
        } else if (library == "other") {
            // A real shared library of another kind: libxcb, which this test uses itself.
            Dl_info xcb{};
            QVERIFY(dladdr(reinterpret_cast<void*>(&xcb_connect), &xcb) != 0);
            QVERIFY(QFile::copy(QString::fromLocal8Bit(xcb.dli_fname), dir.filePath(lib)));
        }
        // A dance change every second, so the picker is asked for a file several times.
        QTemporaryDir config;
        const QString profilePath = config.filePath(QStringLiteral("PYONCLOCK.INI"));
        const QByteArray profile = "[PYON PYON CLOCK]\r\nDanceRndInterval= 1\r\n";
        {
            QFile f(profilePath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(profile);
        }
        QProcess clock;
        clock.start(
            dir.filePath(QStringLiteral("pyonclock")),
            {QStringLiteral("--profile"), config.filePath(QStringLiteral("PYONCLOCK.INI"))});
        QVERIFY(clock.waitForStarted());
        QVERIFY2(waitForClockWindow(10000) != 0, "the copied clock shows its window");
        QTest::qWait(3500);  // ticks and dance changes run without the library
        QCOMPARE(clock.state(), QProcess::Running);
        clock.terminate();
        QVERIFY(clock.waitForFinished(5000));

        const QStringList lines = QString::fromLocal8Bit(clock.readAllStandardError())
                                      .split(u'\n', Qt::SkipEmptyParts)
                                      .filter(QStringLiteral("libpyonhook.so"));
        QVERIFY2(lines.size() == complaints, qPrintable(lines.join(u'\n')));
        for (const QString& line : lines)
            QVERIFY2(line.count(dir.filePath(lib)) == 1, qPrintable(line));  // named once
        // Nothing was written at start-up or exit.
        QFile f(profilePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), profile);
    }
};

QTEST_GUILESS_MAIN(ProgramFolderTest)
#include "test_program_folder.moc"
