#pragma once

// The desktop session a display test runs in (Xvfb, openbox and PulseAudio, started by
// scripts/with-session): its screen, its desktop colour and finding windows on it.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <string>

#include "WaitFor.h"
#include "pyonproto.h"

// Runs a program to its end; its exit code.
inline int run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args);
}

// Paints the root window (the desktop) in one colour; xsetroot has the server do it
// before it ends.
inline bool setDesktop(QRgb colour) {
    return run(QStringLiteral("xsetroot"),
               {QStringLiteral("-solid"), QStringLiteral("#%1").arg(colour, 6, 16, QChar('0'))}) ==
           0;
}

// The colour on the screen at `at`.
inline QRgb screenPixel(QPoint at) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0) & 0xffffff;
}

// Waits until a window of `windowClass` (and `title`) is on the display; its id, or 0
// when none came within the bound.
inline uint32_t waitForWindow(const std::string& windowClass, const std::string* title,
                              int boundMs = 5000) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const pyonproto::Atoms atoms = pyonproto::internAtoms(c);
    uint32_t found = 0;
    waitFor([&] { return (found = pyonproto::FindWindow(c, atoms, windowClass, title)) != 0; },
            boundMs);
    xcb_disconnect(c);
    return found;
}

// The clock's own window.
inline uint32_t waitForClockWindow(int boundMs = 5000) {
    const std::string title = pyonproto::pyonclock::kTitle;
    return waitForWindow(pyonproto::pyonclock::kClass, &title, boundMs);
}
