// The order of the clock window's work (load, tick, repaint, mouse) and its two guards,
// against a recording host.
#include <QtTest>

#include "RecordingHost.h"

using namespace pyon;

namespace {

// Where the window cannot be cut to its face, what lies behind it is captured.
const QStringList kRoundComposition = {"shaped",      "stepAside from 100", "events",
                                       "waitBeneath", "grab 100,60 104x98", "stepBack 100",
                                       "events",      "layFace 0",          "showBuff"};

bool Composed(const QStringList& calls) { return calls.contains(QStringLiteral("showBuff")); }

}  // namespace

class TickTest : public QObject {
    Q_OBJECT
  private slots:
    void tickRunsItsStepsInOrder() {
        RulesFixture f;
        f.settings.TopToWindow = kTrue;
        f.host.top = 0x200;
        f.rules.Timer1Tick();
        const QStringList expected = {"topWindow",
                                      "raise",
                                      "events",
                                      "copyBuff 104x98",
                                      "pose 8 form 0",
                                      "startChecks 15:0:0",
                                      "hands 360 -90 -90 at 50,49",
                                      "showDisplayArea 104x98"};
        QCOMPARE(f.host.calls, expected);
        QCOMPARE(f.rules.TickBusy, false);
    }

    void keepsInFront_data() {
        QTest::addColumn<int>("TopToWindow");
        QTest::addColumn<uint>("top");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<bool>("raised");
        QTest::newRow("another window on top") << -1 << 0x200u << false << true;
        QTest::newRow("the clock on top") << -1 << 0x100u << false << false;
        QTest::newRow("while dragging") << -1 << 0x200u << true << false;
        QTest::newRow("TopToWindow off") << 0 << 0x200u << false << false;
    }
    void keepsInFront() {
        QFETCH(int, TopToWindow);
        QFETCH(uint, top);
        QFETCH(bool, dragging);
        QFETCH(bool, raised);
        RulesFixture f;
        f.settings.TopToWindow = int16_t(TopToWindow);
        f.host.top = top;
        f.rules.Dragging = dragging;
        f.rules.Timer1Tick();
        QCOMPARE(f.host.calls.contains("raise"), raised);
        // Off, the tick asks the X server nothing.
        if (TopToWindow == 0) QVERIFY(!f.host.calls.contains("topWindow"));
    }

    void aTickInsideATickDoesNothing() {
        RulesFixture f;
        int nested = 0;
        f.host.duringEvents = [&] {
            ++nested;
            f.rules.Timer1Tick();
        };
        f.rules.Timer1Tick();
        QCOMPARE(nested, 1);
        QCOMPARE(f.host.calls.count("copyBuff 104x98"), 1);
        QCOMPARE(f.rules.DancePos, 1);
        QCOMPARE(f.time.reads, 1);
        // Lost, not postponed: the next tick runs in full.
        f.host.duringEvents = nullptr;
        f.rules.Timer1Tick();
        QCOMPARE(f.host.calls.count("copyBuff 104x98"), 2);
    }

    void aRepaintDuringTheStopRepaintDoesNotRecompose() {
        RulesFixture f;
        f.ring.Ringing = true;
        f.host.duringEvents = [&] { f.rules.Paint(); };
        f.rules.Timer1Tick();
        const QStringList& c = f.host.calls;
        // At step 4 a repaint that is due recomposes, before Buff is copied...
        const int copy = c.indexOf("copyBuff 104x98");
        QVERIFY(Composed(c.mid(0, copy)));
        // ...but after the STOP repaint it is ignored.
        const int stop = c.indexOf("repaintStop");
        QVERIFY(stop > c.indexOf("showDisplayArea 104x98"));
        QCOMPARE(c.mid(stop), QStringList({"repaintStop", "events"}));
        QCOMPARE(f.rules.PaintAllowed, true);
        // While ringing the bell replaces the pose, after the hands.
        QVERIFY(!c.filter(QRegularExpression("^pose")).size());
        QVERIFY(c.indexOf("ringingStep") > c.indexOf(QRegularExpression("^hands")));
    }

    void eachTickReadsTheTimeAndDrawsThePose() {
        RulesFixture f;
        const QList<TimeOfDay> times = {{3, 0, 0}, {3, 30, 0}, {15, 45, 59}};
        const QStringList poses = {"pose 8 form 0", "pose 9 form 0", "pose 7 form 0"};
        const QStringList hands = {"hands 0 -90 -90 at 50,49", "hands 0 90 -90 at 50,49",
                                   "hands 360 180 264 at 50,49"};
        for (int i = 0; i < times.size(); ++i) {
            f.host.calls.clear();
            f.time.t = times[i];
            f.rules.Timer1Tick();
            QCOMPARE(f.host.calls.filter(QRegularExpression("^pose")), QStringList{poses[i]});
            QCOMPARE(f.host.calls.filter(QRegularExpression("^hands")), QStringList{hands[i]});
        }
        QCOMPARE(f.time.reads, 3);
    }

