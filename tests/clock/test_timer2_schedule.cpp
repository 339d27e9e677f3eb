// Timer2 sleeps through the firings at which nothing can act, and wakes at exactly the
// firing of its 300 ms beat at which the dance change or the caption-bar clock acts.
#include <QtTest>

#include "clockwindow/Timer2Schedule.h"

using namespace pyon;

namespace {

// The firing at which RandomDanceChange first acts when the timer wakes every 300 ms.
std::optional<uint32_t> FirstActingFiring(uint32_t origin, uint32_t now, const Settings& s,
                                          uint32_t last) {
    for (uint32_t k = (now - origin) / kTimer2Interval + 1; k < 200000; ++k) {
        const uint32_t firing = origin + k * kTimer2Interval;
        if (s.UseDegitalClock == kFalse) return firing;
        if (s.DanceRndSw == kFalse) return std::nullopt;
        if ((firing - last) / 1000.0 > s.DanceRndInterval) return firing;
    }
    return std::nullopt;
}

}  // namespace

class Timer2ScheduleTest : public QObject {
    Q_OBJECT
  private slots:
    void wakesAtTheActingFiring_data() {
        QTest::addColumn<uint32_t>("origin");
        QTest::addColumn<uint32_t>("now");
        QTest::addColumn<uint32_t>("last");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("rndSw");
        QTest::addColumn<int>("noCaptionClock");
        QTest::addColumn<int>("expected");  // ms of sleep, -1 for none
        // Start-up with the defaults: the first change comes at the firing after 30 s.
        QTest::newRow("defaults") << 1000u << 1000u << 1000u << 30 << -1 << -1 << 30300;
        // 30.0 s is not more than 30 s: the firing at exactly 30 s does not act.
        QTest::newRow("exactly the interval") << 0u << 0u << 0u << 30 << -1 << -1 << 30300;
        QTest::newRow("change overdue") << 0u << 50000u << 0u << 30 << -1 << -1 << 100;
        QTest::newRow("just between beats") << 0u << 29999u << 0u << 30 << -1 << -1 << 301;
        QTest::newRow("last change off the beat") << 0u << 1000u << 950u << 1 << -1 << -1 << 1100;
        QTest::newRow("uptime wraps")
            << 0xFFFFFF00u << 0xFFFFFF00u << 0xFFFFFF00u << 30 << -1 << -1 << 30300;
        QTest::newRow("beat across the wrap")
            << 0xFFFFF000u << 0x00000200u << 0x00000100u << 2 << -1 << -1 << 1992;
        QTest::newRow("interval 0 acts at every firing")
            << 0u << 10u << 10u << 0 << -1 << -1 << 290;
        QTest::newRow("negative interval") << 0u << 10u << 10u << -5 << -1 << -1 << 290;
        QTest::newRow("longest interval") << 0u << 0u << 0u << 32767 << -1 << -1 << 32767200;
        QTest::newRow("random change off") << 0u << 0u << 0u << 30 << 0 << -1 << -1;
        QTest::newRow("caption-bar clock on") << 0u << 10u << 0u << 30 << 0 << 0 << 290;
    }
    void wakesAtTheActingFiring() {
        QFETCH(uint32_t, origin);
        QFETCH(uint32_t, now);
        QFETCH(uint32_t, last);
        QFETCH(int, interval);
        QFETCH(int, rndSw);
        QFETCH(int, noCaptionClock);
        QFETCH(int, expected);
        Settings s;
        s.DanceRndInterval = int16_t(interval);
        s.DanceRndSw = int16_t(rndSw);
        s.UseDegitalClock = int16_t(noCaptionClock);

        const std::optional<uint32_t> sleep = timer2Sleep(origin, now, s, last);
        QCOMPARE(sleep ? int(*sleep) : -1, expected);
        // It is the firing a timer that woke every 300 ms would have acted at.
        const std::optional<uint32_t> firing = FirstActingFiring(origin, now, s, last);
        QCOMPARE(sleep.has_value(), firing.has_value());
        if (sleep) QCOMPARE(now + *sleep, *firing);
    }
};

QTEST_GUILESS_MAIN(Timer2ScheduleTest)
#include "test_timer2_schedule.moc"
