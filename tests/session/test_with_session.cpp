// scripts/with-session ends every process started inside the session with it: its own
// servers, what the command left running, daemons that detached themselves or were
// autolaunched, one that ignores the request to end, and all of them also when the session
// is stopped from outside.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "WaitFor.h"

namespace {

// The processes, other than zombies, whose environment names `folder`.
QStringList processesNaming(const QByteArray& folder) {
    QStringList found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : entries) {
        bool number = false;
        pid.toInt(&number);
        if (!number) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().contains(folder)) found << pid;
    }
    return found;
}

bool ended(const QByteArray& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // "pid (name) S ...": a zombie has ended, only its parent has not looked yet.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

}  // namespace

class WithSessionTest : public QObject {
    Q_OBJECT
  private slots:
    void everythingEndsWithTheSession_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("stoppedFromOutside");
        // Each script writes the pids it leaves behind to "$1", one a line; what it leaves
        // runs until something ends it (`sleep infinity`).
        QTest::newRow("a process that detaches itself")
            << "setsid sh -c 'sleep infinity & echo $! >>\"$1\"' _ \"$1\"" << 0 << false;
        QTest::newRow("a bus daemon launched for the session")
            << "eval \"$(dbus-launch --sh-syntax)\" && echo $DBUS_SESSION_BUS_PID >>\"$1\"" << 0
            << false;
        QTest::newRow("one that ignores the request to end")
            << "sh -c 'trap \"\" TERM; echo $$ >>\"$1\"; exec sleep infinity' _ \"$1\" &\n"
               "for i in $(seq 500); do [ -s \"$1\" ] && break; sleep 0.01; done"
            << 0 << false;
        QTest::newRow("a failing command")
            << "sleep infinity & echo $! >>\"$1\"; exit 3" << 3 << false;
        QTest::newRow("stopped from outside")
            << "sleep infinity & echo $! >>\"$1\"; sleep infinity" << 143 << true;
    }
    void everythingEndsWithTheSession() {
        QFETCH(QString, script);
        QFETCH(int, exitCode);
        QFETCH(bool, stoppedFromOutside);
        if (script.contains(QLatin1String("dbus-launch")))
            QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty(),
                     "dbus-launch (dbus-x11) is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString left = dir.filePath(QStringLiteral("left"));
        const QString sessionFile = dir.filePath(QStringLiteral("session"));
        QProcess session;
        session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        session.start(QStringLiteral(PYON_SOURCE_DIR "/scripts/with-session"),
                      {QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("echo \"$PYON_SESSION\" >\"$2\"\n") + script,
                       QStringLiteral("_"), left, sessionFile});
        QVERIFY(session.waitForStarted());
        if (stoppedFromOutside) {
            QVERIFY(waitFor([&] { return QFileInfo(left).size() > 0; }, 30000));
            session.terminate();
        }
        QVERIFY(session.waitForFinished(60000));
        QCOMPARE(session.exitStatus(), QProcess::NormalExit);
        QCOMPARE(session.exitCode(), exitCode);

        QFile named(sessionFile);
        QVERIFY(named.open(QIODevice::ReadOnly));
        const QByteArray folder = named.readAll().trimmed();
        QVERIFY(folder.contains("pyon-session."));
        QVERIFY(!QFileInfo::exists(QString::fromLocal8Bit(folder)));
        QFile pids(left);
        QVERIFY(pids.open(QIODevice::ReadOnly));
        const QList<QByteArray> leftBehind = pids.readAll().trimmed().split('\n');
        QVERIFY(!leftBehind.isEmpty() && !leftBehind.first().isEmpty());
        for (const QByteArray& pid : leftBehind) QVERIFY2(ended(pid), pid.constData());
        const QStringList running = processesNaming(folder);
        QVERIFY2(running.isEmpty(), qPrintable(running.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(WithSessionTest)
#include "test_with_session.moc"
