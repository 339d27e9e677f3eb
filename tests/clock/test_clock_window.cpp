// The real clock on a real X display under a window manager (openbox unless the session
// names another): its window, the see-through round face, the drag, the focus it never
// takes, keeping in front and the ends of its window.
#include <QApplication>
#include <QWidget>
#include <QtTest>
#include <algorithm>

#include "DesktopProbe.h"

namespace {

constexpr QRgb kDesktop = 0x3a6ea5;
constexpr QRgb kOtherDesktop = 0x804020;
constexpr QRgb kYellow = 0xffff00;

// Places of the window where the test's face sheet shows: outside its disc, and inside it
// away from the rabbit and from the hands at the time the clock is given.
const QPoint kCorner(2, 2);
const QPoint kFace(20, 60);

// The pointer is the session's pointer display's (the X server a nested compositor
// shows its output on), else the display's.
int Pointer(QStringList args) {
    const QString display = qEnvironmentVariable("PYON_SESSION_POINTER_DISPLAY");
    if (display.isEmpty()) return run(QStringLiteral("xdotool"), args);
    return run(QStringLiteral("env"),
               QStringList{QStringLiteral("DISPLAY=") + display, QStringLiteral("xdotool")} + args);
}

// Whether the clock's window stands at `at`. Where the face is captured, each composition
// steps the window aside for a moment, all but a tenth of it beyond the screen's edge at
// the same height; that is no move of the window's.
bool RestsAt(DesktopProbe& x, uint32_t id, QPoint at) {
    const QPoint o = x.origin(id);
    if (o == at) return true;
    const int screen = QGuiApplication::primaryScreen()->geometry().width();
    return !x.hasShape() && o.y() == at.y() && (o.x() + 104 / 10 >= screen || o.x() + 94 <= 0);
}

QString Where(DesktopProbe& x, uint32_t id) {
    return QStringLiteral("window at %1,%2").arg(x.origin(id).x()).arg(x.origin(id).y());
}

// Presses the left button at `grab` of the clock's window, moves the pointer by each of
// `steps` and lets go. The press is taken once the window shows white to its corners; each
// step once the window stands where it puts the grabbed point. `fast` sends all the steps
// in one go, as fast as X takes them, and waits only for the last. What went wrong, or
// nothing; the button is let go whatever happened, and the pointer then steps a pixel
// aside and back, as a user's hand does: where a compositor's manager drags the window
// (mutter's), Xwayland learns that the button is up only once the pointer moves over the
// window again.
QString Drag(DesktopProbe& x, uint32_t id, QPoint grab, const QList<QPoint>& steps,
             bool fast = false) {
    auto s = [](int v) { return QString::number(v); };
    struct LetGo {
        ~LetGo() {
            Pointer({"mouseup", "1", "mousemove_relative", "1", "0", "mousemove_relative", "--",
                     "-1", "0"});
        }
    };
    const QPoint start = x.origin(id);
    QPoint pointer = start + grab;
    if (Pointer({"mousemove", s(pointer.x()), s(pointer.y()), "mousedown", "1"}) != 0)
        return QStringLiteral("xdotool failed");
    const LetGo letGo;
    if (!waitFor([&] { return DesktopProbe::pixel(start + kCorner) == 0xffffff; }, 3000))
        return QStringLiteral("the press was not taken");
    QStringList moves;
    for (const QPoint& step : steps) {
        pointer += step;
        moves << "mousemove" << s(pointer.x()) << s(pointer.y());
        if (fast && &step != &steps.back()) continue;
        if (Pointer(moves) != 0) return QStringLiteral("xdotool failed");
        moves.clear();
        if (!waitFor([&] { return x.origin(id) == pointer - grab; }, 3000))
            return Where(x, id) +
                   QStringLiteral(", the pointer at %1,%2").arg(pointer.x()).arg(pointer.y());
    }
    return {};
}

// Waits until the clock stands at `at` with its face composed over `behind`.
bool WaitForFace(DesktopProbe& x, uint32_t id, QPoint at, QRgb behind) {
    const bool shown = waitFor(
        [&] {
            return x.origin(id) == at && DesktopProbe::pixel(at + kCorner) == behind &&
                   DesktopProbe::pixel(at + kFace) == kYellow;
        },
        3000);
    if (!shown)
        qWarning("window at %d,%d, corner %06x, face %06x", x.origin(id).x(), x.origin(id).y(),
                 DesktopProbe::pixel(at + kCorner), DesktopProbe::pixel(at + kFace));
    return shown;
}

// A plain window of one colour, managed by openbox like any other program's.
std::unique_ptr<QWidget> ColouredWindow(QRect where, QColor colour) {
    auto w = std::make_unique<QWidget>();
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setGeometry(where);
    w->show();
    return w;
}

// Makes `w` the active window: asked by the program, and where a program may not
// activate itself (a Wayland compositor's X11 manager keeps the focus where the user put
// it), by a click into it, as the user would: near its corner, away from the clock.
bool Activate(QWidget& w, DesktopProbe& x) {
    w.activateWindow();
    const uint32_t id = uint32_t(w.winId());
    auto active = [&] { return x.activeWindow() == id; };
    if (waitFor(active, 1000)) return true;
    const QPoint at = w.geometry().bottomRight() - QPoint(20, 20);
    Pointer({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    const bool done = waitFor(active, 4000);
    if (!done)
        qWarning("window %x at %d,%d not active: %x is, the focus on %x", id, x.origin(id).x(),
                 x.origin(id).y(), x.activeWindow(), x.focus());
    return done;
}

}  // namespace

class ClockWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { QVERIFY(setDesktop(kDesktop)); }

    void windowAsPlacedAndClosedByTheWindowManager_data() {
        QTest::addColumn<QString>("close");
        QTest::newRow("closed by the window manager") << "wmctrl";
        QTest::newRow("destroyed from outside") << "xdotool";
    }
    void windowAsPlacedAndClosedByTheWindowManager() {
        QFETCH(QString, close);
        // Lines the clock must leave alone, odd bytes and another section included.
        const QByteArray profile = "; mine\r\n[Other]\r\nx=\xff\xfe\r\n" + Profile(1500, 900) +
                                   "PositionLeft=99\r\nno line end";
        DesktopProbe x;
        ClockProcess clock(profile);
        const uint32_t id = clock.waitForWindow(x, QPoint(100, 60));
        QVERIFY(id != 0);
        QCOMPARE(x.size(id), QSize(104, 98));
        QCOMPARE(x.property(id, "WM_CLASS"), QByteArray("pyonclock\0PyonClock\0", 20));
        QCOMPARE(QString::fromUtf8(x.property(id, "_NET_WM_NAME")),
                 QStringLiteral("ぴょんぴょん時計"));
        // Undecorated: no frame around it (i3 tells no extents). fvwm frames every window
        // unless its setup says to follow the window's wish; the place above is the
        // window's own all the same.
        const QByteArray extents = x.property(id, "_NET_FRAME_EXTENTS");
        if (qgetenv("PYON_SESSION_WM") != "fvwm")
            QVERIFY2(extents.isEmpty() || extents == QByteArray(16, '\0'), extents.toHex().data());

        if (close == "wmctrl")
            QCOMPARE(run(QStringLiteral("wmctrl"),
                         {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(id)}),
                     0);
        else
            QCOMPARE(run(QStringLiteral("xdotool"),
                         {QStringLiteral("windowclose"), QString::number(id)}),
                     0);
        QVERIFY(clock.process.waitForFinished(5000));
        QCOMPARE(clock.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(clock.process.exitCode(), 0);
        QCOMPARE(clock.profileBytes(), profile);
    }

    // A desk accessory: out of the task list and the pager, on every workspace, and it
    // maps without asking for attention, also beside a window being worked in whose place
    // it overlaps (where GNOME's compositor would ask for attention on its behalf).
    void aDeskAccessory() {
        auto other = ColouredWindow(QRect(50, 30, 300, 200), Qt::blue);
        DesktopProbe x;
        QVERIFY(Activate(*other, x));
        ClockProcess clock(Profile(1500, 900, -1));
        const uint32_t id = clock.waitForWindow(x, QPoint(100, 60));
        QVERIFY(id != 0);
        // A manager may drop the states it does not know of; it keeps those it does.
        const std::vector<uint32_t> supported = x.rootWords("_NET_SUPPORTED");
        const std::vector<uint32_t> state = x.windows(id, "_NET_WM_STATE");
        for (const char* wanted :
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"})
            if (x.holds(supported, wanted)) QVERIFY2(x.holds(state, wanted), wanted);
        if (x.holds(supported, "_NET_WM_DESKTOP"))
            QCOMPARE(x.windows(id, "_NET_WM_DESKTOP"), std::vector<uint32_t>{0xFFFFFFFF});
        auto asksNoAttention = [&] {
            const std::vector<uint32_t> hints = x.windows(id, "WM_HINTS");
            const bool urgent = !hints.empty() && (hints[0] & 256) != 0;
            return !urgent &&
                   !x.holds(x.windows(id, "_NET_WM_STATE"), "_NET_WM_STATE_DEMANDS_ATTENTION");
        };
        QVERIFY(holdsFor(asksNoAttention, 700));
    }

    void roundFaceShowsWhatLiesBehind() {
        DesktopProbe x;
        // Kept in front: some window managers (fvwm, i3) raise only the window they focus,
        // and the clock never takes the focus.
        ClockProcess clock(Profile(1500, 900, -1));
        const uint32_t id = clock.waitForWindow(x, QPoint(100, 60));
        QVERIFY(id != 0);
        QVERIFY(WaitForFace(x, id, QPoint(100, 60), kDesktop));

        // Dragged onto another window, the corners show that window.
        if (qgetenv("PYON_SESSION_WM") == "fvwm")
            QSKIP("fvwm leaves the dropped window one pixel lower (see README)");
        auto red = ColouredWindow(QRect(400, 300, 300, 250), Qt::red);
        QVERIFY(waitFor([] { return DesktopProbe::pixel(QPoint(550, 400)) == 0xff0000; }, 5000));
        QCOMPARE(Drag(x, id, QPoint(60, 40), {QPoint(350, 290)}), QString());
        QVERIFY(WaitForFace(x, id, QPoint(450, 350), 0xff0000));
    }

    // Wherever the window manager put the clock, a drag takes it the pointer's way, also
    // under a manager that moves the window itself (sway's, weston's, mutter's); once the
    // button is let go, the round face is back, its corners showing the desktop.
    void dragFollowsThePointerWhereverItStands() {
        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900));
        uint32_t id = 0;
        QPoint start;
        // weston frames the desktop's window and shows it from beneath its panel, so the
        // corners there show the frame's title bar: neither the drag's white nor black.
        const bool weston = qgetenv("PYON_SESSION_WM") == "weston";
        auto faceShown = [&] {
            const QPoint at = x.origin(id);
            const QRgb corner = DesktopProbe::pixel(at + kCorner);
            return DesktopProbe::pixel(at + kFace) == kYellow &&
                   (weston ? corner != 0xffffff && corner != 0 : corner == kDesktop);
        };
        QVERIFY(waitFor(
            [&] {
                return (id = x.findClock()) != 0 && faceShown() &&
                       holdsFor([&] { return x.origin(id) == (start = x.origin(id)); }, 300);
            },
            10000));
        const QPoint grab(60, 40), by(80, 40);
        QCOMPARE(Drag(x, id, grab, {by}), QString());
        // Let go, it stays where the pointer left it (fvwm leaves the dropped window one
        // pixel lower: see README).
        if (qgetenv("PYON_SESSION_WM") != "fvwm")
            QVERIFY2(waitFor([&] { return x.origin(id) == start + by; }, 3000),
                     qPrintable(QStringLiteral("from %1,%2, ").arg(start.x()).arg(start.y()) +
                                Where(x, id)));
        QVERIFY2(waitFor(faceShown, 3000), "the face is back");
    }

    // In a Wayland session the corners show a native Wayland window behind the clock, as
    // the compositor draws it.
    void cornersShowANativeWaylandWindow() {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) QSKIP("not a Wayland session");
        constexpr QRgb kMagenta = 0xff00ff;
        QProcess backdrop;
        backdrop.setProcessChannelMode(QProcess::ForwardedChannels);
        backdrop.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--wayland-backdrop"), QString::number(kMagenta, 16)});
        const auto end = qScopeGuard([&] {
            backdrop.kill();
            backdrop.waitForFinished(3000);
        });
        QVERIFY2(waitFor([] { return DesktopProbe::pixel(QPoint(600, 500)) == kMagenta; }, 10000),
                 "the native window is shown");
        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900, -1));
        const uint32_t id = clock.waitForWindow(x, QPoint(100, 60));
        QVERIFY(id != 0);
        QVERIFY(WaitForFace(x, id, QPoint(100, 60), kMagenta));
    }

    void dragMovesByThePointersWay_data() {
        QTest::addColumn<QPoint>("by");
        QTest::newRow("right and down") << QPoint(100, 50);
        QTest::newRow("partly off the screen") << QPoint(-250, 100);
    }
    void dragMovesByThePointersWay() {
        QFETCH(QPoint, by);
        const QByteArray wm = qgetenv("PYON_SESSION_WM");
        if (by.x() < -200 && (wm == "icewm" || wm == "metacity"))
            QSKIP("this window manager keeps every window wholly on the screen");
        if (wm == "fvwm") QSKIP("fvwm leaves the dropped window one pixel lower (see README)");
        DesktopProbe x;
        ClockProcess clock(Profile(3000, 2250));
        const QPoint start(200, 150);
        const uint32_t id = clock.waitForWindow(x, start);
        QVERIFY(id != 0);
        QCOMPARE(Drag(x, id, QPoint(60, 40), {by}), QString());
        QVERIFY2(waitFor([&] { return x.origin(id) == start + by; }, 3000),
                 qPrintable(Where(x, id)));
        // It stays there, the clock running: nothing pulls it back.
        QVERIFY2(holdsFor([&] { return RestsAt(x, id, start + by); }, 600, PictureChanges(id)),
                 qPrintable(Where(x, id)));
    }

    // Every step of the pointer moves the window with it, equal steps and single pixels
    // too, and the window comes to rest where the pointer let go.
    void dragFollowsEveryStep_data() {
        QTest::addColumn<QList<QPoint>>("steps");
        QTest::addColumn<bool>("fast");
        QTest::newRow("two equal steps of +100, +50") << QList<QPoint>(2, QPoint(100, 50)) << false;
        QTest::newRow("thirty steps of one pixel") << QList<QPoint>(30, QPoint(1, 0)) << false;
        QTest::newRow("+10 in steps of 2") << QList<QPoint>(5, QPoint(2, 0)) << false;
        QTest::newRow("forty steps of +5, +3 at once") << QList<QPoint>(40, QPoint(5, 3)) << true;
        QTest::newRow("two equal steps at once") << QList<QPoint>(2, QPoint(100, 50)) << true;
    }
    void dragFollowsEveryStep() {
        QFETCH(QList<QPoint>, steps);
        QFETCH(bool, fast);
        if (qgetenv("PYON_SESSION_WM") == "fvwm")
            QSKIP("fvwm leaves the dropped window one pixel lower (see README)");
        DesktopProbe x;
        ClockProcess clock(Profile(3000, 2250));
        const QPoint start(200, 150);
        const uint32_t id = clock.waitForWindow(x, start);
        QVERIFY(id != 0);
        QCOMPARE(Drag(x, id, QPoint(60, 40), steps, fast), QString());
        QPoint by;
        for (const QPoint& step : steps) by += step;
        QVERIFY(WaitForFace(x, id, start + by, kDesktop));
        QVERIFY2(holdsFor([&] { return RestsAt(x, id, start + by); }, 600, PictureChanges(id)),
                 qPrintable(Where(x, id)));
    }

    void cornersFollowTheDesktopBehind() {
        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900));
        const QPoint at(100, 60);
        const uint32_t id = clock.waitForWindow(x, at);
        QVERIFY(id != 0);
        QCOMPARE(DesktopProbe::pixel(at + kCorner), kDesktop);
        QVERIFY(setDesktop(kOtherDesktop));
        if (x.hasShape()) {
            // Cut to its face, the clock shows the desktop as it is, at once.
            QVERIFY(
                waitFor([&] { return DesktopProbe::pixel(at + kCorner) == kOtherDesktop; }, 500));
            QCOMPARE(DesktopProbe::pixel(at + kFace), kYellow);
            return;
        }
        // Captured, the corners keep the desktop of the last composition while the clock
        // ticks...
        QVERIFY(holdsFor([&] { return DesktopProbe::pixel(at + kCorner) == kDesktop; }, 700,
                         PictureChanges(id)));
        // ...until a click without moving composes the face again, in the same place.
        QCOMPARE(Drag(x, id, QPoint(60, 40), {}), QString());
        QVERIFY(WaitForFace(x, id, at, kOtherDesktop));
        QVERIFY(holdsFor(
            [&] {
                return RestsAt(x, id, at) && DesktopProbe::pixel(at + kCorner) == kOtherDesktop;
            },
            700, PictureChanges(id)));
    }

    void neverTakesTheFocus() {
        // Someone is typing in another window when the clock starts.
        auto other = ColouredWindow(QRect(500, 300, 300, 200), Qt::blue);
        const uint32_t otherId = uint32_t(other->winId());
        DesktopProbe x;
        QVERIFY(Activate(*other, x));

        ClockProcess clock(Profile(1500, 900, -1));
        const QPoint at(100, 60);
        const uint32_t id = clock.waitForWindow(x, at);
        QVERIFY(id != 0);
        // Nothing offers the window manager a way to give it the keyboard.
        const std::vector<uint32_t> hints = x.windows(id, "WM_HINTS");
        QVERIFY(hints.size() >= 2 && (hints[0] & 1) != 0 && hints[1] == 0);
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_atom_t takeFocus = pyonproto::internAtom(c, "WM_TAKE_FOCUS");
        xcb_disconnect(c);
        const std::vector<uint32_t> protocols = x.windows(id, "WM_PROTOCOLS");
        QVERIFY(std::find(protocols.begin(), protocols.end(), takeFocus) == protocols.end());

        auto focusStaysAway = [&] {
            const bool away =
                x.activeWindow() == otherId && x.topLevel(x.focus()) != x.topLevel(id);
            if (!away) qWarning("active %x, focus %x, clock %x", x.activeWindow(), x.focus(), id);
            return away;
        };
        QVERIFY(holdsFor(focusStaysAway, 500, PictureChanges(id)));
        if (qgetenv("PYON_SESSION_WM") == "i3")
            QSKIP("i3 focuses a clicked window whatever its hints say (see README)");
        // Dragged, it still leaves the keyboard where it was.
        QCOMPARE(Drag(x, id, QPoint(60, 40), {QPoint(50, 30)}), QString());
        QVERIFY(waitFor([&] { return DesktopProbe::pixel(at + QPoint(50, 30) + kFace) == kYellow; },
                        3000));
        QVERIFY(holdsFor(focusStaysAway, 500, PictureChanges(id)));
    }

    // Moved by the window manager, the clock is where the manager put it: a repaint
    // composes the face there (not over a capture of its old place, which a red window now
    // covers), and a drag starts from there.
    void movedByTheWindowManager_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("wmctrl -e") << "wmctrl";
        QTest::newRow("xdotool windowmove") << "xdotool";
    }
    void movedByTheWindowManager() {
        QFETCH(QString, tool);
        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900));
        const QPoint old(100, 60), moved(400, 300);
        const uint32_t id = clock.waitForWindow(x, old);
        QVERIFY(id != 0);
        QVERIFY(WaitForFace(x, id, old, kDesktop));

        const QString w = QString::number(id);
        if (tool == "wmctrl")
            QCOMPARE(run(tool, {"-i", "-r", w, "-e",
                                QStringLiteral("0,%1,%2,-1,-1").arg(moved.x()).arg(moved.y())}),
                     0);
        else
            QCOMPARE(run(tool,
                         {"windowmove", w, QString::number(moved.x()), QString::number(moved.y())}),
                     0);
        QVERIFY(waitFor([&] { return x.origin(id) == moved; }, 3000));
        auto red = ColouredWindow(QRect(old, QSize(104, 98)), Qt::red);
        QVERIFY(waitFor([&] { return DesktopProbe::pixel(old + kFace) == 0xff0000; }, 5000));

        // Covered and uncovered: the face is composed again where the clock now is.
        if (qgetenv("PYON_SESSION_WM") == "i3")
            QSKIP("i3 keeps the clock over the window it activates (see README)");
        auto cover = ColouredWindow(QRect(moved - QPoint(20, 20), QSize(150, 140)), Qt::blue);
        QVERIFY(waitFor([&] { return DesktopProbe::pixel(moved + kFace) == 0x0000ff; }, 5000));
        cover.reset();
        QVERIFY2(WaitForFace(x, id, moved, kDesktop),
                 qPrintable(QStringLiteral("clock at %1,%2, corner %3")
                                .arg(x.origin(id).x())
                                .arg(x.origin(id).y())
                                .arg(DesktopProbe::pixel(x.origin(id) + kCorner), 6, 16)));
        QVERIFY2(holdsFor([&] { return RestsAt(x, id, moved); }, 600, PictureChanges(id)),
                 qPrintable(Where(x, id)));

        // A drag starts from the place the manager gave it.
        if (qgetenv("PYON_SESSION_WM") == "fvwm")
            QSKIP("fvwm leaves the dropped window one pixel lower (see README)");
        const QPoint by(50, 30);
        QCOMPARE(Drag(x, id, QPoint(60, 40), {by}), QString());
        QVERIFY2(waitFor([&] { return x.origin(id) == moved + by; }, 3000),
                 qPrintable(Where(x, id)));
        QVERIFY(WaitForFace(x, id, moved + by, kDesktop));
    }

    void keepingInFront_data() {
        QTest::addColumn<int>("TopToWindow");
        QTest::newRow("on") << -1;
        QTest::newRow("off") << 0;
    }
    void keepingInFront() {
        QFETCH(int, TopToWindow);
        if (TopToWindow == 0 && qgetenv("PYON_SESSION_WM") == "i3")
            QSKIP("i3 keeps the clock over the window it activates (see README)");
        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900, TopToWindow));
        const uint32_t id = clock.waitForWindow(x, QPoint(100, 60));
        QVERIFY(id != 0);

        // Another window is activated over the clock's left part, the test pixel of its
        // face included; the rest stays in sight, where the rabbit and the hands show the
        // clock's ticks.
        auto other = ColouredWindow(QRect(50, 30, 95, 200), Qt::blue);
        other->raise();
        const uint32_t otherId = uint32_t(other->winId());
        QVERIFY(Activate(*other, x));

        if (TopToWindow != 0) {
            // Kept above by the window manager, or raised back by the tick within a second.
            QVERIFY2(waitFor([&] { return x.above(id, otherId); }, 1000), "in front again");
            QVERIFY(holdsFor([&] { return x.above(id, otherId); }, 600, PictureChanges(id)));
            QCOMPARE(DesktopProbe::pixel(QPoint(100, 60) + kFace), kYellow);
        } else {
            QVERIFY(waitFor([&] { return x.above(otherId, id); }, 3000));
            // A clock kept in front comes back within a second; this one stays covered.
            QVERIFY(holdsFor([&] { return x.above(otherId, id); }, 1100, PictureChanges(id)));
        }
        // The clock never takes the focus.
        QCOMPARE(x.activeWindow(), otherId);
        QCOMPARE(x.origin(id), QPoint(100, 60));
    }
};

// The test's own windows are X11 windows, as the clock's are, whatever the session would
// choose (in a Wayland session, where Qt's plugin for it is installed, native Wayland
// windows, which the test can neither place nor find); the clock is started with the
// session's own choice.
int main(int argc, char** argv) {
    // The helper cornersShowANativeWaylandWindow starts: a native Wayland window of one
    // colour over the whole work area.
    if (argc == 3 && QByteArray(argv[1]) == "--wayland-backdrop") {
        qputenv("QT_QPA_PLATFORM", "wayland");
        QApplication app(argc, argv);
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        QPalette p = backdrop.palette();
        p.setColor(QPalette::Window, QColor(QRgb(QByteArray(argv[2]).toUInt(nullptr, 16))));
        backdrop.setPalette(p);
        backdrop.showMaximized();
        return QApplication::exec();
    }
    const bool had = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray session = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (had)
        qputenv("QT_QPA_PLATFORM", session);
    else
        qunsetenv("QT_QPA_PLATFORM");
    ClockWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_clock_window.moc"
