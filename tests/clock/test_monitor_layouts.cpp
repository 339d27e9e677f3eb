// The clock on one X screen of several monitors (`xrandr --setmonitor`, on a 2560 x 1024
// root): where it comes up, what it does when a monitor goes, where its dialogs open and
// what its capture takes. The output "screen" belongs to the first monitor of a layout,
// or an automatic monitor of the whole root would stay beside them; "*" marks the primary.
#include <QtTest>

#include "DesktopProbe.h"

namespace {

struct Monitor {
    QString name;
    QRect rect;
    bool primary = false;
};

// "*L 1280x800+0+0; R 1280x800+1280+0"
QList<Monitor> parseLayout(const QString& layout) {
    QList<Monitor> monitors;
    static const QRegularExpression monitorPattern(
        QStringLiteral(R"((\*?)(\w+) (\d+)x(\d+)\+(-?\d+)\+(-?\d+))"));
    for (const QString& part : layout.split(u';')) {
        const QRegularExpressionMatch m = monitorPattern.match(part.trimmed());
        if (!m.hasMatch()) continue;
        monitors << Monitor{m.captured(2),
                            QRect(m.captured(5).toInt(), m.captured(6).toInt(),
                                  m.captured(3).toInt(), m.captured(4).toInt()),
                            !m.captured(1).isEmpty()};
    }
    return monitors;
}

QString xrandr(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xrandr"), args);
    p.waitForFinished(10000);
    return p.exitCode() == 0 ? QString::fromLatin1(p.readAllStandardOutput()) : QString();
}

// Every monitor of the last layout removed, then these set, the first holding the output.
bool setLayout(const QList<Monitor>& monitors) {
    for (const QString& line : xrandr({QStringLiteral("--listmonitors")}).split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 3 || !words[0].endsWith(u':')) continue;
        QString name = words[1];
        while (name.startsWith(u'+') || name.startsWith(u'*')) name.remove(0, 1);
        if (name != QStringLiteral("screen")) xrandr({QStringLiteral("--delmonitor"), name});
    }
    bool first = true;
    for (const Monitor& m : monitors) {
        // At 96 dots per inch, as the session's screen.
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(m.rect.width())
                                     .arg(m.rect.width() * 254 / 960)
                                     .arg(m.rect.height())
                                     .arg(m.rect.height() * 254 / 960)
                                     .arg(m.rect.x())
                                     .arg(m.rect.y());
        if (QProcess::execute(QStringLiteral("xrandr"),
                              {QStringLiteral("--setmonitor"),
                               (m.primary ? QStringLiteral("*") : QString()) + m.name, geometry,
                               first ? QStringLiteral("screen") : QStringLiteral("none")}) != 0)
            return false;
        first = false;
    }
    return true;
}

QPoint primaryCorner(const QList<Monitor>& monitors) {
    for (const Monitor& m : monitors)
        if (m.primary) return m.rect.topLeft();
    return {};
}

// Waits until the clock's window stands at `at` and stays there; its id, or 0.
uint32_t waitForClockAt(DesktopProbe& x, QPoint at) {
    uint32_t id = 0;
    const bool up = waitFor(
        [&] {
            return (id = x.findClock()) != 0 && x.origin(id) == at &&
                   holdsFor([&] { return x.origin(id) == at; }, 300);
        },
        10000);
    return up ? id : 0;
}

QPoint centreOf(DesktopProbe& x, uint32_t window) {
    return x.origin(window) + QPoint(x.size(window).width() / 2, x.size(window).height() / 2);
}

uint32_t waitForTitle(const QString& title) {
    uint32_t w = 0;
    waitFor([&] { return (w = FindByTitle(title)) != 0; }, 5000);
    return w;
}

bool keys(const QString& keys) {
    return Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                               QStringLiteral("--delay"), QStringLiteral("30")} +
                   keys.split(u' '));
}

// The root painted in stripes 64 pixels wide, each of its own colour.
QRgb stripeColour(int x) {
    const int i = std::clamp(x, 0, 4095) / 64;
    return qRgb((i * 37 + 20) & 0xff, (i * 91 + 60) & 0xff, (i * 53 + 100) & 0xff) & 0xffffff;
}

bool setStripedDesktop() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, screen->width_in_pixels,
                      screen->height_in_pixels);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    for (int x = 0; x < screen->width_in_pixels; x += 64) {
        const uint32_t pixel = stripeColour(x);
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &pixel);
        const xcb_rectangle_t stripe{int16_t(x), 0, 64, screen->height_in_pixels};
        xcb_poly_fill_rectangle(c, pixmap, gc, 1, &stripe);
    }
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    pyonproto::Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return bool(done);
}

