// The caption-bar clock on a real X display under a real window manager (openbox, or the
// one PYON_TEST_WM names, started in place of it): other programs' windows, their
// captions before, while and after, to the byte, and the time beside their buttons.
#include <xcb/xcb.h>

#include <QDialog>
#include <QWidget>
#include <QtTest>
#include <map>
#include <optional>

#include "DesktopProbe.h"

namespace {

// A caption property as the window holds it: its type and its bytes.
struct Name {
    xcb_atom_t type = XCB_NONE;
    QByteArray bytes;
    bool operator==(const Name& o) const { return type == o.type && bytes == o.bytes; }
};
struct Names {
    std::optional<Name> wmName, netWmName;
    bool operator==(const Names& o) const { return wmName == o.wmName && netWmName == o.netWmName; }
};

class CaptionDisplay {
  public:
    CaptionDisplay() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~CaptionDisplay() { xcb_disconnect(c_); }

    xcb_atom_t atom(const char* name) { return pyonproto::internAtom(c_, name); }
    std::optional<Name> name(uint32_t w, xcb_atom_t property) {
        pyonproto::Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384),
            nullptr));
        if (!r || r->type == XCB_NONE) return std::nullopt;
        return Name{r->type, QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                                        xcb_get_property_value_length(r.get()))};
    }
    Names names(uint32_t w) { return {name(w, XCB_ATOM_WM_NAME), name(w, atom("_NET_WM_NAME"))}; }
    std::vector<uint32_t> words(uint32_t w, const char* property) {
        return readWords(c_, w, atom(property)).value_or(std::vector<uint32_t>());
    }
    uint32_t active() {
        auto a = words(root_, "_NET_ACTIVE_WINDOW");
        return a.empty() ? 0 : a[0];
    }
    // The managed window whose WM_NAME or _NET_WM_NAME is `title`.
    uint32_t find(const QByteArray& title) {
        for (uint32_t w : words(root_, "_NET_CLIENT_LIST")) {
            const Names n = names(w);
            if ((n.wmName && n.wmName->bytes == title) ||
                (n.netWmName && n.netWmName->bytes == title))
                return w;
        }
        return 0;
    }
    uint32_t waitForTitle(const QByteArray& title) {
        uint32_t w = 0;
        ::waitFor([&] { return (w = find(title)) != 0 && !words(w, "_NET_FRAME_EXTENTS").empty(); },
                  10000);
        return w;
    }
    bool activate(uint32_t w) {
        return ::waitFor(
            [&] {
                if (active() == w) return true;
                run("xdotool", {"windowactivate", QString::number(w)});
                return ::waitFor([&] { return active() == w; }, 500);
            },
            5000);
    }
    // The frame's rectangle on the screen: the client's grown by the extents.
    QRect outer(uint32_t w) {
        const auto e = words(w, "_NET_FRAME_EXTENTS");
        pyonproto::Reply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
        pyonproto::Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr));
        if (e.size() < 4 || !g || !o) return {};
        return QRect(o->dst_x - int(e[0]), o->dst_y - int(e[2]), g->width + e[0] + e[1],
                     g->height + e[2] + e[3]);
    }
    int topExtent(uint32_t w) {
        const auto e = words(w, "_NET_FRAME_EXTENTS");
        return e.size() < 4 ? 0 : int(e[2]);
    }
    // The window the clock shows the time in: a mapped override-redirect child of the root
    // of the clock's class.
    QRect timeWindow() {
        pyonproto::Reply<xcb_query_tree_reply_t> t(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (!t) return {};
        const xcb_window_t* kids = xcb_query_tree_children(t.get());
        for (int i = 0; i < xcb_query_tree_children_length(t.get()); ++i) {
            pyonproto::Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
                c_, xcb_get_window_attributes(c_, kids[i]), nullptr));
            if (!a || !a->override_redirect || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            const auto cls = name(kids[i], XCB_ATOM_WM_CLASS);
            if (!cls || cls->bytes != QByteArray("pyonclock\0PyonClock\0", 20)) continue;
            pyonproto::Reply<xcb_get_geometry_reply_t> g(
                xcb_get_geometry_reply(c_, xcb_get_geometry(c_, kids[i]), nullptr));
            if (g && g->width > 8) return QRect(g->x, g->y, g->width, g->height);
        }
        return {};
    }
    QString managerName() {
        auto check = words(root_, "_NET_SUPPORTING_WM_CHECK");
        if (check.empty()) return {};
        auto n = name(check[0], atom("_NET_WM_NAME"));
        return n ? QString::fromUtf8(n->bytes) : QString();
    }

  private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

QImage Grab(QRect r) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage();
}

