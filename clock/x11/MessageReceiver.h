#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

#include "pyonproto.h"

namespace pyon {

// Receives the family's window messages (_PYON_MESSAGE ClientMessages) sent to one of
// our windows and hands each to a callback; the clock turns the watcher's 0x000F into a
// repaint of itself. Installs itself on the application while it lives; without an X11
// display it receives nothing.
class MessageReceiver : public QAbstractNativeEventFilter {
  public:
    using Handler = std::function<void(uint32_t number, int32_t wParam, int32_t lParam)>;

    MessageReceiver(uint32_t window, Handler handler);
    ~MessageReceiver() override;
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    uint32_t window_;
    Handler handler_;
    xcb_connection_t* connection_ = nullptr;
    pyonproto::Atoms atoms_;
};

}  // namespace pyon
