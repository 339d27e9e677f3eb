#include "settings/StartPlace.h"

#include <algorithm>
#include <cmath>

#include "platform/Monitors.h"

namespace pyon {

namespace {

// A window left at or beyond the right or bottom edge (saved on a larger display)
// is pulled back by about its own size (104 x 98 pixels are 1560 x 1470 twips), so it
// comes up on the screen.
constexpr int32_t kPullBackLeft = 1650;
constexpr int32_t kPullBackTop = 1470;

// Twips to the pixel the window is moved to. Far beyond any monitor is all the same, and
// stays clear of the ends of int.
int pixelOf(int32_t twips, int tpp) {
    constexpr long kFar = 1L << 24;
    return int(std::clamp(std::lround(double(twips) / tpp), -kFar, kFar));
}

}  // namespace

void placeOnScreen(int32_t& left, int32_t& top, const ScreenTwips& screen) {
    const int tpp = std::max(1, screen.twipsPerPixel);
    const QList<QRect> monitors =
        screen.monitors.isEmpty()
            ? QList<QRect>{QRect(0, 0, screen.width / tpp, screen.height / tpp)}
            : screen.monitors;
    auto window = [&] {
        return QRect(pixelOf(left, tpp), pixelOf(top, tpp), kClockWidth, kClockHeight);
    };
    if (whollyOnOneMonitor(window(), monitors)) return;
    if (left >= screen.width) left = screen.width - kPullBackLeft;
    if (top >= screen.height) top = screen.height - kPullBackTop;
    const QRect at = window();
    if (const std::optional<QPoint> to = placeToBeSeen(at, monitors)) {
        // An edge that need not move keeps its twips as stored.
        if (to->x() != at.x()) left = to->x() * tpp;
        if (to->y() != at.y()) top = to->y() * tpp;
    }
}

}  // namespace pyon
