#pragma once

#include <QByteArray>
#include <cstdint>

namespace pyon {

// Flags hold -1 for true and 0 for false. Texts are the profile's bytes
// (Shift-JIS file names included), decoded only where they are shown.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

// The in-memory record of the eighteen settings, one field per profile key,
// named as the key. Filled once at start-up and read afresh by every tick.
struct Settings {
    QByteArray AlarmTime = "1200";
    int16_t TimeBeep = kTrue;
    int16_t AlarmSwitch = kFalse;
    QByteArray AlarmWaveFile = "";
    int16_t AlarmWaveStandard = kTrue;
    int16_t AlarmRingCount = 20;
    int16_t KiraSwitch = kTrue;
    int16_t UseDegitalClock = kTrue;
    int16_t UseSerialCheck = kTrue;
    int16_t TopToWindow = kFalse;
    int16_t ClockForm = 0;
    int16_t DanceRndSw = kTrue;
    int16_t DanceRndInterval = 30;
    int32_t PositionLeft = 10;  // twips
    int16_t MouseLink = kTrue;
    int16_t MousePattern = 0;
    int32_t PositionTop = 10;  // twips
    QByteArray DncFile = "T_NORMAL.DNC";
};

}  // namespace pyon
