#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <functional>

#include "platform/Services.h"

namespace pyon {

// What the desktop answers and does for the clock window: the stacking order, the
// window manager's moves, the screen's pixels and the window's own pixels. Places are in
// the screen's logical pixels (Qt's), pictures at one pixel per logical pixel; on a
// high-DPI screen the desktop shows them scaled by a whole number. Without a display
// every call does nothing (and putImage and clear answer false).
class Desktop {
  public:
    virtual ~Desktop() = default;

    // The top-level window at the top of the stacking order.
    virtual WindowId topWindow() = 0;
    // Back on top of the others without taking the focus.
    virtual void raiseWithoutActivating(WindowId window) = 0;
    // Asks the window manager to keep the window above the ordinary windows, or no longer.
    virtual void setKeepAbove(WindowId window, bool above) = 0;
    // Shows only `region` of the window (and takes only its clicks); nullptr shows the whole
    // rectangle again. False when the display cannot shape windows (nothing changes then).
    virtual bool setShape(WindowId window, const QRegion* region) = 0;
    // Asks for the window's origin (the window's own, not a frame's) to be at `to`; false
    // without a display.
    virtual bool moveTo(WindowId window, QPoint to) = 0;
    // Where the window's origin lies on the screen, as the server knows it.
    virtual QPoint origin(WindowId window) = 0;
    // The monitors as they are now, the primary first; none where they are not known.
    virtual QList<QRect> monitors() { return {}; }

    // For the capture of what lies beneath the window: moves it off `place` and returns
    // once the window manager has moved it (or a second has passed). A window not on the
    // screen does not move.
    virtual void stepAside(WindowId window, QRect place) = 0;
    // Moves it back to `place` and returns once it stands there (or a second has passed).
    virtual void stepBack(WindowId window, QPoint place) = 0;
    // Gives the windows that the step aside uncovered a short, bounded time to repaint.
    virtual void waitForWindowsBeneath() = 0;
    // Copies what the screen shows of `area` into `into`, with area's top left at (0, 0);
    // the parts of `into` whose pixels lie off the screen keep what they held.
    virtual void grab(QRect area, QImage& into) = 0;

    // An RGB32 image that putImage can send cheaply (shared with the server when it can;
    // two of them at most).
    virtual QImage sharedImage(int width, int height) = 0;
    // Puts `width` x `height` pixels of an RGB32 image on the window at (0, 0). It may send
    // nothing when the window shows these very pixels from the last putImage already.
    // `previous`, when given, is another image, unchanged since it was last given here:
    // should it be the one the window shows, the comparison is made with it.
    virtual bool putImage(WindowId window, const QImage& image, int width, int height,
                          const QImage* previous = nullptr) = 0;
    // The window was painted by other means than putImage (the toolkit's own painting).
    virtual void windowRepainted(WindowId) {}
    // Fills the window with its background, white.
    virtual bool clear(WindowId window) = 0;
    // Device pixels per logical pixel (each way) at which the pictures are shown.
    virtual int pictureScale() { return 1; }
    // Where the window manager ignores the program's own moves of the window, or tells
    // the pointer's place amiss for a moment after each, a drag is left to it: asks it to
    // move the window with the pointer, which stands at `pointer` with the left button
    // held, and calls `dropped` once the button is let go. False where the program's own
    // moves are honoured, and nothing is done then.
    virtual bool moveWithManager(WindowId, QPoint /*pointer*/, std::function<void()> /*dropped*/) {
        return false;
    }

    // The caption-bar clock will add the active window and its caption here.
};

}  // namespace pyon
