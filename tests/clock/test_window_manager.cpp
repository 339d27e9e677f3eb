// The clock and the window manager in either order: started together, the manager a
// second after the clock, or replaced while the clock runs, the clock ends up managed,
// undecorated, 104 x 98 at its stored place, with its face. This test's session has no
// window manager of its own; the test starts openbox when a case wants it.
#include <xcb/xcb.h>

#include <QtTest>

#include "DesktopProbe.h"
#include "ReplyLengths.h"
#include "x11/ManagerWatch.h"
#include "x11/X11Desktop.h"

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

// Another program's windows, on a connection of their own.
class OtherWindows {
  public:
    OtherWindows() : c(xcb_connect(nullptr, nullptr)) {
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~OtherWindows() { xcb_disconnect(c); }
    xcb_window_t map(QRect r, xcb_window_t parent = 0, bool overrideRedirect = false) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {0x808080, overrideRedirect ? 1u : 0u};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent != 0 ? parent : root, int16_t(r.x()),
                          int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, w);
        sync();
        return w;
    }
    void stack(xcb_window_t w, uint32_t mode, xcb_window_t sibling = 0) {
        if (sibling != 0) {
            const uint32_t values[] = {sibling, mode};
            xcb_configure_window(c, w, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                 values);
        } else {
            xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
        }
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // The top as the whole order read afresh shows it: the topmost mapped window that is
    // not override-redirect, or the client (the window with WM_STATE) inside the topmost
    // frame that holds one.
    xcb_window_t topByTheWholeOrder() {
        const xcb_atom_t wmState = pyonproto::internAtom(c, "WM_STATE");
        auto clientIn = [&](auto& self, xcb_window_t w, int depth) -> xcb_window_t {
            pyonproto::Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
            if (state && state->type != XCB_NONE) return w;
            if (depth == 0) return 0;
            pyonproto::Reply<xcb_query_tree_reply_t> t(
                xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
            const auto kids = pyonproto::treeChildren(t.get());
            for (auto k = kids.rbegin(); k != kids.rend(); ++k)
                if (xcb_window_t found = self(self, *k, depth - 1)) return found;
            return 0;
        };
        pyonproto::Reply<xcb_query_tree_reply_t> t(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        const auto kids = pyonproto::treeChildren(t.get());
        xcb_window_t topmost = 0;
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) {
            pyonproto::Reply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *k), nullptr));
            if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE || a->override_redirect) continue;
            if (topmost == 0) topmost = *k;
            if (xcb_window_t client = clientIn(clientIn, *k, 3)) return client;
        }
        return topmost;
    }

    xcb_connection_t* c;
    xcb_window_t root;
};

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

    // Keeping in front reads the stacking order whole once, then keeps it from the root's
    // news. Through restacks (above a sibling, to the bottom, a circulation), a menu mapped
    // over everything, windows unmapped and destroyed, a window inside another, then a
    // window manager started later that puts every window into a frame of its own, a
    // managed window destroyed and the manager replaced, the top it answers is the one
    // the whole order read afresh shows, and the window expected.
    void topWindowKeptFromTheNewsAgreesWithTheWholeOrder() {
        pyon::x11::X11Desktop desktop;
        OtherWindows x;
        QString wrong;
        // Both the whole order and the kept one have `want` (any client, for 0) on top.
        auto topIs = [&](xcb_window_t want, const std::vector<xcb_window_t>& clients = {}) {
            return waitFor(
                [&] {
                    const xcb_window_t whole = x.topByTheWholeOrder(), kept = desktop.topWindow();
                    wrong = QStringLiteral("the whole order's top 0x%1, the kept one's 0x%2")
                                .arg(whole, 0, 16)
                                .arg(kept, 0, 16);
                    const bool expected = want != 0 ? whole == want
                                                    : std::find(clients.begin(), clients.end(),
                                                                whole) != clients.end();
                    return expected && kept == whole;
                },
                5000);
        };
        const xcb_window_t a = x.map(QRect(10, 10, 200, 150));
        const xcb_window_t b = x.map(QRect(60, 40, 200, 150));
        const xcb_window_t c = x.map(QRect(110, 70, 200, 150));
        QVERIFY2(topIs(c), qPrintable("the last mapped: " + wrong));
        x.stack(a, XCB_STACK_MODE_ABOVE);
        QVERIFY2(topIs(a), qPrintable("raised: " + wrong));
        x.stack(b, XCB_STACK_MODE_ABOVE, c);  // bottom first: c b a
        x.stack(a, XCB_STACK_MODE_BELOW);     // a c b
        QVERIFY2(topIs(b), qPrintable("above a sibling, the top lowered: " + wrong));
        xcb_circulate_window(x.c, XCB_CIRCULATE_RAISE_LOWEST, x.root);  // c b a
        x.sync();
        QVERIFY2(topIs(a), qPrintable("circulated: " + wrong));
        const xcb_window_t menu = x.map(QRect(0, 0, 50, 50), 0, true);
        QVERIFY2(topIs(a), qPrintable("a menu over it: " + wrong));
        xcb_unmap_window(x.c, a);
        x.sync();
        QVERIFY2(topIs(b), qPrintable("the top unmapped: " + wrong));
        xcb_destroy_window(x.c, b);
        x.sync();
        QVERIFY2(topIs(c), qPrintable("the top destroyed: " + wrong));
        x.map(QRect(5, 5, 20, 20), c);
        xcb_map_window(x.c, a);
        x.sync();
        QVERIFY2(topIs(a), qPrintable("mapped again, over a window's own child: " + wrong));
        xcb_destroy_window(x.c, menu);
        x.sync();

        DesktopProbe probe;
        Openbox openbox;
        openbox.start();
        QVERIFY(waitFor([&] { return ManagerCheck(probe, Root()) != 0; }, 5000));
        QVERIFY2(topIs(0, {a, c}), qPrintable("framed by a manager started later: " + wrong));
        desktop.raiseWithoutActivating(c);
        QVERIFY2(topIs(c), qPrintable("raised through the manager: " + wrong));
        desktop.raiseWithoutActivating(a);
        QVERIFY2(topIs(a), qPrintable("the other raised: " + wrong));
        xcb_destroy_window(x.c, a);
        x.sync();
        QVERIFY2(topIs(c), qPrintable("a managed window destroyed: " + wrong));
        const xcb_window_t d = x.map(QRect(300, 200, 100, 100));
        QVERIFY2(topIs(d), qPrintable("a new window managed: " + wrong));

        Openbox second;
        second.start(true);
        QVERIFY2(topIs(0, {c, d}), qPrintable("the manager replaced: " + wrong));
        desktop.raiseWithoutActivating(c);
        QVERIFY2(topIs(c), qPrintable("raised under the new manager: " + wrong));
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