    void theFaceDrawnByClockForm_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("pose");
        QTest::newRow("round") << 0 << "hands 360 -90 -90 at 50,49"
                               << "pose 8 form 0";
        QTest::newRow("square") << 1 << "hands 360 -90 -90 at 50,49"
                                << "pose 8 form 1";
        QTest::newRow("digital") << 2 << "readout 15:0:0"
                                 << "pose 8 form 2";
        QTest::newRow("hand-edited 7") << 7 << "hands 360 -90 -90 at 50,49"
                                       << "pose 8 form 7";
    }
    void theFaceDrawnByClockForm() {
        QFETCH(int, form);
        QFETCH(QString, drawn);
        QFETCH(QString, pose);
        RulesFixture f;
        f.settings.ClockForm = int16_t(form);
        f.rules.Timer1Tick();
        QCOMPARE(f.host.calls.filter(QRegularExpression("^(hands|readout)")), QStringList{drawn});
        QVERIFY(f.host.calls.contains(pose));
    }

    void whileDraggingTheWindowIsClearedAndNoFaceDrawn() {
        RulesFixture f;
        f.ring.Ringing = true;  // a ringing in progress pauses too
        f.rules.Dragging = true;
        f.rules.Timer1Tick();
        const QStringList expected = {"events",      "copyBuff 104x98",        "startChecks 15:0:0",
                                      "clearWindow", "showDisplayArea 104x98", "repaintStop",
                                      "events"};
        QCOMPARE(f.host.calls, expected);
        // Not ringing, the rabbit goes on dancing during the drag.
        f.ring.Ringing = false;
        f.host.calls.clear();
        f.rules.Timer1Tick();
        QVERIFY(f.host.calls.contains("pose 9 form 0"));
        QVERIFY(f.host.calls.contains("clearWindow"));
        QVERIFY(f.host.calls.filter(QRegularExpression("^hands")).isEmpty());
    }

    void timer2ChangesTheDanceThenTheCaptionClock() {
        RulesFixture f;
        f.rules.Timer2Tick();
        QCOMPARE(f.host.calls, QStringList({"randomDanceChange", "captionBarClock"}));
    }

    void loadRunsItsStepsInOrder_data() {
        QTest::addColumn<bool>("danceLoads");
        QTest::addColumn<int>("DanceLast");
        QTest::newRow("dance file loaded") << true << 2;
        QTest::newRow("built-in dance") << false << 38;
    }
    void loadRunsItsStepsInOrder() {
        QFETCH(bool, danceLoads);
        QFETCH(int, DanceLast);
        RulesFixture f;
        f.settings.PositionLeft = 1500;
        f.settings.PositionTop = 900;
        f.dance.DanceLoaded = kTrue;  // set before the load: the load clears it first
        f.host.danceLoads = danceLoads;
        f.rules.TickBusy = true;
        f.rules.PaintAllowed = false;
        f.host.rect = QRect(76, 100, 347, 264);  // the window as created
        f.host.duringEvents = [&] {
            // The paint handler stays out until the tick has been started.
            QCOMPARE(f.host.interval, 500);
            f.rules.Paint();
        };
        f.rules.Load();
        QStringList expected = {"resize 104x98", "raise",      "keepAbove 0", "move 100,60",
                                "loadDance",     "interval 0", "interval 500"};
        expected += kRoundComposition;
        expected += "PyonHookStart 0x100";
        QCOMPARE(f.host.calls, expected);
        QCOMPARE(f.dance.DanceLast, DanceLast);
        QCOMPARE(f.LastDanceChange, 123456u);
        QCOMPARE(f.rules.TickBusy, false);
        QCOMPARE(f.rules.PaintAllowed, true);
        QCOMPARE(f.rules.Dragging, false);
        QCOMPARE(f.rules.SavedInterval, 500);
        QCOMPARE(f.rules.WinLeft, int16_t(100));
        QCOMPARE(f.rules.WinTop, int16_t(60));
    }

    // The stored place counts from the primary monitor's corner, here right of the other.
    void loadCountsFromThePrimaryCorner() {
        RulesFixture f;
        f.settings.PositionLeft = 1500;
        f.settings.PositionTop = 900;
        f.host.monitorRects = {{1280, 0, 1280, 800}, {0, 0, 1280, 800}};
        f.rules.Load();
        QVERIFY2(f.host.calls.contains("move 1380,60"), qPrintable(f.host.calls.join(u',')));
    }

    void keepsTheWindowOnAMonitor_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("its middle on the monitor")
            << QRect(1220, 301, 104, 98) << false << QStringList();
        QTest::newRow("its monitor gone")
            << QRect(1501, 301, 104, 98) << false << QStringList{"move 1176,301"};
        QTest::newRow("dragged, left free") << QRect(1501, 301, 104, 98) << true << QStringList();
    }
    void keepsTheWindowOnAMonitor() {
        QFETCH(QRect, window);
        QFETCH(bool, dragging);
        QFETCH(QStringList, calls);
        RulesFixture f;
        f.host.monitorRects = {{0, 0, 1280, 800}};
        f.host.rect = window;
        f.rules.Dragging = dragging;
        QCOMPARE(f.rules.keepOnAMonitor(), !calls.isEmpty());
        QCOMPARE(f.host.calls, calls);
    }

    void paintHandlerGuards_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<bool>("composes");
        QTest::newRow("running") << 500 << true << false << true;
        QTest::newRow("still loading") << 0 << true << false << false;
        QTest::newRow("events let run") << 500 << false << false << false;
        // The white rectangle being dragged stays white; the drop composes the face.
        QTest::newRow("dragged") << 500 << true << true << false;
    }
    void paintHandlerGuards() {
        QFETCH(int, interval);
        QFETCH(bool, allowed);
        QFETCH(bool, dragging);
        QFETCH(bool, composes);
        RulesFixture f;
        f.host.interval = interval;
        f.rules.PaintAllowed = allowed;
        f.rules.Dragging = dragging;
        // Moving the window back asks for a repaint; it must not start another composition.
        f.host.duringEvents = [&] { f.rules.Paint(); };
        f.rules.Paint();
        QCOMPARE(f.host.calls.count("showBuff"), composes ? 1 : 0);
        QCOMPARE(f.rules.PaintAllowed, allowed);
    }

    void composeFaceByClockForm_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("shapes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("round, cut to its face")
            << 0 << true << QStringList({"shaped", "layFace 0", "showBuff"});
        QTest::newRow("round, captured") << 0 << false << kRoundComposition;
        QTest::newRow("square") << 1 << true << QStringList({"unshaped", "layFace 1", "showBuff"});
        QTest::newRow("square, no shapes")
            << 1 << false << QStringList({"unshaped", "layFace 1", "showBuff"});
        QTest::newRow("digital") << 2 << true << QStringList({"unshaped", "layFace 2", "showBuff"});
        QTest::newRow("hand-edited 5")
            << 5 << true << QStringList({"unshaped", "layFace 5", "showBuff"});
    }
    void composeFaceByClockForm() {
        QFETCH(int, form);
        QFETCH(bool, shapes);
        QFETCH(QStringList, expected);
        RulesFixture f;
        f.host.shapes = shapes;
        f.settings.ClockForm = int16_t(form);
        // A composition started from the mouse is not entered by a repaint either.
        f.host.duringEvents = [&] { f.rules.Paint(); };
        f.rules.ComposeFace(100, 60);
        QCOMPARE(f.host.calls, expected);
        QCOMPARE(f.rules.PaintAllowed, true);
    }

    void dragMovesTheWindowWithThePointer() {
        RulesFixture f;
        f.rules.MouseDown(kLeftButton, 0, 60.4, 39.6);
        // The whole white rectangle is dragged, whatever the face.
        QCOMPARE(f.host.calls, QStringList({"clearWindowAndBuff", "unshaped"}));
        QVERIFY(f.rules.Dragging);
        QCOMPARE(f.rules.GrabX, int16_t(60));
        QCOMPARE(f.rules.GrabY, int16_t(40));
        QCOMPARE(f.rules.SavedInterval, 500);

        f.host.calls.clear();
        f.rules.MouseMove(kLeftButton, 0, 160, 90);  // the pointer went +100, +50
        QCOMPARE(f.host.calls, QStringList{"move 200,110"});
        // The window followed, so the pointer stands on the grab point again: no second move.
        f.host.calls.clear();
        f.rules.MouseMove(kLeftButton, 0, 160, 90);
        QVERIFY(f.host.calls.isEmpty());
        // Only the left button alone drags; the position is still taken.
        f.rules.MouseMove(kLeftButton + kRightButton, 0, 70, 45);
        QVERIFY(f.host.calls.isEmpty());
        QCOMPARE(f.rules.LastMouseX, int16_t(70));
        // Off the screen is allowed.
        f.rules.MouseMove(kLeftButton, 0, -300, -200);
        QCOMPARE(f.host.calls, QStringList{"move -160,-130"});

        f.host.calls.clear();
        f.host.rect.moveTo(100, 60);
        f.host.interval = 0;
        f.rules.MouseUp(kLeftButton, 0, 60, 40);
        QStringList expected = {"interval 500"};
        expected += kRoundComposition;
        QCOMPARE(f.host.calls, expected);
        QVERIFY(!f.rules.Dragging);
    }

    void otherButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("right opens the settings") << kRightButton << QStringList{"settingsDialog"};
        QTest::newRow("middle does nothing") << kMiddleButton << QStringList();
    }
    void otherButtons() {
        QFETCH(int, button);
        QFETCH(QStringList, expected);
        RulesFixture f;
        f.rules.MouseDown(button, 0, 10, 10);
        f.rules.MouseMove(button, 0, 50, 50);
        f.rules.MouseUp(button, 0, 50, 50);
        QCOMPARE(f.host.calls, expected);
        QVERIFY(!f.rules.Dragging);
    }
};

QTEST_GUILESS_MAIN(TickTest)
#include "test_tick.moc"
