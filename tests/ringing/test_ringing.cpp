// The alarm and the time signals against recording fakes and a fake clock: the start
// checks and the ringing step, tick by tick, and the bell picture on real pixels.
#include <QtTest>

#include "RecordingFakes.h"

using namespace pyon;

namespace {

struct Rig {
    fakes::Events events;
    Settings settings;
    RingState state;
    fakes::Host host{events};
    fakes::Sound sound{events};
    fakes::Ports ports;
    fakes::Companions companions{events};
    Ringer ringer{settings, state, host, sound, ports, companions};
    QImage display{104, 98, QImage::Format_RGB32};
    PoseSheet sheet;

    Rig() {
        settings.AlarmWaveFile = "strike.wav";
        display.fill(Qt::gray);
        QImage white(520, 131, QImage::Format_RGB32);
        white.fill(Qt::white);
        sheet = PoseSheet(white);
    }

    // Runs the clock from `from` (seconds of the day) for `seconds` seconds, two ticks a
    // second, the way the tick calls the ringing; `onTick` runs before each tick.
    void run(int from, int seconds, const std::function<void(int)>& onTick = {}) {
        for (int s = from; s < from + seconds; ++s) {
            for (int half = 0; half < 2; ++half) {
                events.tick = 2 * s + half;
                if (onTick) onTick(events.tick);
                const int t = s % 86400;
                ringer.startChecks({t / 3600, t / 60 % 60, t % 60});
                if (state.Ringing) ringer.ringingStep(display, sheet);
            }
        }
    }
};

int At(int h, int m, int s) { return h * 3600 + m * 60 + s; }

// Two ticks a second from `from` up to `to` (seconds of the day), the ticks of a clock that
// runs on time.
QList<int> OnTime(int from, int to) {
    QList<int> ticks;
    for (int s = from; s < to; ++s) ticks << s % 86400 << s % 86400;
    return ticks;
}

// Runs the ticks given as the seconds of the day each one reads, one after another.
void RunTicks(Rig& rig, const QList<int>& ticks) {
    for (int i = 0; i < ticks.size(); ++i) {
        rig.events.tick = i;
        const int t = ticks[i];
        rig.ringer.startChecks({t / 3600, t / 60 % 60, t % 60});
        if (rig.state.Ringing) rig.ringer.ringingStep(rig.display, rig.sheet);
    }
}

// One ringing's events: from "stop 1" up to its 0x0C01.
struct Ringing {
    int startTick = 0;
    QStringList events;
    QList<int> ticks;
    int count(const QString& e) const { return int(events.count(e)); }
};

QList<Ringing> SplitRingings(const fakes::Events& events) {
    QList<Ringing> ringings;
    for (qsizetype i = 0; i < events.list.size(); ++i) {
        if (events.list[i] == "stop 1") ringings.append({events.at[i], {}, {}});
        if (ringings.isEmpty()) continue;
        ringings.last().events << events.list[i];
        ringings.last().ticks << events.at[i];
    }
    return ringings;
}

const QString kStroke = "kira 0x0c02 0 0";
const QString kBetween = "kira 0x0c02 2 0";
const QString kSound = "sound strike.wav";
const QString kFuwa = "fuwa 0x0464 0 1";
const QString kEnd = "kira 0x0c01 0 0";

// The events of one stroke of a time signal with everything switched on.
QStringList SignalStroke() { return {kStroke, kSound, kFuwa, kBetween}; }

QStringList Repeat(const QStringList& part, int times) {
    QStringList all;
    for (int i = 0; i < times; ++i) all << part;
    return all;
}

QStringList Start(const QString& kiraStart = {}) {
    QStringList s{"stop 1", "events"};
    if (!kiraStart.isEmpty()) s << kiraStart;
    return s;
}
const QStringList kEndStep = {"stop 0", "events", kEnd};

// "TimeBeep=0 AlarmTime= 730 COM2=held kira=gone": the settings and the world of one case.
// A value runs up to the next " Name=" (so AlarmTime may hold blanks).
void Apply(Rig& rig, const QString& change) {
    static const QRegularExpression item(QStringLiteral("(\\w+)=(.*?)(?= \\w+=|$)"));
    for (auto it = item.globalMatch(change); it.hasNext();) {
        const auto m = it.next();
        const QString key = m.captured(1);
        const QByteArray value = m.captured(2).toUtf8();
        Settings& s = rig.settings;
        if (key == "AlarmTime")
            s.AlarmTime = value;
        else if (key == "AlarmSwitch")
            s.AlarmSwitch = int16_t(value.toInt());
        else if (key == "AlarmRingCount")
            s.AlarmRingCount = int16_t(value.toInt());
        else if (key == "AlarmWaveStandard")
            s.AlarmWaveStandard = int16_t(value.toInt());
        else if (key == "TimeBeep")
            s.TimeBeep = int16_t(value.toInt());
        else if (key == "KiraSwitch")
            s.KiraSwitch = int16_t(value.toInt());
        else if (key == "MouseLink")
            s.MouseLink = int16_t(value.toInt());
        else if (key == "MousePattern")
            s.MousePattern = int16_t(value.toInt());
        else if (key == "UseSerialCheck")
            s.UseSerialCheck = int16_t(value.toInt());
        else if (key.startsWith("COM"))
            rig.ports.held.insert(key.mid(3).toInt());
        else if (key == "kira")
            rig.companions.kiraRunning = false;
        else if (key == "fuwa")
            rig.companions.fuwaRunning = false;
        else
            QFAIL(qPrintable("unknown change " + key));
    }
}

// The bell's shape inside its 50 x 63 cell.
QRect BellShape() { return QRect(10, 12, 30, 40); }

// A frame sheet of the given size with the bell cells where the clock looks for them:
// phase 0 red, phase 1 blue; everything else on the sheet is green, so a read from the
// wrong place shows.
QImage BellSheet(int width, int height) {
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(qRgb(0, 255, 0));
    for (int phase = 0; phase < 2; ++phase) {
        const int y = 1 + 65 * phase;
        for (int dy = 0; dy < 63; ++dy) {
            for (int dx = 0; dx < 50; ++dx) {
                const bool inShape = BellShape().contains(dx, dy);
                if (469 + dx < width && y + dy < height) {
                    sheet.setPixel(469 + dx, y + dy, inShape ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
                }
                if (417 + dx < width && y + dy < height) {
                    sheet.setPixel(417 + dx, y + dy,
                                   !inShape     ? qRgb(0, 0, 0)
                                   : phase == 0 ? qRgb(255, 0, 0)
                                                : qRgb(0, 0, 255));
                }
            }
        }
    }
    return sheet;
}

}  // namespace

class RingingTest : public QObject {
    Q_OBJECT
  private slots:
    void wholeDay() {
        Rig rig;
        rig.run(0, 86400);
        const QList<Ringing> ringings = SplitRingings(rig.events);
        QCOMPARE(ringings.size(), 48);
        for (int i = 0; i < 48; ++i) {
            const Ringing& r = ringings[i];
            const int hour = i / 2;
            const bool full = i % 2 == 0;
            QCOMPARE(r.startTick, 2 * At(hour, full ? 0 : 30, 0));
            const int strokes = full ? (hour % 12 == 0 ? 12 : hour % 12) : 1;
            const QString kiraStart =
                full ? QStringLiteral("kira 0x0c00 %1 0").arg(fakes::kClockWindow)
                     : QStringLiteral("kira 0x0c00 0 0");
            QCOMPARE(r.events, Start(kiraStart) + Repeat(SignalStroke(), strokes) + kEndStep);
            // One stroke a second, from the tick that started the ringing on.
            QList<int> strokeTicks, expected;
            for (qsizetype e = 0; e < r.events.size(); ++e) {
                if (r.events[e] == kStroke) strokeTicks << r.ticks[e];
            }
            for (int k = 0; k < strokes; ++k) expected << r.startTick + 2 * k;
            QCOMPARE(strokeTicks, expected);
        }
        QCOMPARE(rig.state.RingPhase, int16_t(0));
        QVERIFY(!rig.host.stopVisible);
    }

