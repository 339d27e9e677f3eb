#pragma once

#include <cstdint>
#include <optional>

#include "settings/Settings.h"

namespace pyon {

// Timer2 keeps a 300 ms beat from the window's creation. Most of its firings find nothing
// to do: the random dance change acts once every DanceRndInterval seconds and the
// caption-bar clock is off unless asked for. Waking the program for those firings is most
// of what an idle clock costs, so the timer sleeps through them and wakes at the first
// firing of its beat at which one of its jobs can act - the same firing at which the job
// would have acted had the timer woken every time.
constexpr uint32_t kTimer2Interval = 300;

// Milliseconds from `now` to that firing; nothing when no firing can act until a setting
// changes. `origin` is the uptime at which the beat began.
std::optional<uint32_t> timer2Sleep(uint32_t origin, uint32_t now, const Settings& settings,
                                    uint32_t LastDanceChange);

}  // namespace pyon
