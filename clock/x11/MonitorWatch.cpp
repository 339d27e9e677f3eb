#include "x11/MonitorWatch.h"

#include <QGuiApplication>
#include <QScreen>

namespace pyon::x11 {

QList<QRect> readMonitors(int scale) {
    QList<QRect> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return monitors;
    const int n = std::max(1, scale);
    // Qt keeps a screen's corner in the server's pixels and scales only its size.
    auto inPixels = [n](const QScreen* s) {
        const QRect g = s->geometry();
        const QSize device = (QSizeF(g.size()) * s->devicePixelRatio()).toSize();
        return QRect(g.topLeft() / n, device / n);
    };
    monitors << inPixels(primary);
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary) monitors << inPixels(s);
    return monitors;
}

MonitorWatch::MonitorWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, [this] { changed_(); });
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        settle_.start();
    });
    connect(app, &QGuiApplication::screenRemoved, &settle_, qOverload<>(&QTimer::start));
    connect(app, &QGuiApplication::primaryScreenChanged, &settle_, qOverload<>(&QTimer::start));
    for (QScreen* s : QGuiApplication::screens()) watch(s);
}

void MonitorWatch::watch(QObject* screen) {
    connect(static_cast<QScreen*>(screen), &QScreen::geometryChanged, &settle_,
            qOverload<>(&QTimer::start));
}

}  // namespace pyon::x11
