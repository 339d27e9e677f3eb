#pragma once

// The monitors of the X screen as RandR tells them (its monitors, those of
// `xrandr --setmonitor` included), and a watch on their coming and going.
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>

namespace pyon::x11 {

// Every monitor, the primary first, from the root's corner in pixels of `scale` device
// pixels each (the clock's logical pixels); one round trip on Qt's connection. Where the
// server tells of no monitors (RandR before 1.5), the screens Qt knows; empty without any.
QList<QRect> readMonitors(int scale);

// Calls `changed` after a monitor was added, removed, moved or resized or another one
// became the primary: once for all that the server and Qt tell of one change.
class MonitorWatch : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit MonitorWatch(std::function<void()> changed);
    ~MonitorWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void watch(QObject* screen);

    std::function<void()> changed_;
    QTimer settle_;
    int randrEvents_ = -1;  // RandR's first event code; -1 without RandR
};

}  // namespace pyon::x11
