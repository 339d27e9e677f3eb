#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/Program.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsTable.h"

namespace pyon {

// What the start-up routine needs of its surroundings.
class StartupPlatform {
  public:
    virtual ~StartupPlatform() = default;
    virtual void PyonSetTopMost(int16_t flag) = 0;
    virtual std::optional<ScreenTwips> screenTwips() = 0;
    virtual QString programFolder() = 0;
    virtual std::unique_ptr<QFont> createReadoutFont() = 0;
    // Shows the clock window; returns when the window system has closed it.
    virtual void showClockWindowModally(Program& program) = 0;
};

// The program's entry: settings, help file, EditorLaunched, ReadoutFont, the clock
// window until it closes, then the font is deleted. Answers the exit status.
int runStartup(Program& program, ProfileReader& profile, StartupPlatform& platform);

// The help file: the folder, a "/" unless it ends in one, and "PYONCLOCK.HLP" (in English
// PYONCLOCK_EN.HLP, where the folder has it).
QString helpFilePath(const QString& folder);

// ReadoutFont: 20 pixels high, bold, the Mincho face or the installed face standing for it.
std::unique_ptr<QFont> makeReadoutFont();

}  // namespace pyon
