// The command line: parsing, and what the program answers to mistakes.
#include <QtTest>

#include "startup/CommandLine.h"

using namespace pyon;

// Three data-driven tests, each fed by the `_data` slot of the same name, which Qt Test runs
// first. The first calls `parseCommandLine` in this process and looks at the returned fields. The
// other two start the built `pyonclock` as a child process and check its exit status and output,
// so they need the program in `PYON_PROGRAM_DIR`.
class CommandLineTest : public QObject {
    Q_OBJECT
  private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("time");  // "" when not given
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("failed");
        QTest::newRow("nothing") << QStringList{} << ""
                                 << "" << false << false;
        QTest::newRow("profile") << QStringList{"--profile", "a.ini"} << "a.ini"
                                 << "" << false << false;
        QTest::newRow("profile=") << QStringList{"--profile=b.ini"} << "b.ini"
                                  << "" << false << false;
        QTest::newRow("time") << QStringList{"--time", "14:59:55"} << ""
                              << "14:59:55" << false << false;
        // Midnight has every field zero, so this row tells a time that was given from none: it
        // must print as "00:00:00", not as "".
        QTest::newRow("midnight") << QStringList{"--time=00:00:00"} << ""
                                  << "00:00:00" << false << false;
        QTest::newRow("settings") << QStringList{"--settings", "--profile", "x"} << "x"
                                  << "" << true << false;
        QTest::newRow("unknown") << QStringList{"--bogus"} << ""
                                 << "" << false << true;
        QTest::newRow("bare word") << QStringList{"clock"} << ""
                                   << "" << false << true;
        // A missing value and an empty one both fail, so an empty profile in a successful parse
        // can only mean that the option was not given.
        QTest::newRow("profile missing value") << QStringList{"--profile"} << ""
                                               << "" << false << true;
        QTest::newRow("profile empty") << QStringList{"--profile="} << ""
                                       << "" << false << true;
        QTest::newRow("time hour 24") << QStringList{"--time", "24:00:00"} << ""
                                      << "" << false << true;
        // The hour needs both digits: "07:30:00" has the accepted form, "7:30:00" does not.
        QTest::newRow("time short") << QStringList{"--time", "7:30:00"} << ""
                                    << "" << false << true;
        QTest::newRow("time letters") << QStringList{"--time", "ab:cd:ef"} << ""
                                      << "" << false << true;
        QTest::newRow("time seconds 60") << QStringList{"--time", "12:00:60"} << ""
                                         << "" << false << true;
        // The `=` form belongs to options that take a value; on a plain flag it is a mistake.
        QTest::newRow("flag with value") << QStringList{"--settings=1"} << ""
                                         << "" << false << true;
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(QString, profile);
        QFETCH(QString, time);
        QFETCH(bool, settings);
        QFETCH(bool, failed);
        CommandLine line = parseCommandLine(args);
        // A non-empty `error` is the sign of failure. The other fields are compared only after
        // success, so the failing rows leave their columns empty.
        QCOMPARE(!line.error.isEmpty(), failed);
        if (failed) return;
        QCOMPARE(line.profile, profile);
        QCOMPARE(line.printSettings, settings);
        // `time` is optional. When it is unset the null string compares equal to the "" of the
        // row; when set, `%02d` restores the leading zeros, so 0, 0, 0 gives "00:00:00".
        QString shown = line.time ? QString::asprintf("%02d:%02d:%02d", line.time->hour,
                                                      line.time->minute, line.time->second)
                                  : QString();
        QCOMPARE(shown, time);
    }

    // The real program: a mistake gets one short line on standard error and status 2.
    void programAnswers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");  // expected start of stdout, or of stderr when failing
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: pyonclock";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "pyonclock 1.";
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << 2 << "pyonclock: unknown option";
        QTest::newRow("bad time") << QStringList{"--time", "25:00:00"} << 2 << "pyonclock: --time";
        QTest::newRow("another platform")
            << QStringList{"-platform", "wayland"} << 2 << "pyonclock: -platform wayland:";
        // The refusal must not depend on `-platform` coming first: here it follows an option that
        // is valid by itself.
        QTest::newRow("another platform after a good option")
            << QStringList{"--profile", "x.ini", "-platform", "offscreen"} << 2
            << "pyonclock: -platform offscreen:";
    }
    void programAnswers() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QProcess p;
        p.start(QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"), args);
        // This also fails if the program cannot be started or is still running after ten seconds,
        // for instance because it opened the clock instead of answering.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), status);
        QString text = QString::fromLocal8Bit(status == 0 ? p.readAllStandardOutput()
                                                          : p.readAllStandardError());
        QVERIFY2(text.startsWith(out), qPrintable(text));
        // Counting line feeds catches a second message or a usage text after the error. Help may
        // run to several lines, so success is exempt.
        if (status != 0) QCOMPARE(text.count(u'\n'), 1);
    }

    // In a Wayland session without an X display the clock says what it lacks.
    void waylandWithoutXwayland_data() {
        QTest::addColumn<QString>("wayland");  // WAYLAND_DISPLAY, "" for none
        QTest::addColumn<QString>("said");
        QTest::newRow("Wayland session") << "wayland-0"
                                         << "pyonclock: the clock runs on X11 and needs Xwayland "
                                            "(DISPLAY is not set)\n";
        QTest::newRow("no session at all")
            << ""
            << "pyonclock: cannot open the X display (is DISPLAY set?)\n";
    }
    void waylandWithoutXwayland() {
        QFETCH(QString, wayland);
        QFETCH(QString, said);
        QTemporaryDir home;
        // A copy for the child alone; the variables of the test process stay as they are for the
        // other tests.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // With an empty column the variable stays unset, rather than set to an empty string.
        if (!wayland.isEmpty()) env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
        // The child gets an empty configuration directory instead of the user's. `home` is
        // declared before the process, so it is removed after the process object is gone.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"), QStringList{});
        QVERIFY(p.waitForFinished(10000));
        // Status 1 stands for a display that cannot be used, apart from the 2 given for command
        // line mistakes.
        QCOMPARE(p.exitCode(), 1);
        // The whole of standard error is compared, so even an extra warning line fails the test.
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()), said);
    }
};

QTEST_MAIN(CommandLineTest)
#include "test_commandline.moc"
