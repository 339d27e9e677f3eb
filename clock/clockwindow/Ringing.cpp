#include "clockwindow/Ringing.h"

#include <algorithm>

#include "pyonmessages.h"

namespace pyon {
namespace {

namespace kira = pyonproto::kira;
namespace fuwa = pyonproto::fuwa;

bool isTrue(int16_t flag) { return flag != kFalse; }

// What rings (an hour, a half hour, the alarm) rings from second 0 of its minute. A tick
// held up past that second by up to this much still starts it; a longer gap between two
// ticks (a suspend, the clock set forward) lets the moments inside it go unrung.
constexpr int kMaxLatenessSeconds = 60;
constexpr int kSecondsPerDay = 24 * 3600;

// One or two digits, right-aligned in two characters with a blank.
std::optional<int> twoCharNumber(char a, char b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(b)) return std::nullopt;
    if (a == ' ') return b - '0';
    if (!digit(a)) return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

}  // namespace

std::optional<AlarmClockTime> parseAlarmTime(const QByteArray& AlarmTime) {
    if (AlarmTime.size() != 4) return std::nullopt;
    auto hour = twoCharNumber(AlarmTime[0], AlarmTime[1]);
    auto minute = twoCharNumber(AlarmTime[2], AlarmTime[3]);
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    return AlarmClockTime{*hour, *minute};
}

int16_t ComPortsFree(SerialPorts& ports) {
    for (int n = 1; n <= 9; ++n) {
        if (ports.isHeldOpen(n)) return kFalse;
    }
    return kTrue;
}

Ringer::Ringer(Settings& settings, RingState& state, RingHost& host, SoundPlayer& sound,
               SerialPorts& serial, CompanionLink& companions)
    : settings_(settings),
      state_(state),
      host_(host),
      sound_(sound),
      serial_(serial),
      companions_(companions) {}

bool Ringer::minuteStartPassed(const TimeOfDay& now) {
    const int t = now.hour * 3600 + now.minute * 60 + now.second;
    const int previous = previousTick_;
    previousTick_ = t;
    if (now.second == 0) return true;
    if (previous < 0) return false;
    int gap = t - previous;
    if (gap < -kSecondsPerDay / 2) gap += kSecondsPerDay;  // midnight passed
    // The first tick after second 0 of this minute, held up past it. The clock set back
    // gives no gap, and after a long one nothing rings late.
    return gap > 0 && gap <= kMaxLatenessSeconds && now.second < gap;
}

void Ringer::startChecks(const TimeOfDay& now) {
    prepareSound(now);
    const int minuteOfDay = now.hour * 60 + now.minute;
    if (startedMinute_ != minuteOfDay) startedMinute_ = -1;
    if (!minuteStartPassed(now) || startedMinute_ >= 0) return;

    if (isTrue(settings_.AlarmSwitch) && state_.RingTicks == 0) {
        auto alarm = parseAlarmTime(settings_.AlarmTime);
        if (alarm && alarm->hour == now.hour && alarm->minute == now.minute) {
            startedMinute_ = minuteOfDay;
            state_.AlarmRinging = true;
            state_.RingTicks = settings_.AlarmRingCount;
            host_.setStopVisible(true);
            host_.letEventsRun();
            state_.Ringing = true;
            return;
        }
    }
    if (now.minute == 0 && state_.RingTicks == 0) {
        // The hour on a twelve-hour dial, two ticks a stroke; midnight and noon strike 12.
        int ticks = 2 * now.hour;
        if (ticks == 0) ticks = 24;
        if (ticks > 24) ticks -= 24;
        startedMinute_ = minuteOfDay;
        state_.RingTicks = int16_t(ticks);
        host_.setStopVisible(true);
        host_.letEventsRun();
        state_.Ringing = true;
        if (isTrue(settings_.KiraSwitch)) sendToKira(kira::kStart, int32_t(host_.clockWindow()));
    }
    if (now.minute == 30 && state_.RingTicks == 0) {
        startedMinute_ = minuteOfDay;
        state_.RingTicks = 2;
        host_.setStopVisible(true);
        host_.letEventsRun();
        state_.Ringing = true;
        if (isTrue(settings_.KiraSwitch)) sendToKira(kira::kStart, 0);
    }
}

// In the last two seconds before a minute that may ring with sound, the sound player gets
// ready, so that the first stroke is heard as soon as it is struck.
void Ringer::prepareSound(const TimeOfDay& now) {
    if (now.second < 58) return;
    const int next = (now.hour * 60 + now.minute + 1) % (24 * 60);
    bool sound = isTrue(settings_.TimeBeep) && (next % 60 == 0 || next % 60 == 30);
    if (!sound && isTrue(settings_.AlarmSwitch)) {
        auto alarm = parseAlarmTime(settings_.AlarmTime);
        sound = alarm && alarm->hour * 60 + alarm->minute == next;
    }
    if (sound) sound_.prepare();
}

void Ringer::ringingStep(QImage& DisplayArea, const PoseSheet& PyonData) {
    if (!state_.Ringing) return;
    drawBell(DisplayArea, PyonData);

    const bool signalStyle = isTrue(settings_.AlarmWaveStandard) || !state_.AlarmRinging;
    if (state_.RingPhase == 0 && signalStyle) {
        if (isTrue(settings_.KiraSwitch)) sendToKira(kira::kTick, kira::kStroke);
        if (isTrue(settings_.TimeBeep)) playUnderQuietRule();
        if (isTrue(settings_.MouseLink)) {
            const QByteArray title = fuwa::kTitle;
            if (WindowId to = companions_.FindWindow(fuwa::kClass, &title)) {
                companions_.SendMessage(to, fuwa::kPlay, settings_.MousePattern, 1);
            }
        }
    } else if (isTrue(settings_.KiraSwitch)) {
        sendToKira(kira::kTick, kira::kOtherTick);
    }
    if (state_.RingPhase == 0 && !isTrue(settings_.AlarmWaveStandard) && state_.AlarmRinging) {
        playUnderQuietRule();  // an alarm with its own wave file sounds whatever TimeBeep says
    }

    state_.RingPhase = state_.RingPhase + 1 > 1 ? 0 : state_.RingPhase + 1;
    // A stored count of 0 or less ends at this step; counting it down could wrap -32768
    // round to 32767 and ring for hours.
    state_.RingTicks = state_.RingTicks > 0 ? int16_t(state_.RingTicks - 1) : int16_t(0);

    if (state_.RingTicks <= 0) {
        state_.RingTicks = 0;
        host_.setStopVisible(false);
        host_.letEventsRun();
        state_.Ringing = false;
        state_.AlarmRinging = false;
        sendToKira(kira::kEnd, 0);  // whatever KiraSwitch says
    }
}

void Ringer::pressStop() { state_.RingTicks = 0; }

void Ringer::drawBell(QImage& DisplayArea, const PoseSheet& PyonData) const {
    if (DisplayArea.isNull() || PyonData.isNull()) return;
    // Raster operations work on 32-bit surfaces only.
    if (DisplayArea.format() != QImage::Format_RGB32) {
        DisplayArea.convertTo(QImage::Format_RGB32);
    }
    // A sheet smaller than the designed one gives the part of the bell it has, and never
    // a read beyond its edge (the sheet keeps only that part).
    PyonData.drawBell(DisplayArea, state_.RingPhase, QPoint(27, settings_.ClockForm == 2 ? 5 : 15));
}

void Ringer::playUnderQuietRule() {
    if (isTrue(settings_.UseSerialCheck) && !isTrue(ComPortsFree(serial_))) return;
    sound_.SndPlaySound(settings_.AlarmWaveFile);
}

void Ringer::sendToKira(uint32_t message, int32_t wParam) {
    if (WindowId to = companions_.FindWindow(kira::kClass, nullptr)) {
        companions_.SendMessage(to, message, wParam, 0);
    }
}

}  // namespace pyon
