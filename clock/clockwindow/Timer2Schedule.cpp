#include "clockwindow/Timer2Schedule.h"

namespace pyon {

std::optional<uint32_t> timer2Sleep(uint32_t origin, uint32_t now, const Settings& settings,
                                    uint32_t LastDanceChange) {
    // Uptimes wrap at 2^32; their differences are taken in the same unsigned arithmetic.
    const uint32_t next = origin + ((now - origin) / kTimer2Interval + 1) * kTimer2Interval;
    const uint32_t untilNext = next - now;
    // The caption-bar clock draws at every firing.
    if (settings.UseDegitalClock == kFalse) return untilNext;
    if (settings.DanceRndSw == kFalse) return std::nullopt;
    if (settings.DanceRndInterval <= 0) return untilNext;
    // The change is due at the first firing whose elapsed time exceeds the interval.
    const uint32_t interval = uint32_t(settings.DanceRndInterval) * 1000u;
    const uint32_t elapsed = next - LastDanceChange;
    if (elapsed > interval) return untilNext;
    const uint32_t missing = interval - elapsed + 1;
    const uint32_t beats = (missing + kTimer2Interval - 1) / kTimer2Interval;
    return untilNext + beats * kTimer2Interval;
}

}  // namespace pyon