    // The player gets ready in the four ticks before a minute that may ring with sound,
    // and at no other time.
    void soundPreparedAhead_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("minutes");  // the minutes of the day prepared for
        QList<int> strikes;
        for (int m = 0; m < 24 * 60; m += 30) strikes << m;
        QTest::newRow("time signals") << "" << strikes;
        QTest::newRow("TimeBeep off") << "TimeBeep=0" << QList<int>{};
        QTest::newRow("TimeBeep off, an alarm at 7:15")
            << "TimeBeep=0 AlarmSwitch=-1 AlarmTime= 715" << QList<int>{7 * 60 + 15};
        QTest::newRow("TimeBeep off, an alarm at midnight")
            << "TimeBeep=0 AlarmSwitch=-1 AlarmTime= 0 0" << QList<int>{0};
    }
    void soundPreparedAhead() {
        QFETCH(QString, change);
        QFETCH(QList<int>, minutes);
        Rig rig;
        Apply(rig, change);
        rig.run(0, 86400);
        QList<int> expected;
        for (int m : minutes) {
            const int before = (m == 0 ? 24 * 60 : m) * 60 - 2;  // second 58 of the minute before
            for (int t = 2 * before; t < 2 * before + 4; ++t) expected << t;
        }
        std::sort(expected.begin(), expected.end());
        QCOMPARE(rig.sound.preparedAt, expected);
    }

