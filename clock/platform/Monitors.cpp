/*
 * Works out by rectangle arithmetic where a window goes so that it can be seen, or where it can
 * step aside. placeToBeSeen finds the monitor nearest the window's middle, then leastMoveOnto
 * shifts the window along each axis on its own. asidePlaces goes the other way: it tries spots
 * past the edges and sorts them by simulating how a window manager would drag the window back. No
 * state is kept between calls.
 */
#include "platform/Monitors.h"

#include <algorithm>
#include <cstdint>

namespace pyon {

namespace {

// Zero for a point inside. std::clamp needs left <= right and top <= bottom, so nearestMonitor
// skips empty monitors before calling this.
int64_t squaredDistance(QPoint point, const QRect& monitor) {
    const int64_t dx = point.x() - std::clamp(point.x(), monitor.left(), monitor.right());
    const int64_t dy = point.y() - std::clamp(point.y(), monitor.top(), monitor.bottom());
    return dx * dx + dy * dy;
}

// Along one axis: the least move of [at, at + size) into [from, from + room).
int leastMove(int at, int size, int from, int room) {
    // Also keeps the clamp below valid, as its upper bound would otherwise fall under `from`. With
    // at 1900, size 104, from 0 and room 1920 the clamp gives 1816.
    if (size >= room) return from;
    return std::clamp(at, from, from + room - size);
}

// Where a window manager that keeps a tenth of a window on `monitor` would put it.
QRect pulledBack(const QRect& window, const QRect& m) {
    // At least one pixel, so that a window narrower or lower than ten pixels still overlaps the
    // monitor.
    const int keepX = std::max(1, window.width() / 10), keepY = std::max(1, window.height() / 10);
    QRect r = window;
    // QRect's right() is the last column inside, hence the + 1: on a monitor of columns 0 to 1919,
    // a window 104 wide standing at 1920 moves to 1910 and shows 10 columns.
    if (r.left() > m.right() + 1 - keepX) r.moveLeft(m.right() + 1 - keepX);
    if (r.right() < m.left() + keepX - 1) r.moveRight(m.left() + keepX - 1);
    if (r.top() > m.bottom() + 1 - keepY) r.moveTop(m.bottom() + 1 - keepY);
    if (r.bottom() < m.top() + keepY - 1) r.moveBottom(m.top() + keepY - 1);
    return r;
}

// Whether a window put on no monitor could still cover `place`: managers pull it back
// onto the monitor nearest it, or (openbox) onto the first, the primary.
bool mayCover(const QRect& window, const QRect& place, const QList<QRect>& monitors) {
    const int nearest = nearestMonitor(middleOf(window), monitors);
    // Past this line some monitor has an area, so the list is not empty and first() may be called.
    if (nearest < 0) return window.intersects(place);
    return pulledBack(window, monitors[nearest]).intersects(place) ||
           pulledBack(window, monitors.first()).intersects(place);
}

}  // namespace

QPoint middleOf(const QRect& window) {
    return window.topLeft() + QPoint(window.width() / 2, window.height() / 2);
}

bool whollyOnOneMonitor(const QRect& window, const QList<QRect>& monitors) {
    return std::any_of(monitors.begin(), monitors.end(),
                       [&](const QRect& m) { return m.contains(window); });
}

int nearestMonitor(QPoint point, const QList<QRect>& monitors) {
    int best = -1;
    int64_t bestDistance = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        if (monitors[i].isEmpty()) continue;
        const int64_t d = squaredDistance(point, monitors[i]);
        // The strict comparison keeps the earlier monitor when two are equally near.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QPoint leastMoveOnto(const QRect& window, const QRect& monitor) {
    return {leastMove(window.x(), window.width(), monitor.x(), monitor.width()),
            leastMove(window.y(), window.height(), monitor.y(), monitor.height())};
}

std::optional<QPoint> placeToBeSeen(const QRect& window, const QList<QRect>& monitors) {
    const QPoint middle = middleOf(window);
    if (monitors.isEmpty() || std::any_of(monitors.begin(), monitors.end(),
                                          [&](const QRect& m) { return m.contains(middle); }))
        return std::nullopt;
    const int nearest = nearestMonitor(middle, monitors);
    // Reached when the list has entries but none with an area.
    if (nearest < 0) return std::nullopt;
    return leastMoveOnto(window, monitors[nearest]);
}

QList<QPoint> asidePlaces(const QRect& place, const QList<QRect>& monitors, const QRect& screen) {
    QRect all = screen | place;
    for (const QRect& m : monitors) all |= m;
    const int w = place.width(), h = place.height();
    // Right, left, below, above: for a 104 x 98 window at (1816, 50) on a single 1920 x 1080
    // screen these are (1920, 50), (-104, 50), (1816, 1080) and (1816, -98). The first would be
    // pulled back to x 1910, over the old place, so it ends up last.
    const QList<QPoint> beyond = {
        {all.right() + 1, place.y()},
        {all.left() - w, place.y()},
        {place.x(), all.bottom() + 1},
        {place.x(), all.top() - h},
    };
    QList<QPoint> clear, covering;
    for (const QPoint& at : beyond)
        (mayCover(QRect(at, place.size()), place, monitors) ? covering : clear) << at;
    return clear + covering;
}

}  // namespace pyon
