// A tick that can only draw runs at once for its moment half a second on: its picture goes
// to the desktop for that moment and Timer1 sleeps a whole second. Whatever happens before
// that moment undoes it, so that the event sees the clock as the last tick left it, and
// the tick runs again at its moment; a tick that could act never runs ahead.
#include <QtTest>

#include "RecordingCaptions.h"
#include "RecordingHost.h"
#include "clockwindow/Clock.h"
#include "settings/ProfileStore.h"

using namespace pyon;

namespace {

struct Quiet : SoundPlayer, SerialPorts, CompanionLink {
    void SndPlaySound(const QByteArray&) override {}
    bool isHeldOpen(int) override { return false; }
    WindowId FindWindow(const QByteArray&, const QByteArray*) override { return 0; }
    void SendMessage(WindowId, uint32_t, int32_t, int32_t) override {}
};

// The time of day to the millisecond: `t` and `msIntoSecond` are now.
struct MillisecondTime : FakeTime {
    int msIntoSecond = 100;
    std::optional<TimeOfDay> timeIn(int ms) override {
        const int s = t.hour * 3600 + t.minute * 60 + t.second + (msIntoSecond + ms) / 1000;
        return TimeOfDay{s / 3600 % 24, s / 60 % 60, s % 60};
    }
};

// A window and desktop that can queue pictures, as Form1 over X11Desktop does.
struct QueueingHost : RecordingHost {
    std::optional<uint32_t> queueFor;
    bool queued = false;
    QImage lastPut;  // the picture last put on the window now
    bool holdTimer1For(std::optional<int> ms) override {
        log(ms ? QStringLiteral("hold %1").arg(*ms) : QStringLiteral("release"));
        return true;
    }
    void queuePicturesFor(std::optional<uint32_t> at) override {
        queueFor = at;
        if (at) queued = true;
    }
    bool picturesQueued() override { return queued; }
    void letEventsRun() override {
        if (!queueFor) RecordingHost::letEventsRun();
    }
    void putPicture(const QImage& picture, int w, int h) override {
        if (queueFor) {
            log(QStringLiteral("putImageAt %1").arg(*queueFor));
            return;
        }
        lastPut = picture.copy();
        RecordingHost::putPicture(picture, w, h);
    }
    bool canQueueImages() override { return true; }
    void cancelQueuedImage(WindowId) override { log(QStringLiteral("cancel")); }
};

struct Fixture {
    QTemporaryDir dir;
    QueueingHost host;
    MillisecondTime time;
    Quiet quiet;
    ProfileStore profile{dir.filePath(QStringLiteral("PYONCLOCK.INI"))};
    Services services{time, quiet, quiet, quiet, host, profile};
    Program program;
    RecordingCaptions captions;
    std::unique_ptr<Clock> clock;

    Fixture() {
        time.t = {15, 0, 10};
        time.uptime = 10000;
        program.settings.DanceRndSw = kFalse;  // Timer2 has nothing to do
        program.settings.ClockForm = 1;
        program.dance.DanceLast = 5;
        for (int i = 0; i <= 5; ++i) program.dance.DanceData[size_t(i)] = int16_t(i);
        clock = std::make_unique<Clock>(program, services, host, host, captions);
        host.calls.clear();
    }
    ClockWindowRules& rules() { return clock->rules(); }
    QStringList calls(const QString& prefix) const {
        QStringList found;
        for (const QString& c : host.calls)
            if (c.startsWith(prefix)) found << c;
        return found;
    }
};

void anEvent() {
    QObject someone;
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&someone, &e);
}

}  // namespace

class TickAheadTest : public QObject {
    Q_OBJECT
  private slots:
    void aTickThatOnlyDrawsRunsAheadForItsMoment() {
        Fixture f;
        f.time.msIntoSecond = 700;  // the next tick's moment lies in the next second
        f.clock->timer1Fired(false);
        QCOMPARE(f.calls("put"), QStringList({"putPicture", "putImageAt 10500"}));
        QCOMPARE(f.calls("hold"), QStringList{"hold 1000"});
        QCOMPARE(f.rules().DancePos, 2);
        // It read the time of its moment, not of now.
        QCOMPARE(f.rules().angles.SecondAngle, HandAngles(15, 0, 11).SecondAngle);

        // Its moment come, the event is the later one's: nothing is undone.
        f.time.uptime = 10600;
        anEvent();
        QVERIFY(f.calls("cancel").isEmpty());
        QCOMPARE(f.rules().DancePos, 2);
    }

    void anEventBeforeItsMomentUndoesItAndItRunsAtItsMoment() {
        Fixture f;
        f.clock->timer1Fired(false);
        const HandAngleSet before = HandAngles(15, 0, 10);
        f.time.uptime = 10200;
        f.host.calls.clear();
        anEvent();
        QCOMPARE(f.host.calls, QStringList({"cancel", "hold 300"}));
        // As the tick at 10000 left it: one step, its picture on DisplayArea.
        QCOMPARE(f.rules().DancePos, 1);
        QCOMPARE(f.rules().angles.SecondAngle, before.SecondAngle);
        QCOMPARE(f.clock->stage().DisplayArea, f.host.lastPut);
        anEvent();  // undone once
        QCOMPARE(f.calls("cancel").size(), 1);

        // At its moment it runs as a tick of its own, and the next one runs ahead.
        f.time.uptime = 10500;
        f.host.calls.clear();
        f.clock->timer1Fired(true);
        QCOMPARE(f.calls("put"), QStringList({"putPicture", "putImageAt 11000"}));
        QCOMPARE(f.rules().DancePos, 3);
    }

    void aTickThatCanActDoesNotRunAhead_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a strike or the alarm can start at its moment") << "second 0";
        QTest::newRow("keeping in front") << "TopToWindow";
        QTest::newRow("dragged") << "dragging";
        QTest::newRow("a repaint waiting") << "repaint";
        QTest::newRow("Timer2 due before its moment") << "Timer2";
        QTest::newRow("Timer1 stopped") << "stopped";
    }
    void aTickThatCanActDoesNotRunAhead() {
        QFETCH(QString, what);
        Fixture f;
        if (what == "second 0") {
            f.time.t = {15, 59, 59};
            f.time.msIntoSecond = 600;
        } else if (what == "TopToWindow") {
            f.program.settings.TopToWindow = kTrue;
        } else if (what == "dragging") {
            f.rules().Dragging = true;
        } else if (what == "repaint") {
            f.clock->requestRepaint();
        } else if (what == "Timer2") {
            f.clock->Timer2.start(300);
        } else if (what == "stopped") {
            f.host.interval = 0;
        }
        f.host.calls.clear();
        f.clock->timer1Fired(false);
        QVERIFY(f.calls("putImageAt").isEmpty());
        QCOMPARE(f.calls("hold").size() + f.calls("release").size(), 1);
        QCOMPARE(f.calls("release").size(), 1);
        QCOMPARE(f.rules().DancePos, 1);
    }
};

QTEST_MAIN(TickAheadTest)
#include "test_tick_ahead.moc"
