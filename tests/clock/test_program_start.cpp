// The real program started the way a bare X session (startx, ssh -X) starts it: no session
// bus, no XDG_RUNTIME_DIR, perhaps a read-only home.
#include <signal.h>
#include <unistd.h>

#include <QtTest>

#include "DesktopProbe.h"

namespace {

const QPoint kAt(100, 60);   // where Profile(1500, 900) puts the clock
const QPoint kFace(20, 60);  // inside the test face's yellow disc
constexpr QRgb kYellow = 0xffff00;

// The processes whose environment names `home`: what the clock left running.
QStringList ProcessesWithHome(const QString& home) {
    QStringList found;
    const QByteArray wanted = "HOME=" + home.toLocal8Bit();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly)) continue;
        if (!environ.readAll().split('\0').contains(wanted)) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        cmdline.open(QIODevice::ReadOnly);
        found << pid + u' ' + QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '));
    }
    return found;
}

}  // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { setDesktop(0x3a6ea5); }

    // The face is up in a fraction of a second, nothing starts a bus daemon for it, and
    // Qt has nothing to say about the missing runtime folder.
    void bareSession_data() {
        QTest::addColumn<QString>("home");
        QTest::newRow("no session bus") << "own";
        QTest::newRow("no session bus, read-only HOME") << "read-only";
        // The bus tools look the home up in the password file, not in HOME: a user whose
        // home is not there to write (nobody's /nonexistent) shows what a read-only home
        // does. Only root can start the clock as that user.
        QTest::newRow("no session bus, a user without a home") << "nobody";
    }
    void bareSession() {
        QFETCH(QString, home);
        QTemporaryDir ownHome;
        QVERIFY(ownHome.isValid());
        const QString homePath = home == "nobody" ? QStringLiteral("/nonexistent") : ownHome.path();
        ClockStart how;
        how.env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        how.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        how.env.insert(QStringLiteral("HOME"), homePath);
        how.keepErrors = true;
        if (home == "read-only")
            QVERIFY(QFile::setPermissions(ownHome.path(), QFile::ReadOwner | QFile::ExeOwner));
        if (home == "nobody") {
            if (getuid() != 0 ||
                QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("starting the clock as nobody takes root and setpriv");
            how.asUser =
                QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                            QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")};
        }

        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900), how);
        const bool up = waitFor([&] { return DesktopProbe::pixel(kAt + kFace) == kYellow; }, 10000);
        const qint64 ms = clock.started.elapsed();
        QVERIFY2(up, "the face came up");
        qInfo("first face after %lld ms", ms);
        QVERIFY2(ms < 1500, qPrintable(QStringLiteral("first face after %1 ms").arg(ms)));

        const uint32_t id = x.findClock();
        QVERIFY(id != 0);
        QCOMPARE(run(QStringLiteral("wmctrl"), {"-i", "-c", QString::number(id)}), 0);
        QVERIFY(clock.process.waitForFinished(5000));
        QCOMPARE(clock.process.exitCode(), 0);
        // Whatever was left is ended here, so that the next case finds no bus of this one.
        const QStringList left = ProcessesWithHome(homePath);
        for (const QString& process : left)
            kill(pid_t(process.section(u' ', 0, 0).toInt()), SIGTERM);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
        QVERIFY(!QFileInfo::exists(homePath + QStringLiteral("/.dbus")));
        const QString errors = QString::fromLocal8Bit(clock.process.readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral("XDG_RUNTIME_DIR")), qPrintable(errors));
        QFile::setPermissions(ownHome.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Qt's own options reach Qt; -display names the display for all of the clock.
    void qtOptionsPassThrough() {
        ClockStart how;
        const QString display = how.env.value(QStringLiteral("DISPLAY"));
        how.env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
        how.args = QStringList{QStringLiteral("-display"), display, QStringLiteral("-platform"),
                               QStringLiteral("xcb")};
        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900), how);
        QVERIFY2(waitFor([&] { return DesktopProbe::pixel(kAt + kFace) == kYellow; }, 10000),
                 "the face came up");
        QCOMPARE(clock.process.state(), QProcess::Running);
    }

    // The clock is an X11 program in every session: told to run on another platform by
    // the session (Wayland, with or without Qt's plugin for it), it still comes up on the
    // X display, and says nothing about platforms.
    void x11WhateverTheSession_data() {
        QTest::addColumn<QString>("platform");
        QTest::newRow("wayland") << "wayland";
        QTest::newRow("wayland, else xcb") << "wayland;xcb";
        QTest::newRow("offscreen") << "offscreen";
    }
    void x11WhateverTheSession() {
        QFETCH(QString, platform);
        QTemporaryDir runtime;
        ClockStart how;
        how.env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        how.env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        how.env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("pyon-no-compositor"));
        how.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        how.keepErrors = true;
        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900), how);
        QVERIFY2(waitFor([&] { return DesktopProbe::pixel(kAt + kFace) == kYellow; }, 10000),
                 "the face came up");
        QCOMPARE(clock.process.state(), QProcess::Running);
        clock.process.terminate();
        QVERIFY(clock.process.waitForFinished(5000));
        const QString errors = QString::fromLocal8Bit(clock.process.readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral("platform"), Qt::CaseInsensitive),
                 qPrintable(errors));
    }

    // A second start with the same profile, under any of its names, finds the running clock
    // and ends at once; a clock with another profile runs beside it.
    void oneClockPerProfile_data() {
        QTest::addColumn<QString>("name");  // how the second start names the first's profile
        QTest::newRow("same path") << "same";
        QTest::newRow("through a link to its folder") << "link";
        QTest::newRow("relative, with ..") << "relative";
    }
    void oneClockPerProfile() {
        QFETCH(QString, name);
        DesktopProbe x;
        ClockProcess first(Profile(1500, 900));
        const uint32_t id = first.waitForWindow(x, kAt);
        QVERIFY(id != 0);

        QTemporaryDir elsewhere;
        const QFileInfo profile(first.profilePath);
        QString path = profile.filePath();
        QString workingFolder = elsewhere.path();
        if (name == "link") {
            QVERIFY(QFile::link(profile.path(), elsewhere.filePath(QStringLiteral("cfg"))));
            path = elsewhere.filePath(QStringLiteral("cfg/")) + profile.fileName();
        } else if (name == "relative") {
            workingFolder = profile.path();
            path =
                QStringLiteral("../") + QDir(profile.path()).dirName() + u'/' + profile.fileName();
        }
        QProcess second;
        second.setWorkingDirectory(workingFolder);
        second.start(first.folder.filePath(QStringLiteral("pyonclock")),
                     {QStringLiteral("--profile"), path});
        QVERIFY(second.waitForFinished(3000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QByteArray said = second.readAllStandardError() + second.readAllStandardOutput();
        QVERIFY2(said.count('\n') == 1 && said.contains("already running"), said.constData());

        const std::string title = pyonproto::pyonclock::kTitle;
        const auto clocks = [&] {
            xcb_connection_t* c = xcb_connect(nullptr, nullptr);
            const auto found = pyonproto::findWindows(c, pyonproto::internAtoms(c),
                                                      pyonproto::pyonclock::kClass, &title);
            xcb_disconnect(c);
            return found;
        };
        QCOMPARE(clocks(), std::vector<uint32_t>{id});

        ClockProcess other(Profile(3000, 2250));
        QVERIFY(waitFor(
            [&] {
                const auto all = clocks();
                return std::any_of(all.begin(), all.end(), [&](uint32_t w) {
                    return w != id && x.origin(w) == QPoint(200, 150);
                });
            },
            10000));
        QCOMPARE(other.process.state(), QProcess::Running);
        QCOMPARE(first.process.state(), QProcess::Running);
        QCOMPARE(clocks().size(), size_t(2));
    }

    // Two clocks started at the same instant with one profile, again and again: each time
    // exactly one runs and the other says so and ends with status 0. Each round starts
    // right after the clock of the round before was killed, which must not keep the
    // profile from the next.
    void clocksStartedTogether() {
        QTemporaryDir config;
        const QString profile = config.filePath(QStringLiteral("PYONCLOCK.INI"));
        QFile f(profile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Profile(1500, 900));
        f.close();
        const QString program = QStringLiteral(PYON_PROGRAM_DIR "/pyonclock");
        const QStringList args{QStringLiteral("--profile"), profile, QStringLiteral("--time"),
                               QStringLiteral("03:00:20")};
        const std::string title = pyonproto::pyonclock::kTitle;
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const pyonproto::Atoms atoms = pyonproto::internAtoms(c);
        const auto clocks = [&] {
            return pyonproto::findWindows(c, atoms, pyonproto::pyonclock::kClass, &title);
        };

        for (int round = 0; round < 20; ++round) {
            QProcess pair[2];
            for (QProcess& p : pair) p.setProcessChannelMode(QProcess::MergedChannels);
            for (QProcess& p : pair) p.start(program, args);
            const auto ended = [&](const QProcess& p) { return p.state() == QProcess::NotRunning; };
            QVERIFY(waitFor([&] { return ended(pair[0]) || ended(pair[1]); }, 5000));
            QProcess& second = ended(pair[0]) ? pair[0] : pair[1];
            QProcess& running = &second == &pair[0] ? pair[1] : pair[0];
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            const QByteArray said = second.readAll();
            QVERIFY2(said.count('\n') == 1 && said.contains("already running"), said.constData());
            // The one left comes up, alone.
            std::vector<uint32_t> shown;
            QVERIFY2(
                waitFor(
                    [&] {
                        shown = clocks();
                        return shown.size() == 1;
                    },
                    10000),
                qPrintable(
                    QStringLiteral("round %1: %2 clock windows").arg(round).arg(shown.size())));
            QCOMPARE(running.state(), QProcess::Running);
            running.kill();
            QVERIFY(running.waitForFinished(5000));
            // Window ids come back with the server's client slots: the next round counts
            // from none.
            QVERIFY(waitFor([&] { return clocks().empty(); }, 5000));
        }
        xcb_disconnect(c);
    }
};

QTEST_MAIN(ProgramStartTest)
#include "test_program_start.moc"
