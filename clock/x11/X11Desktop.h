#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QImage>
#include <QPoint>

#include "platform/Desktop.h"

namespace pyon::x11 {

// The clock window's dealings with the X server, on the GUI thread through the
// connection Qt holds. Waiting for the window manager's moves happens on a connection of
// its own, which receives the configure notifications. Nothing here waits for a reply
// unless its comment says so.
//
// The clock's places are Qt's logical pixels and its pictures 1x; on a screen of `scale`
// device pixels per logical pixel (a whole number), what goes to the server is turned into
// device pixels here, and the pictures are put scaled with each pixel an n x n block.
class X11Desktop : public Desktop, private QAbstractNativeEventFilter {
  public:
    explicit X11Desktop(int scale = 1);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Before the window is first mapped: its WM_CLASS, and white for what X shows of it
    // before it is painted and when it is cleared.
    void prepareWindow(WindowId window, const QByteArray& instance, const QByteArray& cls);

    // The client at the top of the stacking order (one round trip): the last entry of
    // _NET_CLIENT_LIST_STACKING, or, without a window manager that keeps it, the
    // topmost viewable child of the root.
    WindowId topWindow() override;
    // Back on top of its siblings; X never activates or focuses a window it raises.
    void raiseWithoutActivating(WindowId window) override;
    QPoint origin(WindowId window) override;  // one round trip
    void stepAside(WindowId window, QRect place) override;
    void stepBack(WindowId window, QPoint place) override;
    // Between a step aside and the step back: the window stands away from its place.
    bool steppedAside() const { return aside_; }
    void waitForWindowsBeneath() override;
    void grab(QRect area, QImage& into) override;
    // In memory shared with the X server (MIT-SHM), so that putting it on a window sends
    // no pixels through the socket; a plain image where sharing is not to be had (a
    // remote display, no extension). At a scale above 1 the shared memory holds the
    // scaled picture instead, and the image itself is a plain one.
    QImage sharedImage(int width, int height) override;
    bool putImage(WindowId window, const QImage& image, int width, int height) override;
    bool clear(WindowId window) override;
    int pictureScale() override { return scale_; }
    // Logical pixels into the server's device pixels, and back (rounded down).
    QPoint toDevice(QPoint logical) const { return logical * scale_; }
    QRect toDevice(QRect logical) const {
        return {logical.topLeft() * scale_, logical.size() * scale_};
    }
    QPoint toLogical(QPoint device) const;
    void windowPainted(WindowId window) override;

  private:
    // An Expose of the window the scaled picture was last put on: the server or Qt painted
    // parts of it afresh, so the next put puts all of the picture.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;
    // The window's GC (made again for another window) and its depth; whether the depth is
    // one whose ZPixmap layout is RGB32's (24 and 32 bits).
    bool prepareGc(WindowId window);
    // Shared memory of width x height RGB32 pixels for the server to read puts from.
    bool attachShared(int width, int height);
    // The scale's put: width x height of the 1x image, scaled, on the window at (0, 0).
    // Only the part that changed since the last put goes out: scaled, it is n x n times
    // the pixels, and a tick changes little of its picture.
    void putScaled(WindowId window, const QImage& image, int width, int height);
    // The part of `image` (its top left width x height) that differs from the picture
    // last put on `window`, which it then becomes; all of it when the window shows
    // something else.
    QRect changedPart(WindowId window, const QImage& image, int width, int height);
    QPoint deviceOrigin(WindowId window);  // one round trip
    void sync();  // a round trip: every event the server sent before it has arrived
    bool viewable(WindowId window);
    // Moves the window's origin to `to` and waits for the window manager to have moved
    // it: until `done` holds for its origin, or a second has passed.
    template <typename Done>
    void moveAndWait(WindowId window, QPoint to, Done done);
    bool openWatch();

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_window_t gcWindow_ = 0;
    uint8_t depth_ = 0;
    xcb_atom_t stacking_ = XCB_NONE;
    xcb_connection_t* watch_ = nullptr;  // receives the configure notifications of moves
    bool aside_ = false;
    struct Shm;
    Shm* shm_ = nullptr;
    int scale_ = 1;
    QImage scaled_;    // the scaled picture when there is no shared memory
    QImage onWindow_;  // the 1x picture last put scaled, while the window still shows it
    WindowId onWindowId_ = 0;
};

}  // namespace pyon::x11
