// The round face where a compositing manager draws the screen (picom, started and stopped
// by the test over the session's openbox, or the session's own): the corners show what
// lies behind them as it changes and let its clicks through, a compositor that comes or
// goes while the clock runs leaves the face right, and the corners made transparent, as
// Xwayland needs them, show the same.
#include <xcb/shape.h>

#include <QMouseEvent>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "DesktopProbe.h"

namespace {

constexpr QRgb kDesktop = 0x3a6ea5;
constexpr QRgb kYellow = 0xffff00;
const QPoint kAt(100, 60);
const QPoint kCorner(2, 2);
const QPoint kFace(20, 60);

// A plain window of one colour that counts the presses it receives.
class ColouredWindow : public QWidget {
  public:
    ColouredWindow(QRect where, QColor colour) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        setColour(colour);
        setGeometry(where);
        show();
    }
    void setColour(QColor colour) {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        update();
    }
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// What the test reads of the server: the compositor's selection, the clock window's own
// pixels and its shapes.
class Server {
  public:
    Server() : c_(xcb_connect(nullptr, nullptr)) {
        cm_ = pyonproto::internAtom(c_, "_NET_WM_CM_S0");
    }
    ~Server() { xcb_disconnect(c_); }
    bool composited() {
        pyonproto::Reply<xcb_get_selection_owner_reply_t> r(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, cm_), nullptr));
        return r && r->owner != XCB_NONE;
    }
    // The window's pixels as it holds them (alpha included), with its depth.
    QImage windowPixels(uint32_t w, QSize size, int* depth) {
        pyonproto::Reply<xcb_get_image_reply_t> r(
            xcb_get_image_reply(c_,
                                xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0,
                                              uint16_t(size.width()), uint16_t(size.height()), ~0u),
                                nullptr));
        *depth = r ? r->depth : 0;
        if (!r || xcb_get_image_data_length(r.get()) < size.width() * size.height() * 4) return {};
        return QImage(xcb_get_image_data(r.get()), size.width(), size.height(), size.width() * 4,
                      QImage::Format_ARGB32)
            .copy();
    }
    bool boundingShaped(uint32_t w) {
        pyonproto::Reply<xcb_shape_query_extents_reply_t> r(
            xcb_shape_query_extents_reply(c_, xcb_shape_query_extents(c_, w), nullptr));
        return r && r->bounding_shaped;
    }
    // Whether a point of the window takes clicks, by its input shape.
    bool takesClicksAt(uint32_t w, QPoint p) {
        pyonproto::Reply<xcb_shape_get_rectangles_reply_t> r(xcb_shape_get_rectangles_reply(
            c_, xcb_shape_get_rectangles(c_, w, XCB_SHAPE_SK_INPUT), nullptr));
        if (!r) return false;
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r.get()); ++i)
            if (QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height).contains(p))
                return true;
        return false;
    }

  private:
    xcb_connection_t* c_;
    xcb_atom_t cm_ = XCB_NONE;
};

// picom drawing the screen through its overlay window, with no shadows or fading; none
// where the session's window manager composites itself (xfwm4).
class Compositor {
  public:
    Compositor() {
        if (Server().composited()) return;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   env.value(QStringLiteral("PYON_NO_SESSION_BUS")));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("picom"),
                      {QStringLiteral("--backend"), QStringLiteral("xrender"),
                       QStringLiteral("--config"), QStringLiteral("/dev/null")});
    }
    ~Compositor() { stop(); }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(3000);
    }
    QProcess process;
};

// Where the test's face sheet keeps the disc: black in its mask; `scale` device pixels a
// pixel of it.
bool insideFace(QPoint p, int scale) {
    static const QImage sheet = TestFaceSheet();
    return qGray(sheet.pixel(p.x() / scale, 98 + p.y() / scale)) < 128;
}

// The pixels outside the face are fully transparent, those inside wholly opaque; the
// first pixel that is not, or an empty string.
QString alphaFault(const QImage& pixels, int scale) {
    if (pixels.isNull()) return QStringLiteral("no pixels");
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const int alpha = qAlpha(pixels.pixel(x, y));
            if (alpha != (insideFace(QPoint(x, y), scale) ? 255 : 0))
                return QStringLiteral("alpha %1 at %2,%3").arg(alpha).arg(x).arg(y);
        }
    return {};
}

// Waits until the window's corners are cut out by transparency: its whole rectangle shown,
// transparent outside the face, clicks there going through.
bool WaitForTransparentCorners(Server& s, uint32_t id, int scale) {
    QString fault;
    const QPoint corner = kCorner * scale, face = kFace * scale;
    const bool done = waitFor(
        [&] {
            int depth = 0;
            const QImage pixels = s.windowPixels(id, QSize(104, 98) * scale, &depth);
            fault = depth != 32                   ? QStringLiteral("depth %1").arg(depth)
                    : s.boundingShaped(id)        ? QStringLiteral("bounding shape")
                    : s.takesClicksAt(id, corner) ? QStringLiteral("takes clicks at corner")
                    : !s.takesClicksAt(id, face)  ? QStringLiteral("no clicks at face")
                                                  : alphaFault(pixels, scale);
            return fault.isEmpty();
        },
        3000);
    if (!done) qWarning("%s", qPrintable(fault));
    return done;
}

