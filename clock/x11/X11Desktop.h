#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <memory>

#include "platform/Desktop.h"
#include "x11/FaceOutline.h"
#include "x11/RootStacking.h"

class QSocketNotifier;
class QTimer;

namespace pyon::x11 {

// The clock window's dealings with the X server, on the GUI thread through the
// connection Qt holds. A connection of its own receives what the window manager tells:
// the configure notifications while the clock is moved, and the changes of the stacking
// order. Nothing here waits for a reply unless its comment says so.
//
// The clock's places are Qt's logical pixels and its pictures 1x; on a screen of `scale`
// device pixels per logical pixel (a whole number), what goes to the server is turned into
// device pixels here, and the pictures are put scaled with each pixel an n x n block.
// Whether the window manager running on `root` is one that leaves a client's move requests
// of its mapped windows unanswered (sway's and weston's, named by their
// _NET_SUPPORTING_WM_CHECK window). A few round trips.
bool managerIgnoresClientMoves(xcb_connection_t* c, xcb_window_t root);

class X11Desktop : public Desktop, public QAbstractNativeEventFilter {
  public:
    explicit X11Desktop(int scale = 1);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Before the window is first mapped: its WM_CLASS, and white for what X shows of it
    // before it is painted and when it is cleared.
    void prepareWindow(WindowId window, const QByteArray& instance, const QByteArray& cls);
    // Whether the window is to be made with an alpha channel, for its round face's corners
    // (under Xwayland).
    bool wantsAlphaChannel() const { return outline_ && outline_->alphaCorners(); }

    // The client at the top of the stacking order, judged from the order of the root's
    // children as the server keeps it (a window manager's list may be stale or in another
    // order): the topmost mapped one that holds a client, a frame standing for the client
    // inside it; override-redirect windows (menus, tooltips) are not clients. The order is
    // read whole once, then kept from the root's news of its children (restacked, mapped,
    // unmapped, created, destroyed, reparented), read whole again only when news cannot be
    // placed in it. The news is heard by the event loop, so a tick that finds none makes
    // no system call, and a change of the order costs no round trip while the client
    // inside each frame above is known.
    WindowId topWindow() override;
    // Back on top of its siblings; X never activates or focuses a window it raises.
    void raiseWithoutActivating(WindowId window) override;
    // _NET_WM_STATE_ABOVE: on the window itself while no window manager holds it, asked of
    // the window manager once one does.
    void setKeepAbove(WindowId window, bool above) override;
    // The window's outline (SHAPE extension): its bounding shape, or where Xwayland
    // needs it, its input shape and transparent pixels outside it (FaceOutline).
    bool setShape(WindowId window, const QRegion* region) override;
    // Only the position: some window managers (fvwm) place a window one pixel off when
    // the request carries its size too, as Qt's does.
    bool moveTo(WindowId window, QPoint to) override;
    QPoint origin(WindowId window) override;  // one round trip
    QList<QRect> monitors() override;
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
    // Sends nothing when the window already shows exactly these pixels from the last
    // putImage and has not been exposed, cleared or repainted since.
    bool putImage(WindowId window, const QImage& image, int width, int height,
                  const QImage* previous = nullptr) override;
    bool clear(WindowId window) override;
    int pictureScale() override { return scale_; }
    // _NET_WM_MOVERESIZE, under the X11 managers of compositors that ignore a client's
    // moves of its own windows (sway's and weston's, and the other wlroots compositors'),
    // and under mutter's and KWin's through Xwayland, whose pointer lags the client's moves; the
    // button is watched on the server until it is let go.
    bool moveWithManager(WindowId window, QPoint pointer, std::function<void()> dropped) override;
    // Logical pixels into the server's device pixels, and back (rounded down).
    QPoint toDevice(QPoint logical) const { return logical * scale_; }
    QRect toDevice(QRect logical) const {
        return {logical.topLeft() * scale_, logical.size() * scale_};
    }
    QPoint toLogical(QPoint device) const;
    void windowRepainted(WindowId window) override;

