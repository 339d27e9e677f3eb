#pragma once

#include <cstdint>

namespace pyon {

struct TimeOfDay {
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0;
};

// The time of day and the uptime, the two clocks the program reads.
class TimeSource {
  public:
    virtual ~TimeSource() = default;
    // The current time of day (through the --time offset, when one was given).
    virtual TimeOfDay now() = 0;
    // Milliseconds since boot as a 32-bit count that wraps like the old tick count.
    virtual uint32_t uptimeMs() = 0;
};

}  // namespace pyon
