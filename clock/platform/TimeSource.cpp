/*
 * Answers the local time of day shifted by the offset startAt stores, and a millisecond uptime.
 */
#include "platform/TimeSource.h"

#include <ctime>

namespace pyon {
namespace {

long secondsOfDay(const TimeOfDay& t) { return t.hour * 3600L + t.minute * 60L + t.second; }

TimeOfDay localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace

void SystemTimeSource::startAt(const TimeOfDay& t) {
    offsetSeconds_ = secondsOfDay(t) - secondsOfDay(localNow());
}

TimeOfDay SystemTimeSource::now() {
    TimeOfDay t = localNow();
    if (offsetSeconds_ == 0) return t;
    // The doubled remainder keeps a negative sum within the day: started as 01:00 at 23:00, the
    // offset is -79200, and at midnight the sum -79200 becomes 7200, which is 02:00.
    long s = ((secondsOfDay(t) + offsetSeconds_) % 86400 + 86400) % 86400;
    return {int(s / 3600), int(s / 60 % 60), int(s % 60)};
}

uint32_t SystemTimeSource::uptimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

}  // namespace pyon
