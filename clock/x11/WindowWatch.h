#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <functional>

#include "platform/Services.h"

namespace pyon::x11 {

// What the X server tells of the clock window's life that the clock answers itself:
// - mapped: the window manager has placed it; some (fvwm, i3) place a new window by
//   rules of their own whatever its hints say, but carry a later request out, so the
//   place the clock asked for (`place`) is asked again.
// - destroyed by someone else (xdotool windowclose): `gone` is called, and the program
//   ends as when the window manager closes it.
// Installs itself on the application while it lives.
class WindowWatch : public QAbstractNativeEventFilter {
  public:
    WindowWatch(WindowId window, std::function<QPoint()> place, std::function<void()> gone);
    ~WindowWatch() override;
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    WindowId window_;
    std::function<QPoint()> place_;
    std::function<void()> gone_;
};

}  // namespace pyon::x11
