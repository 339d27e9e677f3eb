#pragma once

#include <QByteArray>
#include <cstdint>

namespace pyon {

// Flags hold -1 for true and 0 for false. Texts are the profile's bytes
// (Shift-JIS file names included), decoded only where they are shown.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

// The in-memory record of the eighteen settings, one field per profile key,
// named as the key. Filled once at start-up and read afresh by every tick. A new
// record holds the defaults of the settings' table (SettingsTable.h).
struct Settings {
    Settings();

    QByteArray AlarmTime;
    int16_t TimeBeep{};
    int16_t AlarmSwitch{};
    QByteArray AlarmWaveFile;
    int16_t AlarmWaveStandard{};
    int16_t AlarmRingCount{};
    int16_t KiraSwitch{};
    int16_t UseDegitalClock{};
    int16_t UseSerialCheck{};
    int16_t TopToWindow{};
    int16_t ClockForm{};
    int16_t DanceRndSw{};
    int16_t DanceRndInterval{};
    int32_t PositionLeft{};  // twips
    int16_t MouseLink{};
    int16_t MousePattern{};
    int32_t PositionTop{};  // twips
    QByteArray DncFile;
};

}  // namespace pyon
