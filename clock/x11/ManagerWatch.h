#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <functional>
#include <memory>

#include "platform/Services.h"

class QSocketNotifier;
struct xcb_connection_t;

namespace pyon::x11 {

// What the window manager does to the clock window, as X tells it:
// - `moved`: the window's origin on the screen, from each of its configure events (a
//   manager's synthetic one gives root coordinates; a real one, inside a frame, is
//   translated to them);
// - `managerAppeared`: a window manager began to manage the screen (the root's
//   _NET_SUPPORTING_WM_CHECK names a new, live check window), at start or replacing
//   another. It is told once per manager.
// The configure events come on Qt's connection; the root is watched on a connection of
// our own, so that the root's event mask Qt chose stays as it is.
class ManagerWatch : public QAbstractNativeEventFilter {
  public:
    ManagerWatch(WindowId window, std::function<void(QPoint)> moved,
                 std::function<void()> managerAppeared);
    ~ManagerWatch() override;
    ManagerWatch(const ManagerWatch&) = delete;
    ManagerWatch& operator=(const ManagerWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether a window manager holds the window now: it is mapped and carries the
    // WM_STATE a manager puts on the windows it manages (round trips).
    bool managed();

  private:
    void readRoot();
    uint32_t liveCheckWindow();

    WindowId window_;
    std::function<void(QPoint)> moved_;
    std::function<void()> managerAppeared_;
    xcb_connection_t* qt_ = nullptr;   // Qt's, on the GUI thread
    xcb_connection_t* own_ = nullptr;  // ours, for the root
    uint32_t root_ = 0;
    uint32_t parent_ = 0;  // the window's parent: the root, or a manager's frame
    uint32_t checkAtom_ = 0;
    uint32_t stateAtom_ = 0;
    uint32_t lastCheck_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace pyon::x11
