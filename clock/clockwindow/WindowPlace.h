#pragma once

#include <QPoint>
#include <cstdint>
#include <deque>
#include <optional>

namespace pyon {

// Where the clock window stands. X tells of a move only after it, and a window manager
// carries out the program's own moves in its own time, so for a moment after the program
// moved the window what X last told is where it was: then the place is the one the program
// asked for. Once X has caught up (or a second has passed: the manager may have put it
// elsewhere), the place is what X last told, whoever moved it, the window manager included.
// Times are milliseconds of the uptime clock.
class WindowPlace {
  public:
    static constexpr uint32_t kCatchUpMs = 1000;

    explicit WindowPlace(QPoint start = {}) : asked_(start) {}

    // The program moved the window to `to`.
    void movedTo(QPoint to, uint32_t now);
    // X told that the window's origin is at `at` now.
    void reported(QPoint at);
    QPoint place(uint32_t now) const;

  private:
    QPoint asked_;
    uint32_t askedAt_ = 0;
    std::deque<QPoint> waiting_;  // the program's moves X has not told of yet
    std::optional<QPoint> reported_;
};

}  // namespace pyon
