#pragma once

#include <QByteArray>
#include <cstdint>

#include "platform/Services.h"
#include "pyonproto.h"

namespace pyon {

// The companions over X11 on a connection of the link's own, opened at the first use.
// Messages go out with no reply window and are never waited for, and X delivers an
// event whether or not its receiver reads it, so a hung companion cannot stall the clock.
class X11CompanionLink : public CompanionLink {
  public:
    X11CompanionLink() = default;
    ~X11CompanionLink() override;
    X11CompanionLink(const X11CompanionLink&) = delete;
    X11CompanionLink& operator=(const X11CompanionLink&) = delete;

    WindowId FindWindow(const QByteArray& windowClass, const QByteArray* title) override;
    void SendMessage(WindowId to, uint32_t message, int32_t wParam, int32_t lParam) override;

  private:
    bool connect();
    void dropEvents();

    xcb_connection_t* connection_ = nullptr;
    pyonproto::Atoms atoms_;
    uint32_t serial_ = 0;
};

}  // namespace pyon
