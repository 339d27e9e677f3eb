// The order of the clock window's work (load, tick, repaint, mouse) and its two guards,
// against a recording host.
#include <QtTest>

#include "../ringing/RecordingFakes.h"
#include "RecordingCaptions.h"
#include "RecordingHost.h"
#include "clockwindow/CaptionBarRules.h"

using namespace pyon;

namespace {

// Where the window cannot be cut to its face, what lies behind it is captured.
const QStringList kRoundComposition = {"shaped",      "stepAside from 100", "events",
                                       "waitBeneath", "grab 100,60 104x98", "stepBack 100",
                                       "events",      "layFace 0",          "showBuff"};

// In the composition lists here showBuff is the last call, so finding it means that a composition
// ran to its end and did not merely start.
bool Composed(const QStringList& calls) { return calls.contains(QStringLiteral("showBuff")); }

// The pointer as X reports it: a place on the screen, which the window turns into its own
// coordinates against where it stands at that moment.
struct Pointer {
    // Held by reference, so the fixture must outlive the Pointer; the window's rect is read from
    // it afresh for each report.
    RulesFixture& f;
    // A screen position, kept from one report to the next. It does not change when the window
    // moves, while the window coordinates made from it do.
    QPoint at;
    void press(int button = kLeftButton) {
        const QPoint p = at - f.host.rect.topLeft();
        f.rules.MouseDown(button, 0, p.x(), p.y());
    }
    // The pointer advances first and is then measured against the window's present corner. With
    // the window at 100,60 and the pointer at 160,100, a step of +100,+50 reports 160,90; once the
    // window has followed to 200,110, a further report without a step gives 60,40 again.
    void moveBy(QPoint step, int buttons = kLeftButton) {
        at += step;
        const QPoint p = at - f.host.rect.topLeft();
        f.rules.MouseMove(buttons, 0, p.x(), p.y());
    }
    // A step given here reaches the rules through MouseUp alone, with no MouseMove before it.
    void release(QPoint step = {}) {
        at += step;
        const QPoint p = at - f.host.rect.topLeft();
        f.rules.MouseUp(kLeftButton, 0, p.x(), p.y());
    }
};

}  // namespace

// Each slot builds its own fixture, so no state passes from one test to the next. Where a slot has
// a twin ending in _data, Qt Test runs it once for each row the twin adds. The checks compare the
// host's call log, often as a whole list, so a superfluous call or a changed order fails as well
// as a missing one.
class TickTest : public QObject {
    Q_OBJECT
  private slots:
    void tickRunsItsStepsInOrder() {
        RulesFixture f;
        f.settings.TopToWindow = kTrue;
        // A window other than the clock's own, which is 0x100; with the clock itself on top the
        // tick would not raise it.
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
        // The guard must be released when the tick ends, or each later tick would be taken for a
        // nested one and dropped.
        QCOMPARE(f.rules.TickBusy, false);
    }

