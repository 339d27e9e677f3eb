// STOP on the running clock: clicked during the noon strike (twelve strokes, twelve
// seconds), it ends the ringing at the next tick, and the きらきら stand-in hears the end.
// The round clock, STOP shown and all, has loaded no font.
#include <QtTest>

#include "StandInProcess.h"

class StopButtonTest : public QObject {
    Q_OBJECT
  private slots:
    void stopEndsTheStrike() {
        StandInProcess kira(QStringLiteral("pyon-kirakira"));
        QVERIFY(waitForWindow(pyonproto::kira::kClass, nullptr) != 0);
        QTemporaryDir folder;
        QProcess clock;
        clock.setProcessChannelMode(QProcess::ForwardedChannels);
        clock.start(
            QStringLiteral(PYON_PROGRAM_DIR "/pyonclock"),
            {QStringLiteral("--time"), QStringLiteral("11:59:58"), QStringLiteral("--profile"),
             folder.filePath(QStringLiteral("PYONCLOCK.INI"))});
        QVERIFY(clock.waitForStarted());
        const std::string title = pyonproto::pyonclock::kTitle;
        const uint32_t id = waitForWindow(pyonproto::pyonclock::kClass, &title);
        QVERIFY(id != 0);

        // The strike begins: STOP is shown at its place in the window's lower half.
        QVERIFY2(kira.waitForLines(1, 8000), qPrintable(kira.lines.join(u'|')));
        QCOMPARE(kira.lines.first(), QStringLiteral("0x0c00 %1 0").arg(id));
        const qint64 started = kira.since(0);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(clock.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QStringList fonts;
        for (const QByteArray& line : maps.readAll().split('\n'))
            if (line.contains("/fonts/") || line.contains("/fontconfig/")) fonts << line;
        QCOMPARE(fonts, QStringList());
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {"mousemove", "--sync", "--window", QString::number(id), "52",
                                    "89", "click", "1"}),
                 0);
        const QString end = QStringLiteral("0x0c01 0 0");
        QVERIFY2(QTest::qWaitFor([&] { return kira.lines.contains(end); }, 6000),
                 qPrintable(kira.lines.join(u'|')));
        // Well before the twelve strokes would have ended.
        const qint64 lasted = kira.since(kira.lines.indexOf(end)) - started;
        QVERIFY2(lasted < 6000, qPrintable(QString::number(lasted)));
        clock.terminate();
        QVERIFY(clock.waitForFinished(5000));
    }
};

QTEST_MAIN(StopButtonTest)
#include "test_stop_button.moc"
