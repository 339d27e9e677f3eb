#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QImage>
#include <QPoint>

#include "platform/Services.h"

namespace pyon::x11 {

// The clock window's dealings with the X server, on the GUI thread through the
// connection Qt holds. Nothing here waits for a reply unless its comment says so.
class X11Desktop {
  public:
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool available() const { return c_ != nullptr; }
    xcb_connection_t* connection() const { return c_; }

    void setWmClass(WindowId window, const QByteArray& instance, const QByteArray& cls);
    // The client at the top of the stacking order (one round trip): the last entry of
    // _NET_CLIENT_LIST_STACKING, or, without a window manager that keeps it, the
    // topmost viewable child of the root.
    WindowId topWindow();
    // Back on top of its siblings; X never activates or focuses a window it raises.
    void raise(WindowId window);
    // Where the window's origin lies on the screen, as the server knows it (round trip).
    QPoint origin(WindowId window);
    // An RGB32 image in memory shared with the X server (MIT-SHM), so that putting it on a
    // window sends no pixels through the socket; a plain image where sharing is not to be
    // had (a remote display, no extension).
    QImage sharedImage(int width, int height);
    // Puts `width` x `height` pixels of an RGB32 image on the window at (0, 0).
    void putImage(WindowId window, const QImage& image, int width, int height);
    void clear(WindowId window);
    void sync();  // a round trip: every event the server sent before it has arrived
    // True for the last Expose of a series on `window`.
    static bool isExpose(const void* xcbEvent, WindowId window);

  private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_window_t gcWindow_ = 0;
    uint8_t depth_ = 0;
    xcb_atom_t stacking_ = XCB_NONE;
    struct Shm;
    Shm* shm_ = nullptr;
};

}  // namespace pyon::x11
