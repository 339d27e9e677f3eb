#pragma once

// A test's own look at the X display: where windows are, their properties, the stacking
// order, and the real clock program started from a copy of its folder.
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "TestProfile.h"
#include "WaitFor.h"
#include "XProperties.h"
#include "pyonproto.h"

class DesktopProbe {
  public:
    DesktopProbe() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        atoms_ = pyonproto::internAtoms(c_);
    }
    ~DesktopProbe() { xcb_disconnect(c_); }

    uint32_t findClock() {
        const std::string title = pyonproto::pyonclock::kTitle;
        return pyonproto::FindWindow(c_, atoms_, pyonproto::pyonclock::kClass, &title);
    }

    QPoint origin(uint32_t w) {
        pyonproto::Reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr));
        return r ? QPoint(r->dst_x, r->dst_y) : QPoint(-1, -1);
    }
    QSize size(uint32_t w) {
        pyonproto::Reply<xcb_get_geometry_reply_t> r(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
        return r ? QSize(r->width, r->height) : QSize();
    }

    QByteArray property(uint32_t w, const char* name) {
        return readProperty(c_, w, atom(name)).value_or(QByteArray());
    }
    std::vector<uint32_t> windows(uint32_t w, const char* name) {
        return readWords(c_, w, atom(name)).value_or(std::vector<uint32_t>());
    }
    std::vector<uint32_t> stacking() { return windows(root_, "_NET_CLIENT_LIST_STACKING"); }
    std::vector<uint32_t> rootWords(const char* name) { return windows(root_, name); }
    // Whether a list of atoms (a window's _NET_WM_STATE, the root's _NET_SUPPORTED) holds
    // the one named.
    bool holds(const std::vector<uint32_t>& atoms, const char* name) {
        return std::find(atoms.begin(), atoms.end(), atom(name)) != atoms.end();
    }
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

    static QRgb pixel(QPoint at) { return screenPixel(at); }

    // The root's child that holds `w` (its frame, or `w` itself when unframed).
    uint32_t topLevel(uint32_t w) {
        for (;;) {
            pyonproto::Reply<xcb_query_tree_reply_t> t(
                xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
            if (!t || t->parent == root_ || t->parent == XCB_NONE) return w;
            w = t->parent;
        }
    }
    // Whether `a` stands above `b` in the server's stacking order, whatever a window
    // manager publishes.
    bool above(uint32_t a, uint32_t b) {
        const uint32_t ta = topLevel(a), tb = topLevel(b);
        pyonproto::Reply<xcb_query_tree_reply_t> t(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (!t) return false;
        int ia = -1, ib = -1;
        const xcb_window_t* children = xcb_query_tree_children(t.get());
        for (int i = 0; i < xcb_query_tree_children_length(t.get()); ++i) {
            if (children[i] == ta) ia = i;
            if (children[i] == tb) ib = i;
        }
        return ia >= 0 && ib >= 0 && ia > ib;
    }
    // The window holding the keyboard focus, as the server has it.
    uint32_t focus() {
        pyonproto::Reply<xcb_get_input_focus_reply_t> r(
            xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        return r ? r->focus : 0;
    }
    // How many rectangles the window's bounding shape is made of (1 for a plain rectangle,
    // 0 without SHAPE).
    int shapeRectangles(uint32_t w) {
        pyonproto::Reply<xcb_shape_get_rectangles_reply_t> r(xcb_shape_get_rectangles_reply(
            c_, xcb_shape_get_rectangles(c_, w, XCB_SHAPE_SK_BOUNDING), nullptr));
        return r ? xcb_shape_get_rectangles_rectangles_length(r.get()) : 0;
    }
    // Whether the clock cuts its round face out (the server has SHAPE and the clock is
    // not told to capture instead).
    bool hasShape() {
        if (qEnvironmentVariableIntValue("PYONCLOCK_NO_SHAPE") != 0) return false;
        xcb_query_extension_reply_t* r =
            xcb_query_extension_reply(c_, xcb_query_extension(c_, 5, "SHAPE"), nullptr);
        const bool present = r != nullptr && r->present;
        std::free(r);
        return present;
    }

  private:
    xcb_atom_t atom(const char* name) { return atomTable_(name); }

    xcb_connection_t* c_;
    xcb_window_t root_;
    AtomTable atomTable_{c_};
    pyonproto::Atoms atoms_;
};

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
    // A command that runs the clock as another user (its arguments before the clock's);
    // the copied folder and the profile are then open to every user.
    QStringList asUser;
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
        profilePath = config.path();
        config.write(profile);
        process.setProcessChannelMode(how.keepErrors ? QProcess::SeparateChannels
                                                     : QProcess::ForwardedErrorChannel);
        process.setProcessEnvironment(how.env);
        // At 3:00:20 the hands stay clear of the face's test pixels, and nothing strikes.
        QStringList args{folder.filePath(QStringLiteral("pyonclock")), QStringLiteral("--profile"),
                         profilePath, QStringLiteral("--time"), QStringLiteral("03:00:20")};
        args += how.args;
        if (!how.asUser.isEmpty()) {
            const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                             QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                             QFile::ExeOther;
            QFile::setPermissions(folder.path(), all);
            QFile::setPermissions(config.folder(), all | QFile::WriteGroup | QFile::WriteOther);
            QFile::setPermissions(profilePath, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::WriteGroup |
                                                   QFile::ReadOther | QFile::WriteOther);
            args = how.asUser.mid(1) + args;
        }
        started.start();
        process.start(how.asUser.isEmpty() ? args.takeFirst() : how.asUser.first(), args);
    }
    ~ClockProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    // Waits until the clock's window is up where `at` says with its face composed (the
    // disc shows, its corner shows the desktop beside the window) and has stopped
    // composing: a composition steps the window aside for a moment, and the first ones
    // follow each other as the window manager takes the window on.
    uint32_t waitForWindow(DesktopProbe& x, QPoint at) {
        uint32_t id = 0;
        const QPoint corner(2, 2), face(20, 60), beside(-3, -3);
        auto composed = [&] {
            return x.origin(id) == at && screenPixel(at + face) == 0xffff00 &&
                   screenPixel(at + corner) == screenPixel(at + beside);
        };
        const bool up = waitFor(
            [&] {
                return (id = x.findClock()) != 0 && composed() &&
                       holdsFor([&] { return x.origin(id) == at; }, 300) && composed();
            },
            10000);
        return up ? id : 0;
    }
    QByteArray profileBytes() const {
        QFile f(profilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    TestProfile config;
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
