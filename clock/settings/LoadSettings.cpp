// The start-up load of the eighteen settings and their print-out.
#include "settings/ProfileStore.h"
#include "settings/ProfileText.h"

namespace pyon {

namespace {

// A window left at or beyond the right or bottom edge (saved on a larger display)
// is pulled back by about its own size (104 x 98 pixels are 1560 x 1470 twips), so it
// comes up on the screen.
constexpr int32_t kPullBackLeft = 1650;
// At 15 twips per pixel this is exactly the window's height, so its bottom edge meets the
// screen's; the left value leaves 90 twips, or 6 pixels, to spare.
constexpr int32_t kPullBackTop = 1470;

void Line(QByteArray& out, const char* key, const QByteArray& value) {
    out.append(key).append('=').append(value).append('\n');
}

}  // namespace

// A number that is not negative gets a space where the minus sign would stand: 20 becomes " 20",
// while -5 stays "-5".
QByteArray ProfileInteger(int32_t value) {
    QByteArray text = QByteArray::number(value);
    if (value >= 0) text.prepend(' ');
    return text;
}

// Reads the settings one key at a time, in the order FormatSettings prints them. Without a screen
// size the positions stay as parsed, and an empty onTopToWindow is skipped.
Settings LoadSettings(ProfileReader& profile, std::optional<ScreenTwips> screen,
                      const std::function<void(int16_t)>& onTopToWindow) {
    Settings s;
    s.AlarmTime = profile.readText("AlarmTime", "1200", 5);
    s.TimeBeep = profile.readInt("TimeBeep", kTrue);
    s.AlarmSwitch = profile.readInt("AlarmSwitch", kFalse);
    s.AlarmWaveFile = profile.readText("AlarmWaveFile", "", 255);
    s.AlarmWaveStandard = profile.readInt("AlarmWaveStandard", kTrue);
    s.AlarmRingCount = profile.readInt("AlarmRingCount", 20);
    s.KiraSwitch = profile.readInt("KiraSwitch", kTrue);
    s.UseDegitalClock = profile.readInt("UseDegitalClock", kTrue);
    s.UseSerialCheck = profile.readInt("UseSerialCheck", kTrue);
    // The callback gets this value while the settings below are still unread, so it can rely on
    // nothing but its argument.
    s.TopToWindow = profile.readInt("TopToWindow", kFalse);
    // The library is told the always-in-front flag the moment it is known.
    if (onTopToWindow) onTopToWindow(s.TopToWindow);
    s.ClockForm = profile.readInt("ClockForm", 0);
    s.DanceRndSw = profile.readInt("DanceRndSw", kTrue);
    s.DanceRndInterval = profile.readInt("DanceRndInterval", 30);
    QByteArray left = profile.readText("PositionLeft", "10", 100);
    s.MouseLink = profile.readInt("MouseLink", kTrue);
    s.MousePattern = profile.readInt("MousePattern", 0);
    s.PositionLeft = ParseRoundedPosition(left);
    // The edge itself counts as off the screen: with a width of 15360, a position of 15360 becomes
    // 13710 while 15359 stays.
    if (screen && s.PositionLeft >= screen->width) s.PositionLeft = screen->width - kPullBackLeft;
    s.PositionTop = ParseRoundedPosition(profile.readText("PositionTop", "10", 100));
    // How far beyond the edge the window was does not matter: with a height of 11520, both 11520
    // and 20000 become 10050.
    if (screen && s.PositionTop >= screen->height) s.PositionTop = screen->height - kPullBackTop;
    s.DncFile = profile.readText("DncFile", "T_NORMAL.DNC", 256);
    return s;
}

// Writes one key=value line per setting. Numbers go through ProfileInteger, giving lines such as
// "AlarmRingCount= 20", while texts are written as they are. After LoadSettings the positions
// shown are the rounded and pulled-back ones, not the profile's text. A setting added there needs
// its own line here to appear.
QByteArray FormatSettings(const Settings& s) {
    QByteArray out;
    Line(out, "AlarmTime", s.AlarmTime);
    Line(out, "TimeBeep", ProfileInteger(s.TimeBeep));
    Line(out, "AlarmSwitch", ProfileInteger(s.AlarmSwitch));
    Line(out, "AlarmWaveFile", s.AlarmWaveFile);
    Line(out, "AlarmWaveStandard", ProfileInteger(s.AlarmWaveStandard));
    Line(out, "AlarmRingCount", ProfileInteger(s.AlarmRingCount));
    Line(out, "KiraSwitch", ProfileInteger(s.KiraSwitch));
    Line(out, "UseDegitalClock", ProfileInteger(s.UseDegitalClock));
    Line(out, "UseSerialCheck", ProfileInteger(s.UseSerialCheck));
    Line(out, "TopToWindow", ProfileInteger(s.TopToWindow));
    Line(out, "ClockForm", ProfileInteger(s.ClockForm));
    Line(out, "DanceRndSw", ProfileInteger(s.DanceRndSw));
    Line(out, "DanceRndInterval", ProfileInteger(s.DanceRndInterval));
    Line(out, "PositionLeft", ProfileInteger(s.PositionLeft));
    Line(out, "MouseLink", ProfileInteger(s.MouseLink));
    Line(out, "MousePattern", ProfileInteger(s.MousePattern));
    Line(out, "PositionTop", ProfileInteger(s.PositionTop));
    Line(out, "DncFile", s.DncFile);
    return out;
}

}  // namespace pyon
