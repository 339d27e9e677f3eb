// The program's folder is relocatable, and a missing or broken library is told once.
#include <QtTest>

#include "pyonproto.h"

namespace {

// Copies the built program's folder into `to`, leaving out `skip`.
void CopyProgramFolder(const QString& to, const QString& skip = {}) {
    QDir from(QStringLiteral(PYON_PROGRAM_DIR));
    for (const QFileInfo& entry : from.entryInfoList(QDir::Files)) {
        if (entry.fileName() == skip) continue;
        QVERIFY(QFile::copy(entry.filePath(), to + u'/' + entry.fileName()));
    }
}

// Waits until a window of class PyonClock exists on the display; answers its id or 0.
uint32_t WaitForClockWindow(int timeoutMs) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    pyonproto::Atoms atoms = pyonproto::InternAtoms(c);
    const std::string title = "ぴょんぴょん時計";
    uint32_t found = 0;
    QElapsedTimer timer;
    timer.start();
    while (found == 0 && timer.elapsed() < timeoutMs) {
        found = pyonproto::FindWindow(c, atoms, "PyonClock", &title);
        if (found == 0) QThread::msleep(50);
    }
    xcb_disconnect(c);
    return found;
}

}  // namespace

class ProgramFolderTest : public QObject {
    Q_OBJECT
  private slots:
    void runsFromACopy_data() {
        QTest::addColumn<QString>("library");  // what becomes of libpyonhook.so in the copy
        QTest::addColumn<bool>("complaint");
        QTest::newRow("whole copy") << "keep" << false;
        QTest::newRow("library missing") << "remove" << true;
        QTest::newRow("library broken") << "garbage" << true;
    }
    void runsFromACopy() {
        QFETCH(QString, library);
        QFETCH(bool, complaint);
        QTemporaryDir dir;
        const QString lib = QStringLiteral("libpyonhook.so");
        CopyProgramFolder(dir.path(), library == "keep" ? QString() : lib);
        if (library == "garbage") {
            QFile broken(dir.filePath(lib));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("this is not a shared library\n");
        }
        QTemporaryDir config;
        QProcess clock;
        clock.start(
            dir.filePath(QStringLiteral("pyonclock")),
            {QStringLiteral("--profile"), config.filePath(QStringLiteral("PYONCLOCK.INI"))});
        QVERIFY(clock.waitForStarted());
        QVERIFY2(WaitForClockWindow(10000) != 0, "the copied clock shows its window");
        QTest::qWait(700);  // a few ticks run without the library
        QCOMPARE(clock.state(), QProcess::Running);
        clock.terminate();
        QVERIFY(clock.waitForFinished(5000));

        const QStringList lines = QString::fromLocal8Bit(clock.readAllStandardError())
                                      .split(u'\n', Qt::SkipEmptyParts)
                                      .filter(QStringLiteral("libpyonhook.so"));
        if (complaint) {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines[0].contains(dir.filePath(lib)), qPrintable(lines[0]));
        } else {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        }
        // Nothing was written at start-up or exit.
        QVERIFY(!QFile::exists(config.filePath(QStringLiteral("PYONCLOCK.INI"))));
    }
};

QTEST_GUILESS_MAIN(ProgramFolderTest)
#include "test_program_folder.moc"
