#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/Autostart.h"
#include "platform/TimeSource.h"

namespace pyon {

struct CommandLine {
    QString profile;                // --profile FILE
    std::optional<TimeOfDay> time;  // --time HH:MM:SS
    bool printSettings = false;     // --settings
    bool help = false;
    bool version = false;
    AutostartRequest autostart = AutostartRequest::None;  // --autostart [on|off]
    QString error;                                        // set when the command line is wrong
};

// Parses the arguments after the program name.
CommandLine parseCommandLine(const QStringList& args);

extern const char* const kUsage;

}  // namespace pyon
