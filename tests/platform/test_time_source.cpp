// --time: the clock runs as if the time of day had been the given one at start-up, and
// then advances in real time, to the millisecond.
#include <QtTest>

#include "platform/SystemTimeSource.h"

using namespace pyon;

class TimeSourceTest : public QObject {
    Q_OBJECT
  private slots:
    void nextSecondComesAfterAWholeSecond_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("nextHour");
        QTest::newRow("the hour") << 14 << 59 << 59 << 15;
        QTest::newRow("midnight") << 23 << 59 << 59 << 0;
    }
    void nextSecondComesAfterAWholeSecond() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(int, nextHour);
        // Start in the middle of a real second, where counting in whole seconds would go wrong.
        while (QDateTime::currentMSecsSinceEpoch() % 1000 < 400 ||
               QDateTime::currentMSecsSinceEpoch() % 1000 > 600)
            QThread::usleep(500);
        SystemTimeSource time;
        QElapsedTimer elapsed;
        time.startAt({hour, minute, second});
        elapsed.start();
        TimeOfDay now = time.now();
        QCOMPARE(now.hour, hour);
        QCOMPARE(now.second, second);
        while ((now = time.now()).second == second && elapsed.elapsed() < 3000)
            QThread::usleep(500);
        // Reached no sooner than a second after start-up (a whole-second offset would reach
        // it anywhere within that second).
        QVERIFY2(elapsed.elapsed() >= 980, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY2(elapsed.elapsed() <= 1500, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(now.hour, nextHour);
        QCOMPARE(now.minute, 0);
        QCOMPARE(now.second, 0);
    }
};

QTEST_GUILESS_MAIN(TimeSourceTest)
#include "test_time_source.moc"
