#include "PictureButton.h"

#include "Rabbit.h"

namespace artgen {

namespace {

// The rabbit's pixels that touch the outside: its silhouette's edge.
bool onOutline(const IndexImage& rabbit, int x, int y) {
    if (rabbit.at(x, y) == kClear) return false;
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (!rabbit.contains(nx, ny) || rabbit.at(nx, ny) == kClear) return true;
    }
    return false;
}

}  // namespace

IndexImage DrawPictureButton(bool pressed) {
    const int w = kButtonWidth, h = kButtonHeight;
    IndexImage button(w, h, LightGrey);
    // A black frame, then two pixels of bevel: light from the top left when raised, the
    // shadow along the top left when pressed in.
    for (int x = 0; x < w; ++x) button.set(x, 0, Black), button.set(x, h - 1, Black);
    for (int y = 0; y < h; ++y) button.set(0, y, Black), button.set(w - 1, y, Black);
    for (int i = 1; i <= 2; ++i) {
        for (int x = i; x < w - i; ++x) {
            button.set(x, i, pressed ? (i == 1 ? DarkGrey : LightGrey) : White);
            if (!pressed) button.set(x, h - 1 - i, DarkGrey);
        }
        for (int y = i; y < h - i; ++y) {
            button.set(i, y, pressed ? (i == 1 ? DarkGrey : LightGrey) : White);
            if (!pressed) button.set(w - 1 - i, y, DarkGrey);
        }
    }
    const IndexImage rabbit = DrawRabbit(2);
    const int left = (w - rabbit.width()) / 2 + (pressed ? 1 : 0);
    const int top = (h - rabbit.height()) / 2 + (pressed ? 1 : 0);
    for (int y = 0; y < rabbit.height(); ++y)
        for (int x = 0; x < rabbit.width(); ++x)
            if (onOutline(rabbit, x, y)) button.set(left + x, top + y, Black);
    return button;
}

}  // namespace artgen