// The time is shown in the caption bar of `w`: inside the bar, in its right half, over the
// bar's own colour (the pixel just left of it), with text on it.
QString lastLook;  // what the last look found, for a failure's message
bool TimeShownOn(CaptionDisplay& d, uint32_t w, QRect* where = nullptr) {
    lastLook.clear();
    const QRect bar = d.outer(w).adjusted(0, 0, 0, -(d.outer(w).height() - d.topExtent(w)));
    const QRect t = d.timeWindow();
    if (where) *where = t;
    QDebug(&lastLook) << "bar" << bar << "time" << t;
    if (t.isEmpty() || !bar.contains(t) || t.center().x() < bar.center().x()) return false;
    // Row by row, the bar's commonest colour (themes shade their bars from top to bottom).
    const QImage barShot = Grab(QRect(bar.x(), t.y(), bar.width(), t.height()));
    const QImage shot = Grab(t);
    int same = 0, other = 0;
    for (int y = 0; y < t.height(); ++y) {
        std::map<QRgb, int> counts;
        for (int x = 0; x < barShot.width(); ++x) ++counts[barShot.pixel(x, y)];
        const QRgb common = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
        for (int x = 0; x < shot.width(); ++x) (shot.pixel(x, y) == common ? same : other)++;
    }
    QDebug(&lastLook) << "same" << same << "other" << other;
    return same > other && other > 10;
}

struct Program {
    QProcess process;
    explicit Program(const QString& program, const QStringList& args) {
        process.start(program, args);
    }
    ~Program() {
        process.kill();
        process.waitForFinished(3000);
    }
};

const QByteArray kXterm = "xterm caption";
const QByteArray kUtf8 = "日本語のウィンドウ";
const QByteArray kDialog = "A dialog of the test";
const QByteArray kTen(10, ' ');

}  // namespace

class CaptionBarTest : public QObject {
    Q_OBJECT

    CaptionDisplay d;
    std::unique_ptr<QProcess> wm;
    std::unique_ptr<Program> xterm, longXterm;
    std::unique_ptr<QWidget> utf8, frameless;
    QDialog* dialog = nullptr;
    uint32_t xtermId = 0, longId = 0, utf8Id = 0, dialogId = 0, framelessId = 0;
    Names xtermNames, longNames, utf8Names, dialogNames, framelessNames;
    std::unique_ptr<ClockProcess> clock;

    void startClock() {
        clock = std::make_unique<ClockProcess>(Profile(12000, 9000) + "UseDegitalClock=0\r\n");
        // Up and still: the window manager may hand it the focus as it maps it.
        DesktopProbe probe;
        QVERIFY(clock->waitForWindow(probe, QPoint(800, 600)) != 0);
    }

  private slots:
    void initTestCase() {
        const QString manager = qEnvironmentVariable("PYON_TEST_WM", QStringLiteral("openbox"));
        if (manager != QLatin1String("openbox")) {
            wm = std::make_unique<QProcess>();
            QStringList args{"--replace"};
            if (manager == QLatin1String("xfwm4")) args << "--compositor=off";
            // Its compositor ends metacity now and then on an X error for a window that
            // went away while composited (scripts/with-session).
            if (manager == QLatin1String("metacity")) args << "--compositor=none";
            wm->start(manager, args);
            QVERIFY2(waitFor([&] { return d.managerName().contains(manager, Qt::CaseInsensitive); },
                             15000),
                     qPrintable(manager + " manages the screen"));
        }
        xterm = std::make_unique<Program>("xterm",
                                          QStringList{"-T", kXterm, "-geometry", "80x8+40+40"});
        longXterm = std::make_unique<Program>(
            "xterm",
            QStringList{"-T", QString(kXterm) + QString(120, u'x'), "-geometry", "30x8+40+300"});
        utf8 = std::make_unique<QWidget>();
        utf8->setWindowTitle(QString::fromUtf8(kUtf8));
        utf8->setGeometry(440, 40, 560, 150);
        utf8->show();
        dialog = new QDialog(utf8.get());
        dialog->setWindowTitle(QString::fromUtf8(kDialog));
        dialog->setFixedSize(480, 120);
        dialog->move(540, 300);
        dialog->show();
        frameless = std::make_unique<QWidget>();
        frameless->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        frameless->setWindowTitle("frameless");
        frameless->setGeometry(520, 500, 200, 100);
        frameless->show();

        QVERIFY((xtermId = d.waitForTitle(kXterm)) != 0);
        QVERIFY((longId = d.waitForTitle(kXterm + QByteArray(120, 'x'))) != 0);
        QVERIFY((utf8Id = d.waitForTitle(kUtf8)) != 0);
        QVERIFY((dialogId = d.waitForTitle(kDialog)) != 0);
        QVERIFY(waitFor([&] { return (framelessId = d.find("frameless")) != 0; }, 5000));
        xtermNames = d.names(xtermId);
        longNames = d.names(longId);
        utf8Names = d.names(utf8Id);
        dialogNames = d.names(dialogId);
        framelessNames = d.names(framelessId);
        // The windows are what the cases need: xterm names itself in WM_NAME alone.
        QVERIFY(xtermNames.wmName && !xtermNames.netWmName);
        QVERIFY(utf8Names.netWmName && utf8Names.netWmName->type == d.atom("UTF8_STRING"));
        startClock();
    }
    void cleanupTestCase() {
        clock.reset();
        if (wm) {
            wm->kill();
            wm->waitForFinished(3000);
        }
    }

