// The watcher against a real X server and window manager: another program's framed
// window (an xterm) is moved, resized, minimised, maximised and closed through the
// manager, and the test's own "clock" window counts the repaint requests it receives.
#include <QtTest>
#include <memory>

#include "HookTestSupport.h"

using hooktest::WatcherThreadsBecome;
using hooktest::XServer;

namespace {

// Each test sets the flag, lets start-up traffic die down, has the manager change something and
// then counts the requests that reached the clock window. One watcher, started in initTestCase for
// clock_, serves most of the tests; those that stop or redirect it start it for clock_ again at
// their end. A test that expects silence first makes sure the change really took place and then
// waits a while longer, because a zero read too early would prove nothing.
constexpr uint32_t kIconicState = 3;
constexpr uint32_t kAddState = 1;

}  // namespace

// Qt runs the slots in the order declared, between initTestCase and cleanupTestCase. Tests that
// count watcher threads rely on exactly one being left running by those before them.
class WatcherTest : public QObject {
    Q_OBJECT

    XServer display_;
    std::unique_ptr<hooktest::HookLibrary> library_;
    xcb_window_t clock_ = 0;
    // Goes into the window titles, which keeps the numbered xterms apart: PyonWatchTest1,
    // PyonWatchTest2 and so on.
    int xterms_ = 0;

    xcb_window_t MakeClock(int x) {
        XServer::WindowOptions options;
        options.undecorated = true;
        options.x = x;
        options.y = 600;
        options.width = 104;
        options.height = 98;
        xcb_window_t w = display_.CreateWindow(options);
        waitFor([&] { return display_.Managed(w); }, 5000);
        return w;
    }

    // Lets the start-up moves of new windows pass and throws their requests away.
    void Quieten(xcb_window_t clock) {
        // Stops at the first 150 ms round that brings no request, and after 50 rounds, about 7.5
        // seconds, at the latest. Set the flag before calling this, so that the quiet is measured
        // under the setting the test uses.
        for (int rounds = 0; rounds < 50; ++rounds) {
            display_.Settle(150);
            if (display_.TakeRepaints(clock) == 0) return;
        }
    }

    // Whether the manager did what it was asked, so that "no request" means something.
    bool Done(const QString& action, xcb_window_t w, const std::array<int, 4>& before) {
        if (action == "close") return !display_.Exists(w);
        if (action == "minimise") {
            // A window without the property, or with an empty one, counts as not yet minimised.
            auto state = display_.Words(w, display_.Atom("WM_STATE"));
            return state && !state->empty() && (*state)[0] == kIconicState;
        }
        if (action == "maximise") {
            auto states = display_.Words(w, display_.Atom("_NET_WM_STATE"));
            xcb_atom_t vert = display_.Atom("_NET_WM_STATE_MAXIMIZED_VERT");
            // Act asks for both directions at once; the vertical one stands for the pair here.
            return states && std::find(states->begin(), states->end(), vert) != states->end();
        }
        // For move and resize any difference in place or size will do, since the manager may not
        // grant the exact numbers. A window whose geometry cannot be read counts as not done.
        auto now = display_.Geometry(w);
        return now && *now != before;
    }

