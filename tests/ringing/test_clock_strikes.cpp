// The running clock strikes three at 15:00 with both stand-ins listening: the きらきら
// stand-in hears 0x0C00 with the clock's own window, the strokes and 0x0C01; the
// ふわっふわりん stand-in hears the pattern on each stroke. A stand-in that never reads
// its messages leaves the clock's strokes one second apart.
#include <QtTest>

#include "StandInProcess.h"

class ClockStrikesTest : public QObject {
    Q_OBJECT
  private slots:
    void threeOClock_data() {
        QTest::addColumn<bool>("fuwaHangs");
        QTest::newRow("both stand-ins listening") << false;
        QTest::newRow("the fuwafuwa stand-in hangs") << true;
    }
    void threeOClock() {
        QFETCH(bool, fuwaHangs);
        StandInProcess kira(QStringLiteral("pyon-kirakira"));
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"),
                            fuwaHangs ? QStringList{QStringLiteral("--hang")} : QStringList{});
        QVERIFY(WaitForWindow("TEMARI_ChildPyonPyon", nullptr) != 0);
        QVERIFY(WaitForWindow("TEMARI'S_FUWAFUWA", &kFuwaTitle) != 0);

        QTemporaryDir profile;
        QProcess clock;
        clock.setProcessChannelMode(QProcess::ForwardedChannels);
        clock.start(
            QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"),
            {QStringLiteral("--time"), QStringLiteral("14:59:58"), QStringLiteral("--profile"),
             profile.filePath(QStringLiteral("PYONCLOCK.INI"))});
        QVERIFY(clock.waitForStarted());
        const std::string title = "ぴょんぴょん時計";
        const uint32_t clockWindow = WaitForWindow("PyonClock", &title);
        QVERIFY(clockWindow != 0);

        QVERIFY2(kira.waitForLines(8, 12000), qPrintable(kira.lines.join(u'|')));
        clock.terminate();
        QVERIFY(clock.waitForFinished(5000));

        const QString stroke = "0x0c02 0 0", between = "0x0c02 2 0";
        QCOMPARE(kira.lines,
                 QStringList({QStringLiteral("0x0c00 %1 0").arg(clockWindow), stroke, between,
                              stroke, between, stroke, between, "0x0c01 0 0"}));
        if (fuwaHangs) {
            QVERIFY(fuwa.lines.isEmpty());
        } else {
            QCOMPARE(fuwa.lines, QStringList(3, QStringLiteral("0x0464 0 1")));
        }
        // Strokes a second apart, as the half-second tick strikes on every other tick.
        for (int i : {3, 5}) {
            const qint64 gap = kira.since(i) - kira.since(i - 2);
            QVERIFY2(gap > 700 && gap < 1300, qPrintable(QString::number(gap)));
        }
    }
};

QTEST_MAIN(ClockStrikesTest)
#include "test_clock_strikes.moc"
