#pragma once

#include <QString>

#include "platform/Services.h"

namespace pyon::x11 {

// One clock per profile: a clock marks its window with the canonical path of its profile,
// and a clock about to start looks for a window of the clock's class and title so marked.

// The profile's path with symbolic links and "." and ".." resolved, for a file that does
// not exist yet through its folder.
QString canonicalProfilePath(const QString& path);

// The running clock's window for `canonicalProfile`, 0 when there is none (own connection).
WindowId findClockWithProfile(const QString& canonicalProfile);

// Puts the mark on the clock's window (own connection, flushed before it returns).
void markClockWindow(WindowId window, const QString& canonicalProfile);

}  // namespace pyon::x11
