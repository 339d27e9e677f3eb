/*
 * Turns the X DestroyNotify of one window into a callback, as a native event filter registered on
 * the application from construction to destruction.
 */
#include "x11/WindowGone.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <utility>

namespace pyon::x11 {

WindowGone::WindowGone(WindowId window, std::function<void()> gone)
    : window_(window), gone_(std::move(gone)) {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowGone::~WindowGone() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowGone::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    auto* e = static_cast<const xcb_generic_event_t*>(message);
    // Qt selects the structure events of its windows, so the window's own end comes here.
    if ((e->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    auto* d = static_cast<const xcb_destroy_notify_event_t*>(message);
    // `d->window` is the window that ended; `d->event` may be a parent that heard of it, so the id
    // is compared with the former.
    if (d->window == window_ && gone_) gone_();
    return false;
}

}  // namespace pyon::x11
