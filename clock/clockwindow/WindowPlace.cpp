#include "clockwindow/WindowPlace.h"

#include <algorithm>

namespace pyon {

void WindowPlace::movedTo(QPoint to, uint32_t now) {
    asked_ = to;
    // X tells nothing of a move to where the window stands already.
    const std::optional<QPoint> standing =
        waiting_.empty() ? reported_ : std::optional<QPoint>(waiting_.back());
    if (standing == to) return;
    askedAt_ = now;
    waiting_.push_back(to);
}

void WindowPlace::reported(QPoint at) {
    reported_ = at;
    // X tells of the moves in the order they were made: one it tells of ends the wait for
    // it and for every move before it.
    auto told = std::find(waiting_.begin(), waiting_.end(), at);
    if (told != waiting_.end()) waiting_.erase(waiting_.begin(), told + 1);
}

QPoint WindowPlace::place(uint32_t now) const {
    const bool waiting = !waiting_.empty() && now - askedAt_ < kCatchUpMs;
    return waiting || !reported_ ? asked_ : *reported_;
}

}  // namespace pyon