    // Qt's events: an Expose of the window means it no longer shows the last picture put.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    // The window's GC (made again for another window) and its depth; whether the depth is
    // one whose ZPixmap layout is RGB32's (24 and 32 bits).
    bool prepareGc(WindowId window);
    void clipGc(int width, int height);
    // Shared memory of width x height RGB32 pixels for the server to read puts from.
    struct Shm;
    Shm* attachShared(int width, int height);
    // The scale's put: width x height of the 1x image, scaled, on the window at (0, 0).
    // Only the part that changed since the last put goes out: scaled, it is n x n times
    // the pixels, and a tick changes little of its picture.
    void putScaled(WindowId window, const QImage& image, int width, int height);
    // The part of `image` (its top left width x height) that differs from the picture
    // last put on `window`, which it then becomes; all of it when the window shows
    // something else.
    QRect changedPart(WindowId window, const QImage& image, int width, int height);
    QPoint deviceOrigin(WindowId window);  // one round trip
    QRect rootRect();                      // in logical pixels; one round trip
    void sync();  // a round trip: every event the server sent before it has arrived
    bool viewable(WindowId window);
    // Moves the window's origin to `to` and waits for the window manager to have moved
    // it: until `done` holds for its origin, or a second has passed.
    template <typename Done>
    void moveAndWait(WindowId window, QPoint to, Done done);
    bool openWatch();
    // The top as `stacking` has it: a round trip for each mapped window above the top
    // whose client is not known yet.
    WindowId topOf(RootStacking& stacking);
    // Offers the window manager no way to focus the clock (WM_TAKE_FOCUS) and a user time
    // of 0 for its first map; asks compositors for no shadow.
    void prepareForManagers(WindowId window);
    // Out of the task list and the pager, on every workspace, asking for no attention.
    void markAsDeskAccessory(WindowId window);
    // Asks the window manager to take back the attention it asked for on the window's
    // behalf (mutter and kwin do for a window mapped without the focus beside the one
    // that has it).
    void declineAttention(WindowId window);
    bool managed(WindowId window);  // a window manager has taken the window on
    // Whether the window manager running now is one that ignores a client's own moves;
    // asked again only after another manager took the screen.
    bool managerIgnoresMoves();
    // Reads what the manager running now does with a client's moves and drags, unless
    // known since it took the screen.
    void learnManager();
    void watchStacking(uint32_t mask);
    // What the root told since the last look, without waiting: from what watch_ has
    // already read, and with `fromSocket` also from what waits unread on its socket.
    void takeStackingNews(bool fromSocket);
    // One event of watch_'s, into the stacking order while it is watched.
    void takeStackingEvent(const xcb_generic_event_t* event);
    // The rows [top, end) from the first to the last in which the top left width x height
    // of `image` differs from what `window` shows from the last put (all of them when the
    // window may show something else; none when it shows the same), which the image's
    // pixels then count as.
    struct Rows {
        int top = 0, end = 0;
    };
    Rows changedSinceLastPut(WindowId window, const QImage& image, int width, int height,
                             const QImage* previous);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_window_t gcWindow_ = 0;
    QSize gcClip_;  // the rectangle the GC draws into, from the window's corner
    uint8_t depth_ = 0;
    xcb_atom_t wmState_ = XCB_NONE;
    xcb_atom_t netWmState_ = XCB_NONE;
    xcb_atom_t netWmStateAbove_ = XCB_NONE;
    int shape_ = -1;  // whether the server has SHAPE; -1 not asked yet
    std::unique_ptr<FaceOutline> outline_;
    xcb_connection_t* watch_ = nullptr;  // receives the configure notifications of moves
    // Tells when watch_'s socket has something to read, while the stacking order is watched.
    std::unique_ptr<QSocketNotifier> watchReadable_;
    bool aside_ = false;
    // What watch_ has asked the root to tell of its children, the stacking order kept from
    // it, and the top as last worked out from that.
    uint32_t stackingMask_ = 0;
    RootStacking stacking_;
    WindowId top_ = 0;
    // The window that shows the pixels of the last putImage, while nothing else drew on it;
    // that image's pixels and size, and whether onWindow_ holds a copy of them (let go
    // while the puts compare with their `previous`).
    WindowId onWindowId_ = 0;
    const uchar* lastBits_ = nullptr;
    QSize lastSize_;
    bool snapshotKept_ = false;
    QImage onWindow_;
    // The shared memory: the first image asked for (at a scale above 1 the scaled
    // picture), and a second one.
    Shm* shm_ = nullptr;
    Shm* spareShm_ = nullptr;
    int scale_ = 1;
    QImage scaled_;                          // the scaled picture when there is no shared memory
    xcb_window_t deskAccessory_ = XCB_NONE;  // the window marked as the desk's accessory
    // Whether the window manager ignores a client's moves: -1 not asked since the root's
    // _NET_SUPPORTING_WM_CHECK last changed.
    int managerIgnoresMoves_ = -1;
    bool managerTakesDrags_ = false;  // a drag is left to the manager
    xcb_atom_t supportingCheck_ = XCB_NONE;
    std::unique_ptr<QTimer> dropWatch_;  // polls the button while the manager moves
};

}  // namespace pyon::x11
