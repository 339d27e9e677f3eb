#pragma once

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

namespace pyon::x11 {

// Whether the X server is Xwayland, whose windows a Wayland compositor draws, frames and
// all: newer ones name themselves by an extension, every one names its monitors
// XWAYLAND0, XWAYLAND1... (one round trip).
inline bool runsOnXwayland(xcb_connection_t* c) {
    if (c == nullptr) return false;
    xcb_query_extension_reply_t* x =
        xcb_query_extension_reply(c, xcb_query_extension(c, 8, "XWAYLAND"), nullptr);
    const bool named = x != nullptr && x->present;
    std::free(x);
    if (named) return true;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
    return false;
}

}  // namespace pyon::x11
