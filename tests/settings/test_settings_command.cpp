// `pyonclock --settings` as a real process with no display: the load as start-up
// does it, printed, without the clamp, and nothing written.
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Profiles are written with CR LF line ends, whereas the printed settings end in a bare line feed.
const QByteArray kHead = "[PYON PYON CLOCK]\r\n";

// The complete output when no profile is found, in printing order. A number that is not negative
// has a blank where the minus sign would be, except in AlarmTime=1200; an empty text leaves
// nothing after the equals sign.
const QByteArray kDefaults =
    "AlarmTime=1200\nTimeBeep=-1\nAlarmSwitch= 0\nAlarmWaveFile=\nAlarmWaveStandard=-1\n"
    "AlarmRingCount= 20\nKiraSwitch=-1\nUseDegitalClock=-1\nUseSerialCheck=-1\nTopToWindow= 0\n"
    "ClockForm= 0\nDanceRndSw=-1\nDanceRndInterval= 30\nPositionLeft= 10\nMouseLink=-1\n"
    "MousePattern= 0\nPositionTop= 10\nDncFile=T_NORMAL.DNC\n";

}  // namespace

// Both tests build a folder tree of their own, start the built clock on it with the display
// variables removed, and compare the whole output byte for byte with kDefaults after a few
// replacements. The first checks how values are read and that the tree stays as it was. The second
// checks which file is chosen, by giving each candidate a telling DncFile name. HOME and
// XDG_CONFIG_HOME point away from the user's own settings in both, so the results don't depend on
// who runs them.
class SettingsCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void printsTheProfile_data() {
        QTest::addColumn<QByteArray>("profile");  // "<no file>" when there is none
        QTest::addColumn<bool>("profileOption");  // --profile, or found through XDG_CONFIG_HOME
        QTest::addColumn<QByteArray>("expected");
        const QByteArray dnc300(300, 'D');
        // One profile covers several reading rules: section and key names match in any letter
        // case, AlarmRingCount=12abc yields its leading 12, and the last line counts although it
        // has no line end. The 300 bytes of DncFile come back as the first 255.
        const QByteArray cases =
            "[pyon pyon clock]\r\naLaRmTiMe= 730\r\nPositionLeft= 12000\r\n"
            "PositionTop=-300\r\nAlarmRingCount=12abc\r\nDncFile=" +
            dnc300;
        // Keys missing from the profile keep their defaults, so the expected text starts from
        // those. Each search text includes its key because replace changes every match, and " 10"
        // alone would hit both positions.
        QByteArray printed = kDefaults;
        printed.replace("AlarmTime=1200", "AlarmTime= 730");
        printed.replace("PositionLeft= 10", "PositionLeft= 12000");
        printed.replace("PositionTop= 10", "PositionTop=-300");
        printed.replace("AlarmRingCount= 20", "AlarmRingCount= 12");
        printed.replace("DncFile=T_NORMAL.DNC", "DncFile=" + dnc300.left(255));
        QTest::newRow("--profile, unclamped") << cases << true << printed;
        QTest::newRow("XDG_CONFIG_HOME") << cases << false << printed;
        QTest::newRow("no file: defaults") << QByteArray("<no file>") << true << kDefaults;
        QTest::newRow("no file under XDG_CONFIG_HOME")
            << QByteArray("<no file>") << false << kDefaults;
    }
    void printsTheProfile() {
        QFETCH(QByteArray, profile);
        QFETCH(bool, profileOption);
        QFETCH(QByteArray, expected);
        QTemporaryDir home;
        // The second path is where the clock looks by itself once XDG_CONFIG_HOME is set to conf
        // below.
        const QString path = profileOption ? home.filePath(u"own.ini"_s)
                                           : home.filePath(u"conf/pyonclock/PYONCLOCK.INI"_s);
        // The file object goes out of scope with this block, which flushes and closes the profile
        // before its time is taken and the clock starts.
        if (profile != "<no file>") {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(profile);
        }
        const QDateTime modified = QFileInfo(path).lastModified();
        // Only the top level is listed, hidden entries included. That is enough to notice a new
        // home or conf folder in the rows without a file, where neither exists beforehand.
        const QStringList before =
            QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        // This folder is never created here, so anything the clock put under HOME would show up in
        // the second listing.
        env.insert(u"HOME"_s, home.filePath(u"home"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"conf"_s));
        QProcess clock;
        clock.setProcessEnvironment(env);
        QStringList args = {u"--settings"_s};
        if (profileOption) args << u"--profile"_s << path;
        clock.start(QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"), args);
        QVERIFY(clock.waitForFinished(20000));

        QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
        QCOMPARE(clock.exitCode(), 0);
        QCOMPARE(clock.readAllStandardOutput(), expected);
        const QByteArray err = clock.readAllStandardError();
        // One line feed in total, and that at the very end, means exactly one line of complaint;
        // the exit code is still 0.
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(err.endsWith('\n'));
        QVERIFY2(err.startsWith("pyonclock: "), err.constData());
        // Loading wrote nothing and created nothing.
        if (profile != "<no file>") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), profile);
            // The time also reveals a rewrite with identical bytes, which comparing the contents
            // would miss.
            QCOMPARE(QFileInfo(path).lastModified(), modified);
        }
        QCOMPARE(
            QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            before);
    }

    // Paths from the user are taken from the folder the clock was started in, not the
    // program's folder that start-up makes current, ":" at their start included; a
    // configuration folder that is not a path from the root is ignored.
    void userPathsResolveAgainstTheStartingFolder_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("xdg");  // XDG_CONFIG_HOME
        QTest::addColumn<QByteArray>("dncFile");
        QTest::newRow("--profile :x") << QStringList{u"--profile"_s, u":x"_s} << u"/nonexistent"_s
                                      << QByteArray("FROM_START_FOLDER.DNC");
        QTest::newRow("--profile=sub/own.ini") << QStringList{u"--profile=sub/own.ini"_s}
                                               << u"/nonexistent"_s << QByteArray("FROM_SUB.DNC");
        QTest::newRow("XDG_CONFIG_HOME=:")
            << QStringList{} << u":"_s << QByteArray("FROM_HOME.DNC");
        QTest::newRow("XDG_CONFIG_HOME=:/conf")
            << QStringList{} << u":/conf"_s << QByteArray("FROM_HOME.DNC");
    }
    void userPathsResolveAgainstTheStartingFolder() {
        QFETCH(QStringList, args);
        QFETCH(QString, xdg);
        QFETCH(QByteArray, dncFile);
        QTemporaryDir start;
        // Writes a profile holding nothing but a DncFile entry, so the name in the output tells
        // which file was read.
        auto put = [&](const QString& name, const QByteArray& dnc) {
            // Qt's file classes take ":" for their resource prefix, so the paths are built
            // from the root.
            const QString path = start.path() + u'/' + name;
            // Dropping the last section leaves the folder: sub/own.ini needs sub, while :x needs
            // only the start folder itself.
            QVERIFY(QDir().mkpath(path.section(u'/', 0, -2)));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kHead + "DncFile=" + dnc + "\r\n");
        };
        put(u":x"_s, "FROM_START_FOLDER.DNC");
        put(u"sub/own.ini"_s, "FROM_SUB.DNC");
        put(u"home/.config/pyonclock/PYONCLOCK.INI"_s, "FROM_HOME.DNC");
        // This file and the next are decoys. If ":" or ":/conf" were accepted as a configuration
        // folder relative to the start folder, FROM_COLON_FOLDER.DNC would be printed instead of
        // the name from home/.config.
        put(u":/pyonclock/PYONCLOCK.INI"_s, "FROM_COLON_FOLDER.DNC");
        put(u":/conf/pyonclock/PYONCLOCK.INI"_s, "FROM_COLON_FOLDER.DNC");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"HOME"_s, start.filePath(u"home"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, xdg);
        QProcess clock;
        clock.setProcessEnvironment(env);
        // Relative --profile values are meant to resolve here, in a folder different from the one
        // the program is in.
        clock.setWorkingDirectory(start.path());
        clock.start(QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"),
                    QStringList{u"--settings"_s} + args);
        QVERIFY(clock.waitForFinished(20000));
        QCOMPARE(clock.exitCode(), 0);
        QByteArray expected = kDefaults;
        expected.replace("DncFile=T_NORMAL.DNC", "DncFile=" + dncFile);
        QCOMPARE(clock.readAllStandardOutput(), expected);
    }
};

QTEST_GUILESS_MAIN(SettingsCommandTest)
#include "test_settings_command.moc"
