#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace pyon::x11 {

// The root's children in the server's stacking order (bottom first), with whether each is
// mapped and override-redirect, kept from the root's SubstructureNotify events so that the
// order is read whole only at the start and when an event cannot be placed (a window the
// model does not hold, a sibling it does not know): then the model is forgotten and read
// again. Each child remembers the client found inside it (the window holding WM_STATE), so
// that a change of the order costs no round trip; what a child holds is asked again when
// it is mapped or comes to the root.
class RootStacking {
  public:
    struct Child {
        xcb_window_t id = 0;
        bool mapped = false;
        bool overrideRedirect = false;
        xcb_window_t client = 0;  // the client inside it, 0 while not known to hold one
    };

    // Reads the root's children afresh on `c`, which has already asked for the root's
    // SubstructureNotify: the events `c` received before the tree's reply are already in
    // what it reads, and `apply` leaves them out. A few round trips; false when the server
    // answered nothing (the model is then unknown).
    bool read(xcb_connection_t* c, xcb_window_t root);
    // One event of `c`'s. False when the model cannot place it; it is then unknown.
    bool apply(const xcb_generic_event_t* event);
    bool known() const { return known_; }
    void forget() { known_ = false; }
    // Whether the order or a map state changed since the last `takeChanged`.
    bool takeChanged() {
        const bool was = changed_;
        changed_ = false;
        return was;
    }
    // Bottom first.
    std::vector<Child>& children() { return children_; }

  private:
    Child* find(xcb_window_t window);
    void remove(xcb_window_t window);
    // Where `restack` puts a window among its siblings.
    enum class Place { Bottom, AboveSibling, Top };
    // Takes `window` out of the order and puts it back at `place` (just above `sibling`
    // for AboveSibling); false when the model does not hold the window or the sibling.
    bool restack(xcb_window_t window, Place place, xcb_window_t sibling = XCB_NONE);
    void putOnTop(Child child);

    std::vector<Child> children_;
    xcb_window_t root_ = 0;
    uint32_t readAt_ = 0;  // the sequence number of the tree's request
    bool known_ = false;
    bool changed_ = true;
};

}  // namespace pyon::x11