QByteArray profileAt(const QByteArray& places) {
    return "[PYON PYON CLOCK]\r\nDanceRndSw=0\r\n" + places;
}

const QString kSideBySide = QStringLiteral("*L 1280x800+0+0; R 1280x800+1280+0");
const QString kPrimaryRight = QStringLiteral("L 1280x800+0+0; *R 1280x800+1280+0");
const QString kPrimaryLower = QStringLiteral("*L 1280x800+0+224; R 1280x1024+1280+0");
const QString kOne = QStringLiteral("*M 1280x800+0+0");

}  // namespace

class MonitorLayoutsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::primaryScreen()->virtualGeometry().width() >= 2560,
                 "needs the 2560 x 1024 screen the test's session is started with");
        QVERIFY(setDesktop(0x3060a0));
    }

    void comesUpWhereItCanBeSeen_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("places");  // profile lines
        QTest::addColumn<QPoint>("expected");    // from the root's corner
        const QByteArray onRight = "PositionLeft=22500\r\nPositionTop=4500\r\n";
        QTest::newRow("primary left: saved on the right monitor")
            << kSideBySide << onRight << QPoint(1500, 300);
        QTest::newRow("primary right: the defaults")
            << kPrimaryRight << QByteArray() << QPoint(1281, 1);
        QTest::newRow("primary right: a place on the primary")
            << kPrimaryRight << QByteArray("PositionLeft=1500\r\nPositionTop=1500\r\n")
            << QPoint(1380, 100);
        QTest::newRow("primary right: a place on the left monitor")
            << kPrimaryRight << QByteArray("PositionLeft=-15000\r\nPositionTop=4500\r\n")
            << QPoint(280, 300);
        QTest::newRow("primary lower: the defaults")
            << kPrimaryLower << QByteArray() << QPoint(1, 225);
        QTest::newRow("one screen: beyond its edge, pulled back")
            << kOne << onRight << QPoint(1170, 300);
        QTest::newRow("one screen: partly left of it")
            << kOne << QByteArray("PositionLeft=-750\r\nPositionTop=4500\r\n") << QPoint(-50, 300);
        QTest::newRow("one screen: just inside its right edge")
            << kOne << QByteArray("PositionLeft=19199\r\nPositionTop=4500\r\n")
            << QPoint(1176, 300);
        QTest::newRow("one screen: just inside its bottom edge")
            << kOne << QByteArray("PositionLeft=150\r\nPositionTop=11999\r\n") << QPoint(10, 702);
        QTest::newRow("one screen: wholly left of it")
            << kOne << QByteArray("PositionLeft=-3000\r\nPositionTop=4500\r\n") << QPoint(0, 300);
    }
    void comesUpWhereItCanBeSeen() {
        QFETCH(QString, layout);
        QFETCH(QByteArray, places);
        QFETCH(QPoint, expected);
        const QList<Monitor> monitors = parseLayout(layout);
        QVERIFY(setLayout(monitors));
        DesktopProbe x;
        ClockProcess clock(profileAt(places));
        QVERIFY(waitForClockAt(x, expected) != 0);

        // --settings prints the places the clock uses, counted from the primary's corner.
        QProcess print;
        print.start(clock.folder.filePath(QStringLiteral("pyonclock")),
                    {QStringLiteral("--settings"), QStringLiteral("--profile"), clock.profilePath});
        QVERIFY(print.waitForFinished(20000));
        const QList<QByteArray> lines = print.readAllStandardOutput().split('\n');
        QCOMPARE(lines.size(), 19);
        const QPoint printed(lines[13].mid(13).trimmed().toInt(),
                             lines[16].mid(12).trimmed().toInt());
        QCOMPARE(primaryCorner(monitors) +
                     QPoint(qRound(printed.x() / 15.0), qRound(printed.y() / 15.0)),
                 expected);
    }

    // A monitor taken away leaves the clock on none: it moves the least distance onto the
    // one left, and nothing is written.
    void leavesAMonitorThatGoes() {
        QVERIFY(setLayout(parseLayout(kSideBySide)));
        DesktopProbe x;
        const QByteArray profile = profileAt("PositionLeft=22515\r\nPositionTop=4515\r\n");
        ClockProcess clock(profile);
        const uint32_t id = waitForClockAt(x, QPoint(1501, 301));
        QVERIFY(id != 0);
        QCOMPARE(QProcess::execute(QStringLiteral("xrandr"),
                                   {QStringLiteral("--delmonitor"), QStringLiteral("R")}),
                 0);
        QVERIFY(waitForClockAt(x, QPoint(1176, 301)) == id);
        QCOMPARE(clock.profileBytes(), profile);
    }

    // The settings dialog, its message boxes and the help window open centred on the
    // monitor that holds the clock's middle; "場所を保存(&P)" stores the place counted
    // from the primary's corner.
    void dialogsOpenOnTheClocksMonitor() {
        QVERIFY(setLayout(parseLayout(kPrimaryRight)));
        DesktopProbe x;
        ClockProcess clock(profileAt("PositionLeft=-18000\r\nPositionTop=4500\r\n"));
        const uint32_t id = waitForClockAt(x, QPoint(80, 300));
        QVERIFY(id != 0);
        // The left monitor's centre; the help window opened there leaves the clock uncovered.
        const QPoint left(640, 400);
        auto openSettings = [&] {
            const QPoint middle = x.origin(id) + QPoint(52, 49);
            if (!Xdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y()),
                          "click", "3"}))
                return uint32_t(0);
            const uint32_t dialog = waitForTitle(QStringLiteral("ぴょんぴょん時計の設定"));
            // Keys go to the dialog once it has the focus.
            waitFor([&] { return x.focus() == dialog || x.activeWindow() == dialog; }, 5000);
            return dialog;
        };
        auto nearLeftCentre = [&](uint32_t w) {
            const QPoint d = centreOf(x, w) - left;
            return w != 0 && std::abs(d.x()) <= 32 && std::abs(d.y()) <= 32;
        };
        QVERIFY(nearLeftCentre(openSettings()));
        QVERIFY(keys(QStringLiteral("alt+p")));
        QVERIFY(waitFor(
            [&] {
                return clock.profileBytes().contains(
                    "PositionLeft=-18000\r\nPositionTop= 4500\r\n");
            },
            5000));
        QVERIFY(keys(QStringLiteral("alt+h")));
        QVERIFY(nearLeftCentre(waitForTitle(QStringLiteral("ぴょんぴょん時計のヘルプ"))));

        QVERIFY(openSettings() != 0);
        QVERIFY(keys(QStringLiteral("alt+e")));
        QVERIFY(nearLeftCentre(waitForTitle(QStringLiteral("終了の確認"))));
        QVERIFY(keys(QStringLiteral("alt+n")));
        QVERIFY(waitFor([] { return FindByTitle(QStringLiteral("終了の確認")) == 0; }, 5000));
    }

    // Where windows cannot be cut out the clock captures what lies behind it: the root's
    // pixels at its own place, with none of itself, whichever monitor it stands on.
    void capturesItsOwnPlace_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("places");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("on the monitor left of the primary")
            << kPrimaryRight << QByteArray("PositionLeft=-15000\r\nPositionTop=4500\r\n")
            << QPoint(280, 300);
        // Stepping aside to the right, a manager would pull it back onto the primary's edge.
        QTest::newRow("at the right edge of the lower primary")
            << kPrimaryLower << QByteArray("PositionLeft=17640\r\nPositionTop=1140\r\n")
            << QPoint(1176, 300);
    }
    void capturesItsOwnPlace() {
        QFETCH(QString, layout);
        QFETCH(QByteArray, places);
        QFETCH(QPoint, at);
        QVERIFY(setLayout(parseLayout(layout)));
        QVERIFY(setStripedDesktop());
        ClockStart how;
        how.env.insert(QStringLiteral("PYONCLOCK_NO_SHAPE"), QStringLiteral("1"));
        DesktopProbe x;
        ClockProcess clock(profileAt(places), how);
        QVERIFY(waitForClockAt(x, at) != 0);
        const QList<QPoint> corners{{2, 2}, {101, 2}, {2, 95}, {101, 95}};
        auto capturedRightly = [&] {
            const QImage shown = rootPixels(QRect(at, QSize(104, 98)));
            if (shown.isNull() || (shown.pixel(20, 60) & 0xffffff) != 0xffff00) return false;
            for (const QPoint& p : corners)
                if ((shown.pixel(p) & 0xffffff) != stripeColour(at.x() + p.x())) return false;
            return true;
        };
        QVERIFY(waitFor(capturedRightly, 5000));
        QVERIFY(setDesktop(0x3060a0));
    }
};

QTEST_MAIN(MonitorLayoutsTest)
#include "test_monitor_layouts.moc"
