#pragma once

#include <ctime>

#include "platform/TimeSource.h"

namespace pyon {

// The real clocks: local time plus a fixed offset in milliseconds, and CLOCK_MONOTONIC.
class SystemTimeSource : public TimeSource {
  public:
    // Makes now() answer `hour:minute:second` at this moment and then advance in real time.
    void startAt(const TimeOfDay& t);
    TimeOfDay now() override;
    uint32_t uptimeMs() override;

  private:
    int64_t offsetMs_ = 0;
    // The time of day last answered, and its second since the epoch.
    bool lastKnown_ = false;
    std::time_t lastSecond_ = 0;
    TimeOfDay last_;
};

}  // namespace pyon
