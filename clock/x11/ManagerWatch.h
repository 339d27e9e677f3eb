#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>

#include "platform/Services.h"

class QSocketNotifier;
struct xcb_connection_t;

namespace pyon::x11 {

// What the window manager does to the clock window, as X tells it, and the clock's answer:
// - `moved` gets the window's origin on the screen from each of its configure events (a
//   manager's synthetic one gives root coordinates; a real one, inside a frame, is
//   translated to them);
// - when a window manager begins to manage the screen (the root's _NET_SUPPORTING_WM_CHECK
//   names a new, live check window), at start or in another's place, the window is given
//   to it again: a manager that started while the window was being mapped never took it
//   on and left it unmapped where it was made. A moment later, when the window is not
//   mapped with the WM_STATE a manager puts on its windows, `mapAgain` maps it again
//   (with its hints); then the window is asked for `place`. A manager busy starting may
//   lose that request too, and one that announced itself just before the clock started
//   may have lost the first map: the window is looked at again, each time twice as late,
//   for some seconds, until the manager holds it.
// The configure events come on Qt's connection, and the root's property changes too where
// Qt asks for them itself; else the root is watched on a connection of our own, so that
// the root's event mask Qt chose stays as it is.
class ManagerWatch : public QAbstractNativeEventFilter {
  public:
    ManagerWatch(WindowId window, std::function<void(QPoint)> moved, std::function<QRect()> place,
                 std::function<void()> mapAgain);
    ~ManagerWatch() override;
    ManagerWatch(const ManagerWatch&) = delete;
    ManagerWatch& operator=(const ManagerWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    // Whether a window manager holds the window now (round trips).
    bool managed();
    void readRoot();
    // The check window's property changed: a manager may have come or gone.
    void managerMayHaveChanged();
    void giveToTheManager();
    // Looks at the window `ms` from now, and gives it to the manager when it holds it not.
    void lookAfter(int ms);
    uint32_t liveCheckWindow();

    WindowId window_;
    std::function<void(QPoint)> moved_;
    std::function<QRect()> place_;
    std::function<void()> mapAgain_;
    QObject context_;                        // for the moment's wait after a manager appeared
    xcb_connection_t* qt_ = nullptr;         // Qt's, on the GUI thread
    xcb_connection_t* own_ = nullptr;        // ours, for the root where Qt's does not hear it
    xcb_connection_t* rootWatch_ = nullptr;  // the one of the two that hears the root
    bool checkDue_ = false;
    uint32_t root_ = 0;
    uint32_t parent_ = 0;     // the window's parent: the root, or a manager's frame
    uint32_t checkAtom_ = 0;  // _NET_SUPPORTING_WM_CHECK
    uint32_t stateAtom_ = 0;  // WM_STATE
    uint32_t lastCheck_ = 0;
    unsigned looks_ = 0;  // counts the looks begun, so that only the latest goes on
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace pyon::x11
