/*
 * Runs the clock from loading its settings to closing its window, in one blocking call that
 * reaches its surroundings through the platform object.
 */
#include "startup/Startup.h"

#include <QStringList>
#include <cstdio>

#include "clockwindow/ReadoutFont.h"
#include "platform/UiLanguage.h"

namespace pyon {

QString helpFilePath(const QString& folder) {
    return helpFileFor(folder, QStringLiteral("PYONCLOCK.HLP"));
}

std::unique_ptr<QFont> makeReadoutFont() {
    const QString family = readoutFamily();
    // An empty family only prints the notice; a font is still built from it.
    if (family.isEmpty())
        std::fputs("pyonclock: no Japanese font is installed; the read-out uses a stand-in\n",
                   stderr);
    return std::make_unique<QFont>(readoutFontOf(family));
}

int runStartup(Program& program, ProfileReader& profile, StartupPlatform& platform) {
    program.settings = loadSettings(profile, platform.screenTwips(),
                                    [&](int16_t flag) { platform.PyonSetTopMost(flag); });
    program.helpFile = helpFilePath(platform.programFolder());
    program.EditorLaunched = kFalse;
    // Set before the window call, which blocks until closing, so the reset after it comes once the
    // window is done.
    program.ReadoutFont = platform.createReadoutFont();
    platform.showClockWindowModally(program);
    program.ReadoutFont.reset();
    return 0;
}

}  // namespace pyon
