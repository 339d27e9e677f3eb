// The clock's side of the window messages: a widget with a MessageReceiver repaints when
// the library's watcher sees another program's framed window move.
#include <QApplication>
#include <QPaintEvent>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "HookTestSupport.h"
#include "x11/MessageReceiver.h"

namespace {

// Puts a pyon::MessageReceiver on the window of a real widget and feeds it from two sides: the
// library's watcher in the first test, a second X connection in the second. The first follows a
// move through the watcher, the handler and update() to a paint event; the second records what the
// handler is given and looks for the answer on the sender's connection. Both wait for the widget
// to be exposed before its window id is used.
class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    // Counts paints of whatever cause, and Qt may merge several update() calls into one, so the
    // count shows that a repaint happened but not how many requests came in.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class MessageReceiverTest : public QObject {
    Q_OBJECT

  private slots:
    void aWatchedMoveRepaintsTheClock() {
        PaintCounter clock;
        clock.setWindowFlags(Qt::FramelessWindowHint);
        clock.setGeometry(10, 600, 104, 98);
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock));
        const uint32_t window = uint32_t(clock.winId());
        pyon::MessageReceiver receiver(window, [&](uint32_t number, int32_t, int32_t) {
            // update() only schedules the paint, so the count rises later, once the event loop
            // runs.
            if (number == pyonproto::pyonclock::kRepaint) clock.update();
        });

        hooktest::HookLibrary library(hooktest::LibraryPath());
        QVERIFY(library.Loaded());
        library.setTopMost(-1);
        QVERIFY(library.start(window) != 0);

        hooktest::XServer display;
        hooktest::Xterm xterm(display, QStringLiteral("PyonReceiverTest"));
        QVERIFY(xterm.Window() != 0);
        // Let the xterm's own start-up requests and paints pass.
        int settled = -1;
        // Starting from -1 makes the first round run even when nothing has been painted. The loop
        // ends after a 200 ms round without a new paint, or after 50 rounds, about 10 seconds.
        for (int round = 0; round < 50 && settled != clock.paints; ++round) {
            settled = clock.paints;
            QTest::qWait(200);
        }
        const int before = clock.paints;

        auto place = display.Geometry(xterm.Window());
        QVERIFY(place);
        display.MoveResize(xterm.Window(), place->at(0) + 100, place->at(1) + 50, place->at(2),
                           place->at(3));
        // The macro runs the event loop while it waits; without that neither the handler nor
        // paintEvent would be called.
        QTRY_VERIFY_WITH_TIMEOUT(clock.paints > before, 3000);
        QCOMPARE(library.wep(0), int16_t(1));
    }

    void messagesReachTheHandlerWithTheirParameters() {
        QWidget target;
        target.setGeometry(200, 600, 50, 50);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        const uint32_t window = uint32_t(target.winId());
        // 64 bits hold both the unsigned message number and negative parameters unchanged, so -1
        // compares as -1.
        QList<std::array<int64_t, 3>> received;
        pyon::MessageReceiver receiver(window, [&](uint32_t number, int32_t w, int32_t l) {
            received.append({number, w, l});
        });

        // Another connection sends: one message without and one with a reply window, and
        // one to a different window, which this receiver must leave alone.
        hooktest::XServer sender;
        pyonproto::Atoms atoms = pyonproto::internAtoms(sender.connection());
        hooktest::XServer::WindowOptions options;
        options.overrideRedirect = true;
        const xcb_window_t replyTo = sender.CreateWindow(options);
        pyonproto::send(sender.connection(), atoms, window, {pyonproto::fuwa::kPlay, -1, 1, 0, 0});
        pyonproto::send(sender.connection(), atoms, replyTo, {pyonproto::kira::kStart, 5, 6, 0, 0});
        pyonproto::send(sender.connection(), atoms, window,
                        {pyonproto::fuwa::kListNext, 0, 0, replyTo, 42});

        // Messages of one connection arrive in the order sent. The one for replyTo was sent
        // between the other two, so if the receiver wrongly took it, it would stand at index 1 and
        // fail the comparison below.
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received[0], (std::array<int64_t, 3>{0x0464, -1, 1}));
        QCOMPARE(received[1], (std::array<int64_t, 3>{0x0FB9, 0, 0}));

        // The one that asked for an answer gets it, with its serial.
        bool replied = false;
        QVERIFY(waitFor(
            [&] {
                while (pyonproto::Event e{xcb_poll_for_event(sender.connection())}) {
                    auto* cm = reinterpret_cast<xcb_client_message_event_t*>(e.get());
                    // The server sets the top bit on events made by another client's send request.
                    // A client message is 33 and arrives as 161; masking with 0x7f gives 33 again.
                    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                        cm->type == atoms.reply && cm->data.data32[0] == 42) {
                        replied = true;
                    }
                }
                return replied;
            },
            3000));
    }
};

QTEST_MAIN(MessageReceiverTest)
#include "test_message_receiver.moc"
