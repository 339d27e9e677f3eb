#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QImage>
#include <QPoint>

#include "platform/Desktop.h"

namespace pyon::x11 {

// The clock window's dealings with the X server, on the GUI thread through the
// connection Qt holds. Waiting for the window manager's moves happens on a connection of
// its own, which receives the configure notifications. Nothing here waits for a reply
// unless its comment says so.
class X11Desktop : public Desktop {
  public:
    X11Desktop();
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Before the window is first mapped: its WM_CLASS, and white for what X shows of it
    // before it is painted and when it is cleared; and what it asks of window managers
    // and compositors (see prepareForManagers).
    void prepareWindow(WindowId window, const QByteArray& instance, const QByteArray& cls);

    // The client at the top of the stacking order, judged from the order of the root's
    // children as the server keeps it (a window manager's list may be stale or in another
    // order): the topmost mapped one that holds a client, a frame standing for the client
    // inside it. Override-redirect windows (menus, tooltips) are not clients.
    WindowId topWindow() override;
    // Back on top of its siblings; X never activates or focuses a window it raises.
    void raiseWithoutActivating(WindowId window) override;
    // _NET_WM_STATE_ABOVE: on the window itself while no window manager holds it, asked of
    // the window manager once one does.
    void setKeepAbove(WindowId window, bool above) override;
    // The window's bounding shape (SHAPE extension).
    bool setShape(WindowId window, const QRegion* region) override;
    // Only the position: some window managers (fvwm) place a window one pixel off when
    // the request carries its size too, as Qt's does.
    bool moveTo(WindowId window, QPoint to) override;
    QPoint origin(WindowId window) override;  // one round trip
    void stepAside(WindowId window, QRect place) override;
    void stepBack(WindowId window, QPoint place) override;
    // Between a step aside and the step back: the window stands away from its place.
    bool steppedAside() const { return aside_; }
    void waitForWindowsBeneath() override;
    void grab(QRect area, QImage& into) override;
    // In memory shared with the X server (MIT-SHM), so that putting it on a window sends
    // no pixels through the socket; a plain image where sharing is not to be had (a
    // remote display, no extension).
    QImage sharedImage(int width, int height) override;
    bool putImage(WindowId window, const QImage& image, int width, int height) override;
    bool clear(WindowId window) override;

  private:
    void sync();  // a round trip: every event the server sent before it has arrived
    bool viewable(WindowId window);
    // Moves the window's origin to `to` and waits for the window manager to have moved
    // it: until `done` holds for its origin, or a second has passed.
    template <typename Done>
    void moveAndWait(WindowId window, QPoint to, Done done);
    bool openWatch();
    // Offers the window manager no way to focus the clock (WM_TAKE_FOCUS) and a user time
    // of 0 for its first map; asks compositors for no shadow.
    void prepareForManagers(WindowId window);
    bool holdsClient(xcb_window_t window, int depth, xcb_window_t* client);
    bool managed(WindowId window);  // a window manager has taken the window on

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_window_t gcWindow_ = 0;
    uint8_t depth_ = 0;
    xcb_atom_t wmState_ = XCB_NONE;
    xcb_atom_t netWmState_ = XCB_NONE;
    xcb_atom_t netWmStateAbove_ = XCB_NONE;
    int shape_ = -1;                     // whether the server has SHAPE; -1 not asked yet
    xcb_connection_t* watch_ = nullptr;  // receives the configure notifications of moves
    bool aside_ = false;
    struct Shm;
    Shm* shm_ = nullptr;
};

}  // namespace pyon::x11
