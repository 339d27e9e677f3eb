#pragma once

#include <QByteArray>
#include <QString>

namespace pyon {

// Starting the clock at login: the user's XDG autostart entry for the clock.

// $XDG_CONFIG_HOME/autostart/<application id>.desktop; empty without a configuration folder
// from the root (xdgConfigHome).
QString autostartEntryPath();

// The command that starts this program: the installed pyonclock command when it leads to this
// program (the program's folder inside an installation), else the program itself.
QString installedCommand(const QString& programFolder);

// A path as one argument of a Desktop Entry's Exec line, written as the file holds it: quoted
// when it holds a reserved character, then with the string escapes.
QByteArray desktopExecArgument(const QString& path);

// The autostart entry's bytes for `command`.
QByteArray autostartEntry(const QString& command);

// Whether the entry at `path` starts the clock at login: it exists and is not hidden.
bool autostartIsOn(const QString& path);

enum class AutostartRequest { None, Query, On, Off };

// Carries out `request` and prints what it did (or the state) in one line on stdout, or what
// went wrong on stderr. Answers the program's exit status.
int runAutostart(AutostartRequest request, const QString& programFolder);

}  // namespace pyon
