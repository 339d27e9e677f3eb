#pragma once

namespace pyon::x11 {

// Before Qt starts: whether the X display (DISPLAY) can be opened, and whether the session
// bus that libdbus would autolaunch for it is already running (its launcher owns a
// selection named after the user and the machine). A connection of its own, closed again.
struct DisplayCheck {
    bool available = false;
    bool autolaunchedBus = false;
};
DisplayCheck checkDisplay();

}  // namespace pyon::x11