    // The first row meets all the conditions for raising the window; each of the others changes
    // just one of them, so a failing row names the condition that was lost.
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
        // The host calls this when the tick lets events run, which is where a second timer event
        // could get in. The nested tick has to return before it lets events run itself, otherwise
        // this callback would enter itself again and nested would pass 1.
        f.host.duringEvents = [&] {
            ++nested;
            f.rules.Timer1Tick();
        };
        f.rules.Timer1Tick();
        QCOMPARE(nested, 1);
        QCOMPARE(f.host.calls.count("copyBuff 104x98"), 1);
        // The dropped tick leaves no trace: it took no dance step and, as the next check shows,
        // did not read the time.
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
        // A ringing tick lets events run twice, near its start and after the STOP repaint, and a
        // repaint is asked for both times. The events let run by the composition itself ask for
        // one too.
        f.host.duringEvents = [&] { f.rules.Paint(); };
        f.rules.Timer1Tick();
        const QStringList& c = f.host.calls;
        // At step 4 a repaint that is due recomposes, before Buff is copied...
        const int copy = c.indexOf("copyBuff 104x98");
        QVERIFY(Composed(c.mid(0, copy)));
        // ...but after the STOP repaint it is ignored.
        const int stop = c.indexOf("repaintStop");
        // indexOf gives -1 for a call that was not made, so this also fails when STOP was not
        // repainted at all.
        QVERIFY(stop > c.indexOf("showDisplayArea 104x98"));
        // A composition started here would add its calls after these two, so comparing the whole
        // tail proves that none ran.
        QCOMPARE(c.mid(stop), QStringList({"repaintStop", "events"}));
        // If the tick left this false, the paint handler would go on refusing repaints after it.
        QCOMPARE(f.rules.PaintAllowed, true);
        // While ringing the bell replaces the pose, after the hands.
        QVERIFY(!c.filter(QRegularExpression("^pose")).size());
        QVERIFY(c.indexOf("ringingStep") > c.indexOf(QRegularExpression("^hands")));
    }

    // The hands follow the time alone, the pose the count of ticks alone: the poses run 8, 9, 7
    // whatever the time read.
    void eachTickReadsTheTimeAndDrawsThePose() {
        RulesFixture f;
        const QList<TimeOfDay> times = {{3, 0, 0}, {3, 30, 0}, {15, 45, 59}};
        const QStringList poses = {"pose 8 form 0", "pose 9 form 0", "pose 7 form 0"};
        // Angles count from the three o'clock direction, 6 degrees to a minute or second and 30 to
        // an hour. For 15:45:59 that is 15*30-90 = 360, 45*6-90 = 180 and 59*6-90 = 264. The
        // minutes do not move the hour hand: it is at 3*30-90 = 0 at both 3:00 and 3:30.
        const QStringList hands = {"hands 0 -90 -90 at 50,49", "hands 0 90 -90 at 50,49",
                                   "hands 360 180 264 at 50,49"};
        for (int i = 0; i < times.size(); ++i) {
            f.host.calls.clear();
            f.time.t = times[i];
            f.rules.Timer1Tick();
            // Compared with a list of one, so a pose drawn twice in a tick fails too.
            QCOMPARE(f.host.calls.filter(QRegularExpression("^pose")), QStringList{poses[i]});
            QCOMPARE(f.host.calls.filter(QRegularExpression("^hands")), QStringList{hands[i]});
        }
        QCOMPARE(f.time.reads, 3);
    }

    // Only form 2 draws the readout. A number outside the known forms falls back to the hands, yet
    // is handed on unchanged with the pose.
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
        // The pattern takes in both kinds of face, so a tick that drew hands as well as a readout
        // would fail.
        QCOMPARE(f.host.calls.filter(QRegularExpression("^(hands|readout)")), QStringList{drawn});
        QVERIFY(f.host.calls.contains(pose));
    }

    void whileDraggingTheWindowIsClearedAndNoFaceDrawn() {
        RulesFixture f;
        f.ring.Ringing = true;  // a ringing in progress pauses too
        f.rules.Dragging = true;
        f.rules.Timer1Tick();
        // The time is still read and the checks still started during a drag, but neither a ringing
        // step nor hands appear. The window is cleared before the picture is shown, and STOP is
        // still repainted because Ringing is set.
        const QStringList expected = {"events",      "copyBuff 104x98",        "startChecks 15:0:0",
                                      "clearWindow", "showDisplayArea 104x98", "repaintStop",
                                      "events"};
        QCOMPARE(f.host.calls, expected);
        // Not ringing, the rabbit goes on dancing during the drag.
        f.ring.Ringing = false;
        f.host.calls.clear();
        f.rules.Timer1Tick();
        // Pose 9 is what a second tick draws, so the first tick moved the dance on although it
        // drew no pose.
        QVERIFY(f.host.calls.contains("pose 9 form 0"));
        QVERIFY(f.host.calls.contains("clearWindow"));
        QVERIFY(f.host.calls.filter(QRegularExpression("^hands")).isEmpty());
    }

    void timer2ChangesTheDanceThenTheCaptionClock() {
        RulesFixture f;
        f.rules.Timer2Tick();
        QCOMPARE(f.host.calls, QStringList({"randomDanceChange", "captionBarClock"}));
    }

    // danceLoads is the host's answer to loadDance. When it is false, Load falls back to the
    // built-in dance, which is told apart here by its DanceLast of 38.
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
        // Stored positions count 15 units to a pixel: 1500/15 = 100 and 900/15 = 60, which gives
        // the "move 100,60" expected below.
        f.settings.PositionLeft = 1500;
        f.settings.PositionTop = 900;
        f.dance.DanceLoaded = kTrue;  // set before the load: the load clears it first
        f.host.danceLoads = danceLoads;
        // Both flags start opposite to what Load must leave, so the checks at the end show that
        // Load sets them itself instead of relying on their initial values.
        f.rules.TickBusy = true;
        f.rules.PaintAllowed = false;
        f.host.rect = QRect(76, 100, 347, 264);  // the window as created
        // A QCOMPARE that fails in here returns from the lambda only, but the test still counts as
        // failed. The Paint call must add nothing to the log, which holds a single composition.
        f.host.duringEvents = [&] {
            // The paint handler stays out until the tick has been started.
            QCOMPARE(f.host.interval, 500);
            f.rules.Paint();
        };
        f.rules.Load();
        // The interval goes to 0 and then to 500 before the composition, since an interval of 0 is
        // what makes the paint handler refuse. The hook is started last, when the face is already
        // up.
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
        // The monitor listed first is the primary one, not the one at the origin. The window
        // therefore lands at 1280 + 1500/15 = 1380 across and 0 + 900/15 = 60 down.
        f.host.monitorRects = {{1280, 0, 1280, 800}, {0, 0, 1280, 800}};
        f.rules.Load();
        QVERIFY2(f.host.calls.contains("move 1380,60"), qPrintable(f.host.calls.join(u',')));
    }

    // The window's middle decides. At 1220 it lies at 1220+52 = 1272, inside the 1280 wide
    // monitor, so the window stays although 44 pixels stick out. At 1501 the middle is at 1553, so
    // the window is brought back to 1280-104 = 1176 and keeps its height of 301.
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
        // The return value has to agree with the log: true exactly when the window was moved.
        QCOMPARE(f.rules.keepOnAMonitor(), !calls.isEmpty());
        QCOMPARE(f.host.calls, calls);
    }

    // The first row is the state in which a repaint composes; each of the others sets one of the
    // three guards, and any one of them is enough to refuse.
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
        // A composition puts the flag back to true, and a refused repaint leaves it as it was.
        // Were a refusal to set it, the code that had closed the handler would lose its
        // protection.
        QCOMPARE(f.rules.PaintAllowed, allowed);
    }

    // Only the round face on a host without shapes needs the window moved aside and the screen
    // grabbed. The other forms fill their rectangle, so they take the short path whether shapes
    // are there or not.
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
        // The arguments are the window's place on the screen; they come back in the log as the
        // grab's corner and as the column the window steps back to.
        f.rules.ComposeFace(100, 60);
        QCOMPARE(f.host.calls, expected);
        QCOMPARE(f.rules.PaintAllowed, true);
    }

    void dragMovesTheWindowWithThePointer() {
        RulesFixture f;
        // The position arrives with fractions and is rounded to the nearest pixel, 60.4 to 60 and
        // 39.6 to 40. The grab point kept from it is what later moves are measured against.
        f.rules.MouseDown(kLeftButton, 0, 60.4, 39.6);
        // The whole white rectangle is dragged, whatever the face.
        QCOMPARE(f.host.calls, QStringList({"clearWindowAndBuff", "unshaped"}));
        QVERIFY(f.rules.Dragging);
        QCOMPARE(f.rules.GrabX, int16_t(60));
        QCOMPARE(f.rules.GrabY, int16_t(40));
        QCOMPARE(f.rules.SavedInterval, 500);

        f.host.calls.clear();
        // The window moves by the pointer's distance from the grab point: 160-60 = 100 and 90-40 =
        // 50, added to its place at 100,60.
        f.rules.MouseMove(kLeftButton, 0, 160, 90);  // the pointer went +100, +50
        QCOMPARE(f.host.calls, QStringList{"move 200,110"});
        // The window followed, so the pointer stands on the grab point again: no second move.
        f.host.calls.clear();
        f.rules.MouseMove(kLeftButton, 0, 60, 40);
        QVERIFY(f.host.calls.isEmpty());
        // Only the left button alone drags.
        f.rules.MouseMove(kLeftButton + kRightButton, 0, 70, 45);
        QVERIFY(f.host.calls.isEmpty());
        // Off the screen is allowed.
        f.rules.MouseMove(kLeftButton, 0, -300, -200);
        QCOMPARE(f.host.calls, QStringList{"move -160,-130"});

        f.host.calls.clear();
        // Put back so that the composition after the release matches kRoundComposition, whose grab
        // is at 100,60.
        f.host.rect.moveTo(100, 60);
        // Set to 0 so that the "interval 500" in the log can only come from the release restoring
        // SavedInterval.
        f.host.interval = 0;
        f.rules.MouseUp(kLeftButton, 0, 60, 40);
        QStringList expected = {"interval 500"};
        expected += kRoundComposition;
        QCOMPARE(f.host.calls, expected);
        QVERIFY(!f.rules.Dragging);
    }

    // Whatever the steps, the window ends where the pointer puts the grabbed point, and
    // each step that moves the pointer moves the window.
    void dragFollowsEveryStep_data() {
        QTest::addColumn<QList<QPoint>>("steps");
        QTest::addColumn<QPoint>("release");  // a last step reported by the release alone
        QTest::newRow("two equal steps of +100, +50")
            << QList<QPoint>(2, QPoint(100, 50)) << QPoint();
        QTest::newRow("thirty steps of one pixel") << QList<QPoint>(30, QPoint(1, 0)) << QPoint();
        QTest::newRow("+10 in steps of 2") << QList<QPoint>(5, QPoint(2, 0)) << QPoint();
        QTest::newRow("back and forth")
            << QList<QPoint>{{5, 5}, {-5, -5}, {5, 5}, {-5, -5}} << QPoint();
        QTest::newRow("the release away from the last move")
            << QList<QPoint>(3, QPoint(7, -3)) << QPoint(40, 20);
    }
    void dragFollowsEveryStep() {
        QFETCH(QList<QPoint>, steps);
        QFETCH(QPoint, release);
        RulesFixture f;
        const QPoint start = f.host.rect.topLeft();
        // The grab point is 60,40 inside the window, wherever the fixture has placed it.
        Pointer pointer{f, start + QPoint(60, 40)};
        pointer.press();
        f.host.calls.clear();
        QPoint by;
        for (const QPoint& step : steps) {
            pointer.moveBy(step);
            by += step;
            // Checked after each step and not just at the end, so an error that later steps would
            // cancel out, as in the back and forth row, still shows.
            QCOMPARE(f.host.calls.last(),
                     QStringLiteral("move %1,%2").arg(start.x() + by.x()).arg(start.y() + by.y()));
        }
        QCOMPARE(f.host.calls.size(), steps.size());
        pointer.release(release);
        by += release;
        QCOMPARE(f.host.rect.topLeft(), start + by);
        // The release adds a move of its own only when it reports a new place. In the last row
        // three steps of 7,-3 and a release of 40,20 make four moves and a total of 61,11.
        QCOMPARE(f.host.calls.filter(QRegularExpression("^move")).size(),
                 steps.size() + (release.isNull() ? 0 : 1));
        // The face must be composed from what lies behind the window's final place, so the release
        // has to move the window before it grabs.
        QVERIFY(f.host.calls.contains(
            QStringLiteral("grab %1,%2 104x98").arg(start.x() + by.x()).arg(start.y() + by.y())));
    }

    // The pointer held still with a second button down is followed once the left button is
    // alone again, or at the latest where it lets go.
    void aStepWithTwoButtonsIsFollowedLater() {
        RulesFixture f;
        Pointer pointer{f, QPoint(160, 100)};
        pointer.press();
        pointer.moveBy(QPoint(30, 0), kLeftButton + kRightButton);
        QCOMPARE(f.host.rect.topLeft(), QPoint(100, 60));
        // No step is needed to catch up, because the distance is taken from the grab point and not
        // from the last report: the pointer is at 190, 90 into the window, 30 past the grab point
        // at 60.
        pointer.moveBy(QPoint(), kLeftButton);
        QCOMPARE(f.host.rect.topLeft(), QPoint(130, 60));
        pointer.moveBy(QPoint(0, 30), kLeftButton + kRightButton);
        pointer.release();
        QCOMPARE(f.host.rect.topLeft(), QPoint(130, 90));
    }

    void otherButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("expected");
        // From the event loop, once the press handler has returned.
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
        QVERIFY(f.host.calls.isEmpty());
        // Runs what the handlers left for the event loop; until then the log must stay empty, even
        // for the right button.
        f.host.runLeftCalls();
        QCOMPARE(f.host.calls, expected);
        QVERIFY(!f.rules.Dragging);
    }

    // A right press let run inside another handler opens the dialog only once that handler
    // has returned, so that behind the open dialog the clock goes on ticking; in the middle
    // of a drag it opens nothing.
    void rightPressInsideAHandler_data() {
        QTest::addColumn<QString>("inside");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a tick") << "tick" << true;
        QTest::newRow("the STOP repaint") << "stop" << true;
        QTest::newRow("a ringing's start") << "ringing start" << true;
        QTest::newRow("a ringing's end") << "ringing end" << true;
        QTest::newRow("the caption-bar clock") << "caption" << true;
        QTest::newRow("a composition") << "composition" << true;
        QTest::newRow("a drag") << "drag" << false;
        QTest::newRow("a press before a drag") << "before drag" << false;
    }
    void rightPressInsideAHandler() {
        QFETCH(QString, inside);
        QFETCH(bool, opens);
        RulesFixture f;
        fakes::Events events;
        fakes::Sound sound{events};
        fakes::Ports ports;
        fakes::Companions companions{events};
        // A real Ringer over fakes. The two hooks below pass the host's calls on to it, so a tick
        // really starts and ends a ringing and reaches the points where the ringer lets events
        // run.
        Ringer ringer{f.settings, f.ring, f.host, sound, ports, companions};
        QImage display(104, 98, QImage::Format_RGB32);
        f.host.onStartChecks = [&](const TimeOfDay& t) { ringer.startChecks(t); };
        f.host.onRingingStep = [&] { ringer.ringingStep(display, f.program.PyonData); };
        RecordingCaptions bars;
        // An active window with a caption gives the caption-bar clock something to draw on.
        bars.windows[1] = {QRect(10, 20, 400, 300), CaptionStyle{}, "xterm"};
        bars.windows[1].style.caption = true;
        bars.active = 1;
        // The caption clock lets events run through the same host, so the press planted in
        // duringEvents reaches it too.
        CaptionBarRules captionBar(f.settings, f.time, bars, [&] { f.host.letEventsRun(); });
        f.settings.UseDegitalClock = kFalse;

        // The press comes at the first letting events run after `when` was called.
        bool pressed = false;
        auto pressAfter = [&](const QString& when) {
            // `when` is captured by value because the callback outlives this call. An empty `when`
            // means the first time events run, and `pressed` keeps the press from being repeated
            // at later ones.
            f.host.duringEvents = [&, when] {
                if (pressed || (!when.isEmpty() && !f.host.calls.contains(when))) return;
                pressed = true;
                f.rules.MouseDown(kRightButton, 0, 10, 10);
            };
        };
        if (inside == "tick") {
            pressAfter({});
            f.rules.Timer1Tick();
        } else if (inside == "stop") {
            f.ring.Ringing = true;
            f.ring.RingTicks = 6;
            pressAfter("repaintStop");
            f.rules.Timer1Tick();
        } else if (inside == "ringing start" || inside == "ringing end") {
            f.time.t = {15, 0, 0};
            if (inside == "ringing end") {
                // Three seconds past the hour no new strike begins, and with one ring tick left
                // this tick ends the ringing.
                f.time.t = {15, 0, 3};
                f.ring.Ringing = true;
                f.ring.RingTicks = 1;
            }
            pressAfter(inside == "ringing end" ? "stop 0" : "stop 1");
            f.rules.Timer1Tick();
            // Makes sure the tick really went through the start or the end that the row is named
            // after.
            QCOMPARE(f.ring.Ringing, inside == "ringing start");
        } else if (inside == "caption") {
            f.host.onCaptionBarClock = [&] { captionBar.CaptionBarClock(); };
            pressAfter({});
            f.rules.Timer2Tick();
        } else if (inside == "composition") {
            pressAfter("stepAside from 100");
            f.rules.Paint();
        } else if (inside == "drag") {
            f.rules.MouseDown(kLeftButton, 0, 60, 40);
            f.rules.MouseDown(kRightButton, 0, 60, 40);
            pressed = true;
        } else if (inside == "before drag") {
            // Here the request is already waiting when the drag begins, so it has to be dropped
            // when its turn comes, not when the button is pressed.
            f.rules.MouseDown(kRightButton, 0, 60, 40);
            f.rules.MouseDown(kLeftButton, 0, 60, 40);
            pressed = true;
        }
        // Without this a row whose handler never let events run would pass without having tested
        // anything.
        QVERIFY(pressed);
        QVERIFY2(!f.host.calls.contains("settingsDialog"), qPrintable(f.host.calls.join(" | ")));
        QCOMPARE(f.rules.TickBusy, false);

        // Behind the dialog the ticks run in full.
        f.host.duringEvents = nullptr;
        int ticksBehind = 0;
        // Runs while the dialog is open. Had the dialog been opened from within a tick, TickBusy
        // would still be set, both ticks would be dropped and ticksBehind would stay 0.
        f.host.duringDialog = [&] {
            // The handler under test may already have shown a picture, so only those added behind
            // the dialog are counted.
            const qsizetype before = f.host.calls.count("showDisplayArea 104x98");
            f.rules.Timer1Tick();
            f.rules.Timer1Tick();
            ticksBehind = int(f.host.calls.count("showDisplayArea 104x98") - before);
        };
        f.host.runLeftCalls();
        QCOMPARE(f.host.calls.count("settingsDialog"), opens ? 1 : 0);
        QCOMPARE(ticksBehind, opens ? 2 : 0);
        // The drag goes on and ends as drags end.
        QCOMPARE(f.rules.Dragging, inside.contains("drag"));
        // Asked for once, it opens once.
        f.host.runLeftCalls();
        QCOMPARE(f.host.calls.count("settingsDialog"), opens ? 1 : 0);
    }

    // One composition at a time: a click let run while the window stands aside composes
    // nothing of its own, and the face comes back once, in its place.
    void aClickInsideACompositionStartsNoOther() {
        RulesFixture f;
        bool clicked = false;
        f.host.duringEvents = [&] {
            // Clicks only the first time events run, which is while the window stands aside; the
            // later ones pass undisturbed.
            if (clicked) return;
            clicked = true;
            f.rules.MouseDown(kLeftButton, 0, 60, 40);
            f.rules.MouseUp(kLeftButton, 0, 60, 40);
        };
        f.rules.Paint();
        QVERIFY(clicked);
        QCOMPARE(f.host.calls.count("grab 100,60 104x98"), 1);
        QCOMPARE(f.host.calls.filter(QRegularExpression("^stepAside")).size(), 1);
        QCOMPARE(f.host.calls.count("showBuff"), 1);
        // The click came while the window was away from its place, and must not leave it there.
        QCOMPARE(f.host.rect.topLeft(), QPoint(100, 60));
        QVERIFY(!f.rules.Dragging);
        // Left set, this would keep later compositions out; the second click below shows that they
        // run again.
        QVERIFY(!f.rules.Composing);
        QVERIFY(f.rules.PaintAllowed);
        // A click afterwards composes again.
        f.host.calls.clear();
        f.host.duringEvents = nullptr;
        f.rules.MouseDown(kLeftButton, 0, 60, 40);
        f.rules.MouseUp(kLeftButton, 0, 60, 40);
        QCOMPARE(f.host.calls.count("grab 100,60 104x98"), 1);
    }
};

// Runs with a QCoreApplication and no display: the host is a recording one, and the QImage used
// above needs no GUI application.
QTEST_GUILESS_MAIN(TickTest)
#include "test_tick.moc"
