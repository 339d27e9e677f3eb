#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "dance/Dance.h"
#include "platform/Services.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

namespace pyon {

class ProfileStore;

// The program-wide state, made by the start-up routine for the whole run and handed
// to the clock window (and to the settings dialogs, which change it).
struct Program {
    Settings settings;
    DanceState dance;
    PoseSheet PyonData;  // the dance's frame sheet: poses, masks and the bell, as runs
    QString helpFile;    // the program's folder + "PYONCLOCK.HLP"
    int16_t EditorLaunched = kFalse;
    std::unique_ptr<QFont> ReadoutFont;
    // When set, chooses ReadoutFont's face and size at the read-out's first drawing:
    // choosing reads the whole font database, which a clock that never shows the digital
    // face does without.
    std::function<void(QFont&)> chooseReadoutFont;
    uint32_t LastDanceChange = 0;  // uptime in ms at the last random dance change
};

// The services the clock works through, all present for the whole run: each realization
// copes on its own with what is missing on the machine (no hook library, no sound server,
// no companion running), so none of them is ever absent.
struct Services {
    TimeSource& time;
    SoundPlayer& sound;
    SerialPorts& serial;
    CompanionLink& companions;
    HookLink& hook;
    ProfileStore& profile;
};

}  // namespace pyon
