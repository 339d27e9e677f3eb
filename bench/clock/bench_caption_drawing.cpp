// How long the caption-bar clock's time stays visible, drawn into the window manager's
// frame or shown in a window of the clock's own above the caption bar, under each window
// manager installed (openbox, xfwm4, metacity): once with the bar left alone, and once
// with the window's program naming it anew five times a second (the manager paints the
// title afresh each time). Run inside scripts/with-session.
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "clockwindow/CaptionBarRules.h"
#include "platform/SystemTimeSource.h"
#include "x11/X11Captions.h"

using namespace pyon;

namespace {

void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString managerName(xcb_connection_t* c, xcb_window_t root) {
    auto atom = [c](const char* n) {
        auto r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(n)), n), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    };
    auto get = [c](xcb_window_t w, xcb_atom_t p) {
        auto r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, p, 0, 0, 64), nullptr);
        QByteArray b = r ? QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                                      xcb_get_property_value_length(r))
                         : QByteArray();
        free(r);
        return b;
    };
    QByteArray check = get(root, atom("_NET_SUPPORTING_WM_CHECK"));
    if (check.size() < 4) return {};
    return QString::fromUtf8(
        get(*reinterpret_cast<const uint32_t*>(check.constData()), atom("_NET_WM_NAME")));
}

QImage grab(QRect r) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage();
}

// The share of 20 ms samples over `ms` at which the time's place shows something other
// than the bar without it.
double visibleShare(QRect place, const QImage& bare, int ms, WindowId renamed) {
    int seen = 0, samples = 0;
    QElapsedTimer t;
    t.start();
    qint64 nextPass = 0;
    int pass = 0;
    while (t.elapsed() < ms) {
        if (renamed != 0 && t.elapsed() >= nextPass) {
            // The program names its window anew, and the manager paints the title again.
            QProcess::startDetached(
                "xdotool",
                {"set_window", "--name", QStringLiteral("measure %1          ").arg(pass++ % 2),
                 QString::number(renamed)});
            nextPass += 200;
        }
        pump(20);
        ++samples;
        if (grab(place) != bare) ++seen;
    }
    return samples ? 100.0 * seen / samples : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::printf("%-10s %-12s %14s %20s\n", "manager", "drawing", "left alone %", "title renamed %");
    for (const QString wm : {"openbox", "xfwm4", "metacity"}) {
        if (QStandardPaths::findExecutable(wm).isEmpty()) continue;
        QProcess manager;
        QStringList args{"--replace"};
        if (wm == "xfwm4") args << "--compositor=off";
        manager.start(wm, args);
        QElapsedTimer wait;
        wait.start();
        while (!managerName(c, root).contains(wm, Qt::CaseInsensitive) && wait.elapsed() < 15000)
            pump(50);
        pump(500);
        QProcess xterm;
        xterm.start("xterm", {"-T", "measure", "-geometry", "80x10+40+60"});
        pump(1500);
        QProcess::execute("xdotool", {"search", "--sync", "--name", "^measure", "windowactivate"});
        pump(500);
        for (auto drawing :
             {x11::X11Captions::Drawing::IntoFrame, x11::X11Captions::Drawing::OwnWindow}) {
            Settings settings;
            settings.UseDegitalClock = kFalse;
            SystemTimeSource time;
            x11::X11Captions captions(drawing);
            CaptionBarRules rules(settings, time, captions,
                                  [] { QCoreApplication::processEvents(); });
            const WindowId w = captions.activeWindow();
            const QRect outer = captions.windowRect(w);
            const QRect bar(outer.x(), outer.y(), outer.width(), 20);
            QImage bare;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] { rules.CaptionBarClock(); });
            rules.CaptionBarClock();  // padded; the time comes at the next firing
            pump(400);
            rules.CaptionBarClock();
            const QRect place = captions.shownAt();
            // The bar without the time: hidden for a moment, the manager repaints it.
            captions.hideTime();
            pump(300);
            bare = grab(place);
            rules.CaptionBarClock();
            timer.start(300);
            pump(400);
            const double alone = visibleShare(place, bare, 3000, 0);
            const double passing = visibleShare(place, bare, 3000, w);
            timer.stop();
            rules.restoreCaption();
            std::printf(
                "%-10s %-12s %14.0f %20.0f\n", qPrintable(wm),
                drawing == x11::X11Captions::Drawing::IntoFrame ? "into frame" : "own window",
                alone, passing);
            std::fflush(stdout);
            pump(300);
        }
        xterm.kill();
        xterm.waitForFinished();
        manager.kill();
        manager.waitForFinished();
    }
    xcb_disconnect(c);
    return 0;
}
