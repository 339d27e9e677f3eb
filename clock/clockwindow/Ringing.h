#pragma once

#include <QImage>
#include <cstdint>

#include "platform/Services.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

namespace pyon {

// The ringing in progress (alarm or time signal).
struct RingState {
    int16_t RingTicks = 0;  // ticks still to go; two per stroke
    int16_t RingPhase = 0;  // a stroke sounds on phase 0; carried from one ringing to the next
    bool Ringing = false;
    bool AlarmRinging = false;
};

// What the ringing needs of the clock window.
class RingHost {
public:
    virtual ~RingHost() = default;
    virtual void setStopVisible(bool visible) = 0;
    virtual void letEventsRun() = 0;
    virtual WindowId clockWindow() = 0;
};

}  // namespace pyon