    void paddedWithTimeThenRestored_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("xterm, WM_NAME alone") << 0;
        QTest::newRow("UTF-8 title in _NET_WM_NAME") << 1;
        QTest::newRow("a dialog") << 2;
    }
    void paddedWithTimeThenRestored() {
        QFETCH(int, which);
        const uint32_t ids[] = {xtermId, utf8Id, dialogId};
        const Names before[] = {xtermNames, utf8Names, dialogNames};
        const uint32_t w = ids[which];
        QVERIFY(d.activate(w));
        // The caption the window manager shows gains ten blanks, in the property it was in.
        Names padded = before[which];
        (padded.netWmName ? padded.netWmName : padded.wmName)->bytes += kTen;
        QVERIFY2(waitFor([&] { return d.names(w) == padded; }, 3000),
                 d.names(w).wmName ? d.names(w).wmName->bytes.constData() : "");
        // The time beside the buttons, moving on.
        QRect at;
        QVERIFY2(waitFor([&] { return TimeShownOn(d, w, &at); }, 3000), qPrintable(lastLook));
        const QImage first = Grab(at);
        QVERIFY(waitFor([&] { return Grab(d.timeWindow()) != first; }, 3000));

        // Another window active: this one's caption back as it was, to the byte.
        QVERIFY(d.activate(which == 0 ? utf8Id : xtermId));
        QVERIFY(waitFor([&] { return d.names(w) == before[which]; }, 3000));
    }

    void tooLongMinimisedOrWithoutCaptionBarGetNothing() {
        QVERIFY(d.activate(xtermId));
        QVERIFY2(waitFor([&] { return TimeShownOn(d, xtermId); }, 3000), qPrintable(lastLook));
        // Too long: the caption stays, and no time is shown anywhere.
        QVERIFY(d.activate(longId));
        // The xterm's caption is written back, then its time taken away: both are awaited.
        QVERIFY(waitFor([&] { return d.names(xtermId) == xtermNames && d.timeWindow().isEmpty(); },
                        3000));
        QVERIFY(holdsFor([&] { return d.names(longId) == longNames && d.timeWindow().isEmpty(); },
                         1000));
        // Without caption bar.
        QVERIFY(d.activate(xtermId));
        QVERIFY2(waitFor([&] { return TimeShownOn(d, xtermId); }, 3000), qPrintable(lastLook));
        QVERIFY(d.activate(framelessId));
        QVERIFY(waitFor([&] { return d.names(xtermId) == xtermNames && d.timeWindow().isEmpty(); },
                        3000));
        QVERIFY(holdsFor(
            [&] { return d.names(framelessId) == framelessNames && d.timeWindow().isEmpty(); },
            1000));
        // Minimised while active: its caption back, nothing drawn.
        QVERIFY(d.activate(xtermId));
        QVERIFY2(waitFor([&] { return TimeShownOn(d, xtermId); }, 3000), qPrintable(lastLook));
        QCOMPARE(run("xdotool", {"windowminimize", QString::number(xtermId)}), 0);
        QVERIFY(waitFor([&] { return d.names(xtermId) == xtermNames; }, 3000));
        QVERIFY(holdsFor([&] { return d.names(xtermId) == xtermNames; }, 1000));
        QVERIFY(d.activate(xtermId));  // shown again for the cases after
    }

    void restoredWhenTheClockEnds_data() {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("the window system closes it") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void restoredWhenTheClockEnds() {
        QFETCH(bool, bySignal);
        if (!clock) startClock();
        QVERIFY(d.activate(utf8Id));
        Names padded = utf8Names;
        padded.netWmName->bytes += kTen;
        QVERIFY(waitFor([&] { return d.names(utf8Id) == padded; }, 3000));
        if (bySignal)
            clock->process.terminate();
        else
            QCOMPARE(run("wmctrl", {"-i", "-c", QString::number(DesktopProbe().findClock())}), 0);
        QVERIFY(clock->process.waitForFinished(5000));
        QCOMPARE(clock->process.exitStatus(), QProcess::NormalExit);
        QVERIFY(d.names(utf8Id) == utf8Names);
        QVERIFY(d.timeWindow().isEmpty());
        clock.reset();
    }

    // Where the bar's pixels cannot be read (a Wayland session: Xwayland answers black for
    // the frames its compositor draws), the time takes the desktop theme's colours: here
    // KDE Plasma's, a dark bar with light text, from the user's kdeglobals.
    void themeColoursWhereTheBarCannotBeRead() {
        QTemporaryDir config;
        QFile globals(config.filePath("kdeglobals"));
        QVERIFY(globals.open(QIODevice::WriteOnly));
        globals.write("[WM]\nactiveBackground=49,54,59\nactiveForeground=252,252,252\n");
        globals.close();
        ClockStart how;
        how.env.insert("WAYLAND_DISPLAY", "wayland-pyon-test");
        how.env.insert("QT_QPA_PLATFORM", "xcb");
        how.env.insert("XDG_CURRENT_DESKTOP", "KDE");
        how.env.insert("XDG_CONFIG_HOME", config.path());
        clock = std::make_unique<ClockProcess>(Profile(12000, 9000) + "UseDegitalClock=0\r\n", how);
        DesktopProbe probe;
        QVERIFY(clock->waitForWindow(probe, QPoint(800, 600)) != 0);
        QVERIFY(d.activate(xtermId));
        // Every row of the time's picture is the theme's bar, with its text on it.
        QString seen;
        QVERIFY2(waitFor(
                     [&] {
                         const QRect t = d.timeWindow();
                         if (t.isEmpty()) return false;
                         const QImage shot = Grab(t).convertToFormat(QImage::Format_RGB32);
                         std::map<QRgb, int> counts;
                         for (int y = 0; y < shot.height(); ++y)
                             for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
                         const int pixels = shot.width() * shot.height();
                         seen = QStringLiteral("%1 bar, %2 text of %3")
                                    .arg(counts[qRgb(49, 54, 59)])
                                    .arg(counts[qRgb(252, 252, 252)])
                                    .arg(pixels);
                         return counts[qRgb(49, 54, 59)] > pixels / 2 &&
                                counts[qRgb(252, 252, 252)] > 10;
                     },
                     3000),
                 qPrintable(seen));
        // Ended as a session ends it, so that the caption goes back.
        clock->process.terminate();
        QVERIFY(clock->process.waitForFinished(5000));
        QVERIFY(d.names(xtermId) == xtermNames);
        clock.reset();
    }

    // "デジタル時計は使わない" ticked in the settings dialog and saved: the caption is back,
    // and no window is padded after it.
    void switchedOffInTheSettingsDialog() {
        if (!clock) startClock();
        QVERIFY(d.activate(utf8Id));
        Names padded = utf8Names;
        padded.netWmName->bytes += kTen;
        QVERIFY(waitFor([&] { return d.names(utf8Id) == padded; }, 3000));
        QCOMPARE(run("xdotool", {"mousemove", "852", "649", "click", "3"}), 0);
        const QByteArray title = "ぴょんぴょん時計の設定";
        uint32_t dialog = 0;
        QVERIFY(
            waitFor([&] { return (dialog = d.find(title)) != 0 && d.active() == dialog; }, 5000));
        QVERIFY(waitFor([&] { return d.names(utf8Id) == utf8Names; }, 3000));
        // The box stands at (240, 3375) twips in the dialog, 15 twips a pixel.
        const QRect outer = d.outer(dialog);
        const auto e = d.words(dialog, "_NET_FRAME_EXTENTS");
        const QPoint box = outer.topLeft() + QPoint(int(e[0]), int(e[2])) + QPoint(16 + 7, 225 + 8);
        QCOMPARE(run("xdotool", {"mousemove", QString::number(box.x()), QString::number(box.y()),
                                 "click", "1"}),
                 0);
        QCOMPARE(run("xdotool", {"key", "--clearmodifiers", "alt+s"}), 0);
        QVERIFY(waitFor([&] { return d.find(title) == 0; }, 5000));
        QVERIFY2(clock->profileBytes().contains("\r\nUseDegitalClock=-1\r\n"),
                 clock->profileBytes().constData());
        QVERIFY(d.activate(xtermId));
        QVERIFY(d.activate(utf8Id));
        QVERIFY(holdsFor(
            [&] {
                return d.names(utf8Id) == utf8Names && d.names(xtermId) == xtermNames &&
                       d.timeWindow().isEmpty();
            },
            1000));
    }
};

QTEST_MAIN(CaptionBarTest)
#include "test_caption_bar.moc"
