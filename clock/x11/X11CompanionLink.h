#pragma once

#include <QByteArray>
#include <QTimer>
#include <cstdint>

#include "platform/Services.h"
#include "pyonproto.h"

namespace pyon {

// The companions over X11 on a connection of the link's own, opened at a use and closed
// again when the link has had nothing to do for `idleMs` (the clock uses it while it rings).
// Messages go out with no reply window and are never waited for, and X delivers an
// event whether or not its receiver reads it, so a hung companion cannot stall the clock.
class X11CompanionLink : public CompanionLink {
  public:
    static constexpr int kIdleMs = 10000;
    explicit X11CompanionLink(int idleMs = kIdleMs);
    ~X11CompanionLink() override;
    X11CompanionLink(const X11CompanionLink&) = delete;
    X11CompanionLink& operator=(const X11CompanionLink&) = delete;

    WindowId FindWindow(const QByteArray& windowClass, const QByteArray* title) override;
    void SendMessage(WindowId to, uint32_t message, int32_t wParam, int32_t lParam) override;

    bool connected() const { return connection_ != nullptr; }

  private:
    bool connect();
    void disconnect();
    void dropEvents();

    xcb_connection_t* connection_ = nullptr;
    pyonproto::Atoms atoms_;
    uint32_t serial_ = 0;
    QTimer idle_;
};

}  // namespace pyon
