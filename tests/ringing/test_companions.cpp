// The companion link on a real X display with the two stand-ins running: finding them,
// sending to them, the pattern listing the ふわっふわりん stand-in answers, and a hung
// companion that cannot hold the clock up.
#include <QtTest>
#include <cstdlib>

#include "StandInProcess.h"
#include "XProperties.h"
#include "x11/X11CompanionLink.h"

using namespace pyon;
namespace kira = pyonproto::kira;
namespace fuwa = pyonproto::fuwa;

namespace {

// What the companion link dialog will do: 0x0FB8, then 0x0FB9 until the end mark,
// each answer awaited on a connection and reply window of our own.
class ListingClient {
  public:
    ListingClient() {
        c_ = xcb_connect(nullptr, nullptr);
        atoms_ = pyonproto::internAtoms(c_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        reply_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, reply_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(c_);
    }
    ~ListingClient() { xcb_disconnect(c_); }

    void restart(xcb_window_t to) {
        pyonproto::send(c_, atoms_, to, {fuwa::kListRestart, 0, 0, 0, ++serial_});
    }

    // The next name, or nothing at the end mark (or when no answer comes in time).
    std::optional<QByteArray> next(xcb_window_t to) {
        const uint32_t serial = ++serial_;
        pyonproto::send(c_, atoms_, to, {fuwa::kListNext, 0, 0, reply_, serial});
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1000) {
            pyonproto::Event event(xcb_poll_for_event(c_));
            if (!event) {
                QThread::msleep(2);
                continue;
            }
            std::optional<int32_t> result;
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* cm = reinterpret_cast<xcb_client_message_event_t*>(event.get());
                if (cm->type == atoms_.reply && cm->data.data32[0] == serial) {
                    result = int32_t(cm->data.data32[1]);
                }
            }
            if (!result) continue;
            if (*result == fuwa::kListEnd) return std::nullopt;
            return buffer();
        }
        return std::nullopt;
    }

  private:
    QByteArray buffer() {
        return readProperty(c_, reply_, atoms_.buffer, atoms_.utf8String, fuwa::kNameReadBytes,
                            true)
            .value_or(QByteArray());
    }

    xcb_connection_t* c_ = nullptr;
    pyonproto::Atoms atoms_;
    xcb_window_t reply_ = 0;
    uint32_t serial_ = 0;
};

}  // namespace

class CompanionsTest : public QObject {
    Q_OBJECT
  private slots:
    void findAndSend() {
        StandInProcess kira(QStringLiteral("pyon-kirakira"));
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"));
        const uint32_t kiraId = waitForWindow(kira::kClass, nullptr);
        const uint32_t fuwaId = waitForWindow(fuwa::kClass, &kFuwaTitle);
        QVERIFY(kiraId != 0 && fuwaId != 0);

        X11CompanionLink link;
        QCOMPARE(link.FindWindow(kira::kClass, nullptr), kiraId);
        const QByteArray title = fuwa::kTitle, wrongTitle = "ぴょん";
        QCOMPARE(link.FindWindow(fuwa::kClass, &title), fuwaId);
        QCOMPARE(link.FindWindow(fuwa::kClass, &wrongTitle), WindowId(0));
        QCOMPARE(link.FindWindow("TEMARI_NotRunning", nullptr), WindowId(0));

        link.SendMessage(kiraId, kira::kStart, int32_t(0x00c00007), 0);
        link.SendMessage(kiraId, kira::kTick, 2, 0);
        link.SendMessage(fuwaId, fuwa::kPlay, -1, 1);
        link.SendMessage(0, kira::kEnd, 0, 0);           // no companion: nothing goes anywhere
        link.SendMessage(0x7ffffff0, kira::kEnd, 0, 0);  // a window that is not there
        link.SendMessage(kiraId, kira::kEnd, 0, 0);
        QVERIFY(kira.waitForLines(3));
        QVERIFY(fuwa.waitForLines(1));
        QTest::qWait(200);
        QCOMPARE(kira.lines, QStringList({"0x0c00 12582919 0", "0x0c02 2 0", "0x0c01 0 0"}));
        QCOMPARE(fuwa.lines, QStringList({"0x0464 -1 1"}));
    }

    void listing() {
        StandInProcess fuwa(QStringLiteral("pyon-fuwafuwa"));
        const uint32_t fuwaId = waitForWindow(fuwa::kClass, &kFuwaTitle);
        QVERIFY(fuwaId != 0);
        ListingClient client;
        client.restart(fuwaId);
        QByteArrayList names;
        while (auto name = client.next(fuwaId)) {
            names << *name;
            QVERIFY(names.size() <= 256);
        }
        QCOMPARE(names, QByteArrayList({"ぴょんぴょん", "ふわふわ", "くるくる", "ジャンプ"}));
        QCOMPARE(client.next(fuwaId), std::nullopt);  // still at the end
        client.restart(fuwaId);
        QCOMPARE(client.next(fuwaId), std::optional<QByteArray>("ぴょんぴょん"));
        QVERIFY(fuwa.waitForLines(8));
        QCOMPARE(fuwa.lines.first(), QStringLiteral("0x0fb8 0 0"));
        QCOMPARE(fuwa.lines.mid(1, 5), QStringList(5, QStringLiteral("0x0fb9 0 0")));
    }

    // The link lets its connection go when it has had nothing to do for a while, and
    // opens it again at the next use.
    void idleLinkLetsGoAndComesBack() {
        StandInProcess kira(QStringLiteral("pyon-kirakira"));
        const uint32_t kiraId = waitForWindow(kira::kClass, nullptr);
        QVERIFY(kiraId != 0);
        X11CompanionLink link(100);
        QCOMPARE(link.FindWindow(kira::kClass, nullptr), kiraId);
        link.SendMessage(kiraId, kira::kTick, 1, 0);
        QVERIFY(link.connected());
        QVERIFY(waitFor([&] { return !link.connected(); }, 3000));
        QCOMPARE(link.FindWindow(kira::kClass, nullptr), kiraId);
        link.SendMessage(kiraId, kira::kTick, 2, 0);
        QVERIFY(kira.waitForLines(2));
        QCOMPARE(kira.lines, QStringList({"0x0c02 1 0", "0x0c02 2 0"}));
    }

    // The clock's sends to a stand-in that never reads its events return at once, and
    // the other stand-in still gets its messages without delay.
    void hungCompanionDoesNotStall() {
        StandInProcess hung(QStringLiteral("pyon-fuwafuwa"), {QStringLiteral("--hang")});
        StandInProcess kira(QStringLiteral("pyon-kirakira"));
        const uint32_t hungId = waitForWindow(fuwa::kClass, &kFuwaTitle);
        const uint32_t kiraId = waitForWindow(kira::kClass, nullptr);
        QVERIFY(hungId != 0 && kiraId != 0);
        X11CompanionLink link;
        const QByteArray title = fuwa::kTitle;
        QElapsedTimer timer;
        timer.start();
        // Far more than its socket holds: the server keeps them, the sender goes on.
        for (int i = 0; i < 20000; ++i) link.SendMessage(hungId, fuwa::kPlay, 0, 1);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        // Looking it up needs nothing of the companion either.
        QCOMPARE(link.FindWindow(fuwa::kClass, &title), hungId);
        timer.restart();
        link.SendMessage(kiraId, kira::kTick, 0, 0);
        QVERIFY(kira.waitForLines(1, 2000));
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(hung.lines.isEmpty());
    }
};

QTEST_MAIN(CompanionsTest)
#include "test_companions.moc"
