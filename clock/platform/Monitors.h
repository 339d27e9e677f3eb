#pragma once

// Keeping a window where it can be seen on a screen of one or more monitors. The monitors
// are rectangles, the primary first, in the same pixels as the window (from the root's
// corner, or from the primary's); plain arithmetic, with no display behind it.
#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

namespace pyon {

// The window's middle, the point its centre lies on: (52, 49) from the corner of 104 x 98.
QPoint middleOf(const QRect& window);

// Whether the window lies wholly on one monitor.
bool whollyOnOneMonitor(const QRect& window, const QList<QRect>& monitors);

// The monitor that holds `point`, else the one nearest it (the first of equals, so the
// primary before the others); -1 when there is none.
int nearestMonitor(QPoint point, const QList<QRect>& monitors);

// The window's top-left after the least move that puts it wholly on `monitor`; a window
// larger than the monitor goes to the monitor's left or top edge.
QPoint leastMoveOnto(const QRect& window, const QRect& monitor);

// Where the window must go to be seen: nothing while its middle is on a monitor (or no
// monitor is known), else its top-left after the least move wholly onto the monitor
// nearest its middle.
std::optional<QPoint> placeToBeSeen(const QRect& window, const QList<QRect>& monitors);

// The places a window standing at `place` can step aside to, so that it covers none of
// its place, best first. Each lies beyond every monitor and the root (`screen`), so no
// monitor shows it. Window managers that keep a tenth of a window on a monitor pull it
// back to the edge of the monitor nearest it or of the primary: the places whose
// pulled-back sliver could still cover `place` come last.
QList<QPoint> asidePlaces(const QRect& place, const QList<QRect>& monitors, const QRect& screen);

}  // namespace pyon
