#include "x11/X11CompanionLink.h"

#include <string>

namespace pyon {

X11CompanionLink::~X11CompanionLink() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

bool X11CompanionLink::connect() {
    if (connection_ != nullptr && xcb_connection_has_error(connection_) == 0) return true;
    if (connection_ != nullptr) xcb_disconnect(connection_);
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return false;
    }
    atoms_ = pyonproto::internAtoms(connection_);
    return true;
}

// Nothing is ever asked to be delivered to this connection but the errors of sends to
// windows that have gone meanwhile; they are read away so they do not pile up.
void X11CompanionLink::dropEvents() {
    while (pyonproto::Event e{xcb_poll_for_event(connection_)}) {
    }
}

WindowId X11CompanionLink::FindWindow(const QByteArray& windowClass, const QByteArray* title) {
    if (!connect()) return 0;
    const std::string cls = windowClass.toStdString();
    const std::string name = title ? title->toStdString() : std::string();
    WindowId found = pyonproto::FindWindow(connection_, atoms_, cls, title ? &name : nullptr);
    dropEvents();
    return found;
}

void X11CompanionLink::SendMessage(WindowId to, uint32_t message, int32_t wParam, int32_t lParam) {
    if (to == 0 || !connect()) return;
    pyonproto::Message m;
    m.number = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.replyWindow = 0;
    m.serial = ++serial_;
    pyonproto::send(connection_, atoms_, to, m);
    dropEvents();
}

}  // namespace pyon
