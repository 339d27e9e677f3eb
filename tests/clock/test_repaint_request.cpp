// Where the round face is a capture of what lies behind it (no SHAPE; the test's session
// tells the clock to behave so), a repaint request makes the running clock take a fresh
// look behind its round face:
// sent as the window-change watcher's message 0x000F, or made by the watcher itself when
// another framed window moves while the clock is kept in front.
#include <QWidget>
#include <QtTest>

#include "DesktopProbe.h"

namespace {

constexpr QRgb kDesktop = 0x3a6ea5;
constexpr QRgb kNewDesktop = 0x804020;
const QPoint kAt(100, 60);
const QPoint kCorner(2, 2);

void SendRepaint(uint32_t to) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const pyonproto::Atoms atoms = pyonproto::internAtoms(c);
    QVERIFY(pyonproto::send(c, atoms, to,
                            pyonproto::Message{pyonproto::pyonclock::kRepaint, 0, 0, 0, 1}));
    // A connection closed while its last requests still wait in the socket loses them: the
    // server drops a client that hung up without reading what it had sent (on a busy machine
    // the server often wakes only after the close). A round trip first has the message sent.
    pyonproto::Reply<xcb_get_input_focus_reply_t> taken(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QVERIFY(taken);
    xcb_disconnect(c);
}

}  // namespace

class RepaintRequestTest : public QObject {
    Q_OBJECT
  private slots:
    void freshLookBehind_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("topToWindow");
        QTest::addColumn<bool>("recomposed");
        QTest::newRow("message 0x000F") << "message" << 0 << true;
        QTest::newRow("another window moves, kept in front") << "move" << -1 << true;
        QTest::newRow("another window moves, not kept in front") << "move" << 0 << false;
    }
    void freshLookBehind() {
        QFETCH(QString, how);
        QFETCH(int, topToWindow);
        QFETCH(bool, recomposed);
        QVERIFY(setDesktop(kDesktop));
        // A framed window of another client, away from the clock.
        QWidget other;
        other.setGeometry(500, 400, 200, 150);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        DesktopProbe x;
        ClockProcess clock(Profile(kAt.x() * 15, kAt.y() * 15, topToWindow));
        const uint32_t id = clock.waitForWindow(x, kAt);
        QVERIFY(id != 0);
        QCOMPARE(DesktopProbe::pixel(kAt + kCorner), kDesktop);
        // The compositions that follow the window's first appearance (and, kept in front,
        // its first raise over the other window) are over.
        QTest::qWait(1000);

        // The desktop changes colour; nothing tells the clock, so its corners keep the old one.
        QVERIFY(setDesktop(kNewDesktop));
        QVERIFY(holdsFor([&] { return DesktopProbe::pixel(kAt + kCorner) == kDesktop; }, 600));

        if (how == "message")
            SendRepaint(id);
        else
            other.move(520, 420);
        // While a composition has the window stepped aside, the corner shows the desktop
        // whatever the clock captures: only the window in its place shows the capture.
        const bool fresh = waitFor(
            [&] {
                return x.origin(id) == kAt && DesktopProbe::pixel(kAt + kCorner) == kNewDesktop &&
                       x.origin(id) == kAt;
            },
            5000);
        QCOMPARE(fresh, recomposed);
    }
};

QTEST_MAIN(RepaintRequestTest)
#include "test_repaint_request.moc"