bool WaitForScreen(QPoint at, QRgb expected) {
    const bool shown = waitFor([&] { return DesktopProbe::pixel(at) == expected; }, 3000);
    if (!shown)
        qWarning("screen at %d,%d: %06x, not %06x", at.x(), at.y(), DesktopProbe::pixel(at),
                 expected);
    return shown;
}

}  // namespace

class RoundFaceCompositorTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { QVERIFY(setDesktop(kDesktop)); }

    // Cut out by its bounding shape, which compositors draw and window managers cut their
    // frames to: the corners show what lies behind as it changes, and take no clicks.
    void cornersShowTheWindowBehindAndLetItsClicksThrough() {
        Server s;
        Compositor picom;
        QVERIFY(waitFor([&] { return s.composited(); }, 5000));
        ColouredWindow behind(QRect(50, 30, 300, 200), Qt::red);
        QVERIFY(WaitForScreen(QPoint(60, 40), 0xff0000));
        DesktopProbe x;
        // Kept in front: the click that reaches the window behind lets openbox raise it.
        ClockProcess clock(Profile(1500, 900, -1));
        const uint32_t id = clock.waitForWindow(x, kAt);
        QVERIFY(id != 0);
        QVERIFY(s.boundingShaped(id));
        QVERIFY(WaitForScreen(kAt + kCorner, 0xff0000));
        QCOMPARE(DesktopProbe::pixel(kAt + kFace), kYellow);

        behind.setColour(Qt::blue);
        QVERIFY(WaitForScreen(kAt + kCorner, 0x0000ff));
        QVERIFY(WaitForScreen(QPoint(kAt.x() + 101, kAt.y() + 95), 0x0000ff));
        QVERIFY(holdsFor([&] { return DesktopProbe::pixel(kAt + kFace) == kYellow; }, 1100));

        const QPoint corner = kAt + kCorner;
        QCOMPARE(run(QStringLiteral("xdotool"), {"mousemove", QString::number(corner.x()),
                                                 QString::number(corner.y()), "click", "1"}),
                 0);
        QVERIFY(waitFor([&] { return behind.presses == 1; }, 3000));
    }

    void compositorStartingAndStoppingLeavesTheFaceRight() {
        Server s;
        if (s.composited()) QSKIP("the session's window manager composites itself");
        DesktopProbe x;
        ClockProcess clock(Profile(1500, 900));
        const uint32_t id = clock.waitForWindow(x, kAt);
        QVERIFY(id != 0);
        for (int round = 0; round < 2; ++round) {
            Compositor picom;
            QVERIFY(waitFor([&] { return s.composited(); }, 5000));
            QVERIFY(WaitForScreen(kAt + kCorner, kDesktop));
            QVERIFY(WaitForScreen(kAt + kFace, kYellow));
            QVERIFY(holdsFor([&] { return DesktopProbe::pixel(kAt + kCorner) == kDesktop; }, 600));
            QVERIFY(s.boundingShaped(id));

            picom.stop();
            QVERIFY(waitFor([&] { return !s.composited(); }, 3000));
            QVERIFY(WaitForScreen(kAt + kCorner, kDesktop));
            QVERIFY(WaitForScreen(kAt + kFace, kYellow));
            QVERIFY(holdsFor([&] { return DesktopProbe::pixel(kAt + kCorner) == kDesktop; }, 600));
        }
    }

    // The way Xwayland's compositors need (and PYONCLOCK_ALPHA_CORNERS=1 asks for): an ARGB
    // window, its corners transparent and without input, which the compositor draws over
    // what lies behind; the face as it was, also on a scaled screen.
    void cornersByTransparency_data() {
        QTest::addColumn<int>("scale");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
    }
    void cornersByTransparency() {
        QFETCH(int, scale);
        Server s;
        Compositor picom;
        QVERIFY(waitFor([&] { return s.composited(); }, 5000));
        ColouredWindow behind(QRect(50, 30, 400, 300), Qt::red);
        QVERIFY(WaitForScreen(QPoint(60, 40), 0xff0000));
        DesktopProbe x;
        ClockStart how;
        how.env.insert("PYONCLOCK_ALPHA_CORNERS", "1");
        if (scale > 1) how.env.insert("QT_SCALE_FACTOR", QString::number(scale));
        ClockProcess clock(Profile(1500, 900, -1), how);
        const QPoint at = kAt * scale;
        uint32_t id = 0;
        QVERIFY(waitFor([&] { return (id = x.findClock()) != 0 && x.origin(id) == at; }, 10000));
        QVERIFY(WaitForTransparentCorners(s, id, scale));
        QVERIFY(WaitForScreen(at + kCorner * scale, 0xff0000));
        QVERIFY(WaitForScreen(at + kFace * scale, kYellow));
        // The ticks keep the corners transparent and the face as it is.
        behind.setColour(Qt::blue);
        QVERIFY(WaitForScreen(at + kCorner * scale, 0x0000ff));
        QVERIFY(holdsFor(
            [&] {
                return DesktopProbe::pixel(at + kFace * scale) == kYellow &&
                       DesktopProbe::pixel(at + kCorner * scale) == 0x0000ff;
            },
            1100));
        QVERIFY(WaitForTransparentCorners(s, id, scale));
    }
};

QTEST_MAIN(RoundFaceCompositorTest)
#include "test_round_face_compositor.moc"
