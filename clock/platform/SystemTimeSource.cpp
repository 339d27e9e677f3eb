#include "platform/SystemTimeSource.h"

#include <ctime>

namespace pyon {
namespace {

int64_t realTimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::time_t wholeSeconds(int64_t ms) {
    return std::time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

TimeOfDay localTimeOfDay(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

void SystemTimeSource::startAt(const TimeOfDay& t) {
    // Kept to the millisecond, so that the given time is reached a whole second after
    // start-up rather than somewhere within it.
    const int64_t now = realTimeMs();
    const TimeOfDay local = localTimeOfDay(wholeSeconds(now));
    const int64_t intoTheSecond = ((now % 1000) + 1000) % 1000;
    const int64_t localMs =
        (local.hour * 3600 + local.minute * 60 + local.second) * int64_t(1000) + intoTheSecond;
    offsetMs_ = (t.hour * 3600 + t.minute * 60 + t.second) * int64_t(1000) - localMs;
}

TimeOfDay SystemTimeSource::now() {
    // The clock asks twice a second; the same second is the same time of day, so the time
    // zone's rules are consulted once a second.
    const std::time_t seconds = wholeSeconds(realTimeMs() + offsetMs_);
    if (!lastKnown_ || seconds != lastSecond_) {
        last_ = localTimeOfDay(seconds);
        lastSecond_ = seconds;
        lastKnown_ = true;
    }
    return last_;
}

uint32_t SystemTimeSource::uptimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

}  // namespace pyon
