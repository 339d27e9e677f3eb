#pragma once

// A test's own look at the X display: where windows are, their properties, the stacking
// order, and the real clock program started from a copy of its folder.
#include <xcb/xcb.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pyonproto.h"

class DesktopProbe {
  public:
    DesktopProbe() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        atoms_ = pyonproto::InternAtoms(c_);
    }
    ~DesktopProbe() { xcb_disconnect(c_); }

    uint32_t findClock() {
        const std::string title = "ぴょんぴょん時計";
        return pyonproto::FindWindow(c_, atoms_, "PyonClock", &title);
    }

    QPoint origin(uint32_t w) {
        auto* r = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0),
                                                  nullptr);
        QPoint p = r ? QPoint(r->dst_x, r->dst_y) : QPoint(-1, -1);
        std::free(r);
        return p;
    }
    QSize size(uint32_t w) {
        auto* r = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        QSize s = r ? QSize(r->width, r->height) : QSize();
        std::free(r);
        return s;
    }

    QByteArray property(uint32_t w, const char* name, xcb_atom_t window = 0) {
        auto* r = xcb_get_property_reply(c_,
                                         xcb_get_property(c_, 0, window ? window : w, atom(name),
                                                          XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                                         nullptr);
        QByteArray v;
        if (r) {
            v = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                           xcb_get_property_value_length(r));
        }
        std::free(r);
        return v;
    }
    std::vector<uint32_t> windows(uint32_t w, const char* name) {
        QByteArray v = property(w, name);
        std::vector<uint32_t> ids(size_t(v.size()) / 4);
        std::memcpy(ids.data(), v.constData(), ids.size() * 4);
        return ids;
    }
    std::vector<uint32_t> stacking() { return windows(root_, "_NET_CLIENT_LIST_STACKING"); }
    uint32_t topClient() {
        auto s = stacking();
        return s.empty() ? 0 : s.back();
    }
    uint32_t activeWindow() {
        auto a = windows(root_, "_NET_ACTIVE_WINDOW");
        return a.empty() ? 0 : a[0];
    }
    // Index in the stacking order, bottom first; -1 when not listed.
    int stackIndex(uint32_t w) {
        auto s = stacking();
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == w) return int(i);
        return -1;
    }

    static QRgb pixel(QPoint at) {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0) & 0xffffff;
    }

  private:
    xcb_atom_t atom(const char* name) { return pyonproto::InternAtom(c_, name); }

    xcb_connection_t* c_;
    xcb_window_t root_;
    pyonproto::Atoms atoms_;
};

// Polls `ready` until it holds or `ms` have passed, letting this process's events run.
inline bool WaitFor(const std::function<bool()>& ready, int ms) {
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

inline int Run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args);
}

// Paints the root window (the desktop) in one colour.
inline void SetDesktop(QRgb colour) {
    QCOMPARE(Run(QStringLiteral("xsetroot"),
                 {QStringLiteral("-solid"), QStringLiteral("#%1").arg(colour, 6, 16, QChar('0'))}),
             0);
}

// The clock-face sheet these tests draw for themselves: a yellow disc of radius 40 at
// (52, 49) over black, its mask black on white; the square face green, the panel grey.
inline QImage TestFaceSheet() {
    QImage sheet(208, 196, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    p.fillRect(0, 98, 104, 98, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(52, 98 + 49), 40, 40);
    p.setBrush(Qt::yellow);
    p.drawEllipse(QPoint(52, 49), 40, 40);
    p.fillRect(104, 0, 104, 98, Qt::green);
    p.fillRect(104, 98, 104, 98, Qt::gray);
    return sheet;
}

// How a test starts the clock: its environment, options added to the command line, and
// whether its standard error is kept for the test to read instead of passed on.
struct ClockStart {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList args;
    bool keepErrors = false;
};

// The real program, run from a copy of its folder with the test's face sheet and a
// profile of the test's own.
class ClockProcess {
  public:
    explicit ClockProcess(const QByteArray& profile, const ClockStart& how = {}) {
        QDir from(QStringLiteral(PYON_PROGRAM_DIR));
        for (const QFileInfo& entry : from.entryInfoList(QDir::Files))
            QFile::copy(entry.filePath(), folder.filePath(entry.fileName()));
        QFile::remove(folder.filePath(QStringLiteral("WATCH.BMP")));
        TestFaceSheet().save(folder.filePath(QStringLiteral("WATCH.BMP")), "BMP");
        profilePath = config.filePath(QStringLiteral("PYONCLOCK.INI"));
        QFile f(profilePath);
        if (f.open(QIODevice::WriteOnly)) f.write(profile);
        f.close();
        process.setProcessChannelMode(how.keepErrors ? QProcess::SeparateChannels
                                                     : QProcess::ForwardedErrorChannel);
        process.setProcessEnvironment(how.env);
        started.start();
        // At 3:00:20 the hands stay clear of the face's test pixels, and nothing strikes.
        process.start(folder.filePath(QStringLiteral("pyonclock")),
                      QStringList{QStringLiteral("--profile"), profilePath,
                                  QStringLiteral("--time"), QStringLiteral("03:00:20")} +
                          how.args);
    }
    ~ClockProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    // Waits until the clock's window is up where `at` says.
    uint32_t waitForWindow(DesktopProbe& x, QPoint at) {
        uint32_t id = 0;
        WaitFor([&] { return (id = x.findClock()) != 0 && x.origin(id) == at; }, 10000);
        // The first composition follows the window's first appearance.
        QTest::qWait(400);
        return id;
    }
    QByteArray profileBytes() const {
        QFile f(profilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QTemporaryDir config;
    QString profilePath;
    QProcess process;
    QElapsedTimer started;
};

inline QByteArray Profile(int leftTwips, int topTwips, int topToWindow = 0) {
    return QStringLiteral(
               "[PYON PYON CLOCK]\r\nPositionLeft=%1\r\nPositionTop=%2\r\n"
               "TopToWindow=%3\r\nDanceRndSw=0\r\n")
        .arg(leftTwips)
        .arg(topTwips)
        .arg(topToWindow)
        .toLatin1();
}
