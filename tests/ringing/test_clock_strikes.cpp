// The running clock strikes three at 15:00 with both stand-ins listening: the きらきら
// stand-in hears 0x0C00 with the clock's own window, the strokes and 0x0C01; the
// ふわっふわりん stand-in hears the pattern on each stroke. A stand-in that never reads
// its messages leaves the clock's strokes one second apart. The sound libraries and Qt's
// image plugins stay out of the clock's process.
#include <QtTest>

#include "StandInProcess.h"

class ClockStrikesTest : public QObject {
    Q_OBJECT
  private slots:
    void strikes_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QByteArray>("profile");  // empty: no profile file, the defaults
        QTest::addColumn<bool>("fuwaHangs");
        QTest::addColumn<QStringList>("kiraHears");  // %1: the clock's window
        QTest::addColumn<int>("fuwaStrokes");
        const QString stroke = "0x0c02 0 0", between = "0x0c02 2 0", end = "0x0c01 0 0";
        const QStringList three = {"0x0c00 %1 0", stroke, between, stroke,
                                   between,       stroke, between, end};
        QTest::newRow("three o'clock") << "14:59:58" << QByteArray() << false << three << 3;
        QTest::newRow("three o'clock, the fuwafuwa stand-in hangs")
            << "14:59:58" << QByteArray() << true << three << 0;
        QTest::newRow("the alarm from the profile, blank-padded")
            << "07:29:58"
            << QByteArray(
                   "[PYON PYON CLOCK]\r\nAlarmTime= 730\r\nAlarmSwitch=-1\r\n"
                   "AlarmRingCount= 4\r\n")
            << false << QStringList{stroke, between, stroke, between, end} << 2;
    }
    void strikes() {
        QFETCH(QString, time);
        QFETCH(QByteArray, profile);
        QFETCH(bool, fuwaHangs);
        QFETCH(QStringList, kiraHears);
        QFETCH(int, fuwaStrokes);
        StandInProcess kira(QStringLiteral("pyon-kirakira"));
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"),
                            fuwaHangs ? QStringList{QStringLiteral("--hang")} : QStringList{});
        QVERIFY(waitForWindow(pyonproto::kira::kClass, nullptr) != 0);
        QVERIFY(waitForWindow(pyonproto::fuwa::kClass, &kFuwaTitle) != 0);

        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("PYONCLOCK.INI"));
        if (!profile.isEmpty()) {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(profile);
        }
        QProcess clock;
        clock.setProcessChannelMode(QProcess::ForwardedChannels);
        clock.start(QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"),
                    {QStringLiteral("--time"), time, QStringLiteral("--profile"), ini});
        QVERIFY(clock.waitForStarted());
        const uint32_t clockWindow = waitForClockWindow();
        QVERIFY(clockWindow != 0);

        QVERIFY2(kira.waitForLines(int(kiraHears.size()), 12000),
                 qPrintable(kira.lines.join(u'|')));
        // And nothing more, while the clock goes on ticking.
        const qsizetype heard = kira.lines.size();
        QVERIFY2(
            holdsFor([&] { return kira.lines.size() == heard; }, 400, PictureChanges(clockWindow)),
            qPrintable(kira.lines.join(u'|')));
        // The strokes sounded through the sound helper: the clock itself never mapped the
        // sound libraries, nor any of Qt's image format plugins for its pictures.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(clock.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char* library : {"libcanberra", "libpulse", "libsndfile", "/imageformats/"})
            QVERIFY2(!mapped.contains(library), library);
        clock.terminate();
        QVERIFY(clock.waitForFinished(5000));

        for (QString& line : kiraHears) {
            if (line.contains(u'%')) line = line.arg(clockWindow);
        }
        QCOMPARE(kira.lines, kiraHears);
        QCOMPARE(fuwa.lines, QStringList(fuwaStrokes, QStringLiteral("0x0464 0 1")));
        // Strokes a second apart, as the half-second tick strikes on every other tick.
        const qsizetype first = kira.lines.indexOf(QStringLiteral("0x0c02 0 0"));
        for (qsizetype i = first + 2; i < kira.lines.size() - 1; i += 2) {
            const qint64 gap = kira.since(i) - kira.since(i - 2);
            QVERIFY2(gap > 700 && gap < 1300, qPrintable(QString::number(gap)));
        }
    }
};

QTEST_MAIN(ClockStrikesTest)
#include "test_clock_strikes.moc"
