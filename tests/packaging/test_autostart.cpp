// Starting at login: the entry --autostart writes, the Exec line's quoting, and that nothing
// but the entry is touched.
#include <QtTest>

#include "PackagingSupport.h"
#include "platform/Autostart.h"
#include "startup/CommandLine.h"

using namespace Qt::StringLiterals;

namespace {

// The binary in the build's program folder, so the tests need no installation.
const QString kProgram = QStringLiteral(PYON_PROGRAM_DIR "/pyonclock");
const QString kEntry = u"autostart/" PYON_APP_ID ".desktop"_s;

// Builds the whole file so a test can compare it byte for byte. The two paths are separate because
// Exec takes the quoted form while TryExec is a plain path. The text ends with a newline, which
// lets hiddenEntryIsOff append further lines to it.
QByteArray ExpectedEntry(const QByteArray& tryExec, const QByteArray& exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=PyonClock\n"
           "Name[ja]=ぴょんぴょん時計\n"
           "Comment=A desk clock with a dancing rabbit\n"
           "Comment[ja]=うさぎが踊る置き時計\n"
           "Icon=" PYON_APP_ID
           "\n"
           "TryExec=" +
           tryExec + "\nExec=" + exec + "\nTerminal=false\n";
}

}  // namespace

// Qt Test calls each `_data` slot first, then the slot of the same name once per row. Quoting,
// parsing and the reading of an entry are tested by direct calls into `pyon`. onAndOff and
// mistakes run the real program with HOME and XDG_CONFIG_HOME inside a temporary folder, so the
// user's own autostart entry stays out of it, and compare snapshots of that folder.
class AutostartTest : public QObject {
    Q_OBJECT
  private slots:
    // The Exec line as the file holds it: quoting, then the string escapes.
    void execArgument_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << u"/usr/bin/pyonclock"_s << "/usr/bin/pyonclock"_ba;
        QTest::newRow("blank") << u"/home/a b/bin/pyonclock"_s << "\"/home/a b/bin/pyonclock\""_ba;
        // Two layers add up: quoting puts one backslash before `$` and `"`, then the string escape
        // doubles it, so the file holds two backslashes before each.
        QTest::newRow("dollar, quote")
            << u"/x/$HOME/\"q\"/p"_s << "\"/x/\\\\$HOME/\\\\\"q\\\\\"/p\""_ba;
        // One backslash in the path becomes two by quoting and four by the string escape.
        QTest::newRow("backslash") << u"/x/a\\b"_s << "\"/x/a\\\\\\\\b\""_ba;
        // An apostrophe makes the quotes necessary but takes no backslash itself.
        QTest::newRow("apostrophe") << u"/x/it's"_s << "\"/x/it's\""_ba;
        // A lone percent sign would start a field code in an Exec line, so it is doubled; it needs
        // no quotes.
        QTest::newRow("percent") << u"/x/100%/p"_s << "/x/100%%/p"_ba;
        QTest::newRow("japanese") << u"/x/時計/p"_s << "/x/時計/p"_ba;
    }
    void execArgument() {
        QFETCH(QString, path);
        QFETCH(QByteArray, written);
        QCOMPARE(pyon::desktopExecArgument(path), written);
    }

    // The value is optional; what follows the option is its value unless it is an option.
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        // An int rather than the enum, since the error case has no enumerator.
        QTest::addColumn<int>("request");  // AutostartRequest, or -1 for a usage error
        using R = pyon::AutostartRequest;
        QTest::newRow("query") << QStringList{u"--autostart"_s} << int(R::Query);
        QTest::newRow("on") << QStringList{u"--autostart"_s, u"on"_s} << int(R::On);
        QTest::newRow("=off") << QStringList{u"--autostart=off"_s} << int(R::Off);
        QTest::newRow("query, then help")
            << QStringList{u"--autostart"_s, u"--help"_s} << int(R::Query);
        // An empty value after `=` is an error, unlike leaving the value out, which is a query.
        QTest::newRow("=") << QStringList{u"--autostart="_s} << -1;
        // The value is case-sensitive.
        QTest::newRow("ON") << QStringList{u"--autostart"_s, u"ON"_s} << -1;
        QTest::newRow("with --settings") << QStringList{u"--autostart"_s, u"--settings"_s} << -1;
        // The conflict is found with the other option in front as well.
        QTest::newRow("with --profile") << QStringList{u"--profile=x"_s, u"--autostart=on"_s} << -1;
        QTest::newRow("none") << QStringList{u"--settings"_s} << int(R::None);
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(int, request);
        const pyon::CommandLine line = pyon::parseCommandLine(args);
        // The error is looked at first; with one set, the parsed request does not count.
        QCOMPARE(line.error.isEmpty() ? int(line.autostart) : -1, request);
    }

    // on, the state, off: the entry's bytes, its removal, and nothing else in the
    // configuration folder or the home folder changes.
    void onAndOff_data() {
        QTest::addColumn<bool>("xdgConfigHome");  // set, or unset (~/.config is used)
        QTest::newRow("XDG_CONFIG_HOME") << true;
        QTest::newRow("~/.config") << false;
    }
    void onAndOff() {
        QFETCH(bool, xdgConfigHome);
        QTemporaryDir home;
        const QString config =
            xdgConfigHome ? home.filePath(u"conf"_s) : home.filePath(u".config"_s);
        // Another program's entry and a file of the clock's own are left alone.
        QVERIFY(QDir().mkpath(config + u"/autostart"_s));
        // Both folders exist before the first snapshot, so turning autostart on adds one file and
        // no folder that would stay behind after off.
        QVERIFY(QDir().mkpath(config + u"/pyonclock"_s));
        for (const QString& name : {u"autostart/other.desktop"_s, u"pyonclock/PYONCLOCK.INI"_s}) {
            QFile f(config + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("untouched\r\n");
        }
        // A null value makes RunProgram remove the variable, so a XDG_CONFIG_HOME from the
        // tester's session cannot leak in and the program falls back to HOME.
        const QMap<QString, QString> env{
            {u"HOME"_s, home.path()}, {u"XDG_CONFIG_HOME"_s, xdgConfigHome ? config : QString()}};
        const auto before = Snapshot(home.path());
        const QString entry = config + u'/' + kEntry;
        // Each call must succeed, print exactly this one line and leave stderr empty.
        auto autostart = [&](const QStringList& args, const QByteArray& line) {
            Ran ran = RunProgram(kProgram, args, env);
            QCOMPARE(ran.status, 0);
            QCOMPARE(ran.err, QByteArray());
            QCOMPARE(ran.out, line + '\n');
        };

        autostart({u"--autostart"_s}, "autostart is off");
        QCOMPARE(Snapshot(home.path()), before);

        autostart({u"--autostart"_s, u"on"_s},
                  "autostart is on: wrote " + QFile::encodeName(entry));
        auto after = Snapshot(home.path());
        // take() also removes the entry from the snapshot, so what remains must equal the state
        // before. A missing entry gives empty bytes and fails the next comparison.
        const QByteArray written = after.take(QDir(home.path()).relativeFilePath(entry));
        // Run from the build tree, the entry starts the program itself.
        const QByteArray program = QFile::encodeName(QFileInfo(kProgram).canonicalFilePath());
        QCOMPARE(written, ExpectedEntry(program, program));
        QCOMPARE(after, before);
        autostart({u"--autostart"_s}, "autostart is on: " + QFile::encodeName(entry));
        // Turned on again, it is the same entry.
        autostart({u"--autostart=on"_s}, "autostart is on: wrote " + QFile::encodeName(entry));

        autostart({u"--autostart"_s, u"off"_s},
                  "autostart is off: removed " + QFile::encodeName(entry));
        QCOMPARE(Snapshot(home.path()), before);
        autostart({u"--autostart"_s}, "autostart is off");
        // Turning it off twice is no error: the status is still 0 and only the message differs.
        autostart({u"--autostart"_s, u"off"_s},
                  "autostart is off: there was no " + QFile::encodeName(entry));
        QCOMPARE(Snapshot(home.path()), before);
    }

    // A desktop that turns the entry off by hiding it is believed.
    void hiddenEntryIsOff() {
        QTemporaryDir dir;
        const QString entry = dir.filePath(u"e.desktop"_s);
        QFile f(entry);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The line lands in the main group, and the blanks around `=` must not hide it from the
        // parser.
        f.write(ExpectedEntry("/usr/bin/pyonclock", "/usr/bin/pyonclock") + "Hidden = true\n");
        f.close();
        QVERIFY(!pyon::autostartIsOn(entry));
        // Opening with WriteOnly truncates, so the first version is gone.
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Here the key belongs to another group, so it says nothing about the entry itself.
        f.write(ExpectedEntry("/usr/bin/pyonclock", "/usr/bin/pyonclock") +
                "[Desktop Action x]\nHidden=true\n");
        f.close();
        QVERIFY(pyon::autostartIsOn(entry));
    }

    // Mistakes: a usage error (2) or a failed write (1), each in one line, nothing written.
    void mistakes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("configIsAFile");
        QTest::addColumn<int>("status");
        // Only the start of the message, since the text after "cannot write " varies.
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("bad value") << QStringList{u"--autostart"_s, u"yes"_s} << false << 2
                                   << "pyonclock: --autostart wants on or off, not 'yes'"_ba;
        QTest::newRow("with another option")
            << QStringList{u"--autostart"_s, u"on"_s, u"--time"_s, u"12:00:00"_s} << false << 2
            << "pyonclock: --autostart goes with no other option"_ba;
        // A plain file stands where the configuration folder should be, so no autostart folder can
        // be made beneath it.
        QTest::newRow("cannot write")
            << QStringList{u"--autostart"_s, u"on"_s} << true << 1 << "pyonclock: cannot write "_ba;
    }
    void mistakes() {
        QFETCH(QStringList, args);
        QFETCH(bool, configIsAFile);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        QTemporaryDir home;
        const QString config = home.filePath(u"conf"_s);
        if (configIsAFile) {
            QFile f(config);
            // Opening creates the empty file, which the snapshot then records.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // In the other rows the configuration folder does not exist yet, so even an empty folder
        // left by a refused command would show up.
        const auto before = Snapshot(home.path());
        Ran ran =
            RunProgram(kProgram, args, {{u"HOME"_s, home.path()}, {u"XDG_CONFIG_HOME"_s, config}});
        QCOMPARE(ran.status, status);
        QCOMPARE(ran.out, QByteArray());
        QVERIFY2(ran.err.startsWith(message) && ran.err.count('\n') == 1, ran.err.constData());
        QCOMPARE(Snapshot(home.path()), before);
    }
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "test_autostart.moc"
