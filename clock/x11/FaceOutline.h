#pragma once

#include <xcb/xcb.h>

#include <QtGlobal>
#include <vector>

namespace pyon::x11 {

// How the round face is cut out of the clock window. On X11 the window's bounding shape
// (SHAPE) is the face's outline, with or without a compositing manager: X shows the window
// only inside it, compositors draw it so, and window managers cut their frames to it, so
// clicks in the corners reach what lies behind. Xwayland's compositors draw a window's
// whole rectangle whatever its bounding shape (the corners show black or stale), so
// there the window has an alpha channel (a 32-bit ARGB visual), keeps its whole rectangle
// with its pixels outside the face fully transparent, and only its input shape is the
// face. PYONCLOCK_ALPHA_CORNERS=1 asks for that on any display, for another compositor
// that draws shaped windows wrongly.
//
// Places and spans are the server's device pixels.
class FaceOutline {
  public:
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // On the connection Qt holds, once Qt knows the screens (one round trip: is it Xwayland?).
    explicit FaceOutline(xcb_connection_t* c);

    // Whether the corners are made transparent where the window has an alpha channel:
    // the window is then to be made with one.
    bool alphaCorners() const { return alphaCorners_; }
    // The window the face is cut from, and its depth.
    void prepare(xcb_window_t window, uint8_t depth);
    // The face's outline (banded rectangles), or none for the whole rectangle.
    void set(xcb_window_t window, const std::vector<Rect>* outline);

    // Whether the pixels the window is given must be transparent outside the face.
    bool clearsCorners() const { return clearing_; }
    // Sets the pixels outside the face to 0 (transparent black) in rows [from, to) of a
    // picture `width` wide; `rows` points at row `from`, rows `stride` bytes apart.
    void clearOutside(uchar* rows, qsizetype stride, int from, int to, int width) const;

  private:
    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
    uint8_t depth_ = 0;
    bool alphaCorners_ = false;
    bool clearing_ = false;
    // The face's spans, row by row: row y's are spans_[rowStart_[y]] to
    // spans_[rowStart_[y + 1]], each [first, end) of the pixels inside.
    struct Span {
        int first = 0, end = 0;
    };
    std::vector<Span> spans_;
    std::vector<int> rowStart_;
};

}  // namespace pyon::x11
