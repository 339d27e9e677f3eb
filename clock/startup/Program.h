#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <memory>

#include "dance/Dance.h"
#include "platform/Services.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"

namespace pyon {

class ProfileStore;
class HookLibrary;

// The program-wide state and services, owned by the start-up routine for the
// whole run and handed to the clock window.
struct Program {
    Settings settings;
    DanceState dance;
    QString helpFile;  // the program's folder + "PYONCLOCK.HLP"
    int16_t EditorLaunched = kFalse;
    std::unique_ptr<QFont> ReadoutFont;
    uint32_t LastDanceChange = 0;  // uptime in ms at the last random dance change

    ProfileStore* profile = nullptr;
    HookLibrary* hook = nullptr;
    TimeSource* time = nullptr;
    SoundPlayer* sound = nullptr;
    SerialPorts* serial = nullptr;
    CompanionLink* companions = nullptr;
};

}  // namespace pyon
