// The clock and the window manager in either order: started together, the manager a
// second after the clock, or replaced while the clock runs, the clock ends up managed,
// undecorated, 104 x 98 at its stored place, with its face. This test's session has no
// window manager of its own; the test starts openbox when a case wants it.
#include <xcb/xcb.h>

#include <QtTest>

#include "DesktopProbe.h"
#include "x11/ManagerWatch.h"

namespace {

const QPoint kAt(100, 60);  // where Profile(1500, 900) puts the clock
const QPoint kCorner(2, 2);
const QPoint kFace(20, 60);
constexpr QRgb kDesktop = 0x3a6ea5;
constexpr QRgb kYellow = 0xffff00;

class Openbox {
  public:
    void start(bool replace = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   env.value(QStringLiteral("PYON_NO_SESSION_BUS")));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--sm-disable")};
        if (replace) args << QStringLiteral("--replace");
        process.start(QStringLiteral("openbox"), args);
    }
    ~Openbox() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000)) process.kill();
            process.waitForFinished(3000);
        }
    }
    QProcess process;
};

// The window manager's check window, 0 while none manages the screen: a manager that
// was killed leaves the root's property pointing at a window that is gone.
uint32_t ManagerCheck(DesktopProbe& x, uint32_t root) {
    const auto check = x.windows(root, "_NET_SUPPORTING_WM_CHECK");
    if (check.empty()) return 0;
    const auto own = x.windows(check[0], "_NET_SUPPORTING_WM_CHECK");
    return !own.empty() && own[0] == check[0] ? check[0] : 0;
}

uint32_t Root() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_disconnect(c);
    return root;
}

// What is wrong with the clock's window now; empty when it is as it should be.
QString WhatIsWrong(DesktopProbe& x, uint32_t id) {
    if (id == 0) return QStringLiteral("no clock window");
    const QByteArray state = x.property(id, "WM_STATE");
    if (state.size() < 4 || state[0] != 1)
        return QStringLiteral("not managed (no WM_STATE Normal)");
    const auto clients = x.windows(Root(), "_NET_CLIENT_LIST");
    if (std::find(clients.begin(), clients.end(), id) == clients.end())
        return QStringLiteral("not in _NET_CLIENT_LIST");
    if (x.property(id, "_NET_FRAME_EXTENTS") != QByteArray(16, '\0'))
        return QStringLiteral("decorated");
    const QSize size = x.size(id);
    const QPoint at = x.origin(id);
    if (size != QSize(104, 98) || at != kAt)
        return QStringLiteral("%1 x %2 at (%3, %4)")
            .arg(size.width())
            .arg(size.height())
            .arg(at.x())
            .arg(at.y());
    if (DesktopProbe::pixel(at + kFace) != kYellow || DesktopProbe::pixel(at + kCorner) != kDesktop)
        return QStringLiteral("no face");
    return {};
}

bool Settles(DesktopProbe& x, uint32_t id, QString& wrong) {
    return waitFor([&] { return (wrong = WhatIsWrong(x, id)).isEmpty(); }, 8000);
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { setDesktop(kDesktop); }

    void managerStartsWithOrAfterTheClock_data() {
        QTest::addColumn<int>("after");  // ms between the clock's start and openbox's
        QTest::newRow("at the same moment") << 0;
        QTest::newRow("50 ms after the clock") << 50;
        QTest::newRow("a second after the clock") << 1000;
    }
    void managerStartsWithOrAfterTheClock() {
        QFETCH(int, after);
        DesktopProbe x;
        QCOMPARE(ManagerCheck(x, Root()), 0u);
        Openbox openbox;
        ClockProcess clock(Profile(1500, 900));
        if (after > 0) {
            QElapsedTimer t;
            t.start();
            // The gap between the two starts is what the row is about; the clock runs
            // on its own meanwhile, and nothing here waits on it.
            while (t.elapsed() < after) QTest::qWait(int(after - t.elapsed()));
        }
        openbox.start();
        QVERIFY(waitFor([&] { return ManagerCheck(x, Root()) != 0; }, 5000));
        uint32_t id = 0;
        QVERIFY(waitFor([&] { return (id = x.findClock()) != 0; }, 5000));
        QString wrong;
        QVERIFY2(Settles(x, id, wrong), qPrintable(wrong));
        QCOMPARE(clock.process.state(), QProcess::Running);
    }

    void managerReplacedWhileTheClockRuns() {
        DesktopProbe x;
        Openbox first;
        first.start();
        QVERIFY(waitFor([&] { return ManagerCheck(x, Root()) != 0; }, 5000));
        const uint32_t firstCheck = ManagerCheck(x, Root());
        ClockProcess clock(Profile(1500, 900));
        uint32_t id = 0;
        QVERIFY(waitFor([&] { return (id = x.findClock()) != 0; }, 5000));
        QString wrong;
        QVERIFY2(Settles(x, id, wrong), qPrintable(wrong));

        Openbox second;
        second.start(true);
        QVERIFY(waitFor(
            [&] {
                const uint32_t check = ManagerCheck(x, Root());
                return check != 0 && check != firstCheck;
            },
            5000));
        QVERIFY2(Settles(x, id, wrong), qPrintable(wrong));
    }

    // Inside this program: a manager announcing itself on the root (a check window that
    // names itself) is heard, and the window it does not hold yet is given to it.
    void managerAnnouncingItselfIsHeard() {
        QWidget w;
        w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        w.setGeometry(QRect(kAt, QSize(104, 98)));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int given = 0;
        pyon::x11::ManagerWatch watch(
            uint32_t(w.winId()), nullptr, [] { return QRect(kAt, QSize(104, 98)); },
            [&] { ++given; });

        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK"),
                                  nullptr),
            &std::free);
        QVERIFY(atom);
        const xcb_window_t check = xcb_generate_id(c);
        xcb_create_window(c, 0, check, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        for (xcb_window_t on : {check, root})
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, atom->atom, XCB_ATOM_WINDOW, 32, 1,
                                &check);
        xcb_flush(c);
        const bool heard = waitFor([&] { return given > 0; }, 5000);
        xcb_delete_property(c, root, atom->atom);
        xcb_destroy_window(c, check);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        QVERIFY2(heard, "the window was not given to the manager");
    }
};

QTEST_MAIN(WindowManagerTest)
#include "test_window_manager.moc"
