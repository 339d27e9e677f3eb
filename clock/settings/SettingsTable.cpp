// The table's uses: the defaults, the start-up load, the print-out and single writes.
#include "settings/SettingsTable.h"

#include <cstdlib>

#include "settings/ProfileStore.h"
#include "settings/ProfileText.h"

namespace pyon {

namespace {

bool isPosition(SettingKind kind) {
    return kind == SettingKind::PositionLeft || kind == SettingKind::PositionTop;
}

// The caller names the slot to compare, and the first entry whose pointer in it equals the field
// wins. Entries of other kinds hold null in that slot, so the field must not be null: it would
// match one of them.
template <typename Field>
const SettingEntry& entryOf(Field SettingEntry::*slot, Field field) {
    for (const SettingEntry& entry : kSettingsTable) {
        if (entry.*slot == field) return entry;
    }
    // Every field of Settings has its entry; the table's test holds it to that.
    std::abort();
}

}  // namespace

Settings::Settings() {
    for (const SettingEntry& entry : kSettingsTable) {
        if (entry.kind == SettingKind::Text) {
            this->*entry.text = entry.defaultText;
        } else if (isPosition(entry.kind)) {
            // Parsed by the same function as a stored position, so a default and a stored "10"
            // give the same number.
            this->*entry.position = parseRoundedPosition(entry.defaultText);
        } else {
            this->*entry.number = entry.defaultNumber;
        }
    }
}

const SettingEntry& settingOf(QByteArray Settings::*field) {
    return entryOf(&SettingEntry::text, field);
}
const SettingEntry& settingOf(int16_t Settings::*field) {
    return entryOf(&SettingEntry::number, field);
}
const SettingEntry& settingOf(int32_t Settings::*field) {
    return entryOf(&SettingEntry::position, field);
}

// The blank stands where a minus sign would: 20 gives " 20", 0 gives " 0", -1 gives "-1". Both
// number parsers skip leading blanks, so the text reads back as the same value.
QByteArray profileInteger(int32_t value) {
    QByteArray text = QByteArray::number(value);
    if (value >= 0) text.prepend(' ');
    return text;
}

// The kind must be tested before a member pointer is used, since an entry sets only the one for
// its kind and leaves the others null.
QByteArray settingText(const SettingEntry& entry, const Settings& settings) {
    if (entry.kind == SettingKind::Text) return settings.*entry.text;
    if (isPosition(entry.kind)) return profileInteger(settings.*entry.position);
    return profileInteger(settings.*entry.number);
}

Settings loadSettings(ProfileReader& profile, std::optional<ScreenTwips> screen,
                      const std::function<void(int16_t)>& onTopToWindow) {
    Settings s;
    for (const SettingEntry& entry : kSettingsTable) {
        switch (entry.kind) {
            case SettingKind::Text:
                // The capacity counts a closing NUL: with 5 for AlarmTime, a stored "12305" comes
                // back as "1230".
                s.*entry.text = profile.readText(entry.key, entry.defaultText, entry.capacity);
                break;
            case SettingKind::Flag:
            case SettingKind::Integer:
                s.*entry.number = profile.readInt(entry.key, entry.defaultNumber);
                // The library is told the always-in-front flag the moment it is known.
                if (entry.number == &Settings::TopToWindow && onTopToWindow) {
                    onTopToWindow(s.TopToWindow);
                }
                break;
            case SettingKind::PositionLeft:
            case SettingKind::PositionTop:
                // Read as text because readInt would lose the fraction and anything beyond 16
                // bits. Halves go to the even number: "10.5" gives 10, "11.5" gives 12.
                s.*entry.position = parseRoundedPosition(
                    profile.readText(entry.key, entry.defaultText, entry.capacity));
                break;
        }
    }
    // Waits for the whole loop, as placing needs both coordinates. Only the record changes here;
    // the profile keeps its stored place.
    if (screen) placeOnScreen(s.PositionLeft, s.PositionTop, *screen);
    return s;
}

QByteArray formatSettings(const Settings& s) {
    QByteArray out;
    for (const SettingEntry& entry : kSettingsTable) {
        out.append(entry.key).append('=').append(settingText(entry, s)).append('\n');
    }
    return out;
}

bool writeSetting(ProfileWriter& profile, const SettingEntry& entry, const Settings& settings) {
    return profile.write(entry.key, settingText(entry, settings));
}

}  // namespace pyon
