// The Debian package, made by cpack from the build: the files it installs, its relations,
// lintian's verdict, and the clock run from the unpacked package.
#include <QtTest>

#include "InstalledClock.h"

using namespace Qt::StringLiterals;

class DebTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString deb_;

  private slots:
    void initTestCase() {
        Ran made = RunProgram(u"cpack"_s,
                              {u"--config"_s, QStringLiteral(PYON_BUILD_DIR "/CPackConfig.cmake"),
                               u"-G"_s, u"DEB"_s, u"-B"_s, dir_.path()},
                              {}, 240000);
        QVERIFY2(made.status == 0, (made.out + made.err).constData());
        const QStringList debs = QDir(dir_.path()).entryList({u"pyonclock_*.deb"_s}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        deb_ = dir_.filePath(debs.first());
    }

    // Exactly the files of an installation under /usr, owned by root.
    void installsTheFiles() {
        Ran listed = RunProgram(u"dpkg-deb"_s, {u"--contents"_s, deb_});
        QCOMPARE(listed.status, 0);
        QStringList files;
        for (const QByteArray& line : listed.out.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 6) continue;
            QCOMPARE(fields[1], "root/root"_ba);
            const QString path = QString::fromUtf8(fields[5]);
            if (!path.endsWith(u'/')) files << path.mid(2);  // "./usr/..."
        }
        files.sort();
        QStringList expected;
        for (const QString& file : ExpectedInstallation()) expected << u"usr/"_s + file;
        QCOMPARE(files, expected);
    }

    // The libraries it links come from dpkg-shlibdeps, libcanberra (loaded at the first
    // sound) is named by hand; the sound's driver and theme and the fonts are recommended.
    void relations_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("packages");
        QTest::newRow("Depends") << u"Depends"_s
                                 << QStringList{u"libqt6widgets6 (>="_s, u"libcanberra0 (>="_s,
                                                u"libxcb1"_s, u"libc6 (>="_s};
        QTest::newRow("Recommends")
            << u"Recommends"_s
            << QStringList{u"sound-theme-freedesktop"_s, u"fonts-ipafont-gothic"_s,
                           u"fonts-ipafont-mincho"_s, u"fonts-noto-cjk"_s, u"libcanberra-pulse"_s};
    }
    void relations() {
        QFETCH(QString, field);
        QFETCH(QStringList, packages);
        Ran shown = RunProgram(u"dpkg-deb"_s, {u"--field"_s, deb_, field});
        QCOMPARE(shown.status, 0);
        for (const QString& package : packages)
            QVERIFY2(shown.out.contains(package.toUtf8()), shown.out.constData());
    }

    // No maintainer scripts: nothing runs at installation, and a removal leaves no record.
    void hasNoMaintainerScripts() {
        Ran shown = RunProgram(u"dpkg-deb"_s, {u"--info"_s, deb_});
        QCOMPARE(shown.status, 0);
        for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
            QVERIFY2(!shown.out.contains(script), shown.out.constData());
    }

    void lintianFindsNoError() {
        Ran checked = RunProgram(u"lintian"_s, {u"--fail-on"_s, u"error"_s, deb_}, {}, 240000);
        QVERIFY2(
            checked.status == 0 && !checked.out.contains("\nE: ") && !checked.out.startsWith("E: "),
            checked.out.constData());
    }

    // Unpacked anywhere, the package's clock runs from its own folder there.
    void runsUnpacked() {
        const QString root = dir_.filePath(u"root"_s);
        QCOMPARE(RunProgram(u"dpkg-deb"_s, {u"-x"_s, deb_, root}).status, 0);
        DesktopProbe probe;
        QTemporaryDir config;
        QProcess clock;
        clock.start(
            root + u"/usr/bin/pyonclock"_s,
            {u"--profile"_s, WriteProfile(config, "DncFile=T_BLUE.DNC\r\nDanceRndSw= 0\r\n")});
        QVERIFY(clock.waitForStarted());
        QVERIFY2(WaitForClock(probe, true), "the unpacked clock shows its window");
        QCOMPARE(ExecutableOf(pid_t(clock.processId())),
                 QFileInfo(root + u"/usr/lib/pyonclock/pyonclock"_s).canonicalFilePath());
        QVERIFY2(waitFor([&] { return ClockShows(probe, 0x00ffff); }, 10000),
                 "the blue rabbit of the package's folder dances");
        clock.terminate();
        QVERIFY(clock.waitForFinished(5000));
        QVERIFY(WaitForClock(probe, false));
    }
};

QTEST_MAIN(DebTest)
#include "test_deb.moc"
