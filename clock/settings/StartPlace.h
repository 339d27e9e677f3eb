#pragma once

// Where the clock comes up: the stored place, kept where the window can be seen there,
// otherwise pulled back onto the screen.
#include <QList>
#include <QRect>
#include <cstdint>
#include <utility>

namespace pyon {

// The screen the stored places count on: the primary monitor's size in twips, the twips
// per pixel, and every monitor in pixels counted from the primary's top-left corner, the
// primary first (none: the primary alone).
struct ScreenTwips {
    ScreenTwips() = default;
    ScreenTwips(int32_t w, int32_t h, int tpp = 15, QList<QRect> all = {})
        : width(w), height(h), twipsPerPixel(tpp), monitors(std::move(all)) {}

    int32_t width = 0;
    int32_t height = 0;
    int twipsPerPixel = 15;
    QList<QRect> monitors;
};

// The window's size when it comes up, in pixels: one face cell.
inline constexpr int kClockWidth = 104;
inline constexpr int kClockHeight = 98;

// Puts a stored place (twips from the primary's corner) where the clock will stand. A
// window that lies wholly on one monitor there stays exactly there. Otherwise a place at
// or beyond the primary's right or bottom edge is pulled back by about the window's size,
// and a window whose middle is then on no monitor is moved the least distance that puts
// it wholly on the monitor nearest its middle.
void placeOnScreen(int32_t& left, int32_t& top, const ScreenTwips& screen);

}  // namespace pyon
