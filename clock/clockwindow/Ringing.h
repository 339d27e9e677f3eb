#pragma once

#include <QImage>
#include <cstdint>
#include <optional>

#include "dance/PoseSheet.h"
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

// What the ringing needs of the clock window (a part of ClockWindow).
class RingHost {
  public:
    virtual ~RingHost() = default;
    virtual void setStopVisible(bool visible) = 0;
    virtual void letEventsRun() = 0;
    virtual WindowId clockWindow() = 0;
};

// The hour and minute of AlarmTime: each of the two halves is one or two digits,
// right-aligned with a blank (" 730" is 7:30, "12 0" is 12:00). Anything else, or a time
// that is not on the clock (25:00, 7:60), is no alarm time at all: such an alarm never rings.
struct AlarmClockTime {
    int hour = 0;
    int minute = 0;
};
std::optional<AlarmClockTime> parseAlarmTime(const QByteArray& AlarmTime);

// The alarm, the hourly and the half-hour signal: the start checks and one ringing
// step per drawn tick.
class Ringer {
  public:
    Ringer(Settings& settings, RingState& state, RingHost& host, SoundPlayer& sound,
           SerialPorts& serial, CompanionLink& companions);
    void startChecks(const TimeOfDay& now);                            // alarm, hourly, half-hour
    void ringingStep(QImage& DisplayArea, const PoseSheet& PyonData);  // when Ringing && !Dragging
    void pressStop();                                                  // the STOP button

  private:
    void drawBell(QImage& DisplayArea, const PoseSheet& PyonData) const;
    void playUnderQuietRule();
    void sendToKira(uint32_t message, int32_t wParam);
    void prepareSound(const TimeOfDay& now);
    // Whether this tick sees second 0 of its minute, or is the first tick after it (held
    // up by at most a minute), so a stall across that second loses nothing.
    bool minuteStartPassed(const TimeOfDay& now);

    Settings& settings_;
    RingState& state_;
    RingHost& host_;
    SoundPlayer& sound_;
    SerialPorts& serial_;
    CompanionLink& companions_;
    // The minute of the day in which the last ringing started, -1 when that is not the
    // current minute. Nothing starts twice in one minute: an alarm that is over (or
    // stopped) within its own second, or a signal stopped within it, stays over, and the
    // alarm's second stays the alarm's.
    int startedMinute_ = -1;
    int previousTick_ = -1;  // the second of the day the previous start checks saw
};

// -1 when none of COM1..COM9 is held open by another program, else 0.
int16_t ComPortsFree(SerialPorts& ports);

}  // namespace pyon