    // One ringing from its start to its end, as the exact sequence of what it did.
    void ringing_data() {
        QTest::addColumn<QString>("change");  // what differs from the default settings
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("expected");

        const QString hourly1 = QStringLiteral("kira 0x0c00 %1 0").arg(fakes::kClockWindow);
        const QString half = "kira 0x0c00 0 0";
        const QStringList silentStroke = {kStroke, kFuwa, kBetween};
        const QStringList ownWave = {kBetween, kSound, kBetween};

        QTest::newRow("half hour")
            << "" << At(13, 29, 58) << Start(half) + SignalStroke() + kEndStep;
        QTest::newRow("one o'clock")
            << "" << At(0, 59, 59) << Start(hourly1) + SignalStroke() + kEndStep;
        QTest::newRow("TimeBeep off: a silent signal")
            << "TimeBeep=0" << At(13, 29, 58) << Start(half) + silentStroke + kEndStep;
        QTest::newRow("KiraSwitch off: only the end")
            << "KiraSwitch=0" << At(13, 29, 58)
            << QStringList{"stop 1", "events", kSound, kFuwa, "stop 0", "events", kEnd};
        QTest::newRow("MouseLink off")
            << "MouseLink=0" << At(13, 29, 58)
            << Start(half) + QStringList{kStroke, kSound, kBetween} + kEndStep;
        QTest::newRow("no companions running")
            << "kira=gone fuwa=gone" << At(13, 29, 58)
            << QStringList{"stop 1", "events", kSound, "stop 0", "events"};
        QTest::newRow("MousePattern -1 travels signed")
            << "MousePattern=-1" << At(13, 29, 58)
            << Start(half) + QStringList{kStroke, kSound, "fuwa 0x0464 -1 1", kBetween} + kEndStep;
        QTest::newRow("COM2 held: no sound")
            << "COM2=held" << At(13, 29, 58) << Start(half) + silentStroke + kEndStep;
        QTest::newRow("COM9 held, UseSerialCheck off: sound")
            << "COM9=held UseSerialCheck=0" << At(13, 29, 58)
            << Start(half) + SignalStroke() + kEndStep;
        QTest::newRow("standard alarm, two strokes")
            << "AlarmSwitch=-1 AlarmTime= 730 AlarmRingCount=4" << At(7, 29, 58)
            << Start() + Repeat(SignalStroke(), 2) + kEndStep;
        QTest::newRow("standard alarm, TimeBeep off: silent")
            << "AlarmSwitch=-1 AlarmTime= 730 AlarmRingCount=4 TimeBeep=0" << At(7, 29, 58)
            << Start() + Repeat(silentStroke, 2) + kEndStep;
        QTest::newRow("own-wave alarm sounds whatever TimeBeep says")
            << "AlarmSwitch=-1 AlarmTime= 730 AlarmRingCount=4 TimeBeep=0 AlarmWaveStandard=0"
            << At(7, 29, 58) << Start() + Repeat(ownWave, 2) + kEndStep;
        QTest::newRow("own-wave alarm, COM1 held: bell and messages only")
            << "AlarmSwitch=-1 AlarmTime= 730 AlarmRingCount=4 AlarmWaveStandard=0 COM1=held"
            << At(7, 29, 58) << Start() + Repeat({kBetween}, 4) + kEndStep;
        QTest::newRow("the alarm wins over the hour")
            << "AlarmSwitch=-1 AlarmTime= 900 AlarmRingCount=4" << At(8, 59, 58)
            << Start() + Repeat(SignalStroke(), 2) + kEndStep;
        QTest::newRow("12 0 is noon")
            << "AlarmSwitch=-1 AlarmTime=12 0 AlarmRingCount=2 AlarmWaveStandard=0"
            << At(11, 59, 58) << Start() + QStringList{kBetween, kSound, kBetween} + kEndStep;
        QTest::newRow("AlarmSwitch off: the hour strikes")
            << "AlarmTime= 100 AlarmRingCount=4" << At(0, 59, 59)
            << Start(hourly1) + SignalStroke() + kEndStep;
        QTest::newRow("malformed AlarmTime never rings: the hour strikes")
            << "AlarmSwitch=-1 AlarmTime=1:00 AlarmRingCount=4" << At(0, 59, 59)
            << Start(hourly1) + SignalStroke() + kEndStep;
        // A hand-edited count of 0 ends on its first step: one stroke, and neither the
        // alarm nor the hour starts again in the ticks left of that second.
        QTest::newRow("AlarmRingCount 0 at nine")
            << "AlarmSwitch=-1 AlarmTime= 900 AlarmRingCount=0" << At(8, 59, 58)
            << Start() + QStringList{kStroke, kSound, kFuwa} + kEndStep;
        QTest::newRow("AlarmRingCount -6 at nine")
            << "AlarmSwitch=-1 AlarmTime= 900 AlarmRingCount=-6" << At(8, 59, 58)
            << Start() + QStringList{kStroke, kSound, kFuwa} + kEndStep;
    }
    void ringing() {
        QFETCH(QString, change);
        QFETCH(int, from);
        QFETCH(QStringList, expected);
        Rig rig;
        Apply(rig, change);
        rig.run(from, 62);  // past the end of the minute: nothing may start again
        QCOMPARE(rig.events.list, expected);
        QVERIFY(!rig.state.Ringing);
        QCOMPARE(rig.state.RingTicks, int16_t(0));
        QVERIFY(!rig.state.AlarmRinging);
        QVERIFY(!rig.host.stopVisible);
    }

