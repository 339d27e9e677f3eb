#pragma once

// The eighteen settings as one table: each key with its field, its default, how it is
// kept in the profile and, for texts, the size of the buffer it is read into. The
// start-up load, the --settings print-out and the dialogs' writes all go by it.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>
#include <optional>

#include "settings/Settings.h"
#include "settings/StartPlace.h"

namespace pyon {

class ProfileReader;
class ProfileWriter;

enum class SettingKind {
    Text,          // bytes, read cut to capacity - 1
    Flag,          // -1 true, 0 false
    Integer,       // a 16-bit number
    PositionLeft,  // twips from the left, kept as a number text that may carry a fraction
    PositionTop,   // twips from the top, likewise
};

struct SettingEntry {
    const char* key;
    SettingKind kind;
    const char* defaultText = nullptr;      // Text and the positions
    int16_t defaultNumber = 0;              // Flag and Integer
    int capacity = 0;                       // Text and the positions
    QByteArray Settings::*text = nullptr;   // Text
    int16_t Settings::*number = nullptr;    // Flag and Integer
    int32_t Settings::*position = nullptr;  // the positions
};

// In the order the start-up reads them.
inline constexpr SettingEntry kSettingsTable[] = {
    {"AlarmTime", SettingKind::Text, "1200", 0, 5, &Settings::AlarmTime},
    {"TimeBeep", SettingKind::Flag, nullptr, kTrue, 0, nullptr, &Settings::TimeBeep},
    {"AlarmSwitch", SettingKind::Flag, nullptr, kFalse, 0, nullptr, &Settings::AlarmSwitch},
    {"AlarmWaveFile", SettingKind::Text, "", 0, 255, &Settings::AlarmWaveFile},
    {"AlarmWaveStandard", SettingKind::Flag, nullptr, kTrue, 0, nullptr,
     &Settings::AlarmWaveStandard},
    {"AlarmRingCount", SettingKind::Integer, nullptr, 20, 0, nullptr, &Settings::AlarmRingCount},
    {"KiraSwitch", SettingKind::Flag, nullptr, kTrue, 0, nullptr, &Settings::KiraSwitch},
    {"UseDegitalClock", SettingKind::Flag, nullptr, kTrue, 0, nullptr, &Settings::UseDegitalClock},
    {"UseSerialCheck", SettingKind::Flag, nullptr, kTrue, 0, nullptr, &Settings::UseSerialCheck},
    {"TopToWindow", SettingKind::Flag, nullptr, kFalse, 0, nullptr, &Settings::TopToWindow},
    {"ClockForm", SettingKind::Integer, nullptr, 0, 0, nullptr, &Settings::ClockForm},
    {"DanceRndSw", SettingKind::Flag, nullptr, kTrue, 0, nullptr, &Settings::DanceRndSw},
    {"DanceRndInterval", SettingKind::Integer, nullptr, 30, 0, nullptr,
     &Settings::DanceRndInterval},
    {"PositionLeft", SettingKind::PositionLeft, "10", 0, 100, nullptr, nullptr,
     &Settings::PositionLeft},
    {"MouseLink", SettingKind::Flag, nullptr, kTrue, 0, nullptr, &Settings::MouseLink},
    {"MousePattern", SettingKind::Integer, nullptr, 0, 0, nullptr, &Settings::MousePattern},
    {"PositionTop", SettingKind::PositionTop, "10", 0, 100, nullptr, nullptr,
     &Settings::PositionTop},
    {"DncFile", SettingKind::Text, "T_NORMAL.DNC", 0, 256, &Settings::DncFile},
};

// The entry of a field, for writing one setting by name without spelling its key.
const SettingEntry& settingOf(QByteArray Settings::*field);
const SettingEntry& settingOf(int16_t Settings::*field);
const SettingEntry& settingOf(int32_t Settings::*field);

// The entry's value as the profile keeps it: texts as they are, numbers as " 20" or "-1".
QByteArray settingText(const SettingEntry& entry, const Settings& settings);

// Loads the eighteen settings in the table's order. `onTopToWindow` is called as soon
// as TopToWindow has been read. The places are put where the clock will stand on
// `screen` (placeOnScreen); without a screen they stay as stored.
Settings loadSettings(ProfileReader& profile, std::optional<ScreenTwips> screen,
                      const std::function<void(int16_t)>& onTopToWindow);

// The settings in the table's order, one "Key=value" a line, as the store writes them.
QByteArray formatSettings(const Settings& settings);

// Writes the one setting of `entry` to the profile; false when it could not be written.
bool writeSetting(ProfileWriter& profile, const SettingEntry& entry, const Settings& settings);

}  // namespace pyon
