#pragma once

// The exports of libpyonhook.so. A window is a 32-bit X window id.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Stores the clock window and starts the window-change watcher, replacing one started
// before; answers the watcher's handle, 0 when there is no X display to watch.
uint32_t PYONHOOKSTART(uint32_t clockWindow);
// Stores the always-in-front flag (0 off, anything else on); answers it.
int16_t PYONSETTOPMOST(int16_t flag);
// Decides about one window change: codes 0 (moved or sized), 1 (minimised or maximised)
// and 4 (destroyed) of a framed window ask the clock to repaint while the flag is on, by
// the message 0x000F. Answers 0: on X11 there is no next hook to pass the change on to.
int32_t PYONHOOKPROC(int16_t code, uint32_t wParam, int32_t lParam);
// Writes the path of a random *.DNC file of the library's folder into `buffer` (255 bytes);
// answers its length, or 0 with the buffer untouched when there is none or the path would
// not fit with its zero byte. PYONHOOK_TEST_TIME, when set to a number, stands for the
// time of day in seconds (for tests).
int16_t GETDANCEFILENAME(uint32_t window, char* buffer);
// Removes the watcher (unloading the library does too); answers 1.
int16_t WEP(int16_t exitCode);

#ifdef __cplusplus
}
#endif
