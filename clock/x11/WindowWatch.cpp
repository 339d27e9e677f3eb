#include "x11/WindowWatch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <utility>

#include "x11/X11Desktop.h"

namespace pyon::x11 {

WindowWatch::WindowWatch(WindowId window, std::function<QPoint()> place, std::function<void()> gone)
    : window_(window), place_(std::move(place)), gone_(std::move(gone)) {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowWatch::~WindowWatch() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    auto* e = static_cast<const xcb_generic_event_t*>(message);
    // Qt selects the structure events of its windows, so the window's own come here.
    switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            auto* m = static_cast<const xcb_map_notify_event_t*>(message);
            auto* x11 =
                qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            if (m->window != window_ || !place_ || x11 == nullptr) break;
            // Where it stands already, the window manager has nothing to do; one that
            // ignores a client's moves is not asked (sway's would centre it again).
            xcb_connection_t* c = x11->connection();
            if (managerIgnoresClientMoves(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root))
                break;
            const QPoint p = place_();
            const int32_t place[] = {p.x(), p.y()};
            xcb_configure_window(x11->connection(), window_,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
            xcb_flush(x11->connection());
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            auto* d = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (d->window == window_ && gone_) gone_();
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace pyon::x11