    // Only sends the request and returns; callers poll Done to learn when it took effect. The new
    // geometry is reckoned from `place`, so a window at 100, 100 is asked to move to 220, 170 with
    // its size kept.
    void Act(const QString& action, xcb_window_t w, const std::array<int, 4>& place) {
        if (action == "move") {
            display_.MoveResize(w, place[0] + 120, place[1] + 70, place[2], place[3]);
        } else if (action == "resize") {
            display_.MoveResize(w, place[0], place[1], place[2] + 90, place[3] + 60);
        } else if (action == "minimise") {
            display_.AskManager(w, "WM_CHANGE_STATE", {kIconicState, 0, 0, 0, 0});
        } else if (action == "maximise") {
            display_.AskManager(w, "_NET_WM_STATE",
                                {kAddState, display_.Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                 display_.Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0});
        } else if (action == "close") {
            display_.AskManager(w, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 1, 0, 0, 0});
        }
    }

  private slots:
    void initTestCase() {
        QVERIFY(display_.Ok());
        library_ = std::make_unique<hooktest::HookLibrary>(hooktest::LibraryPath());
        QVERIFY(library_->Loaded());
        clock_ = MakeClock(20);
        QVERIFY(library_->start(clock_) != 0);
        QVERIFY(WatcherThreadsBecome(1));
    }

    void cleanupTestCase() {
        // No thread may be left after this, which also shows that the watchers replaced or
        // unloaded along the way are gone.
        QCOMPARE(library_->wep(0), int16_t(1));
        QVERIFY(WatcherThreadsBecome(0));
    }

    void anotherProgramsWindowChanges_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("flag");
        for (const char* action : {"move", "resize", "minimise", "maximise", "close"}) {
            QTest::addRow("%s, flag on", action) << QString::fromLatin1(action) << -1;
            QTest::addRow("%s, flag off", action) << QString::fromLatin1(action) << 0;
        }
    }
    void anotherProgramsWindowChanges() {
        QFETCH(QString, action);
        QFETCH(int, flag);
        hooktest::Xterm xterm(display_, QStringLiteral("PyonWatchTest%1").arg(++xterms_));
        const xcb_window_t w = xterm.Window();
        QVERIFY2(w != 0, "the xterm did not come up");
        auto place = display_.Geometry(w);
        QVERIFY(place);
        // Set before the xterm's start-up requests are drained, so none caused by the old setting
        // or by the start-up is counted below.
        library_->setTopMost(int16_t(flag));
        Quieten(clock_);

        Act(action, w, *place);
        int requests = 0;
        // Requests are collected while waiting for the action, because the only one may arrive
        // before Done turns true.
        QVERIFY2(waitFor(
                     [&] {
                         requests += display_.TakeRepaints(clock_);
                         return Done(action, w, *place);
                     },
                     10000),
                 "the window manager did not carry out the action");
        if (flag != 0) {
            // A request already collected above satisfies this on the first poll. More than one is
            // accepted, as a single action can change the frame in several steps.
            QVERIFY(waitFor([&] { return (requests += display_.TakeRepaints(clock_)) > 0; }, 3000));
        } else {
            display_.Settle(400);
            // Adds what came during the action to what came in the 400 ms after it; both have to
            // be zero.
            QCOMPARE(requests + display_.TakeRepaints(clock_), 0);
        }
        // The xterm is closed when the scope ends, after this line, so its going falls under a
        // flag that is off and leaves no request for the next test.
        library_->setTopMost(0);
    }

    void raisingAnotherWindowAsksForNothing() {
        // Activating a window restacks the frames without moving them: nothing behind the
        // clock changes. Two xterms take turns at the top.
        hooktest::Xterm first(display_, QStringLiteral("PyonWatchTest%1").arg(++xterms_));
        hooktest::Xterm second(display_, QStringLiteral("PyonWatchTest%1").arg(++xterms_));
        const xcb_window_t windows[] = {first.Window(), second.Window()};
        QVERIFY(windows[0] != 0 && windows[1] != 0);
        library_->setTopMost(-1);
        Quieten(clock_);
        const xcb_atom_t stacking = display_.Atom("_NET_CLIENT_LIST_STACKING");
        for (int turn = 0; turn < 4; ++turn) {
            const xcb_window_t w = windows[turn % 2];
            // A first word of 2 marks the request as one from a pager, acting directly for the
            // user.
            display_.AskManager(w, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
            QVERIFY2(waitFor(
                         [&] {
                             auto order = display_.Words(display_.Root(), stacking);
                             // This list runs from bottom to top, so the last entry is the raised
                             // window.
                             return order && !order->empty() && order->back() == w;
                         },
                         3000),
                     "the window manager did not raise the window");
        }
        display_.Settle(400);
        QCOMPARE(display_.TakeRepaints(clock_), 0);
        // The watcher still hears a real move.
        auto place = display_.Geometry(windows[0]);
        QVERIFY(place);
        display_.MoveResize(windows[0], place->at(0) + 30, place->at(1) + 20, place->at(2),
                            place->at(3));
        QVERIFY(waitFor([&] { return display_.TakeRepaints(clock_) > 0; }, 3000));
        library_->setTopMost(0);
    }

    void theClocksOwnMovesAskForNothing() {
        library_->setTopMost(-1);
        Quieten(clock_);
        for (int step = 1; step <= 3; ++step) {
            auto place = display_.Geometry(clock_);
            QVERIFY(place);
            // Each step starts from where the clock stands now: from 20, 600 three steps lead to
            // 140, 510. Waiting for each keeps the next from reading the old place.
            display_.MoveResize(clock_, place->at(0) + 40, place->at(1) - 30, 104, 98);
            QVERIFY(waitFor([&] { return display_.Geometry(clock_) != place; }, 3000));
        }
        display_.Settle(400);
        QCOMPARE(display_.TakeRepaints(clock_), 0);
        library_->setTopMost(0);
    }

    void anUndecoratedWindowOfAnotherProgramAsksForNothing() {
        // The same program moves a framed window afterwards, so a watcher that had
        // stopped listening would fail here too.
        XServer other;
        // A second connection makes these windows another client's in the eyes of the server,
        // although the process is the same.
        XServer::WindowOptions options;
        options.undecorated = true;
        options.x = 400;
        xcb_window_t bare = other.CreateWindow(options);
        xcb_window_t framed = other.CreateWindow(XServer::WindowOptions{});
        QVERIFY(waitFor([&] { return other.Managed(bare) && other.Managed(framed); }, 5000));
        library_->setTopMost(-1);
        Quieten(clock_);
        const auto before = other.Geometry(bare);
        other.MoveResize(bare, 450, 300, 100, 100);
        QVERIFY(waitFor([&] { return other.Geometry(bare) != before; }, 3000));
        display_.Settle(400);
        QCOMPARE(display_.TakeRepaints(clock_), 0);
        other.MoveResize(framed, 150, 350, 100, 100);
        QVERIFY(waitFor([&] { return display_.TakeRepaints(clock_) > 0; }, 3000));
        library_->setTopMost(0);
    }

    void aSecondStartReplacesTheWatcher() {
        const xcb_window_t second = MakeClock(200);
        QVERIFY(library_->start(second) != 0);
        // One thread, not two: the second start has to end the watcher of the first.
        QVERIFY(WatcherThreadsBecome(1));
        hooktest::Xterm xterm(display_, QStringLiteral("PyonWatchTestSecond"));
        QVERIFY(xterm.Window() != 0);
        library_->setTopMost(-1);
        Quieten(second);
        Quieten(clock_);
        auto place = display_.Geometry(xterm.Window());
        Act("move", xterm.Window(), *place);
        // The request to the new clock proves that the move was heard, which gives the zero for
        // the old clock below its meaning.
        QVERIFY(waitFor([&] { return display_.TakeRepaints(second) > 0; }, 3000));
        display_.Settle(200);
        QCOMPARE(display_.TakeRepaints(clock_), 0);
        library_->setTopMost(0);
        QVERIFY(library_->start(clock_) != 0);
        QVERIFY(WatcherThreadsBecome(1));
    }

    void wepStopsTheWatcher() {
        QCOMPARE(library_->wep(0), int16_t(1));
        QVERIFY(WatcherThreadsBecome(0));
        // With nothing left to stop, the answer is still 1.
        QCOMPARE(library_->wep(0), int16_t(1));
        hooktest::Xterm xterm(display_, QStringLiteral("PyonWatchTestAfterWep"));
        library_->setTopMost(-1);
        auto place = display_.Geometry(xterm.Window());
        QVERIFY(place);
        Act("move", xterm.Window(), *place);
        // No request can tell that the move is over here, so the window's own geometry has to.
        QVERIFY(waitFor([&] { return Done("move", xterm.Window(), *place); }, 3000));
        display_.Settle(300);
        QCOMPARE(display_.TakeRepaints(clock_), 0);
        library_->setTopMost(0);
        QVERIFY(library_->start(clock_) != 0);
    }

    void unloadingWithoutWepStopsTheWatcher() {
        // A copy of its own, so the library really leaves the process on dlclose.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("libpyonhook.so"));
        QVERIFY(QFile::copy(hooktest::LibraryPath(), copy));
        auto other = std::make_unique<hooktest::HookLibrary>(copy);
        QVERIFY(other->Loaded());
        QVERIFY(other->start(clock_) != 0);
        // The copy keeps state of its own, so its start adds a thread beside the shared library's
        // instead of replacing that one.
        QVERIFY(WatcherThreadsBecome(2));
        other->Unload();
        QVERIFY(WatcherThreadsBecome(1));
    }

    void theProgramEndsCleanlyWithTheWatcherRunning_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("returning from main") << QStringLiteral("return");
        QTest::newRow("exit from another thread") << QStringLiteral("exit");
    }
    // Uses a separate process, because the end of a process cannot be checked from inside it. The
    // output shows that the helper got as far as watching; the exit status and code then rule out
    // a crash on the way out.
    void theProgramEndsCleanlyWithTheWatcherRunning() {
        QFETCH(QString, mode);
        QProcess helper;
        helper.start(QStringLiteral(PYON_TOOLS_DIR "/tests/hook_exit_helper"),
                     {hooktest::LibraryPath(), mode});
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.readAllStandardOutput(), QByteArray("watching\n"));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
    }

    void theWatcherEndsQuietlyWhenTheDisplayGoesAway() {
        // A display of its own that the test then kills under the watcher.
        QProcess xvfb;
        QTemporaryDir dir;
        xvfb.setStandardErrorFile(QProcess::nullDevice());
        // With exec the server takes the shell's place, so kill() below hits Xvfb itself. The
        // server picks a free display and writes its number to standard output.
        xvfb.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 1 -nolisten tcp")});
        QVERIFY(xvfb.waitForStarted(5000));
        QByteArray number;
        QVERIFY(waitFor(
            [&] {
                xvfb.waitForReadyRead(50);
                number += xvfb.readAllStandardOutput();
                // The number may come in pieces; the newline shows that it is complete.
                return number.contains('\n');
            },
            10000));
        QTemporaryDir copyDir;
        const QString copy = copyDir.filePath(QStringLiteral("libpyonhook.so"));
        QVERIFY(QFile::copy(hooktest::LibraryPath(), copy));
        hooktest::HookLibrary other(copy);
        const QByteArray ours = qgetenv("DISPLAY");
        // Points the process at the new server just for this start. The old value is put back
        // before the first check, because a failing QVERIFY returns at once and would leave the
        // later code on the wrong display.
        qputenv("DISPLAY", ":" + number.trimmed());
        const uint32_t handle = other.start(0);
        qputenv("DISPLAY", ours);
        QVERIFY(handle != 0);
        QVERIFY(WatcherThreadsBecome(2));

        xvfb.kill();
        QVERIFY(xvfb.waitForFinished(5000));
        // The copy's thread has to end by itself, before wep is called; the one that remains
        // belongs to the shared library.
        QVERIFY(waitFor([] { return hooktest::WatcherThreads() == 1; }, 5000));
        QCOMPARE(other.wep(0), int16_t(1));
    }
};

QTEST_GUILESS_MAIN(WatcherTest)
#include "test_watcher.moc"
