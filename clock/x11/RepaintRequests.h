#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

#include "platform/Services.h"
#include "x11/MessageReceiver.h"

namespace pyon::x11 {

// The two reasons for the clock window to repaint itself: X telling that part of it was
// uncovered (the last Expose of a series), and the window-change watcher's message
// 0x000F after another framed window changed. Each calls `repaint`. Installs itself on
// the application while it lives.
class RepaintRequests : public QAbstractNativeEventFilter {
  public:
    RepaintRequests(WindowId window, std::function<void()> repaint);
    ~RepaintRequests() override;
    RepaintRequests(const RepaintRequests&) = delete;
    RepaintRequests& operator=(const RepaintRequests&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    WindowId window_;
    std::function<void()> repaint_;
    MessageReceiver messages_;
};

}  // namespace pyon::x11
