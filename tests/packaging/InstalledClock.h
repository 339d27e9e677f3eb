#pragma once

// The installed clock running on the test's display, looked at from outside.
#include <signal.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "DesktopProbe.h"
#include "PackagingSupport.h"

// The process owning `window`, from _NET_WM_PID; 0 when not told.
inline pid_t WindowPid(DesktopProbe& probe, uint32_t window) {
    const QByteArray pid = probe.property(window, "_NET_WM_PID");
    return pid.size() == 4 ? pid_t(*reinterpret_cast<const uint32_t*>(pid.constData())) : 0;
}

inline QString ExecutableOf(pid_t pid) {
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

// Waits until the clock's window is there (true) or gone (false); answers whether it came to be.
inline bool WaitForClock(DesktopProbe& probe, bool there, int ms = 15000) {
    return waitFor([&] { return (probe.findClock() != 0) == there; }, ms);
}

// Ends the clock that owns the clock window and waits for the window to go.
inline bool EndClock(DesktopProbe& probe) {
    const uint32_t window = probe.findClock();
    if (window == 0) return true;
    const pid_t pid = WindowPid(probe, window);
    if (pid <= 0 || kill(pid, SIGTERM) != 0) return false;
    return WaitForClock(probe, false);
}

// A profile of its own for a clock under test, in a temporary folder.
inline QString WriteProfile(const QTemporaryDir& dir, const QByteArray& keys) {
    const QString path = dir.filePath(QStringLiteral("PYONCLOCK.INI"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("[PYON PYON CLOCK]\r\n" + keys);
    return path;
}

// Whether the clock window shows any pixel of `colour`.
inline bool ClockShows(DesktopProbe& probe, QRgb colour) {
    const uint32_t window = probe.findClock();
    if (window == 0) return false;
    const QPoint at = probe.origin(window);
    const QSize size = probe.size(window);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, at.x(), at.y(), size.width(), size.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xffffff) == colour) return true;
    return false;
}