    // Every count the profile can hold ends its ringing, with the end message, on the
    // tick its count gives; a count of 0 or less ends on the first step, after one stroke.
    void everyStoredCountEnds_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("-32768 (32768 as stored)") << -32768;
        QTest::newRow("-1") << -1;
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("20") << 20;
        QTest::newRow("32767") << 32767;
    }
    void everyStoredCountEnds() {
        QFETCH(int, count);
        Rig rig;
        rig.settings.AlarmSwitch = kTrue;
        rig.settings.AlarmTime = " 130";
        rig.settings.AlarmRingCount = int16_t(count);
        const int ticks = std::max(count, 1);
        rig.run(At(1, 30, 0), ticks / 2 + 2);
        const QList<Ringing> ringings = SplitRingings(rig.events);
        QVERIFY(!ringings.isEmpty());
        const Ringing& alarm = ringings.first();
        QCOMPARE(alarm.startTick, 2 * At(1, 30, 0));
        QCOMPARE(alarm.events.mid(alarm.events.size() - 3), kEndStep);
        QCOMPARE(alarm.ticks.last(), alarm.startTick + ticks - 1);
        QCOMPARE(alarm.count(kSound), (ticks + 1) / 2);
        QVERIFY(!rig.state.Ringing);
        QCOMPARE(rig.state.RingTicks, int16_t(0));
    }

    // A tick held up across second 0 (a busy machine, a wait on the GUI thread) still
    // starts what rings then, on the first tick after it, up to a minute late and once;
    // after a longer gap, or the clock set back, nothing rings for what was passed.
    void lateTicks_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<QStringList>("started");  // each ringing: its tick's time, strokes
        const QString alarm = "AlarmSwitch=-1 AlarmTime= 730 AlarmRingCount=8";
        auto stall = [](int before, int after) {
            return OnTime(before - 2, before + 1) + OnTime(after, after + 30);
        };
        QTest::newRow("on time") << "" << OnTime(At(14, 59, 58), At(15, 0, 30))
                                 << QStringList{"15:00:00 x3"};
        QTest::newRow("a stall across the hour")
            << "" << stall(At(14, 59, 59), At(15, 0, 1)) << QStringList{"15:00:01 x3"};
        QTest::newRow("a stall across the half hour")
            << "" << stall(At(13, 29, 59), At(13, 30, 2)) << QStringList{"13:30:02 x1"};
        QTest::newRow("a stall across the alarm")
            << alarm << stall(At(7, 29, 59), At(7, 30, 1)) << QStringList{"07:30:01 x4"};
        QTest::newRow("a stall across midnight")
            << "" << stall(At(23, 59, 59), At(0, 0, 3)) << QStringList{"00:00:03 x12"};
        QTest::newRow("59 seconds late")
            << "" << stall(At(14, 59, 59), At(15, 0, 58)) << QStringList{"15:00:58 x3"};
        QTest::newRow("a gap of over a minute")
            << "" << stall(At(14, 59, 30), At(15, 0, 31)) << QStringList{};
        QTest::newRow("a suspend of hours, the alarm's minute included")
            << alarm << stall(At(2, 0, 10), At(7, 30, 5)) << QStringList{};
        QTest::newRow("set back across the hour: it strikes when it comes")
            << "" << OnTime(At(15, 0, 20), At(15, 0, 22)) + OnTime(At(14, 59, 50), At(15, 0, 30))
            << QStringList{"15:00:00 x3"};
        QTest::newRow("set back into the minute it struck: not again")
            << "" << OnTime(At(14, 59, 59), At(15, 0, 10)) + OnTime(At(15, 0, 0), At(15, 0, 30))
            << QStringList{"15:00:00 x3"};
        QTest::newRow("set back into the minute a late strike came: not again")
            << "" << stall(At(14, 59, 59), At(15, 0, 3)) + OnTime(At(15, 0, 1), At(15, 0, 20))
            << QStringList{"15:00:03 x3"};
        // The alarm wins, ends on its first step, and the hour does not follow it.
        QTest::newRow("a late alarm of 0 ticks at nine")
            << "AlarmSwitch=-1 AlarmTime= 900 AlarmRingCount=0" << stall(At(8, 59, 59), At(9, 0, 2))
            << QStringList{"09:00:02 x1"};
    }
    void lateTicks() {
        QFETCH(QString, change);
        QFETCH(QList<int>, ticks);
        QFETCH(QStringList, started);
        Rig rig;
        Apply(rig, change);
        RunTicks(rig, ticks);
        QStringList seen;
        for (const Ringing& r : SplitRingings(rig.events)) {
            const int t = ticks[r.startTick];
            seen << QStringLiteral("%1:%2:%3 x%4")
                        .arg(t / 3600, 2, 10, QChar(u'0'))
                        .arg(t / 60 % 60, 2, 10, QChar(u'0'))
                        .arg(t % 60, 2, 10, QChar(u'0'))
                        .arg(r.count(kStroke));
        }
        QCOMPARE(seen, started);
        QVERIFY(!rig.state.Ringing);
    }

    // An alarm of 200 strokes from 8:59 swallows the nine o'clock signal; the half hour
    // after it strikes as usual.
    void signalInsideALongAlarmIsSkipped() {
        Rig rig;
        Apply(rig, "AlarmSwitch=-1 AlarmTime= 859 AlarmRingCount=400");
        rig.run(At(8, 58, 59), 33 * 60);
        const QList<Ringing> ringings = SplitRingings(rig.events);
        QCOMPARE(ringings.size(), 2);
        QCOMPARE(ringings[0].startTick, 2 * At(8, 59, 0));
        QCOMPARE(ringings[0].count(kStroke), 200);
        QCOMPARE(ringings[0].count(QStringLiteral("kira 0x0c00 %1 0").arg(fakes::kClockWindow)), 0);
        QCOMPARE(ringings[0].events.mid(ringings[0].events.size() - 3), kEndStep);
        QCOMPARE(ringings[1].startTick, 2 * At(9, 30, 0));
        QCOMPARE(ringings[1].events, Start("kira 0x0c00 0 0") + SignalStroke() + kEndStep);
    }

    // STOP at 15:00 after `ticks` ringing steps (0: clicked while the start step lets
    // the window's events run): at most one more stroke, the end step and its 0x0C01.
    void stop_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("kira");
        QTest::addColumn<int>("strokes");
        QTest::newRow("inside the start step") << 0 << "on" << 1;
        QTest::newRow("after the first stroke") << 1 << "on" << 1;
        QTest::newRow("after a whole stroke") << 2 << "on" << 2;
        QTest::newRow("after three ticks") << 3 << "on" << 2;
        QTest::newRow("KiraSwitch off still ends with 0x0C01") << 3 << "off" << 2;
    }
    void stop() {
        QFETCH(int, ticks);
        QFETCH(QString, kira);
        QFETCH(int, strokes);
        Rig rig;
        rig.settings.KiraSwitch = kira == "on" ? kTrue : kFalse;
        const int start = 2 * At(15, 0, 0);
        if (ticks == 0) rig.host.pendingClick = [&] { rig.ringer.pressStop(); };
        rig.run(At(14, 59, 59), 62, [&](int tick) {
            if (ticks > 0 && tick == start + ticks) rig.ringer.pressStop();
        });
        const QList<Ringing> ringings = SplitRingings(rig.events);
        QCOMPARE(ringings.size(), 1);
        QCOMPARE(ringings[0].count(kSound), strokes);
        const QStringList& e = ringings[0].events;
        QCOMPARE(e.mid(e.size() - 3), kEndStep);
        QCOMPARE(ringings[0].ticks.last(), start + ticks);  // ended on the next tick
        QVERIFY(!rig.host.stopVisible);
        QVERIFY(!rig.state.Ringing);
    }

    // A hand-edited odd count: 5 ticks give 3 strokes and leave RingPhase at 1, so the
    // next ringing begins with a silent tick and strikes half a second later.
    void oddAlarmRingCountShiftsTheNextRinging() {
        Rig rig;
        Apply(rig, "AlarmSwitch=-1 AlarmTime= 730 AlarmRingCount=5");
        rig.run(At(7, 29, 59), 31 * 60 + 2);
        const QList<Ringing> ringings = SplitRingings(rig.events);
        QCOMPARE(ringings.size(), 2);
        QCOMPARE(ringings[0].count(kSound), 3);
        QCOMPARE(rig.state.RingPhase, int16_t(1));
        QCOMPARE(ringings[1].events,
                 Start(QStringLiteral("kira 0x0c00 %1 0").arg(fakes::kClockWindow)) +
                     Repeat({kBetween, kStroke, kSound, kFuwa}, 8) + kEndStep);
        QCOMPARE(ringings[1].ticks[ringings[1].events.indexOf(kStroke)], ringings[1].startTick + 1);
    }

    void alarmTime_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("hour");  // -1: no alarm time
        QTest::addColumn<int>("minute");
        QTest::newRow("blank-padded hour") << QByteArray(" 730") << 7 << 30;
        QTest::newRow("blank-padded minute") << QByteArray("12 0") << 12 << 0;
        QTest::newRow("both padded") << QByteArray(" 0 5") << 0 << 5;
        QTest::newRow("zero-padded") << QByteArray("0705") << 7 << 5;
        QTest::newRow("last minute of the day") << QByteArray("2359") << 23 << 59;
        QTest::newRow("three characters") << QByteArray("730") << -1 << 0;
        QTest::newRow("five characters") << QByteArray(" 730 ") << -1 << 0;
        QTest::newRow("empty") << QByteArray() << -1 << 0;
        QTest::newRow("colon") << QByteArray("7:30") << -1 << 0;
        QTest::newRow("trailing blank in the hour") << QByteArray("7 30") << -1 << 0;
        QTest::newRow("no hour") << QByteArray("  30") << -1 << 0;
        QTest::newRow("hour 24") << QByteArray("2400") << -1 << 0;
        QTest::newRow("minute 60") << QByteArray("1260") << -1 << 0;
        QTest::newRow("sign") << QByteArray("-130") << -1 << 0;
    }
    void alarmTime() {
        QFETCH(QByteArray, text);
        QFETCH(int, hour);
        QFETCH(int, minute);
        auto parsed = parseAlarmTime(text);
        QCOMPARE(parsed.has_value(), hour >= 0);
        if (parsed) {
            QCOMPARE(parsed->hour, hour);
            QCOMPARE(parsed->minute, minute);
        }
    }

    // The bell: a black bell shape on a white mask (AND), a coloured bell on black (OR).
    void bellPicture_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("clockForm");
        QTest::addColumn<int>("sheetFormat");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("bell");
        QTest::newRow("phase 0, round face")
            << 0 << 0 << int(QImage::Format_RGB32) << QPoint(27, 15) << qRgb(255, 0, 0);
        QTest::newRow("phase 1, square face")
            << 1 << 1 << int(QImage::Format_RGB32) << QPoint(27, 15) << qRgb(0, 0, 255);
        QTest::newRow("digital face")
            << 0 << 2 << int(QImage::Format_RGB32) << QPoint(27, 5) << qRgb(255, 0, 0);
        QTest::newRow("8-bit sheet, as read from a bitmap")
            << 1 << 0 << int(QImage::Format_Indexed8) << QPoint(27, 15) << qRgb(0, 0, 255);
    }
    void bellPicture() {
        QFETCH(int, phase);
        QFETCH(int, clockForm);
        QFETCH(int, sheetFormat);
        QFETCH(QPoint, at);
        QFETCH(QRgb, bell);
        Rig rig;
        QImage picture = BellSheet(520, 131);
        if (sheetFormat == QImage::Format_Indexed8) {
            picture = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        }
        rig.sheet = PoseSheet(picture);
        rig.settings.ClockForm = int16_t(clockForm);
        rig.state = {2, int16_t(phase), true, false};
        rig.ringer.ringingStep(rig.display, rig.sheet);

        const QRgb grey = QColor(Qt::gray).rgb();
        const QRect cell(at, QSize(50, 63));
        const QRect shape = BellShape().translated(at);
        for (int y = 0; y < rig.display.height(); ++y) {
            for (int x = 0; x < rig.display.width(); ++x) {
                const QRgb want = shape.contains(x, y) ? bell : grey;
                if (rig.display.pixel(x, y) != want) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 (%3 the cell) is %4, not %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(cell.contains(x, y) ? "inside" : "outside")
                                         .arg(rig.display.pixel(x, y), 8, 16)
                                         .arg(want, 8, 16)));
                }
            }
        }
    }

    // Sheets without the bell cells, or with only part of them: what is there is drawn,
    // nothing is read beyond the sheet, and the ringing goes on.
    void bellFromAShortSheet_data() {
        QTest::addColumn<QSize>("sheet");
        QTest::addColumn<int>("columns");  // of the bell that appear
        QTest::addColumn<int>("rows");
        QTest::newRow("null sheet") << QSize() << 0 << 0;
        QTest::newRow("too narrow for the mask") << QSize(469, 131) << 0 << 0;
        QTest::newRow("mask cut after 20 columns") << QSize(489, 131) << 20 << 63;
        QTest::newRow("cut after 30 rows") << QSize(520, 31) << 50 << 30;
    }
    void bellFromAShortSheet() {
        QFETCH(QSize, sheet);
        QFETCH(int, columns);
        QFETCH(int, rows);
        Rig rig;
        rig.sheet =
            PoseSheet(sheet.isValid() ? BellSheet(sheet.width(), sheet.height()) : QImage());
        rig.state = {2, 0, true, false};
        rig.ringer.ringingStep(rig.display, rig.sheet);
        QImage expected(104, 98, QImage::Format_RGB32);
        expected.fill(Qt::gray);
        const QRect drawn = QRect(27, 15, columns, rows) & BellShape().translated(27, 15);
        for (int y = drawn.top(); y <= drawn.bottom() && columns > 0; ++y) {
            for (int x = drawn.left(); x <= drawn.right(); ++x)
                expected.setPixel(x, y, qRgb(255, 0, 0));
        }
        QCOMPARE(rig.display, expected);
        QCOMPARE(rig.state.RingTicks, int16_t(1));
        QCOMPARE(rig.events.list, QStringList({kStroke, kSound, kFuwa}));
    }
};

QTEST_GUILESS_MAIN(RingingTest)
#include "test_ringing.moc"
