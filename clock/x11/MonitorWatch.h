#pragma once

// The monitors of the X screen as Qt reads them from RandR (its monitors, those of
// `xrandr --setmonitor` included), and a watch on their coming and going.
#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <functional>

namespace pyon::x11 {

// Every monitor, the primary first, from the root's corner in pixels of `scale` device
// pixels each (the clock's logical pixels); empty without a screen.
QList<QRect> readMonitors(int scale);

// Calls `changed` after a monitor was added, removed, moved or resized or another one
// became the primary: once for all that Qt tells of one change.
class MonitorWatch : public QObject {
  public:
    explicit MonitorWatch(std::function<void()> changed);

  private:
    void watch(QObject* screen);

    std::function<void()> changed_;
    QTimer settle_;
};

}  // namespace pyon::x11
