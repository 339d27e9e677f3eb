#pragma once

#include <QString>

#include "platform/Services.h"

struct xcb_connection_t;

namespace pyon::x11 {

// One clock per profile: a clock claims its profile before it makes its window, and marks
// that window with the canonical path of its profile; a clock about to start that cannot
// claim the profile, or finds a window of the clock's class and title so marked (a clock
// that made no claim), does not start.

// The profile's path with symbolic links and "." and ".." resolved, for a file that does
// not exist yet through its folder.
QString canonicalProfilePath(const QString& path);

// The running clock's window for `canonicalProfile`, 0 when there is none (own connection).
WindowId findClockWithProfile(const QString& canonicalProfile);

// The claim of a profile: an X selection named after its canonical path, taken under a
// server grab, so of two clocks started at the same instant exactly one gets it. It is
// held by a window of a connection of its own for as long as the claim lives, and the
// server lets it go when the process ends, however it ends.
class ProfileClaim {
  public:
    explicit ProfileClaim(const QString& canonicalProfile);
    ~ProfileClaim();
    ProfileClaim(const ProfileClaim&) = delete;
    ProfileClaim& operator=(const ProfileClaim&) = delete;

    // Another clock holds the profile. Without an X server to ask, nobody does.
    bool heldByAnother() const { return heldByAnother_; }

  private:
    xcb_connection_t* connection_ = nullptr;
    bool heldByAnother_ = false;
};

// Puts the mark on the clock's window (own connection, flushed before it returns).
void markClockWindow(WindowId window, const QString& canonicalProfile);

}  // namespace pyon::x11
