#include "x11/MessageReceiver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <utility>

namespace pyon {

MessageReceiver::MessageReceiver(uint32_t window, Handler handler)
    : window_(window), handler_(std::move(handler)) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return;
    if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
        connection_ = x11->connection();
        atoms_ = pyonproto::internAtoms(connection_);
    }
    if (connection_ != nullptr) app->installNativeEventFilter(this);
}

MessageReceiver::~MessageReceiver() {
    if (connection_ != nullptr && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool MessageReceiver::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    auto* clientMessage = static_cast<const xcb_client_message_event_t*>(message);
    if (clientMessage->window != window_) return false;
    auto decoded = pyonproto::decode(atoms_, *clientMessage);
    if (!decoded) return false;
    if (handler_) handler_(decoded->number, decoded->wParam, decoded->lParam);
    // A sender that asked for an answer gets one, so it never waits out its time limit;
    // none of the messages the clock takes has a result of its own.
    if (decoded->replyWindow != 0) {
        pyonproto::sendReply(connection_, atoms_, decoded->replyWindow, decoded->serial, 0);
    }
    return true;
}

}  // namespace pyon
