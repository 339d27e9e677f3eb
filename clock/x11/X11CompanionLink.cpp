#include "x11/X11CompanionLink.h"

#include <string>

namespace pyon {

X11CompanionLink::X11CompanionLink(int idleMs) {
    idle_.setSingleShot(true);
    idle_.setInterval(idleMs);
    QObject::connect(&idle_, &QTimer::timeout, [this] { disconnect(); });
}

X11CompanionLink::~X11CompanionLink() { disconnect(); }

void X11CompanionLink::disconnect() {
    if (connection_ == nullptr) return;
    xcb_disconnect(connection_);
    connection_ = nullptr;
}

bool X11CompanionLink::connect() {
    // Each use keeps the connection another while.
    idle_.start();
    if (connection_ != nullptr && xcb_connection_has_error(connection_) == 0) return true;
    disconnect();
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
    // Made here rather than by QByteArray::toStdString, which would bring libstdc++'s own
    // string code into the clock for names longer than a string holds in itself.
    const std::string cls(windowClass.constData(), size_t(windowClass.size()));
    const std::string name =
        title ? std::string(title->constData(), size_t(title->size())) : std::string();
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
