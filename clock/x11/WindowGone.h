#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

#include "platform/Services.h"

namespace pyon::x11 {

// Calls `gone` when the window is destroyed by someone else (xdotool windowclose, a
// killed window manager's XKillClient on the window): the program then ends as when the
// window manager closes it. Installs itself on the application while it lives.
class WindowGone : public QAbstractNativeEventFilter {
  public:
    WindowGone(WindowId window, std::function<void()> gone);
    ~WindowGone() override;
    WindowGone(const WindowGone&) = delete;
    WindowGone& operator=(const WindowGone&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    WindowId window_;
    std::function<void()> gone_;
};

}  // namespace pyon::x11
